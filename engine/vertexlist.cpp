/*
 * Measures closed outlines whose segments are straight or circular arcs given by a bulge. The two
 * list functions walk the vertices once, pair each with its successor and the last with the first,
 * and add up what the segment functions return for each pair. Nothing is kept between calls, and
 * an empty list measures 0.
 */
#include "engine/vertexlist.h"

#include <cmath>

double BulgeOfSweep(double sweep)
{
    return std::tan(sweep / 4.0);
}

namespace {

// Included angle of a bulged segment, signed like the bulge.
double SweepOfBulge(double bulge)
{
    return 4.0 * std::atan(bulge);
}

}  // namespace

double BulgeSegmentArea(const AcGePoint2d& from, const AcGePoint2d& to, double bulge)
{
    if (bulge == 0.0)
        return 0.0;
    const double chord = from.distanceTo(to);
    const double sweep = std::fabs(SweepOfBulge(bulge));
    const double halfSine = std::sin(sweep / 2.0);
    if (chord == 0.0 || halfSine == 0.0)
        return 0.0;
    // Half the chord is the radius times the sine of half the sweep. Bulge 1 over a chord of 2
    // sweeps pi, so the radius is 1 and the segment's area pi / 2.
    const double radius = chord / (2.0 * halfSine);
    const double segment = radius * radius * (sweep - std::sin(sweep)) / 2.0;
    return bulge > 0.0 ? segment : -segment;
}

double BulgeSegmentLength(const AcGePoint2d& from, const AcGePoint2d& to, double bulge)
{
    const double chord = from.distanceTo(to);
    if (bulge == 0.0)
        return chord;
    const double sweep = std::fabs(SweepOfBulge(bulge));
    const double halfSine = std::sin(sweep / 2.0);
    if (halfSine == 0.0)
        return chord;
    return chord * sweep / (2.0 * halfSine);
}

double VertexListSignedArea(const VertexList& vertices)
{
    if (vertices.size() < 2 && (vertices.empty() || vertices.front().bulge == 0.0))
        return 0.0;
    // Measured from the first vertex, so that an outline far from the origin keeps its digits.
    const AcGePoint2d origin = VertexPoint(vertices.front());
    double twiceShoelace = 0.0;
    double arcs = 0.0;
    for (auto it = vertices.begin(); it != vertices.end(); ++it) {
        auto next = std::next(it);
        const AcGePoint2d from = VertexPoint(*it);
        const AcGePoint2d to = VertexPoint(next == vertices.end() ? vertices.front() : *next);
        const AcGeVector2d a = from - origin;
        const AcGeVector2d b = to - origin;
        // Twice the signed area of the triangle between the first vertex and this chord; the arcs'
        // share is summed apart because it is not doubled.
        twiceShoelace += a.crossProduct(b);
        arcs += BulgeSegmentArea(from, to, it->bulge);
    }
    return twiceShoelace / 2.0 + arcs;
}

double VertexListLength(const VertexList& vertices)
{
    double length = 0.0;
    for (auto it = vertices.begin(); it != vertices.end(); ++it) {
        auto next = std::next(it);
        const AcGePoint2d to = VertexPoint(next == vertices.end() ? vertices.front() : *next);
        length += BulgeSegmentLength(VertexPoint(*it), to, it->bulge);
    }
    return length;
}
