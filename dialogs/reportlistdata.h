// The totals list of the results dialog: two rows, the sums of all listed areas ("Total:") and
// of the selected ones ("Selected:"), kept unscaled and shown in the output units. Rows are
// found by their row id, so that they stay right whatever order the header sorted them into.
#pragma once

#include "listctrl/listimpl.h"

#include <deque>
#include <string>

enum ReportRowId {
    ROW_TOTAL = 0,
    ROW_SELECTED = 1,
};

struct ReportListItem {
    int m_RowId = ROW_TOTAL;
    std::wstring m_Label;
    double m_Area = 0.0;       // square drawing units
    double m_Perimeter = 0.0;  // drawing units
};

class CListReportData : public CListImpl<CListReportData> {
public:
    DECLARE_WND_CLASS_EX(L"ReportList", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    BOOL Initialise();
    int GetItemCount() { return static_cast<int>(m_Rows.size()); }
    // Label, area, perimeter; empty for any other column or a position out of range.
    std::wstring GetItemText(int item, int subItem);
    void ReverseItems();
    void SortItems(int subItem, bool ascending);

    // Appends a row; its position, -1 when the control has no window.
    int AddRow(int rowId, const std::wstring& label, double area, double perimeter);
    // Stores the values in the first row of the id and redraws it; a row id no row has changes
    // nothing. Always 100.
    int SetRowValues(int rowId, double area, double perimeter);
    // The order of SortItems: by row id, area or perimeter; other columns compare equal.
    static bool CompareItems(int subItem, const ReportListItem& a, const ReportListItem& b);

    std::deque<ReportListItem> m_Rows;
};
