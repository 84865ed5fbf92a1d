/*
 * Puts a list control into a popup parent window, drives it with simulated mouse and key input,
 * and records what it reports to that parent. SetUp registers the parent's window class, so it
 * must run before MakeList creates the windows. From then on the list's WM_NOTIFY messages reach
 * ParentProc, which appends them to the one vector behind Notices, and NoticesOf picks from it by
 * code. The mouse helpers take client points, turn them into screen points and pump messages after
 * each step. Clearing the vector in SetUp and resetting keys, themes, parameters and clock in
 * TearDown keeps tests independent.
 */
#include "listfixture.h"

#include "windows/wndinput.h"

#include <chrono>
#include <thread>

namespace listtest {

namespace {

const int kListId = 4001;

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        const auto* n = (const CListNotify*)lParam;
        if (n->hdr.idFrom == (UINT_PTR)kListId) {
            // Text and date are copied into the record, and the two flags keep a null pointer
            // distinguishable from an empty text or a zeroed date.
            Notice notice{n->hdr.code,        n->item,
                          n->subItem,         n->key,
                          n->text != nullptr, n->text ? n->text : L"",
                          n->date != nullptr, SYSTEMTIME{}};
            if (n->date)
                notice.date = *n->date;
            Notices().push_back(notice);
        }
        return 0;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace

std::vector<Notice>& Notices()
{
    // The reference handed out is to the live vector: it grows while messages are pumped, which
    // can invalidate iterators held by a test.
    static std::vector<Notice> notices;
    return notices;
}

CListColumn Column(const std::wstring& text, int width, int type, unsigned flags)
{
    CListColumn c;
    c.m_Text = text;
    c.m_Width = width;
    c.m_ItemType = type;
    c.m_Flags = flags;
    return c;
}

std::vector<std::vector<std::wstring>> RoomRows(int count)
{
    std::vector<std::vector<std::wstring>> rows;
    // Numbering starts at 1, so row 0 is "Room 1", "13.25", "15.5".
    for (int i = 1; i <= count; ++i)
        rows.push_back({L"Room " + std::to_wstring(i), std::to_wstring(10 + i * 3) + L".25",
                        std::to_wstring(14 + i) + L".5"});
    return rows;
}

void ListTest::SetUp()
{
    // The module's resource table lives in this program; naming it keeps it linked in.
    ASSERT_NE(PlvGetResources(), nullptr);
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    // The static runs the registration once per process; registering the same class name again for
    // the next test would fail.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"ListTestParent";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    Notices().clear();
}

void ListTest::TearDown()
{
    if (m_List.m_hWnd)
        m_List.DestroyWindow();
    if (m_Parent)
        DestroyWindow(m_Parent);
    // Releases keys that a test may have left down, for example after a failed assertion between
    // press and release.
    for (int vk : {VK_LBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL})
        PlvSetKeyDown(vk, false);
    PlvSetThemesAvailable(false);
    PlvResetUserParameters();
    PlvUseRealClock();
    OleUninitialize();
}

void ListTest::MakeList(std::vector<CListColumn> columns,
                        std::vector<std::vector<std::wstring>> rows, int width, int height)
{
    m_Parent = CreateWindowExW(0, L"ListTestParent", L"list test", WS_POPUP | WS_VISIBLE, 100, 100,
                               width + 20, height + 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_Parent, nullptr);
    // Columns and rows must be in place before Create, because the list's Initialise adds its
    // columns from them.
    m_List.columns = std::move(columns);
    m_List.rows = std::move(rows);
    RECT r{10, 10, 10 + width, 10 + height};
    ASSERT_NE(m_List.Create(m_Parent, r, nullptr, 0, 0, (UINT)kListId), nullptr);
    Pump();
}

HBITMAP ListTest::Picture()
{
    return PlvCaptureWindow(m_List);
}

std::vector<Notice> ListTest::NoticesOf(UINT code) const
{
    std::vector<Notice> out;
    for (const Notice& n : Notices())
        if (n.code == code)
            out.push_back(n);
    return out;
}

POINT ListTest::ScreenPoint(int x, int y) const
{
    POINT p{x, y};
    ClientToScreen(m_List.m_hWnd, &p);
    return p;
}

void ListTest::MoveTo(int x, int y)
{
    PlvMoveCursor(ScreenPoint(x, y));
    Pump();
}

void ListTest::Press(int x, int y)
{
    MoveTo(x, y);
    PlvMouseButton(WM_LBUTTONDOWN, ScreenPoint(x, y));
    Pump();
}

void ListTest::Release(int x, int y)
{
    PlvMouseButton(WM_LBUTTONUP, ScreenPoint(x, y));
    Pump();
}

void ListTest::Click(int x, int y)
{
    Press(x, y);
    Release(x, y);
}

void ListTest::RightClick(int x, int y)
{
    MoveTo(x, y);
    PlvMouseButton(WM_RBUTTONDOWN, ScreenPoint(x, y));
    Pump();
    PlvMouseButton(WM_RBUTTONUP, ScreenPoint(x, y));
    Pump();
}

// Follows the order Windows uses: down, up, then a double-click message in place of the second
// down, then up.
void ListTest::DoubleClick(int x, int y)
{
    Click(x, y);
    PlvMouseButton(WM_LBUTTONDBLCLK, ScreenPoint(x, y));
    Pump();
    Release(x, y);
}

void ListTest::Play(std::vector<std::function<void()>> steps)
{
    wintest::InputScript script(std::move(steps));
    // Pumping lets the script's timer ticks arrive, and the short sleep keeps the wait from
    // spinning.
    while (!script.Done()) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
}

void ListTest::Stroke(int vk, std::vector<int> held)
{
    for (int key : held)
        PlvSetKeyDown(key, true);
    // The held keys stay down until Pump returns, so they still count when the stroke is handled.
    PlvKeyStroke(vk);
    Pump();
    for (int key : held)
        PlvSetKeyDown(key, false);
}

POINT ListTest::CellCentre(int item, int column)
{
    RECT cell{};
    EXPECT_TRUE(m_List.GetItemRect(item, column, cell)) << "row " << item << " is in view";
    return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

int ListTest::TextWidth(const std::wstring& text)
{
    HDC dc = GetDC(m_List);
    HGDIOBJ old = SelectObject(dc, m_List.m_ListFont);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(m_List, dc);
    return size.cx;
}

POINT ListTest::HeaderCentre(int column)
{
    RECT header{};
    EXPECT_TRUE(m_List.GetColumnRect(column, header));
    return POINT{(header.left + header.right) / 2, m_List.m_HeaderHeight / 2};
}

}  // namespace listtest
