/*
 * Checks curves in space: arc orientation about a normal, transformation, projection onto a plane,
 * splitting, planarity and closest-point or length queries. Expected results come from simple
 * geometry, dense sampling or properties that must hold between two calls, such as a length and
 * its inverse. Copies, projections and split pieces are new objects that the tests hold in owning
 * pointers. Where an operation may change the parameterisation, points are compared through
 * distance or through each curve's own interval.
 */
#include "geometry/acge.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {
const double kPi = 3.14159265358979323846;

::testing::AssertionResult pointsNear(const AcGePoint3d& a, const AcGePoint3d& b, double tol)
{
    if (a.distanceTo(b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}
}  // namespace

TEST(CircArc3d, CounterClockwiseAboutItsNormal)
{
    // The second in-plane direction is normal x reference = -Z x +X = -Y. Angle pi/2 therefore
    // lies at (1, 2 - 2, 3).
    const AcGeCircArc3d arc(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 0, -1), AcGeVector3d(1, 0, 0),
                            2.0, 0.0, kPi / 2);
    // About -Z, counter-clockwise runs from +X to -Y.
    EXPECT_TRUE(pointsNear(arc.endPoint(), AcGePoint3d(1, 0, 3), 1e-14));
    EXPECT_NEAR(arc.length(0, kPi / 2), kPi, 1e-14);
    // At pi/4 each offset component is 2 * sqrt(0.5) = sqrt(2), added in x and subtracted in y.
    EXPECT_NEAR(arc.paramOf(AcGePoint3d(1 + std::sqrt(2.0), 2 - std::sqrt(2.0), 3)), kPi / 4,
                1e-14);
    const AcGeCircArc3d three(AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0), AcGePoint3d(-1, 0, 0));
    EXPECT_TRUE(pointsNear(three.center(), AcGePoint3d(0, 0, 0), 1e-14));
    EXPECT_TRUE(pointsNear(three.endPoint(), AcGePoint3d(-1, 0, 0), 1e-14));
    // Zero angle is placed at the first point, so the half turn to the third ends at pi.
    EXPECT_NEAR(three.endAng(), kPi, 1e-14);
}

TEST(Curve3d, TransformByKeepsPointsOfEveryCurveKind)
{
    std::vector<std::unique_ptr<AcGeCurve3d>> curves;
    curves.push_back(std::make_unique<AcGeLineSeg3d>(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3)));
    curves.push_back(std::make_unique<AcGeCircArc3d>(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, 1),
                                                     AcGeVector3d(1, 0, 0), 2.0, 0.5, 4.0));
    curves.push_back(std::make_unique<AcGeEllipArc3d>(AcGePoint3d(0, 0, 1), AcGeVector3d(1, 0, 0),
                                                      AcGeVector3d(0, 1, 0), 3.0, 1.0, 1.0, 5.0));
    AcGePoint3dArray cps{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    AcGeDoubleArray k{0, 0, 0, 0, 1, 1, 1, 1};
    curves.push_back(std::make_unique<AcGeNurbCurve3d>(3, AcGeKnotVector(k), cps));
    // The product applies from right to left: mirror, then scale, then rotate. The mirror reverses
    // handedness, which a curve stored with a normal has to absorb without swapping its start and
    // end.
    const AcGeMatrix3d m =
        AcGeMatrix3d::rotation(0.7, AcGeVector3d(1, 2, 3), AcGePoint3d(1, 0, 0)) *
        AcGeMatrix3d::scaling(2.5) * AcGeMatrix3d::mirroring(AcGePlane::kZXPlane);
    for (const auto& c : curves) {
        std::unique_ptr<AcGeCurve3d> t(c->copy());
        t->transformBy(m);
        AcGeInterval i;
        c->getInterval(i);
        AcGePoint3d s = c->evalPoint(i.lowerBound()), e = c->evalPoint(i.upperBound());
        // The interval is read again after the transform, since a curve may rescale or shift its
        // parameters.
        AcGeInterval ti;
        t->getInterval(ti);
        EXPECT_TRUE(pointsNear(t->evalPoint(ti.lowerBound()), s.transformBy(m), 1e-11));
        EXPECT_TRUE(pointsNear(t->evalPoint(ti.upperBound()), e.transformBy(m), 1e-11));
        AcGePoint3d mid = c->evalPoint(i.lowerBound() + 0.3 * i.length());
        // The inner point is checked by distance because equal parameters on the two curves are
        // not assumed.
        EXPECT_LT(t->distanceTo(mid.transformBy(m)), 1e-9);
        // Rotation and mirroring keep lengths, so only the uniform scale of 2.5 remains.
        EXPECT_NEAR(t->length(ti.lowerBound(), ti.upperBound()),
                    2.5 * c->length(i.lowerBound(), i.upperBound()), 1e-9);
    }
}

