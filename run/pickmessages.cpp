/*
 * Holds the pick mode's shared state, starting without windows, and posts its messages with lParam
 * always zero.
 */
#include "run/pickmessages.h"

#include "windows/wndapi.h"

HWND g_ResultsDialogHwnd = nullptr;
HWND g_InfoDialogHwnd = nullptr;
bool g_CursorInResults = false;
bool g_CursorOutsideResults = false;
bool g_PanActive = false;
bool g_CursorOutsideDrawing = false;
bool g_InfoVisible = true;

void PostPickMessage(HWND window, UINT message, WPARAM wParam)
{
    if (window && IsWindow(window))
        PostMessageW(window, message, wParam, 0);
}
