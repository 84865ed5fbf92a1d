// Region shapes in bands of spans, and their combination.
#include "windows/gdiregion.h"

#include "windows/gdiapi.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace plv::gdi {

namespace {

using Spans = std::vector<std::pair<int, int>>;

// Adds a band below the shape, joined with the band above when it continues it exactly.
void AppendBand(RegionShape& shape, int top, int bottom, Spans spans)
{
    // Dropping empty bands here means every stored band has at least one span, which ShapeBox
    // relies on when it calls front and back.
    if (top >= bottom || spans.empty())
        return;
    // Merging keeps a shape in its shortest form. ShapeKind depends on this: a rectangle built row
    // by row must end up as a single band.
    if (!shape.empty() && shape.back().bottom == top && shape.back().spans == spans) {
        shape.back().bottom = bottom;
        return;
    }
    shape.push_back(RegionBand{top, bottom, std::move(spans)});
}

const Spans* SpansAt(const RegionShape& shape, int y)
{
    // Bands and spans are half-open, so a point on the bottom or right edge lies outside.
    for (const RegionBand& b : shape)
        if (y >= b.top && y < b.bottom)
            return &b.spans;
    return nullptr;
}

bool Inside(const Spans* spans, int x)
{
    if (!spans)
        return false;
    for (auto& [l, r] : *spans)
        if (x >= l && x < r)
            return true;
    return false;
}

// Each named mode gives false when both inputs are false, as does the default, which keeps the
// first shape. CombineSpans needs this to close its last span.
bool Keep(bool a, bool b, int mode)
{
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    case RGN_DIFF:
        return a && !b;
    default:
        return a;
    }
}

// Combines two span lists by walking their edges.
Spans CombineSpans(const Spans* a, const Spans* b, int mode)
{
    // Membership can change only at an edge, so testing each edge once, in ascending order, is
    // enough. For [0,10) minus [4,6) the edges 0, 4, 6 and 10 test in, out, in, out, giving [0,4)
    // and [6,10). The last edge is outside both lists, so no span is left open.
    std::set<int> edges;
    for (const Spans* s : {a, b})
        if (s)
            for (auto& [l, r] : *s) {
                edges.insert(l);
                edges.insert(r);
            }
    Spans out;
    int start = 0;
    bool open = false;
    for (int x : edges) {
        bool in = Keep(Inside(a, x), Inside(b, x), mode);
        if (in && !open) {
            start = x;
            open = true;
        } else if (!in && open) {
            out.emplace_back(start, x);
            open = false;
        }
    }
    return out;
}

}  // namespace

RegionShape RectShape(const RECT& r)
{
    RegionShape shape;
    // Swapped corners are put in order first; a rectangle without width or height yields an empty
    // shape.
    int l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
    int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    if (l < rt)
        AppendBand(shape, t, b, Spans{{l, rt}});
    return shape;
}

RegionShape PolygonShape(const POINT* points, int count, int fillMode)
{
    RegionShape shape;
    if (!points || count < 3)
        return shape;
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, (int)points[i].y);
        bottom = std::max(bottom, (int)points[i].y);
    }
    for (int y = top; y < bottom; ++y) {
        // Rows are sampled at pixel centres. Vertices have whole coordinates, so the scan line
        // never passes exactly through one and no crossing is counted twice.
        double cy = y + 0.5;
        std::vector<std::pair<double, int>> crossings;  // x and direction
        for (int i = 0; i < count; ++i) {
            // The modulo joins the last point to the first, so callers need not repeat the
            // starting point.
            POINT a = points[i], b = points[(i + 1) % count];
            if (a.y == b.y)
                continue;
            bool up = a.y > b.y;
            double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            if (cy < y0 || cy >= y1)
                continue;
            double x = a.x + (cy - a.y) * (double)(b.x - a.x) / (double)(b.y - a.y);
            crossings.emplace_back(x, up ? -1 : 1);
        }
        std::sort(crossings.begin(), crossings.end());
        Spans spans;
        int winding = 0;
        for (size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += crossings[k].second;
            // Mode 2 fills wherever the signed crossings do not cancel out; any other value fills
            // between alternate pairs of crossings.
            bool in = fillMode == 2 ? winding != 0 : (k % 2) == 0;
            if (!in)
                continue;
            // Rounding up after subtracting a half selects the pixels whose centres lie between
            // the crossings. For the triangle (0,0), (4,0), (0,4), row 0 crosses at 0 and 3.5,
            // giving the span [0,3); the centre at 3.5 falls on the excluded right end.
            int l = (int)std::ceil(crossings[k].first - 0.5);
            int r = (int)std::ceil(crossings[k + 1].first - 0.5);
            if (l >= r)
                continue;
            // Touching or overlapping intervals are joined, so the spans of a band stay sorted and
            // separate.
            if (!spans.empty() && spans.back().second >= l)
                spans.back().second = std::max(spans.back().second, r);
            else
                spans.emplace_back(l, r);
        }
        AppendBand(shape, y, y + 1, spans);
    }
    return shape;
}

