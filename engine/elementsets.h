// Element sets: the partition of the run's element list into groups of elements that may touch
// one another, so that every later stage works on one small group at a time.
#pragma once

#include <deque>
#include <list>

#include <boost/container/flat_set.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "engine/element.h"
#include "engine/segmenttree.h"

// Orders list positions by their element's m_Id, so a set holds each element once and yields
// its elements in ascending id order.
struct ElementComparator2 {
    bool operator()(const ElementList::iterator& a, const ElementList::iterator& b) const
    {
        return (*a)->m_Id < (*b)->m_Id;
    }
    bool operator()(const ElementList::const_iterator& a,
                    const ElementList::const_iterator& b) const
    {
        return (*a)->m_Id < (*b)->m_Id;
    }
};

// Positions of elements that may touch one another; refers to elements, owns none. One block
// per set: a set of the whole plan holds a hundred thousand positions, which a node apiece
// would take from the heap one by one and give back one by one.
typedef boost::container::flat_set<ElementList::iterator, ElementComparator2> ElementSet;
typedef std::list<ElementSet> ElementSetList;

// The final box of every set grown from a seed, as a counter-clockwise closed polygon.
typedef boost::geometry::model::polygon<SegmentPoint, false, true, std::deque, std::deque>
    OutlinePolygon;
typedef std::deque<OutlinePolygon> OutlineList;

// Point elements by their point; the value's second member indexes a deque of list positions.
typedef std::pair<SegmentPoint, std::size_t> PointTreeValue;
typedef boost::geometry::index::rtree<PointTreeValue, boost::geometry::index::rstar<16, 4, 4, 32>>
    PointTree;
typedef std::deque<ElementList::iterator> PointPositionDeque;

// True when the first element's box, grown by m_ElementalFuzz, has the smaller area.
bool CompareByAbsoluteArea(const CMrvElement* a, const CMrvElement* b);
struct AbsoluteAreaLess {
    bool operator()(const CMrvElement* a, const CMrvElement* b) const
    {
        return CompareByAbsoluteArea(a, b);
    }
};
// Sorts the list stably by CompareByAbsoluteArea, as the list's own sort with AbsoluteAreaLess
// would; entries are relinked, so positions held elsewhere stay valid.
void SortByAbsoluteArea(ElementList& list);

// Invalid and geometry-less elements are freed first, so every set holds cleanable elements.
// Then the list is sorted by CompareByAbsoluteArea and cut into sets grown from seeds; every
// element ends in exactly one set (a curve without segments in a set of its own), point
// elements that lie inside no set's box in one last set. Appends the sets to `sets` and the
// seeded sets' boxes to `outlines`. 100.
int PartitionElementSets(ElementList& mainList, ElementSetList& sets, OutlineList& outlines);
// The same for a caller that needs no boxes.
int PartitionElementSets(ElementList& mainList, ElementSetList& sets);

// Inserts into the set every point element of the tree whose point lies strictly inside `box`
// and removes those values from the tree.
void CollectPointsInBox(PointTree& tree, const PointPositionDeque& positions, const SegmentBox& box,
                        ElementSet& set);
