// Internal view of device contexts and GDI objects, shared by the GDI, GDI+ and window painting
// sources.
#pragma once

#include "windows/gdiapi.h"
#include "windows/gdiregion.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace plv::gdi {

// Where a device context draws: its surface, the device position of logical (0, 0), and the clip
// rectangle in surface pixels.
struct Target {
    cairo_surface_t* surface = nullptr;
    int ox = 0;
    int oy = 0;
    RECT clip{};
};

bool TargetOf(HDC dc, Target& target);
// A cairo context on the DC's surface, clipped and translated so that user space is logical
// coordinates. Null when the DC draws nowhere. The caller destroys it.
cairo_t* ContextOf(HDC dc);
cairo_surface_t* SurfaceOfBitmap(HBITMAP bitmap);
// Wraps a surface as a bitmap; the bitmap takes a reference of the surface.
HBITMAP BitmapFromSurface(cairo_surface_t* surface);
cairo_surface_t* NewSurface(int width, int height, COLORREF fill, BYTE alpha);

// Device contexts of windows.
HDC NewWindowDC(HWND hWnd, cairo_surface_t* surface, POINT origin, RECT clip);
HWND WindowOfDC(HDC dc);
void FreeWindowDC(HDC dc);

// Fonts.
struct FontMetrics {
    int height;
    int ascent;
    int descent;
    int internalLeading;
    int aveCharWidth;
    int maxCharWidth;
};
cairo_scaled_font_t* ScaledFontOf(HFONT font);
FontMetrics MetricsOf(HFONT font);
int TextWidth(HFONT font, const std::wstring& text);
HFONT DefaultGuiFont();
std::string ToUtf8(const std::wstring& text);

void SetSourceColor(cairo_t* cr, COLORREF color);

// The shape of a region; false when the handle is no region.
bool RegionShapeOf(HRGN region, RegionShape& shape);

// The text attributes of a DC.
struct TextState {
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    POINT current{0, 0};
};
bool TextStateOf(HDC dc, TextState& state);
void SetCurrentPosition(HDC dc, POINT p);

}  // namespace plv::gdi
