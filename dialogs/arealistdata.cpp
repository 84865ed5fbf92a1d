/*
 * Holds the records behind the area list control and answers its requests for text, order and
 * selection. Text is formatted on request from the area a record refers to, so no formatted value
 * is stored. Removal runs from RemoveSelected through RemoveAreas to RemoveAreaIds: positions
 * become areas, areas become ids, and each id is looked up afresh. The records hold list
 * iterators, so an area has to stay in its list as long as a record refers to it.
 */
#include "dialogs/arealistdata.h"

#include "dialogs/resultlists.h"
#include "shell/appdata.h"

int g_IndexCounter = 0;

namespace {

const int kIndexTitleTextId = 12300;

// The values are column positions, so they have to match the order in which Initialise adds the
// columns.
enum AreaColumn { COLUMN_INDEX = 0, COLUMN_AREA = 1, COLUMN_PERIMETER = 2 };

}  // namespace

BOOL CListAreaData::Initialise()
{
    AddColumn(GetRunText(kIndexTitleTextId), kIndexColumnWidth);
    AddValueColumns(*this);
    m_CellFocus = TRUE;
    if (m_hWnd)
        Invalidate(FALSE);
    return InitialiseList();
}

std::wstring CListAreaData::GetItemText(int item, int subItem)
{
    if (item < 0 || item >= GetItemCount())
        return std::wstring();
    const AreaListItem& record = m_Items[item];
    switch (subItem) {
    case COLUMN_INDEX:
        return FormatIndexText(record.m_IndexValue);
    case COLUMN_AREA:
        return FormatScaledArea(record.m_Loop->GetArea());
    case COLUMN_PERIMETER:
        return FormatScaledLength(record.m_Loop->GetPerimeter());
    default:
        return std::wstring();
    }
}

void CListAreaData::ReverseItems()
{
    std::reverse(m_Items.begin(), m_Items.end());
}

void CListAreaData::SortItems(int subItem, bool ascending)
{
    SortRecords(
        m_Items,
        [subItem](const AreaListItem& a, const AreaListItem& b) {
            // The comparison works on the stored numbers and not on the displayed text, so 9 comes
            // before 10.
            return CompareItems(subItem, a, b);
        },
        ascending);
}

bool CListAreaData::CompareItems(int subItem, const AreaListItem& a, const AreaListItem& b)
{
    switch (subItem) {
    case COLUMN_INDEX:
        return a.m_IndexValue < b.m_IndexValue;
    case COLUMN_AREA:
        return a.m_Loop->GetArea() < b.m_Loop->GetArea();
    case COLUMN_PERIMETER:
        return a.m_Loop->GetPerimeter() < b.m_Loop->GetPerimeter();
    default:
        // Answering false for both orders of a pair makes the two equal, which keeps the
        // comparison valid for sorting.
        return false;
    }
}

int CListAreaData::AddItem(const AreaListItem& item)
{
    m_Items.push_back(item);
    return RedrawChangedRows(*this);
}

int CListAreaData::RemoveItem(int item)
{
    if (item >= 0 && item < GetItemCount()) {
        m_Items.erase(m_Items.begin() + item);
        // m_SelectedItems holds positions, so after removing position 2 a selected 5 still reads 5
        // although its record is now at 4. RemoveAreas avoids this by emptying the selection
        // first.
        m_SelectedItems.erase(item);
    }
    return RedrawChangedRows(*this);
}

BOOL CListAreaData::GetItem(int item, AreaListItem& out) const
{
    if (item < 0 || item >= static_cast<int>(m_Items.size()))
        return FALSE;
    out = m_Items[item];
    return TRUE;
}

int CListAreaData::SetItemIndex(int item)
{
    if (item < 0 || item >= GetItemCount())
        return -1;
    // The counter is not advanced here; two calls without a change by the caller give two records
    // the same number.
    m_Items[item].m_IndexValue = g_IndexCounter;
    if (m_hWnd) {
        NotifyParent(item, COLUMN_INDEX, LCN_MODIFIED);
        InvalidateItem(item);
    }
    return 100;
}

void CListAreaData::GetSelectedAreas(AreaRefDeque& areas) const
{
    std::vector<int> selected;
    GetSelectedItems(selected);
    for (int item : selected)
        if (item >= 0 && item < static_cast<int>(m_Items.size()))
            areas.push_back(m_Items[item].m_Loop);
}

void CListAreaData::RemoveSelected(std::deque<int>& removedIds)
{
    AreaRefDeque areas;
    // The areas are collected before RemoveAreas empties the selection they are read from.
    GetSelectedAreas(areas);
    RemoveAreas(areas, removedIds);
}

void CListAreaData::RemoveAreas(const AreaRefDeque& areas, std::deque<int>& removedIds)
{
    std::deque<int> ids;
    for (const ClosedLoopList::iterator& area : areas)
        ids.push_back(area->GetId());
    ClearSelection();
    RemoveAreaIds(ids, removedIds);
}

void CListAreaData::RemoveAreaIds(const std::deque<int>& ids, std::deque<int>& removedIds)
{
    // Each id is searched anew because an erase shifts positions and invalidates deque iterators.
    // With ids 5, 7, 9 and a request for 5 and 9, the first is erased at position 0 and 9 is then
    // found at position 1, not 2.
    for (int id : ids) {
        const auto record =
            std::find_if(m_Items.begin(), m_Items.end(),
                         [id](const AreaListItem& item) { return item.m_Loop->GetId() == id; });
        if (record == m_Items.end())
            continue;
        // The mark has to be cleared before RemoveItem, which erases the record this iterator
        // points to.
        record->m_Loop->SetFilled(false);
        removedIds.push_back(id);
        RemoveItem(static_cast<int>(record - m_Items.begin()));
    }
}

double CListAreaData::SumAreas() const
{
    double sum = 0.0;
    for (const AreaListItem& item : m_Items)
        sum += item.m_Loop->GetArea();
    return sum;
}

double CListAreaData::SumPerimeters() const
{
    double sum = 0.0;
    for (const AreaListItem& item : m_Items)
        sum += item.m_Loop->GetPerimeter();
    return sum;
}
