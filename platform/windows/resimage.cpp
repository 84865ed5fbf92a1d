// Bitmaps, icons and cursors from resources.
#include "windows/resimage.h"

#include "windows/gdiinternal.h"
#include "windows/sysinfo.h"
#include "windows/wndapi.h"

#include <algorithm>
#include <cstdio>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Loads pictures from resources, files or memory, and keeps icons and cursors behind handles.
// LoadImageW is the common entry: Load finds the bytes, Decode turns PNG data into a cairo
// surface, Scaled fits it, and AddIcon registers it in a table. Bitmaps leave through the GDI
// layer instead and never enter that table. One mutex guards both the icon table and the cache of
// LR_SHARED pictures; it is not recursive, so loading happens with it released.
struct Icon {
    cairo_surface_t* surface = nullptr;
    // GetIconInfo reports the middle of the picture as an icon's hotspot, and hotX and hotY for a
    // cursor.
    bool isIcon = true;
    int hotX = 0;
    int hotY = 0;
    // Set for pictures in the Shared cache; DestroyIcon then reports success but keeps them.
    bool shared = false;
    ~Icon()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
};

std::mutex g_mutex;
std::map<HICON, std::unique_ptr<Icon>>& Icons()
{
    // Allocated once and never freed, so handles still work while other static objects are
    // destroyed at exit.
    static auto* m = new std::map<HICON, std::unique_ptr<Icon>>;
    return *m;
}
using SharedKey = std::tuple<HINSTANCE, std::wstring, UINT, int, int>;
std::map<SharedKey, HANDLE>& Shared()
{
    static auto* m = new std::map<SharedKey, HANDLE>;
    return *m;
}

struct ByteSource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* s = (ByteSource*)closure;
    // Delivers the full length or an error, never a short read, so truncated data makes the decode
    // fail.
    if (s->pos + length > s->size)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, s->data + s->pos, length);
    s->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Always 32-bit with alpha, whatever the PNG held.
cairo_surface_t* Decode(const void* bytes, size_t size)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Data without the PNG signature is turned away before cairo sees it.
    if (!bytes || size < 8 || std::memcmp(bytes, kSignature, 8) != 0)
        return nullptr;
    ByteSource src{(const unsigned char*)bytes, size, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadBytes, &src);
    // On failure cairo returns an error surface and not null, so the status is tested and the
    // surface still released.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32)
        return s;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    // The opaque black base makes the converted picture opaque throughout.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return argb;
}

cairo_surface_t* Scaled(cairo_surface_t* s, int cx, int cy)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Takes over the caller's surface: it comes back unchanged here, or is destroyed below and
    // replaced. A size of zero or less keeps that dimension, so a 64 by 32 picture asked for as 32
    // by 0 becomes 32 by 32.
    if ((cx <= 0 || cx == w) && (cy <= 0 || cy == h))
        return s;
    if (cx <= 0)
        cx = w;
    if (cy <= 0)
        cy = h;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    cairo_t* cr = cairo_create(out);
    // The scale is set before the source, because cairo fixes a source to the coordinates in force
    // when it is set.
    cairo_scale(cr, (double)cx / w, (double)cy / h);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

HICON AddIcon(cairo_surface_t* s, bool isIcon, int hx, int hy)
{
    auto icon = std::make_unique<Icon>();
    icon->surface = s;
    icon->isIcon = isIcon;
    icon->hotX = hx;
    icon->hotY = hy;
    // The handle is the object's own address, taken before the move below empties icon. The table
    // now owns the object, and with it the surface.
    HICON h = (HICON)icon.get();
    std::lock_guard<std::mutex> g(g_mutex);
    Icons()[h] = std::move(icon);
    return h;
}

Icon* FindIcon(HICON h)
{
    std::lock_guard<std::mutex> g(g_mutex);
    // A handle is looked up before it is used as a pointer, so an unknown one gives null. The lock
    // ends with this call, so the icon must not be destroyed while the caller uses the result.
    auto it = Icons().find(h);
    return it == Icons().end() ? nullptr : it->second.get();
}

