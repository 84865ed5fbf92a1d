// The Boost.Geometry types of area outlines and the interior point of a polygon with holes.
#pragma once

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
