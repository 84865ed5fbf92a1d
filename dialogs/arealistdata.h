// The area list of the results dialog: one record per listed area with its index number, the
// area shown with its area and perimeter in the output units. The records refer to area objects
// of the run's found-area list and own none of them.
#pragma once

#include "engine/closedloop.h"
#include "listctrl/listimpl.h"

#include <deque>
#include <string>

// The index number the next listed area receives; 0 when the module is loaded, never reset by
// a run (see CListAreaData::SetItemIndex and the dialog's "Rebuild indexes").
extern int g_IndexCounter;

struct AreaListItem {
    int m_IndexValue = 0;
    ClosedLoopList::iterator m_Loop;
};

typedef std::deque<ClosedLoopList::iterator> AreaRefDeque;

class CListAreaData : public CListImpl<CListAreaData> {
public:
    DECLARE_WND_CLASS_EX(L"GeometryList", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    // ---- what the list asks of its data ----

    BOOL Initialise();
    int GetItemCount() { return static_cast<int>(m_Items.size()); }
    // Index text, area, perimeter; empty for any other column or a position out of range.
    std::wstring GetItemText(int item, int subItem);
    void ReverseItems();
    void SortItems(int subItem, bool ascending);

    // ---- what the dialog does with the records ----

    // Appends the record; its position, -1 when the control has no window.
    int AddItem(const AreaListItem& item);
    // Erases the record and takes its position out of the selection (others are not shifted);
    // the position of the new last record, -1 without a window.
    int RemoveItem(int item);
    BOOL GetItem(int item, AreaListItem& out) const;
    // Gives the record the number g_IndexCounter holds (the caller counts on) and redraws its
    // index; -1 for a position out of range, else 100.
    int SetItemIndex(int item);
    // The areas of the selected records in ascending position order.
    void GetSelectedAreas(AreaRefDeque& areas) const;
    // Empties the selection and removes the selected records; their areas lose their fill mark
    // and can be picked again. The ids of the removed areas, in selection order.
    void RemoveSelected(std::deque<int>& removedIds);
    // The same for the given areas; an area no record holds is skipped.
    void RemoveAreas(const AreaRefDeque& areas, std::deque<int>& removedIds);
    // Net areas and perimeters of all records, in drawing units.
    double SumAreas() const;
    double SumPerimeters() const;
    // The order of SortItems: by index number, net area or perimeter; other columns compare
    // equal.
    static bool CompareItems(int subItem, const AreaListItem& a, const AreaListItem& b);

    std::deque<AreaListItem> m_Items;

private:
    void RemoveAreaIds(const std::deque<int>& ids, std::deque<int>& removedIds);
};