// The system's pictures: an arrow for every cursor, a plain square for every icon.
cairo_surface_t* SystemPicture(UINT type)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(s);
    if (type == IMAGE_CURSOR) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, 17);
        cairo_line_to(cr, 4, 13);
        cairo_line_to(cr, 7, 20);
        cairo_line_to(cr, 9, 19);
        cairo_line_to(cr, 6, 12);
        cairo_line_to(cr, 11, 12);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // Keeps the path for the white outline stroked over the black arrow.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else {
        cairo_rectangle(cr, 2, 2, 28, 28);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return s;
}

std::vector<unsigned char> ResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type)
{
    HRSRC res = FindResourceW(instance, name, type);
    if (!res)
        return {};
    const unsigned char* p = (const unsigned char*)LockResource(LoadResource(instance, res));
    DWORD size = SizeofResource(instance, res);
    // Missing and empty resources both come back as an empty vector, which Load treats as not
    // found.
    if (!p || !size)
        return {};
    return std::vector<unsigned char>(p, p + size);
}

std::wstring NameKey(LPCWSTR name)
{
    // Integer 101 becomes #101, so ids and text names fit one key type.
    return IS_INTRESOURCE(name) ? L"#" + std::to_wstring((ULONG_PTR)name) : std::wstring(name);
}

HANDLE Load(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name)
        return nullptr;
    // Only a dimension given as 0 takes the system size.
    if ((flags & LR_DEFAULTSIZE) && type != IMAGE_BITMAP) {
        if (cx == 0)
            cx = GetSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXCURSOR);
        if (cy == 0)
            cy = GetSystemMetrics(type == IMAGE_ICON ? SM_CYICON : SM_CYCURSOR);
    }
    std::vector<unsigned char> bytes;
    if (flags & LR_LOADFROMFILE) {
        std::ifstream in(plv::gdi::ToUtf8(name), std::ios::binary);
        if (!in) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (instance == nullptr && IS_INTRESOURCE(name) && type != IMAGE_BITMAP &&
               (ULONG_PTR)name >= 32512) {
        // The hotspot 0, 0 is the tip of the arrow SystemPicture draws.
        return AddIcon(Scaled(SystemPicture(type), cx, cy), type == IMAGE_ICON, 0, 0);
    } else {
        LPCWSTR resType = type == IMAGE_BITMAP ? RT_BITMAP
                          : type == IMAGE_ICON ? RT_GROUP_ICON
                                               : RT_GROUP_CURSOR;
        bytes = ResourceBytes(instance, name, resType);
        if (bytes.empty())
            return nullptr;
    }
    int hx = 0, hy = 0;
    size_t start = 0;
    static const char kCursorTag[] = "PLVCURSOR ";
    if (bytes.size() > sizeof kCursorTag &&
        std::memcmp(bytes.data(), kCursorTag, sizeof kCursorTag - 1) == 0) {
        // A cursor may carry a text line with its hotspot ahead of the PNG. For PLVCURSOR 5 7 the
        // newline is at offset 13, so the PNG starts at 14 with hotspot 5, 7; without the tag,
        // decoding starts at 0.
        auto nl = std::find(bytes.begin(), bytes.end(), (unsigned char)'\n');
        if (nl == bytes.end())
            return nullptr;
        std::string header(bytes.begin(), nl);
        if (std::sscanf(header.c_str(), "PLVCURSOR %d %d", &hx, &hy) != 2)
            return nullptr;
        start = (size_t)(nl - bytes.begin()) + 1;
    }
    cairo_surface_t* s = Decode(bytes.data() + start, bytes.size() - start);
    if (!s)
        return nullptr;
    // Bitmaps keep their own size: cx and cy are not applied to them.
    if (type == IMAGE_BITMAP) {
        HBITMAP b = plv::gdi::BitmapFromSurface(s);
        cairo_surface_destroy(s);
        return b;
    }
    // Measured before scaling, which may destroy the surface. The hotspot scales with the picture:
    // 8 in a width of 32 becomes 12 in a width of 48.
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    s = Scaled(s, cx, cy);
    int nw = cairo_image_surface_get_width(s), nh = cairo_image_surface_get_height(s);
    return AddIcon(s, type == IMAGE_ICON, hx * nw / std::max(1, w), hy * nh / std::max(1, h));
}

}  // namespace

