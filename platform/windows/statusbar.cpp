// The status bar control and the common-controls entry points.
#include "windows/comctl.h"

#include "windows/gdiapi.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

ATOM PlvRegisterSystemClass(const WNDCLASSEXW* wc);

namespace {

struct StatusData {
    HFONT font = nullptr;
    // Stays as long as texts and never becomes empty: both start with one part, and SB_SETPARTS
    // gives both the same length of 1 to 256. Paint relies on this when it indexes texts by a
    // position in edges.
    std::vector<int> edges{-1};  // right edge of each part, -1: to the end
    std::vector<std::wstring> texts{L""};
    bool simple = false;
};

// The pointer sits in the window extra bytes that InitCommonControlsEx reserves through
// cbWndExtra. It can be null, so callers test it before use.
StatusData* DataOf(HWND h)
{
    return (StatusData*)GetWindowLongPtrW(h, 0);
}

// Accepts null, in which case the height comes from the default GUI font. A font 16 pixels high
// gives a bar of 23.
int BarHeight(StatusData* d)
{
    return plv::wnd::ControlFontHeight(d ? d->font : nullptr) + 7;
}

// A status bar keeps itself along the bottom of its parent's client area.
void Dock(HWND h)
{
    HWND parent = GetParent(h);
    if (!parent)
        return;
    RECT pc;
    // A client area starts at 0,0, so right and bottom are its width and height. In a parent 300
    // high, a 23 pixel bar lands at y = 277.
    GetClientRect(parent, &pc);
    int height = BarHeight(DataOf(h));
    SetWindowPos(h, nullptr, 0, pc.bottom - height, pc.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The index must be below edges.size(). With edges {100, 250, -1} in a bar 400 wide, part 1 spans
// 100 to 250 and part 2 runs from 250 to 400; in a bar 200 wide, part 1 is cut to 100 to 200.
RECT PartRect(HWND h, StatusData* d, size_t i)
{
    RECT rc;
    GetClientRect(h, &rc);
    int left = i == 0 ? 0 : d->edges[i - 1];
    int right = d->edges[i] < 0 ? rc.right : std::min<int>(d->edges[i], rc.right);
    return RECT{left, 0, right, rc.bottom};
}

void Paint(HWND h, HDC dc)
{
    StatusData* d = DataOf(h);
    if (!d)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, d->font ? d->font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // Simple mode shows only texts[0], stretched over the whole client area; the other parts keep
    // their text for when the mode is switched off.
    size_t parts = d->simple ? 1 : d->edges.size();
    for (size_t i = 0; i < parts; ++i) {
        RECT r = d->simple ? rc : PartRect(h, d, i);
        if (!d->simple && i + 1 < parts) {
            RECT sep{r.right - 1, 2, r.right, r.bottom - 2};
            FillRect(dc, &sep, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        r.left += 4;
        DrawTextW(dc, d->texts[i].c_str(), -1, &r,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (GetWindowLongW(h, GWL_STYLE) & SBARS_SIZEGRIP) {
        // Draws six 2 by 2 squares on a 4 pixel grid as a triangle in the bottom right corner:
        // step k adds k + 1 dots along a diagonal, beginning with a single dot in the corner.
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j <= k; ++j) {
                RECT dot{rc.right - 4 - 4 * j, rc.bottom - 4 - 4 * (k - j), rc.right - 2 - 4 * j,
                         rc.bottom - 2 - 4 * (k - j)};
                FillRect(dc, &dot, GetSysColorBrush(COLOR_BTNSHADOW));
            }
    }
    SelectObject(dc, old);
}

LRESULT StatusProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    if (plv::wnd::HandleControlState<StatusData>(h, msg, wParam, lParam, handled,
                                                 [&](StatusData*) { Dock(h); }))
        return handled;
    StatusData* d = DataOf(h);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = (CREATESTRUCTW*)lParam;
        if (d && cs && cs->lpszName)
            d->texts[0] = cs->lpszName;
        Dock(h);
        return 0;
    }
    case WM_SIZE:
        Dock(h);
        return 0;
    case WM_SETTEXT:
        DefWindowProcW(h, msg, wParam, lParam);
        if (d)
            d->texts[0] = lParam ? (LPCWSTR)lParam : L"";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case SB_SETTEXTW: {
        size_t part = LOBYTE(LOWORD(wParam));
        // Index 255 addresses the simple-mode text, which shares slot 0 with the first part.
        if (LOBYTE(LOWORD(wParam)) == 255)
            part = 0;
        if (!d || part >= d->texts.size())
            return FALSE;
        d->texts[part] = lParam ? (LPCWSTR)lParam : L"";
        // Part 0 doubles as the window text. Calling DefWindowProcW directly updates it without
        // passing through the WM_SETTEXT case above.
        if (part == 0)
            DefWindowProcW(h, WM_SETTEXT, 0, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXTW:
    case SB_GETTEXTLENGTHW: {
        size_t part = wParam;
        if (!d || part >= d->texts.size())
            return 0;
        const std::wstring& t = d->texts[part];
        // The message carries no buffer size, so the caller's buffer must hold the text plus its
        // terminator; SB_GETTEXTLENGTHW returns the length beforehand.
        if (msg == SB_GETTEXTW && lParam) {
            std::copy(t.begin(), t.end(), (LPWSTR)lParam);
            ((LPWSTR)lParam)[t.size()] = 0;
        }
        return MAKELRESULT(t.size(), 0);
    }
    case SB_SETPARTS: {
        int n = (int)wParam;
        if (!d || n <= 0 || n > 256 || !lParam)
            return FALSE;
        d->edges.assign((const int*)lParam, (const int*)lParam + n);
        d->texts.resize(n);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        if (!d)
            return 0;
        int n = (int)d->edges.size();
        if (lParam)
            for (int i = 0; i < std::min<int>(n, (int)wParam); ++i)
                ((int*)lParam)[i] = d->edges[i];
        return n;
    }
    case SB_GETRECT: {
        if (!d || wParam >= d->edges.size() || !lParam)
            return FALSE;
        *(RECT*)lParam = PartRect(h, d, wParam);
        return TRUE;
    }
    case SB_SIMPLE:
        if (d)
            d->simple = wParam != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case SB_ISSIMPLE:
        return d && d->simple;
    case WM_ERASEBKGND:
        // Paint fills the whole background itself, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { Paint(h, dc); });
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

}  // namespace

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc)
{
    if (icc && icc->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    static std::once_flag once;
    // The class is registered once, however many threads call in, and the set of classes asked for
    // in icc does not change what is registered.
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = StatusProc;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = STATUSCLASSNAMEW;
        PlvRegisterSystemClass(&wc);
    });
    return TRUE;
}

void InitCommonControls()
{
    InitCommonControlsEx(nullptr);
}
