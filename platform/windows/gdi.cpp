// GDI objects and device contexts drawn with cairo.
#include "windows/gdiinternal.h"
#include "windows/wndapi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace plv::gdi {

FontMetrics ComputeMetrics(cairo_scaled_font_t* sf, const LOGFONTW& lf);
cairo_scaled_font_t* CreateScaledFont(const LOGFONTW& lf);
int MeasureUtf8(cairo_scaled_font_t* sf, const std::string& utf8);

namespace {

// Tag for switching on an object's type without casts; each derived type passes its own value to
// the Object constructor.
enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette, Dc };

// Base of everything a handle can name. A handle is the address of such an object, and the virtual
// destructor lets the handle table release the cairo resources of whichever type it holds.
struct Object {
    Kind kind;
    // Marks shared objects that live until the program ends: DeleteObject reports success for them
    // but leaves them in place.
    bool stock = false;
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // Owned by the brush and set for BS_PATTERN; the destructor drops the reference.
    cairo_surface_t* pattern = nullptr;
    ~Brush() override
    {
        if (pattern)
            cairo_surface_destroy(pattern);
    }
};

// The cairo font and its metrics are worked out once, in CreateFontIndirectW, and reused for each
// text call. A font in the handle table has a non-null scaled.
struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW lf{};
    cairo_scaled_font_t* scaled = nullptr;
    FontMetrics metrics{};
    ~Font() override
    {
        if (scaled)
            cairo_scaled_font_destroy(scaled);
    }
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    cairo_surface_t* surface = nullptr;
    // The memory DC that holds this bitmap, or null. SelectObject and DeleteDC maintain it, and
    // DeleteObject refuses while it is set. It stays null for the stock bitmap, which many DCs can
    // share.
    HDC selectedInto = nullptr;
    ~Bitmap() override
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    RegionShape shape;
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// The part of a DC that SaveDC copies and RestoreDC puts back. The handles in it own nothing:
// selecting an object doesn't keep it alive.
struct DcState {
    // Pen, brush and font have no initial value here; InitState must fill them before the DC is
    // used.
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HPALETTE palette = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    // Drawing moves by viewportOrg minus windowOrg, plus the origin of the DC; there is no scaling
    // between logical units and pixels.
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT current{0, 0};
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = 0;
    // While false, the clip rectangle is ignored and just the limits of the surface and the window
    // apply.
    bool hasClip = false;
    RECT clip{};  // logical clip, in device pixels of the surface
};

// A memory DC draws into the selected bitmap and ignores baseClip; a window DC draws into
// windowSurface and has no bitmap. The memory flag decides which fields count.
struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool memory = false;
    HWND hwnd = nullptr;
    cairo_surface_t* windowSurface = nullptr;  // window DCs: a reference to the window's surface
    POINT origin{0, 0};                        // device offset of the client area
    RECT baseClip{};                           // window DCs: what the DC may touch at all
    HBITMAP bitmap = nullptr;                  // memory DCs
    DcState state;
    // Stack for SaveDC. The bitmap is stored beside the state because putting it back has to go
    // through SelectObject.
    std::vector<std::pair<DcState, HBITMAP>> saved;
    ~Dc() override
    {
        if (windowSurface)
            cairo_surface_destroy(windowSurface);
    }
};

// Protects the handle table, not the objects in it: Get returns a plain pointer that is used after
// the lock is gone, so an object must not be deleted while another thread draws with it. The mutex
// is not recursive, so code that holds it must not call Get, GetAny or Add.
std::mutex g_mutex;
// Maps each handle to the object it owns. The map is not destroyed at exit, so handles still
// resolve during static destruction.
std::unordered_map<void*, std::unique_ptr<Object>>& Objects()
{
    static auto* m = new std::unordered_map<void*, std::unique_ptr<Object>>;
    return *m;
}

// Turns a handle into an object of the wanted type. The handle is looked up before anything is
// read through it, so null and small colour numbers give null, and the dynamic_cast does the same
// for a handle of another kind.
template <class T>
T* Get(HGDIOBJ h)
{
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Objects().find(h);
    if (it == Objects().end())
        return nullptr;
    return dynamic_cast<T*>(it->second.get());
}

Object* GetAny(HGDIOBJ h)
{
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Objects().find(h);
    return it == Objects().end() ? nullptr : it->second.get();
}

// Hands the object to the table and returns its address, which callers cast to the handle type.
// The address is taken first because the move empties o.
template <class T>
T* Add(std::unique_ptr<T> o)
{
    T* raw = o.get();
    std::lock_guard<std::mutex> g(g_mutex);
    Objects()[raw] = std::move(o);
    return raw;
}

// Indexed by the COLOR_ constants 0 to 30: COLOR_WINDOW is 5 and gives white, COLOR_HIGHLIGHT is
// 13 and gives RGB(0, 120, 215).
const COLORREF kSysColors[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240)};

// objects is indexed by the GetStockObject constants, and slots without an object stay null.
// sysBrushes runs parallel to kSysColors, one brush for each colour.
struct Stock {
    HGDIOBJ objects[20] = {};
    HBRUSH sysBrushes[31] = {};
};

// The stock flag is set before Add, so the brush can't be deleted from the moment its handle
// exists.
HBRUSH MakeStockBrush(UINT style, COLORREF color)
{
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->color = color;
    b->stock = true;
    return (HBRUSH)Add(std::move(b));
}

HPEN MakeStockPen(int style, COLORREF color)
{
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->color = color;
    p->stock = true;
    return (HPEN)Add(std::move(p));
}

// Goes through CreateFontIndirectW to get the cairo font and metrics, then marks the result as
// stock. A negative height asks for that character height in pixels, as LOGFONT defines it. If the
// font can't be created, the handle is null.
HFONT MakeStockFont(LONG height, LONG weight)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    HFONT f = CreateFontIndirectW(&lf);
    if (Font* font = Get<Font>(f))
        font->stock = true;
    return f;
}

