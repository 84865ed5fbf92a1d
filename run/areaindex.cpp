/*
 * Finds the area under a point in two steps: the R-tree narrows the candidates by envelope, then
 * the exact polygon test decides. Tree entries carry positions in the reference table, so that
 * table may grow at its end but must not lose or reorder elements while the index is in use. The
 * stored list iterators must stay valid just as long.
 */
#include "run/areaindex.h"

#include <boost/geometry/algorithms/within.hpp>

#include <iterator>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

void BuildAreaIndex(ClosedLoopList& areas, AreaRefs& refs, AreaIndex& index)
{
    refs.clear();
    std::vector<AreaIndexEntry> entries;
    for (ClosedLoopList::iterator area = areas.begin(); area != areas.end(); ++area) {
        refs.push_back(area);
        entries.emplace_back(area->m_Envelope, refs.size() - 1);
    }
    // The packing constructor loads the tree in one pass instead of one insertion per area.
    AreaIndex packed(entries.begin(), entries.end());
    index = std::move(packed);
}

void AddAreaToIndex(ClosedLoopList::iterator area, AreaRefs& refs, AreaIndex& index)
{
    refs.push_back(area);
    // The position is read after the push, so it is that of the new reference.
    index.insert(AreaIndexEntry(area->m_Envelope, refs.size() - 1));
}

ClosedLoopList::iterator FindAreaAt(const AreaIndex& index, const AreaRefs& refs,
                                    const LoopPoint& point, double tolerance,
                                    ClosedLoopList::iterator none)
{
    // The tolerance widens the envelope search alone; the polygon test below still uses the exact
    // point.
    const LoopBox query(LoopPoint(point.x() - tolerance, point.y() - tolerance),
                        LoopPoint(point.x() + tolerance, point.y() + tolerance));
    ClosedLoopList::iterator found = none;
    for (auto entry = index.qbegin(bgi::intersects(query)); entry != index.qend(); ++entry) {
        const ClosedLoopList::iterator area =
            boost::any_cast<ClosedLoopList::iterator>(refs.at(entry->second));
        if (!bg::within(point, area->m_Polygon))
            continue;
        // Nested areas all hold the point; the innermost, the smallest, is the one meant.
        if (found == none || area->m_Area < found->m_Area)
            found = area;
    }
    return found;
}