TEST(Curve3d, OrthoProjectOntoAPlane)
{
    const AcGePlane plane(AcGePoint3d(0, 0, 1), AcGeVector3d(0, 0, 1));
    // A circle tilted by 60 degrees projects to an ellipse with minor radius r cos 60.
    const AcGeVector3d n(0, std::sin(kPi / 3), std::cos(kPi / 3));
    // The normal makes 60 degrees with the plane's normal, so the short radius becomes 2 * 0.5 = 1
    // and the centre drops from z = 5 to z = 1.
    const AcGeCircArc3d circle(AcGePoint3d(1, 1, 5), n, 2.0);
    std::unique_ptr<AcGeEntity3d> p(circle.orthoProject(plane));
    ASSERT_TRUE(p);
    // The type is asserted before the cast, since static_cast does no check of its own.
    ASSERT_EQ(p->type(), AcGe::kEllipArc3d);
    const auto* e = static_cast<const AcGeEllipArc3d*>(p.get());
    EXPECT_NEAR(e->majorRadius(), 2.0, 1e-12);
    EXPECT_NEAR(e->minorRadius(), 1.0, 1e-12);
    EXPECT_TRUE(pointsNear(e->center(), AcGePoint3d(1, 1, 1), 1e-12));
    for (double t : {0.0, 1.0, 2.5}) {
        const AcGePoint3d q = circle.evalPoint(t).orthoProject(plane);
        EXPECT_LT(e->distanceTo(q), 1e-10);
    }
    // Face-on it stays a circle; edge-on it collapses.
    std::unique_ptr<AcGeEntity3d> flat(
        AcGeCircArc3d(AcGePoint3d(0, 0, 3), AcGeVector3d(0, 0, -1), 1.0).orthoProject(plane));
    ASSERT_TRUE(flat);
    // The circle's normal is -Z and the plane's is +Z, so opposite normals must also count as
    // face-on.
    EXPECT_EQ(flat->type(), AcGe::kCircArc3d);
    // A normal along +X lies in the plane, which flattens the circle to a line segment. The result
    // is null, so there is nothing to free.
    EXPECT_EQ(AcGeCircArc3d(AcGePoint3d(0, 0, 3), AcGeVector3d(1, 0, 0), 1.0).orthoProject(plane),
              nullptr);
    EXPECT_EQ(AcGeLineSeg3d(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 4)).orthoProject(plane),
              nullptr);

    AcGePoint3dArray cps{{0, 0, 0}, {1, 2, 7}, {3, 2, -1}, {4, 0, 2}};
    AcGeDoubleArray k{0, 0, 0, 0, 1, 1, 1, 1};
    const AcGeNurbCurve3d spline(3, AcGeKnotVector(k), cps);
    std::unique_ptr<AcGeEntity3d> ps(spline.orthoProject(plane));
    ASSERT_TRUE(ps);
    const auto* s = static_cast<const AcGeNurbCurve3d*>(ps.get());
    // Orthogonal projection is affine, so projecting the control points projects the whole curve
    // and keeps its parameters. That allows a direct comparison at the same t.
    for (double t : {0.0, 0.4, 1.0})
        EXPECT_TRUE(pointsNear(s->evalPoint(t), spline.evalPoint(t).orthoProject(plane), 1e-12));
}

