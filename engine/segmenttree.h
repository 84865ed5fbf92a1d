// Straight-segment approximations of curve elements and the R-trees that index them, so that
// "which elements come near this box?" is answered without comparing all pairs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <list>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/register/box.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/tuple/tuple.hpp>

#include "engine/element.h"
#include "engine/packedtree.h"

typedef boost::geometry::model::d2::point_xy<double> SegmentPoint;
typedef boost::geometry::model::segment<SegmentPoint> Segment;
typedef boost::geometry::model::box<SegmentPoint> SegmentBox;

// The box of a query of a segment tree: a SegmentBox that lets a segment well above or below it
// be told apart without the general segment and box test (below).
struct SegmentQueryBox {
    SegmentPoint m_Min;
    SegmentPoint m_Max;
};

BOOST_GEOMETRY_REGISTER_BOX(SegmentQueryBox, SegmentPoint, m_Min, m_Max)

namespace boost {
namespace geometry {
namespace index {
namespace detail {

// A query meets most of the segments it tests in leaves that merely come near its box. A segment
// whose ends both lie on one side of the box (above, below, left or right) by more than a few
// units in the last place of the numbers involved is answered "apart" by the general test too,
// whatever its rounding and tolerances make of the other extent: its tolerances reach one unit in
// the last place of the larger of 1 and the numbers compared, and a margin of several such units
// leaves every difference it takes on the far side. Such a segment is answered so here without
// the test. Every other segment goes to the test, so every answer is the one it gives.
template <>
struct spatial_predicate_intersects<Segment, SegmentQueryBox, segment_tag, box_tag> {
    // Whether both ends lie beyond the same side of [low, high] by more than the margin; never
    // for a number that is no number, an infinite one or an upside-down range.
    static bool Apart(double a, double b, double low, double high)
    {
        const double first = std::min(a, b);
        const double last = std::max(a, b);
        // Most segments a query tests reach into the range; they need no margin.
        if (!(low > last || first > high))
            return false;
        const double margin =
            1e-15 * (std::fabs(a) + std::fabs(b) + std::fabs(low) + std::fabs(high) + 1.0);
        return low <= high && (low - last > margin || first - high > margin);
    }

    template <typename Strategy>
    static bool apply(const Segment& segment, const SegmentQueryBox& box, const Strategy&)
    {
        if (Apart(segment.first.y(), segment.second.y(), box.m_Min.y(), box.m_Max.y()) ||
            Apart(segment.first.x(), segment.second.x(), box.m_Min.x(), box.m_Max.x()))
            return false;
        return geometry::intersects(segment, SegmentBox(box.m_Min, box.m_Max));
    }
};

}  // namespace detail
}  // namespace index
}  // namespace geometry
}  // namespace boost

// One element whose segments are indexed: its list position, and a holder that is empty while
// the element belongs to no set and holds the bool true once it does.
typedef boost::tuple<ElementList::iterator, boost::any> TraitsEntry;
typedef std::deque<TraitsEntry> TraitsDeque;

// A segment and the index, in the TraitsDeque, of the entry of the element it approximates.
// An index rather than an iterator: the deque grows while segments are made, which would
// invalidate iterators into it.
typedef std::pair<Segment, std::size_t> SegmentEntry;
typedef std::deque<SegmentEntry> SegmentEntryDeque;
typedef std::vector<SegmentEntry> SegmentEntryVector;

typedef boost::geometry::index::rtree<SegmentEntry, boost::geometry::index::quadratic<16, 4>,
                                      boost::geometry::index::indexable<SegmentEntry>,
                                      boost::geometry::index::equal_to<SegmentEntry>,
                                      CancelPollingAllocator<SegmentEntry>>
    SegmentTree;

// One tree per size class of the elements, in ascending class order.
typedef std::list<SegmentTree> MainTreeList;

// The element of a segment entry.
inline CMrvElement* SegmentElement(const TraitsDeque& traits, const SegmentEntry& entry)
{
    return *boost::get<0>(traits[entry.second]);
}

// Minimum chord counts: the partition into sets and the size-class trees.
const double PARTITION_ARC_CHORDS = 4.0;
const double PARTITION_CIRCLE_CHORDS = 8.0;
const double TREE_ARC_CHORDS = 6.0;
const double TREE_CIRCLE_CHORDS = 10.0;

// Appends the segments that approximate the element (at `position` in its list) to `entries`,
// each pointing to `traitsIndex`, and replaces the element's m_Extents by the bounding box of
// their end points when at least one was made. Arcs and circles get chords on a radius grown by
// half a chord's sagitta, so the chords straddle the curve; splines and ellipses get each chord
// together with a parallel copy beyond the curve's middle. 100.
int BuildElementSegments(ElementList::iterator position, SegmentEntryDeque& entries,
                         std::size_t traitsIndex, double& arcMinimum, double& circleMinimum);
int BuildElementSegments(ElementList::iterator position, SegmentEntryVector& entries,
                         std::size_t traitsIndex, double& arcMinimum, double& circleMinimum);

// For an arc or circle to which BuildElementSegments gives more than `most` chords: replaces
// the element's m_Extents by the very box BuildElementSegments would give it, without making
// the chords' entries, and returns true. False, with nothing changed, for any other element.
bool BuildLongCircularBox(CMrvElement& element, double arcMinimum, double circleMinimum,
                          std::size_t most);

// The segments of an arc, circle, spline or ellipse element, as BuildElementSegments makes them,
// appended to `segments`; the element is not changed. Nothing for other types.
void BuildCurvedSegments(const CMrvElement& element, double arcMinimum, double circleMinimum,
                         std::deque<Segment>& segments);

// The segments of a spline or ellipse element from its samples (a closed curve's chain is
// closed back to its start). 100.
int BuildCurveSegments(const CMrvElement& element, std::deque<Segment>& segments);

// Sorts the list by CompareByAbsoluteArea and indexes the segments of its non-point elements in
// one tree per size class (a class holds consecutive elements whose raw box area stays within
// 1.2 times that of its first element). 700 for an empty list, after the warning box shows
// "Error 35-76"; else 100.
int BuildTreeList(ElementList& list, MainTreeList& trees, TraitsDeque& traits);

// Box of an element's m_Extents, grown by `margin` on every side.
SegmentBox GrownExtentsBox(const CMrvElement& element, double margin);