// Creates the shared objects on first use and keeps them for the life of the process. The first
// call goes through Add and Get, so it must not happen while g_mutex is held.
Stock& TheStock()
{
    static Stock* s = [] {
        auto* st = new Stock;
        st->objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        st->objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
        st->objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
        st->objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
        st->objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
        st->objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
        st->objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
        st->objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        st->objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
        // One font serves several stock indexes, so those indexes return the same handle.
        HFONT gui = MakeStockFont(-11, FW_NORMAL);
        st->objects[DEFAULT_GUI_FONT] = gui;
        st->objects[ANSI_VAR_FONT] = gui;
        st->objects[SYSTEM_FONT] = MakeStockFont(-13, FW_BOLD);
        st->objects[DEVICE_DEFAULT_FONT] = st->objects[SYSTEM_FONT];
        st->objects[OEM_FIXED_FONT] = gui;
        st->objects[ANSI_FIXED_FONT] = gui;
        st->objects[SYSTEM_FIXED_FONT] = gui;
        // The colours given to DC_BRUSH and DC_PEN here are not what gets drawn: SetBrushSource
        // and PenOf recognise the two handles and take the colour from the DC instead.
        st->objects[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        st->objects[DC_PEN] = MakeStockPen(PS_SOLID, 0);
        for (int i = 0; i < 31; ++i)
            st->sysBrushes[i] = MakeStockBrush(BS_SOLID, kSysColors[i]);
        return st;
    }();
    return *s;
}

// Windows lets a caller pass a system colour plus one in place of a brush. COLOR_WINDOW is 5, so
// the value 6 becomes sysBrushes[5]. Other values come back unchanged.
HBRUSH Resolve(HBRUSH brush)
{
    uintptr_t v = (uintptr_t)brush;
    if (v >= 1 && v <= 31)
        return TheStock().sysBrushes[v - 1];
    return brush;
}

// Selects the default tools of a new DC: black pen, white brush and system font. The other fields
// have their defaults in DcState.
void InitState(DcState& s)
{
    s.pen = (HPEN)TheStock().objects[BLACK_PEN];
    s.brush = (HBRUSH)TheStock().objects[WHITE_BRUSH];
    s.font = (HFONT)TheStock().objects[SYSTEM_FONT];
}

// Returns a borrowed surface that the caller must not destroy. A memory DC looks its bitmap up
// each time, so the result follows SelectObject. It is null for a null DC, for an unknown bitmap
// and for a window DC made without a surface.
cairo_surface_t* SurfaceOfDc(Dc* dc)
{
    if (!dc)
        return nullptr;
    if (dc->memory) {
        Bitmap* b = Get<Bitmap>(dc->bitmap);
        return b ? b->surface : nullptr;
    }
    return dc->windowSurface;
}

// The area drawing may touch, in surface pixels: the surface bounds, cut by the window's limits
// for a window DC and by the clip if one is set. The result may be empty. Both arguments must be
// non-null.
RECT EffectiveClip(Dc* dc, cairo_surface_t* s)
{
    RECT r{0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    if (!dc->memory)
        IntersectRect(&r, &r, &dc->baseClip);
    if (dc->state.hasClip)
        IntersectRect(&r, &r, &dc->state.clip);
    return r;
}

// What to add to a logical point to get a surface pixel. With origin (10, 30), viewportOrg (5, 0)
// and windowOrg (0, 20) the offset is (15, 10), so logical (0, 0) lands on pixel (15, 10).
POINT DeviceOffset(Dc* dc)
{
    return POINT{dc->origin.x + dc->state.viewportOrg.x - dc->state.windowOrg.x,
                 dc->origin.y + dc->state.viewportOrg.y - dc->state.windowOrg.y};
}

// Starts a drawing operation: a fresh cairo context, clipped and shifted so that callers can use
// logical coordinates. The caller must destroy it. Null means there is nothing to draw on, and
// passing a null dc is allowed.
cairo_t* Context(Dc* dc)
{
    cairo_surface_t* s = SurfaceOfDc(dc);
    if (!s)
        return nullptr;
    cairo_t* cr = cairo_create(s);
    RECT clip = EffectiveClip(dc, s);
    // The clip is in surface pixels, so it has to be applied before the translation below. An
    // empty clip becomes a box of size 0 and nothing is painted.
    cairo_rectangle(cr, clip.left, clip.top, std::max(0L, (long)(clip.right - clip.left)),
                    std::max(0L, (long)(clip.bottom - clip.top)));
    cairo_clip(cr);
    POINT o = DeviceOffset(dc);
    cairo_translate(cr, o.x, o.y);
    // GDI shapes have hard edges; smoothing would leave mixed colours along them.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
}

// Makes the brush the paint source. False means there is nothing to paint, either a null brush or
// an unknown handle, and callers then skip the fill without reporting an error. System colour
// numbers are accepted through Resolve.
bool SetBrushSource(cairo_t* cr, Dc* dc, HBRUSH h)
{
    // Must come before the lookup, because the stock object doesn't hold the DC's own colour.
    if (h == (HBRUSH)TheStock().objects[DC_BRUSH]) {
        SetSourceColor(cr, dc->state.dcBrushColor);
        return true;
    }
    Brush* b = Get<Brush>(Resolve(h));
    if (!b || b->style == BS_NULL)
        return false;
    if (b->style == BS_PATTERN && b->pattern) {
        // The pattern starts at the DC's client origin, as GDI's default brush origin does.
        cairo_pattern_t* p = cairo_pattern_create_for_surface(b->pattern);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        POINT o = DeviceOffset(dc);
        // A pattern matrix maps drawing coordinates to pattern coordinates. With viewportOrg.x =
        // 5, logical x = 0 is client pixel 5 and takes pattern column 5, so the tiles stay where
        // they are when the viewport moves.
        cairo_matrix_init_translate(&m, o.x - dc->origin.x, o.y - dc->origin.y);
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        // The context holds its own reference by now, so this one can be dropped.
        cairo_pattern_destroy(p);
        return true;
    }
    SetSourceColor(cr, b->color);
    return true;
}

// Finds the selected pen and the colour to draw with, which for DC_PEN is the DC's own. If the pen
// handle is unknown the result is null and color is left untouched.
Pen* PenOf(Dc* dc, COLORREF& color)
{
    if (dc->state.pen == (HPEN)TheStock().objects[DC_PEN]) {
        Pen* p = Get<Pen>(dc->state.pen);
        color = dc->state.dcPenColor;
        return p;
    }
    Pen* p = Get<Pen>(dc->state.pen);
    if (p)
        color = p->color;
    return p;
}

// Fills from l up to but not including r, and from t up to but not including b, with the current
// source. Empty or inverted boxes are ignored, so callers needn't check for them.
void FillBox(cairo_t* cr, double l, double t, double r, double b)
{
    if (r <= l || b <= t)
        return;
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_fill(cr);
}

// Pixel-exact outline of a rectangle with a pen of the given width, inside the rectangle.
void FrameBox(cairo_t* cr, int l, int t, int r, int b, int w)
{
    // The top and bottom bars take the corners and the sides fill the rows between. For a box from
    // (0, 0) to (10, 6) with width 1, the bars are rows 0 and 5 and the sides cover rows 1 to 4.
    FillBox(cr, l, t, r, t + w);
    FillBox(cr, l, b - w, r, b);
    FillBox(cr, l, t + w, l + w, b - w);
    FillBox(cr, r - w, t + w, r, b - w);
}

// Sets colour, width, caps and dashes but strokes nothing. It changes the context for good, so a
// caller that goes on drawing should wrap it in cairo_save and cairo_restore.
void ApplyPen(cairo_t* cr, Pen* p, COLORREF color)
{
    SetSourceColor(cr, color);
    cairo_set_line_width(cr, std::max(1, p->width));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    // A pen style can also carry cap and join flags, which the mask removes before the comparison.
    switch (p->style & PS_STYLE_MASK) {
    case PS_DASH: {
        double d[] = {6, 2};
        cairo_set_dash(cr, d, 2, 0);
        // Square caps would lengthen each dash by half the pen width at both ends and eat into the
        // gaps.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        break;
    }
    case PS_DOT:
    case PS_ALTERNATE: {
        double d[] = {1, 1};
        cairo_set_dash(cr, d, 2, 0);
        // With dots and gaps of one unit, square caps on a one-pixel pen would close the gaps
        // completely.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        break;
    }
    default:
        break;
    }
}

// Draws the segment from a to b without its last pixel, as GDI does.
void Segment(cairo_t* cr, Dc* dc, POINT a, POINT b)
{
    COLORREF color = 0;
    Pen* p = PenOf(dc, color);
    // A null pen or an unknown handle draws nothing, and the callers still report success.
    if (!p || (p->style & PS_STYLE_MASK) == PS_NULL)
        return;
    int w = std::max(1, p->width);
    // Solid horizontal and vertical lines are filled as boxes, which gives exact pixels at any
    // width. A segment with equal end points comes here too and draws nothing, because its box is
    // empty.
    if ((p->style & PS_STYLE_MASK) == PS_SOLID && (a.x == b.x || a.y == b.y)) {
        SetSourceColor(cr, color);
        // Centres the line on its coordinate: width 3 covers one row on each side, and width 2
        // covers the row before and the row itself.
        int lo = w / 2;
        if (a.y == b.y) {
            int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            // A line from x = 10 to x = 4 covers pixels 10 down to 5, which is the box from 5 to
            // 11; without the shift it would draw pixel 4 and miss pixel 10.
            if (b.x < a.x)
                ++x0, ++x1;  // the end pixel is excluded whichever way it runs
            FillBox(cr, x0, a.y - lo, x1, a.y - lo + w);
        } else {
            int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            if (b.y < a.y)
                ++y0, ++y1;
            FillBox(cr, a.x - lo, y0, a.x - lo + w, y1);
        }
        return;
    }
    // Polyline draws many segments in one context, so the pen settings must not carry over to the
    // next one.
    cairo_save(cr);
    ApplyPen(cr, p, color);
    // ApplyPen leaves square caps on solid pens, which would push the line past its end point.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Half a unit moves each point to the centre of its pixel.
    cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
    cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Rgb(COLORREF c, double& r, double& g, double& b)
{
    r = GetRValue(c) / 255.0;
    g = GetGValue(c) / 255.0;
    b = GetBValue(c) / 255.0;
}

Dc* DcOf(HDC h)
{
    return Get<Dc>(h);
}

}  // namespace

void SetSourceColor(cairo_t* cr, COLORREF color)
{
    double r, g, b;
    Rgb(color, r, g, b);
    cairo_set_source_rgb(cr, r, g, b);
}

// Returns a new 32-bit surface with a single colour and alpha; the caller owns the reference.
// Sizes below 1 are raised to 1, so there is at least one pixel to draw on.
cairo_surface_t* NewSurface(int width, int height, COLORREF fill, BYTE alpha)
{
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height));
    cairo_t* cr = cairo_create(s);
    double r, g, b;
    Rgb(fill, r, g, b);
    // SOURCE stores the colour together with its alpha; the default operator would blend it with
    // what is already there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, r, g, b, alpha / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

// Gives code that writes pixels directly what Context gives cairo code: surface, offset and clip.
// The surface is borrowed, and on false t is left unchanged.
bool TargetOf(HDC h, Target& t)
{
    Dc* dc = DcOf(h);
    cairo_surface_t* s = SurfaceOfDc(dc);
    if (!s)
        return false;
    t.surface = s;
    POINT o = DeviceOffset(dc);
    t.ox = o.x;
    t.oy = o.y;
    t.clip = EffectiveClip(dc, s);
    return true;
}

cairo_t* ContextOf(HDC h)
{
    return Context(DcOf(h));
}

// Copies the text settings, so later changes to the DC don't reach the copy.
bool TextStateOf(HDC h, TextState& t)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return false;
    t.font = dc->state.font;
    t.textColor = dc->state.textColor;
    t.bkColor = dc->state.bkColor;
    t.bkMode = dc->state.bkMode;
    t.textAlign = dc->state.textAlign;
    t.current = dc->state.current;
    return true;
}

