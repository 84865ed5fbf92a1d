// What the results dialog's two lists share: their value columns and their sorting.
#pragma once

#include "dialogs/listvalues.h"
#include "shell/settingsdata.h"

#include <algorithm>

// Text ids of the value columns' titles and the images of their headers in the list's strip.
const int kAreaTitleTextId = 12305;
const int kPerimeterTitleTextId = 12307;
const int kAreaHeaderImage = 10;       // a hatched square
const int kPerimeterHeaderImage = 11;  // a shaded square with a dark frame
const int kIndexColumnWidth = 60;
const int kValueColumnWidth = 70;

// Appends the area and perimeter columns, titled with the settings' unit names.
template <class List>
void AddValueColumns(List& list)
{
    const CSettingsData defaults;
    const CSettingsData& settings = g_Settings ? *g_Settings : defaults;
    list.AddColumn(ValueColumnTitle(kAreaTitleTextId, settings.m_AreaUnitName), kValueColumnWidth,
                   kAreaHeaderImage);
    list.AddColumn(ValueColumnTitle(kPerimeterTitleTextId, settings.m_PerimeterUnitName),
                   kValueColumnWidth, kPerimeterHeaderImage);
}

// After rows were added or removed: both scroll bars recomputed with a recount and the list
// redrawn. The position of the last row, -1 when the control has no window.
template <class List>
int RedrawChangedRows(List& list)
{
    list.ResetScrollBars(3, -1, true);
    if (!list.m_hWnd)
        return -1;
    list.Invalidate(FALSE);
    return list.GetItemCount() - 1;
}

// Sorts the records ascending by `less` (equal keys end in no particular order) and reverses
// them for a descending order, which is thus the exact reverse of the ascending one.
template <class Records, class Less>
void SortRecords(Records& records, Less less, bool ascending)
{
    std::sort(records.begin(), records.end(), less);
    if (!ascending)
        std::reverse(records.begin(), records.end());
}
