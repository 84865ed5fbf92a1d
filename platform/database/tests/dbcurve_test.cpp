// Curve maths of the database curves: parameters as the matching geometry curves have them,
// lengths, inverse lookups, splits and projections.
#include "database/db2dpolyline.h"
#include "database/dbarc.h"
#include "database/dbellipse.h"
#include "database/dbhatch.h"
#include "database/dbline.h"
#include "database/dbpolyline.h"
#include "database/dbspline.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Length by a fine chord polygon: an independent check of the integrals.
double chordLength(const AcDbCurve& c, int n = 200000)
{
    // Adds up straight chords, so the result approaches the true length from below, with an error
    // that falls with the square of n. On a full circle each of the 200000 steps turns about
    // 3.1e-5 radians, which leaves a relative shortfall near 4e-11, far inside the tolerance of
    // the length test. The status of these calls is not looked at here; the caller has asserted
    // both end parameters beforehand.
    double s, e;
    c.getStartParam(s);
    c.getEndParam(e);
    AcGePoint3d prev;
    c.getPointAtParam(s, prev);
    double len = 0.0;
    for (int i = 1; i <= n; ++i) {
        AcGePoint3d p;
        // Each parameter is computed from i instead of by adding a step repeatedly, so rounding
        // does not build up over the many samples.
        c.getPointAtParam(s + (e - s) * i / n, p);
        len += p.distanceTo(prev);
        prev = p;
    }
    return len;
}

// A clamped cubic: 5 control points need 5 + 3 + 1 = 9 knots, and the fourfold end knots make the
// curve start at (0,0,0) and end at (10,-3,0). The inner knot 1.5 gives two spans of unequal
// width, 0 to 1.5 and 1.5 to 4. The caller owns the returned object.
AcDbSpline* makeSpline(bool rational)
{
    AcGePoint3dArray pts;
    pts.append(AcGePoint3d(0, 0, 0));
    pts.append(AcGePoint3d(2, 4, 0));
    pts.append(AcGePoint3d(6, 4, 0));
    pts.append(AcGePoint3d(8, 0, 0));
    pts.append(AcGePoint3d(10, -3, 0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.5, 4.0, 4.0, 4.0, 4.0})
        knots.append(k);
    AcGeDoubleArray weights;
    // The rational and plain variants share points and knots and differ only in the weights; the
    // plain one passes an empty weight array.
    if (rational)
        for (double w : {1.0, 2.0, 0.5, 1.0, 1.5})
            weights.append(w);
    return new AcDbSpline(3, rational, false, false, pts, knots, weights);
}

AcDbPolyline* makeBulgedSquare()
{
    // A 10 x 10 square whose first side is a half circle bulging outwards (below the x axis).
    auto* pl = new AcDbPolyline;
    // A bulge is the tangent of a quarter of the included angle, so 1.0 means 180 degrees.
    // Positive runs counter-clockwise from (0,0) to (10,0), through (5,-5): radius 5, length 5 pi.
    // The vertices run counter-clockwise too, so the half circle adds to the area.
    pl->addVertexAt(0, AcGePoint2d(0, 0), 1.0);
    pl->addVertexAt(1, AcGePoint2d(10, 0));
    pl->addVertexAt(2, AcGePoint2d(10, 10));
    pl->addVertexAt(3, AcGePoint2d(0, 10));
    // Closing adds the fourth side from (0,10) back to (0,0), which makes the parameter range 0 to
    // 4 and the length 3 * 10 + 5 pi.
    pl->setClosed(true);
    return pl;
}

// One row of the table that the looping tests run through. Each call of make allocates a new curve
// that the caller must own, so a test can't disturb the curve of another. The name only labels
// failure messages.
struct CurveCase {
    const char* name;
    std::function<AcDbCurve*()> make;
    double length;  // < 0: measure by chords
};