void SetCurrentPosition(HDC h, POINT p)
{
    if (Dc* dc = DcOf(h))
        dc->state.current = p;
}

// The surface still belongs to the bitmap and must not be destroyed by the caller.
cairo_surface_t* SurfaceOfBitmap(HBITMAP h)
{
    Bitmap* b = Get<Bitmap>(h);
    return b ? b->surface : nullptr;
}

// The bitmap takes its own reference, so the caller still has to release the one it holds.
HBITMAP BitmapFromSurface(cairo_surface_t* surface)
{
    auto b = std::make_unique<Bitmap>();
    b->surface = cairo_surface_reference(surface);
    return (HBITMAP)Add(std::move(b));
}

// Creates a DC for drawing on a window. The origin and clip are in pixels of the surface, on which
// the DC takes its own reference. The surface may be null; drawing calls then fail. Such a DC is
// released with FreeWindowDC, since DeleteDC accepts memory DCs only.
HDC NewWindowDC(HWND hWnd, cairo_surface_t* surface, POINT origin, RECT clip)
{
    auto dc = std::make_unique<Dc>();
    dc->hwnd = hWnd;
    dc->windowSurface = surface ? cairo_surface_reference(surface) : nullptr;
    dc->origin = origin;
    dc->baseClip = clip;
    InitState(dc->state);
    return (HDC)Add(std::move(dc));
}

HWND WindowOfDC(HDC h)
{
    Dc* dc = DcOf(h);
    return dc ? dc->hwnd : nullptr;
}

void FreeWindowDC(HDC h)
{
    // Declared before the lock, so it is destroyed after it: the object's destructor runs once the
    // table is free again.
    std::unique_ptr<Object> dead;
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Objects().find(h);
    if (it == Objects().end())
        return;
    dead = std::move(it->second);
    Objects().erase(it);
}

// An unknown or null font falls back to the system font, so text can be measured and drawn in any
// case. The result is borrowed from the font object.
cairo_scaled_font_t* ScaledFontOf(HFONT h)
{
    Font* f = Get<Font>(h);
    if (!f)
        f = Get<Font>(TheStock().objects[SYSTEM_FONT]);
    return f ? f->scaled : nullptr;
}

FontMetrics MetricsOf(HFONT h)
{
    Font* f = Get<Font>(h);
    if (!f)
        f = Get<Font>(TheStock().objects[SYSTEM_FONT]);
    return f ? f->metrics : FontMetrics{};
}

// The text is converted first because measuring works on UTF-8.
int TextWidth(HFONT font, const std::wstring& text)
{
    return MeasureUtf8(ScaledFontOf(font), ToUtf8(text));
}

HFONT DefaultGuiFont()
{
    return (HFONT)TheStock().objects[DEFAULT_GUI_FONT];
}

}  // namespace plv::gdi

namespace plv::wnd {
HBRUSH ResolveBrush(HBRUSH brush)
{
    return plv::gdi::Resolve(brush);
}
}  // namespace plv::wnd

using namespace plv::gdi;

namespace plv::gdi {
namespace {
// The 1 x 1 bitmap that every new memory DC holds until another is selected; shared, like GDI's.
HBITMAP DefaultBitmap()
{
    static HBITMAP b = [] {
        auto bmp = std::make_unique<Bitmap>();
        bmp->surface = NewSurface(1, 1, RGB(0, 0, 0), 255);
        // The stock flag lets any number of DCs hold this bitmap at once: SelectObject and
        // DeleteDC leave selectedInto alone for it.
        bmp->stock = true;
        return (HBITMAP)Add(std::move(bmp));
    }();
    return b;
}
}  // namespace
}  // namespace plv::gdi

// The reference DC is ignored, since bitmaps here share one 32-bit format. Until another bitmap is
// selected, drawing reaches a single pixel.
HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<Dc>();
    dc->memory = true;
    InitState(dc->state);
    dc->bitmap = DefaultBitmap();
    return (HDC)Add(std::move(dc));
}

// Removes a memory DC and frees its bitmap for other DCs without deleting it. Window DCs are
// refused.
BOOL DeleteDC(HDC h)
{
    Dc* dc = DcOf(h);
    if (!dc || !dc->memory)
        return FALSE;
    // Without this the bitmap would look selected for ever and DeleteObject would refuse it. It
    // happens before the lock is taken because Get locks the same mutex.
    if (Bitmap* b = Get<Bitmap>(dc->bitmap); b && !b->stock)
        b->selectedInto = nullptr;
    std::unique_ptr<Object> dead;
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Objects().find(h);
    dead = std::move(it->second);
    Objects().erase(it);
    return TRUE;
}

// Returns the new depth of the stack, counted from 1, which can be passed to RestoreDC later; 0
// means failure.
int SaveDC(HDC h)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return 0;
    dc->saved.emplace_back(dc->state, dc->bitmap);
    return (int)dc->saved.size();
}

BOOL RestoreDC(HDC h, int savedDc)
{
    Dc* dc = DcOf(h);
    if (!dc || dc->saved.empty())
        return FALSE;
    // Negative numbers count back from the top: with three saved states, -1 is index 2, while +1
    // is index 0. For 0, or -4 in this case, the unsigned arithmetic wraps to a huge index, which
    // the next check rejects.
    size_t index = savedDc < 0 ? dc->saved.size() + savedDc : (size_t)savedDc - 1;
    if (index >= dc->saved.size())
        return FALSE;
    dc->state = dc->saved[index].first;
    // The bitmap is not part of the state, and going through SelectObject keeps selectedInto right
    // on both bitmaps.
    if (dc->memory)
        SelectObject(h, dc->saved[index].second);
    // Drops the restored level and the ones above it, after their contents have been read.
    dc->saved.resize(index);
    return TRUE;
}

// The answers are the same for each DC: 96 pixels per inch and one plane of 32 bits, which matches
// the surfaces. Unknown queries return 0.
int GetDeviceCaps(HDC, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // Windows reports -1 for devices with more than 8 bits per pixel.
        return -1;
    case RASTERCAPS:
        return 0x0001 | 0x0800;  // RC_BITBLT | RC_STRETCHBLT, never RC_PALETTE
    default:
        return 0;
    }
}

// Puts the object into the DC and returns the handle it replaces, so the caller can select that
// again later. Ownership stays with the caller. Null means that nothing changed.
HGDIOBJ SelectObject(HDC h, HGDIOBJ object)
{
    Dc* dc = DcOf(h);
    Object* o = GetAny(object);
    if (!dc || !o)
        return nullptr;
    switch (o->kind) {
    case Kind::Pen:
        return std::exchange(dc->state.pen, (HPEN)object);
    case Kind::Brush:
        return std::exchange(dc->state.brush, (HBRUSH)object);
    case Kind::Font:
        return std::exchange(dc->state.font, (HFONT)object);
    case Kind::Bitmap: {
        if (!dc->memory)
            return nullptr;
        auto* b = static_cast<Bitmap*>(o);
        // A bitmap can be in one memory DC at a time. Selecting it again into the DC that holds it
        // is allowed, and the stock bitmap is exempt.
        if (!b->stock && b->selectedInto && b->selectedInto != h)
            return nullptr;
        // The old bitmap is released before the new one is marked. If both are the same, the other
        // order would erase the mark that had just been set.
        if (Bitmap* old = Get<Bitmap>(dc->bitmap); old && !old->stock)
            old->selectedInto = nullptr;
        if (!b->stock)
            b->selectedInto = h;
        return std::exchange(dc->bitmap, (HBITMAP)object);
    }
    case Kind::Region: {
        // The clip is copied from the region, so no region handle is kept in the DC and the return
        // value is a region type instead of an old handle.
        SelectClipRgn(h, (HRGN)object);
        return (HGDIOBJ)(uintptr_t)SIMPLEREGION;
    }
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC h, UINT type)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_BITMAP:
        return dc->bitmap;
    default:
        return nullptr;
    }
}

// Deletes by handle, with several outcomes: unknown handles and DCs give FALSE, stock objects give
// TRUE but stay, and a bitmap still selected into a DC gives FALSE. DCs have DeleteDC and
// FreeWindowDC instead.
BOOL DeleteObject(HGDIOBJ h)
{
    // Outlives the lock below, so cairo resources are released after the mutex.
    std::unique_ptr<Object> dead;
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Objects().find(h);
    if (it == Objects().end() || it->second->kind == Kind::Dc)
        return FALSE;
    if (it->second->stock)
        return TRUE;
    if (it->second->kind == Kind::Bitmap && static_cast<Bitmap*>(it->second.get())->selectedInto)
        return FALSE;  // GDI refuses to delete a bitmap that a DC still holds
    dead = std::move(it->second);
    Objects().erase(it);
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    // 20 is the size of the table. Inside the range, an index without an object returns null as
    // well.
    if (index < 0 || index >= 20)
        return nullptr;
    return TheStock().objects[index];
}

