// Simulated mouse and keyboard input: the host's scripts and the tests act as the user would.
// Each call updates the input state (cursor position, key states) and posts the messages that
// the window under the cursor, the capturing window or the focused window would receive.
#pragma once

#include "windows/wndapi.h"

void PlvSetKeyDown(int virtualKey, bool down);
// Moves the cursor; the window under it (or the capture) gets WM_MOUSEMOVE, and a window that
// asked for TME_LEAVE and is left gets WM_MOUSELEAVE.
void PlvMoveCursor(POINT screen);
// A press or release of a mouse button at a screen point: msg is WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP or WM_LBUTTONDBLCLK.
void PlvMouseButton(UINT msg, POINT screen);
// A key press and release in the focused window of the foreground window's thread; TranslateMessage
// turns it into WM_CHAR.
void PlvKeyStroke(int virtualKey);
// The window that mouse input at a screen point goes to.
HWND PlvMouseTarget(POINT screen);