// A row added here runs through both the lookup test and the split test. It therefore needs
// ascending parameters, a unique parameter for each sampled point, and no passage near
// (1000,1000,1000). Known lengths are worked by hand: the arc is 2 * (2.0 - 0.5) = 3, and the arc
// through zero sweeps 0.5 + 2 pi - 5.5 = 2 pi - 5.
std::vector<CurveCase> curveCases()
{
    return {
        {"line", [] { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 6, 3)); }, 5.0},
        {"arc", [] { return new AcDbArc(AcGePoint3d(1, 1, 0), 2.0, 0.5, 2.0); }, 3.0},
        {"arc through zero", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 5.5, 0.5); },
         2 * kPi - 5.0},
        {"arc on -Z",
         [] { return new AcDbArc(AcGePoint3d(3, 0, 1), AcGeVector3d(0, 0, -1), 2.0, 0.25, 1.75); },
         3.0},
        {"circle", [] { return new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2.5); },
         5 * kPi},
        {"ellipse arc",
         [] {
             return new AcDbEllipse(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(4, 1, 0), 0.5, 0.3, 4.0);
         },
         -1},
        {"full ellipse",
         [] {
             return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1),
                                    AcGeVector3d(0, 3, 0), 0.25);
         },
         -1},
        {"spline", [] { return makeSpline(false); }, -1},
        {"rational spline", [] { return makeSpline(true); }, -1},
        {"bulged polyline", [] { return makeBulgedSquare(); }, 30.0 + 5 * kPi},
        {"3d polyline",
         [] {
             // Two legs, one in the plane (3-4-5) and one straight up by 12, give 5 + 12 = 17.
             AcGePoint3dArray pts;
             pts.append(AcGePoint3d(0, 0, 0));
             pts.append(AcGePoint3d(3, 4, 0));
             pts.append(AcGePoint3d(3, 4, 12));
             return new AcDb3dPolyline(AcDb::k3dSimplePoly, pts);
         },
         17.0},
        {"2d polyline",
         [] {
             AcGePoint3dArray pts;
             pts.append(AcGePoint3d(0, 0, 0));
             pts.append(AcGePoint3d(4, 0, 0));
             pts.append(AcGePoint3d(4, 3, 0));
             // A bulge belongs to the segment that starts at its vertex. The 1.0 bends the side
             // from (4,0) to (4,3) into a half circle of radius 1.5, length 1.5 pi. The last entry
             // has no segment to act on because the polyline is open.
             AcGeDoubleArray bulges;
             bulges.append(0.0);
             bulges.append(1.0);
             bulges.append(0.0);
             return new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, false, 0.0, 0.0, &bulges);
         },
         4.0 + 1.5 * kPi},
    };
}

}  // namespace

