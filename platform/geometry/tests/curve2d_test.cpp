/*
 * Checks plane curves (segments, circular and elliptical arcs, NURBS) for evaluation, length,
 * closest point, splitting, transformation and closing. Expected values come from hand-worked
 * geometry or from separate evaluators in the ref namespace, so the curve code is not compared
 * only with itself. Many tests read a curve's interval first and choose parameters inside it,
 * because arcs and splines do not share a common range. Pieces returned by a split are owned by
 * the caller and must be released.
 */
#include "geometry/acge.h"

#include "curve_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {
const double kPi = ref::kPi;
const double kRel = 1e-9;

::testing::AssertionResult pointsNear(const AcGePoint2d& a, const AcGePoint2d& b, double tol)
{
    // A NaN distance fails this comparison, so a NaN point is reported as a mismatch rather than
    // slipping through.
    if (a.distanceTo(b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", "
                                         << b.y << "), distance " << a.distanceTo(b);
}

// A cubic NURBS with uneven knots and, optionally, weights.
std::unique_ptr<AcGeNurbCurve2d> makeSpline(bool rational)
{
    // Six control points at degree 3 need 6 + 3 + 1 = 10 knots. The four equal knots at each end
    // make the curve start at (0, 0) and end at (5, 8). refSpline repeats the same points, knots
    // and weights, so a change here must be made there too.
    AcGePoint2dArray cps{{0, 0}, {2, 3}, {4, -1}, {7, 2}, {8, 6}, {5, 8}};
    AcGeDoubleArray knots{0, 0, 0, 0, 1.5, 2, 4, 4, 4, 4};
    if (!rational)
        return std::make_unique<AcGeNurbCurve2d>(3, AcGeKnotVector(knots), cps);
    AcGeDoubleArray w{1.0, 0.5, 2.0, 1.0, 0.7, 1.3};
    return std::make_unique<AcGeNurbCurve2d>(3, AcGeKnotVector(knots), cps, w);
}

// Evaluates the makeSpline curve through the reference code instead of the geometry classes. An
// empty weight list selects the polynomial form.
ref::P2 refSpline(bool rational, double t)
{
    const std::vector<ref::P2> cps{{0, 0}, {2, 3}, {4, -1}, {7, 2}, {8, 6}, {5, 8}};
    const std::vector<double> U{0, 0, 0, 0, 1.5, 2, 4, 4, 4, 4};
    const std::vector<double> w =
        rational ? std::vector<double>{1.0, 0.5, 2.0, 1.0, 0.7, 1.3} : std::vector<double>{};
    return ref::nurbs(3, U, cps, w, t);
}

// Gives an upper bound for the true minimum distance by taking n + 1 evenly spaced parameters,
// both ends included. A correct closest point can therefore be nearer than this result, but not
// farther apart from rounding. n must be above zero because it divides.
double sampledMinDistance(const AcGeCurve2d& c, const AcGePoint2d& p, int n)
{
    AcGeInterval i;
    c.getInterval(i);
    double best = 1e300;
    for (int k = 0; k <= n; ++k)
        best = std::min(best, c.evalPoint(i.lowerBound() + i.length() * k / n).distanceTo(p));
    return best;
}
}  // namespace

TEST(LineSeg2d, ParameterisationLengthAndClosestPoint)
{
    // The direction is (3, 4), so the length is 5 while the parameter runs from 0 to 1. Parameters
    // 0.2 to 0.6 thus cover 0.4 * 5 = 2.
    AcGeLineSeg2d s(AcGePoint2d(1, 1), AcGePoint2d(4, 5));
    AcGeInterval i;
    s.getInterval(i);
    EXPECT_EQ(i.lowerBound(), 0.0);
    EXPECT_EQ(i.upperBound(), 1.0);
    EXPECT_TRUE(pointsNear(s.evalPoint(0.5), AcGePoint2d(2.5, 3), 1e-15));
    EXPECT_DOUBLE_EQ(s.length(), 5.0);
    EXPECT_DOUBLE_EQ(s.length(0.2, 0.6), 2.0);
    EXPECT_DOUBLE_EQ(s.paramAtLength(0.0, 2.5), 0.5);
    // The foot of the perpendicular would be at (9 * 3 + 9 * 4) / 25 = 2.52, past the end, so the
    // answer is held at the end point.
    EXPECT_TRUE(pointsNear(s.closestPointTo(AcGePoint2d(10, 10)), AcGePoint2d(4, 5), 1e-15));
    // The offset (-4, 3) is perpendicular to (3, 4), so a point moved by it from the middle still
    // projects to 0.5.
    EXPECT_NEAR(s.paramOf(AcGePoint2d(2.5 - 4, 3 + 3)), 0.5, 1e-15);
    EXPECT_TRUE(s.isOn(AcGePoint2d(2.5, 3)));
    // Moving 0.001 in y leaves the point 0.001 * 3 / 5 = 0.0006 from the line, which must exceed
    // the default tolerance.
    EXPECT_FALSE(s.isOn(AcGePoint2d(2.5, 3.001)));
    EXPECT_FALSE(s.isClosed());

    AcGeCurve2d *a = nullptr, *b = nullptr;
    s.getSplitCurves(0.3, a, b);
    ASSERT_TRUE(a && b);
    // The split hands over two heap objects. These owners free them at the end of the test, while
    // the raw pointers stay in use below.
    std::unique_ptr<AcGeCurve2d> pa(a), pb(b);
    AcGeInterval ia, ib;
    a->getInterval(ia);
    b->getInterval(ib);
    EXPECT_EQ(ia.upperBound(), 0.3);
    EXPECT_EQ(ib.lowerBound(), 0.3);
    // Zero tolerance demands the very same coordinates from both pieces, so no gap, however small,
    // may open at the cut.
    EXPECT_TRUE(pointsNear(a->evalPoint(0.3), b->evalPoint(0.3), 0.0));
    EXPECT_TRUE(pointsNear(b->evalPoint(0.7), s.evalPoint(0.7), 0.0));
}

TEST(CircArc2d, AnglesFromReferenceCounterClockwiseAndIntervalOutsideFullTurn)
{
    // A database arc from 5 rad to 1 rad runs over +X.
    AcGeCircArc2d arc(AcGePoint2d(2, 3), 4.0, 5.0, 1.0);
    AcGeInterval i;
    arc.getInterval(i);
    EXPECT_DOUBLE_EQ(i.lowerBound(), 5.0);
    // The end angle is below the start angle, so a full turn is added: 1 + 6.283 = 7.283, and the
    // interval stays increasing.
    EXPECT_NEAR(i.upperBound(), 1.0 + 2 * kPi, 1e-15);
    EXPECT_TRUE(pointsNear(arc.evalPoint(6.0),
                           AcGePoint2d(2 + 4 * std::cos(6.0), 3 + 4 * std::sin(6.0)), 1e-14));

    // setInterval may move the bounds outside [0, 2pi); paramOf answers inside them.
    ASSERT_TRUE(arc.setInterval(AcGeInterval(-1.0, 1.0)));
    // This angle could also be written as 2pi - 0.4 = 5.883, but only -0.4 lies inside the
    // interval just set.
    const AcGePoint2d p(2 + 4 * std::cos(-0.4), 3 + 4 * std::sin(-0.4));
    EXPECT_NEAR(arc.paramOf(p), -0.4, 1e-14);
    EXPECT_TRUE(arc.isOn(p));
    // (-2, 3) is on the full circle at angle pi, yet outside the arc's range of -1 to 1, so being
    // at the right radius is not enough.
    EXPECT_FALSE(arc.isOn(AcGePoint2d(2 - 4, 3)));
    EXPECT_NEAR(arc.length(-1.0, 1.0), 8.0, 1e-14);
    // A length of 2 on radius 4 spans 0.5 rad, which leads from -1.0 to -0.5.
    EXPECT_NEAR(arc.paramAtLength(-1.0, 2.0), -0.5, 1e-15);
    // Beyond the arc the nearer end is the closest point.
    EXPECT_TRUE(
        pointsNear(arc.closestPointTo(AcGePoint2d(2 - 10, 3 - 1)), arc.evalPoint(-1.0), 1e-12));
    // A range of 7 rad is longer than a full turn of about 6.283 and must be refused.
    EXPECT_FALSE(arc.setInterval(AcGeInterval(0.0, 7.0)));

    const AcGeCircArc2d circle(AcGePoint2d(0, 0), 2.0);
    EXPECT_TRUE(circle.isClosed());
    EXPECT_NEAR(circle.length(0, 2 * kPi), 4 * kPi, 1e-14);
    double period = 0;
    EXPECT_TRUE(circle.isPeriodic(period));
}

TEST(CircArc2d, ThreePointsAndBulgeKeepStartAndEnd)
{
    struct Case {
        AcGePoint2d s, m, e;
        bool clockwise;
    };
    // The expected direction follows the sign of (m - s) x (e - s). The third case gives (-1, 1.5)
    // x (-7, -0.5) = 0.5 + 10.5 = 11, so it is counter-clockwise; the fourth gives (0.5, -1) x (0,
    // -2) = -1, so it is clockwise.
    const Case cases[] = {
        {{1, 0}, {0, 1}, {-1, 0}, false},
        {{-1, 0}, {0, 1}, {1, 0}, true},
        {{3, 1}, {2, 2.5}, {-4, 0.5}, false},
        {{10, 10}, {10.5, 9}, {10, 8}, true},
    };
    for (const Case& c : cases) {
        const AcGeCircArc2d arc(c.s, c.m, c.e);
        EXPECT_EQ(arc.isClockWise(), c.clockwise);
        EXPECT_TRUE(pointsNear(arc.startPoint(), c.s, 1e-12));
        EXPECT_TRUE(pointsNear(arc.endPoint(), c.e, 1e-12));
        EXPECT_TRUE(arc.isOn(c.m));
        double t = 0;
        ASSERT_TRUE(arc.isOn(c.m, t));
        // The middle point must fall strictly between the end angles, which rules out the
        // complementary arc through the same two ends. The angles increase from start to end for
        // clockwise arcs as well.
        EXPECT_GT(t, arc.startAng());
        EXPECT_LT(t, arc.endAng());
    }
    // Bulge 1 as tan(angle / 4): the counter-clockwise upper half circle.
    const AcGeCircArc2d upper(AcGePoint2d(1, 0), AcGePoint2d(-1, 0), 1.0, false);
    EXPECT_TRUE(pointsNear(upper.center(), AcGePoint2d(0, 0), 1e-15));
    EXPECT_NEAR(upper.radius(), 1.0, 1e-15);
    EXPECT_FALSE(upper.isClockWise());
    EXPECT_TRUE(pointsNear(upper.evalPoint(0.5 * (upper.startAng() + upper.endAng())),
                           AcGePoint2d(0, 1), 1e-15));
    // Swapping the end points while keeping the counter-clockwise direction selects the other half
    // circle, whose middle is (0, -1).
    const AcGeCircArc2d lower(AcGePoint2d(-1, 0), AcGePoint2d(1, 0), 1.0, false);
    EXPECT_TRUE(pointsNear(lower.evalPoint(0.5 * (lower.startAng() + lower.endAng())),
                           AcGePoint2d(0, -1), 1e-15));
    // As a sagitta (bulge flag true): a quarter circle of radius 1 has sagitta 1 - cos(pi/4).
    const AcGeCircArc2d quarter(AcGePoint2d(1, 0), AcGePoint2d(0, 1), 1.0 - std::cos(kPi / 4),
                                true);
    // The radius follows from half the chord h and the sagitta s as (h * h + s * s) / (2s). Here
    // that is (0.5 + 0.0858) / 0.5858 = 1.
    EXPECT_NEAR(quarter.radius(), 1.0, 1e-12);
    // Collinear points cannot make a circle: a zero-radius arc, never a NaN.
    const AcGeCircArc2d flat(AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(2, 0));
    EXPECT_EQ(flat.radius(), 0.0);
}

TEST(EllipArc2d, LengthAgreesWithTheAgmPerimeterAndSimpson)
{
    struct Case {
        double a, b, s, e;
    };
    // The set covers full turns, a very flat ellipse, equal radii, a negative start and an end
    // below the start. In the last case, 4.0 to 1.0 runs on to 1 + 2pi.
    const Case cases[] = {{5, 3, 0, 2 * kPi},
                          {10, 0.5, 0, 2 * kPi},
                          {4, 4, 0.3, 2.0},
                          {7, 2, -1.0, 2.5},
                          {3, 1, 4.0, 1.0}};
    for (const Case& c : cases) {
        const AcGeEllipArc2d e(AcGePoint2d(1, -2), AcGeVector2d(1, 1), AcGeVector2d(-1, 1), c.a,
                               c.b, c.s, c.e);
        AcGeInterval i;
        e.getInterval(i);
        const double L = e.length(i.lowerBound(), i.upperBound());
        // The speed at t is the length of (-a sin t, b cos t). The bounds come from the arc's own
        // interval, because the raw angles of the last case would run backwards.
        const double ref =
            ref::simpson([&](double t) { return std::hypot(c.a * std::sin(t), c.b * std::cos(t)); },
                         i.lowerBound(), i.upperBound(), 200000);
        EXPECT_NEAR(L, ref, kRel * ref) << c.a << " " << c.b;
        // The perimeter formula holds only for a whole ellipse, so partial arcs skip it and rely
        // on Simpson alone. The small margin absorbs rounding in the angle difference.
        if (c.e - c.s >= 2 * kPi - 1e-12) {
            const double p = ref::ellipsePerimeter(c.a, c.b);
            EXPECT_NEAR(L, p, kRel * p);
        }
        // Points by the eccentric anomaly.
        const double t = i.lowerBound() + 0.37 * i.length();
        // The axes are passed as (1, 1) and (-1, 1), neither of unit length. Once normalised,
        // their components are plus or minus sqrt(0.5), and the radii alone set the size.
        const double r = std::sqrt(0.5);
        const AcGePoint2d want(1 + (c.a * std::cos(t) - c.b * std::sin(t)) * r,
                               -2 + (c.a * std::cos(t) + c.b * std::sin(t)) * r);
        EXPECT_TRUE(pointsNear(e.evalPoint(t), want, 1e-12 * c.a));
        // Parameter at a length inverts the length.
        const double half = e.paramAtLength(i.lowerBound(), 0.5 * L);
        EXPECT_NEAR(e.length(i.lowerBound(), half), 0.5 * L, kRel * L);
    }
}

TEST(EllipArc2d, AffineTransformKeepsEveryPoint)
{
    const AcGeEllipArc2d e(AcGePoint2d(1, 2), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 3.0, 1.0, 0.5,
                           4.0);
    // With identity entries elsewhere, the matrix sends (x, y) to (x + 0.7y + 5, y).
    AcGeMatrix2d shear;
    shear.entry[0][1] = 0.7;
    shear.entry[0][2] = 5.0;
    AcGeEllipArc2d t(e);
    t.transformBy(shear);
    AcGePoint2d s0 = e.startPoint(), e0 = e.endPoint();
    EXPECT_TRUE(pointsNear(t.startPoint(), s0.transformBy(shear), 1e-12));
    EXPECT_TRUE(pointsNear(t.endPoint(), e0.transformBy(shear), 1e-12));
    for (int k = 0; k <= 10; ++k) {
        AcGePoint2d p = e.evalPoint(0.5 + 3.5 * k / 10);
        // Shearing leaves the images of the old axes no longer perpendicular, so the result needs
        // new axes and its parameters may shift. Interior points are therefore checked by distance
        // to the curve, not by evaluating both arcs at the same parameter.
        EXPECT_LT(t.distanceTo(p.transformBy(shear)), 1e-10);
    }
    EXPECT_GE(t.majorRadius(), t.minorRadius());
    EXPECT_NEAR(t.majorAxis().dotProduct(t.minorAxis()), 0.0, 1e-12);
}

TEST(NurbCurve2d, PointsAndLengthsAgreeWithIndependentEvaluation)
{
    for (bool rational : {false, true}) {
        const auto c = makeSpline(rational);
        AcGeInterval i;
        c->getInterval(i);
        EXPECT_DOUBLE_EQ(i.lowerBound(), 0.0);
        EXPECT_DOUBLE_EQ(i.upperBound(), 4.0);
        // Both ends, both interior knots and a value just below a knot are included, since
        // choosing the wrong knot span shows up there first.
        for (double t : {0.0, 0.3, 1.5, 1.99, 2.0, 3.3, 4.0}) {
            const ref::P2 r = refSpline(rational, t);
            EXPECT_TRUE(pointsNear(c->evalPoint(t), AcGePoint2d(r.x, r.y), 1e-12)) << t;
        }
        // Lengths piecewise over several ranges, against the extrapolated polyline.
        for (auto range : {std::pair<double, double>{0.0, 4.0}, {0.25, 1.75}, {1.9, 3.1}}) {
            const double L = c->length(range.first, range.second);
            double R = 0.0;
            // Split the reference at the knots, where the curve is only twice differentiable.
            std::vector<double> cuts{range.first};
            // Only knots strictly inside the range become cuts, which avoids empty pieces. The
            // range 0.25 to 1.75 is cut at 1.5 alone, and 1.9 to 3.1 at 2.0 alone.
            for (double k : {1.5, 2.0})
                if (k > range.first && k < range.second)
                    cuts.push_back(k);
            cuts.push_back(range.second);
            for (size_t k = 0; k + 1 < cuts.size(); ++k)
                R += ref::polylineLength([&](double t) { return refSpline(rational, t); }, cuts[k],
                                         cuts[k + 1], 4000);
            EXPECT_NEAR(L, R, kRel * R) << rational << " " << range.first;
            // The length 0.4 * L is measured from the start of the range, not of the curve, so the
            // inverse is also tested from interior parameters.
            const double mid = c->paramAtLength(range.first, 0.4 * L);
            EXPECT_NEAR(c->length(range.first, mid), 0.4 * L, kRel * L);
        }
        int degree = 0;
        // Starting periodic as true makes the later check meaningful: it passes only if the call
        // really writes the flag.
        bool rat = false, periodic = true;
        AcGeKnotVector knots;
        AcGePoint2dArray cps;
        AcGeDoubleArray w;
        c->getDefinitionData(degree, rat, periodic, knots, cps, w);
        EXPECT_EQ(degree, 3);
        EXPECT_EQ(rat, rational);
        EXPECT_FALSE(periodic);
        EXPECT_EQ(knots.length(), 10);
        EXPECT_EQ(cps.length(), 6);
        // A polynomial curve reports an empty weight list rather than six ones.
        EXPECT_EQ(w.length(), rational ? 6 : 0);
    }
}

TEST(Curve2d, ClosestPointIsTheGlobalMinimumAndParamOfStaysInside)
{
    std::vector<std::unique_ptr<AcGeCurve2d>> curves;
    curves.push_back(makeSpline(false));
    curves.push_back(makeSpline(true));
    curves.push_back(std::make_unique<AcGeEllipArc2d>(AcGePoint2d(0, 0), AcGeVector2d(0.6, 0.8),
                                                      AcGeVector2d(-0.8, 0.6), 6.0, 1.5, 1.0, 5.5));
    curves.push_back(std::make_unique<AcGeCircArc2d>(AcGePoint2d(3, 3), 2.5, 2.0, 4.5));
    // The fixed seed makes the query points repeatable, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-6.0, 10.0);
    for (const auto& c : curves) {
        AcGeInterval i;
        c->getInterval(i);
        for (int k = 0; k < 40; ++k) {
            const AcGePoint2d q(u(rng), u(rng));
            const AcGePoint2d p = c->closestPointTo(q);
            const double t = c->paramOf(q);
            EXPECT_TRUE(i.contains(t));
            // Evaluating at paramOf must land on the point from closestPointTo, so the two queries
            // have to settle on the same minimum even when several candidates are nearly as close.
            EXPECT_TRUE(pointsNear(c->evalPoint(t), p, 1e-9));
            // Never worse than the best of a dense sample.
            EXPECT_LE(p.distanceTo(q), sampledMinDistance(*c, q, 20000) + 1e-12);
        }
        // A point of the curve is on it, at its own parameter.
        const double t = i.lowerBound() + 0.61 * i.length();
        double back = 0;
        ASSERT_TRUE(c->isOn(c->evalPoint(t), back));
        // The parameter is recovered from a position, so the allowed error grows with the interval
        // once that is longer than 1.
        EXPECT_NEAR(back, t, 1e-8 * std::max(1.0, i.length()));
    }
}

TEST(Curve2d, SplitPiecesKeepTheParameterisationAndMeetWhereCut)
{
    std::vector<std::unique_ptr<AcGeCurve2d>> curves;
    curves.push_back(makeSpline(false));
    curves.push_back(makeSpline(true));
    // The second axis points down, giving a clockwise ellipse, and the range 3 to 7 passes 2pi.
    // Splitting must preserve both the direction and the unwrapped angles.
    curves.push_back(std::make_unique<AcGeEllipArc2d>(AcGePoint2d(1, 1), AcGeVector2d(1, 0),
                                                      AcGeVector2d(0, -1), 4.0, 2.0, 3.0, 7.0));
    curves.push_back(std::make_unique<AcGeCircArc2d>(AcGePoint2d(0, 0), 1.0, -1.0, 2.0));
    curves.push_back(std::make_unique<AcGeLineSeg2d>(AcGePoint2d(0, 0), AcGePoint2d(3, 1)));
    for (const auto& c : curves) {
        AcGeInterval i;
        c->getInterval(i);
        const double L = c->length(i.lowerBound(), i.upperBound());
        // On the splines' range of 0 to 4, the fractions 0.375 and 0.5 fall exactly on the knots
        // 1.5 and 2, while 0.13 and 0.9 fall between knots. Both kinds of cut are thus exercised.
        for (double f : {0.13, 0.375, 0.5, 0.9}) {
            const double p = i.lowerBound() + f * i.length();
            AcGeCurve2d *a = nullptr, *b = nullptr;
            c->getSplitCurves(p, a, b);
            ASSERT_TRUE(a && b);
            std::unique_ptr<AcGeCurve2d> pa(a), pb(b);
            AcGeInterval ia, ib;
            a->getInterval(ia);
            b->getInterval(ib);
            EXPECT_NEAR(ia.lowerBound(), i.lowerBound(), 1e-15);
            EXPECT_NEAR(ia.upperBound(), p, 1e-15);
            EXPECT_NEAR(ib.lowerBound(), p, 1e-15);
            EXPECT_NEAR(ib.upperBound(), i.upperBound(), 1e-15);
            const AcGePoint2d cut = c->evalPoint(p);
            // The tolerance scales with the curve's length but does not drop below 1e-12 for short
            // curves.
            EXPECT_TRUE(pointsNear(a->evalPoint(ia.upperBound()), cut, 1e-12 * std::max(1.0, L)));
            EXPECT_TRUE(pointsNear(b->evalPoint(ib.lowerBound()), cut, 1e-12 * std::max(1.0, L)));
            // Same parameter, same point on piece and whole.
            const double qa = i.lowerBound() + 0.5 * f * i.length();
            // qb is halfway between the cut and the upper end, as qa is halfway between the lower
            // end and the cut, so each piece is also compared away from its ends.
            const double qb = p + 0.5 * (i.upperBound() - p);
            EXPECT_TRUE(pointsNear(a->evalPoint(qa), c->evalPoint(qa), 1e-11 * std::max(1.0, L)));
            EXPECT_TRUE(pointsNear(b->evalPoint(qb), c->evalPoint(qb), 1e-11 * std::max(1.0, L)));
            const double la = a->length(ia.lowerBound(), ia.upperBound());
            const double lb = b->length(ib.lowerBound(), ib.upperBound());
            EXPECT_NEAR(la + lb, L, kRel * L);
        }
        // At the ends and outside: one piece or none.
        AcGeCurve2d *a = nullptr, *b = nullptr;
        // Cutting at the lower bound leaves nothing before the cut, so only the second piece is
        // returned.
        c->getSplitCurves(i.lowerBound(), a, b);
        EXPECT_EQ(a, nullptr);
        ASSERT_NE(b, nullptr);
        delete b;
        // b still holds the address just deleted, so the null checks below require the call to
        // reset both outputs even when it makes no piece.
        c->getSplitCurves(i.upperBound() + 1.0, a, b);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
}

TEST(NurbCurve2d, PeriodicClosedFormAndMakeClosed)
{
    // A periodic quadratic through 4 control points given in closed form: n + 1 knots.
    AcGePoint2dArray cps{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    AcGeDoubleArray k{0, 1, 2, 3, 4};
    const AcGeNurbCurve2d c(2, AcGeKnotVector(k), cps, true);
    ASSERT_TRUE(c.isValid());
    // The closed form is expanded for storage: the four given points plus two repeated ones, as
    // many as the degree, make six.
    EXPECT_EQ(c.numControlPoints(), 6);
    EXPECT_TRUE(c.isClosed());
    double period = 0;
    EXPECT_TRUE(c.isPeriodic(period));
    EXPECT_DOUBLE_EQ(period, 4.0);
    // Smooth across the seam.
    AcGeVector2dArray d0, d1;
    // Asking for one derivative puts the tangent vector at index 0 of the array. Equal vectors at
    // 0 and 4 mean that speed as well as direction carries over the seam.
    c.evalPoint(0.0, 1, d0);
    c.evalPoint(4.0, 1, d1);
    EXPECT_NEAR((d0[0] - d1[0]).length(), 0.0, 1e-12);
    // Uniform quadratic: the curve passes through the chord midpoints.
    EXPECT_TRUE(c.isOn(AcGePoint2d(2, 0)));

    auto open = makeSpline(false);
    EXPECT_FALSE(open->isClosed());
    // The spline runs from (0, 0) to (5, 8), so closing it has to add a stretch back to the start.
    open->makeClosed();
    EXPECT_TRUE(open->isClosed());
    EXPECT_TRUE(open->isValid());
    // The old part of the curve is unchanged.
    const ref::P2 r = refSpline(false, 2.0);
    EXPECT_TRUE(pointsNear(open->evalPoint(2.0), AcGePoint2d(r.x, r.y), 1e-12));
}

TEST(NurbCurve2d, DamagedDataEvaluatesToNanInsteadOfCrashing)
{
    AcGePoint2dArray cps{{0, 0}, {1, 1}};
    // Two control points at degree 2 would call for 2 + 2 + 1 = 5 knots, but three are given.
    AcGeDoubleArray k{0, 1, 2};  // too few knots for degree 2
    const AcGeNurbCurve2d c(2, AcGeKnotVector(k), cps);
    EXPECT_FALSE(c.isValid());
    // NaN is unequal to everything, itself included, so an equality check could not detect it.
    EXPECT_TRUE(std::isnan(c.evalPoint(0.5).x));
    AcGeCurve2d *a = nullptr, *b = nullptr;
    c.getSplitCurves(0.5, a, b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(Curve2d, ClosestPointsBetweenTwoCurves)
{
    const AcGeCircArc2d circle(AcGePoint2d(0, 0), 1.0);
    const AcGeLineSeg2d line(AcGePoint2d(-3, 1.5), AcGePoint2d(3, 1.5));
    AcGePoint2d onLine;
    // The returned point lies on the curve the call is made on, and the output argument receives
    // the partner on the other curve. The gap here is 1.5 - 1 = 0.5.
    const AcGePoint2d onCircle = circle.closestPointTo(line, onLine);
    EXPECT_TRUE(pointsNear(onCircle, AcGePoint2d(0, 1), 1e-9));
    EXPECT_TRUE(pointsNear(onLine, AcGePoint2d(0, 1.5), 1e-9));
}

// A rational quadratic circle far from the origin: its speed carries rounding noise larger
// than the length's relative target, which must not split the quadrature without end.
TEST(Nurb2d, LengthFarFromTheOriginEndsAndStaysAccurate)
{
    // Each quarter circle uses three control points, and its corner point carries the weight
    // cos(45 degrees) = sqrt(0.5).
    const double cx = -4.0e5, cy = 7.0e5, r = 3.0, w = std::sqrt(0.5);
    AcGePoint2dArray cps{{cx + r, cy},     {cx + r, cy + r}, {cx, cy + r},
                         {cx - r, cy + r}, {cx - r, cy},     {cx - r, cy - r},
                         {cx, cy - r},     {cx + r, cy - r}, {cx + r, cy}};
    // Each doubled interior knot joins two quarters, so one unit of parameter is a quarter turn.
    // The range 1 to 3 is therefore half the circle, with length pi * r.
    AcGeDoubleArray knots{0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    AcGeDoubleArray weights{1, w, 1, w, 1, w, 1, w, 1};
    const AcGeNurbCurve2d circle(2, AcGeKnotVector(knots), cps, weights);
    // Near 7e5, neighbouring doubles are about 1.2e-10 apart. The tolerance is thus absolute and
    // looser than kRel would give, about 1.9e-8 for this length.
    EXPECT_NEAR(circle.length(0.0, 4.0), 2.0 * M_PI * r, 1e-7);
    EXPECT_NEAR(circle.length(1.0, 3.0), M_PI * r, 1e-7);
}
