// The pick mode of a command run (CDivData::RunPickMode): the user points at areas, sees them
// filled and listed, until the results dialog is closed or the prompt is ended.
#pragma once

#include "windows/wndtypes.h"

const UINT_PTR PREVIEW_TIMER_ID = 25;

// The 50 ms timer of the pick mode on the host's main window: keeps the preview outlines 2.4
// pixels wide whatever the zoom, hands the focus between the results dialog and the drawing as
// the cursor moves between them, and hides the info window while the middle button pans.
void CALLBACK OnPreviewTimer(HWND window, UINT message, UINT_PTR timerId, DWORD ticks);