TEST(DbCurve, LengthsPointsAndInverseLookupsAgree)
{
    for (const CurveCase& c : curveCases()) {
        std::unique_ptr<AcDbCurve> curve(c.make());
        double s, e;
        // A failed ASSERT leaves the whole test, so the remaining rows are not run; a failed
        // EXPECT lets them go on.
        ASSERT_EQ(curve->getStartParam(s), Acad::eOk) << c.name;
        ASSERT_EQ(curve->getEndParam(e), Acad::eOk) << c.name;
        // The sampling below relies on an ascending range. For the arc from 5.5 to 0.5 this holds
        // only if the end is reported a full turn higher, about 6.78.
        ASSERT_LT(s, e) << c.name;
        double len;
        ASSERT_EQ(curve->getDistAtParam(e, len), Acad::eOk) << c.name;
        const double expected = c.length >= 0 ? c.length : chordLength(*curve);
        // Closed-form lengths are held to a relative 1e-9; those measured by chords get 1.1e-8,
        // since the reference is itself approximate.
        EXPECT_NEAR(len, expected, 1e-9 * expected + (c.length >= 0 ? 0.0 : 1e-8 * expected))
            << c.name;

        AcGePoint3d sp, ep, p;
        curve->getStartPoint(sp);
        curve->getEndPoint(ep);
        curve->getPointAtParam(s, p);
        EXPECT_TRUE(p.isEqualTo(sp)) << c.name;
        curve->getPointAtParam(e, p);
        EXPECT_TRUE(p.isEqualTo(ep)) << c.name;
        // The parameter lies one whole range past the end. Closed curves must refuse it as well: a
        // circle may not wrap the value back by a turn.
        EXPECT_NE(curve->getPointAtParam(e + (e - s), p), Acad::eOk) << c.name;

        // The fractions stop at 0.999 because on a closed curve the end point coincides with the
        // start, so its parameter would be ambiguous.
        for (double f : {0.0, 0.13, 0.5, 0.77, 0.999}) {
            const double t = s + (e - s) * f;
            double d, back;
            ASSERT_EQ(curve->getDistAtParam(t, d), Acad::eOk) << c.name;
            ASSERT_EQ(curve->getParamAtDist(d, back), Acad::eOk) << c.name;
            // The tolerance grows with the end parameter but never drops below 1e-9, so short
            // parameter ranges are not held to an unreachable precision.
            EXPECT_NEAR(back, t, 1e-9 * std::max(1.0, std::fabs(e))) << c.name << " at " << f;
            curve->getPointAtParam(t, p);
            double onCurve;
            ASSERT_EQ(curve->getParamAtPoint(p, onCurve), Acad::eOk) << c.name << " at " << f;
            // The start point of a closed curve is also its end point, so either end parameter is
            // a valid answer. For that sample only the success of the lookup is checked.
            if (!(curve->isClosed() && f == 0.0)) {
                EXPECT_NEAR(onCurve, t, 1e-8 * std::max(1.0, std::fabs(e)))
                    << c.name << " at " << f;
            }
        }
        // A point well off the curve has no parameter.
        double off;
        EXPECT_NE(curve->getParamAtPoint(AcGePoint3d(1000, 1000, 1000), off), Acad::eOk) << c.name;
    }
}

TEST(DbCurve, ParametersMatchTheGeometryCurves)
{
    // Arc: the angle from the object x axis; on the normal (0,0,-1) that axis is -X.
    AcDbArc arc(AcGePoint3d(3, 0, 1), AcGeVector3d(0, 0, -1), 2.0, 0.25, 1.75);
    AcGePoint3d p;
    arc.getPointAtParam(1.0, p);
    // The second object axis is the normal crossed with -X, which is +Y. So x runs backwards from
    // the centre at 3 while y keeps its sign.
    EXPECT_NEAR(p.x, 3 - 2 * std::cos(1.0), 1e-15);
    EXPECT_NEAR(p.y, 2 * std::sin(1.0), 1e-15);
    double s, e;
    AcDbArc wrap(AcGePoint3d(0, 0, 0), 1.0, 5.5, 0.5);
    wrap.getStartParam(s);
    wrap.getEndParam(e);
    EXPECT_DOUBLE_EQ(s, 5.5);
    // The end is lifted by 2 pi and the start stays as given, so parameters ascend even where the
    // arc crosses angle zero.
    EXPECT_NEAR(e, 0.5 + 2 * kPi, 1e-15);

    // Circle: the angle from +X.
    AcDbCircle circle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2.5);
    circle.getPointAtParam(kPi / 2, p);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(5, 7.5, 0)));

    // Ellipse: the eccentric anomaly, c + a cos t + b sin t.
    AcDbEllipse ellipse(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5);
    ellipse.getPointAtParam(kPi / 3, p);
    // The major radius is 4 and the ratio 0.5 makes the minor radius 2, so at pi/3 the point is
    // (3, 2 + 1.732).
    EXPECT_NEAR(p.x, 1 + 4 * std::cos(kPi / 3), 1e-14);
    EXPECT_NEAR(p.y, 2 + 2 * std::sin(kPi / 3), 1e-14);
    // On an ellipse the angle and the parameter differ between the quarter turns. Only the round
    // trip is checked, not the value of the angle itself.
    EXPECT_NEAR(ellipse.paramAtAngle(ellipse.angleAtParam(1.1)), 1.1, 1e-14);

    // Spline: the knot values; the start and end params are the domain ends.
    std::unique_ptr<AcDbSpline> spline(makeSpline(false));
    spline->getStartParam(s);
    spline->getEndParam(e);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 4.0);
    int degree;
    Adesk::Boolean rational, closed, periodic;
    AcGePoint3dArray pts;
    AcGeDoubleArray knots, weights;
    double ptTol, knotTol;
    ASSERT_EQ(spline->getNurbsData(degree, rational, closed, periodic, pts, knots, weights, ptTol,
                                   knotTol),
              Acad::eOk);
    EXPECT_EQ(degree, 3);
    EXPECT_EQ(pts.length(), 5);
    EXPECT_EQ(knots.length(), 9);

    // Polyline: vertex i at parameter i.
    std::unique_ptr<AcDbPolyline> pl(makeBulgedSquare());
    pl->getPointAtParam(2.0, p);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(10, 10, 0)));
    // Halfway along the first segment is the lowest point of the half circle with centre (5,0) and
    // radius 5.
    pl->getPointAtParam(0.5, p);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(5, -5, 0))) << p.x << "," << p.y;
    // Four vertices give an end parameter of 4, not 3, because the closing side counts as a
    // segment.
    pl->getEndParam(e);
    EXPECT_EQ(e, 4.0);
}

