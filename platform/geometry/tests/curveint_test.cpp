/*
 * Checks the 2D curve-curve solver against hand-worked answers, against crossings of densely
 * sampled polylines, and against its own second route for segments. In the random tests
 * randomCurve draws the curves, referenceCrossings cuts them into chords and intersects those, and
 * cases the sampling cannot decide are skipped; counters asserted at the end keep the skipping
 * from emptying a test. Each random test owns a generator with a fixed seed, and its draws are
 * consumed in order, so adding, removing or reordering one draw changes the cases after it.
 */
#include "geometry/acge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {
const double kPi = 3.14159265358979323846;

// Sets the point and the vector tolerance to the same number, so a test that passes d changes both
// the distance at which points count as equal and the limit for comparing vectors.
AcGeTol tolOf(double d)
{
    AcGeTol t;
    t.setEqualPoint(d);
    t.setEqualVector(d);
    return t;
}

// With s = 1 - t the control points give y = (t - s)(2 - 11ts) and x = -4 + 24ts. So y vanishes at
// t = 0.5 and where ts = 2/11, that is at t about 0.239 and 0.761; these two share x = 0.364,
// which makes (0.364, 0) the self-crossing.
std::unique_ptr<AcGeNurbCurve2d> figureEight()
{
    // A closed-looking cubic whose middle crosses itself near the origin.
    AcGePoint2dArray cps{{-4, -2}, {4, 3}, {4, -3}, {-4, 2}};
    // A cubic on four points needs 4 + 3 + 1 = 8 knots. Four equal knots at each end make the
    // curve start and end on its outer control points, with the parameter running from 0 to 1.
    AcGeDoubleArray knots{0, 0, 0, 0, 1, 1, 1, 1};
    return std::make_unique<AcGeNurbCurve2d>(3, AcGeKnotVector(knots), cps);
}

// ---------------------------------------------------------------------------------------------
// The dense-sampling reference: both curves as fine polylines, and every proper crossing of
// their segments, found through a uniform grid of segment boxes.
struct RefCrossing {
    // Lies on the chord of the first curve, so it is off the true curve by as much as the chord
    // is.
    AcGePoint2d point;
    // Interpolated linearly along the chord in parameter, hence approximate wherever the speed
    // varies within a chord.
    double param1, param2;
    // Absolute sine of the angle between the two chords, from 0 to 1. Small values mean a grazing
    // crossing, which the tests refuse to judge because sampling may miss or double it.
    double sine;
};

// Parallel arrays: t[k] is the parameter at which p[k] was evaluated, and chord k runs from entry
// k to entry k + 1. Cutting into n chords therefore stores n + 1 entries.
struct Polyline {
    std::vector<double> t;
    std::vector<AcGePoint2d> p;
};

Polyline sample(const AcGeCurve2d& c, int n)
{
    AcGeInterval i;
    c.getInterval(i);
    Polyline pl;
    for (int k = 0; k <= n; ++k) {
        // The last sample takes the upper bound itself, because lower + length * n / n can round
        // to a value just beside it and so evaluate off the end. The interval has to be bounded,
        // since its length is divided into n steps.
        const double t = k == n ? i.upperBound() : i.lowerBound() + i.length() * k / n;
        pl.t.push_back(t);
        pl.p.push_back(c.evalPoint(t));
    }
    return pl;
}

// Returns crossings grouped by chord of c1, and by chord of c2 within that. Testing 6000 chords
// against 6000 directly would take 36 million pairs, so the chords of c2 are first filed in a grid
// and each chord of c1 looks only at the cells its box covers.
std::vector<RefCrossing> referenceCrossings(const AcGeCurve2d& c1, const AcGeCurve2d& c2, int n)
{
    const Polyline a = sample(c1, n), b = sample(c2, n);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const AcGePoint2d& p : b.p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const int g = 64;
    // The floor on the cell size keeps the divisions below off zero when the second curve has no
    // extent in one direction, as with a horizontal line.
    const double cw = std::max((x1 - x0) / g, 1e-12), ch = std::max((y1 - y0) / g, 1e-12);
    std::map<std::pair<int, int>, std::vector<int>> grid;
    // Gives the inclusive range of cells covered by the box of chord pq. It uses floor rather than
    // a plain cast because chords of the first curve may lie left of or below x0, y0, and a cast
    // would fold -0.5 into cell 0.
    auto cellRange = [&](const AcGePoint2d& p, const AcGePoint2d& q, int& i0, int& i1, int& j0,
                         int& j1) {
        i0 = static_cast<int>(std::floor((std::min(p.x, q.x) - x0) / cw));
        i1 = static_cast<int>(std::floor((std::max(p.x, q.x) - x0) / cw));
        j0 = static_cast<int>(std::floor((std::min(p.y, q.y) - y0) / ch));
        j1 = static_cast<int>(std::floor((std::max(p.y, q.y) - y0) / ch));
    };
    for (int k = 0; k < n; ++k) {
        int i0, i1, j0, j1;
        cellRange(b.p[k], b.p[k + 1], i0, i1, j0, j1);
        // A chord is filed under each cell its box touches, including cells it only passes near.
        // That yields extra candidates, but two chords that cross are sure to share a cell.
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                grid[{i, j}].push_back(k);
    }
    std::vector<RefCrossing> out;
    std::vector<std::pair<int, int>> seen;
    for (int k = 0; k < n; ++k) {
        int i0, i1, j0, j1;
        cellRange(a.p[k], a.p[k + 1], i0, i1, j0, j1);
        std::vector<int> cand;
        // Filed cells run from 0 to 64, since the far edge of the box itself divides to 64.
        // Clamping to -1 and g + 1 loses none of them and saves a chord of the first curve from
        // walking through empty cells far outside.
        for (int i = std::max(i0, -1); i <= std::min(i1, g + 1); ++i)
            for (int j = std::max(j0, -1); j <= std::min(j1, g + 1); ++j) {
                auto it = grid.find({i, j});
                if (it != grid.end())
                    cand.insert(cand.end(), it->second.begin(), it->second.end());
            }
        // Two chords can share several cells, so a candidate may have been collected more than
        // once; without the removal of duplicates its crossing would be counted that many times.
        std::sort(cand.begin(), cand.end());
        cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
        for (int m : cand) {
            const AcGeVector2d da = a.p[k + 1] - a.p[k], db = b.p[m + 1] - b.p[m],
                               w = b.p[m] - a.p[k];
            const double den = da.crossProduct(db);
            // Parallel chords, and chords of zero length, have no single crossing. Overlapping
            // stretches therefore leave no trace in the reference.
            if (den == 0.0)
                continue;
            // Solves a + da * s = b + db * t. Crossing both sides with db removes t and gives s;
            // crossing with da removes s and gives t.
            const double s = w.crossProduct(db) / den, t = w.crossProduct(da) / den;
            // The range is half open so that a crossing at a joint of two chords belongs to the
            // later chord alone and is counted once. The price is that a meeting exactly at the
            // last sample of either curve is not reported.
            if (s < 0.0 || s >= 1.0 || t < 0.0 || t >= 1.0)
                continue;
            RefCrossing r;
            r.point = a.p[k] + da * s;
            r.param1 = a.t[k] + (a.t[k + 1] - a.t[k]) * s;
            r.param2 = b.t[m] + (b.t[m + 1] - b.t[m]) * t;
            r.sine = std::fabs(den) / (da.length() * db.length());
            out.push_back(r);
        }
    }
    return out;
}

