// Intersections of two bounded 2D curves within a distance tolerance (the tolerance's
// equal-point value).
//
// What counts as an intersection point:
// - every crossing, transversal or tangential, where the curves come within the tolerance;
// - touching ends and T-junctions: an end of one curve within the tolerance of the other curve
//   (the end's parameter is then reported exactly);
// - a curve against itself (or its copy): only true self-crossings, that is meetings at two
//   different places of the curve; such a crossing is reported twice, (a, b) and (b, a), as the
//   two curves are two objects.
// Overlaps are not intersection points. An overlap is a stretch where the curves stay within
// the tolerance of each other on at least one side of a contact for about a hundredth of the
// shorter curve's length; no point inside or at the ends of an overlap is reported. Line/line
// and arc/arc overlaps are also reported as parameter ranges (overlapCount, getOverlapRanges);
// for the other pairs overlapping stretches are only left out of the points.
// Contacts closer together along both curves than the tolerance (or, for tangential ones, where
// the curves stay within the tolerance between them) are one point. A closed curve's seam is
// reported at its start parameter. Points are ordered by their parameter on the first curve.
// Line/line, line/arc and arc/arc are solved in closed form; the other pairs by subdivision of
// both curves into flat pieces, splitting near-parallel pairs of pieces until each holds at most
// one transversal crossing, and refining every candidate by damped Newton (Gauss-Newton on the
// distance, and on the tangency conditions for touching curves).
#pragma once

#include "geometry/gecurve2d.h"

#include <vector>

class AcGeCurveCurveInt2d {
public:
    AcGeCurveCurveInt2d() = default;
    AcGeCurveCurveInt2d(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                        const AcGeTol& tol = AcGeContext::gTol);
    // The curves are not copied: they must outlive the queries.
    AcGeCurveCurveInt2d& set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                             const AcGeTol& tol = AcGeContext::gTol);

    const AcGeCurve2d* curve1() const { return m_curve1; }
    const AcGeCurve2d* curve2() const { return m_curve2; }
    AcGeTol tolerance() const { return m_tol; }

    int numIntPoints() const { return static_cast<int>(m_points.size()); }
    AcGePoint2d intPointAt(int intNum) const;
    void getIntParams(int intNum, double& param1, double& param2) const;
    // Tangential when the unit tangents differ in direction by less than about 1e-6 rad.
    bool isTangential(int intNum) const;
    bool isTransversal(int intNum) const { return !isTangential(intNum); }
    // The distance between the two curves' points at this intersection.
    double intPointTol(int intNum) const;

    int overlapCount() const { return static_cast<int>(m_overlaps.size()); }
    void getOverlapRanges(int overlapNum, AcGeInterval& range1, AcGeInterval& range2) const;

    // Swaps the roles of the two curves (and the order of the points with them).
    AcGeCurveCurveInt2d& changeCurveOrder();

    struct IntPoint {
        double param1 = 0.0;
        double param2 = 0.0;
        AcGePoint2d point;
        double gap = 0.0;
        bool tangential = false;
    };
    struct Overlap {
        AcGeInterval range1;
        AcGeInterval range2;
    };

private:
    const AcGeCurve2d* m_curve1 = nullptr;
    const AcGeCurve2d* m_curve2 = nullptr;
    AcGeTol m_tol;
    std::vector<IntPoint> m_points;
    std::vector<Overlap> m_overlaps;
};

class AcGeLineSeg2d;

// Whether the solver takes two segments as lying along each other (parallel or on one carrier
// within the tolerance, or one of them a point). It then reports no crossing of their insides:
// every point it gives is a contact at an end, with that end's own parameter.
bool acgeSegmentsLieAlong(const AcGeLineSeg2d& a, const AcGeLineSeg2d& b,
                          const AcGeTol& tol = AcGeContext::gTol);
