/*
 * Checks the signed area and length of outlines with straight and arc sides, the conversion of a
 * sweep angle to a bulge, and the search for a point inside a ring but outside its holes. Outlines
 * close by themselves from the last vertex to the first, whereas rings repeat their first point at
 * the end, which the Ring helper adds.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ringgeometry.h"
#include "engine/vertexlist.h"

namespace {

const double kPi = 3.14159265358979323846;

VertexList Outline(std::initializer_list<PolylineVertex> vertices)
{
    return VertexList(vertices);
}

// The bulge describes the side that leaves this vertex: the tangent of a quarter of its sweep,
// positive when counter-clockwise. A half circle has 1 and a straight side 0.
PolylineVertex V(double x, double y, double bulge = 0.0)
{
    return MakeVertex(AcGePoint2d(x, y), bulge);
}

struct MeasureCase {
    const char* name;
    VertexList outline;
    // Positive for a counter-clockwise outline and negative for a clockwise one; the length has no
    // sign.
    double signedArea;
    double length;
};

TEST(VertexListMeasures, AreaAndLengthIncludeArcs)
{
    const MeasureCase cases[] = {
        {"circle of two half arcs", Outline({V(-2, 0, 1.0), V(2, 0, 1.0)}), 4 * kPi, 4 * kPi},
        {"clockwise circle", Outline({V(2, 0, -1.0), V(-2, 0, -1.0)}), -4 * kPi, 4 * kPi},
        {"unit square counter-clockwise", Outline({V(0, 0), V(1, 0), V(1, 1), V(0, 1)}), 1.0, 4.0},
        {"unit square clockwise", Outline({V(0, 0), V(0, 1), V(1, 1), V(1, 0)}), -1.0, 4.0},
        // A square whose bottom side bulges outwards as a half circle of radius 0.5.
        {"square with half-circle side", Outline({V(0, 0, 1.0), V(1, 0), V(1, 1), V(0, 1)}),
         1.0 + kPi / 8.0, 3.0 + kPi / 2.0},
        // The same half circle bulging inwards.
        {"square with dented side", Outline({V(0, 0, -1.0), V(1, 0), V(1, 1), V(0, 1)}),
         1.0 - kPi / 8.0, 3.0 + kPi / 2.0},
        // Quarter-circle sector of radius 1: two radii and a 90 degree arc.
        {"quarter sector", Outline({V(0, 0), V(1, 0, std::tan(kPi / 8.0)), V(0, 1)}), kPi / 4.0,
         2.0 + kPi / 2.0},
        {"empty outline", VertexList(), 0.0, 0.0},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(VertexListSignedArea(c.outline), c.signedArea, 1e-12);
        EXPECT_NEAR(VertexListLength(c.outline), c.length, 1e-12);
    }
}

TEST(VertexListMeasures, BulgeOfSweepMatchesQuarterAngleTangent)
{
    // A sweep of 180 degrees gives tan(45 degrees) = 1; the clockwise quarter below gives about
    // -0.414.
    EXPECT_NEAR(BulgeOfSweep(kPi), 1.0, 1e-15);
    EXPECT_NEAR(BulgeOfSweep(-kPi / 2.0), -std::tan(kPi / 8.0), 1e-15);
    EXPECT_EQ(BulgeOfSweep(0.0), 0.0);
}

// Needs at least one point, since front() of an empty ring is undefined.
LoopRing Ring(std::initializer_list<LoopPoint> points)
{
    LoopRing ring(points);
    ring.push_back(ring.front());
    return ring;
}

TEST(InsidePoint, KeepsAPreferredPointThatIsInside)
{
    const LoopRing square = Ring({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    LoopPoint result(-1, -1);
    ASSERT_TRUE(FindInsidePoint(square, {}, LoopPoint(1, 1), result));
    EXPECT_DOUBLE_EQ(result.x(), 1.0);
    EXPECT_DOUBLE_EQ(result.y(), 1.0);
}

TEST(InsidePoint, CShapeGetsAPointInsideItsArm)
{
    // A C open to the right: its centroid lies in the opening.
    const LoopRing c = Ring({{0, 0}, {0, 3}, {3, 3}, {3, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}});
    LoopPoint result;
    ASSERT_TRUE(FindInsidePoint(c, {}, LoopPoint(1.5, 1.5), result));
    EXPECT_TRUE(IsStrictlyInsideRings(c, {}, result));
    // At height 1.5 the C covers only x from 0 to 1; a result there lies in the upright part, not
    // in the arms that reach to x = 3.
    EXPECT_LT(result.x(), 1.0);
}

// The hole leaves a frame only 0.5 wide, and the preferred point (5, 5) lies in the hole, so the
// search has to find the frame.
TEST(InsidePoint, NeverLiesInAHole)
{
    const LoopRing outer = Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    // A hole that nearly fills the container and covers its centroid.
    const LoopRing hole = Ring({{0.5, 0.5}, {9.5, 0.5}, {9.5, 9.5}, {0.5, 9.5}});
    LoopPoint result;
    ASSERT_TRUE(FindInsidePoint(outer, {&hole}, LoopPoint(5, 5), result));
    EXPECT_TRUE(IsStrictlyInsideRings(outer, {&hole}, result));
}

TEST(InsidePoint, ScanLineThroughVerticesStillPairsCrossings)
{
    // A diamond whose side vertices lie exactly at mid-height.
    const LoopRing diamond = Ring({{0, 1}, {1, 0}, {2, 1}, {1, 2}});
    LoopPoint result;
    // The preferred point is outside the diamond, which forces a search. A line at y = 1 meets the
    // ring exactly at (0, 1) and (2, 1), where two sides share each crossing.
    ASSERT_TRUE(FindInsidePoint(diamond, {}, LoopPoint(5, 5), result));
    EXPECT_TRUE(IsStrictlyInsideRings(diamond, {}, result));
}

TEST(InsidePoint, FlatRingHasNone)
{
    const LoopRing flat = Ring({{0, 0}, {1, 0}, {2, 0}});
    // Starts at a recognisable value, to show that a failed search leaves the result untouched.
    LoopPoint result(7, 7);
    EXPECT_FALSE(FindInsidePoint(flat, {}, LoopPoint(1, 0), result));
    EXPECT_DOUBLE_EQ(result.x(), 7.0);
}

}  // namespace
