// Internal state of the window manager, shared by its source files only.
#pragma once

#include "windows/wndapi.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace plv::wnd {

struct ThreadQueue;

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::wstring menuName;
    ATOM atom = 0;
    bool system = false;
};

struct ScrollState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // for child windows
    HWND owner = nullptr;        // for top-level windows
    std::vector<HWND> children;  // z-order, topmost first
    RECT rect{};  // window rectangle: parent's client coordinates for a child, screen otherwise
    std::wstring text;
    LONG_PTR id = 0;  // control id of a child, the menu of a top-level window
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;
    std::map<std::wstring, HANDLE> props;
    std::shared_ptr<ThreadQueue> queue;
    HINSTANCE instance = nullptr;
    HICON icons[2] = {nullptr, nullptr};
    HRGN region = nullptr;

    bool created = false;  // WM_NCCREATE has been sent
    bool destroying = false;

    // Painting state: the bounding box of what is invalid, in client coordinates.
    bool invalid = false;
    RECT invalidRect{};
    bool eraseNeeded = false;
    bool frameNeeded = false;
    cairo_surface_t* surface = nullptr;  // the whole window, non-client area included

    // Dialog state.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    LONG_PTR dlgResult = 0;
    LONG_PTR dlgUser = 0;
    bool dialogEnded = false;
    INT_PTR endCode = 0;
    HFONT dialogFont = nullptr;
    bool ownsDialogFont = false;

    ScrollState scroll[2];
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool notifyOnly = false;  // the sender does not wait
    std::shared_ptr<ThreadQueue> sender;
};

struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex m;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<TimerEntry> timers;
    bool quitPosted = false;
    int quitCode = 0;
    bool alive = true;
    int servingSent = 0;
    uint64_t seq = 0;  // bumped whenever something arrives that a waiting thread must see
    // Input state of the thread.
    HWND focus = nullptr;
    HWND active = nullptr;
    MSG last{};
};

// The one lock of the window manager's state. Window procedures never run while it is held.
std::recursive_mutex& Lock();
// Looks a window up; the lock must be held.
Window* Find(HWND hWnd);
std::vector<HWND>& TopLevel();
std::shared_ptr<WindowClass> FindClass(const std::wstring& name, HINSTANCE instance);

std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
void WakeAllQueues();
void WakeQueue(const std::shared_ptr<ThreadQueue>& queue);

// Calls a window's procedure on the calling thread, outside the lock.
LRESULT CallProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Serves the messages other threads have sent to the calling thread; true when one was served.
bool ServeSentMessages(const std::shared_ptr<ThreadQueue>& queue);
void RemoveTimersOf(HWND hWnd);

// Geometry helpers; the lock must be held.
RECT NonClientInsets(const Window& w);
RECT ClientRectOf(const Window& w);           // client coordinates: (0, 0, cx, cy)
POINT ClientOriginInWindow(const Window& w);  // offset of the client area in the window
POINT ScreenOriginOfClient(const Window& w);  // screen position of the client area's origin
POINT ScreenOriginOfWindow(const Window& w);
bool IsVisibleChain(const Window& w);

// Painting support used by the GDI side.
cairo_surface_t* SurfaceOf(Window& w);  // created on demand, sized to the window
void DropSurface(Window& w);
void PaintNonClient(HWND hWnd);
// The standard scroll bars: their picture in a window DC, the hit code of a screen point
// (HTVSCROLL, HTHSCROLL or HTNOWHERE), and the tracking of a press on them.
void PaintScrollBars(HWND hWnd, HDC windowDc);
LRESULT ScrollBarHitCode(HWND hWnd, POINT screen);
void TrackScrollBar(HWND hWnd, POINT screen);
// Brush used for the system colours and class backgrounds (COLOR_x + 1 values).
HBRUSH ResolveBrush(HBRUSH brush);

// The dialog manager marks the window it is about to create as a dialog.
void SetCreatingDialog(bool creating);

// Text helpers.
int CopyText(const std::wstring& text, LPWSTR buffer, int maxCount);
bool SameTextNoCase(const std::wstring& a, const std::wstring& b);

// The messages every control of the library answers alike: its State lives behind the first
// slot of the window's extra bytes, made with the window and freed with it, and keeps the font.
// onFont(state) runs once a new font is kept, for controls that pass it on or lay out again.
// True when msg was one of these, with its answer in result.
template <class State, class OnFont>
bool HandleControlState(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                        OnFont onFont)
{
    State* d = (State*)GetWindowLongPtrW(h, 0);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(h, 0, (LONG_PTR) new State);
        result = DefWindowProcW(h, msg, wParam, lParam);
        return true;
    case WM_NCDESTROY:
        delete d;
        SetWindowLongPtrW(h, 0, 0);
        result = 0;
        return true;
    case WM_SETFONT:
        if (d)
            d->font = (HFONT)wParam;
        onFont(d);
        if (LOWORD(lParam))
            InvalidateRect(h, nullptr, TRUE);
        result = 0;
        return true;
    case WM_GETFONT:
        result = d ? (LRESULT)d->font : 0;
        return true;
    default:
        return false;
    }
}

template <class State>
bool HandleControlState(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    return HandleControlState<State>(h, msg, wParam, lParam, result, [](State*) {});
}

// The height of a line of text in the control's font, or in the default GUI font when it has none.
int ControlFontHeight(HFONT font);

// WM_PAINT and WM_PRINTCLIENT of a control: paint(dc) draws into the device context that
// WM_PRINTCLIENT brings in wParam, or else between BeginPaint and EndPaint.
template <class Paint>
LRESULT PaintControl(HWND h, WPARAM wParam, Paint paint)
{
    if (wParam) {
        paint((HDC)wParam);
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    paint(dc);
    EndPaint(h, &ps);
    return 0;
}

}  // namespace plv::wnd
