/*
 * Hands out the saved dialog rectangle after fitting it to the work area of the monitor nearest
 * the cursor.
 */
#include "shell/settingsdata.h"

#include "windows/wndapi.h"

#include <cstdlib>

void RestoreDialogRect(std::deque<int>& out)
{
    // Without a settings record, `out` keeps its contents.
    if (!g_Settings)
        return;
    // A reference: whatever FitDialogRect changes also changes the live settings.
    std::array<int32_t, 4>& rect = g_Settings->m_DialogRect;
    POINT cursor = {};
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (GetCursorPos(&cursor) &&
        GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info))
        FitDialogRect(rect, info.rcWork.right - info.rcWork.left,
                      info.rcWork.bottom - info.rcWork.top);
    out.clear();
    out.insert(out.end(), rect.begin(), rect.end());
}