TEST(DbCurve, SplitsGiveOnePieceMoreThanInnerParametersAndKeepTheParameters)
{
    for (const CurveCase& c : curveCases()) {
        std::unique_ptr<AcDbCurve> curve(c.make());
        double s, e, total;
        curve->getStartParam(s);
        curve->getEndParam(e);
        curve->getDistAtParam(e, total);
        AcGeDoubleArray params;
        // The list is deliberately out of order, holds 0.25 twice and includes the start. Only
        // 0.25 and 0.7 are distinct inner cuts, so the split must sort, drop duplicates and ignore
        // the end, giving three pieces.
        params.append(s + (e - s) * 0.7);
        params.append(s + (e - s) * 0.25);
        params.append(s);  // not inner
        params.append(s + (e - s) * 0.25);
        AcDbVoidPtrArray pieces;
        ASSERT_EQ(curve->getSplitCurves(params, pieces), Acad::eOk) << c.name;
        ASSERT_EQ(pieces.length(), 3) << c.name;
        double sum = 0.0;
        AcGePoint3d prevEnd;
        // Seeding with the start of the whole curve lets the first piece pass through the same
        // joint check as the later ones.
        curve->getStartPoint(prevEnd);
        for (int i = 0; i < pieces.length(); ++i) {
            // The array holds bare void pointers to new curves that the caller must delete; each
            // is taken over as its turn comes.
            std::unique_ptr<AcDbCurve> piece(static_cast<AcDbCurve*>(pieces[i]));
            // A part of a circle can't be a circle, so it comes back as an arc; the other curves
            // keep their class.
            EXPECT_EQ(piece->isA(),
                      curve->isA() == AcDbCircle::desc() ? AcDbArc::desc() : curve->isA())
                << c.name;
            AcGePoint3d ps, pe;
            piece->getStartPoint(ps);
            piece->getEndPoint(pe);
            EXPECT_TRUE(ps.isEqualTo(prevEnd, AcGeTol())) << c.name << " piece " << i;
            prevEnd = pe;
            double ls, le, len;
            piece->getStartParam(ls);
            piece->getEndParam(le);
            piece->getDistAtParam(le, len);
            sum += len;
            // Arcs, ellipses and splines keep the parameters of the whole curve.
            if (curve->isA() == AcDbArc::desc() || curve->isA() == AcDbEllipse::desc() ||
                curve->isA() == AcDbSpline::desc()) {
                // Piece 0 begins at the start parameter, piece 1 at the 0.25 cut and piece 2 at
                // the 0.7 cut.
                const double cut = i == 0 ? s : s + (e - s) * (i == 1 ? 0.25 : 0.7);
                // The remainder lets an angle differ by whole turns: on the arc through zero the
                // 0.7 cut is about 6.398, and a piece starting at 0.115 is equally right. A spline
                // parameter has no such period, so 2000 pi is used, far beyond its range of 4,
                // which makes this a plain difference.
                EXPECT_NEAR(
                    std::remainder(ls - cut,
                                   2 * kPi * (curve->isA() == AcDbSpline::desc() ? 1000 : 1)),
                    0.0, 1e-9)
                    << c.name << " piece " << i;
            }
        }
        AcGePoint3d ep;
        curve->getEndPoint(ep);
        // Together with the joint checks this shows that the pieces cover the curve without a gap,
        // right up to its end.
        EXPECT_TRUE(prevEnd.isEqualTo(ep, AcGeTol())) << c.name;
        EXPECT_NEAR(sum, total, 1e-8 * total) << c.name;
    }
}