// Kind 0 is a segment, 1 a circular arc, 2 an elliptical arc, 3 a spline without weights and 4 one
// with weights; the last two share the default branch. The draws come from the caller's generator,
// so the curves depend on the calls made before.
std::unique_ptr<AcGeCurve2d> randomCurve(std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<double> u(-10.0, 10.0), pos(0.5, 6.0), ang(0.0, 2 * kPi);
    switch (kind) {
    case 0:
        return std::make_unique<AcGeLineSeg2d>(AcGePoint2d(u(rng), u(rng)),
                                               AcGePoint2d(u(rng), u(rng)));
    case 1: {
        // The sweep is 0.5 + 5.5|sin|, between 0.5 and 6.0 radians, so an arc is never degenerate
        // and never closes to the full 6.28.
        const double s = ang(rng);
        return std::make_unique<AcGeCircArc2d>(AcGePoint2d(u(rng), u(rng)), pos(rng), s,
                                               s + 0.5 + 5.5 * std::fabs(std::sin(s * 7)));
    }
    case 2: {
        // The minor radius is at most 0.7 times the major one, so the ellipse keeps its first axis
        // as the longer and never turns into a circle. The sweep stays between 1 and 6 radians.
        const double rot = ang(rng), a = pos(rng) + 1.0, b = std::min(a, pos(rng)) * 0.7,
                     s = ang(rng);
        return std::make_unique<AcGeEllipArc2d>(AcGePoint2d(u(rng), u(rng)),
                                                AcGeVector2d(std::cos(rot), std::sin(rot)),
                                                AcGeVector2d(-std::sin(rot), std::cos(rot)), a, b,
                                                s, s + 1.0 + 5.0 * std::fabs(std::cos(s * 5)));
    }
    default: {
        std::uniform_int_distribution<int> deg(2, 3), cnt(5, 8);
        const int p = deg(rng), n = cnt(rng);
        AcGePoint2dArray cps;
        for (int i = 0; i < n; ++i)
            cps.append(AcGePoint2d(u(rng), u(rng)));
        // Builds p + 1 zeros, the whole numbers 1 to n - p - 1, then p + 1 copies of n - p, which
        // makes n + p + 1 knots in total. For p = 3 and n = 5 this is 0 0 0 0 1 2 2 2 2, nine
        // knots and a parameter range of 0 to 2.
        AcGeDoubleArray knots;
        for (int i = 0; i <= p; ++i)
            knots.append(0.0);
        for (int i = 1; i < n - p; ++i)
            knots.append(static_cast<double>(i));
        for (int i = 0; i <= p; ++i)
            knots.append(static_cast<double>(n - p));
        // The weights are positive, so the rational denominator cannot vanish inside the range.
        if (kind == 4) {
            AcGeDoubleArray w;
            std::uniform_real_distribution<double> wd(0.4, 2.5);
            for (int i = 0; i < n; ++i)
                w.append(wd(rng));
            return std::make_unique<AcGeNurbCurve2d>(p, AcGeKnotVector(knots), cps, w);
        }
        return std::make_unique<AcGeNurbCurve2d>(p, AcGeKnotVector(knots), cps);
    }
    }
}

}  // namespace

// The reference crossings kept here are at least 1e-2 apart while a match must lie within 1e-3, so
// two of them cannot claim the same solver point. Together with the equal counts this makes the
// matching one to one: no crossing is missed and none is invented.
TEST(CurveCurveInt2d, RandomPairsAgreeWithDenseSamplingReference)
{
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> kind(0, 4);
    int compared = 0, crossings = 0;
    for (int pair = 0; pair < 300; ++pair) {
        const auto c1 = randomCurve(rng, kind(rng));
        const auto c2 = randomCurve(rng, kind(rng));
        const std::vector<RefCrossing> ref = referenceCrossings(*c1, *c2, 6000);
        // Leave out pairs the sampled reference cannot decide: grazing crossings, crossings at
        // an end, crossings closer together than the sampling resolves.
        bool ambiguous = false;
        AcGeInterval i1, i2;
        c1->getInterval(i1);
        c2->getInterval(i2);
        for (size_t a = 0; a < ref.size(); ++a) {
            // The margin of a thousandth of the interval equals six of the 6000 chords. Closer to
            // an end, the reference cannot tell a crossing from a curve that stops just short.
            ambiguous = ambiguous || ref[a].sine < 0.05 ||
                        std::fabs(ref[a].param1 - i1.lowerBound()) < 1e-3 * i1.length() ||
                        std::fabs(ref[a].param1 - i1.upperBound()) < 1e-3 * i1.length() ||
                        std::fabs(ref[a].param2 - i2.lowerBound()) < 1e-3 * i2.length() ||
                        std::fabs(ref[a].param2 - i2.upperBound()) < 1e-3 * i2.length();
            for (size_t b = a + 1; b < ref.size(); ++b)
                ambiguous = ambiguous || ref[a].point.distanceTo(ref[b].point) < 1e-2;
        }
        if (ambiguous)
            continue;
        ++compared;
        crossings += static_cast<int>(ref.size());
        const AcGeCurveCurveInt2d x(*c1, *c2);
        // This must end the test on a mismatch, since the matching below proves a one-to-one
        // pairing only when the counts agree.
        ASSERT_EQ(x.numIntPoints(), static_cast<int>(ref.size())) << "pair " << pair;
        // Every reference crossing has its exact counterpart, which lies on both curves.
        for (const RefCrossing& r : ref) {
            int match = -1;
            for (int k = 0; k < x.numIntPoints(); ++k)
                if (x.intPointAt(k).distanceTo(r.point) < 1e-3)
                    match = k;
            ASSERT_GE(match, 0) << "pair " << pair;
            double p1 = 0, p2 = 0;
            x.getIntParams(match, p1, p2);
            EXPECT_TRUE(i1.contains(p1));
            EXPECT_TRUE(i2.contains(p2));
            // Evaluates each curve at its own parameter, so it tests the parameters themselves and
            // not merely the stored point, to a far finer limit than the 1e-3 used for matching.
            EXPECT_LT(c1->evalPoint(p1).distanceTo(c2->evalPoint(p2)), 1e-9);
            EXPECT_LT(c2->distanceTo(x.intPointAt(match)), 1e-9);
            EXPECT_TRUE(x.isTransversal(match));
        }
        // Points come sorted by the parameter on the first curve. Equal values are allowed,
        // because the second curve may pass twice through one place of the first.
        for (int k = 1; k < x.numIntPoints(); ++k) {
            double a1, a2, b1, b2;
            x.getIntParams(k - 1, a1, a2);
            x.getIntParams(k, b1, b2);
            EXPECT_LE(a1, b1);
        }
    }
    // Without these floors the test would still pass if the filter above threw out nearly every
    // pair, or if the pairs left hardly met.
    EXPECT_GT(compared, 200);
    EXPECT_GT(crossings, 150);
}