RegionShape RoundRectShape(const RECT& r, int width, int height)
{
    RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
           std::max(r.top, r.bottom)};
    // The corner ellipse is limited to the rectangle's size, so opposite corners can meet but not
    // overlap. A size of zero or less falls back to a plain rectangle.
    double rx = std::min(width, (int)(n.right - n.left)) / 2.0;
    double ry = std::min(height, (int)(n.bottom - n.top)) / 2.0;
    if (rx <= 0 || ry <= 0)
        return RectShape(n);
    RegionShape shape;
    for (int y = n.top; y < n.bottom; ++y) {
        double cy = y + 0.5;
        double dy = 0;
        if (cy < n.top + ry)
            dy = n.top + ry - cy;
        else if (cy > n.bottom - ry)
            dy = cy - (n.bottom - ry);
        // The ellipse equation gives the inset for the row's distance from the corner centre;
        // straight rows have a distance of 0 and no inset. In a 10 by 10 rectangle with 4 by 4
        // corners, row 0 has distance 1.5 and inset 0.68, rounded to 1, giving [1,9). Row 1 rounds
        // to 0 and spans the full width.
        double inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
        int l = n.left + (int)std::lround(inset), rt = n.right - (int)std::lround(inset);
        if (l < rt)
            AppendBand(shape, y, y + 1, Spans{{l, rt}});
    }
    return shape;
}

RegionShape CombineShapes(const RegionShape& a, const RegionShape& b, int mode)
{
    // Between two neighbouring band edges neither shape changes, so sampling the upper row of each
    // strip covers the whole strip. Strips where nothing remains are discarded by AppendBand,
    // which also rejoins equal neighbours.
    std::set<int> rows;
    for (const RegionShape* s : {&a, &b})
        for (const RegionBand& band : *s) {
            rows.insert(band.top);
            rows.insert(band.bottom);
        }
    RegionShape out;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        auto next = std::next(it);
        if (next == rows.end())
            break;
        AppendBand(out, *it, *next, CombineSpans(SpansAt(a, *it), SpansAt(b, *it), mode));
    }
    return out;
}

// Moves every edge by the same amount, so band order and span order hold and no merging is needed.
void OffsetShape(RegionShape& shape, int dx, int dy)
{
    for (RegionBand& b : shape) {
        b.top += dy;
        b.bottom += dy;
        for (auto& [l, r] : b.spans) {
            l += dx;
            r += dx;
        }
    }
}

RECT ShapeBox(const RegionShape& shape)
{
    if (shape.empty())
        return RECT{0, 0, 0, 0};
    // Bands run from top to bottom, so the first and last give the vertical extent. Left and right
    // can be widest in any band and need the loop.
    RECT box{shape.front().spans.front().first, shape.front().top,
             shape.front().spans.back().second, shape.back().bottom};
    for (const RegionBand& b : shape) {
        box.left = std::min(box.left, (LONG)b.spans.front().first);
        box.right = std::max(box.right, (LONG)b.spans.back().second);
    }
    return box;
}

bool ShapeContains(const RegionShape& shape, int x, int y)
{
    return Inside(SpansAt(shape, y), x);
}

int ShapeKind(const RegionShape& shape)
{
    if (shape.empty())
        return NULLREGION;
    return shape.size() == 1 && shape.front().spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Emits one rectangle per span, ordered from top to bottom and left to right, without overlaps.
std::vector<RECT> ShapeRects(const RegionShape& shape)
{
    std::vector<RECT> rects;
    for (const RegionBand& b : shape)
        for (auto& [l, r] : b.spans)
            rects.push_back(RECT{l, b.top, r, b.bottom});
    return rects;
}

}  // namespace plv::gdi
