// The Boost.Geometry types of area outlines and the interior point of a polygon with holes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>

// Rings run counter-clockwise and repeat their first point at the end.
typedef boost::geometry::model::d2::point_xy<double> LoopPoint;
// Rings grow at their back only, so their points lie in one block.
typedef boost::geometry::model::polygon<LoopPoint, false, true, std::vector, std::vector>
    LoopPolygon;
typedef LoopPolygon::ring_type LoopRing;
typedef boost::geometry::model::box<LoopPoint> LoopBox;
typedef boost::geometry::model::segment<LoopPoint> LoopSegment;

// A point strictly inside `outer` and outside every ring of `holes` (even-odd over all rings).
// `preferred` is kept when it qualifies; otherwise the point is the middle of the widest
// inside stretch of a horizontal line through the middle of the outline's height, the line
// being moved off every vertex so that crossings pair up. Returns false, leaving `result`
// unchanged, when the rings enclose nothing.
bool FindInsidePoint(const LoopRing& outer, const std::vector<const LoopRing*>& holes,
                     const LoopPoint& preferred, LoopPoint& result);

// Even-odd containment over all given rings, boundary counted as outside.
bool IsStrictlyInsideRings(const LoopRing& outer, const std::vector<const LoopRing*>& holes,
                           const LoopPoint& point);

// The edges of a closed ring grouped into columns of x, so that the containment of a point
// reads only the edges whose x-range comes near the point's x. The answer is the one
// Boost.Geometry's winding test gives for the whole ring (that test counts only edges which
// the vertical through the point meets, and an edge is listed in every column its x-range,
// widened well beyond the test's equality tolerance, reaches): a ring read for many points,
// as the outlines the outline pass asks about, costs a column instead of its every edge. The
// ring must neither change nor move while the columns are in use.
class RingEdgeColumns {
public:
    explicit RingEdgeColumns(const LoopRing& ring);

    // 1 strictly inside the ring, 0 on its boundary, -1 outside, as the winding test of the
    // whole ring answers.
    int Locate(const LoopPoint& point) const;

private:
    const LoopRing& m_Ring;
    double m_MinX = 0.0;
    double m_MaxX = 0.0;
    double m_Margin = 0.0;
    double m_ColumnWidth = 0.0;
    std::vector<uint32_t> m_ColumnStarts;  // by column, and one past the last: into m_Edges
    std::vector<uint32_t> m_Edges;         // the first point of each listed edge, by column

    size_t ColumnOf(double x) const;
};
