// Image lists and the tooltip control.
#include "windows/comctl.h"

#include "windows/gdiinternal.h"
#include "windows/resimage.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Keeps image lists as sets of equally sized cairo surfaces and implements the tooltip window
// class. An HIMAGELIST is the address of an ImageList held in one mutex-guarded map, so an unknown
// handle yields null instead of being dereferenced. Bitmaps, masked bitmaps and icons all pass
// through AddStrip, which copies pixels, so the caller keeps its source. A tooltip stores its
// tools in a ToolTip object attached to the window from WM_NCCREATE to WM_NCDESTROY, and
// PlvGetToolTipState reads that object back.
ATOM PlvRegisterSystemClass(const WNDCLASSEXW* wc);

namespace {

struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<cairo_surface_t*> images;  // each cx x cy, alpha holds the mask
    ~ImageList()
    {
        for (auto* s : images)
            cairo_surface_destroy(s);
    }
};

std::mutex g_mutex;
std::map<HIMAGELIST, std::unique_ptr<ImageList>>& Lists()
{
    // Allocated once and not deleted, so the map outlives static destruction.
    static auto* m = new std::map<HIMAGELIST, std::unique_ptr<ImageList>>;
    return *m;
}

ImageList* Get(HIMAGELIST h)
{
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : it->second.get();
}

// Cuts a strip into images; pixels of the mask colour become transparent.
int AddStrip(ImageList* list, cairo_surface_t* strip, bool useMask, COLORREF mask)
{
    if (!list || !strip || list->cx <= 0)
        return -1;
    int w = cairo_image_surface_get_width(strip), h = cairo_image_surface_get_height(strip);
    int first = (int)list->images.size();
    // A strip 50 wide with cx 16 gives images at 0, 16 and 32; the last 2 columns are too narrow
    // and are left out.
    for (int x = 0; x + list->cx <= w; x += list->cx) {
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, list->cx, list->cy);
        cairo_t* cr = cairo_create(img);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, strip, -x, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (useMask) {
            // cairo must finish its drawing before the pixels are touched directly, and the
            // mark_dirty call below tells it that they changed.
            cairo_surface_flush(img);
            unsigned char* data = cairo_image_surface_get_data(img);
            int stride = cairo_image_surface_get_stride(img);
            // COLORREF keeps red in its low byte, ARGB32 in bits 16 to 23: RGB(192, 128, 0)
            // becomes 0xFFC08000. The alpha of 0xFF means that just fully opaque pixels can match.
            uint32_t key =
                0xFF000000u | (GetRValue(mask) << 16) | (GetGValue(mask) << 8) | GetBValue(mask);
            for (int yy = 0; yy < std::min(h, list->cy); ++yy)
                for (int xx = 0; xx < list->cx; ++xx) {
                    uint32_t& px = ((uint32_t*)(data + yy * stride))[xx];
                    if (px == key)
                        px = 0;
                }
            cairo_surface_mark_dirty(img);
        }
        list->images.push_back(img);
    }
    return (int)list->images.size() > first ? first : -1;
}

// ---- tooltip ----

struct ToolTip {
    bool active = true;
    int maxWidth = -1;
    // tools and texts run in parallel: entry i of one belongs to entry i of the other, so both are
    // changed together.
    std::vector<std::pair<HWND, UINT_PTR>> tools;
    std::vector<std::wstring> texts;
    int relayed = 0;
};

// The ToolTip pointer lives in window slot 0. Before WM_NCCREATE and after WM_NCDESTROY it is
// null, so the handlers check it.
LRESULT ToolTipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* t = (ToolTip*)GetWindowLongPtrW(h, 0);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(h, 0, (LONG_PTR) new ToolTip);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete t;
        SetWindowLongPtrW(h, 0, 0);
        return 0;
    case TTM_ACTIVATE:
        if (t)
            t->active = wParam != 0;
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        int old = t ? t->maxWidth : -1;
        if (t)
            t->maxWidth = (int)lParam;
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return t ? t->maxWidth : -1;
    case TTM_ADDTOOLW: {
        auto* ti = (TTTOOLINFOW*)lParam;
        if (!t || !ti)
            return FALSE;
        t->tools.emplace_back(ti->hwnd, ti->uId);
        // LPSTR_TEXTCALLBACKW is a marker value, not a string, so it must not be read; such tools
        // get empty text.
        t->texts.push_back(ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW ? ti->lpszText
                                                                               : L"");
        return TRUE;
    }
    case TTM_DELTOOLW: {
        auto* ti = (TTTOOLINFOW*)lParam;
        if (!t || !ti)
            return 0;
        // A tool is identified by window and id together. Adding does not look for duplicates, and
        // this removes just the first match.
        for (size_t i = 0; i < t->tools.size(); ++i)
            if (t->tools[i] == std::make_pair(ti->hwnd, ti->uId)) {
                t->tools.erase(t->tools.begin() + i);
                t->texts.erase(t->texts.begin() + i);
                break;
            }
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        auto* ti = (TTTOOLINFOW*)lParam;
        if (!t || !ti)
            return 0;
        // Here every matching entry is updated; a callback marker leaves the text as it was.
        for (size_t i = 0; i < t->tools.size(); ++i)
            if (t->tools[i] == std::make_pair(ti->hwnd, ti->uId) &&
                ti->lpszText != LPSTR_TEXTCALLBACKW)
                t->texts[i] = ti->lpszText ? ti->lpszText : L"";
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return t ? (LRESULT)t->tools.size() : 0;
    case TTM_RELAYEVENT:
        if (t && lParam)
            ++t->relayed;
        return 0;
    case TTM_POP:
    case TTM_SETDELAYTIME:
    case TTM_NEWTOOLRECTW:
    case TTM_TRACKACTIVATE:
    case TTM_TRACKPOSITION:
        return 0;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

}  // namespace

void PlvRegisterToolTipClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_SAVEBITS;
        wc.lpfnWndProc = ToolTipProc;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = TOOLTIPS_CLASSW;
        PlvRegisterSystemClass(&wc);
    });
}

bool PlvGetToolTipState(HWND toolTip, PlvToolTipState* state)
{
    // The class is checked first because slot 0 of another class's window would hold something
    // other than a ToolTip.
    wchar_t cls[32];
    if (!state || !GetClassNameW(toolTip, cls, 32) || std::wstring(cls) != TOOLTIPS_CLASSW)
        return false;
    auto* t = (ToolTip*)GetWindowLongPtrW(toolTip, 0);
    if (!t)
        return false;
    *state = PlvToolTipState{t->active, t->maxWidth, (int)t->tools.size(), t->relayed};
    return true;
}

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto list = std::make_unique<ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // The object's address serves as the handle; moving the unique_ptr into the map does not
    // change it.
    HIMAGELIST h = (HIMAGELIST)list.get();
    std::lock_guard<std::mutex> g(g_mutex);
    Lists()[h] = std::move(list);
    return h;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    // Declared before the lock, so it is destroyed after the unlock and the surfaces are freed
    // outside the mutex.
    std::unique_ptr<ImageList> dead;
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Lists().find(list);
    if (it == Lists().end())
        return FALSE;
    dead = std::move(it->second);
    Lists().erase(it);
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP)
{
    return AddStrip(Get(list), plv::gdi::SurfaceOfBitmap(image), false, 0);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    return AddStrip(Get(list), plv::gdi::SurfaceOfBitmap(image), true, mask);
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    ImageList* l = Get(list);
    if (!l || !icon)
        return -1;
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, l->cx, l->cy);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    cairo_t* cr = plv::gdi::ContextOf(dc);
    // The bitmap is cleared to transparent first, so pixels the icon does not cover stay so.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    DrawIconEx(dc, 0, 0, icon, l->cx, l->cy, 0, nullptr, DI_NORMAL);
    // The bitmap is taken out of the context before its pixels are read and before it is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    int index = AddStrip(l, plv::gdi::SurfaceOfBitmap(bmp), false, 0);
    DeleteObject(bmp);
    return index;
}

// An index of -1 empties the list. Removing one image moves the later ones down by one, so stored
// indices above it change.
BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    ImageList* l = Get(list);
    if (!l)
        return FALSE;
    if (index == -1) {
        for (auto* s : l->images)
            cairo_surface_destroy(s);
        l->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= (int)l->images.size())
        return FALSE;
    cairo_surface_destroy(l->images[index]);
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    ImageList* l = Get(list);
    return l ? (int)l->images.size() : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    ImageList* l = Get(list);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask,
                                UINT type, UINT flags)
{
    if (type != IMAGE_BITMAP)
        return nullptr;
    // LR_SHARED is masked out because the bitmap is deleted below, which a shared one does not
    // allow.
    HBITMAP strip = (HBITMAP)LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, flags & ~LR_SHARED);
    if (!strip)
        return nullptr;
    BITMAP bm{};
    GetObjectW(strip, sizeof bm, &bm);
    // The strip's height becomes the image height. std::max keeps a cx of 0 from dividing by zero;
    // ImageList_Create then refuses it.
    HIMAGELIST list =
        ImageList_Create(cx, bm.bmHeight, ILC_COLOR32 | (mask != CLR_NONE ? ILC_MASK : 0),
                         bm.bmWidth / std::max(1, cx), grow);
    if (list) {
        if (mask != CLR_NONE)
            ImageList_AddMasked(list, strip, mask);
        else
            ImageList_Add(list, strip, nullptr);
    }
    DeleteObject(strip);
    return list;
}

// dx and dy limit the drawn area from the image's top-left corner and do not scale; 0 or less
// means the full size.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy,
                      COLORREF background, COLORREF, UINT style)
{
    ImageList* l = Get(list);
    if (!l || index < 0 || index >= (int)l->images.size())
        return FALSE;
    cairo_t* cr = plv::gdi::ContextOf(dc);
    if (!cr)
        return FALSE;
    int w = dx > 0 ? dx : l->cx, h = dy > 0 ? dy : l->cy;
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    if (!(style & ILD_TRANSPARENT) && background != CLR_NONE && background != CLR_DEFAULT) {
        plv::gdi::SetSourceColor(cr, background);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, l->images[index], x, y);
    cairo_paint(cr);
    // Tints the image with the highlight colour at 25 or 50 percent, using the image's own alpha
    // as mask so that transparent pixels keep the background.
    if (style & (ILD_BLEND25 | ILD_BLEND50)) {
        COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
        cairo_set_source_rgba(cr, GetRValue(hi) / 255.0, GetGValue(hi) / 255.0,
                              GetBValue(hi) / 255.0, (style & ILD_BLEND50) ? 0.5 : 0.25);
        cairo_mask_surface(cr, l->images[index], x, y);
    }
    cairo_destroy(cr);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_NONE, CLR_DEFAULT, style);
}
