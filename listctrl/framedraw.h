// The shapes of the list's look that the list, its title tip and its cells share: the frame of
// two rounded rectangles and the vertical gradient inside it.
#pragma once

#include "windows/win.h"

// An outer rounded rectangle (corner 5) in the outer colour and, one pixel further in, a rounded
// rectangle (corner 2) in the inner colour, both filled with the brush (null: not filled).
void DrawDoubleFrame(HDC dc, const RECT& r, COLORREF outer, COLORREF inner, HBRUSH fill);
// A vertical gradient from the top colour to the bottom colour over the rectangle.
void FillVerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom);
void FillSolid(HDC dc, const RECT& r, COLORREF colour);
void FrameSolid(HDC dc, const RECT& r, COLORREF colour);
