// GDI+ drawn with cairo.
#include "windows/gdipapi.h"

#include "windows/gdiinternal.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Gdiplus {
namespace {

// Implements image loading and drawing on top of cairo surfaces. A count of start-ups gates the
// Bitmap and Graphics constructors, which record an error and stop while it is zero. Encoded
// images are read completely into memory, checked for the PNG signature and decoded into a surface
// that the Image owns. Each drawing call gets a context from Begin, paints, and returns it through
// End. A Graphics whose construction failed keeps its status and reports it from every later draw
// that reaches Begin.
std::atomic<int> g_startups{0};
// Tokens start at 1 because GdiplusShutdown ignores a token of 0.
std::atomic<ULONG_PTR> g_nextToken{1};

// A read cursor over borrowed bytes; the vector must stay alive and unchanged while cairo decodes.
struct PngSource {
    const std::vector<unsigned char>* bytes;
    size_t pos;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* src = (PngSource*)closure;
    // Cairo expects the full length or an error, so a truncated file fails here instead of
    // delivering a partial block.
    if (src->pos + length > src->bytes->size())
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, src->bytes->data() + src->pos, length);
    src->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Decodes PNG bytes; the caller checks the status.
cairo_surface_t* DecodePng(const std::vector<unsigned char>& bytes, Status& status)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Testing the signature first separates data that is not PNG, reported as UnknownImageFormat,
    // from a damaged PNG, reported as InvalidParameter.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        status = UnknownImageFormat;
        return nullptr;
    }
    PngSource src{&bytes, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &src);
    // Cairo returns an error surface rather than null on failure, so the status has to be asked
    // for, and the surface is still released.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        status = InvalidParameter;
        return nullptr;
    }
    status = Ok;
    return s;
}

// Reads blocks until one comes back short. A stream of 10000 bytes gives 4096, 4096 and 1808 and
// then stops; one of 8192 needs a third read that returns nothing.
std::vector<unsigned char> ReadAll(IStream* stream)
{
    std::vector<unsigned char> out;
    unsigned char buf[4096];
    for (;;) {
        ULONG n = 0;
        HRESULT hr = stream->Read(buf, sizeof buf, &n);
        // Appending comes before the result check, so bytes delivered together with a failure are
        // kept.
        out.insert(out.end(), buf, buf + n);
        if (FAILED(hr) || n < sizeof buf)
            break;
    }
    return out;
}

void SetColor(cairo_t* cr, const Color& c)
{
    // Cairo takes unpremultiplied channels from 0 to 1 and does the premultiplying itself.
    cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                          c.GetA() / 255.0);
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    ++g_startups;
    *token = g_nextToken++;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    if (token && g_startups > 0)
        --g_startups;
}

bool PlvGdiplusRunning()
{
    return g_startups > 0;
}

Image::~Image()
{
    if (surface_)
        cairo_surface_destroy(surface_);
}

UINT Image::GetWidth()
{
    return surface_ ? (UINT)cairo_image_surface_get_width(surface_) : 0;
}
UINT Image::GetHeight()
{
    return surface_ ? (UINT)cairo_image_surface_get_height(surface_) : 0;
}

Status Image::GetBounds(RectF* rect, Unit* unit)
{
    if (!rect || !unit)
        return InvalidParameter;
    // Passes on the load error if there is one; WrongState covers an image without a surface and
    // without an error.
    if (!surface_)
        return last_ == Ok ? WrongState : last_;
    *rect = RectF(0, 0, (REAL)GetWidth(), (REAL)GetHeight());
    *unit = UnitPixel;
    return Ok;
}

Bitmap::Bitmap(IStream* stream, BOOL)
{
    if (!PlvGdiplusRunning()) {
        last_ = GdiplusNotInitialized;
        return;
    }
    if (!stream) {
        last_ = InvalidParameter;
        return;
    }
    // DecodePng sets last_ in both outcomes and returns null on failure, so surface and status
    // agree.
    surface_ = DecodePng(ReadAll(stream), last_);
}

Bitmap::Bitmap(const WCHAR* filename, BOOL)
{
    if (!PlvGdiplusRunning()) {
        last_ = GdiplusNotInitialized;
        return;
    }
    // The path is converted because the stream is opened with a narrow string; a null name is
    // treated as an empty path.
    std::ifstream in(plv::gdi::ToUtf8(filename ? filename : L""), std::ios::binary);
    if (!in) {
        last_ = FileNotFound;
        return;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    surface_ = DecodePng(bytes, last_);
}

Bitmap::Bitmap(INT width, INT height, PixelFormat)
{
    if (!PlvGdiplusRunning()) {
        last_ = GdiplusNotInitialized;
        return;
    }
    if (width <= 0 || height <= 0) {
        last_ = InvalidParameter;
        return;
    }
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);  // transparent
}

