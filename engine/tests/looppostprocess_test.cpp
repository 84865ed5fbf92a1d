/*
 * Checks what happens to traced areas after tracing: islands are found and subtracted, negligible
 * loops dropped, lists copied and nodes inside outlines removed. The first group draws curves into
 * a BoundaryRun, runs it with island detection on or off and reads the found areas and the outer
 * outline. The LoopListTest group calls the list operations one by one on loops made from
 * polygons. Islands are held as positions in the same loop list, so much of the checking is about
 * those positions and the net areas staying right when loops are sorted, erased or copied.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/within.hpp>

#include "engine/looppostprocess.h"
#include "engine/tests/islandtestsupport.h"

namespace {

using islandtest::AppendPolygonArea;
using islandtest::BoundaryRun;
using islandtest::IslandSettingName;
using islandtest::Rectangle;

const double kPi = 3.14159265358979323846;

// The cancel flag is global. Clearing it on both sides keeps a test that sets it, as
// CancelStopsFindingIslands does, from stopping whatever runs next.
class LoopPostProcessTest : public ::testing::Test {
protected:
    void SetUp() override { g_CancelFlag = false; }
    void TearDown() override { g_CancelFlag = false; }
};

struct NestedCase {
    bool islandDetection;
    // Smallest first. The squares measure 1, 4 and 9, and each loses just the one directly inside
    // it: 1, 4 - 1 = 3 and 9 - 4 = 5. With islands off a single area of 9 is left.
    std::vector<double> netAreas;
};

void PrintTo(const NestedCase& c, std::ostream* out)
{
    *out << (c.islandDetection ? "islands on" : "islands off");
}

class NestedSquaresTest : public LoopPostProcessTest,
                          public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedSquaresTest, NetAreasFollowTheIslandSetting)
{
    graphtest::DeriveTolerancesFor(3.0);
    BoundaryRun run;
    run.open.Polygon(Rectangle(-0.5, -0.5, 0.5, 0.5));
    run.open.Polygon(Rectangle(-1.0, -1.0, 1.0, 1.0));
    run.open.Polygon(Rectangle(-1.5, -1.5, 1.5, 1.5));
    run.Run(GetParam().islandDetection);

    const std::vector<double> areas = run.NetAreas();
    ASSERT_EQ(areas.size(), GetParam().netAreas.size());
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], GetParam().netAreas[i], 1e-9);
    // The outer outline keeps the full 3 by 3 area under both settings; islands are not taken off
    // it.
    ASSERT_EQ(run.outer.size(), 1u);
    EXPECT_NEAR(run.outer.front().GetArea(), 9.0, 1e-9);

    if (GetParam().islandDetection) {
        // Each square lists only the square directly inside it.
        const auto smallest = run.AreaAt(0, 0);
        // The points are chosen by ring: 0.75 lies between the half sides 0.5 and 1.0, and 1.25
        // between 1.0 and 1.5. The origin used above lies in all three squares, so the test relies
        // on AreaAt answering with the innermost.
        const auto middle = run.AreaAt(0.75, 0);
        const auto largest = run.AreaAt(1.25, 0);
        EXPECT_TRUE(smallest->m_Islands.empty());
        ASSERT_EQ(middle->m_Islands.size(), 1u);
        EXPECT_EQ(middle->m_Islands.front(), smallest);
        ASSERT_EQ(largest->m_Islands.size(), 1u);
        EXPECT_EQ(largest->m_Islands.front(), middle);
        // Being an island marks an area for removal even if it has islands of its own, as the
        // middle square does. The marked areas are still in the list at this point.
        EXPECT_TRUE(smallest->IsRemovalMarked() && middle->IsRemovalMarked());
        EXPECT_FALSE(largest->IsRemovalMarked());
        EXPECT_EQ(largest->m_IslandOutlines.size(), 1u);
    } else {
        EXPECT_TRUE(run.found.front().m_Islands.empty());
        EXPECT_NEAR(run.found.front().GetPerimeter(), 12.0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(IslandSetting, NestedSquaresTest,
                         ::testing::Values(NestedCase{true, {1.0, 3.0, 5.0}},
                                           NestedCase{false, {9.0}}),
                         IslandSettingName());

TEST_F(LoopPostProcessTest, TouchingIslandsGiveOneHoleOutline)
{
    graphtest::DeriveTolerancesFor(10.0);
    BoundaryRun run;
    run.open.Polygon(Rectangle(0, 0, 10, 10));
    run.open.Polygon(Rectangle(2, 2, 4, 4));
    // Shares the wall x = 4 from y = 2 to 4 with the square before it, so that wall is drawn
    // twice, once by each polygon.
    run.open.Polygon({AcGePoint2d(4, 2), AcGePoint2d(6, 2), AcGePoint2d(6, 4), AcGePoint2d(4, 4)});
    run.Run(true);

    const auto container = run.AreaAt(8, 8);
    // AreaAt gives the end position when it finds nothing, so this has to stop the test before the
    // position is dereferenced.
    ASSERT_NE(container, run.found.end());
    EXPECT_EQ(container->m_Islands.size(), 2u);
    ASSERT_EQ(container->m_IslandOutlines.size(), 1u);
    // The outline of the two together: the four corners of the 4 by 2 block and the two ends
    // of the shared wall, which is not part of it.
    const VertexList& hole = container->m_IslandOutlines.front();
    EXPECT_EQ(hole.size(), 6u);
    // The absolute value leaves the hole's direction open. The block is 4 by 2, so the container
    // keeps 100 - 8 = 92.
    EXPECT_NEAR(std::fabs(VertexListSignedArea(hole)), 8.0, 1e-9);
    EXPECT_NEAR(container->GetArea(), 92.0, 1e-9);
    // The perimeter is that of the outer outline alone, 4 times 10; the 12 around the hole is not
    // added.
    EXPECT_NEAR(container->GetPerimeter(), 40.0, 1e-9);
    // The label point lies in the area itself, not on an island.
    EXPECT_FALSE(boost::geometry::within(container->m_Centroid, run.AreaAt(3, 3)->m_Polygon));
    EXPECT_FALSE(boost::geometry::within(container->m_Centroid, run.AreaAt(5, 3)->m_Polygon));
    EXPECT_EQ(run.NetAreas(), (std::vector<double>{4.0, 4.0, 92.0}));
}

// The two squares have just the point (4, 4) in common. The number of hole outlines is left open
// here; what counts is that both areas come off, 100 - 4 - 4 = 92.
TEST_F(LoopPostProcessTest, IslandsTouchingAtACornerBothStayHoles)
{
    graphtest::DeriveTolerancesFor(10.0);
    BoundaryRun run;
    run.open.Polygon(Rectangle(0, 0, 10, 10));
    run.open.Polygon(Rectangle(2, 2, 4, 4));
    run.open.Polygon(Rectangle(4, 4, 6, 6));
    run.Run(true);

    const auto container = run.AreaAt(8, 2);
    ASSERT_NE(container, run.found.end());
    EXPECT_EQ(container->m_Islands.size(), 2u);
    EXPECT_NEAR(container->GetArea(), 92.0, 1e-9);
}

// Areas and perimeters belong together by index, smallest area first. The circle of radius 20 has
// the area 1256.637 and the perimeter 125.664, which leaves 10000 - 1256.637 = 8743.363 for the
// square.
struct CircleCase {
    bool islandDetection;
    std::vector<double> areas;
    std::vector<double> perimeters;
};

void PrintTo(const CircleCase& c, std::ostream* out)
{
    *out << (c.islandDetection ? "islands on" : "islands off");
}

class CircleInSquareTest : public LoopPostProcessTest,
                           public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleInSquareTest, MeasuresFollowTheIslandSetting)
{
    graphtest::DeriveTolerancesFor(100.0);
    BoundaryRun run;
    run.open.Polygon(Rectangle(0, 0, 100, 100));
    run.open.HalfCircles(50, 50, 20);
    run.Run(GetParam().islandDetection);

    ASSERT_EQ(run.found.size(), GetParam().areas.size());
    std::vector<std::pair<double, double>> measures;
    for (CMrvClosedLoop& loop : run.found)
        measures.emplace_back(loop.GetArea(), loop.GetPerimeter());
    // Pairs sort by their first member, the area, so each perimeter stays with its area and the
    // order of the found list does not matter.
    std::sort(measures.begin(), measures.end());
    for (size_t i = 0; i < measures.size(); ++i) {
        // The expected values are rounded to three decimals, so a tighter tolerance would fail on
        // the rounding.
        EXPECT_NEAR(measures[i].first, GetParam().areas[i], 1e-3);
        EXPECT_NEAR(measures[i].second, GetParam().perimeters[i], 1e-3);
    }
    if (GetParam().islandDetection) {
        // The hole follows the circle with arcs, not with chords.
        const auto square = run.AreaAt(5, 5);
        ASSERT_EQ(square->m_IslandOutlines.size(), 1u);
        // A bulge is the tangent of a quarter of the arc's angle: a half circle gives tan 45
        // degrees = 1, a straight chord 0. The sign depends on the direction, hence the absolute
        // value.
        for (const PolylineVertex& vertex : square->m_IslandOutlines.front())
            EXPECT_NEAR(std::fabs(vertex.bulge), 1.0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(IslandSetting, CircleInSquareTest,
                         ::testing::Values(CircleCase{true, {1256.637, 8743.363}, {125.664, 400.0}},
                                           CircleCase{false, {10000.0}, {400.0}}),
                         IslandSettingName());

TEST_F(LoopPostProcessTest, ClosedCurveIslandIsAHoleOutline)
{
    graphtest::DeriveTolerancesFor(100.0);
    BoundaryRun run;
    run.open.Polygon(Rectangle(0, 0, 100, 100));
    // The ellipse is closed by itself and goes into the run's closed list, unlike the circle of
    // the test before, which is drawn as half circles among the open curves.
    CMrvElement* ellipse = run.closed.Add(new CMrvElement(
        new AcGeEllipArc2d(AcGePoint2d(50, 50), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 30, 10),
        ELEMENT_ELLIPSE));
    ASSERT_TRUE(ellipse->IsElementClosed());
    run.Run(true);

    ASSERT_EQ(run.found.size(), 2u);
    const auto square = run.AreaAt(5, 5);
    ASSERT_EQ(square->m_Islands.size(), 1u);
    EXPECT_EQ(square->m_Islands.front()->m_Element, ellipse);
    ASSERT_EQ(square->m_IslandOutlines.size(), 1u);
    // The half axes 30 and 10 give an area of 300 pi, about 942.5. The wide tolerance leaves room
    // for the hole outline, since straight and arc segments cannot follow an ellipse exactly.
    EXPECT_NEAR(square->GetArea(), 10000.0 - kPi * 300.0, 3.0);
    // The square is the only outer loop: the ellipse's area lies inside it.
    ASSERT_EQ(run.outer.size(), 1u);
    EXPECT_NEAR(run.outer.front().GetArea(), 10000.0, 1e-9);
}

// Area objects traced from polygons, for the list operations on their own.
class LoopListTest : public LoopPostProcessTest {
protected:
    // Tests keep the returned reference while further loops are added, FindIslands sorts the list
    // and other loops are erased, so the list has to hold its loops at fixed addresses.
    CMrvClosedLoop& Add(const std::vector<AcGePoint2d>& points)
    {
        return AppendPolygonArea(elements, loops, points);
    }

    // Comes before the loops so that it is destroyed after them.
    graphtest::OwnedElements elements;
    ClosedLoopList loops;
};

struct SmallLoopCase {
    const char* name;
    double longestCurve;  // sets the tolerance set as a run with this longest curve would
    std::vector<AcGePoint2d> outline;
    bool kept;
};

void PrintTo(const SmallLoopCase& c, std::ostream* out)
{
    *out << c.name;
}

class SmallLoopTest : public LoopListTest, public ::testing::WithParamInterface<SmallLoopCase> {};

// Width decides as well as area. With a gap tolerance of 1 the 50 by 0.6 sliver goes although its
// area is 30, while the 1.5 by 1.5 square with 2.25 stays. With a tolerance of 100 the 9000 by 90
// sliver goes and the 150 by 150 room stays.
TEST_P(SmallLoopTest, NegligibleAreasAndGapArtefactsAreDropped)
{
    graphtest::DeriveTolerancesFor(GetParam().longestCurve);
    Add(GetParam().outline);
    ASSERT_EQ(loops.size(), 1u);
    // The fixed cut lies between two of the cases: 0.003 squared is 0.000009 and is dropped,
    // 0.00316228 squared is just above 0.00001 and is kept.
    RemoveSmallLoops(loops, kMinimumNetArea);
    EXPECT_EQ(loops.size(), GetParam().kept ? 1u : 0u);
    if (GetParam().kept) {
        // No net area can be -1.0, so a loop that survives must not carry a cached area left over
        // from being judged.
        EXPECT_EQ(loops.front().m_CachedArea, -1.0);
    }
}

// At the longest curve 1.8 the gap tolerance is 0.001; at 1800 it is 1; at 180000 it is 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallLoopTest,
    ::testing::Values(
        SmallLoopCase{"BelowTheFixedCut", 1.8, Rectangle(0, 0, 0.003, 0.003), false},
        SmallLoopCase{"AtTheFixedCut", 1.8, Rectangle(0, 0, 0.00316228, 0.00316228), true},
        SmallLoopCase{"HullTriangle",
                      1800.0,
                      {AcGePoint2d(0, 0), AcGePoint2d(0.8, 0.1), AcGePoint2d(0.3, 0.7)},
                      false},
        SmallLoopCase{"HullTriangleInALargeDrawing",
                      180000.0,
                      {AcGePoint2d(5e5, 5e5), AcGePoint2d(5e5 + 80, 5e5 + 10),
                       AcGePoint2d(5e5 + 30, 5e5 + 70)},
                      false},
        SmallLoopCase{"StripWiderThanTheGap", 1800.0, Rectangle(0, 0, 50, 1.5), true},
        SmallLoopCase{"SliverBetweenCopiesOfAWall", 1800.0, Rectangle(0, 0, 50, 0.6), false},
        SmallLoopCase{"SliverOfALargeDrawing", 180000.0, Rectangle(0, 0, 9000, 90), false},
        SmallLoopCase{"HairlineStrip", 1800.0, Rectangle(0, 0, 50, 0.01), false},
        SmallLoopCase{"SquareWiderThanTheGap", 1800.0, Rectangle(0, 0, 1.5, 1.5), true},
        SmallLoopCase{"SmallRoomOfALargeDrawing", 180000.0, Rectangle(0, 0, 150, 150), true}),
    [](const ::testing::TestParamInfo<SmallLoopCase>& info) {
        // Becomes part of the test's name, so case names have to be unique and made of letters,
        // digits or underscores.
        return std::string(info.param.name);
    });

TEST_F(LoopListTest, FindIslandsEdgeCases)
{
    graphtest::DeriveTolerancesFor(10.0);
    EXPECT_EQ(FindIslands(loops), RESULT_EMPTY);

    CMrvClosedLoop& only = Add(Rectangle(0, 0, 4, 4));
    EXPECT_EQ(FindIslands(loops), RESULT_DONE);
    EXPECT_FALSE(only.IsRemovalMarked());

    // Equal areas, one inside point inside the other outline: neither is an island.
    Add(Rectangle(1, 1, 5, 5));
    // An island candidate whose inside point lies exactly on the container's boundary.
    CMrvClosedLoop& onBoundary = Add(Rectangle(20, 0, 22, 2));
    // Set by hand, because the point has to fall on the side x = 20 of the large square added
    // next; the centre of the small square would be well inside it.
    onBoundary.m_Centroid = LoopPoint(20, 1);
    Add(Rectangle(20, 0, 30, 10));
    // The list now holds the areas 16, 16, 4 and 100 in the order added, so the 4 can reach the
    // front by sorting alone.
    EXPECT_EQ(FindIslands(loops), RESULT_DONE);
    for (const CMrvClosedLoop& loop : loops) {
        EXPECT_TRUE(loop.m_Islands.empty());
        EXPECT_FALSE(loop.IsRemovalMarked());
    }
    // Sorted by area, smallest first.
    EXPECT_DOUBLE_EQ(loops.front().m_Area, 4.0);
    EXPECT_DOUBLE_EQ(loops.back().m_Area, 100.0);
}

TEST_F(LoopListTest, ErasedIslandsLeaveNoDanglingReferences)
{
    graphtest::DeriveTolerancesFor(1.8);
    CMrvClosedLoop& container = Add(Rectangle(0, 0, 1, 1));
    Add(Rectangle(0.2, 0.2, 0.4, 0.4));
    Add(Rectangle(0.5, 0.5, 0.5001, 0.5001));  // below the fixed cut
    FindIslands(loops);
    ASSERT_EQ(container.m_Islands.size(), 2u);

    // Erases the 0.0001 square, whose area is far below the cut. The container's position for it
    // has to go too, or reading its islands would follow an erased list entry.
    RemoveSmallLoops(loops, kMinimumNetArea);
    ASSERT_EQ(loops.size(), 2u);
    ASSERT_EQ(container.m_Islands.size(), 1u);
    EXPECT_NEAR(container.GetArea(), 1.0 - 0.04, 1e-9);

    // The 0.04 square was marked by FindIslands, so it is the one loop erased. The container's
    // area was read as 0.96 just before and must not be answered from that value afterwards.
    EXPECT_EQ(EraseLoopsIf(loops, [](CMrvClosedLoop& loop) { return loop.IsRemovalMarked(); }), 1u);
    EXPECT_TRUE(container.m_Islands.empty());
    EXPECT_NEAR(container.GetArea(), 1.0, 1e-9);
}

TEST_F(LoopListTest, CopiedListKeepsItsIslandsInTheCopy)
{
    graphtest::DeriveTolerancesFor(10.0);
    Add(Rectangle(0, 0, 10, 10));
    Add(Rectangle(2, 2, 4, 4));
    FindIslands(loops);
    ClosedLoopList copies;
    CopyClosedLoopList(loops, copies);
    // From here on an island position still pointing into the source list would be dangling, so
    // the checks below hold only if the copy refers to its own loops.
    loops.clear();

    ASSERT_EQ(copies.size(), 2u);
    // FindIslands left the list smallest first and the copy keeps that order, so the container is
    // at the back.
    CMrvClosedLoop& container = copies.back();
    ASSERT_EQ(container.m_Islands.size(), 1u);
    EXPECT_EQ(&*container.m_Islands.front(), &copies.front());
    EXPECT_NEAR(container.GetArea(), 96.0, 1e-9);
    EXPECT_NE(container.m_Id, copies.front().m_Id);

    ClearLoopIslands(copies);
    EXPECT_TRUE(container.m_Islands.empty());
    EXPECT_NEAR(container.GetArea(), 100.0, 1e-9);
}

TEST_F(LoopListTest, NodesInsideAnOutlineAreRemovedUpToTheFirstOutsideOne)
{
    graphtest::DeriveTolerancesFor(10.0);
    Add(Rectangle(0, 0, 10, 10));
    graphtest::OwnedElements drawing;
    drawing.Polygon(Rectangle(2, 2, 3, 3));    // inside: removed
    drawing.Polygon(Rectangle(20, 2, 21, 3));  // outside: stops the removal
    drawing.Polygon(Rectangle(25, 2, 26, 3));
    NodeMap map;
    BuildNodeMap(map, drawing.list);
    // Three separate squares with four corners each. Removing the first one's four leaves 8.
    ASSERT_EQ(map.size(), 12u);
    RemoveNodesInsideLoops(map, loops);
    EXPECT_EQ(map.size(), 8u);
    // With the inner square gone, the map begins with a node of the square at x = 20.
    const CMrvBoundaryNode& first = *map.begin()->second.begin();
    EXPECT_DOUBLE_EQ(first.GetElementEndPoint(first.NearEnd()).x, 20.0);
    ClearNodeMap(map);
}

TEST_F(LoopListTest, CancelStopsFindingIslands)
{
    graphtest::DeriveTolerancesFor(10.0);
    Add(Rectangle(0, 0, 10, 10));
    Add(Rectangle(2, 2, 4, 4));
    g_CancelFlag = true;
    // Caught by hand instead of with EXPECT_THROW, because the exception itself is examined: it
    // has to be a cancel, not some other failure.
    try {
        FindIslands(loops);
        FAIL() << "no cancel raised";
    } catch (const mrv_exception& e) {
        EXPECT_TRUE(IsCancel(e));
    }
}

}  // namespace
