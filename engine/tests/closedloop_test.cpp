/*
 * Builds closed loops from traced faces and from single closed elements, then checks their
 * measures, inside point, ids and copies. Two kinds of measure are kept apart: the signed area
 * belongs to the ring of chords, while GetArea and GetPerimeter follow the true curves, and
 * GetArea also takes off islands. These two results are cached, so a change of islands after the
 * first call needs a reset. Tolerances and the cancel flag are set up before a test because
 * tracing and building run with them.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/within.hpp>

#include "engine/closedloop.h"
#include "engine/tests/graphtestsupport.h"
#include "run/runflags.h"

namespace {

using graphtest::OwnedElements;

const double kPi = 3.14159265358979323846;

class ClosedLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphtest::DeriveTolerancesFor(1.8);
        g_CancelFlag = false;
    }

    // Traces the first face of the elements built so far.
    CTracedLoop TraceFirst(int mode = TRACE_MODE_FACE)
    {
        // Fills map as well as returning the loop, so nodes can be looked up in it afterwards.
        return graphtest::TraceFirstLoop(map, elements.list, mode);
    }

    OwnedElements elements;
    NodeMap map;
};

TEST_F(ClosedLoopTest, ClockwiseTracedSquareHasPositiveArea)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    CTracedLoop loop = TraceFirst();
    // The counter is global and goes on from earlier tests, so the new id is checked relative to
    // it.
    const int before = g_LoopCounter;
    CMrvClosedLoop square(loop);
    // The constructor takes the traced entries over and leaves the caller's loop empty.
    EXPECT_TRUE(loop.empty());
    EXPECT_EQ(square.m_Id, before + 1);
    EXPECT_DOUBLE_EQ(square.GetSignedArea(), 1.0);
    EXPECT_DOUBLE_EQ(square.m_Perimeter, 4.0);
    EXPECT_DOUBLE_EQ(square.GetArea(), 1.0);
    EXPECT_DOUBLE_EQ(square.GetPerimeter(), 4.0);
    EXPECT_TRUE(boost::geometry::within(square.m_Centroid, square.m_Polygon));
    EXPECT_DOUBLE_EQ(square.m_Envelope.max_corner().x(), 1.0);
    // Four corners and the first one repeated to close the ring.
    EXPECT_EQ(square.m_Polygon.outer().size(), 5u);
}

TEST_F(ClosedLoopTest, CounterClockwiseWalkGivesNegativeSignedArea)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    CTracedLoop loop = TraceFirst();
    // The same loop walked the other way round: every entry seen from its far node.
    CTracedLoop reversed;
    float sequence = 0.0f;
    // The right-hand view is ordered by sequence number. Walking it backwards and numbering the
    // entries anew from 0 reverses the edges, and swapping near and far node turns each one round.
    for (auto it = loop.right.rbegin(); it != loop.right.rend(); ++it) {
        const CMrvBoundaryNode& e = it->second;
        CMrvBoundaryNode back(map.find(e.m_FarNodeId), e.GetNodeId(), e.m_ElementRef, e.NearEnd());
        reversed.insert(CTracedLoop::value_type(back, sequence));
        sequence += 1.0f;
    }
    CMrvClosedLoop square(reversed);
    EXPECT_DOUBLE_EQ(square.GetSignedArea(), -1.0);
}

TEST_F(ClosedLoopTest, CircleElementMeasuresExactly)
{
    CMrvElement* circle = elements.Circle(3, 4, 2);
    CMrvClosedLoop disc(circle);
    EXPECT_EQ(disc.m_Element, circle);
    // With radius 2 the area and the circumference are both 4 pi, so the same number is expected
    // for both.
    EXPECT_DOUBLE_EQ(disc.GetSignedArea(), 4 * kPi);
    EXPECT_DOUBLE_EQ(disc.m_Perimeter, 4 * kPi);
    EXPECT_DOUBLE_EQ(disc.m_Centroid.x(), 3.0);
    EXPECT_DOUBLE_EQ(disc.m_Centroid.y(), 4.0);
    EXPECT_DOUBLE_EQ(disc.m_Envelope.min_corner().x(), circle->m_Extents.m_Min.x);
    EXPECT_DOUBLE_EQ(disc.m_Envelope.max_corner().y(), circle->m_Extents.m_Max.y);
    const LoopRing& ring = disc.m_Polygon.outer();
    ASSERT_GE(ring.size(), 4u);
    EXPECT_DOUBLE_EQ(ring.front().x(), ring.back().x());
    EXPECT_DOUBLE_EQ(ring.front().y(), ring.back().y());
    EXPECT_NEAR(disc.GetArea(), 4 * kPi, 1e-12);
    EXPECT_NEAR(disc.GetPerimeter(), 4 * kPi, 1e-12);
}

// A closed degree-1 spline through the corners of a 2 by 1 rectangle, clockwise, shifted.
CMrvElement* ClockwiseRectangleSpline(OwnedElements& elements, double dx, double dy)
{
    // At degree 1 the curve runs straight from corner to corner. The loop and the two extra
    // appends give the knots 0, 0, 1, 2, 3, 4, 4, which is the 7 that five control points need (5
    // + 1 + 1).
    const double corners[][2] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}};
    AcGePoint2dArray controls;
    AcGeDoubleArray knots;
    knots.append(0.0);
    for (int i = 0; i < 5; ++i) {
        controls.append(AcGePoint2d(corners[i][0] + dx, corners[i][1] + dy));
        knots.append(i);
    }
    knots.append(4.0);
    return elements.Add(
        new CMrvElement(new AcGeNurbCurve2d(1, AcGeKnotVector(knots), controls), ELEMENT_SPLINE));
}

TEST_F(ClosedLoopTest, ClosedSplineDrawnClockwiseKeepsItsArea)
{
    CMrvElement* spline = ClockwiseRectangleSpline(elements, 0, 0);
    ASSERT_TRUE(spline->IsElementClosed());
    CMrvClosedLoop near(spline);
    EXPECT_NEAR(near.GetSignedArea(), 2.0, 1e-9);
    EXPECT_NEAR(near.GetArea(), 2.0, 1e-9);
    EXPECT_TRUE(boost::geometry::within(near.m_Centroid, near.m_Polygon));

    // Moving the shape must not change its area. Products of such coordinates are near 3e12, where
    // doubles lie about 5e-4 apart, far more than the 1e-6 allowed here.
    CMrvClosedLoop far(ClockwiseRectangleSpline(elements, 1e6, -3e6));
    EXPECT_NEAR(far.GetSignedArea(), near.GetSignedArea(), 1e-6);
    EXPECT_NEAR(far.GetArea(), near.GetArea(), 1e-6);
}

TEST_F(ClosedLoopTest, OpenElementGivesAnEmptyObject)
{
    CMrvClosedLoop nothing(elements.Line(0, 0, 1, 0));
    // An open element still uses up an id, unlike the loop that is too short in the next test.
    EXPECT_GT(nothing.m_Id, 0);
    EXPECT_EQ(nothing.m_Element, nullptr);
    EXPECT_TRUE(nothing.m_Polygon.outer().empty());
    EXPECT_EQ(nothing.GetArea(), -1.0);
    // Asked twice because -1 is also what an empty area cache holds: the second call must give the
    // same answer as the first.
    EXPECT_EQ(nothing.GetArea(), -1.0);
    EXPECT_EQ(nothing.GetPerimeter(), -1.0);
}

TEST_F(ClosedLoopTest, TooShortLoopTakesNoId)
{
    CTracedLoop empty;
    const int before = g_LoopCounter;
    CMrvClosedLoop nothing(empty);
    EXPECT_EQ(nothing.m_Id, 0);
    EXPECT_EQ(g_LoopCounter, before);
    EXPECT_EQ(nothing.GetArea(), -1.0);
}

TEST_F(ClosedLoopTest, ArcsAreMeasuredExactlyNotByTheirChords)
{
    // A half disc of radius 1: the ring divides the arc into chords, the area does not.
    elements.Line(-1, 0, 1, 0);
    elements.Arc(0, 0, 1, 0, kPi);
    CTracedLoop loop = TraceFirst();
    CMrvClosedLoop half(loop);
    // The chords lie inside the arc, so the area of the ring falls short of pi / 2.
    EXPECT_LT(half.GetSignedArea(), kPi / 2);
    EXPECT_NEAR(half.GetArea(), kPi / 2, 1e-12);
    EXPECT_NEAR(half.GetPerimeter(), 2 + kPi, 1e-12);
}

TEST_F(ClosedLoopTest, CShapeInsidePointLiesInItsLeftArm)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 1), AcGePoint2d(1, 1),
                      AcGePoint2d(1, 2), AcGePoint2d(3, 2), AcGePoint2d(3, 3), AcGePoint2d(0, 3)});
    CTracedLoop loop = TraceFirst();
    CMrvClosedLoop c(loop);
    // The 3 by 3 square less the 2 by 1 notch on its right side.
    EXPECT_DOUBLE_EQ(c.GetSignedArea(), 7.0);
    // The centre of mass would be at x = (9 * 1.5 - 2 * 2) / 7 = 1.36, y = 1.5, which is in the
    // notch and outside the shape. The stored point must therefore be chosen inside, whatever its
    // name says.
    EXPECT_TRUE(boost::geometry::within(c.m_Centroid, c.m_Polygon));
    EXPECT_LT(c.m_Centroid.x(), 1.0);
}

TEST_F(ClosedLoopTest, CopyHasNewIdNoIslandsAndFreshCaches)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4), AcGePoint2d(0, 4)});
    CTracedLoop loop = TraceFirst();
    ClosedLoopList list;
    list.push_back(CMrvClosedLoop(loop));
    // This reference is used after the next push_back, so the list type must not move its
    // elements.
    CMrvClosedLoop& original = list.back();
    list.push_back(CMrvClosedLoop(elements.Circle(2, 2, 1)));
    // Islands are kept as iterators into the list, so the island has to stay in it while the area
    // is measured.
    original.m_Islands.push_back(std::prev(list.end()));
    original.m_Filled = 1;
    EXPECT_NEAR(original.GetArea(), 16 - kPi, 1e-12);

    CMrvClosedLoop copy(original);
    EXPECT_NE(copy.m_Id, original.m_Id);
    EXPECT_TRUE(copy.m_Islands.empty());
    // The original has its area cached by now. A copied cache would give 16 - pi here, although
    // the copy has no island.
    EXPECT_EQ(copy.m_CachedArea, -1.0);
    EXPECT_EQ(copy.m_Filled, 1);
    EXPECT_EQ(copy.m_TracedLoop.size(), original.m_TracedLoop.size());
    EXPECT_DOUBLE_EQ(copy.GetArea(), 16.0);
}

TEST_F(ClosedLoopTest, HoleNearlyFillingItsContainerKeepsTheExactNetArea)
{
    // A ring of width 0.01 between two circles: the hole's area is within a few per mille of
    // the container's, so the chord-tessellated rings alone would give a badly wrong net area.
    ClosedLoopList list;
    list.push_back(CMrvClosedLoop(elements.Circle(0, 0, 1.0)));
    list.push_back(CMrvClosedLoop(elements.Circle(0, 0, 0.99)));
    CMrvClosedLoop& outer = list.front();
    outer.m_Islands.push_back(std::prev(list.end()));
    const double exact = kPi * (1.0 - 0.99 * 0.99);
    EXPECT_NEAR(outer.GetArea(), exact, 1e-12);

    VertexList hole;
    std::prev(list.end())->BuildOuterOutline(hole);
    outer.m_IslandOutlines.push_back(hole);
    // Without the reset GetArea would just return the cached value. The hole is now recorded both
    // as an island and as an outline, and it must still be taken off once.
    outer.ResetCachedMeasures();
    EXPECT_NEAR(outer.GetArea(), exact, 1e-12);
}

TEST_F(ClosedLoopTest, InsidePointMovesOffAnIslandThatCoversIt)
{
    ClosedLoopList list;
    elements.Polygon(
        {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 10), AcGePoint2d(0, 10)});
    CTracedLoop loop = TraceFirst();
    list.push_back(CMrvClosedLoop(loop));
    // The circle covers the middle of the square and leaves 0.5 free at each side, with more room
    // in the corners.
    list.push_back(CMrvClosedLoop(elements.Circle(5, 5, 4.5)));
    CMrvClosedLoop& square = list.front();
    square.m_Islands.push_back(std::prev(list.end()));
    // The inside point does not follow a change of m_Islands by itself, so it is refreshed after
    // the island is added.
    square.RefreshInsidePoint();
    EXPECT_TRUE(boost::geometry::within(square.m_Centroid, square.m_Polygon));
    EXPECT_FALSE(boost::geometry::within(square.m_Centroid, list.back().m_Polygon));

    // A circle keeps its centre when nothing covers it.
    CMrvClosedLoop& disc = list.back();
    disc.RefreshInsidePoint();
    EXPECT_DOUBLE_EQ(disc.m_Centroid.x(), 5.0);
}

}  // namespace
