/*
 * Draws frames and fills with pens and brushes made for one call and deleted before it returns, so
 * nothing is kept between calls. DrawDoubleFrame lays one RoundedRect over another, and the fill
 * brush it passes on stays the caller's.
 */
#include "listctrl/framedraw.h"

namespace {

void RoundedRect(HDC dc, const RECT& r, int corner, COLORREF colour, HBRUSH fill)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, fill ? (HGDIOBJ)fill : GetStockObject(NULL_BRUSH));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
    // The old objects go back first, because a pen must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

}  // namespace

void DrawDoubleFrame(HDC dc, const RECT& r, COLORREF outer, COLORREF inner, HBRUSH fill)
{
    RoundedRect(dc, r, 5, outer, fill);
    RECT in = r;
    InflateRect(&in, -1, -1);
    RoundedRect(dc, in, 2, inner, fill);
}

void FillVerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // GradientFill takes 16-bit channels, so each 8-bit value moves to the high byte: 255 becomes
    // 0xFF00.
    TRIVERTEX v[2] = {{r.left, r.top, (COLOR16)(GetRValue(top) << 8),
                       (COLOR16)(GetGValue(top) << 8), (COLOR16)(GetBValue(top) << 8), 0},
                      {r.right, r.bottom, (COLOR16)(GetRValue(bottom) << 8),
                       (COLOR16)(GetGValue(bottom) << 8), (COLOR16)(GetBValue(bottom) << 8), 0}};
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}