// Copies the description of an object into the buffer and returns its size. With a null buffer it
// returns the size needed, and a buffer that is too small gives 0 with nothing written.
int GetObjectW(HGDIOBJ h, int size, LPVOID buffer)
{
    Object* o = GetAny(h);
    if (!o) {
        // A system colour plus one is not in the handle table, so it is turned into its stock
        // brush first.
        uintptr_t v = (uintptr_t)h;
        if (v >= 1 && v <= 31)
            o = GetAny(Resolve((HBRUSH)h));
        if (!o)
            return 0;
    }
    switch (o->kind) {
    case Kind::Font:
        if (!buffer)
            return sizeof(LOGFONTW);
        if (size < (int)sizeof(LOGFONTW))
            return 0;
        memcpy(buffer, &static_cast<Font*>(o)->lf, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    case Kind::Bitmap: {
        if (!buffer)
            return sizeof(BITMAP);
        if (size < (int)sizeof(BITMAP))
            return 0;
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmWidth = cairo_image_surface_get_width(b->surface);
        bm.bmHeight = cairo_image_surface_get_height(b->surface);
        bm.bmWidthBytes = cairo_image_surface_get_stride(b->surface);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        memcpy(buffer, &bm, sizeof(BITMAP));
        return sizeof(BITMAP);
    }
    case Kind::Brush: {
        if (!buffer)
            return sizeof(LOGBRUSH);
        if (size < (int)sizeof(LOGBRUSH))
            return 0;
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->color, (ULONG_PTR)b->hatch};
        memcpy(buffer, &lb, sizeof(LOGBRUSH));
        return sizeof(LOGBRUSH);
    }
    case Kind::Pen: {
        if (!buffer)
            return sizeof(LOGPEN);
        if (size < (int)sizeof(LOGPEN))
            return 0;
        auto* p = static_cast<Pen*>(o);
        // LOGPEN holds the width in the x member of a point; y has no meaning and is set to 0.
        LOGPEN lp{(UINT)p->style, POINT{p->width, 0}, p->color};
        memcpy(buffer, &lp, sizeof(LOGPEN));
        return sizeof(LOGPEN);
    }
    default:
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ h)
{
    Object* o = GetAny(h);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Region:
        return OBJ_REGION;
    case Kind::Palette:
        return OBJ_PAL;
    case Kind::Dc:
        return static_cast<Dc*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

// Generates a setter that stores the new value and returns the old one, so a caller can restore
// it. The fallback is returned when the DC is unknown. The value is stored without checks, and a
// new setting takes one line below.
#define DC_FIELD_SETTER(name, type, field, fallback)                                               \
    type name(HDC h, type value)                                                                   \
    {                                                                                              \
        Dc* dc = DcOf(h);                                                                          \
        if (!dc)                                                                                   \
            return fallback;                                                                       \
        return std::exchange(dc->state.field, value);                                              \
    }
DC_FIELD_SETTER(SetTextColor, COLORREF, textColor, CLR_INVALID)
DC_FIELD_SETTER(SetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_FIELD_SETTER(SetBkMode, int, bkMode, 0)
DC_FIELD_SETTER(SetTextAlign, UINT, textAlign, 0)
DC_FIELD_SETTER(SetROP2, int, rop2, 0)
DC_FIELD_SETTER(SetPolyFillMode, int, polyFillMode, 0)
DC_FIELD_SETTER(SetDCBrushColor, COLORREF, dcBrushColor, CLR_INVALID)
DC_FIELD_SETTER(SetDCPenColor, COLORREF, dcPenColor, CLR_INVALID)
#undef DC_FIELD_SETTER

COLORREF GetTextColor(HDC h)
{
    Dc* dc = DcOf(h);
    return dc ? dc->state.textColor : CLR_INVALID;
}
COLORREF GetBkColor(HDC h)
{
    Dc* dc = DcOf(h);
    return dc ? dc->state.bkColor : CLR_INVALID;
}
int GetBkMode(HDC h)
{
    Dc* dc = DcOf(h);
    return dc ? dc->state.bkMode : 0;
}
UINT GetTextAlign(HDC h)
{
    Dc* dc = DcOf(h);
    return dc ? dc->state.textAlign : 0;
}

// Takes effect with the next drawing call, since each one works out the offset anew. A clip
// already set stays where it is, because it is held in surface pixels.
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.viewportOrg;
    dc->state.viewportOrg = POINT{x, y};
    return TRUE;
}
BOOL GetViewportOrgEx(HDC h, LPPOINT p)
{
    Dc* dc = DcOf(h);
    if (!dc || !p)
        return FALSE;
    *p = dc->state.viewportOrg;
    return TRUE;
}
BOOL OffsetViewportOrgEx(HDC h, int x, int y, LPPOINT old)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.viewportOrg;
    dc->state.viewportOrg.x += x;
    dc->state.viewportOrg.y += y;
    return TRUE;
}
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.windowOrg;
    dc->state.windowOrg = POINT{x, y};
    return TRUE;
}
BOOL GetWindowOrgEx(HDC h, LPPOINT p)
{
    Dc* dc = DcOf(h);
    if (!dc || !p)
        return FALSE;
    *p = dc->state.windowOrg;
    return TRUE;
}
// x and y are ignored: SetBrushSource ties patterns to the client origin, which is why the old
// origin handed back is (0, 0).
BOOL SetBrushOrgEx(HDC h, int /*x*/, int /*y*/, LPPOINT old)
{
    if (old)
        *old = POINT{0, 0};
    return DcOf(h) != nullptr;
}
// Device points are relative to the client area, so dc->origin is left out here, unlike in
// DeviceOffset. With viewportOrg.x = 5 and windowOrg.x = 20, logical 30 becomes 15.
BOOL LPtoDP(HDC h, LPPOINT points, int count)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x += dc->state.viewportOrg.x - dc->state.windowOrg.x;
        points[i].y += dc->state.viewportOrg.y - dc->state.windowOrg.y;
    }
    return TRUE;
}
// The exact inverse of LPtoDP; as both only shift, nothing is lost in a round trip.
BOOL DPtoLP(HDC h, LPPOINT points, int count)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x -= dc->state.viewportOrg.x - dc->state.windowOrg.x;
        points[i].y -= dc->state.viewportOrg.y - dc->state.windowOrg.y;
    }
    return TRUE;
}

// Narrows the clip to the part it shares with the rectangle, so repeated calls can only shrink it.
// The rectangle is turned into surface pixels now, so moving the origins later doesn't move the
// clip.
int IntersectClipRect(HDC h, int l, int t, int r, int b)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return ERROR;
    POINT o = DeviceOffset(dc);
    RECT add{l + o.x, t + o.y, r + o.x, b + o.y};
    // With no clip set, the rectangle itself becomes the clip, even where it reaches outside the
    // surface; EffectiveClip cuts it when drawing.
    if (dc->state.hasClip)
        IntersectRect(&dc->state.clip, &dc->state.clip, &add);
    else
        dc->state.clip = add;
    dc->state.hasClip = true;
    return IsRectEmpty(&dc->state.clip) ? NULLREGION : SIMPLEREGION;
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b)
{
    Dc* dc = DcOf(h);
    cairo_surface_t* s = SurfaceOfDc(dc);
    if (!dc || !s)
        return ERROR;
    // Clips are rectangles here: excluding a band at an edge shrinks the clip, anything else
    // leaves it as it was.
    RECT cur = EffectiveClip(dc, s);
    POINT o = DeviceOffset(dc);
    RECT ex{l + o.x, t + o.y, r + o.x, b + o.y};
    // The excluded area covers the full height, so it can cut off a left or right band. With a
    // clip from 0 to 100, excluding -5 to 30 moves the left edge to 30, while excluding 40 to 60
    // would leave two pieces and changes nothing. Bounding the new edge keeps the rectangle from
    // turning inside out when the whole clip is excluded.
    if (ex.top <= cur.top && ex.bottom >= cur.bottom) {
        if (ex.left <= cur.left && ex.right > cur.left)
            cur.left = std::min(ex.right, cur.right);
        else if (ex.right >= cur.right && ex.left < cur.right)
            cur.right = std::max(ex.left, cur.left);
    } else if (ex.left <= cur.left && ex.right >= cur.right) {
        if (ex.top <= cur.top && ex.bottom > cur.top)
            cur.top = std::min(ex.bottom, cur.bottom);
        else if (ex.bottom >= cur.bottom && ex.top < cur.bottom)
            cur.bottom = std::max(ex.top, cur.top);
    }
    // Starts from the effective clip, so the stored rectangle now includes the limits of the
    // surface and the window.
    dc->state.clip = cur;
    dc->state.hasClip = true;
    return IsRectEmpty(&cur) ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC h, HRGN region)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return ERROR;
    if (!region) {
        // A null region removes the clip; drawing is then limited by the surface and the window
        // alone.
        dc->state.hasClip = false;
        return SIMPLEREGION;
    }
    Region* r = Get<Region>(region);
    if (!r)
        return ERROR;
    // Region coordinates are device units relative to the DC's client origin. A clip keeps the
    // region's bounding box.
    dc->state.clip = ShapeBox(r->shape);
    OffsetRect(&dc->state.clip, dc->origin.x, dc->origin.y);
    dc->state.hasClip = true;
    return IsRectEmpty(&dc->state.clip) ? NULLREGION : SIMPLEREGION;
}

