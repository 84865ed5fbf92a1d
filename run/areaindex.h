// The index of the pick mode over the found areas: a box R-tree of the areas' envelopes whose
// entries point into a table of area references, so that the hover monitor and the pick find
// the area under a point without testing every area.
#pragma once

#include "engine/closedloop.h"

#include <boost/any.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstddef>
#include <deque>
#include <utility>

// The envelope of an area and the position of its reference in AreaRefs.
typedef std::pair<LoopBox, std::size_t> AreaIndexEntry;
typedef boost::geometry::index::rtree<AreaIndexEntry, boost::geometry::index::quadratic<16, 4>>
    AreaIndex;
// One element per indexed area, holding its ClosedLoopList::iterator.
typedef std::deque<boost::any> AreaRefs;

// Replaces the references and the index by those of every area of the list, in list order;
// the index is loaded in bulk.
void BuildAreaIndex(ClosedLoopList& areas, AreaRefs& refs, AreaIndex& index);

// Adds one more area (a merged one) to the references and the index.
void AddAreaToIndex(ClosedLoopList::iterator area, AreaRefs& refs, AreaIndex& index);

// The area under a point of the working plane: of the areas whose outline holds the point
// strictly inside (a point on an outline is in none), the one with the smallest signed area;
// `none` when there is no such area. Only the areas whose envelopes meet the box of half-width
// `tolerance` around the point are tested.
ClosedLoopList::iterator FindAreaAt(const AreaIndex& index, const AreaRefs& refs,
                                    const LoopPoint& point, double tolerance,
                                    ClosedLoopList::iterator none);
