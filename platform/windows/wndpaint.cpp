// Painting of windows: invalid areas, paint and window DCs, the non-client frame, and the
// capture of a window tree as one picture.
#include "windows/gdiinternal.h"
#include "windows/menuapi.h"
#include "windows/wndinternal.h"

#include <algorithm>

namespace plv::wnd {

// Returns the window's backing surface and replaces it when its size no longer matches the window
// rectangle. The window owns the surface, so a returned pointer goes stale with the first call
// after a resize.
cairo_surface_t* SurfaceOf(Window& w)
{
    // A window of zero width or height still gets a surface of at least one pixel, so callers need
    // no case for it.
    int cx = std::max(1, (int)(w.rect.right - w.rect.left));
    int cy = std::max(1, (int)(w.rect.bottom - w.rect.top));
    if (w.surface && cairo_image_surface_get_width(w.surface) == cx &&
        cairo_image_surface_get_height(w.surface) == cy)
        return w.surface;
    // What a window has not painted shows what lies behind it, as on the screen.
    cairo_surface_t* fresh = plv::gdi::NewSurface(cx, cy, 0, 0);
    if (w.surface) {
        // Keep what was drawn; the new area is painted when the resize invalidates it.
        cairo_t* cr = cairo_create(fresh);
        // The old picture goes to the top left corner: growing from 100 to 150 pixels wide keeps
        // the old 100 columns, and shrinking cuts off what no longer fits.
        cairo_set_source_surface(cr, w.surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(w.surface);
    }
    w.surface = fresh;
    return w.surface;
}

void DropSurface(Window& w)
{
    // The surface is resized lazily; only a destroyed window gives it up.
    if (!w.destroying)
        return;
    if (w.surface)
        cairo_surface_destroy(w.surface);
    w.surface = nullptr;
}

// Copies what it needs from the window under the lock, then draws from the copies without it. A
// window with no insets has no frame, so no DC is made for it.
void PaintNonClient(HWND hWnd)
{
    RECT insets, wr;
    std::wstring title;
    DWORD style;
    bool active;
    HMENU menu = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return;
        insets = NonClientInsets(*w);
        wr = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        title = w->text;
        style = w->style;
        // The id field holds the menu handle only for windows that are not children; a child keeps
        // its control id there, which must not be read as a menu.
        if (!(style & WS_CHILD))
            menu = (HMENU)w->id;
        // Cleared before the drawing, so that a request for a new frame arriving meanwhile stays
        // set for the next round.
        w->frameNeeded = false;
    }
    if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0)
        return;
    HDC dc = GetWindowDC(hWnd);
    if (!dc)
        return;
    active = GetActiveWindow() == hWnd || GetForegroundWindow() == hWnd;
    int frame = insets.left;
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // Frame bands.
    RECT band{0, 0, wr.right, insets.top};
    FillRect(dc, &band, face);
    band = RECT{0, wr.bottom - insets.bottom, wr.right, wr.bottom};
    FillRect(dc, &band, face);
    band = RECT{0, 0, insets.left, wr.bottom};
    FillRect(dc, &band, face);
    band = RECT{wr.right - insets.right, 0, wr.right, wr.bottom};
    FillRect(dc, &band, face);
    HBRUSH border = GetSysColorBrush(active ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    FrameRect(dc, &wr, border);
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // plain nonzero test would give bordered windows a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        RECT cap{frame, frame, wr.right - frame, frame + GetSystemMetrics(SM_CYCAPTION)};
        FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        HGDIOBJ oldFont = SelectObject(dc, plv::gdi::DefaultGuiFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text = cap;
        text.left += 6;
        if (style & WS_SYSMENU)
            text.right -= GetSystemMetrics(SM_CXSIZE) + 4;
        DrawTextW(dc, title.c_str(), -1, &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
        if (style & WS_SYSMENU) {
            int s = GetSystemMetrics(SM_CXSIZE);
            RECT close{cap.right - s - 2, cap.top + 1, cap.right - 2, cap.top + 1 + s};
            DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
    }
    if (menu) {
        // The top inset includes the menu bar, which fills its lowest SM_CYMENU rows, directly
        // above the client area.
        int top = insets.top - GetSystemMetrics(SM_CYMENU);
        RECT bar{frame, top, wr.right - frame, insets.top};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_MENUBAR));
        HGDIOBJ oldFont = SelectObject(dc, plv::gdi::DefaultGuiFont());
        SetBkMode(dc, TRANSPARENT);
        int x = bar.left + 6;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[128];
            GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
            UINT state = GetMenuState(menu, i, MF_BYPOSITION);
            SetTextColor(dc, GetSysColor((state & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                                                             : COLOR_MENUTEXT));
            RECT item{x, bar.top, bar.right, bar.bottom};
            DrawTextW(dc, text, -1, &item, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            RECT measure = item;
            DrawTextW(dc, text, -1, &measure, DT_SINGLELINE | DT_CALCRECT);
            // The measured width plus a gap of 12 places the next item: with a frame of 4 the
            // first item starts at 10, and if its text is 30 wide, the second starts at 52.
            x += (measure.right - measure.left) + 12;
        }
        SelectObject(dc, oldFont);
    }
    PaintScrollBars(hWnd, dc);
    ReleaseDC(hWnd, dc);
}

namespace {

// Adds to the window's invalid area; the caller holds Lock(). The area is a single bounding box:
// (0,0,10,10) joined with (90,90,100,100) becomes (0,0,100,100), so pixels between them are
// repainted too.
void MarkInvalid(Window& w, const RECT* rect, bool erase)
{
    RECT client = ClientRectOf(w);
    RECT r = rect ? *rect : client;
    IntersectRect(&r, &r, &client);
    if (IsRectEmpty(&r)) {
        // A request for the whole window whose client area is empty still has a frame to repaint.
        if (!rect)
            w.frameNeeded = true;
        return;
    }
    if (w.invalid)
        UnionRect(&w.invalidRect, &w.invalidRect, &r);
    else
        w.invalidRect = r;
    w.invalid = true;
    // An erase request sticks: a later call without erase does not take it back.
    if (erase)
        w.eraseNeeded = true;
}

// Lists a window and its descendants, parents before their children. The caller holds Lock(), and
// the handles may be dead once it is released, so they are looked up again before use.
void CollectTree(HWND h, std::vector<HWND>& out)
{
    Window* w = Find(h);
    if (!w)
        return;
    out.push_back(h);
    for (HWND c : w->children)
        CollectTree(c, out);
}

// Draws a window and then its children onto cr, with the window's top left corner at (dx, dy). The
// caller holds Lock(). A hidden window is left out together with its subtree.
void Composite(cairo_t* cr, HWND h, int dx, int dy)
{
    Window* w = Find(h);
    if (!w || !(w->style & WS_VISIBLE))
        return;
    cairo_surface_t* s = SurfaceOf(*w);
    cairo_save(cr);
    int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
    plv::gdi::RegionShape shape;
    if (w->region && plv::gdi::RegionShapeOf(w->region, shape)) {
        // A window shaped by a region shows its shape only.
        for (const RECT& r : plv::gdi::ShapeRects(shape))
            cairo_rectangle(cr, dx + r.left, dy + r.top, r.right - r.left, r.bottom - r.top);
    } else {
        cairo_rectangle(cr, dx, dy, cx, cy);
    }
    // cairo_clip narrows the clip already in force, so the shape also binds the children drawn
    // below, until cairo_restore undoes it. An empty shape leaves nothing to draw.
    cairo_clip(cr);
    cairo_set_source_surface(cr, s, dx, dy);
    cairo_paint(cr);
    POINT co = ClientOriginInWindow(*w);
    RECT cr2 = ClientRectOf(*w);
    cairo_rectangle(cr, dx + co.x, dy + co.y, cr2.right, cr2.bottom);
    cairo_clip(cr);
    // The list is walked from its end, so the first child is drawn last and lies on top of its
    // siblings.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = Find(*it);
        if (!c)
            continue;
        // A child's rectangle counts from its parent's client origin: with the parent at (0,0), a
        // client origin of (4,30) and a child at (10,5), the child is drawn at (14,35).
        Composite(cr, *it, dx + co.x + c->rect.left, dy + co.y + c->rect.top);
    }
    cairo_restore(cr);
}

}  // namespace

}  // namespace plv::wnd

