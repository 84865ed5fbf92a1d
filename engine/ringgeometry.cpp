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

namespace {

typedef bg::strategy::within::cartesian_winding<LoopPoint, LoopPoint> RingWinding;

// Far beyond the relative equality tolerance the winding test applies to x coordinates, so
// that an edge outside the widened range of a column cannot meet a point of that column.
double EdgeMargin(double maxAbsX)
{
    return 1e-9 * std::max(1.0, maxAbsX);
}

}  // namespace

RingEdgeColumns::RingEdgeColumns(const LoopRing& ring) : m_Ring(ring)
{
    // A ring too short to enclose anything, or one with a coordinate that is not finite,
    // keeps no columns: every question reads the whole ring.
    if (ring.size() < 4)
        return;
    double minX = ring.front().x(), maxX = minX;
    for (const LoopPoint& p : ring) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return;
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
    }
    const size_t edges = ring.size() - 1;
    m_MinX = minX;
    m_MaxX = maxX;
    m_Margin = EdgeMargin(std::max(std::fabs(minX), std::fabs(maxX)));
    // About two edges to a column: a column is read at every question.
    const size_t columns = std::max<size_t>(1, std::min<size_t>(edges / 2, size_t(1) << 16));
    m_ColumnWidth = maxX > minX ? (maxX - minX) / static_cast<double>(columns) : 0.0;
    m_ColumnStarts.assign(columns + 1, 0);
    const auto span = [&](size_t i, size_t& first, size_t& last) {
        const double a = ring[i].x(), b = ring[i + 1].x();
        first = ColumnOf(std::min(a, b) - m_Margin);
        last = ColumnOf(std::max(a, b) + m_Margin);
    };
    for (size_t i = 0; i < edges; ++i) {
        size_t first = 0, last = 0;
        span(i, first, last);
        for (size_t c = first; c <= last; ++c)
            ++m_ColumnStarts[c + 1];
    }
    for (size_t c = 0; c < columns; ++c)
        m_ColumnStarts[c + 1] += m_ColumnStarts[c];
    m_Edges.resize(m_ColumnStarts[columns]);
    std::vector<uint32_t> fill(m_ColumnStarts.begin(), m_ColumnStarts.end() - 1);
    for (size_t i = 0; i < edges; ++i) {
        size_t first = 0, last = 0;
        span(i, first, last);
        for (size_t c = first; c <= last; ++c)
            m_Edges[fill[c]++] = static_cast<uint32_t>(i);
    }
}

size_t RingEdgeColumns::ColumnOf(double x) const
{
    // Monotonic in x under rounding, so an edge whose widened range holds a point is listed
    // in that point's column.
    const size_t columns = m_ColumnStarts.size() - 1;
    if (!(m_ColumnWidth > 0.0))
        return 0;
    const double at = std::floor((x - m_MinX) / m_ColumnWidth);
    if (!(at > 0.0))
        return 0;
    return at >= static_cast<double>(columns - 1) ? columns - 1 : static_cast<size_t>(at);
}

int RingEdgeColumns::Locate(const LoopPoint& point) const
{
    const LoopRing& ring = m_Ring;
    if (ring.size() < 4)
        return -1;
    // The winding test reads the counter-clockwise ring backwards: each edge from its later
    // point to its earlier one.
    RingWinding::state_type state;
    if (m_ColumnStarts.empty() || !std::isfinite(point.x())) {
        for (size_t i = ring.size() - 1; i > 0; --i)
            if (!RingWinding::apply(point, ring[i], ring[i - 1], state))
                break;
        return RingWinding::result(state);
    }
    if (point.x() < m_MinX - m_Margin || point.x() > m_MaxX + m_Margin)
        return -1;
    const size_t column = ColumnOf(point.x());
    for (uint32_t k = m_ColumnStarts[column]; k < m_ColumnStarts[column + 1]; ++k) {
        const size_t i = m_Edges[k];
        if (!RingWinding::apply(point, ring[i + 1], ring[i], state))
            break;
    }
    return RingWinding::result(state);
}
