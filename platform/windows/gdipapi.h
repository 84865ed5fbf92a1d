// GDI+ as far as the module draws with it: start-up and shut-down, bitmaps decoded from PNG
// streams or files, bitmaps made in memory, graphics on a DC or on a bitmap, solid fills and
// drawing images with scaling.
#pragma once

#include "windows/comtypes.h"
#include "windows/gdiapi.h"

// Declares a small GDI+ surface whose drawing ends up on cairo surfaces; the two cairo types are
// only named here, so includers need no cairo header. GdiplusStartup has to succeed before a
// Bitmap or Graphics is constructed, otherwise the object carries an error status. Errors are
// returned or stored as Status values, to be read through GetLastStatus after construction. A
// Graphics draws on a device context or an Image, taking its colours from a Brush and its pixels
// from another Image. The convenience overloads convert their arguments to REAL and forward to one
// general version.
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;

// The values match those of GDI+ itself, so their numbers must not be changed.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4 };
// Only HighQuality and AntiAlias turn on antialiasing when drawing; the other modes, the default
// included, draw hard edges.
enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4
};
// NearestNeighbor selects nearest filtering; every other mode, bicubic included, is drawn with the
// bilinear filter.
enum InterpolationMode {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7
};

#define PixelFormat24bppRGB ((Gdiplus::PixelFormat)0x00021808)
#define PixelFormat32bppRGB ((Gdiplus::PixelFormat)0x00022009)
#define PixelFormat32bppARGB ((Gdiplus::PixelFormat)0x0026200A)
#define PixelFormat32bppPARGB ((Gdiplus::PixelFormat)0x000E200B)

// Start-up checks GdiplusVersion, which must be 1, and does not read the other fields.
struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

// Writes the token only on success. Start-ups are counted, so each one needs its own shutdown.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);
// True while at least one start-up has not been shut down.
bool PlvGdiplusRunning();

// A colour packed as alpha, red, green, blue from the highest byte down. The channels are not
// premultiplied, unlike the pixels of an Image surface.
class Color {
public:
    // The default is opaque black, not transparent.
    Color() : argb_(0xFF000000) {}
    Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
    // Takes the alpha from the top byte: 0x00FF0000 is fully transparent red, and opaque red needs
    // 0xFF0000 in the lower bytes with 0xFF above.
    Color(ARGB argb) : argb_(argb) {}
    BYTE GetA() const { return (BYTE)(argb_ >> 24); }
    BYTE GetR() const { return (BYTE)(argb_ >> 16); }
    BYTE GetG() const { return (BYTE)(argb_ >> 8); }
    BYTE GetB() const { return (BYTE)argb_; }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return argb_; }
    void SetValue(ARGB argb) { argb_ = argb; }
    // A COLORREF keeps red in its lowest byte, the reverse of ARGB, so the channels are repacked
    // one by one. The COLORREF 0x000000FF becomes 0xFFFF0000, with alpha set to opaque.
    void SetFromCOLORREF(COLORREF c)
    {
        argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c));
    }
    // Drops the alpha, so a round trip through COLORREF makes a translucent colour opaque.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        // Widening to the unsigned ARGB before shifting keeps an alpha of 128 or more out of the
        // sign bit of an int. The bytes 0x80, 0x10, 0x20, 0x30 give 0x80102030.
        return ((ARGB)a << 24) | ((ARGB)r << 16) | ((ARGB)g << 8) | b;
    }

private:
    ARGB argb_;
};

struct PointF {
    REAL X = 0, Y = 0;
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
};
struct Rect {
    INT X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
};

class Brush {
public:
    virtual ~Brush() = default;
    Status GetLastStatus() const { return Ok; }
    // Lets FillRectangle obtain the colour without knowing the concrete brush class.
    virtual Color BrushColor() const = 0;
};

// Holds its own copy of the colour, so the Color passed in need not outlive the brush.
class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : color_(color) {}
    Status GetColor(Color* color) const
    {
        if (!color)
            return InvalidParameter;
        *color = color_;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        color_ = color;
        return Ok;
    }
    Color BrushColor() const override { return color_; }

private:
    Color color_;
};

// Holds one reference to its cairo surface and releases it in the destructor. The surface stays
// null when loading fails, and the size then reads as zero.
class Image {
public:
    virtual ~Image();
    UINT GetWidth();
    UINT GetHeight();
    Status GetBounds(RectF* rect, Unit* unit);
    Status GetLastStatus() const { return last_; }
    // Reports a constant, whatever format was passed to the Bitmap constructor.
    PixelFormat GetPixelFormat() { return PixelFormat32bppARGB; }
    // The pixels, premultiplied ARGB; null when nothing is loaded.
    cairo_surface_t* PlvSurface() const { return surface_; }

protected:
    Image() = default;
    cairo_surface_t* surface_ = nullptr;
    Status last_ = Ok;
};

class Bitmap : public Image {
public:
    // Decodes a PNG from the stream's current position.
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    Bitmap(HBITMAP hbm, void* palette);
    // The caller owns the result and deletes it. A failed decode still returns an object, so check
    // GetLastStatus rather than testing for null.
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);
    Status GetHBITMAP(const Color& background, HBITMAP* out);
};

// Keeps either a device context or an image pointer, without owning it; the target must outlive
// the Graphics. Each drawing call opens a fresh cairo context with Begin and closes it with End,
// so only the stored modes carry over between calls.
class Graphics {
public:
    explicit Graphics(HDC hdc);
    explicit Graphics(Image* image);
    ~Graphics();
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }
    Status GetLastStatus() const { return last_; }

    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const RectF& rect)
    {
        return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
    {
        return FillRectangle(brush, (REAL)x, (REAL)y, (REAL)width, (REAL)height);
    }
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height)
    {
        return DrawImage(image, (REAL)x, (REAL)y, (REAL)width, (REAL)height);
    }
    Status DrawImage(Image* image, const RectF& dest)
    {
        return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height);
    }
    Status DrawImage(Image* image, const Rect& dest)
    {
        return DrawImage(image, (REAL)dest.X, (REAL)dest.Y, (REAL)dest.Width, (REAL)dest.Height);
    }
    // The source rectangle is measured in image pixels; the unit, attributes and callback
    // arguments are not read.
    Status DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth,
                     REAL srcheight, Unit srcUnit, const void* imageAttributes = nullptr,
                     void* callback = nullptr, void* callbackData = nullptr);
    // Takes effect at the next drawing call, when Begin applies it to the new context.
    Status SetSmoothingMode(SmoothingMode mode)
    {
        smoothing_ = mode;
        return Ok;
    }
    Status SetInterpolationMode(InterpolationMode mode)
    {
        interpolation_ = mode;
        return Ok;
    }

private:
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    cairo_t* Begin();
    void End(cairo_t* cr);

    HDC hdc_ = nullptr;
    Image* image_ = nullptr;
    Status last_ = Ok;
    SmoothingMode smoothing_ = SmoothingModeDefault;
    InterpolationMode interpolation_ = InterpolationModeDefault;
};

}  // namespace Gdiplus
