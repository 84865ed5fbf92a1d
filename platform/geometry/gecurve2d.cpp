/*
 * Finds the closest pair of points between two plane curves and tests a curve for straightness.
 * Both start from points sampled at equal parameter steps. The pair search then leans on the
 * single-point closestPointTo of each curve, while the straightness test needs only the samples.
 */
#include "geometry/gecurve2d.h"

#include "geometry/gecurvebaseimpl.h"

#include <algorithm>
#include <cmath>

template class AcGeCurveBase<AcGeCurve2d, gedim_detail::Dim2>;

AcGePoint2d AcGeCurve2d::closestPointTo(const AcGeCurve2d& other, AcGePoint2d& pntOnOtherCrv,
                                        const AcGeTol& tol) const
{
    // Alternating projection from the best of a coarse grid of sample pairs; each projection is
    // a global closest-point search, so the pair can only get closer.
    AcGePoint2dArray mine, theirs;
    getSamplePoints(65, mine);
    other.getSamplePoints(65, theirs);
    double best = -1.0;
    AcGePoint2d a, b;
    // Seeding from the samples of both curves gives the refinement two chances to start near the
    // true pair.
    for (const AcGePoint2d& p : mine) {
        const AcGePoint2d q = other.closestPointTo(p, tol);
        const double d = p.distanceTo(q);
        if (best < 0.0 || d < best) {
            best = d;
            a = p;
            b = q;
        }
    }
    for (const AcGePoint2d& q : theirs) {
        const AcGePoint2d p = closestPointTo(q, tol);
        const double d = p.distanceTo(q);
        if (d < best) {
            best = d;
            a = p;
            b = q;
        }
    }
    for (int it = 0; it < 100; ++it) {
        const AcGePoint2d na = closestPointTo(b, tol);
        const AcGePoint2d nb = other.closestPointTo(na, tol);
        const double d = na.distanceTo(nb);
        // Stops once a round gains almost nothing: at a distance of 250 the threshold is 2.5e-13,
        // and below 1 it stays at 1e-15. A last tiny gain is still kept.
        if (d >= best - 1.0e-15 * std::max(1.0, best)) {
            if (d < best) {
                a = na;
                b = nb;
            }
            break;
        }
        best = d;
        a = na;
        b = nb;
    }
    pntOnOtherCrv = b;
    return a;
}

bool AcGeCurve2d::isLinear(const AcGeTol& tol) const
{
    AcGePoint2dArray pts;
    getSamplePoints(33, pts);
    const AcGeVector2d chord = pts.last() - pts.first();
    const double len = chord.length();
    // A closed or point-like curve has no usable chord direction, and the division by len below
    // relies on this exit.
    if (len <= tol.equalPoint())
        return false;
    // The cross product over the chord length is the distance from the chord's line: chord (4, 0)
    // and offset (1, 2) give 8 / 4 = 2.
    for (const AcGePoint2d& p : pts)
        if (std::fabs(chord.crossProduct(p - pts.first())) / len > tol.equalPoint())
            return false;
    return true;
}
