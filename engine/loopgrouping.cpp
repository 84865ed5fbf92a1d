#include "engine/loopgrouping.h"

#include <exception>
#include <iterator>
#include <utility>
#include <vector>

#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "shell/mrvexception.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// (envelope, position in the list's order) of one outline.
typedef std::pair<LoopBox, size_t> EnvelopeValue;
typedef bgi::rtree<EnvelopeValue, bgi::quadratic<16, 4>> EnvelopeIndex;

// Outlines that cannot be compared (an empty or broken ring) stay apart: each then stands for
// itself, and no outline is lost from the result.
bool OutlinesMeet(const CMrvClosedLoop& a, const CMrvClosedLoop& b)
{
    if (a.m_Polygon.outer().empty() || b.m_Polygon.outer().empty())
        return false;
    try {
        return !bg::disjoint(a.m_Polygon, b.m_Polygon);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int GroupOverlappingLoops(ClosedLoopList& loops, LoopPositionDeque& representatives)
{
    if (loops.empty())
        return RESULT_EMPTY;
    if (loops.size() > 1)
        loops.sort(
            [](const CMrvClosedLoop& a, const CMrvClosedLoop& b) { return a.m_Area > b.m_Area; });

    std::vector<ClosedLoopList::iterator> order;
    std::vector<EnvelopeValue> values;
    order.reserve(loops.size());
    values.reserve(loops.size());
    for (ClosedLoopList::iterator it = loops.begin(); it != loops.end(); ++it) {
        values.emplace_back(it->m_Envelope, order.size());
        order.push_back(it);
    }
    EnvelopeIndex index(values.begin(), values.end());

    // The claimed marks are kept here rather than in the objects' fill marks, which belong to
    // the results list.
    std::vector<bool> claimed(order.size(), false);
    std::vector<EnvelopeValue> hits;
    for (size_t w = 0; w < order.size() && !index.empty(); ++w) {
        if (claimed[w])
            continue;
        const CMrvClosedLoop& representative = *order[w];
        representatives.push_back(order[w]);
        claimed[w] = true;
        std::vector<EnvelopeValue> taken{values[w]};
        hits.clear();
        index.query(bgi::intersects(representative.m_Envelope), std::back_inserter(hits));
        for (const EnvelopeValue& hit : hits) {
            if (hit.second == w || claimed[hit.second])
                continue;
            if (OutlinesMeet(representative, *order[hit.second])) {
                claimed[hit.second] = true;
                taken.push_back(hit);
            }
        }
        index.remove(taken.begin(), taken.end());
    }
    return RESULT_DONE;
}