using namespace plv::wnd;

// Nothing is painted here: the area is recorded and the window's thread is woken to paint it. The
// shared pointer keeps the queue alive after the lock is released.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase)
{
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        MarkInvalid(*w, rect, erase);
        q = w->queue;
    }
    WakeQueue(q);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    if (!rect) {
        w->invalid = false;
        w->eraseNeeded = false;
        return TRUE;
    }
    // A rectangle that covers the whole invalid box validates it; a part leaves the box.
    RECT cover;
    // The union equals the given rectangle only if that rectangle contains the invalid box. For a
    // box of (10,10,50,50), (0,0,100,100) validates it, while (0,0,30,30) gives (0,0,50,50) and
    // leaves it as it is.
    UnionRect(&cover, rect, &w->invalidRect);
    if (EqualRect(&cover, rect)) {
        w->invalid = false;
        w->eraseNeeded = false;
    }
    return TRUE;
}

// Reports the invalid box without clearing it; with nothing invalid the rectangle is empty and the
// result is FALSE.
BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL /*erase*/)
{
    bool invalid;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        invalid = w->invalid;
        if (rect)
            *rect = invalid ? w->invalidRect : RECT{0, 0, 0, 0};
    }
    return invalid;
}

// Takes over the invalid area, has the frame and background painted if they are due, and returns a
// DC limited to that area. The DC lives until EndPaint.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps)
{
    RECT update, client;
    bool erase, frame;
    cairo_surface_t* surface;
    POINT origin;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w || !ps)
            return nullptr;
        client = ClientRectOf(*w);
        update = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
        erase = w->eraseNeeded;
        frame = w->frameNeeded;
        // The marks are cleared before messages are sent, so an invalidation made by a handler
        // counts for the next paint. The frame mark stays, as PaintNonClient clears it.
        w->invalid = false;
        w->eraseNeeded = false;
        surface = SurfaceOf(*w);
        origin = ClientOriginInWindow(*w);
    }
    if (frame)
        SendMessageW(hWnd, WM_NCPAINT, 1, 0);
    // The update box is in client coordinates and the clip in window coordinates: with the origin
    // at (4,30), (0,0,50,20) becomes (4,30,54,50). rcPaint keeps the client form.
    RECT clip = update;
    OffsetRect(&clip, origin.x, origin.y);
    HDC dc = plv::gdi::NewWindowDC(hWnd, surface, origin, clip);
    ps->hdc = dc;
    ps->rcPaint = update;
    ps->fRestore = FALSE;
    ps->fIncUpdate = FALSE;
    ps->fErase = TRUE;
    // A handler that returns 0 has not erased, so fErase tells the painter to do it. With an empty
    // box no erase message is sent.
    if (erase && !IsRectEmpty(&update))
        ps->fErase = SendMessageW(hWnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0;
    else
        ps->fErase = FALSE;
    (void)client;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    plv::gdi::FreeWindowDC(ps->hdc);
    return TRUE;
}