// Each pair touches at one known place without crossing. A solver that looks only for a change of
// side finds nothing there, and one that treats the contact as a double root may report it twice,
// so exactly one point is required.
TEST(CurveCurveInt2d, TangentialContactsGiveOnePoint)
{
    const auto spline = figureEight();
    AcGeVector2dArray d;
    // The derivatives land in the array, with the first at index 0; its direction gives the
    // tangent line for the spline case.
    const AcGePoint2d touch = spline->evalPoint(0.2, 1, d);
    const AcGeVector2d dir = d[0].normal();
    struct Case {
        const char* name;
        std::unique_ptr<AcGeCurve2d> a, b;
        AcGePoint2d at;
    };
    // Filled with push_back because a case owns its curves through unique_ptr, and a braced list
    // for the whole vector would have to copy them.
    std::vector<Case> cases;
    cases.push_back({"line on circle",
                     std::make_unique<AcGeLineSeg2d>(AcGePoint2d(-5, 2), AcGePoint2d(5, 2)),
                     std::make_unique<AcGeCircArc2d>(AcGePoint2d(0, 0), 2.0), AcGePoint2d(0, 2)});
    // Externally tangent: the centres are 5 apart, which equals 2 + 3.
    cases.push_back({"circles outside", std::make_unique<AcGeCircArc2d>(AcGePoint2d(0, 0), 2.0),
                     std::make_unique<AcGeCircArc2d>(AcGePoint2d(5, 0), 3.0), AcGePoint2d(2, 0)});
    // Internally tangent: the centres are 3 apart, which equals 5 - 2, and the circles meet on the
    // far side of the small one.
    cases.push_back({"circles inside", std::make_unique<AcGeCircArc2d>(AcGePoint2d(0, 0), 5.0),
                     std::make_unique<AcGeCircArc2d>(AcGePoint2d(0, 3), 2.0), AcGePoint2d(0, 5)});
    cases.push_back({"line on ellipse vertex",
                     std::make_unique<AcGeLineSeg2d>(AcGePoint2d(4, -3), AcGePoint2d(4, 3)),
                     std::make_unique<AcGeEllipArc2d>(AcGePoint2d(0, 0), AcGeVector2d(1, 0),
                                                      AcGeVector2d(0, 1), 4.0, 1.5),
                     AcGePoint2d(4, 0)});
    cases.push_back({"circle on ellipse",
                     std::make_unique<AcGeEllipArc2d>(AcGePoint2d(0, 0), AcGeVector2d(1, 0),
                                                      AcGeVector2d(0, 1), 4.0, 1.5),
                     std::make_unique<AcGeCircArc2d>(AcGePoint2d(6, 0), 2.0), AcGePoint2d(4, 0)});
    // The touch lies about 0.54 from the self-crossing of the spline. Reaching 0.5 each way, the
    // line ends just before the other branch; a longer line would cross it and give a second
    // point.
    cases.push_back({"line on spline",
                     std::make_unique<AcGeLineSeg2d>(touch - dir * 0.5, touch + dir * 0.5),
                     figureEight(), touch});
    for (const Case& c : cases) {
        // The answer must not depend on which curve comes first, so each pair runs both ways and
        // the parameters are evaluated on the matching curves.
        for (bool swap : {false, true}) {
            const AcGeCurveCurveInt2d x(swap ? *c.b : *c.a, swap ? *c.a : *c.b);
            ASSERT_EQ(x.numIntPoints(), 1) << c.name << (swap ? " swapped" : "");
            // A tangential contact is found to about the square root of the rounding error.
            EXPECT_LT(x.intPointAt(0).distanceTo(c.at), 1e-6) << c.name;
            EXPECT_TRUE(x.isTangential(0)) << c.name;
            double p1 = 0, p2 = 0;
            x.getIntParams(0, p1, p2);
            EXPECT_LT(
                (swap ? *c.b : *c.a).evalPoint(p1).distanceTo((swap ? *c.a : *c.b).evalPoint(p2)),
                1e-9);
        }
    }
    // Just apart: nothing.
    EXPECT_EQ(AcGeCurveCurveInt2d(AcGeLineSeg2d(AcGePoint2d(-5, 2.001), AcGePoint2d(5, 2.001)),
                                  AcGeCircArc2d(AcGePoint2d(0, 0), 2.0))
                  .numIntPoints(),
              0);
    // Same gap of 0.001 at the tip of the ellipse, where the curve bends most and the line x =
    // 4.001 passes the vertex at x = 4.
    EXPECT_EQ(AcGeCurveCurveInt2d(AcGeLineSeg2d(AcGePoint2d(4.001, -3), AcGePoint2d(4.001, 3)),
                                  AcGeEllipArc2d(AcGePoint2d(0, 0), AcGeVector2d(1, 0),
                                                 AcGeVector2d(0, 1), 4.0, 1.5))
                  .numIntPoints(),
              0);
}