// Reports the effective clip in logical coordinates, so the offset that drawing adds is taken off
// again.
int GetClipBox(HDC h, LPRECT rect)
{
    Dc* dc = DcOf(h);
    cairo_surface_t* s = SurfaceOfDc(dc);
    if (!dc || !s || !rect)
        return ERROR;
    RECT c = EffectiveClip(dc, s);
    POINT o = DeviceOffset(dc);
    OffsetRect(&c, -o.x, -o.y);
    *rect = c;
    return IsRectEmpty(&c) ? NULLREGION : SIMPLEREGION;
}

namespace {

HRGN NewRegion(RegionShape shape)
{
    auto rg = std::make_unique<Region>();
    rg->shape = std::move(shape);
    return (HRGN)Add(std::move(rg));
}

}  // namespace

// Copies the shape out, so the region may be changed or deleted afterwards.
bool plv::gdi::RegionShapeOf(HRGN region, RegionShape& shape)
{
    Region* r = Get<Region>(region);
    if (!r)
        return false;
    shape = r->shape;
    return true;
}

HRGN CreateRectRgn(int l, int t, int r, int b)
{
    return NewRegion(RectShape(RECT{l, t, r, b}));
}
HRGN CreateRectRgnIndirect(const RECT* r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    return NewRegion(RoundRectShape(RECT{l, t, r, b}, w, h));
}
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // A single point has no side to build a polygon from.
    if (!points || count < 2)
        return nullptr;
    return NewRegion(PolygonShape(points, count, fillMode));
}
// The destination must be an existing region, whose shape is replaced. It may be one of the
// sources too, because the combined shape is complete before it is assigned.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    Region* d = Get<Region>(dst);
    Region* ra = Get<Region>(a);
    Region* rb = Get<Region>(b);
    if (!d || !ra)
        return ERROR;
    if (mode == RGN_COPY) {
        d->shape = ra->shape;
    } else {
        // The second source is needed for each mode except RGN_COPY, which was handled above, so a
        // null b is an error only here.
        if (!rb || mode < RGN_AND || mode > RGN_DIFF)
            return ERROR;
        d->shape = CombineShapes(ra->shape, rb->shape, mode);
    }
    return ShapeKind(d->shape);
}
int OffsetRgn(HRGN region, int dx, int dy)
{
    Region* r = Get<Region>(region);
    if (!r)
        return ERROR;
    OffsetShape(r->shape, dx, dy);
    return ShapeKind(r->shape);
}
int GetRgnBox(HRGN region, LPRECT rect)
{
    Region* r = Get<Region>(region);
    if (!r || !rect)
        return ERROR;
    *rect = ShapeBox(r->shape);
    return ShapeKind(r->shape);
}
BOOL PtInRegion(HRGN region, int x, int y)
{
    Region* r = Get<Region>(region);
    return r && ShapeContains(r->shape, x, y);
}
BOOL SetRectRgn(HRGN region, int l, int t, int r, int b)
{
    Region* rg = Get<Region>(region);
    if (!rg)
        return FALSE;
    rg->shape = RectShape(RECT{l, t, r, b});
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_unique<Pen>();
    p->style = style;
    // Windows treats width 0 as a pen of one pixel.
    p->width = std::max(1, width);
    p->color = color;
    return (HPEN)Add(std::move(p));
}
HPEN CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}
HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_unique<Brush>();
    b->color = color;
    return (HBRUSH)Add(std::move(b));
}
HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    auto b = std::make_unique<Brush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color;
    return (HBRUSH)Add(std::move(b));
}
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    cairo_surface_t* src = SurfaceOfBitmap(bitmap);
    if (!src)
        return nullptr;
    // The brush keeps its own copy: the bitmap may be deleted right after.
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    // SOURCE copies alpha values as they are instead of blending them with the empty surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN;
    // Ownership of the copy passes to the brush, whose destructor releases it.
    b->pattern = copy;
    return (HBRUSH)Add(std::move(b));
}
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    // For a pattern brush, lbHatch carries the bitmap handle instead of a hatch number.
    if (lb->lbStyle == BS_PATTERN)
        return CreatePatternBrush((HBITMAP)lb->lbHatch);
    if (lb->lbStyle == BS_HATCHED)
        return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    // Returns the shared stock brush. A caller may still pass it to DeleteObject, which leaves
    // stock objects in place.
    if (lb->lbStyle == BS_NULL)
        return (HBRUSH)GetStockObject(NULL_BRUSH);
    return CreateSolidBrush(lb->lbColor);
}

// Builds the cairo font and its metrics from the description. Null is returned when there is no
// description or no font can be made for it.
HFONT CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf)
        return nullptr;
    auto f = std::make_unique<Font>();
    f->lf = *lf;
    // A weight of "don't care" is replaced for the time in which the font is chosen and measured.
    if (f->lf.lfWeight == FW_DONTCARE)
        f->lf.lfWeight = FW_NORMAL;
    f->scaled = CreateScaledFont(f->lf);
    if (!f->scaled)
        return nullptr;
    f->metrics = ComputeMetrics(f->scaled, f->lf);
    // Puts back the weight the caller asked for, so GetObjectW returns the description unchanged.
    // It has to follow the two steps above, which need the replaced value.
    f->lf.lfWeight = lf->lfWeight;
    return (HFONT)Add(std::move(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strikeOut;
    lf.lfCharSet = (BYTE)charSet;
    lf.lfOutPrecision = (BYTE)outPrecision;
    lf.lfClipPrecision = (BYTE)clipPrecision;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
    // lfFaceName holds 32 characters and lf was cleared, so copying at most 31 leaves a
    // terminating zero. A null name leaves the face empty.
    if (faceName)
        wcsncpy(lf.lfFaceName, faceName, 31);
    return CreateFontIndirectW(&lf);
}

DWORD GetSysColor(int index)
{
    return (index >= 0 && index < 31) ? kSysColors[index] : 0;
}

// These are stock brushes shared by all callers, so they need not be deleted.
HBRUSH GetSysColorBrush(int index)
{
    return (index >= 0 && index < 31) ? TheStock().sysBrushes[index] : nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto b = std::make_unique<Bitmap>();
    // New bitmaps start as opaque black, so reading back a pixel that was not drawn gives RGB(0,
    // 0, 0).
    b->surface = NewSurface(width, height, RGB(0, 0, 0), 255);
    return (HBITMAP)Add(std::move(b));
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto b = std::make_unique<Bitmap>();
    b->surface = NewSurface(width, height, RGB(0, 0, 0), 255);
    // Only 32-bit input is copied. Its rows follow each other with no padding, y * width pixels
    // in, while the surface has its own stride. Setting the top byte makes each pixel opaque,
    // whatever the input held there.
    if (bits && bitsPerPixel == 32) {
        // Cairo requires a flush before its pixels are touched directly and
        // cairo_surface_mark_dirty after they were written.
        cairo_surface_flush(b->surface);
        unsigned char* data = cairo_image_surface_get_data(b->surface);
        int stride = cairo_image_surface_get_stride(b->surface);
        const uint32_t* src = (const uint32_t*)bits;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ((uint32_t*)(data + y * stride))[x] = src[y * width + x] | 0xFF000000u;
        cairo_surface_mark_dirty(b->surface);
    }
    return (HBITMAP)Add(std::move(b));
}

// Creates a bitmap whose pixels the caller can write through the returned pointer. That memory
// belongs to the surface, so the pointer is valid for as long as the bitmap exists. Other depths
// than 32 bits are refused.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0)
        return nullptr;
    // A negative height is how a DIB header says that the rows run from the top down, so the size
    // uses its absolute value.
    int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
    auto b = std::make_unique<Bitmap>();
    b->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // The pixel memory is the surface's own: 32-bit rows, top-down, stride = 4 x width.
    if (bits)
        *bits = cairo_image_surface_get_data(b->surface);
    return (HBITMAP)Add(std::move(b));
}

LONG GetBitmapBits(HBITMAP h, LONG size, LPVOID bits)
{
    cairo_surface_t* s = SurfaceOfBitmap(h);
    if (!s || !bits)
        return 0;
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), hh = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    LONG n = 0;
    // Copies whole rows only. A bitmap 10 pixels wide has 40 bytes a row, so a buffer of 100 bytes
    // receives two rows and the result is 80.
    for (int y = 0; y < hh && n + w * 4 <= size; ++y, n += w * 4)
        memcpy((char*)bits + n, data + y * stride, w * 4);
    return n;
}