// Gives a DC for the whole client area, whatever is invalid, and leaves the invalid marks alone.
// ReleaseDC frees it.
HDC GetDC(HWND hWnd)
{
    if (!hWnd) {
        // The screen: a DC that measures text and draws nowhere lasting.
        static cairo_surface_t* screen = plv::gdi::NewSurface(1, 1, 0, 255);
        return plv::gdi::NewWindowDC(nullptr, screen, POINT{0, 0}, RECT{0, 0, 1, 1});
    }
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    POINT origin = ClientOriginInWindow(*w);
    RECT clip = ClientRectOf(*w);
    OffsetRect(&clip, origin.x, origin.y);
    return plv::gdi::NewWindowDC(hWnd, SurfaceOf(*w), origin, clip);
}

// The origin is the window's own corner and the clip takes in the frame, which is what
// PaintNonClient draws on.
HDC GetWindowDC(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    RECT clip{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return plv::gdi::NewWindowDC(hWnd, SurfaceOf(*w), POINT{0, 0}, clip);
}

int ReleaseDC(HWND, HDC dc)
{
    if (!dc || GetObjectType(dc) != OBJ_DC)
        return 0;
    plv::gdi::FreeWindowDC(dc);
    return 1;
}

HWND WindowFromDC(HDC dc)
{
    return plv::gdi::WindowOfDC(dc);
}

// The window takes the region over: it is deleted here when another replaces it, so the caller
// must not delete it afterwards. A null region removes the shape.
int SetWindowRgn(HWND hWnd, HRGN region, BOOL redraw)
{
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        // Setting the same handle again must not delete the region that is about to be stored.
        if (w->region && w->region != region)
            DeleteObject(w->region);
        w->region = region;
    }
    if (redraw)
        InvalidateRect(hWnd, nullptr, TRUE);
    return 1;
}

