// The shape of a region as GDI keeps it: bands of rows, each a sorted list of disjoint pixel
// spans. Rectangles, rounded rectangles and polygons become bands; regions combine band by band.
#pragma once

#include "windows/wintypes.h"

#include <utility>
#include <vector>

namespace plv::gdi {

struct RegionBand {
    int top = 0;                             // first row
    int bottom = 0;                          // one past the last row
    std::vector<std::pair<int, int>> spans;  // [left, right) in ascending order
};

using RegionShape = std::vector<RegionBand>;

RegionShape RectShape(const RECT& r);
// Pixels whose centres lie inside; alternate filling, or winding (fillMode 2).
RegionShape PolygonShape(const POINT* points, int count, int fillMode);
// A rectangle whose corners are quarter ellipses of the given width and height.
RegionShape RoundRectShape(const RECT& r, int width, int height);
// RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF of two shapes.
RegionShape CombineShapes(const RegionShape& a, const RegionShape& b, int mode);
void OffsetShape(RegionShape& shape, int dx, int dy);

RECT ShapeBox(const RegionShape& shape);
bool ShapeContains(const RegionShape& shape, int x, int y);
// NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
int ShapeKind(const RegionShape& shape);
// The shape as rectangles, a band's spans each.
std::vector<RECT> ShapeRects(const RegionShape& shape);

}  // namespace plv::gdi