namespace {

// Reads one pixel in surface coordinates. A null surface or a point outside it gives CLR_INVALID,
// so callers can pass their arguments straight on.
COLORREF ReadPixel(cairo_surface_t* s, int x, int y)
{
    if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) ||
        y >= cairo_image_surface_get_height(s))
        return CLR_INVALID;
    cairo_surface_flush(s);
    uint32_t px = ((const uint32_t*)(cairo_image_surface_get_data(s) +
                                     y * cairo_image_surface_get_stride(s)))[x];
    unsigned a = px >> 24;
    unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    // Cairo stores colours multiplied by alpha. With alpha 128, a stored red of 64 was 64 * 255 /
    // 128 = 127. Alpha 0 is left out because it would divide by zero, and 255 needs no change.
    if (a && a != 255) {  // undo premultiplication
        r = r * 255 / a;
        g = g * 255 / a;
        b = b * 255 / a;
    }
    return RGB(r, g, b);
}

}  // namespace

COLORREF GetPixel(HDC h, int x, int y)
{
    Dc* dc = DcOf(h);
    cairo_surface_t* s = SurfaceOfDc(dc);
    if (!s)
        return CLR_INVALID;
    // The point is checked against the surface but not the clip, so pixels outside the clip can be
    // read.
    POINT o = DeviceOffset(dc);
    return ReadPixel(s, x + o.x, y + o.y);
}

COLORREF PlvBitmapPixel(HBITMAP bitmap, int x, int y)
{
    return ReadPixel(SurfaceOfBitmap(bitmap), x, y);
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color)
{
    cairo_t* cr = ContextOf(h);
    if (!cr)
        return CLR_INVALID;
    SetSourceColor(cr, color);
    FillBox(cr, x, y, x + 1, y + 1);
    cairo_destroy(cr);
    return color;
}

// Carries out the block transfers of BitBlt and PatBlt as well. The operations that need no source
// come first, and src is not looked up for them, so it may be null.
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                DWORD rop)
{
    Dc* d = DcOf(dst);
    if (!d)
        return FALSE;
    cairo_t* cr = Context(d);
    if (!cr)
        return FALSE;
    // Limits painting to the destination box, which lets the branches below paint everything.
    cairo_rectangle(cr, x, y, cx, cy);
    cairo_clip(cr);
    bool ok = true;
    if (rop == BLACKNESS || rop == WHITENESS) {
        SetSourceColor(cr, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        cairo_paint(cr);
    } else if (rop == PATCOPY) {
        if (SetBrushSource(cr, d, d->state.brush))
            cairo_paint(cr);
    } else if (rop == DSTINVERT || rop == PATINVERT) {
        // DIFFERENCE against white gives 255 minus the old value: 200 becomes 55, and the same
        // call once more brings back 200.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    } else {
        Dc* s = DcOf(src);
        cairo_surface_t* ss = SurfaceOfDc(s);
        // A source extent of zero would be a division by zero in the scale below.
        if (!ss || cx1 == 0 || cy1 == 0) {
            ok = false;
        } else {
            POINT so = DeviceOffset(s);
            // Copy through a snapshot: source and destination may be the same surface.
            int w = std::abs(cx1), hgt = std::abs(cy1);
            cairo_surface_t* snap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt);
            cairo_t* sc = cairo_create(snap);
            cairo_set_operator(sc, CAIRO_OPERATOR_SOURCE);
            // Shifts the source so that its pixel for (x1, y1) lands on (0, 0) of the snapshot.
            // The offset of the source DC has to be included because the surface knows nothing of
            // logical coordinates.
            cairo_set_source_surface(sc, ss, -(x1 + so.x), -(y1 + so.y));
            cairo_paint(sc);
            cairo_destroy(sc);
            cairo_translate(cr, x, y);
            // After the translation, one snapshot pixel covers cx / cx1 units: copying 10 columns
            // to 20 gives a scale of 2.
            cairo_scale(cr, (double)cx / cx1, (double)cy / cy1);
            cairo_set_source_surface(cr, snap, 0, 0);
            // Takes the nearest pixel without mixing neighbours, so enlarged images keep sharp
            // edges.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            // Cairo has no bitwise operators. LIGHTEN, DARKEN and DIFFERENCE give the same result
            // as OR, AND and XOR wherever one of the two channel values is 0 or 255, which covers
            // black and white masks.
            switch (rop) {
            case SRCCOPY:
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                break;
            case SRCPAINT:
                cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
                break;
            case SRCAND:
                cairo_set_operator(cr, CAIRO_OPERATOR_DARKEN);
                break;
            case SRCINVERT:
                cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
                break;
            default:
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                break;
            }
            // In snapshot coordinates; the scale turns it into the destination box.
            cairo_rectangle(cr, 0, 0, w, hgt);
            cairo_fill(cr);
            cairo_surface_destroy(snap);
        }
    }
    cairo_destroy(cr);
    return ok;
}

// With equal source and destination sizes the scale is 1, so pixels are copied one to one.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop)
{
    return StretchBlt(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop)
{
    // A negative size extends to the left or upwards: x = 10 with cx = -4 becomes x = 6 with cx =
    // 4.
    if (cx < 0)
        x += cx, cx = -cx;
    if (cy < 0)
        y += cy, cy = -cy;
    // The null source is enough for the operations that use the brush or the destination alone;
    // one that needs a source returns FALSE.
    return StretchBlt(dc, x, y, cx, cy, nullptr, 0, 0, cx, cy, rop);
}

// Blends a copy of the source area over the destination, scaled to fit. Working from a copy allows
// source and destination to be the same surface.
BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                BLENDFUNCTION blend)
{
    Dc* d = DcOf(dst);
    Dc* s = DcOf(src);
    cairo_surface_t* ss = SurfaceOfDc(s);
    if (!d || !ss || cx1 <= 0 || cy1 <= 0)
        return FALSE;
    cairo_t* cr = Context(d);
    if (!cr)
        return FALSE;
    POINT so = DeviceOffset(s);
    cairo_surface_t* snap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx1, cy1);
    cairo_t* sc = cairo_create(snap);
    cairo_set_operator(sc, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(sc, ss, -(x1 + so.x), -(y1 + so.y));
    cairo_paint(sc);
    if (!(blend.AlphaFormat & AC_SRC_ALPHA)) {
        // Without per-pixel alpha the source counts as opaque.
        cairo_set_operator(sc, CAIRO_OPERATOR_DEST_OVER);
        // Black painted beneath raises alpha to 255 and leaves the stored colour channels as they
        // are, since black adds nothing to them.
        cairo_set_source_rgb(sc, 0, 0, 0);
        cairo_paint(sc);
    }
    cairo_destroy(sc);
    cairo_rectangle(cr, x, y, cx, cy);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, (double)cx / cx1, (double)cy / cy1);
    cairo_set_source_surface(cr, snap, 0, 0);
    // The constant alpha multiplies the alpha of each pixel: 255 leaves it as it is, and 128 about
    // halves it.
    cairo_paint_with_alpha(cr, blend.SourceConstantAlpha / 255.0);
    cairo_surface_destroy(snap);
    cairo_destroy(cr);
    return TRUE;
}

// Makes pixels of the key colour transparent in a copy of the source and leaves the drawing to
// AlphaBlend.
BOOL TransparentBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1,
                    int cy1, UINT transparent)
{
    Dc* s = DcOf(src);
    cairo_surface_t* ss = SurfaceOfDc(s);
    if (!ss || cx1 <= 0 || cy1 <= 0)
        return FALSE;
    POINT so = DeviceOffset(s);
    cairo_surface_t* snap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx1, cy1);
    cairo_t* sc = cairo_create(snap);
    cairo_set_operator(sc, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(sc, ss, -(x1 + so.x), -(y1 + so.y));
    cairo_paint(sc);
    cairo_destroy(sc);
    cairo_surface_flush(snap);
    unsigned char* data = cairo_image_surface_get_data(snap);
    int stride = cairo_image_surface_get_stride(snap);
    // COLORREF keeps red in the lowest byte and the surface keeps it above green and blue, so the
    // key is put together again: RGB(255, 0, 255) becomes 0xFFFF00FF. The full alpha in it means
    // that only opaque pixels can match.
    uint32_t key = 0xFF000000u | (GetRValue(transparent) << 16) | (GetGValue(transparent) << 8) |
                   GetBValue(transparent);
    for (int yy = 0; yy < cy1; ++yy)
        for (int xx = 0; xx < cx1; ++xx) {
            uint32_t& px = ((uint32_t*)(data + yy * stride))[xx];
            // Colours are premultiplied, so a transparent pixel must have its colour channels at
            // zero as well.
            if (px == key)
                px = 0;
        }
    cairo_surface_mark_dirty(snap);
    // The bitmap holds its own reference, so the snapshot can be released right away.
    HBITMAP tmp = BitmapFromSurface(snap);
    cairo_surface_destroy(snap);
    HDC mem = CreateCompatibleDC(dst);
    HGDIOBJ old = SelectObject(mem, tmp);
    // A constant alpha of 255 with AC_SRC_ALPHA leaves the decision to the alpha of each pixel.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(dst, x, y, cx, cy, mem, 0, 0, cx1, cy1, bf);
    // The bitmap has to leave the DC first, because DeleteObject refuses one that is still
    // selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(tmp);
    return ok;
}