// Decides whether an end that stops short still counts as a meeting: half a tolerance away it
// does, two tolerances away it does not.
TEST(CurveCurveInt2d, TouchingEndsAndTJunctionsWithinTheTolerance)
{
    const AcGeEllipArc2d ellipse(AcGePoint2d(0, 0), AcGeVector2d(1, 1), AcGeVector2d(-1, 1), 5.0,
                                 2.0);
    const double t0 = 1.1;
    AcGeVector2dArray d;
    const AcGePoint2d on = ellipse.evalPoint(t0, 1, d);
    // Shifting along the normal makes the gap the shortest distance from the line's end to the
    // ellipse, which is the quantity to set against the tolerance. Along a slanted direction the
    // real distance would be smaller than the stated gap.
    const AcGeVector2d normal = d[0].perpVector().normal();
    const auto spline = figureEight();
    struct Case {
        const char* name;
        double gap;  // how far the line's end stops short of the other curve
        double tol;
        int expected;
    };
    const Case cases[] = {
        {"exact end on ellipse", 0.0, 1e-10, 1},
        {"short by half the tolerance", 0.5e-6, 1e-6, 1},
        {"short by twice the tolerance", 2e-6, 1e-6, 0},
    };
    for (const Case& c : cases) {
        // A line leaving the ellipse outward (a T-junction on the ellipse) ...
        const AcGeLineSeg2d out(on + normal * c.gap, on + normal * 3.0);
        const AcGeCurveCurveInt2d x(out, ellipse, tolOf(c.tol));
        ASSERT_EQ(x.numIntPoints(), c.expected) << c.name;
        if (c.expected) {
            double p1 = 0, p2 = 0;
            x.getIntParams(0, p1, p2);
            // Exact on purpose: a contact at an end must carry the end's own parameter, not a
            // nearby solved value, even when the end was short by half a tolerance.
            EXPECT_EQ(p1, 0.0) << c.name;
            EXPECT_NEAR(p2, t0, 1e-6) << c.name;
        }
        // ... and the spline's end touching a line across it: the line lies ahead of the end,
        // in the direction the spline runs there.
        const AcGePoint2d end = spline->endPoint();
        // This is the unit normal of the line across, so that line passes exactly gap away from
        // the spline's end. The spline arrives along (-8, 5), whose product with (-1, -1) is 3,
        // hence positive: the line is still in front and has not been crossed already.
        const AcGeVector2d ahead = AcGeVector2d(-1, -1) * (1.0 / std::sqrt(2.0)) * c.gap;
        const AcGeLineSeg2d across(end + ahead + AcGeVector2d(-1, 1) * 0.5,
                                   end + ahead - AcGeVector2d(-1, 1) * 0.5);
        const AcGeCurveCurveInt2d y(*spline, across, tolOf(c.tol));
        EXPECT_EQ(y.numIntPoints(), c.expected) << c.name << " spline";
    }
    // Polyline corners: two segments sharing an end meet once.
    const AcGeCurveCurveInt2d corner(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(1, 0)),
                                     AcGeLineSeg2d(AcGePoint2d(1, 0), AcGePoint2d(1, 1)));
    ASSERT_EQ(corner.numIntPoints(), 1);
    double p1 = 0, p2 = 0;
    corner.getIntParams(0, p1, p2);
    // The shared corner is the end of the first segment and the start of the second, and both
    // parameters are required to the last bit.
    EXPECT_EQ(p1, 1.0);
    EXPECT_EQ(p2, 0.0);
    // A line through the seam of a full circle meets it there once.
    const AcGeCurveCurveInt2d seam(AcGeLineSeg2d(AcGePoint2d(-3, 0), AcGePoint2d(3, 0)),
                                   AcGeCircArc2d(AcGePoint2d(0, 0), 2.0));
    // The two points are (-2, 0) and (2, 0). The second is where angles 0 and 2pi coincide, so
    // reporting it once for each angle would give three.
    EXPECT_EQ(seam.numIntPoints(), 2);
}