TEST(DbCurve, PolylineAndHatchAreasCountBulges)
{
    std::unique_ptr<AcDbPolyline> pl(makeBulgedSquare());
    double area;
    ASSERT_EQ(pl->getArea(area), Acad::eOk);
    // The square gives 100 and the half disc of radius 5 adds 25 pi / 2 = 12.5 pi.
    EXPECT_NEAR(area, 100.0 + 12.5 * kPi, 1e-12);
    EXPECT_TRUE(pl->isClosed());

    AcDbVoidPtrArray pieces;
    ASSERT_EQ(pl->explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 4);
    // The cast yields null for another class, hence the assertion before the radius is read. Piece
    // 0 is the bulged side.
    auto* arc = AcDbArc::cast(static_cast<AcRxObject*>(pieces[0]));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->radius(), 5.0, 1e-12);
    EXPECT_NEAR(arc->length(), 5 * kPi, 1e-12);
    // Exploding hands ownership of the pieces to the caller. The arc pointer above refers to one
    // of them and must not be used after this loop.
    for (void* p : pieces)
        delete static_cast<AcDbEntity*>(p);

    // A hatch with the square as its outer loop and a 2 x 2 hole.
    AcDbHatch hatch;
    hatch.setPattern(AcDbHatch::kPreDefined, L"SOLID");
    AcGePoint2dArray outer, hole;
    AcGeDoubleArray outerBulges, holeBulges;
    for (auto [x, y, b] : {std::tuple{0.0, 0.0, 1.0},
                           {10.0, 0.0, 0.0},
                           {10.0, 10.0, 0.0},
                           {0.0, 10.0, 0.0},
                           {0.0, 0.0, 1.0}}) {
        outer.append(AcGePoint2d(x, y));
        outerBulges.append(b);
    }
    // The hole runs counter-clockwise like the outer loop, so its area can't be subtracted through
    // the sign of its winding alone.
    for (auto [x, y] : {std::pair{4.0, 4.0}, {6.0, 4.0}, {6.0, 6.0}, {4.0, 6.0}}) {
        hole.append(AcGePoint2d(x, y));
        holeBulges.append(0.0);
    }
    ASSERT_EQ(hatch.appendLoop(AcDbHatch::kExternal, outer, outerBulges), Acad::eOk);
    ASSERT_EQ(hatch.appendLoop(AcDbHatch::kDefault, hole, holeBulges), Acad::eOk);
    ASSERT_EQ(hatch.evaluateHatch(), Acad::eOk);
    ASSERT_EQ(hatch.getArea(area), Acad::eOk);
    // The outer loop encloses 100 + 12.5 pi and the hole takes away 2 * 2 = 4.
    EXPECT_NEAR(area, 96.0 + 12.5 * kPi, 1e-12);
    Adesk::Int32 type;
    AcGePoint2dArray verts;
    AcGeDoubleArray bulges;
    ASSERT_EQ(hatch.getLoopAt(0, type, verts, bulges), Acad::eOk);
    EXPECT_EQ(verts.length(), 4);  // the repeated closing vertex is implied
    // The loop type is a set of bits, so the flag is tested by masking and other bits may be set
    // beside it.
    EXPECT_TRUE(type & AcDbHatch::kExternal);

    AcDbHatch flat;
    AcGePoint2dArray line;
    line.append(AcGePoint2d(0, 0));
    line.append(AcGePoint2d(1, 0));
    // Two vertices without bulges enclose no area. Appending such a loop succeeds; it is the
    // evaluation that has to reject it.
    ASSERT_EQ(flat.appendLoop(AcDbHatch::kExternal, line, AcGeDoubleArray()), Acad::eOk);
    EXPECT_NE(flat.evaluateHatch(), Acad::eOk);
}

