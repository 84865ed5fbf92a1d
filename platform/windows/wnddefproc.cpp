// The default window procedure.
#include "windows/gdiapi.h"
#include "windows/wndinternal.h"

using namespace plv::wnd;

namespace {

// Answers window messages that a window procedure leaves unhandled: it keeps the title text and
// icons, erases and paints, reports sizes and hit codes, and turns some messages into others.
// State shared with the window manager is read or changed through Find while Lock() is held, and
// nested messages are sent after the lock is released. Requests that concern a whole window, such
// as closing it, go to the root, while wheel, context menu and cursor messages climb to the
// parent. Painting of the title and icons is not done here; the code marks the frame as needing
// it.
void SetText(HWND hWnd, LPCWSTR text)
{
    bool caption;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return;
        w->text = text ? text : L"";
        // WS_CAPTION consists of two style bits, so both must be present; a window with just a
        // border or a dialog frame shows no title to redraw.
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
        if (caption)
            w->frameNeeded = true;
    }
    // The flag was copied out above so that the queue is woken after the lock is released.
    if (caption)
        WakeQueue(CurrentQueue());
}

}  // namespace

LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = (CREATESTRUCTW*)lParam;
        // A name may be a resource ordinal instead of a pointer; reading it as a string would
        // access an invalid address.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            SetText(hWnd, cs->lpszName);
        // CreateWindowExW destroys the new window when this answer is zero.
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SETTEXT:
        SetText(hWnd, (LPCWSTR)lParam);
        return TRUE;
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        // The copy is made under the lock because the text belongs to the Window record, which
        // another thread could change.
        return w ? CopyText(w->text, (LPWSTR)lParam, (int)wParam) : 0;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_PAINT: {
        // The BeginPaint and EndPaint pair validates the window even though nothing is drawn;
        // without it WM_PAINT would keep coming back.
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            std::lock_guard<std::recursive_mutex> g(Lock());
            Window* w = Find(hWnd);
            if (!w)
                return 0;
            // The brush handle is copied so that the drawing below runs without the lock.
            brush = w->cls->background;
        }
        // Zero tells the sender that the background has not been erased.
        if (!brush)
            return 0;
        RECT r;
        GetClientRect(hWnd, &r);
        FillRect((HDC)wParam, &r, ResolveBrush(brush));
        return 1;
    }
    case WM_NCPAINT:
        PaintNonClient(hWnd);
        return 0;
    case WM_NCACTIVATE: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (Window* w = Find(hWnd))
            w->frameNeeded = true;
        return TRUE;
    }
    case WM_PRINT: {
        HDC dc = (HDC)wParam;
        if (lParam & PRF_ERASEBKGND)
            SendMessageW(hWnd, WM_ERASEBKGND, wParam, 0);
        if (lParam & PRF_CLIENT)
            SendMessageW(hWnd, WM_PRINTCLIENT, wParam, lParam);
        if (lParam & PRF_CHILDREN) {
            for (HWND c = GetWindow(hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (!IsWindowVisible(c))
                    continue;
                RECT r;
                GetWindowRect(c, &r);
                // The child's top-left corner in this window's client coordinates becomes the
                // shift of the origin. Shifts add up through nested WM_PRINT calls: a frameless
                // child at (10, 20) with a grandchild at (5, 5) draws the latter from (15, 25).
                POINT p{r.left, r.top};
                ScreenToClient(hWnd, &p);
                POINT old;
                OffsetViewportOrgEx(dc, p.x, p.y, &old);
                SendMessageW(c, WM_PRINT, wParam, lParam & ~PRF_NONCLIENT);
                // Restoring the saved origin keeps one child's shift from affecting its next
                // sibling.
                SetViewportOrgEx(dc, old.x, old.y, nullptr);
            }
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = (WINDOWPOS*)lParam;
        RECT cr;
        GetClientRect(hWnd, &cr);
        // A missing record counts as both moved and resized. A window procedure that handles this
        // message without passing it on gets no WM_SIZE or WM_MOVE from here.
        if (!pos || !(pos->flags & SWP_NOSIZE))
            SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
        if (!pos || !(pos->flags & SWP_NOMOVE)) {
            POINT p{0, 0};
            {
                std::lock_guard<std::recursive_mutex> g(Lock());
                if (Window* w = Find(hWnd)) {
                    // WM_MOVE reports the client area's origin, so the insets are added: a window
                    // at (100, 100) with a sizing frame of 4 and a caption of 20 reports (104,
                    // 124).
                    POINT o = ClientOriginInWindow(*w);
                    p = POINT{w->rect.left + o.x, w->rect.top + o.y};
                }
            }
            SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* mmi = (MINMAXINFO*)lParam;
        if (mmi) {
            mmi->ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            mmi->ptMaxPosition = POINT{0, 0};
            mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
            mmi->ptMaxTrackSize = mmi->ptMaxSize;
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            TrackScrollBar(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system and must be masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageW(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // The key may arrive at a focused control, so the close command goes to the root window.
        if (wParam == VK_F4)
            SendMessageW(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETCURSOR: {
        HWND parent = GetAncestor(hWnd, GA_PARENT);
        // The parent is asked first, and its own default handling asks the next one up; a nonzero
        // answer ends the search.
        if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        return 1;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL: {
        HWND parent = GetAncestor(hWnd, GA_PARENT);
        // The message climbs until a procedure handles it or a window without a parent is reached.
        return parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
    }
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT wr, cr;
        GetWindowRect(hWnd, &wr);
        GetClientRect(hWnd, &cr);
        // The client test needs client coordinates, while the scroll bar and window tests below
        // need screen ones, hence the conversion there and back.
        ScreenToClient(hWnd, &p);
        if (PtInRect(&cr, p))
            return HTCLIENT;
        ClientToScreen(hWnd, &p);
        if (LRESULT bar = ScrollBarHitCode(hWnd, p); bar != HTNOWHERE)
            return bar;
        // What remains inside the window, borders and menu strip included, counts as caption.
        return PtInRect(&wr, p) ? HTCAPTION : HTNOWHERE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
        // The text background matches the returned brush, so text does not stand out as a box on
        // the control.
        SetBkColor((HDC)wParam, GetSysColor(COLOR_BTNFACE));
        return (LRESULT)GetSysColorBrush(COLOR_BTNFACE);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wParam, GetSysColor(COLOR_WINDOW));
        return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
    case WM_SETICON: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        // Slot 1 holds the big icon; other values of wParam share slot 0. The previous handle is
        // returned, not destroyed.
        int i = wParam == ICON_BIG ? 1 : 0;
        HICON old = w->icons[i];
        w->icons[i] = (HICON)lParam;
        w->frameNeeded = true;
        return (LRESULT)old;
    }
    case WM_GETICON: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        return w ? (LRESULT)w->icons[wParam == ICON_BIG ? 1 : 0] : 0;
    }
    case WM_NOTIFYFORMAT:
        return 2;
    default:
        return 0;
    }
}
