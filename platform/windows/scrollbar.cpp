// The standard scroll bars of a window: their place in the non-client area, their picture, the
// hit test, and the tracking of a press on an arrow, the track or the thumb, which sends the
// window WM_VSCROLL or WM_HSCROLL as the platform does.
#include "windows/gdiinternal.h"
#include "windows/wndinternal.h"

#include <algorithm>

namespace plv::wnd {

namespace {

enum Part { LineBack, PageBack, Thumb, PageForward, LineForward, Nowhere };

// The offsets count from the start of the bar, first arrow included, so thumbStart runs from arrow
// to arrow + track - thumbLength.
struct BarGeometry {
    RECT bar{};  // window coordinates
    bool vertical = true;
    int arrow = 0;       // length of each arrow square
    int thumbStart = 0;  // offsets along the bar, from its start
    int thumbLength = 0;
    int track = 0;  // length between the arrows
};

// The frame around the client area and scroll bars, the same on every side.
int FrameWidth(const Window& w)
{
    return NonClientInsets(w).left;
}

// Both the window style and the bar's own flag must agree before a bar is painted or hit.
bool Shown(const Window& w, int bar)
{
    return (w.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) && w.scroll[bar].shown;
}

// Call this with Lock() held, as it reads the live window. Example with a bar 200 long, arrows of
// 17, min 0, max 99, page 25: the track is 166, the thumb 166 * 25 / 100 = 41, and the travel 75.
// At position 75 the thumb starts at 17 + 125 = 142 and ends at 183, right where the second arrow
// begins.
BarGeometry GeometryOf(const Window& w, int bar)
{
    BarGeometry g;
    RECT in = NonClientInsets(w);
    int cx = w.rect.right - w.rect.left, cy = w.rect.bottom - w.rect.top;
    int frame = FrameWidth(w);
    int size = GetSystemMetrics(bar == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL);
    g.vertical = bar == SB_VERT;
    if (g.vertical)
        g.bar = RECT{cx - frame - size, in.top, cx - frame, cy - in.bottom};
    else
        g.bar = RECT{in.left, cy - frame - size, cx - in.right, cy - frame};
    int length = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    // In a bar too short for two full arrows they share the length: 20 pixels give two arrows of
    // 10 and no track.
    g.arrow = std::min(size, length / 2);
    g.track = std::max(0, length - 2 * g.arrow);
    const ScrollState& s = w.scroll[bar];
    // Both ends of the range count, so 0 to 99 is 100 positions.
    int range = s.max - s.min + 1;
    int page = (int)s.page;
    int minimum = std::min(g.track, GetSystemMetrics(SM_CYVTHUMB) / 2);
    // The product is taken in 64 bits because track * page can overflow an int. Without a page
    // size the thumb gets the minimum length.
    g.thumbLength = range > 0 && page > 0
                        ? std::max(minimum, (int)((long long)g.track * page / range))
                        : minimum;
    // A page larger than the range would otherwise make the thumb longer than its track.
    g.thumbLength = std::min(g.thumbLength, g.track);
    // The last page must stay in view, so the highest position is max - page + 1, and a page of 0
    // counts as 1.
    int travel = range - std::max(page, 1);
    g.thumbStart =
        g.arrow +
        (travel > 0 ? (int)((long long)(g.track - g.thumbLength) * (s.pos - s.min) / travel) : 0);
    return g;
}

// The order of the tests matters, as each relies on the earlier ones having failed. With the
// numbers given at GeometryOf, offsets 0-16 are LineBack, 17-141 PageBack, 142-182 Thumb and
// 183-199 LineForward.
Part PartAt(const BarGeometry& g, POINT windowPoint)
{
    if (!PtInRect(&g.bar, windowPoint))
        return Nowhere;
    int along = g.vertical ? windowPoint.y - g.bar.top : windowPoint.x - g.bar.left;
    int length = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    if (along < g.arrow)
        return LineBack;
    if (along >= length - g.arrow)
        return LineForward;
    if (along < g.thumbStart)
        return PageBack;
    if (along < g.thumbStart + g.thumbLength)
        return Thumb;
    return PageForward;
}

// The bar of a window under a screen point, with the point in window coordinates.
bool BarAt(HWND hWnd, POINT screen, int& bar, BarGeometry& geometry, POINT& windowPoint)
{
    // The geometry is copied out under the lock, so callers can go on using it after the lock is
    // released.
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return false;
    POINT origin = ScreenOriginOfWindow(*w);
    windowPoint = POINT{screen.x - origin.x, screen.y - origin.y};
    for (int b : {SB_VERT, SB_HORZ}) {
        if (!Shown(*w, b))
            continue;
        BarGeometry candidate = GeometryOf(*w, b);
        if (PtInRect(&candidate.bar, windowPoint)) {
            bar = b;
            geometry = candidate;
            return true;
        }
    }
    return false;
}

void PaintBar(HDC dc, const BarGeometry& g)
{
    HBRUSH track = CreateSolidBrush(RGB(234, 234, 234));
    FillRect(dc, &g.bar, track);
    DeleteObject(track);
    RECT back = g.bar, forward = g.bar, thumb = g.bar;
    if (g.vertical) {
        back.bottom = back.top + g.arrow;
        forward.top = forward.bottom - g.arrow;
        thumb.top = g.bar.top + g.thumbStart;
        thumb.bottom = thumb.top + g.thumbLength;
    } else {
        back.right = back.left + g.arrow;
        forward.left = forward.right - g.arrow;
        thumb.left = g.bar.left + g.thumbStart;
        thumb.right = thumb.left + g.thumbLength;
    }
    DrawFrameControl(dc, &back, DFC_SCROLL, g.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(dc, &forward, DFC_SCROLL, g.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    // A bar with no track has a thumb of length 0, which is left undrawn.
    if (g.thumbLength > 0) {
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

int ScrollMessage(int bar)
{
    return bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
}

// The position a thumb dragged by `moved` pixels along its track stands for.
int ThumbPosition(const ScrollState& s, const BarGeometry& g, int startPos, int moved)
{
    // This reverses the scaling in GeometryOf: with a track of 166, a thumb of 41 and a travel of
    // 75, a drag of 50 pixels gives 50 * 75 / 125 = 30 positions. Working from startPos and the
    // whole distance keeps rounding errors from adding up over many moves.
    int room = g.track - g.thumbLength;
    int travel = (s.max - s.min + 1) - std::max((int)s.page, 1);
    // The thumb has no room or the range no travel; leaving here also avoids a division by zero.
    if (room <= 0 || travel <= 0)
        return startPos;
    int pos = startPos + (int)((long long)moved * travel / room);
    return std::clamp(pos, s.min, s.min + travel);
}

}  // namespace

void PaintScrollBars(HWND hWnd, HDC windowDc)
{
    BarGeometry bars[2];
    bool shown[2] = {false, false};
    RECT corner{};
    {
        // The lock covers only the measuring; painting works on the copies.
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return;
        for (int b : {SB_HORZ, SB_VERT}) {
            shown[b] = Shown(*w, b);
            if (shown[b])
                bars[b] = GeometryOf(*w, b);
        }
    }
    for (int b : {SB_HORZ, SB_VERT})
        if (shown[b])
            PaintBar(windowDc, bars[b]);
    // Neither bar covers the square where the two meet, so it is filled separately.
    if (shown[SB_HORZ] && shown[SB_VERT]) {
        corner = RECT{bars[SB_VERT].bar.left, bars[SB_HORZ].bar.top, bars[SB_VERT].bar.right,
                      bars[SB_HORZ].bar.bottom};
        FillRect(windowDc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

LRESULT ScrollBarHitCode(HWND hWnd, POINT screen)
{
    int bar = 0;
    BarGeometry g;
    POINT p;
    if (!BarAt(hWnd, screen, bar, g, p))
        return HTNOWHERE;
    return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
}

void TrackScrollBar(HWND hWnd, POINT screen)
{
    int bar = 0;
    BarGeometry g;
    POINT p;
    if (!BarAt(hWnd, screen, bar, g, p))
        return;
    Part part = PartAt(g, p);
    UINT message = ScrollMessage(bar);
    // The position is read before any message goes out, so a drag is measured from where it stood
    // at the press.
    SCROLLINFO start{};
    start.cbSize = sizeof start;
    start.fMask = SIF_ALL;
    GetScrollInfo(hWnd, bar, &start);
    // The LINE and PAGE codes for up and down have the same values as those for left and right, so
    // one switch serves both bars.
    switch (part) {
    case LineBack:
        SendMessageW(hWnd, message, SB_LINEUP, 0);
        break;
    case PageBack:
        SendMessageW(hWnd, message, SB_PAGEUP, 0);
        break;
    case PageForward:
        SendMessageW(hWnd, message, SB_PAGEDOWN, 0);
        break;
    case LineForward:
        SendMessageW(hWnd, message, SB_LINEDOWN, 0);
        break;
    default:
        break;
    }
    // The bar keeps the mouse until the button is released, as the platform's modal tracking
    // does; other messages are served meanwhile.
    SetCapture(hWnd);
    // A press on the thumb without a move thus reports the unchanged position at the end.
    int thumbPos = start.nPos;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)
            break;
        if (m.message == WM_MOUSEMOVE && part == Thumb) {
            int moved = g.vertical ? m.pt.y - screen.y : m.pt.x - screen.x;
            ScrollState state;
            {
                std::lock_guard<std::recursive_mutex> lock(Lock());
                Window* w = Find(hWnd);
                if (!w)
                    break;
                state = w->scroll[bar];
                thumbPos = ThumbPosition(state, g, start.nPos, moved);
                // The message carries only the low 16 bits of the position, so 70000 would arrive
                // as 4464; trackPos keeps the full value.
                w->scroll[bar].trackPos = thumbPos;
            }
            SendMessageW(hWnd, message, MAKEWPARAM(SB_THUMBTRACK, thumbPos), 0);
            continue;
        }
        // Other mouse messages are dropped, so the window does not react to the mouse while the
        // bar holds it.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
            continue;
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE)
            break;
        TranslateMessage(&m);
        DispatchMessageW(&m);
        // A dispatched message may have destroyed the window, and then nothing more may be sent to
        // it.
        if (!IsWindow(hWnd))
            return;
    }
    // GetMessageW has taken WM_QUIT off the queue, so it is posted again for the outer message
    // loop to end as well.
    if (m.message == WM_QUIT)
        PostQuitMessage((int)m.wParam);
    // A handler may have moved the capture elsewhere, and that one is left alone.
    if (GetCapture() == hWnd)
        ReleaseCapture();
    // The final position goes out before SB_ENDSCROLL, which closes every tracking that gets this
    // far, whichever part was pressed.
    if (part == Thumb)
        SendMessageW(hWnd, message, MAKEWPARAM(SB_THUMBPOSITION, thumbPos), 0);
    SendMessageW(hWnd, message, SB_ENDSCROLL, 0);
}

}  // namespace plv::wnd