TEST(DbCurve, TransformsKeepCurvesAndMirrorsKeepArcsCounterClockwise)
{
    // The mirror plane passes through the origin with normal X, so x changes sign and y and z
    // stay.
    const AcGeMatrix3d mirror =
        AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis));
    // A quarter circle from (2,0) to (1,1). Mirroring alone would run it clockwise from (-2,0) to
    // (-1,1), so the ends have to change places.
    AcDbArc arc(AcGePoint3d(1, 0, 0), 1.0, 0.0, kPi / 2);
    ASSERT_EQ(arc.transformBy(mirror), Acad::eOk);
    AcGePoint3d s, e;
    arc.getStartPoint(s);
    arc.getEndPoint(e);
    // The mirrored quarter runs from (-1,1) to (-2,0) counter-clockwise about +Z.
    EXPECT_TRUE(s.isEqualTo(AcGePoint3d(-1, 1, 0))) << s.x << "," << s.y;
    EXPECT_TRUE(e.isEqualTo(AcGePoint3d(-2, 0, 0))) << e.x << "," << e.y;
    // Rules out the other way of describing the mirrored arc, which keeps the end order and flips
    // the normal.
    EXPECT_TRUE(arc.normal().isEqualTo(AcGeVector3d::kZAxis));

    std::unique_ptr<AcDbPolyline> pl(makeBulgedSquare());
    ASSERT_EQ(pl->transformBy(mirror), Acad::eOk);
    double area;
    pl->getArea(area);
    // Mirroring turns the vertex order clockwise, so the bulge must change sign to stay outside
    // the square. With the old sign the half disc would be cut out, leaving 100 - 12.5 pi.
    EXPECT_NEAR(area, 100.0 + 12.5 * kPi, 1e-9);
    AcGePoint3d mid;
    pl->getPointAtParam(0.5, mid);
    EXPECT_TRUE(mid.isEqualTo(AcGePoint3d(-5, -5, 0))) << mid.x << "," << mid.y;

    AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
    // Stretched along one axis a circle becomes an ellipse, which this class can't hold, so the
    // call reports an error.
    EXPECT_EQ(circle.transformBy(AcGeMatrix3d::scaling(AcGeScale3d(2, 1, 1))),
              Acad::eCannotScaleNonUniformly);
    AcDbEllipse ellipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5);
    // The half axes are 2 along X and 1 along Y. Scaling Y by 4 makes them 2 and 4, so the major
    // axis has to move to Y for the major radius to stay the larger one.
    ASSERT_EQ(ellipse.transformBy(AcGeMatrix3d::scaling(AcGeScale3d(1, 4, 1))), Acad::eOk);
    EXPECT_NEAR(ellipse.majorRadius(), 4.0, 1e-12);
    EXPECT_NEAR(ellipse.minorRadius(), 2.0, 1e-12);
}

