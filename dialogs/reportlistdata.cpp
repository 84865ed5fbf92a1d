/*
 * Keeps the rows as raw numbers and formats a cell only when its text is asked for, so sorting
 * compares values and not formatted strings. Sorting rearranges the stored rows themselves, which
 * is why updates look a row up by its id and work out its current position afterwards.
 */
#include "dialogs/reportlistdata.h"

#include "dialogs/resultlists.h"

namespace {

enum ReportColumn { COLUMN_LABEL = 0, COLUMN_AREA = 1, COLUMN_PERIMETER = 2 };

}  // namespace

BOOL CListReportData::Initialise()
{
    // The order of these two calls fixes the column numbers: the untitled label column becomes 0,
    // then area 1 and perimeter 2, as ReportColumn expects.
    AddColumn(std::wstring(), kIndexColumnWidth);
    AddValueColumns(*this);
    return InitialiseList();
}

std::wstring CListReportData::GetItemText(int item, int subItem)
{
    if (item < 0 || item >= GetItemCount())
        return std::wstring();
    const ReportListItem& row = m_Rows[item];
    switch (subItem) {
    case COLUMN_LABEL:
        return row.m_Label;
    case COLUMN_AREA:
        return FormatScaledArea(row.m_Area);
    case COLUMN_PERIMETER:
        return FormatScaledLength(row.m_Perimeter);
    default:
        return std::wstring();
    }
}

void CListReportData::ReverseItems()
{
    std::reverse(m_Rows.begin(), m_Rows.end());
}

void CListReportData::SortItems(int subItem, bool ascending)
{
    SortRecords(
        m_Rows,
        [subItem](const ReportListItem& a, const ReportListItem& b) {
            return CompareItems(subItem, a, b);
        },
        ascending);
}

bool CListReportData::CompareItems(int subItem, const ReportListItem& a, const ReportListItem& b)
{
    switch (subItem) {
    case COLUMN_LABEL:
        // Labels sort by row id, not by their text, so ascending order puts ROW_TOTAL (0) before
        // ROW_SELECTED (1) whatever the labels say.
        return a.m_RowId < b.m_RowId;
    case COLUMN_AREA:
        return a.m_Area < b.m_Area;
    case COLUMN_PERIMETER:
        return a.m_Perimeter < b.m_Perimeter;
    default:
        return false;
    }
}

int CListReportData::AddRow(int rowId, const std::wstring& label, double area, double perimeter)
{
    ReportListItem row;
    row.m_RowId = rowId;
    row.m_Label = label;
    row.m_Area = area;
    row.m_Perimeter = perimeter;
    m_Rows.push_back(row);
    return RedrawChangedRows(*this);
}

int CListReportData::SetRowValues(int rowId, double area, double perimeter)
{
    const auto row = std::find_if(m_Rows.begin(), m_Rows.end(),
                                  [rowId](const ReportListItem& r) { return r.m_RowId == rowId; });
    if (row == m_Rows.end())
        return 100;
    row->m_Area = area;
    row->m_Perimeter = perimeter;
    // Before the window exists the values are only stored; notifying and redrawing need the
    // control.
    if (m_hWnd) {
        const int item = static_cast<int>(row - m_Rows.begin());
        NotifyParent(item, COLUMN_AREA, LCN_MODIFIED);
        NotifyParent(item, COLUMN_PERIMETER, LCN_MODIFIED);
        InvalidateItem(item);
    }
    return 100;
}