HBITMAP PlvBitmapFromPng(const void* bytes, size_t size)
{
    cairo_surface_t* s = Decode(bytes, size);
    if (!s)
        return nullptr;
    HBITMAP b = plv::gdi::BitmapFromSurface(s);
    cairo_surface_destroy(s);
    return b;
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type > IMAGE_CURSOR)
        return nullptr;
    if (!(flags & LR_SHARED))
        return Load(instance, name, type, cx, cy, flags);
    // The key has the size as requested, so 0 by 0 with LR_DEFAULTSIZE and an explicit 32 by 32
    // are separate entries.
    SharedKey key{instance, name ? NameKey(name) : L"", type, cx, cy};
    {
        // Held for the lookup only, because Load reaches AddIcon, which takes the same mutex.
        std::lock_guard<std::mutex> g(g_mutex);
        auto it = Shared().find(key);
        if (it != Shared().end())
            return it->second;
    }
    HANDLE h = Load(instance, name, type, cx, cy, flags);
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> g(g_mutex);
    // Bitmaps are not in the icon table, so only icons and cursors can be marked.
    if (type != IMAGE_BITMAP)
        if (auto it = Icons().find((HICON)h); it != Icons().end())
            it->second->shared = true;
    Shared()[key] = h;
    return h;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    return (HBITMAP)LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    return (HICON)LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    return (HCURSOR)LoadImageW(instance, name, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
}

BOOL DestroyIcon(HICON icon)
{
    // Declared before the lock so that it is destroyed after it: the surface is released with the
    // mutex already free.
    std::unique_ptr<Icon> dead;
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Icons().find(icon);
    if (it == Icons().end())
        return FALSE;
    if (it->second->shared)
        return TRUE;  // shared pictures live as long as the process
    dead = std::move(it->second);
    Icons().erase(it);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}

HICON CopyIcon(HICON icon)
{
    Icon* src = FindIcon(icon);
    if (!src)
        return nullptr;
    int w = cairo_image_surface_get_width(src->surface),
        h = cairo_image_surface_get_height(src->surface);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, src->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The copy has its own pixels and is not marked shared, so it can be destroyed even if its
    // source is shared.
    return AddIcon(copy, src->isIcon, src->hotX, src->hotY);
}

BOOL GetIconInfo(HICON icon, PICONINFO info)
{
    Icon* i = FindIcon(icon);
    if (!i || !info)
        return FALSE;
    info->fIcon = i->isIcon;
    info->xHotspot = i->isIcon ? cairo_image_surface_get_width(i->surface) / 2 : i->hotX;
    info->yHotspot = i->isIcon ? cairo_image_surface_get_height(i->surface) / 2 : i->hotY;
    // A new bitmap on each call, which the caller has to delete.
    info->hbmColor = plv::gdi::BitmapFromSurface(i->surface);
    info->hbmMask = nullptr;
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flicker, UINT flags)
{
    Icon* i = FindIcon(icon);
    if (!i)
        return FALSE;
    int w = cairo_image_surface_get_width(i->surface),
        h = cairo_image_surface_get_height(i->surface);
    // With no size given, DI_DEFAULTSIZE selects the system icon size and otherwise the picture's
    // own.
    if (cx <= 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : w;
    if (cy <= 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : h;
    if (flicker) {
        RECT r{x, y, x + cx, y + cy};
        FillRect(dc, &r, flicker);
    }
    cairo_t* cr = plv::gdi::ContextOf(dc);
    if (!cr)
        return FALSE;
    // Moving before scaling keeps x and y in device units: a 32 pixel icon drawn 48 wide at x 10
    // covers 10 to 58.
    cairo_translate(cr, x, y);
    cairo_scale(cr, (double)cx / w, (double)cy / h);
    cairo_set_source_surface(cr, i->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    // Zero sizes without DI_DEFAULTSIZE draw the picture at its own size.
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

HICON PlvCreateIconFromBitmap(HBITMAP color, bool isIcon, int hotX, int hotY)
{
    cairo_surface_t* src = plv::gdi::SurfaceOfBitmap(color);
    if (!src)
        return nullptr;
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    // The pixels are copied, so the icon does not depend on the bitmap, which stays the caller's
    // to delete.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return AddIcon(copy, isIcon, hotX, hotY);
}
