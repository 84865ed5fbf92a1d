// The window messages of the pick mode and the program-wide state that the pick mode, its
// preview timer, the hover monitor, the info window and the results dialog share. Every message
// is posted, never sent, and handled on the main thread. The payloads of WM_INFO_REFRESH,
// WM_RESULTS_ADDAREA and WM_RESULTS_SELECTAREA travel in the value slots g_InfoValues and
// g_ResultsMessageData (shell/globals.h), which the sender fills just before it posts.
#pragma once

#include "windows/wndtypes.h"

// To the info window; none carries data in wParam or lParam.
const UINT WM_INFO_FOLLOWCURSOR = WM_USER;
const UINT WM_INFO_SHOW = WM_USER + 1;
const UINT WM_INFO_HIDE = WM_USER + 2;
// g_InfoValues: boost::tuple<double, double>, area and perimeter in the output units.
const UINT WM_INFO_REFRESH = WM_USER + 3;

// To the results dialog.
// g_ResultsMessageData: the area's position in the run's found-area list (ClosedLoopList
// iterator).
const UINT WM_RESULTS_ADDAREA = WM_USER + 1;
// g_ResultsMessageData: the area's id (int); wParam 1 while Ctrl is held, else 0.
const UINT WM_RESULTS_SELECTAREA = WM_USER + 2;
const UINT WM_RESULTS_CURSORENTER = WM_USER + 3;
const UINT WM_RESULTS_CURSORLEAVE = WM_USER + 4;
// wParam: the index of the list item to select (after a merge).
const UINT WM_RESULTS_SELECTITEM = WM_USER + 5;

// The two windows' handles, targets of the messages above; null while the window does not
// exist.
extern HWND g_ResultsDialogHwnd;
extern HWND g_InfoDialogHwnd;

// The preview timer's hand-over of the focus: to the results dialog, or to the drawing.
extern bool g_CursorInResults;
extern bool g_CursorOutsideResults;
// The middle button pans and the info window was hidden for it; the hover monitor ignores
// input points meanwhile.
extern bool g_PanActive;
// The cursor is outside the drawing window; the preview timer leaves panning alone meanwhile.
extern bool g_CursorOutsideDrawing;
// The info window is shown.
extern bool g_InfoVisible;

// Posts one of the messages above to a window that exists; a window that is missing (not
// created, or destroyed already) gets nothing, and nothing lands in the thread's own queue.
void PostPickMessage(HWND window, UINT message, WPARAM wParam = 0);