// Fills rectangles or triangles whose colours run between vertices. Entries that name a vertex
// outside the array are skipped and the rest are still drawn.
BOOL GradientFill(HDC h, TRIVERTEX* v, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode)
{
    cairo_t* cr = ContextOf(h);
    if (!cr || !v || !mesh) {
        if (cr)
            cairo_destroy(cr);
        return FALSE;
    }
    // Vertex colours have 16 bits and the high byte carries the value: 0xFF00 becomes 255 and then
    // 1.0.
    auto channel = [](COLOR16 c) { return (c >> 8) / 255.0; };
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        auto* rects = (GRADIENT_RECT*)mesh;
        for (ULONG i = 0; i < meshCount; ++i) {
            if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
                continue;
            TRIVERTEX& a = v[rects[i].UpperLeft];
            TRIVERTEX& b = v[rects[i].LowerRight];
            // The gradient runs from the first vertex to the second, even if the second lies to
            // the left or above, so the colours keep their ends.
            cairo_pattern_t* p = mode == GRADIENT_FILL_RECT_H
                                     ? cairo_pattern_create_linear(a.x, 0, b.x, 0)
                                     : cairo_pattern_create_linear(0, a.y, 0, b.y);
            cairo_pattern_add_color_stop_rgb(p, 0, channel(a.Red), channel(a.Green),
                                             channel(a.Blue));
            cairo_pattern_add_color_stop_rgb(p, 1, channel(b.Red), channel(b.Green),
                                             channel(b.Blue));
            cairo_set_source(cr, p);
            // The box needs its edges in order, whichever corner was given first.
            FillBox(cr, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                    std::max(a.y, b.y));
            cairo_pattern_destroy(p);
        }
    } else {
        auto* tris = (GRADIENT_TRIANGLE*)mesh;
        for (ULONG i = 0; i < meshCount; ++i) {
            ULONG idx[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
            if (idx[0] >= vertexCount || idx[1] >= vertexCount || idx[2] >= vertexCount)
                continue;
            cairo_pattern_t* p = cairo_pattern_create_mesh();
            // Three points make a triangular patch: cairo closes the last side itself and blends
            // the corner colours across the inside.
            cairo_mesh_pattern_begin_patch(p);
            cairo_mesh_pattern_move_to(p, v[idx[0]].x, v[idx[0]].y);
            cairo_mesh_pattern_line_to(p, v[idx[1]].x, v[idx[1]].y);
            cairo_mesh_pattern_line_to(p, v[idx[2]].x, v[idx[2]].y);
            for (int k = 0; k < 3; ++k)
                cairo_mesh_pattern_set_corner_color_rgb(p, k, channel(v[idx[k]].Red),
                                                        channel(v[idx[k]].Green),
                                                        channel(v[idx[k]].Blue));
            cairo_mesh_pattern_end_patch(p);
            cairo_set_source(cr, p);
            // Outside the patch the mesh is transparent, so painting the whole context changes
            // just the triangle.
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }
    }
    cairo_destroy(cr);
    return TRUE;
}

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old)
{
    Dc* dc = DcOf(h);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->state.current;
    dc->state.current = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr)
        return FALSE;
    Segment(cr, dc, dc->state.current, POINT{x, y});
    cairo_destroy(cr);
    // Segment leaves out the end pixel, and the next LineTo starts from this point and draws it. A
    // chain of lines therefore touches each joint once.
    dc->state.current = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int count)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr || !pts || count < 2) {
        // The context is created before the other arguments are checked, so it has to be released
        // on this path too.
        if (cr)
            cairo_destroy(cr);
        return FALSE;
    }
    // Each joint is drawn by the segment that starts there, and the very last point stays
    // unpainted. The current position is neither used nor changed.
    for (int i = 1; i < count; ++i)
        Segment(cr, dc, pts[i - 1], pts[i]);
    cairo_destroy(cr);
    return TRUE;
}

namespace {

// Paints the path already in the context, brush first and pen on top, so the outline stays
// visible. The path is gone afterwards.
void FillAndOutline(Dc* dc, cairo_t* cr)
{
    // The path must survive the fill because the outline uses it again.
    if (SetBrushSource(cr, dc, dc->state.brush))
        cairo_fill_preserve(cr);
    COLORREF color = 0;
    Pen* p = PenOf(dc, color);
    if (p && (p->style & PS_STYLE_MASK) != PS_NULL) {
        ApplyPen(cr, p, color);
        cairo_stroke(cr);
    } else {
        // Without an outline the path is still there, and it would join whatever is drawn next in
        // this context.
        cairo_new_path(cr);
    }
}

}  // namespace

BOOL Polygon(HDC h, const POINT* pts, int count)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr || !pts || count < 2) {
        if (cr)
            cairo_destroy(cr);
        return FALSE;
    }
    // Points lie on pixel centres, so a one-pixel outline covers the pixels the coordinates name.
    cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
    for (int i = 1; i < count; ++i)
        cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    cairo_close_path(cr);
    // This decides where the outline crosses itself: with ALTERNATE the centre of a five-pointed
    // star stays empty, with WINDING it is filled.
    cairo_set_fill_rule(cr, dc->state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING
                                                              : CAIRO_FILL_RULE_EVEN_ODD);
    FillAndOutline(dc, cr);
    cairo_destroy(cr);
    return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr)
        return FALSE;
    // Corners may come in any order, while the box helpers draw nothing for inverted edges.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    COLORREF color = 0;
    Pen* p = PenOf(dc, color);
    bool outline = p && (p->style & PS_STYLE_MASK) != PS_NULL;
    // The fill stops where the frame begins, and with no frame it takes the whole rectangle. From
    // 0 to 10 with a one-pixel pen, the inside runs from 1 to 9.
    int w = outline ? std::max(1, p->width) : 0;
    if (SetBrushSource(cr, dc, dc->state.brush))
        FillBox(cr, l + w, t + w, r - w, b - w);
    if (outline && (p->style & PS_STYLE_MASK) == PS_SOLID) {
        SetSourceColor(cr, color);
        FrameBox(cr, l, t, r, b, w);
    } else if (outline) {
        ApplyPen(cr, p, color);
        // Dashed frames are stroked through the centres of the outermost pixels. The right and
        // bottom edges are excluded, so the box is one smaller in each direction.
        cairo_rectangle(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return TRUE;
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int width, int height)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr)
        return FALSE;
    // width and height are those of the whole corner ellipse, so the radii are half of them.
    double rx = width / 2.0, ry = height / 2.0;
    // r and b are excluded: the last column is r - 1 and its centre is r - 0.5.
    double x0 = l + 0.5, y0 = t + 0.5, x1 = r - 0.5, y1 = b - 0.5;
    cairo_new_path(cr);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    } else {
        // Adds a quarter ellipse by drawing a quarter of a unit circle under a scale. The scale is
        // undone before anything is stroked, or the pen would be stretched with it.
        auto corner = [&](double cx, double cy, double a0) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
            cairo_restore(cr);
        };
        // Goes clockwise from the top right. The y axis points down, so -M_PI / 2 is the top of
        // the circle, and cairo joins each arc to the one before by a straight line.
        corner(x1 - rx, y0 + ry, -M_PI / 2);
        corner(x1 - rx, y1 - ry, 0);
        corner(x0 + rx, y1 - ry, M_PI / 2);
        corner(x0 + rx, y0 + ry, M_PI);
        cairo_close_path(cr);
    }
    FillAndOutline(dc, cr);
    cairo_destroy(cr);
    return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr)
        return FALSE;
    // The radii are half a pixel short, so the outline runs through pixel centres: from 0 to 10
    // the centre is 5 and the radius 4.5, reaching 0.5 and 9.5.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l - 1) / 2.0, ry = (b - t - 1) / 2.0;
    // An extent of one pixel or less leaves no radius, and a scale of 0 would put the cairo
    // context into an error state.
    if (rx > 0 && ry > 0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        FillAndOutline(dc, cr);
    }
    cairo_destroy(cr);
    return TRUE;
}

// Fills up to but not including the right and bottom edges. The brush may be a system colour plus
// one. A null brush paints nothing and still counts as success.
int FillRect(HDC h, const RECT* rect, HBRUSH brush)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr || !rect) {
        if (cr)
            cairo_destroy(cr);
        return 0;
    }
    if (SetBrushSource(cr, dc, brush))
        FillBox(cr, rect->left, rect->top, rect->right, rect->bottom);
    cairo_destroy(cr);
    return 1;
}