// Two identical curves coincide everywhere, and those coincident places are not to be reported as
// points. What remains are places where different parameters give the same location.
TEST(CurveCurveInt2d, CurveAgainstItsCopyGivesOnlySelfCrossings)
{
    const auto eight = figureEight();
    std::unique_ptr<AcGeCurve2d> copy(eight->copy());
    const AcGeCurveCurveInt2d x(*eight, *copy);
    // The single self-crossing appears twice, as (0.239, 0.761) and as (0.761, 0.239), since
    // either branch of the first curve meets the other branch of the copy.
    ASSERT_EQ(x.numIntPoints(), 2);
    double a1, a2, b1, b2;
    x.getIntParams(0, a1, a2);
    x.getIntParams(1, b1, b2);
    EXPECT_NEAR(a1, b2, 1e-9);
    EXPECT_NEAR(a2, b1, 1e-9);
    // Guards against a pair of equal parameters, which would be the curve meeting itself at the
    // same place; the true difference is about 0.52.
    EXPECT_GT(std::fabs(a1 - a2), 0.1);
    EXPECT_LT(x.intPointAt(0).distanceTo(x.intPointAt(1)), 1e-9);

    // Curves that do not cross themselves, so not even one point may be left over: an open spline,
    // a full ellipse, an elliptical arc and a closed spline.
    std::vector<std::unique_ptr<AcGeCurve2d>> simple;
    AcGePoint2dArray cps{{0, 0}, {2, 3}, {4, -1}, {7, 2}, {8, 6}};
    AcGeDoubleArray k{0, 0, 0, 0, 1, 2, 2, 2, 2};
    simple.push_back(std::make_unique<AcGeNurbCurve2d>(3, AcGeKnotVector(k), cps));
    simple.push_back(std::make_unique<AcGeEllipArc2d>(AcGePoint2d(1, 1), AcGeVector2d(1, 0),
                                                      AcGeVector2d(0, 1), 4.0, 2.0));
    simple.push_back(std::make_unique<AcGeEllipArc2d>(AcGePoint2d(1, 1), AcGeVector2d(1, 0),
                                                      AcGeVector2d(0, 1), 4.0, 2.0, 1.0, 3.0));
    AcGePoint2dArray ring{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Five knots serve four control points here because the last constructor argument asks for a
    // periodic curve; an open quadratic on four points would need seven.
    AcGeDoubleArray rk{0, 1, 2, 3, 4};
    simple.push_back(std::make_unique<AcGeNurbCurve2d>(2, AcGeKnotVector(rk), ring, true));
    for (const auto& c : simple) {
        std::unique_ptr<AcGeCurve2d> dup(c->copy());
        EXPECT_EQ(AcGeCurveCurveInt2d(*c, *dup).numIntPoints(), 0);
        // The same object on both sides, unlike the line above, where the copy lives at another
        // address.
        EXPECT_EQ(AcGeCurveCurveInt2d(*c, *c).numIntPoints(), 0);
    }
    // A piece of a curve against the whole: the shared stretch is no point, not even at its ends.
    AcGeCurve2d *head = nullptr, *tail = nullptr;
    // The curve runs from 0 to 2, so the cut at 0.8 falls inside its first span and not on a knot.
    simple[0]->getSplitCurves(0.8, head, tail);
    // The two pieces are handed over as raw pointers that the caller must free. The tail takes no
    // part in the check and is held only to be deleted.
    std::unique_ptr<AcGeCurve2d> h(head), t(tail);
    EXPECT_EQ(AcGeCurveCurveInt2d(*simple[0], *h).numIntPoints(), 0);
}

// A shared stretch is reported as one pair of parameter ranges and adds no points at its ends,
// while curves that share only an end give a point and no range.
TEST(CurveCurveInt2d, OverlapsAreRangesNotPoints)
{
    const AcGeCurveCurveInt2d lines(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(4, 0)),
                                    AcGeLineSeg2d(AcGePoint2d(6, 0), AcGePoint2d(2, 0)));
    EXPECT_EQ(lines.numIntPoints(), 0);
    ASSERT_EQ(lines.overlapCount(), 1);
    AcGeInterval r1, r2;
    // The shared stretch is x from 2 to 4. On the first segment that is 0.5 to 1. The second
    // starts at 6 and runs backwards, so x = 4 is its 0.5 and x = 2 its 1; its range is still
    // given in ascending order.
    lines.getOverlapRanges(0, r1, r2);
    EXPECT_NEAR(r1.lowerBound(), 0.5, 1e-15);
    EXPECT_NEAR(r1.upperBound(), 1.0, 1e-15);
    EXPECT_NEAR(r2.lowerBound(), 0.5, 1e-15);
    EXPECT_NEAR(r2.upperBound(), 1.0, 1e-15);

    const AcGeCurveCurveInt2d touching(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(4, 0)),
                                       AcGeLineSeg2d(AcGePoint2d(4, 0), AcGePoint2d(9, 0)));
    // End to end on one line, the common part has no length and must count as a point.
    EXPECT_EQ(touching.numIntPoints(), 1);
    EXPECT_EQ(touching.overlapCount(), 0);

    // Two arcs of one circle, one running clockwise.
    const AcGeCircArc2d a(AcGePoint2d(1, 1), 2.0, 0.0, kPi);
    // Angles clockwise from +Y: from 3pi/4 of the first arc clockwise down to its start.
    const AcGeCircArc2d b(AcGePoint2d(1, 1), 2.0, -kPi / 4, kPi / 2, AcGeVector2d(0, 1), true);
    const AcGeCurveCurveInt2d arcs(a, b);
    EXPECT_EQ(arcs.numIntPoints(), 0);
    ASSERT_EQ(arcs.overlapCount(), 1);
    // An angle v of the clockwise arc stands at pi/2 - v on the first one: -pi/4 maps to 3pi/4 and
    // pi/2 maps to 0. The clockwise arc therefore lies wholly inside the first, and its range
    // comes back complete.
    arcs.getOverlapRanges(0, r1, r2);
    EXPECT_NEAR(r1.lowerBound(), 0.0, 1e-14);
    EXPECT_NEAR(r1.upperBound(), 0.75 * kPi, 1e-14);
    EXPECT_NEAR(r2.lowerBound(), -0.25 * kPi, 1e-14);
    EXPECT_NEAR(r2.upperBound(), 0.5 * kPi, 1e-14);
    // Two halves of a circle meet at their two common ends, without overlap.
    const AcGeCurveCurveInt2d halves(a, AcGeCircArc2d(AcGePoint2d(1, 1), 2.0, kPi, 2 * kPi));
    EXPECT_EQ(halves.numIntPoints(), 2);
    EXPECT_EQ(halves.overlapCount(), 0);
    const AcGeCircArc2d circle(AcGePoint2d(0, 0), 1.0);
    const AcGeCurveCurveInt2d self(circle, circle);
    EXPECT_EQ(self.numIntPoints(), 0);
    // Closed and identical, the circles overlap in one range; the seam must not split it in two.
    EXPECT_EQ(self.overlapCount(), 1);
}

// Uses 3-4-5 triangles so that the expected values are exact, and allows only a few rounding
// errors.
TEST(CurveCurveInt2d, LineArcAndArcArcCrossingsAreExact)
{
    const AcGeCircArc2d arc(AcGePoint2d(0, 0), 5.0, -1.0, 1.0);
    const AcGeLineSeg2d line(AcGePoint2d(4, -10), AcGePoint2d(4, 10));
    const AcGeCurveCurveInt2d x(line, arc);
    // The line x = 4 cuts the radius 5 circle at y = -3 and 3, at angles of about -0.644 and
    // 0.644, both inside the arc's range of -1 to 1. The lower point comes first because the line
    // runs upwards.
    ASSERT_EQ(x.numIntPoints(), 2);
    EXPECT_LT(x.intPointAt(0).distanceTo(AcGePoint2d(4, -3)), 1e-14);
    EXPECT_LT(x.intPointAt(1).distanceTo(AcGePoint2d(4, 3)), 1e-14);
    double p1, p2;
    x.getIntParams(1, p1, p2);
    EXPECT_NEAR(p2, std::atan2(3.0, 4.0), 1e-15);
    // The line is 20 long from y = -10, so y = 3 lies 13 along it.
    EXPECT_NEAR(p1, 13.0 / 20.0, 1e-15);

    const AcGeCurveCurveInt2d y(AcGeCircArc2d(AcGePoint2d(0, 0), 5.0),
                                AcGeCircArc2d(AcGePoint2d(8, 0), 5.0));
    ASSERT_EQ(y.numIntPoints(), 2);
    // The order follows the angle on the first circle, where (4, 3) is at 0.644 and (4, -3) at
    // about 5.64.
    EXPECT_LT(y.intPointAt(0).distanceTo(AcGePoint2d(4, 3)), 1e-14);
    EXPECT_LT(y.intPointAt(1).distanceTo(AcGePoint2d(4, -3)), 1e-14);
    const AcGeCurveCurveInt2d z(arc, AcGeCircArc2d(AcGePoint2d(0, 0), 4.0));
    // Concentric circles of different radius have no meeting, and their centres give no direction
    // to solve along.
    EXPECT_EQ(z.numIntPoints(), 0);
}

