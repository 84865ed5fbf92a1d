// Fonts: every face name maps to the bundled typeface; weights of 600 and more take its bold
// cut. Glyph outlines are not hinted and metrics are rounded to whole pixels, so extents and
// pixels do not depend on the machine.
#include "windows/gdiinternal.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

namespace plv::gdi {

// Loads two font faces from memory once and builds cairo scaled fonts from them on request.
// CreateScaledFont picks a face, sizes it through EmSizeFor, and hands back a font that
// ComputeMetrics and MeasureUtf8 then query. Those three take one mutex around their cairo work,
// while EmSizeFor and ToUtf8 take none. A face that failed to load stays null, which turns into a
// null scaled font and then into zero metrics and widths.
const unsigned char* FontData(bool bold, size_t& size);

namespace {

struct Faces {
    FT_Library library = nullptr;
    FT_Face ft[2] = {nullptr, nullptr};
    cairo_font_face_t* face[2] = {nullptr, nullptr};
};

// The function-local static runs the loader exactly once, even when several threads arrive
// together. The object is never freed, so the faces stay valid until the process ends.
Faces& TheFaces()
{
    static Faces* f = [] {
        auto* faces = new Faces;
        if (FT_Init_FreeType(&faces->library) != 0)
            return faces;
        for (int bold = 0; bold < 2; ++bold) {
            size_t size = 0;
            const unsigned char* data = FontData(bold != 0, size);
            // FreeType does not copy the buffer, so the bytes from FontData must stay in place as
            // long as the face lives. A failure skips only this cut.
            if (FT_New_Memory_Face(faces->library, data, (FT_Long)size, 0, &faces->ft[bold]) != 0)
                continue;
            faces->face[bold] = cairo_ft_font_face_create_for_ft_face(faces->ft[bold], 0);
        }
        return faces;
    }();
    return *f;
}

std::mutex g_fontMutex;

}  // namespace

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = (uint32_t)wc;
        // Surrogate values have no valid UTF-8 form, so each becomes the replacement character
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The pixel size of the em square for a LOGFONT height: a negative height is the character
// height (the em), a positive one the cell height (ascender to descender), 0 the default.
double EmSizeFor(const LOGFONTW& lf)
{
    Faces& f = TheFaces();
    FT_Face face = f.ft[lf.lfWeight >= FW_SEMIBOLD ? 1 : 0];
    if (lf.lfHeight < 0)
        return -lf.lfHeight;
    if (lf.lfHeight == 0)
        return 12.0;
    if (!face)
        return lf.lfHeight;
    // The descender is negative in font units, so subtracting it adds its depth. With ascender
    // 1900, descender -500 and 2000 units per em, a height of 24 gives an em of 20.
    double cell = (double)(face->ascender - face->descender);
    return lf.lfHeight * (double)face->units_per_EM / cell;
}

cairo_scaled_font_t* CreateScaledFont(const LOGFONTW& lf)
{
    std::lock_guard<std::mutex> g(g_fontMutex);
    Faces& f = TheFaces();
    cairo_font_face_t* face = f.face[lf.lfWeight >= FW_SEMIBOLD ? 1 : 0];
    if (!face)
        return nullptr;
    // EmSizeFor runs while the mutex is held. It must not lock g_fontMutex itself, because
    // std::mutex is not recursive.
    double em = EmSizeFor(lf);
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, em, em);
    if (lf.lfItalic) {
        cairo_matrix_t skew;
        // Cairo's y axis points down, so the negative factor moves points above the baseline to
        // the right. At an em of 20, a point 20 above the baseline shifts by 4.
        cairo_matrix_init(&skew, 1, 0, -0.2, 1, 0, 0);
        cairo_matrix_multiply(&fontMatrix, &skew, &fontMatrix);
    }
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    return sf;
}

FontMetrics ComputeMetrics(cairo_scaled_font_t* sf, const LOGFONTW& lf)
{
    FontMetrics m{};
    if (!sf)
        return m;
    std::lock_guard<std::mutex> g(g_fontMutex);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(sf, &fe);
    m.ascent = (int)std::lround(fe.ascent);
    m.descent = (int)std::lround(fe.descent);
    // Summing the rounded parts keeps height equal to ascent plus descent exactly.
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - (int)std::lround(EmSizeFor(lf)));
    m.maxCharWidth = (int)std::lround(fe.max_x_advance);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(sf, "x", &te);
    m.aveCharWidth = (int)std::lround(te.x_advance);
    return m;
}

int MeasureUtf8(cairo_scaled_font_t* sf, const std::string& utf8)
{
    if (!sf || utf8.empty())
        return 0;
    std::lock_guard<std::mutex> g(g_fontMutex);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(sf, utf8.c_str(), &te);
    // The advance is used rather than the inked width, so trailing spaces count.
    return (int)std::lround(te.x_advance);
}

}  // namespace plv::gdi