// Draws a frame one pixel wide with the brush; the selected pen plays no part.
int FrameRect(HDC h, const RECT* rect, HBRUSH brush)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr || !rect) {
        if (cr)
            cairo_destroy(cr);
        return 0;
    }
    if (SetBrushSource(cr, dc, brush))
        FrameBox(cr, rect->left, rect->top, rect->right, rect->bottom, 1);
    cairo_destroy(cr);
    return 1;
}

// Inverting the same rectangle again restores what was there.
BOOL InvertRect(HDC h, const RECT* rect)
{
    if (!rect)
        return FALSE;
    return PatBlt(h, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                  DSTINVERT);
}

BOOL DrawFocusRect(HDC h, const RECT* rect)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr || !rect) {
        if (cr)
            cairo_destroy(cr);
        return FALSE;
    }
    // The dots invert what lies under them, so a second call with the same rectangle removes them
    // again.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int x = rect->left; x < rect->right; x += 2) {
        FillBox(cr, x, rect->top, x + 1, rect->top + 1);
        FillBox(cr, x, rect->bottom - 1, x + 1, rect->bottom);
    }
    // Starts two rows down and stops before the last row, because the corner pixels belong to the
    // loop above. Inverting one of them twice would make it vanish.
    for (int y = rect->top + 2; y < rect->bottom - 1; y += 2) {
        FillBox(cr, rect->left, y, rect->left + 1, y + 1);
        FillBox(cr, rect->right - 1, y, rect->right, y + 1);
    }
    cairo_destroy(cr);
    return TRUE;
}

BOOL DrawEdge(HDC h, LPRECT rect, UINT edge, UINT flags)
{
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr || !rect) {
        if (cr)
            cairo_destroy(cr);
        return FALSE;
    }
    // A working copy that shrinks with each band; the caller's rectangle changes only for
    // BF_ADJUST.
    RECT r = *rect;
    // Draws a ring one pixel wide on the chosen sides, then moves those sides inwards, so the next
    // band lies within this one. The bottom and right are painted second and take the corners they
    // share with the other sides.
    auto band = [&](COLORREF topLeft, COLORREF bottomRight) {
        SetSourceColor(cr, topLeft);
        if (flags & BF_TOP)
            FillBox(cr, r.left, r.top, r.right, r.top + 1);
        if (flags & BF_LEFT)
            FillBox(cr, r.left, r.top, r.left + 1, r.bottom);
        SetSourceColor(cr, bottomRight);
        if (flags & BF_BOTTOM)
            FillBox(cr, r.left, r.bottom - 1, r.right, r.bottom);
        if (flags & BF_RIGHT)
            FillBox(cr, r.right - 1, r.top, r.right, r.bottom);
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    };
    COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    if (flags & BF_FLAT) {
        if (edge & 0x3)
            band(shadow, shadow);
    } else {
        // The outer ring comes before the inner one. EDGE_RAISED has both, so with BF_RECT a box
        // from 0 to 20 is left with 2 to 18 inside.
        if (edge & BDR_RAISEDOUTER)
            band(light, dark);
        else if (edge & BDR_SUNKENOUTER)
            band(shadow, hi);
        if (edge & BDR_RAISEDINNER)
            band(hi, shadow);
        else if (edge & BDR_SUNKENINNER)
            band(dark, light);
    }
    // Fills what the bands have left, so it must come after them.
    if (flags & BF_MIDDLE) {
        SetSourceColor(cr, GetSysColor(COLOR_BTNFACE));
        FillBox(cr, r.left, r.top, r.right, r.bottom);
    }
    cairo_destroy(cr);
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC h, LPRECT rect, UINT type, UINT state)
{
    if (!rect)
        return FALSE;
    RECT r = *rect;
    // The low byte holds the kind of button and the higher bits its state. A push button is drawn
    // by DrawEdge, which makes its own context, so this is handled before one is created here.
    if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONPUSH) {
        DrawEdge(h, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        if (state & DFCS_ADJUSTRECT)
            InflateRect(rect, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
        return TRUE;
    }
    Dc* dc = DcOf(h);
    cairo_t* cr = Context(dc);
    if (!cr)
        return FALSE;
    if (type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONRADIO) {
        // A round button: a white disc with a grey ring, and a dot when it is checked.
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        // Half a pixel less keeps the ring, which is one pixel wide, inside the rectangle.
        const double radius = std::min(r.right - r.left, r.bottom - r.top) / 2.0 - 0.5;
        cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
        SetSourceColor(cr, GetSysColor(COLOR_WINDOW));
        cairo_fill_preserve(cr);
        SetSourceColor(cr, GetSysColor(COLOR_BTNSHADOW));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (state & DFCS_CHECKED) {
            cairo_arc(cr, cx, cy, radius / 2.5, 0, 2 * M_PI);
            SetSourceColor(cr,
                           (state & DFCS_INACTIVE) ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        return TRUE;
    }
    // Push and radio buttons have returned by now, so a DFC_BUTTON that gets here is drawn as a
    // check box.
    bool box = type == DFC_BUTTON;
    SetSourceColor(cr, box ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    FillBox(cr, r.left, r.top, r.right, r.bottom);
    SetSourceColor(cr, GetSysColor(COLOR_BTNSHADOW));
    FrameBox(cr, r.left, r.top, r.right, r.bottom, 1);
    SetSourceColor(cr, (state & DFCS_INACTIVE) ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // Half the size of the symbol: a quarter of the shorter side but at least 2. A box of 16 by 16
    // gives 4, so the symbol is 8 wide.
    double s = std::max(2.0, std::min(r.right - r.left, r.bottom - r.top) / 4.0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (type == DFC_SCROLL) {
        // Each arrow is a triangle with a base of 2s and a height of s, centred on the box. A
        // direction other than up, left or right is drawn as down.
        UINT dir = state & 0xF;
        cairo_new_path(cr);
        if (dir == DFCS_SCROLLUP) {
            cairo_move_to(cr, cx - s, cy + s / 2);
            cairo_line_to(cr, cx + s, cy + s / 2);
            cairo_line_to(cr, cx, cy - s / 2);
        } else if (dir == DFCS_SCROLLLEFT) {
            cairo_move_to(cr, cx + s / 2, cy - s);
            cairo_line_to(cr, cx + s / 2, cy + s);
            cairo_line_to(cr, cx - s / 2, cy);
        } else if (dir == DFCS_SCROLLRIGHT) {
            cairo_move_to(cr, cx - s / 2, cy - s);
            cairo_line_to(cr, cx - s / 2, cy + s);
            cairo_line_to(cr, cx + s / 2, cy);
        } else {
            cairo_move_to(cr, cx - s, cy - s / 2);
            cairo_line_to(cr, cx + s, cy - s / 2);
            cairo_line_to(cr, cx, cy + s / 2);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (box && (state & DFCS_CHECKED)) {
        // The tick has three points: from the left down to a low point left of the centre, then up
        // to the right.
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, cx - s, cy);
        cairo_line_to(cr, cx - s / 3, cy + s * 0.7);
        cairo_line_to(cr, cx + s, cy - s * 0.7);
        cairo_stroke(cr);
    } else if (type == DFC_CAPTION) {
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, cx - s, cy - s);
        cairo_line_to(cr, cx + s, cy + s);
        cairo_move_to(cr, cx + s, cy - s);
        cairo_line_to(cr, cx - s, cy + s);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return TRUE;
}

BOOL FillRgn(HDC h, HRGN region, HBRUSH brush)
{
    Region* r = Get<Region>(region);
    if (!r)
        return FALSE;
    // The shape is painted rectangle by rectangle, so a region of any form is filled exactly. An
    // empty region paints nothing and succeeds.
    for (const RECT& rect : ShapeRects(r->shape))
        if (!FillRect(h, &rect, brush))
            return FALSE;
    return TRUE;
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    // 0x300 is the version number that LOGPALETTE prescribes; the entries are copied, so the
    // caller's structure may go away.
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0)
        return nullptr;
    auto p = std::make_unique<Palette>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return (HPALETTE)Add(std::move(p));
}

// A null palette is accepted and clears the selection. Since a new DC has none, a null result can
// mean that no palette was selected before as well as that the call failed.
HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL)
{
    Dc* dc = DcOf(h);
    if (!dc || (palette && !Get<Palette>(palette)))
        return nullptr;
    return std::exchange(dc->state.palette, palette);
}

UINT RealizePalette(HDC h)
{
    // The surfaces hold full colours, so no entries are mapped and the count is 0.
    return DcOf(h) ? 0 : GDI_ERROR;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    Palette* p = Get<Palette>(palette);
    if (!p)
        return 0;
    // Without a buffer the call reports how many entries the palette has.
    if (!entries)
        return (UINT)p->entries.size();
    UINT copied = 0;
    // Stops at the end of the palette or of the buffer, whichever is first: with 16 entries, start
    // 10 and count 20 copy 6.
    for (UINT i = start; i < p->entries.size() && copied < count; ++i)
        entries[copied++] = p->entries[i];
    return copied;
}