// Contacts built on purpose at a random place of a random curve: a short line tangent there,
// and a line leaving from there; the contact must be found, and every other meeting must agree
// with the sampled reference.
TEST(CurveCurveInt2d, RandomTangentAndEndContactsAgreeWithReference)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int checked = 0;
    for (int n = 0; n < 240; ++n) {
        // Kinds 1 to 4 leave out the straight segment, which has no curvature and so no isolated
        // tangent contact.
        const auto c = randomCurve(rng, 1 + n % 4);
        AcGeInterval i;
        c->getInterval(i);
        // Stays a tenth of the range away from both ends, so that the contact is not also an end
        // of the curve.
        const double t = i.lowerBound() + (0.1 + 0.8 * u01(rng)) * i.length();
        AcGeVector2dArray d;
        const AcGePoint2d p = c->evalPoint(t, 2, d);
        const double speed = d[0].length();
        // The usual formula, the cross product of first and second derivative over the cube of the
        // speed. At zero speed it divides zero by zero, but the test below checks the speed first.
        const double curvature = std::fabs(d[0].crossProduct(d[1])) / (speed * speed * speed);
        // Flat places and near-cusps leave the place of a tangential contact undefined.
        if (speed == 0.0 || curvature < 1e-3 || curvature > 100.0)
            continue;
        const AcGeVector2d tan = d[0] / speed;
        // Turns by 0.3 to 2.8 radians to either side, so the leaving line stays at least 0.3
        // radians off the tangent in both directions and meets the curve at a clear angle.
        const double turn = 0.3 + 2.5 * u01(rng);
        const AcGeVector2d away = AcGeVector2d(tan).rotateBy(u01(rng) < 0.5 ? turn : -turn);
        // Short enough to stay on one side of the curve near the contact.
        const double half = std::min(0.2, 0.2 / curvature);
        const AcGeLineSeg2d tangent(p - tan * half, p + tan * half);
        const AcGeLineSeg2d leaving(p, p + away * 4.0);
        for (const AcGeLineSeg2d* line : {&tangent, &leaving}) {
            const AcGeCurveCurveInt2d x(*line, *c);
            int contact = -1;
            for (int k = 0; k < x.numIntPoints(); ++k) {
                double p1, p2;
                x.getIntParams(k, p1, p2);
                EXPECT_LT(line->evalPoint(p1).distanceTo(c->evalPoint(p2)), 1e-9);
                // A tangential contact is only defined up to where the curves part by more
                // than the rounding error: farther along flat curves.
                const double slack = line == &tangent ? 1e-6 + std::sqrt(1e-12 / curvature) : 1e-9;
                if (x.intPointAt(k).distanceTo(p) < slack)
                    contact = k;
            }
            ASSERT_GE(contact, 0) << n << (line == &tangent ? " tangent" : " leaving");
            double p1, p2;
            x.getIntParams(contact, p1, p2);
            if (line == &tangent) {
                EXPECT_TRUE(x.isTangential(contact)) << n;
            } else {
                EXPECT_EQ(p1, 0.0) << n;
                EXPECT_NEAR(p2, t, 1e-6 * std::max(1.0, i.length())) << n;
            }
            // The other meetings, away from the contact.
            std::vector<RefCrossing> far;
            bool ambiguous = false;
            for (const RefCrossing& r : referenceCrossings(*line, *c, 6000)) {
                // Near a tangential contact the chords may give none, one or two crossings, so the
                // neighbourhood is left out on both sides; the solver's points are filtered by the
                // same 1e-2 below.
                if (r.point.distanceTo(p) < 1e-2)
                    continue;
                ambiguous = ambiguous || r.sine < 0.05 || r.param1 > 1.0 - 1e-3;
                far.push_back(r);
            }
            // Only the comparison of the other meetings is skipped; the contact itself has already
            // been checked for this line.
            if (ambiguous)
                continue;
            int reportedFar = 0;
            for (int k = 0; k < x.numIntPoints(); ++k)
                if (x.intPointAt(k).distanceTo(p) >= 1e-2)
                    ++reportedFar;
            EXPECT_EQ(reportedFar, static_cast<int>(far.size())) << n;
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
}

// The parameter of an infinite line counts multiples of the direction vector as given, not length:
// with direction (1, 1) the point (1, 1) has parameter 1, although it lies sqrt(2) from the
// origin.
TEST(CurveCurveInt2d, InfiniteLinesMeetInClosedForm)
{
    const AcGeLine2d diagonal(AcGePoint2d(0, 0), AcGeVector2d(1, 1));
    const AcGeCurveCurveInt2d withCircle(diagonal,
                                         AcGeCircArc2d(AcGePoint2d(0, 0), std::sqrt(2.0)));
    ASSERT_EQ(withCircle.numIntPoints(), 2);
    double p1, p2;
    withCircle.getIntParams(0, p1, p2);
    EXPECT_NEAR(p1, -1.0, 1e-15);
    withCircle.getIntParams(1, p1, p2);
    EXPECT_NEAR(p1, 1.0, 1e-15);
    const AcGeCurveCurveInt2d withSegment(diagonal,
                                          AcGeLineSeg2d(AcGePoint2d(5, 0), AcGePoint2d(5, 9)));
    ASSERT_EQ(withSegment.numIntPoints(), 1);
    EXPECT_LT(withSegment.intPointAt(0).distanceTo(AcGePoint2d(5, 5)), 1e-14);
}

// Segments whose interval was moved reach their ends where the interval says, and one solver
// set again pair after pair answers each pair exactly as a fresh one: the lists of the last
// pair must leave nothing behind.
TEST(CurveCurveInt2d, MovedSegmentEndsAndASolverSetAgain)
{
    AcGeLineSeg2d longer(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
    // The interval reaches past the defining points, so this segment really ends at (2, 0). The
    // shorter one below begins at (0.5, 0), which is why the line at x = 0.25 misses it.
    longer.setInterval(AcGeInterval(0.0, 2.0));
    AcGeLineSeg2d shorter(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
    shorter.setInterval(AcGeInterval(0.5, 1.0));
    const AcGeLineSeg2d atTwo(AcGePoint2d(2, -1), AcGePoint2d(2, 1));
    const AcGeLineSeg2d atQuarter(AcGePoint2d(0.25, -1), AcGePoint2d(0.25, 1));
    const AcGeLineSeg2d along(AcGePoint2d(3, 0), AcGePoint2d(1.5, 0));
    const AcGeCircArc2d circle(AcGePoint2d(1, 0), 0.5);
    const auto spline = figureEight();
    const AcGeLineSeg2d acrossEight(AcGePoint2d(-5, 0), AcGePoint2d(5, 0.1));
    // Holds references, so the curves above have to outlive the table.
    struct Case {
        const char* name;
        const AcGeCurve2d& first;
        const AcGeCurve2d& second;
        int points;
        int overlaps;
    };
    // The order matters for the reused solver: a pair with an overlap is followed by one without,
    // and the spline with three points by a pair with one, so leftovers from the previous pair
    // would show up as wrong counts.
    const Case cases[] = {
        {"moved end touches", longer, atTwo, 1, 0},
        {"moved start passes by", shorter, atQuarter, 0, 0},
        {"moved end overlaps", longer, along, 0, 1},
        {"segment through circle", longer, circle, 2, 0},
        {"spline crossed by segment", *spline, acrossEight, 3, 0},
        {"same again after the spline", longer, atTwo, 1, 0},
        {"pair reversed", atTwo, longer, 1, 0},
    };
    AcGeCurveCurveInt2d reused;
    for (const Case& c : cases) {
        const AcGeCurveCurveInt2d fresh(c.first, c.second);
        EXPECT_EQ(fresh.numIntPoints(), c.points) << c.name;
        EXPECT_EQ(fresh.overlapCount(), c.overlaps) << c.name;
        reused.set(c.first, c.second);
        ASSERT_EQ(reused.numIntPoints(), fresh.numIntPoints()) << c.name;
        ASSERT_EQ(reused.overlapCount(), fresh.overlapCount()) << c.name;
        for (int n = 0; n < fresh.numIntPoints(); ++n) {
            double a1, a2, b1, b2;
            fresh.getIntParams(n, a1, a2);
            reused.getIntParams(n, b1, b2);
            // Compared exactly, since the same computation on the same input must give the same
            // bits whatever the solver held before.
            EXPECT_EQ(a1, b1) << c.name;
            EXPECT_EQ(a2, b2) << c.name;
            EXPECT_EQ(fresh.intPointAt(n).x, reused.intPointAt(n).x) << c.name;
            EXPECT_EQ(fresh.intPointAt(n).y, reused.intPointAt(n).y) << c.name;
            EXPECT_EQ(fresh.intPointTol(n), reused.intPointTol(n)) << c.name;
            EXPECT_EQ(fresh.isTangential(n), reused.isTangential(n)) << c.name;
        }
        for (int n = 0; n < fresh.overlapCount(); ++n) {
            AcGeInterval a1, a2, b1, b2;
            fresh.getOverlapRanges(n, a1, a2);
            reused.getOverlapRanges(n, b1, b2);
            EXPECT_EQ(a1, b1) << c.name;
            EXPECT_EQ(a2, b2) << c.name;
        }
    }
    // The moved end is reported at the interval's end exactly.
    const AcGeCurveCurveInt2d touch(longer, atTwo);
    ASSERT_EQ(touch.numIntPoints(), 1);
    double p1 = 0, p2 = 0;
    touch.getIntParams(0, p1, p2);
    EXPECT_EQ(p1, 2.0);
    // The vertical segment runs from y = -1 to 1, so y = 0 is its middle.
    EXPECT_EQ(p2, 0.5);
}

// The solver sizes a pair of segments by the box of their end samples alone: every sample of a
// segment lies within the box of its first and last one, also far from the origin, on short and
// steep segments and on intervals that do not start at zero.
TEST(CurveCurveInt2d, SegmentSamplesStayWithinTheBoxOfTheirEnds)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> place(-1.0e7, 1.0e7);
    std::uniform_real_distribution<double> reach(-3.0, 3.0);
    std::uniform_real_distribution<double> bound(-2.0, 2.0);
    for (int n = 0; n < 20000; ++n) {
        const AcGePoint2d start(place(random), place(random));
        // The scale spans 1e-9 to 1e9. Around 1e7 neighbouring doubles are about 1.9e-9 apart, so
        // the shortest segments cover only a few representable values, and one rounding step in a
        // sample could leave the box.
        const double scale = std::pow(10.0, reach(random) * 3.0);
        AcGeLineSeg2d segment(start, start + AcGeVector2d(reach(random), reach(random)) * scale);
        if (n % 2 == 1) {
            const double a = bound(random), b = bound(random);
            // Equal bounds would make an interval without length, so the rare draw is dropped.
            if (a == b)
                continue;
            segment.setInterval(AcGeInterval(std::min(a, b), std::max(a, b)));
        }
        AcGePoint2dArray samples;
        segment.getSamplePoints(9, samples);
        ASSERT_EQ(samples.length(), 9);
        const AcGePoint2d& first = samples[0];
        const AcGePoint2d& last = samples[8];
        // The comparisons carry no slack, because a box built from the two end samples is only
        // valid if not even the last bit sticks out.
        for (int k = 1; k < 8; ++k) {
            ASSERT_GE(samples[k].x, std::min(first.x, last.x)) << n << " sample " << k;
            ASSERT_LE(samples[k].x, std::max(first.x, last.x)) << n << " sample " << k;
            ASSERT_GE(samples[k].y, std::min(first.y, last.y)) << n << " sample " << k;
            ASSERT_LE(samples[k].y, std::max(first.y, last.y)) << n << " sample " << k;
        }
    }
}

namespace {
// The same segment through another class: the solver then takes its general path, with the
// curve's virtual calls, where two plain segments take the inline one.
class GeneralSegment : public AcGeLineSeg2d {
public:
    using AcGeLineSeg2d::AcGeLineSeg2d;
};

// Compares counts, points, tolerances, kinds and ranges for exact equality. A failed ASSERT leaves
// only this function, so a caller that wants to stop has to ask HasFatalFailure() itself.
void expectSameAnswers(const AcGeCurveCurveInt2d& a, const AcGeCurveCurveInt2d& b,
                       const std::string& label)
{
    ASSERT_EQ(a.numIntPoints(), b.numIntPoints()) << label;
    ASSERT_EQ(a.overlapCount(), b.overlapCount()) << label;
    for (int n = 0; n < a.numIntPoints(); ++n) {
        double a1, a2, b1, b2;
        a.getIntParams(n, a1, a2);
        b.getIntParams(n, b1, b2);
        EXPECT_EQ(a1, b1) << label;
        EXPECT_EQ(a2, b2) << label;
        EXPECT_EQ(a.intPointAt(n).x, b.intPointAt(n).x) << label;
        EXPECT_EQ(a.intPointAt(n).y, b.intPointAt(n).y) << label;
        EXPECT_EQ(a.intPointTol(n), b.intPointTol(n)) << label;
        EXPECT_EQ(a.isTangential(n), b.isTangential(n)) << label;
    }
    for (int n = 0; n < a.overlapCount(); ++n) {
        AcGeInterval a1, a2, b1, b2;
        a.getOverlapRanges(n, a1, a2);
        b.getOverlapRanges(n, b1, b2);
        EXPECT_EQ(a1.lowerBound(), b1.lowerBound()) << label;
        EXPECT_EQ(a1.upperBound(), b1.upperBound()) << label;
        EXPECT_EQ(a2.lowerBound(), b2.lowerBound()) << label;
        EXPECT_EQ(a2.upperBound(), b2.upperBound()) << label;
    }
}

// Every point the solver gives lies at an end of one of the segments, with that end's parameter.
void expectOnlyEndContacts(const AcGeCurveCurveInt2d& found, const AcGeLineSeg2d& first,
                           const AcGeLineSeg2d& second, const std::string& label)
{
    // The segments must be passed in the order the solver received them, as p1 is compared with
    // the ends of the first. One end is enough, which admits T-junctions, and a result without
    // points passes.
    AcGeInterval i1, i2;
    first.getInterval(i1);
    second.getInterval(i2);
    for (int n = 0; n < found.numIntPoints(); ++n) {
        double p1, p2;
        found.getIntParams(n, p1, p2);
        const bool atEnd1 = p1 == i1.lowerBound() || p1 == i1.upperBound();
        const bool atEnd2 = p2 == i2.lowerBound() || p2 == i2.upperBound();
        EXPECT_TRUE(atEnd1 || atEnd2) << label << " point " << n << " at " << p1 << ", " << p2;
    }
}

}  // namespace

// Two segments give the very same bits through the inline path as through the general one, on
// pairs built to reach every branch: crossings, shared and touching ends, T-junctions, near
// misses within the tolerance, collinear overlaps, parallels, points, moved intervals, and
// coordinates far from the origin.
TEST(CurveCurveInt2d, SegmentPairsAnswerAlikeThroughTheInlineAndTheGeneralPath)
{
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 7);
    const double tolerances[] = {1.0e-10, 1.0e-6, 1.0e-3};
    int met = 0, overlapping = 0, along = 0;
    for (int n = 0; n < 40000; ++n) {
        // Every third pair is moved up to 1e6 away, and those same pairs get the tolerance 1e-10.
        // Beyond about 524288 neighbouring doubles are 1.2e-10 apart, so there the tolerance is
        // finer than the coordinates themselves.
        const double offset = n % 3 == 0 ? 1.0e6 * unit(random) : 0.0;
        const double tol = tolerances[n % 3];
        const AcGePoint2d origin(offset + unit(random), offset + unit(random));
        // Moves each coordinate by up to tol, hence the point by up to 1.41 tol, so the results
        // fall on both sides of the tolerance.
        const auto near = [&](const AcGePoint2d& p) {
            return p + AcGeVector2d(unit(random), unit(random)) * tol;
        };
        const AcGePoint2d a0 = origin, a1 = origin + AcGeVector2d(unit(random), unit(random));
        AcGePoint2d b0(offset + unit(random), offset + unit(random));
        // Fixed before the switch, so the cases that replace only b0 join it to an unrelated far
        // end.
        AcGePoint2d b1 = b0 + AcGeVector2d(unit(random), unit(random));
        switch (pick(random)) {
        case 1:  // a shared end
            b0 = n % 2 ? a0 : a1;
            break;
        case 2:  // an end near the other's end
            b0 = near(a1);
            break;
        case 3:  // a T-junction, the end on the other segment or within the tolerance of it
            b0 = near(a0 + (a1 - a0) * (0.5 + 0.5 * unit(random)));
            break;
        case 4:  // collinear, overlapping or not
            // Factors from -2 to 2 place the ends anywhere from two lengths before a0 to one
            // length beyond a1, which yields overlap, containment and separation.
            b0 = a0 + (a1 - a0) * (2.0 * unit(random));
            b1 = a0 + (a1 - a0) * (2.0 * unit(random));
            break;
        case 5:  // parallel within or just beyond the tolerance
            // The perpendicular is as long as the segment itself, so the sideways shift is tol
            // times that length, at most about 1.41 tol.
            b0 = a0 + (a1 - a0) * unit(random) + (a1 - a0).perpVector() * (tol * unit(random));
            b1 = b0 + (a1 - a0) * unit(random);
            break;
        case 6:  // a point
            b1 = n % 2 ? b0 : near(b0);
            break;
        case 7:  // the same segment, either way round
            b0 = n % 2 ? a0 : a1;
            b1 = n % 2 ? a1 : a0;
            break;
        // Value 0 lands here and keeps the two independently drawn segments.
        default:
            break;
        }
        AcGeLineSeg2d a(a0, a1), b(b0, b1);
        GeneralSegment generalA(a0, a1), generalB(b0, b1);
        // Only the first segment gets a moved interval, the same one for both classes. With bounds
        // of -0.5 and 1.2, for example, it starts half a length before a0 and ends beyond a1, so
        // ends arranged to touch above may no longer do so.
        if (n % 4 == 1) {
            const double lo = unit(random), hi = lo + 1.0 + unit(random);
            a.setInterval(AcGeInterval(lo, hi));
            generalA.setInterval(AcGeInterval(lo, hi));
        }
        const std::string label = "pair " + std::to_string(n);
        const AcGeCurveCurveInt2d inline_(a, b, tolOf(tol));
        const AcGeCurveCurveInt2d general(generalA, generalB, tolOf(tol));
        expectSameAnswers(inline_, general, label);
        const AcGeCurveCurveInt2d reversed(b, a, tolOf(tol));
        const AcGeCurveCurveInt2d generalReversed(generalB, generalA, tolOf(tol));
        expectSameAnswers(reversed, generalReversed, label + " reversed");
        // Segments said to lie along each other meet at ends only, in either order.
        if (acgeSegmentsLieAlong(a, b, tolOf(tol))) {
            ++along;
            expectOnlyEndContacts(inline_, a, b, label);
        }
        if (acgeSegmentsLieAlong(b, a, tolOf(tol)))
            expectOnlyEndContacts(reversed, b, a, label + " reversed");
        met += inline_.numIntPoints() > 0;
        overlapping += inline_.overlapCount() > 0;
        // The comparisons return here after a fatal failure, so this stops the loop at the first
        // differing pair instead of repeating the report over the rest of the 40000.
        if (HasFatalFailure())
            return;
    }
    // The pairs reach both answers that matter.
    EXPECT_GT(met, 10000);
    // These floors keep the comparison meaningful: two paths that both found nothing would agree
    // as well.
    EXPECT_GT(overlapping, 1000);
    EXPECT_GT(along, 5000);
}
