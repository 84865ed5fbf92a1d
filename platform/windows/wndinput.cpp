// Input state (cursor, keys, mouse tracking) and simulated input.
#include "windows/wndinput.h"

#include "windows/wndinternal.h"

#include <atomic>

using namespace plv::wnd;

namespace {

// Holds the simulated input state and turns scripted mouse and key actions into posted window
// messages. The mutex guards the cursor position and the single mouse tracking request, while key
// states and the cursor shape are atomics read without it. An action first updates this state,
// then picks its target window and posts to it, so the call returns without waiting for the window
// to react. Mouse input goes to the capture or the window under the point; key strokes go to the
// focus of the foreground window's thread.
std::mutex g_inputMutex;
POINT g_cursor{0, 0};
std::atomic<uint8_t> g_keys[256];
std::atomic<HCURSOR> g_currentCursor{nullptr};
HWND g_tracked = nullptr;
DWORD g_trackFlags = 0;

WPARAM MouseKeys()
{
    WPARAM k = 0;
    if (g_keys[VK_LBUTTON])
        k |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON])
        k |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON])
        k |= MK_MBUTTON;
    if (g_keys[VK_SHIFT])
        k |= MK_SHIFT;
    if (g_keys[VK_CONTROL])
        k |= MK_CONTROL;
    return k;
}

LPARAM ClientPoint(HWND h, POINT screen)
{
    ScreenToClient(h, &screen);
    // The casts to short keep the sign of points left of or above the client area, which occur
    // during capture: x = -5 is stored as 0xFFFB and reads back as -5.
    return MAKELPARAM((short)screen.x, (short)screen.y);
}

}  // namespace

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> g(g_inputMutex);
    *point = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    std::lock_guard<std::mutex> g(g_inputMutex);
    g_cursor = POINT{x, y};
    return TRUE;
}

SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    // The high bit makes the SHORT negative, which callers test for; the low toggle bit is not
    // reported.
    return g_keys[vk] ? (SHORT)0x8000 : 0;
}

SHORT GetAsyncKeyState(int vk)
{
    return GetKeyState(vk);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    for (int i = 0; i < 256; ++i)
        state[i] = g_keys[i] ? 0x80 : 0;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return g_currentCursor.exchange(cursor);
}
HCURSOR GetCursor()
{
    return g_currentCursor;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track)
        return FALSE;
    std::lock_guard<std::mutex> g(g_inputMutex);
    if (track->dwFlags & TME_CANCEL) {
        if (g_tracked == track->hwndTrack) {
            // The cancelled kinds are removed from the request, and the window is forgotten once
            // none remain. A cancel for a window that is not tracked changes nothing but still
            // succeeds.
            g_trackFlags &= ~track->dwFlags;
            if (!g_trackFlags)
                g_tracked = nullptr;
        }
        return TRUE;
    }
    // There is one slot, so a new request replaces that of another window.
    g_tracked = track->hwndTrack;
    g_trackFlags = track->dwFlags;
    return TRUE;
}

void PlvSetKeyDown(int vk, bool down)
{
    if (vk < 0 || vk > 255)
        return;
    g_keys[vk] = down ? 1 : 0;
    // The left and right keys also drive the general code, which is the one MouseKeys reads.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        g_keys[VK_SHIFT] = down ? 1 : 0;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        g_keys[VK_CONTROL] = down ? 1 : 0;
}

HWND PlvMouseTarget(POINT screen)
{
    // Capture wins before the hit test and the enabled check.
    if (HWND c = GetCapture())
        return c;
    HWND h = WindowFromPoint(screen);
    // Disabled windows pass nothing on; their input is lost as the user's would be.
    return (h && IsWindowEnabled(h)) ? h : nullptr;
}

void PlvMoveCursor(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    HWND target = PlvMouseTarget(screen);
    HWND leave = nullptr;
    {
        std::lock_guard<std::mutex> g(g_inputMutex);
        // The request is used up when it fires: a window must ask again to get another
        // WM_MOUSELEAVE. It is cleared under the mutex and the message posted after it is
        // released.
        if (g_tracked && g_tracked != target && (g_trackFlags & TME_LEAVE)) {
            leave = g_tracked;
            g_tracked = nullptr;
            g_trackFlags = 0;
        }
    }
    if (leave && IsWindow(leave))
        PostMessageW(leave, WM_MOUSELEAVE, 0, 0);
    if (target)
        PostMessageW(target, WM_MOUSEMOVE, MouseKeys(), ClientPoint(target, screen));
}

void PlvMouseButton(UINT msg, POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    int vk = 0;
    bool down = false;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        vk = VK_LBUTTON;
        down = true;
        break;
    case WM_LBUTTONUP:
        vk = VK_LBUTTON;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        vk = VK_RBUTTON;
        down = true;
        break;
    case WM_RBUTTONUP:
        vk = VK_RBUTTON;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        vk = VK_MBUTTON;
        down = true;
        break;
    case WM_MBUTTONUP:
        vk = VK_MBUTTON;
        break;
    default:
        // For other messages the cursor has already moved, but no button changes and nothing is
        // posted.
        return;
    }
    HWND target = PlvMouseTarget(screen);
    // A left press on a window's scroll bar is a non-client one.
    if (target && !GetCapture() && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)) {
        LRESULT bar = ScrollBarHitCode(target, screen);
        if (bar != HTNOWHERE) {
            g_keys[vk] = down ? 1 : 0;
            // Non-client messages carry the hit code and screen coordinates, unlike the client
            // messages below. This path does not bring the window to the foreground.
            PostMessageW(target, msg == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP,
                         (WPARAM)bar, MAKELPARAM((short)screen.x, (short)screen.y));
            return;
        }
    }
    if (down && target) {
        HWND root = GetAncestor(target, GA_ROOT);
        SetForegroundWindow(root);
    }
    // The state changes before MouseKeys is read, so WM_LBUTTONDOWN carries MK_LBUTTON and
    // WM_LBUTTONUP does not.
    g_keys[vk] = down ? 1 : 0;
    if (target)
        PostMessageW(target, msg, MouseKeys(), ClientPoint(target, screen));
}

void PlvKeyStroke(int vk)
{
    HWND fg = GetForegroundWindow();
    // The shared pointer keeps the queue alive after the manager's lock is released; the queue's
    // own mutex is taken afterwards.
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (Window* w = Find(fg))
            q = w->queue;
    }
    // Without a focused window the foreground window itself gets the keys.
    HWND target = fg;
    if (q) {
        std::lock_guard<std::mutex> g(q->m);
        if (q->focus)
            target = q->focus;
    }
    if (!target)
        return;
    g_keys[vk] = 1;
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    g_keys[vk] = 0;
    // The low part is a repeat count of one; the two top bits say that the key was down before and
    // is now being released.
    PostMessageW(target, WM_KEYUP, vk, (LPARAM)0xC0000001);
}