TEST(DbCurve, OrthogonalProjectionOntoAPlane)
{
    // The plane lies at z = -5, so a projection that merely set z to zero would be noticed.
    const AcGePlane xy(AcGePoint3d(0, 0, -5), AcGeVector3d::kZAxis);
    // A circle tilted by 60 degrees about X projects to an ellipse with half its height.
    const AcGeVector3d n(0, -std::sin(kPi / 3), std::cos(kPi / 3));
    AcDbCircle tilted(AcGePoint3d(1, 2, 3), n, 2.0);
    AcDbCurve* projected = nullptr;
    ASSERT_EQ(tilted.getOrthoProjectedCurve(xy, projected), Acad::eOk);
    // The projection returns a new curve that the caller owns; the typed pointers below only
    // borrow it.
    std::unique_ptr<AcDbCurve> owner(projected);
    auto* ellipse = AcDbEllipse::cast(projected);
    ASSERT_NE(ellipse, nullptr);
    // The diameter along X lies parallel to the plane and keeps its radius of 2; the one across it
    // shrinks by cos 60 degrees = 0.5.
    EXPECT_NEAR(ellipse->majorRadius(), 2.0, 1e-12);
    EXPECT_NEAR(ellipse->radiusRatio(), 0.5, 1e-12);
    EXPECT_TRUE(ellipse->center().isEqualTo(AcGePoint3d(1, 2, -5)));
    EXPECT_TRUE(ellipse->isClosed());

    // Seen edge-on a circle is a line; a spline's control points are projected.
    AcDbCircle upright(AcGePoint3d(0, 0, 0), AcGeVector3d::kYAxis, 1.0);
    ASSERT_EQ(upright.getOrthoProjectedCurve(xy, projected), Acad::eOk);
    // Resetting deletes the previous projection, so the ellipse pointer is dead from here on.
    owner.reset(projected);
    auto* line = AcDbLine::cast(projected);
    ASSERT_NE(line, nullptr);
    // The circle stands in the XZ plane and projects to the segment from x = -1 to 1, as long as
    // the diameter.
    EXPECT_NEAR(line->startPoint().distanceTo(line->endPoint()), 2.0, 1e-12);

    std::unique_ptr<AcDbSpline> spline(makeSpline(true));
    // Turning the flat spline about X gives its points differing heights, so the projection has
    // real work to do.
    ASSERT_EQ(spline->transformBy(AcGeMatrix3d::rotation(0.3, AcGeVector3d::kXAxis)), Acad::eOk);
    ASSERT_EQ(spline->getOrthoProjectedCurve(xy, projected), Acad::eOk);
    owner.reset(projected);
    AcGePoint3d p;
    projected->getPointAtParam(2.0, p);
    EXPECT_NEAR(p.z, -5.0, 1e-12);
}

TEST(DbCurve, SplineThroughFitPointsPassesThroughThem)
{
    AcGePoint3dArray fit;
    for (auto [x, y] :
         {std::pair{0.0, 0.0}, {1.0, 2.0}, {3.0, 2.5}, {4.0, 0.0}, {6.0, -1.0}, {7.0, 1.0}})
        fit.append(AcGePoint3d(x, y, 0));
    AcDbSpline spline(fit);
    // The constructor returns no status, so a failed fit has to be detected through isNull.
    ASSERT_FALSE(spline.isNull());
    EXPECT_EQ(spline.degree(), 3);
    for (const AcGePoint3d& p : fit) {
        double t;
        // The lookup fails for a point off the curve, so success alone shows that the spline
        // passes through the fit point.
        EXPECT_EQ(spline.getParamAtPoint(p, t), Acad::eOk) << p.x << "," << p.y;
    }
    AcGePoint3d s, e;
    spline.getStartPoint(s);
    spline.getEndPoint(e);
    EXPECT_TRUE(s.isEqualTo(fit.first()));
    EXPECT_TRUE(e.isEqualTo(fit.last()));

    // Two points give a straight line of degree 1.
    AcGePoint3dArray two;
    two.append(AcGePoint3d(0, 0, 0));
    two.append(AcGePoint3d(3, 4, 0));
    AcDbSpline line(two);
    EXPECT_EQ(line.degree(), 1);
    double len, end;
    line.getEndParam(end);
    line.getDistAtParam(end, len);
    // The two points span a 3-4-5 triangle, so the straight spline has length 5.
    EXPECT_NEAR(len, 5.0, 1e-12);
}