// Sends WM_PAINT at once, past the queue, if the window is visible and has an invalid area.
BOOL UpdateWindow(HWND hWnd)
{
    bool needs;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        needs = w->invalid && (w->style & WS_VISIBLE);
    }
    if (needs) {
        SendMessageW(hWnd, WM_PAINT, 0, 0);
        std::lock_guard<std::recursive_mutex> g(Lock());
        // The mark is dropped even if the handler did not call BeginPaint. The window is looked up
        // again because the handler may have destroyed it.
        if (Window* w = Find(hWnd))
            w->invalid = false;
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* rect, HRGN region, UINT flags)
{
    RECT box;
    // A region takes the place of the rectangle, reduced to its bounding box. If GetRgnBox fails,
    // the rectangle given by the caller stays in use.
    if (region && GetRgnBox(region, &box) != 0)
        rect = &box;
    std::vector<HWND> targets{hWnd};
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (!Find(hWnd))
            return FALSE;
        if (flags & RDW_ALLCHILDREN) {
            targets.clear();
            CollectTree(hWnd, targets);
        }
    }
    for (HWND h : targets) {
        // The rectangle is in the client coordinates of hWnd, so it means nothing to the
        // descendants, which are treated as a whole.
        const RECT* r = h == hWnd ? rect : nullptr;
        if (flags & RDW_INVALIDATE)
            InvalidateRect(h, r, (flags & RDW_ERASE) != 0);
        if (flags & RDW_VALIDATE)
            ValidateRect(h, r);
        if (flags & RDW_FRAME) {
            std::lock_guard<std::recursive_mutex> g(Lock());
            if (Window* w = Find(h))
                w->frameNeeded = true;
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // Parents come first in the list. Handlers may destroy windows on the way, so the state is
        // read afresh for each handle.
        for (HWND h : targets) {
            bool frame;
            {
                std::lock_guard<std::recursive_mutex> g(Lock());
                Window* w = Find(h);
                frame = w && w->frameNeeded && (w->style & WS_VISIBLE);
            }
            if (frame)
                SendMessageW(h, WM_NCPAINT, 1, 0);
            UpdateWindow(h);
        }
    }
    return TRUE;
}

// Returns a new bitmap of the window with its visible children, or null for an unknown window. The
// caller deletes the bitmap.
HBITMAP PlvCaptureWindow(HWND hWnd)
{
    std::vector<HWND> tree;
    bool own;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return nullptr;
        own = w->queue == CurrentQueue();
        CollectTree(hWnd, tree);
    }
    // Pending paints are sent only for windows of the calling thread; a window of another thread
    // is captured as its surfaces stand.
    if (own) {
        for (HWND h : tree) {
            bool frame;
            {
                std::lock_guard<std::recursive_mutex> g(Lock());
                Window* w = Find(h);
                frame = w && w->frameNeeded && IsVisibleChain(*w);
            }
            if (frame)
                SendMessageW(h, WM_NCPAINT, 1, 0);
            UpdateWindow(h);
        }
    }
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    int cx = std::max(1, (int)(w->rect.right - w->rect.left));
    int cy = std::max(1, (int)(w->rect.bottom - w->rect.top));
    cairo_surface_t* out = plv::gdi::NewSurface(cx, cy, GetSysColor(COLOR_WINDOW), 255);
    cairo_t* cr = cairo_create(out);
    DWORD style = w->style;
    // The bit is set and restored under one hold of the lock, so other threads that take the lock
    // do not see it.
    w->style |= WS_VISIBLE;  // a hidden window still has a picture of its own
    Composite(cr, hWnd, 0, 0);
    w->style = style;
    cairo_destroy(cr);
    HBITMAP b = plv::gdi::BitmapFromSurface(out);
    cairo_surface_destroy(out);
    return b;
}

