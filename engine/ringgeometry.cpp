#include "engine/ringgeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/within.hpp>

namespace bg = boost::geometry;

namespace {

// Every ring that bounds the region, outer first.
std::vector<const LoopRing*> AllRings(const LoopRing& outer,
                                      const std::vector<const LoopRing*>& holes)
{
    std::vector<const LoopRing*> rings;
    rings.reserve(holes.size() + 1);
    rings.push_back(&outer);
    for (const LoopRing* hole : holes)
        if (hole != nullptr)
            rings.push_back(hole);
    return rings;
}

// A height that passes through no vertex: the middle between the two distinct vertex heights
// nearest below and above the middle of the outer ring's height, so that each edge the line
// meets is crossed once and the crossings pair up into inside stretches.
bool ChooseScanHeight(const std::vector<const LoopRing*>& rings, double& scanY)
{
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -minY;
    for (const LoopPoint& p : *rings.front()) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    if (!(minY < maxY))
        return false;
    const double middle = (minY + maxY) / 2.0;
    double below = minY;
    double above = maxY;
    for (const LoopRing* ring : rings) {
        for (const LoopPoint& p : *ring) {
            if (p.y() <= middle && p.y() > below)
                below = p.y();
            if (p.y() > middle && p.y() < above)
                above = p.y();
        }
    }
    scanY = (below + above) / 2.0;
    return below < scanY && scanY < above;
}

}  // namespace

bool IsStrictlyInsideRings(const LoopRing& outer, const std::vector<const LoopRing*>& holes,
                           const LoopPoint& point)
{
    if (!bg::within(point, outer))
        return false;
    for (const LoopRing* hole : holes)
        if (hole != nullptr && bg::covered_by(point, *hole))
            return false;
    return true;
}

bool FindInsidePoint(const LoopRing& outer, const std::vector<const LoopRing*>& holes,
                     const LoopPoint& preferred, LoopPoint& result)
{
    if (outer.size() < 3)
        return false;
    if (std::isfinite(preferred.x()) && std::isfinite(preferred.y()) &&
        IsStrictlyInsideRings(outer, holes, preferred)) {
        result = preferred;
        return true;
    }
    const std::vector<const LoopRing*> rings = AllRings(outer, holes);
    double scanY = 0.0;
    if (!ChooseScanHeight(rings, scanY))
        return false;

    std::vector<double> crossings;
    for (const LoopRing* ring : rings) {
        for (size_t i = 0; i + 1 < ring->size(); ++i) {
            const LoopPoint& a = (*ring)[i];
            const LoopPoint& b = (*ring)[i + 1];
            if ((a.y() > scanY) == (b.y() > scanY))
                continue;
            crossings.push_back(a.x() + (scanY - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
    }
    std::sort(crossings.begin(), crossings.end());
    double widest = 0.0;
    bool found = false;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const double width = crossings[i + 1] - crossings[i];
        if (width > widest) {
            widest = width;
            result = LoopPoint((crossings[i] + crossings[i + 1]) / 2.0, scanY);
            found = true;
        }
    }
    return found;
}