Bitmap::Bitmap(HBITMAP hbm, void*)
{
    if (!PlvGdiplusRunning()) {
        last_ = GdiplusNotInitialized;
        return;
    }
    cairo_surface_t* src = plv::gdi::SurfaceOfBitmap(hbm);
    if (!src) {
        last_ = InvalidParameter;
        return;
    }
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    // The pixels are copied into a new surface, so later drawing on this Bitmap leaves the source
    // bitmap unchanged.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL icm)
{
    return new Bitmap(stream, icm);
}
Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL icm)
{
    return new Bitmap(filename, icm);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color)
{
    if (!surface_ || !color)
        return InvalidParameter;
    if (x < 0 || y < 0 || x >= (INT)GetWidth() || y >= (INT)GetHeight())
        return InvalidParameter;
    // Pending cairo drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface_);
    uint32_t px = ((const uint32_t*)(cairo_image_surface_get_data(surface_) +
                                     y * cairo_image_surface_get_stride(surface_)))[x];
    unsigned a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    // Stored channels are premultiplied, so they are divided by alpha again: alpha 128 with a
    // stored red of 64 gives 64 * 255 / 128 = 127. Alpha 0 is left out to avoid dividing by zero,
    // and 255 needs no change.
    if (a && a != 255) {
        r = r * 255 / a;
        g = g * 255 / a;
        b = b * 255 / a;
    }
    *color = Color((BYTE)a, (BYTE)r, (BYTE)g, (BYTE)b);
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!surface_ || x < 0 || y < 0 || x >= (INT)GetWidth() || y >= (INT)GetHeight())
        return InvalidParameter;
    cairo_t* cr = cairo_create(surface_);
    // SOURCE replaces the pixel. With the default blending, a transparent colour would leave the
    // old one visible.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColor(cr, color);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out)
{
    if (!surface_ || !out)
        return InvalidParameter;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, GetWidth(), GetHeight());
    cairo_t* cr = cairo_create(s);
    // The background's own alpha is ignored. Painting it opaque first and the image over it yields
    // a bitmap without transparency.
    SetColor(cr, Color(255, background.GetR(), background.GetG(), background.GetB()));
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    *out = plv::gdi::BitmapFromSurface(s);
    // The new bitmap holds its own reference, so the local one is dropped here.
    cairo_surface_destroy(s);
    return Ok;
}

Graphics::Graphics(HDC hdc) : hdc_(hdc)
{
    if (!PlvGdiplusRunning())
        last_ = GdiplusNotInitialized;
    else if (GetObjectType(hdc) != OBJ_DC && GetObjectType(hdc) != OBJ_MEMDC)
        last_ = InvalidParameter;
}

Graphics::Graphics(Image* image) : image_(image)
{
    if (!PlvGdiplusRunning())
        last_ = GdiplusNotInitialized;
    else if (!image || !image->PlvSurface())
        last_ = InvalidParameter;
}

Graphics::~Graphics() = default;

// Returns null when construction failed or the device context draws nowhere. Callers tell the two
// apart by last_: if it is still Ok, they report GenericError.
cairo_t* Graphics::Begin()
{
    if (last_ != Ok)
        return nullptr;
    cairo_t* cr = hdc_ ? plv::gdi::ContextOf(hdc_) : cairo_create(image_->PlvSurface());
    if (cr) {
        cairo_set_antialias(cr, smoothing_ == SmoothingModeAntiAlias ||
                                        smoothing_ == SmoothingModeHighQuality
                                    ? CAIRO_ANTIALIAS_GRAY
                                    : CAIRO_ANTIALIAS_NONE);
    }
    return cr;
}

void Graphics::End(cairo_t* cr)
{
    if (!cr)
        return;
    cairo_destroy(cr);
    // Tells cairo that the target's pixels changed, so nothing cached from them is reused.
    if (image_)
        cairo_surface_mark_dirty(image_->PlvSurface());
}

Status Graphics::Clear(const Color& color)
{
    cairo_t* cr = Begin();
    if (!cr)
        return last_ == Ok ? GenericError : last_;
    // SOURCE writes the colour's alpha as it is, so clearing to a transparent colour really
    // empties the target.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColor(cr, color);
    cairo_paint(cr);
    End(cr);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    if (!brush)
        return InvalidParameter;
    cairo_t* cr = Begin();
    if (!cr)
        return last_ == Ok ? GenericError : last_;
    // The operator stays at cairo's default, so a translucent brush blends with what is already
    // there.
    SetColor(cr, brush->BrushColor());
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    End(cr);
    return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    if (!image || !image->PlvSurface())
        return InvalidParameter;
    return DrawImage(image, (REAL)x, (REAL)y, (REAL)image->GetWidth(), (REAL)image->GetHeight());
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    if (!image || !image->PlvSurface())
        return InvalidParameter;
    return DrawImage(image, x, y, (REAL)image->GetWidth(), (REAL)image->GetHeight());
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height)
{
    if (!image || !image->PlvSurface())
        return InvalidParameter;
    return DrawImage(image, RectF(x, y, width, height), 0, 0, (REAL)image->GetWidth(),
                     (REAL)image->GetHeight(), UnitPixel);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit, const void*, void*, void*)
{
    if (!image || !image->PlvSurface() || srcwidth <= 0 || srcheight <= 0)
        return InvalidParameter;
    cairo_t* cr = Begin();
    if (!cr)
        return last_ == Ok ? GenericError : last_;
    // The clip is set before the transform, so the destination rectangle is read in target
    // coordinates.
    cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_clip(cr);
    cairo_translate(cr, dest.X, dest.Y);
    // Together these steps put source point (srcx, srcy) at the destination's corner. With dest.X
    // 10, dest.Width 200, srcx 50 and srcwidth 100, source x 75 lands at 10 + (75 - 50) * 2 = 60.
    cairo_scale(cr, dest.Width / srcwidth, dest.Height / srcheight);
    cairo_set_source_surface(cr, image->PlvSurface(), -srcx, -srcy);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             interpolation_ == InterpolationModeNearestNeighbor
                                 ? CAIRO_FILTER_NEAREST
                                 : CAIRO_FILTER_BILINEAR);
    // Repeating the edge pixels keeps bilinear scaling from mixing transparency into the image's
    // border.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    End(cr);
    return Ok;
}

}  // namespace Gdiplus
