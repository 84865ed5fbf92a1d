/*
 * Checks loop areas and perimeters against closed-form values, so tightly that measuring along
 * sample chords would fail. Small builders make ellipse arcs, a rational circle and a linear
 * square as elements in the fixture's list. A test derives the tolerances for its drawing size
 * first, builds its curves next, then wraps one closed curve as a loop or traces the list into
 * one. The last test works below the loop level and calls the chord-to-curve area function on bare
 * curves.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/closedloop.h"
#include "engine/curvemeasures.h"
#include "engine/tests/graphtestsupport.h"
#include "geometry/geellipsearc2d.h"
#include "geometry/genurbcurve2d.h"
#include "run/runflags.h"

namespace {

using graphtest::OwnedElements;

const double kPi = 3.14159265358979323846;
// Perimeter of the ellipse with semi-axes 2 and 1 (complete elliptic integral of the second kind).
const double kEllipse21Perimeter = 9.688448220547675;
// Agreement asked of an exact measure, relative to the measure itself.
const double kRelative = 1e-9;

// The minor axis is the major one turned a quarter turn counter-clockwise; negating it makes a
// rising parameter run clockwise. With angle 0, a 2, b 1 and the range 0 to pi, the arc goes from
// (2, 0) over (0, 1) to (-2, 0), or through (0, -1) when minorClockwise is set.
CMrvElement* EllipseArc(OwnedElements& elements, const AcGePoint2d& centre, double angle, double a,
                        double b, bool minorClockwise, double from, double to)
{
    const AcGeVector2d major(std::cos(angle), std::sin(angle));
    AcGeVector2d minor(-major.y, major.x);
    if (minorClockwise)
        minor = -minor;
    return elements.Add(
        new CMrvElement(new AcGeEllipArc2d(centre, major, minor, a, b, from, to), ELEMENT_ELLIPSE));
}

// The rational quadratic NURBS circle: nine control points on the square around it, corner
// weights sqrt(2)/2.
CMrvElement* NurbsCircle(OwnedElements& elements, const AcGePoint2d& c, double r)
{
    const double corners[9][2] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                  {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    AcGePoint2dArray controls;
    AcGeDoubleArray weights;
    for (int i = 0; i < 9; ++i) {
        controls.append(AcGePoint2d(c.x + r * corners[i][0], c.y + r * corners[i][1]));
        // Odd entries are the square's corners, which pull the curve without lying on it. The
        // weight sqrt(0.5) is the cosine of 45 degrees, half of each quarter turn, and makes every
        // piece a true circular arc rather than a parabola.
        weights.append(i % 2 == 1 ? std::sqrt(0.5) : 1.0);
    }
    // Nine controls of degree 2 need 9 + 2 + 1 = 12 knots. The tripled ends tie the curve to its
    // first and last control, which coincide, and the doubled 1, 2 and 3 make it pass through the
    // points where the quarters join.
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0, 4.0, 4.0, 4.0})
        knots.append(k);
    return elements.Add(new CMrvElement(
        new AcGeNurbCurve2d(2, AcGeKnotVector(knots), controls, weights), ELEMENT_SPLINE));
}

// A counter-clockwise square of degree-1 NURBS, closed on its first control point.
CMrvElement* NurbsSquare(OwnedElements& elements, double x, double y, double side)
{
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    AcGePoint2dArray controls;
    AcGeDoubleArray knots;
    knots.append(0.0);
    // The loop puts 0 to 4 between the two extra end knots, giving 0, 0, 1, 2, 3, 4, 4: seven
    // knots for five controls of degree 1.
    for (int i = 0; i < 5; ++i) {
        controls.append(AcGePoint2d(x + side * corners[i][0], y + side * corners[i][1]));
        knots.append(i);
    }
    knots.append(4.0);
    return elements.Add(
        new CMrvElement(new AcGeNurbCurve2d(1, AcGeKnotVector(knots), controls), ELEMENT_SPLINE));
}

class CurveMeasuresTest : public ::testing::Test {
protected:
    // The flag is global, so a value left set by one test would otherwise reach the next.
    void SetUp() override { g_CancelFlag = false; }

    CTracedLoop TraceFirst() { return graphtest::TraceFirstLoop(map, elements.list); }

    // Members are destroyed in reverse order, so the map goes before the elements it was traced
    // from.
    OwnedElements elements;
    NodeMap map;
};

struct EllipseCase {
    const char* name;
    double scale;
    AcGePoint2d centre;
    double angle;
    bool minorClockwise;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it instead of
// dumping the struct's bytes.
void PrintTo(const EllipseCase& c, std::ostream* out)
{
    *out << c.name;
}

class FullEllipseTest : public CurveMeasuresTest,
                        public ::testing::WithParamInterface<EllipseCase> {};

TEST_P(FullEllipseTest, AreaAndPerimeterAreThoseOfTheEllipseNotOfItsSamples)
{
    const EllipseCase& c = GetParam();
    // Comes before the element is built and follows the scale: the thousandth case is just 0.004
    // across.
    graphtest::DeriveTolerancesFor(10.0 * c.scale);
    CMrvElement* ellipse = EllipseArc(elements, c.centre, c.angle, 2.0 * c.scale, c.scale,
                                      c.minorClockwise, 0.0, 2.0 * kPi);
    ASSERT_TRUE(ellipse->IsElementClosed());
    CMrvClosedLoop loop(ellipse);
    const double area = 2.0 * kPi * c.scale * c.scale;
    const double perimeter = kEllipse21Perimeter * c.scale;
    EXPECT_NEAR(loop.GetArea(), area, kRelative * area);
    EXPECT_NEAR(loop.GetPerimeter(), perimeter, kRelative * perimeter);
    // The expected sign is positive for the clockwise case too, so it must not follow the
    // direction of the curve's parameter.
    EXPECT_NEAR(loop.GetSignedArea(), area, kRelative * area);
    EXPECT_NEAR(loop.m_Perimeter, perimeter, kRelative * perimeter);
    // The outline written to the drawing keeps its sample vertices.
    VertexList outline;
    loop.BuildOuterOutline(outline);
    EXPECT_GT(outline.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(
    ScalesAndPlaces, FullEllipseTest,
    ::testing::Values(EllipseCase{"unit", 1.0, AcGePoint2d(0, 0), 0.0, false},
                      EllipseCase{"thousandfold", 1000.0, AcGePoint2d(0, 0), 0.0, false},
                      EllipseCase{"thousandth", 1e-3, AcGePoint2d(0, 0), 0.0, false},
                      EllipseCase{"far_from_origin", 1.0, AcGePoint2d(3e6, -1e6), 0.0, false},
                      EllipseCase{"tilted_clockwise", 1.0, AcGePoint2d(5, 7), 0.7, true}),
    [](const ::testing::TestParamInfo<EllipseCase>& info) { return std::string(info.param.name); });

TEST_F(CurveMeasuresTest, HalfEllipseClosedByALineIsHalfTheEllipse)
{
    graphtest::DeriveTolerancesFor(4.0);
    EllipseArc(elements, AcGePoint2d(0, 0), 0.0, 2.0, 1.0, false, 0.0, kPi);
    // Leads from the arc's end (-2, 0) back to its start (2, 0), closing the loop and adding 4 to
    // the perimeter. The area is pi * 2 * 1 / 2 = pi.
    elements.Line(-2.0, 0.0, 2.0, 0.0);
    CTracedLoop traced = TraceFirst();
    ASSERT_EQ(traced.size(), 2u);
    CMrvClosedLoop half(traced);
    EXPECT_NEAR(half.GetArea(), kPi, kRelative * kPi);
    const double perimeter = kEllipse21Perimeter / 2.0 + 4.0;
    EXPECT_NEAR(half.GetPerimeter(), perimeter, kRelative * perimeter);
}

TEST_F(CurveMeasuresTest, EllipseIslandIsSubtractedExactly)
{
    graphtest::DeriveTolerancesFor(10.0);
    elements.Polygon(
        {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 10), AcGePoint2d(0, 10)});
    CTracedLoop traced = TraceFirst();
    ClosedLoopList list;
    list.push_back(CMrvClosedLoop(traced));
    list.push_back(CMrvClosedLoop(
        EllipseArc(elements, AcGePoint2d(5, 5), 0.3, 2.0, 1.0, false, 0.0, 2.0 * kPi)));
    CMrvClosedLoop& square = list.front();
    // An island is held as an iterator into the list, so both loops are in place before it is
    // taken.
    square.m_Islands.push_back(std::prev(list.end()));
    // 100 less pi * 2 * 1 leaves about 93.717; the tilt of 0.3 does not matter. The perimeter
    // stays 40, as the island's edge is not counted.
    const double net = 100.0 - 2.0 * kPi;
    EXPECT_NEAR(square.GetArea(), net, kRelative * net);
    EXPECT_NEAR(square.GetPerimeter(), 40.0, kRelative * 40.0);

    // The same island as the outline the post-processing keeps for it.
    VertexList hole;
    list.back().BuildOuterOutline(hole);
    // The island is now present both as a loop and as an outline, and must still be subtracted
    // once, with its exact area.
    square.m_IslandOutlines.push_back(hole);
    // Without the reset the area cached above could be returned and the outline would go untested.
    square.ResetCachedMeasures();
    EXPECT_NEAR(square.GetArea(), net, kRelative * net);
}

struct SplineCase {
    const char* name;
    // A plain function pointer; the lambdas below convert to it because they capture nothing.
    CMrvElement* (*make)(OwnedElements&);
    double area;
    double perimeter;
};

void PrintTo(const SplineCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClosedSplineTest : public CurveMeasuresTest,
                         public ::testing::WithParamInterface<SplineCase> {};

TEST_P(ClosedSplineTest, KnownShapeKeepsItsArea)
{
    const SplineCase& c = GetParam();
    graphtest::DeriveTolerancesFor(10.0);
    CMrvElement* spline = c.make(elements);
    ASSERT_TRUE(spline->IsElementClosed());
    CMrvClosedLoop loop(spline);
    EXPECT_NEAR(loop.GetArea(), c.area, kRelative * c.area);
    EXPECT_NEAR(loop.GetPerimeter(), c.perimeter, 1e-7 * c.perimeter);
    EXPECT_NEAR(loop.GetSignedArea(), c.area, kRelative * c.area);
}

INSTANTIATE_TEST_SUITE_P(
    KnownShapes, ClosedSplineTest,
    ::testing::Values(
        SplineCase{"rational_circle",
                   [](OwnedElements& e) { return NurbsCircle(e, AcGePoint2d(1, 2), 3.0); },
                   9.0 * kPi, 6.0 * kPi},
        SplineCase{"linear_square", [](OwnedElements& e) { return NurbsSquare(e, 2.0, -1.0, 3.0); },
                   9.0, 12.0}),
    [](const ::testing::TestParamInfo<SplineCase>& info) { return std::string(info.param.name); });

TEST(ChordToCurveArea, EllipseSegmentAndNurbsQuarterCircleAgree)
{
    // A quarter of the unit circle over its chord: pi/4 - 1/2, from the ellipse's closed form
    // and from the quadrature of a rational quadratic arc alike.
    const AcGeEllipArc2d circle(AcGePoint2d(0, 0), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 1.0,
                                1.0);
    EXPECT_NEAR(ChordToCurveArea(circle, 0.0, kPi / 2.0), kPi / 4.0 - 0.5, 1e-14);
    // Swapped parameters walk the arc backwards and turn the sign. The area is positive where the
    // curve lies to the right of the chord's direction, as on a counter-clockwise arc.
    EXPECT_NEAR(ChordToCurveArea(circle, kPi / 2.0, 0.0), -(kPi / 4.0 - 0.5), 1e-14);

    AcGePoint2dArray controls;
    controls.append(AcGePoint2d(1, 0));
    controls.append(AcGePoint2d(1, 1));
    controls.append(AcGePoint2d(0, 1));
    AcGeDoubleArray weights;
    weights.append(1.0);
    weights.append(std::sqrt(0.5));
    weights.append(1.0);
    AcGeDoubleArray knots;
    // Three controls of degree 2 need six knots; with no interior ones this is a single quarter
    // arc from (1, 0) to (0, 1).
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
        knots.append(k);
    const AcGeNurbCurve2d arc(2, AcGeKnotVector(knots), controls, weights);
    EXPECT_NEAR(ChordToCurveArea(arc, 0.0, 1.0), kPi / 4.0 - 0.5, 1e-12);
}

}  // namespace