bool PlvSaveBitmapPng(HBITMAP bitmap, const std::wstring& path)
{
    cairo_surface_t* s = plv::gdi::SurfaceOfBitmap(bitmap);
    if (!s)
        return false;
    std::string file = plv::gdi::ToUtf8(path);
    return cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool PlvSaveWindowPng(HWND hWnd, const std::wstring& path)
{
    HBITMAP b = PlvCaptureWindow(hWnd);
    if (!b)
        return false;
    bool ok = PlvSaveBitmapPng(b, path);
    DeleteObject(b);
    return ok;
}

// Updates the fields named in fMask and returns the resulting position. The bar value indexes the
// scroll array, hence the check that it is SB_HORZ or SB_VERT.
BOOL SetScrollInfo(HWND hWnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    int pos;
    bool resized = false;
    RECT client{};
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        ScrollState& s = w->scroll[bar];
        if (info->fMask & SIF_RANGE) {
            s.min = info->nMin;
            s.max = info->nMax;
        }
        if (info->fMask & SIF_PAGE)
            s.page = info->nPage;
        if (info->fMask & SIF_POS)
            s.pos = info->nPos;
        // The last position leaves a full page in view: range 0 to 99 with page 10 ends at 90, so
        // 95 becomes 90. The outer max keeps the upper bound from falling below min, which
        // std::clamp requires.
        int maxPos = std::max(s.min, s.max - std::max(0, (int)s.page - 1));
        s.pos = std::clamp(s.pos, s.min, maxPos);
        // For range 0 to 99, a page of 99 still shows the bar and a page of 100 hides it; a page
        // of 0 means no page size was set.
        bool show = s.max > s.min && (s.page == 0 || (int)s.page <= s.max - s.min);
        // As on the platform, a range that needs the bar shows it (the window gets the style
        // bit) and one that does not hides it; the client area changes with it.
        DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        bool hadBar = (w->style & bit) && s.shown;
        if (show != s.shown || show != ((w->style & bit) != 0)) {
            s.shown = show;
            w->style = show ? (w->style | bit) : (w->style & ~bit);
            w->frameNeeded = true;
            resized = hadBar != show;
            client = ClientRectOf(*w);
        }
        pos = s.pos;
    }
    // Sent without the lock, since the WM_SIZE handler may well set the scroll range again. The
    // returned position was read before that.
    if (resized) {
        InvalidateRect(hWnd, nullptr, TRUE);
        SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    } else if (redraw) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (Window* w = Find(hWnd))
            w->frameNeeded = true;
    }
    return pos;
}

BOOL GetScrollInfo(HWND hWnd, int bar, LPSCROLLINFO info)
{
    if (!info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    const ScrollState& s = w->scroll[bar];
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s.page;
    if (info->fMask & SIF_POS)
        info->nPos = s.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.trackPos;
    return TRUE;
}

// Passes SIF_POS alone, so range and page stay as they are and the new position is clamped to
// them.
int SetScrollPos(HWND hWnd, int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(hWnd, bar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hWnd, bar, &si, redraw);
    return old;
}

// The structure starts with position 0, which is the result when GetScrollInfo fails.
int GetScrollPos(HWND hWnd, int bar)
{
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hWnd, bar, &si);
    return si.nPos;
}

BOOL SetScrollRange(HWND hWnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hWnd, bar, &si, redraw);
    return TRUE;
}

// Sets the shown flag only and leaves the style bit; the next SetScrollInfo works the flag out
// again from range and page.
BOOL ShowScrollBar(HWND hWnd, int bar, BOOL show)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    for (int b : {SB_HORZ, SB_VERT})
        if (bar == b || bar == SB_BOTH)
            w->scroll[b].shown = show != FALSE;
    w->frameNeeded = true;
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT, UINT)
{
    return IsWindow(hWnd);
}