TEST(NurbCurve3d, SplitAndPlanarity)
{
    // All the control points have z = 2. A NURBS curve with positive weights stays within their
    // convex hull, so it lies in that plane.
    AcGePoint3dArray cps{{0, 0, 2}, {1, 2, 2}, {3, 2, 2}, {4, 0, 2}, {6, 1, 2}};
    AcGeDoubleArray k{0, 0, 0, 1, 2, 3, 3, 3};
    const AcGeNurbCurve3d c(2, AcGeKnotVector(k), cps);
    AcGePlane plane;
    ASSERT_TRUE(c.isPlanar(plane));
    EXPECT_TRUE(plane.normal().isParallelTo(AcGeVector3d::kZAxis));
    AcGeCurve3d *a = nullptr, *b = nullptr;
    c.getSplitCurves(1.3, a, b);
    ASSERT_TRUE(a && b);
    std::unique_ptr<AcGeCurve3d> pa(a), pb(b);
    EXPECT_TRUE(pointsNear(a->evalPoint(1.3), c.evalPoint(1.3), 1e-13));
    EXPECT_TRUE(pointsNear(b->evalPoint(2.5), c.evalPoint(2.5), 1e-13));
    // The cut at 1.3 falls inside the knot span from 1 to 2, and the pieces keep the original
    // parameters: 0 to 1.3 and 1.3 to 3.
    EXPECT_NEAR(a->length(0, 1.3) + b->length(1.3, 3), c.length(0, 3), 1e-9 * c.length(0, 3));
}

TEST(Curve3d, ClosestPointLengthAndParamAtLengthInSpace)
{
    const AcGeEllipArc3d e(AcGePoint3d(1, 2, 3), AcGeVector3d(1, 0, 1), AcGeVector3d(0, 1, 0), 4.0,
                           1.5, 0.3, 5.0);
    AcGePoint3dArray cps{{0, 0, 0}, {1, 2, 1}, {3, 2, -1}, {4, 0, 2}, {6, 3, 0}};
    AcGeDoubleArray k{0, 0, 0, 0, 1, 2, 2, 2, 2};
    const AcGeNurbCurve3d s(3, AcGeKnotVector(k), cps);
    // The element type is spelled out because &e and &s are pointers to different classes, from
    // which a bare braced list could not deduce a common type.
    for (const AcGeCurve3d* c : std::initializer_list<const AcGeCurve3d*>{&e, &s}) {
        AcGeInterval i;
        c->getInterval(i);
        for (const AcGePoint3d& q :
             {AcGePoint3d(0, 0, 0), AcGePoint3d(5, -1, 2), AcGePoint3d(2, 2, 8)}) {
            const AcGePoint3d p = c->closestPointTo(q);
            double best = 1e300;
            for (int n = 0; n <= 20000; ++n)
                best = std::min(
                    best, c->evalPoint(i.lowerBound() + i.length() * n / 20000).distanceTo(q));
            // The sampled best can only overestimate the true minimum, so the computed point may
            // beat it but not exceed it beyond rounding.
            EXPECT_LE(p.distanceTo(q), best + 1e-12);
        }
        const double L = c->length(i.lowerBound(), i.upperBound());
        const double t = c->paramAtLength(i.lowerBound(), 0.3 * L);
        EXPECT_NEAR(c->length(i.lowerBound(), t), 0.3 * L, 1e-9 * L);
        double back = 0.0;
        EXPECT_TRUE(c->isOn(c->evalPoint(t), back));
        EXPECT_NEAR(back, t, 1e-8);
    }
    AcGePlane plane;
    // The expected normal is (1, 0, 1) x (0, 1, 0) = (-1, 0, 1), perpendicular to both ellipse
    // axes.
    ASSERT_TRUE(e.isPlanar(plane));
    EXPECT_TRUE(
        plane.normal().isParallelTo(AcGeVector3d(1, 0, 1).crossProduct(AcGeVector3d(0, 1, 0))));
}
