// A list over a table of texts in a parent window that writes down the list's notifications:
// the small fixture of the list control's tests.
#pragma once

#include "listctrl/listimpl.h"
#include "res/resources.h"

#include "platform/windows/tests/wintest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace listtest {

// The data class: rows of cell texts by data column, and a count of the texts asked for.
class TableList : public CListImpl<TableList> {
public:
    std::vector<CListColumn> columns;
    std::vector<std::vector<std::wstring>> rows;
    int textRequests = 0;
    std::vector<std::pair<int, int>> requested;  // (item, subItem) of every text asked for
    std::vector<std::wstring> sorts;             // "sort N" and "reverse" in order

    BOOL Initialise()
    {
        for (const CListColumn& c : columns)
            AddColumn(c);
        return InitialiseList();
    }
    int GetItemCount() { return (int)rows.size(); }
    std::wstring GetItemText(int item, int subItem)
    {
        ++textRequests;
        requested.emplace_back(item, subItem);
        if (item < 0 || item >= (int)rows.size() || subItem < 0 ||
            subItem >= (int)rows[item].size())
            return L"";
        return rows[item][subItem];
    }
    void ReverseItems()
    {
        std::reverse(rows.begin(), rows.end());
        sorts.push_back(L"reverse");
    }
    void SortItems(int subItem, bool ascending)
    {
        std::stable_sort(rows.begin(), rows.end(), [subItem](const auto& a, const auto& b) {
            return a[subItem] < b[subItem];
        });
        sorts.push_back(L"sort " + std::to_wstring(subItem) + (ascending ? L"" : L" down"));
    }
};

struct Notice {
    UINT code;
    int item;
    int subItem;
    WORD key;
    bool hasText;
    std::wstring text;
    bool hasDate;
    SYSTEMTIME date;
};

std::vector<Notice>& Notices();

CListColumn Column(const std::wstring& text, int width, int type = ITEM_TYPE_TEXT,
                   unsigned flags = 0);

// Thirty rows of three text columns: "Room N", an area and a perimeter.
std::vector<std::vector<std::wstring>> RoomRows(int count = 30);

class ListTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the list with these columns and rows in a client area of the given size.
    void MakeList(std::vector<CListColumn> columns, std::vector<std::vector<std::wstring>> rows,
                  int width = 360, int height = 300);
    // The picture of the list window as it shows now.
    HBITMAP Picture();
    // The notifications of one code.
    std::vector<Notice> NoticesOf(UINT code) const;
    POINT ScreenPoint(int x, int y) const;
    void Pump() { wintest::Pump(); }

    // The user's hand on the list, at client points; each step is handled before the next.
    void MoveTo(int x, int y);
    void Press(int x, int y);  // the left button, after moving there
    void Release(int x, int y);
    void Click(int x, int y);
    void RightClick(int x, int y);
    void DoubleClick(int x, int y);
    // Steps of input given one per timer tick until all are done, so that they also reach the
    // loops that wait for them (a column drag); a step must not pump messages itself.
    void Play(std::vector<std::function<void()>> steps);
    // A key stroke to the focused window with the given keys held.
    void Stroke(int vk, std::vector<int> held = {});
    // The middle of a cell (column -1: of the row), and of a header column.
    POINT CellCentre(int item, int column);
    // The width of a text in the list's font, as the list measures its cells.
    int TextWidth(const std::wstring& text);
    POINT HeaderCentre(int column);

    HWND m_Parent = nullptr;
    TableList m_List;
};

}  // namespace listtest
