/*
 * Checks how a closed loop is turned into drawing entities: polylines, a hatch, or both. A loop is
 * made either from a single circle or by tracing the first face of a graph built from the
 * fixture's elements, which must all be added before the trace. The outline becomes vertices with
 * bulges, and CreateEntities adds the entities chosen by the mode to a list that the caller then
 * owns. Results are mostly judged by area, worked out by hand and compared with what the loop, its
 * vertices and the finished entities report.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "engine/closedloop.h"
#include "engine/tests/graphtestsupport.h"
#include "run/runflags.h"

namespace {

using graphtest::OwnedElements;

const double kPi = 3.14159265358979323846;

// Owns what CreateEntities hands over.
struct Entities {
    EntityList list;
    ~Entities()
    {
        for (AcDbEntity* entity : list)
            delete entity;
    }
    // The cast yields null for other kinds of entity, so they are skipped and list order is kept.
    // The pointers are borrowed and end with this object.
    std::vector<AcDbPolyline*> Polylines() const
    {
        std::vector<AcDbPolyline*> found;
        for (AcDbEntity* entity : list)
            if (AcDbPolyline* polyline = AcDbPolyline::cast(entity))
                found.push_back(polyline);
        return found;
    }
    std::vector<AcDbHatch*> Hatches() const
    {
        std::vector<AcDbHatch*> found;
        for (AcDbEntity* entity : list)
            if (AcDbHatch* hatch = AcDbHatch::cast(entity))
                found.push_back(hatch);
        return found;
    }
};

class OutputEntitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphtest::DeriveTolerancesFor(1.8);
        g_CancelFlag = false;
    }

    CTracedLoop TraceFirstFace() { return graphtest::TraceFirstLoop(map, elements.list); }

    OwnedElements elements;
    NodeMap map;
};

TEST_F(OutputEntitiesTest, CircleAreaInEveryMode)
{
    CMrvClosedLoop disc(elements.Circle(1, 1, 2));
    VertexList outline;
    disc.BuildOuterOutline(outline);
    // A bulge is the tangent of a quarter of the arc's angle. The circle is split into two half
    // turns, and tan(180 / 4 degrees) = 1.
    ASSERT_EQ(outline.size(), 2u);
    for (const PolylineVertex& v : outline)
        EXPECT_EQ(v.bulge, 1.0);

    Entities polylines;
    disc.CreateEntities(OUTPUT_POLYLINES, polylines.list);
    ASSERT_EQ(polylines.list.size(), 1u);
    AcDbPolyline* polyline = polylines.Polylines().at(0);
    EXPECT_TRUE(polyline->isClosed());
    EXPECT_EQ(polyline->numVerts(), 2u);
    double area = 0.0;
    polyline->getArea(area);
    // Radius 2 gives pi * 2 * 2.
    EXPECT_NEAR(area, 4 * kPi, 1e-9);

    Entities hatch;
    disc.CreateEntities(OUTPUT_HATCH, hatch.list);
    ASSERT_EQ(hatch.Hatches().size(), 1u);
    AcDbHatch* h = hatch.Hatches()[0];
    EXPECT_TRUE(h->isSolidFill());
    EXPECT_EQ(h->numLoops(), 1);
    Adesk::Int32 type = 0;
    AcGePoint2dArray points;
    AcGeDoubleArray bulges;
    h->getLoopAt(0, type, points, bulges);
    // The type is a set of flags, so the outer loop is recognised by its bit and not by equality.
    EXPECT_TRUE(type & AcDbHatch::kExternal);
    EXPECT_GE(points.length(), 2);
    double hatchArea = 0.0;
    h->getArea(hatchArea);
    EXPECT_NEAR(hatchArea, 4 * kPi, 1e-6);

    Entities both;
    disc.CreateEntities(OUTPUT_HATCH_AND_POLYLINES, both.list);
    ASSERT_EQ(both.list.size(), 2u);
    // With both kinds asked for, the hatch comes first in the list.
    EXPECT_NE(AcDbHatch::cast(both.list.front()), nullptr);
    EXPECT_NE(AcDbPolyline::cast(both.list.back()), nullptr);

    // A mode outside the three known ones adds nothing and raises no error.
    for (int mode : {3, -1, 100}) {
        Entities none;
        disc.CreateEntities(mode, none.list);
        EXPECT_TRUE(none.list.empty());
    }
}

TEST_F(OutputEntitiesTest, TriangleKeepsItsClockwiseWalk)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(0, 3)});
    CTracedLoop loop = TraceFirstFace();
    VertexList vertices;
    CMrvClosedLoop::BuildVertexBulges(loop, vertices);
    ASSERT_EQ(vertices.size(), 3u);
    for (const PolylineVertex& v : vertices)
        EXPECT_EQ(v.bulge, 0.0);
    // The corners were given counter-clockwise, but the face is walked clockwise, so the area 4 *
    // 3 / 2 comes out negative.
    EXPECT_NEAR(VertexListSignedArea(vertices), -6.0, 1e-12);
}

TEST_F(OutputEntitiesTest, ArcWalkedAgainstItsCurveGetsTheNegativeBulge)
{
    // A half disc below the x axis: its arc runs counter-clockwise from (-1, 0) to (1, 0), and
    // the clockwise walk around the face takes it from (1, 0) back to (-1, 0).
    elements.Line(-1, 0, 1, 0);
    elements.Arc(0, 0, 1, kPi, 2 * kPi);
    CTracedLoop loop = TraceFirstFace();
    VertexList vertices;
    CMrvClosedLoop::BuildVertexBulges(loop, vertices);
    ASSERT_EQ(vertices.size(), 2u);
    std::vector<double> bulges;
    for (const PolylineVertex& v : vertices)
        bulges.push_back(v.bulge);
    // Sorting makes the check independent of the vertex at which the walk starts; the arc's
    // negative bulge then comes before the line's zero.
    std::sort(bulges.begin(), bulges.end());
    EXPECT_NEAR(bulges[0], -1.0, 1e-12);
    EXPECT_EQ(bulges[1], 0.0);
    // Half of a unit disc, negative for the clockwise walk.
    EXPECT_NEAR(VertexListSignedArea(vertices), -kPi / 2, 1e-12);
}

TEST_F(OutputEntitiesTest, ClockwiseArcsGetTheirBulgeSignFromTheirOwnSense)
{
    // The same half disc with its arc built clockwise from (1, 0) to (-1, 0).
    elements.Line(-1, 0, 1, 0);
    // The last argument makes the angles run clockwise from the x axis, so 0 to pi passes through
    // (0, -1), below the line. The walk around the face now follows the arc's own direction
    // instead of opposing it.
    elements.Add(new CMrvElement(
        new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi, AcGeVector2d::kXAxis, true),
        ELEMENT_ARC));
    CTracedLoop loop = TraceFirstFace();
    CMrvClosedLoop half(loop);
    // Positive, unlike the signed area of the clockwise vertices.
    EXPECT_NEAR(half.GetArea(), kPi / 2, 1e-12);
    Entities polylines;
    half.CreateEntities(OUTPUT_POLYLINES, polylines.list);
    ASSERT_EQ(polylines.Polylines().size(), 1u);
    double area = 0.0;
    polylines.Polylines()[0]->getArea(area);
    EXPECT_NEAR(area, kPi / 2, 1e-9);
}

TEST_F(OutputEntitiesTest, IslandsBecomeHoleLoopsAndPolylines)
{
    elements.Polygon(
        {AcGePoint2d(0, 0), AcGePoint2d(10, 0), AcGePoint2d(10, 10), AcGePoint2d(0, 10)});
    CTracedLoop loop = TraceFirstFace();
    CMrvClosedLoop square(loop);
    // The circles span x from 2 to 4 and from 6 to 8, so they touch neither each other nor the
    // square.
    for (double x : {3.0, 7.0}) {
        CMrvClosedLoop island(elements.Circle(x, 5, 1));
        VertexList outline;
        island.BuildOuterOutline(outline);
        square.m_IslandOutlines.push_back(outline);
    }

    Entities polylines;
    square.CreateEntities(OUTPUT_POLYLINES, polylines.list);
    const std::vector<AcDbPolyline*> found = polylines.Polylines();
    ASSERT_EQ(found.size(), 3u);
    // The outer boundary comes first and the islands follow in the order they were added; the
    // first island starts at x = 3 - 1 = 2.
    EXPECT_EQ(found[0]->numVerts(), 4u);
    AcGePoint2d first;
    found[1]->getPointAt(0, first);
    EXPECT_DOUBLE_EQ(first.x, 2.0);

    Entities all;
    square.CreateEntities(OUTPUT_HATCH_AND_POLYLINES, all.list);
    // One hatch and three polylines.
    ASSERT_EQ(all.list.size(), 4u);
    AcDbHatch* hatch = AcDbHatch::cast(all.list.front());
    ASSERT_NE(hatch, nullptr);
    ASSERT_EQ(hatch->numLoops(), 3);
    Adesk::Int32 type = 0;
    AcGePoint2dArray points;
    AcGeDoubleArray bulges;
    // Loop 0 is the outer boundary, so index 1 is the first island and must not carry the external
    // flag.
    hatch->getLoopAt(1, type, points, bulges);
    EXPECT_FALSE(type & AcDbHatch::kExternal);
    double area = 0.0;
    hatch->getArea(area);
    // Each island of radius 1 takes pi away from the square's 100, and the loop's own GetArea
    // below must subtract them too.
    EXPECT_NEAR(area, 100.0 - 2 * kPi, 1e-6);

    EXPECT_NEAR(square.GetArea(), 100.0 - 2 * kPi, 1e-9);
}

TEST_F(OutputEntitiesTest, ObjectWithoutOutlineCreatesNothing)
{
    // An open line encloses nothing, so no outline can be made and the list stays empty.
    CMrvClosedLoop nothing(elements.Line(0, 0, 1, 0));
    Entities entities;
    nothing.CreateEntities(OUTPUT_HATCH_AND_POLYLINES, entities.list);
    EXPECT_TRUE(entities.list.empty());
}

}  // namespace
