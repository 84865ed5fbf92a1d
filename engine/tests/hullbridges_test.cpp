/*
 * Checks ProcessHulls on small hand-placed hulls whose results can be worked out on paper. Hulls
 * go in through one list and curves through another; bridge lines between near hulls come back in
 * the output list, and the parameters where curves cross closed outlines come back in the split
 * table. Outlines are also changed in place, gaining vertices at crossings, so tests read ring
 * sizes before the call. The fixture sets the global tolerances that the chosen coordinates depend
 * on.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/elementlist.h"
#include "engine/hullbridges.h"
#include "engine/hullregistry.h"
#include "shell/mrvexception.h"
#include "engine/tolerances.h"

namespace bg = boost::geometry;

namespace {

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearThreadHulls();
        savedElemental = m_ElementalFuzz;
        savedMain = m_MainFuzz;
        // The coordinates below are chosen around these two values: gaps of 0.0995 and 0.101 lie
        // on either side of 0.1, and an offset of 0.0002 lies well within 0.001.
        m_ElementalFuzz = 0.001;
        m_MainFuzz = 0.1;
    }
    void TearDown() override
    {
        FreeElementList(working);
        FreeElementList(output);
        // The fixture never deletes a hull itself; those made by MakeHull are left to the thread's
        // registry.
        ClearThreadHulls();
        m_ElementalFuzz = savedElemental;
        m_MainFuzz = savedMain;
    }

    CMrvConvexHull* MakeHull(const std::vector<AcGePoint2d>& groupPoints)
    {
        HullGroup group;
        for (const AcGePoint2d& p : groupPoints) {
            // Each point gets a new slot, and the group refers to it by index. Slots are only
            // appended, and a deque does not move its elements then, so slots used by earlier
            // hulls stay where they are.
            slots.emplace_back();
            group.emplace_back(HullPoint(p.x, p.y), slots.size() - 1);
        }
        CMrvConvexHull* hull = new CMrvConvexHull(group, slots);
        hulls.push_back(hull);
        return hull;
    }

    ElementList::iterator AddLine(const AcGePoint2d& a, const AcGePoint2d& b)
    {
        working.push_back(new CMrvElement(std::vector<AcGePoint2d>{a, b}));
        return std::prev(working.end());
    }

    FixPointSlotDeque slots;
    HullList hulls;
    ElementList working;
    ElementList output;
    HullSplitTable splits;
    double savedElemental = 0.0;
    double savedMain = 0.0;
};

TEST_F(BridgeFixture, EmptyHullListChangesNothing)
{
    AddLine(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
    EXPECT_EQ(RESULT_EMPTY, ProcessHulls(hulls, working, output, splits));
    EXPECT_TRUE(output.empty());
    EXPECT_TRUE(splits.empty());
    EXPECT_EQ(1u, working.size());
}

TEST_F(BridgeFixture, OnlyClosedOutlinesRecordCurveCrossings)
{
    CMrvConvexHull* open = MakeHull({AcGePoint2d(0, 0.5), AcGePoint2d(0, -0.5)});
    CMrvConvexHull* closed =
        MakeHull({AcGePoint2d(10, -0.5), AcGePoint2d(11, -0.5), AcGePoint2d(10.5, 0.5)});
    // The line crosses both outlines; its crossing with the closed one at x = 10.25 lies
    // inside an edge, the one at x = 10.75 too.
    ElementList::iterator line = AddLine(AcGePoint2d(-1, 0), AcGePoint2d(12, 0));
    // Has to be read before the call, which inserts the two crossings into this ring.
    std::size_t ringBefore = closed->m_HullPolygon.outer().size();
    EXPECT_EQ(RESULT_DONE, ProcessHulls(hulls, working, output, splits));
    ASSERT_EQ(1u, splits.size());
    const std::list<double>& params = splits.front().second;
    ASSERT_EQ(2u, params.size());
    for (double param : params) {
        AcGePoint2d point = (*line)->GetPointAtParam(param);
        EXPECT_NEAR(0.0, point.y, 1e-9);
        // The distance from x = 10.5 is 0.25 for both crossings, so the check does not depend on
        // the order of the parameters.
        EXPECT_NEAR(0.25, std::fabs(point.x - 10.5), 1e-9);
    }
    EXPECT_EQ(ringBefore + 2, closed->m_HullPolygon.outer().size());
    // The line also passes through the open hull at (0, 0), yet that adds neither a parameter nor
    // a point.
    EXPECT_EQ(2u, open->m_HullPoints.size());
}

TEST_F(BridgeFixture, CrossingNearAVertexIsRecordedWithoutAVertex)
{
    CMrvConvexHull* closed = MakeHull({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(0.5, 1)});
    // At x = 0.0002 the line meets the bottom edge at (0.0002, 0) and the left edge at (0.0002,
    // 0.0004). Both lie less than 0.001 from the vertex (0, 0), so the ring keeps its size while
    // the line is still split.
    AddLine(AcGePoint2d(0.0002, -1), AcGePoint2d(0.0002, 2));
    std::size_t ringBefore = closed->m_HullPolygon.outer().size();
    ProcessHulls(hulls, working, output, splits);
    ASSERT_EQ(1u, splits.size());
    EXPECT_FALSE(splits.front().second.empty());
    EXPECT_EQ(ringBefore, closed->m_HullPolygon.outer().size());
}

TEST_F(BridgeFixture, BridgeOnlyBelowTheReach)
{
    // Two open hulls along the y axis, their nearest points `gap` apart along x.
    struct Case {
        // At 0.0995 the lower and the upper points form two equally near pairs, but one bridge is
        // expected. The diagonals, about 0.111 long, are out of reach.
        double gap;
        std::size_t bridges;
    } cases[] = {
        {0.101, 0}, {0.0995, 1}, {0.0, 0},  // touching: never bridged
    };
    for (const Case& c : cases) {
        FreeElementList(output);
        ClearThreadHulls();
        // The list holds raw pointers to the hulls of the previous case, so it is emptied together
        // with the registry.
        hulls.clear();
        MakeHull({AcGePoint2d(0, 0), AcGePoint2d(0, 0.05)});
        MakeHull({AcGePoint2d(c.gap, 0), AcGePoint2d(c.gap, 0.05)});
        ProcessHulls(hulls, working, output, splits);
        EXPECT_EQ(c.bridges, output.size()) << c.gap;
        if (c.bridges == 1) {
            EXPECT_NEAR(c.gap, output.front()->GetLength(), 1e-12);
        }
    }
}

TEST_F(BridgeFixture, OverlappingHullsGetNoBridgeButCommonVertices)
{
    CMrvConvexHull* a =
        MakeHull({AcGePoint2d(0, 0), AcGePoint2d(0.08, 0), AcGePoint2d(0.04, 0.06)});
    CMrvConvexHull* b =
        MakeHull({AcGePoint2d(0.04, -0.02), AcGePoint2d(0.12, -0.02), AcGePoint2d(0.08, 0.04)});
    EXPECT_TRUE(HullsTouch(*a, *b));
    // Two closed triangles have 4 ring points each, 8 in all. They cross at about (0.053, 0) and
    // (0.067, 0.02), and both points enter both rings, giving 12.
    std::size_t before = a->m_HullPolygon.outer().size() + b->m_HullPolygon.outer().size();
    ProcessHulls(hulls, working, output, splits);
    EXPECT_TRUE(output.empty());
    // The outlines cross twice; each crossing is now a vertex of both.
    EXPECT_EQ(before + 4, a->m_HullPolygon.outer().size() + b->m_HullPolygon.outer().size());
}

TEST_F(BridgeFixture, OfBridgesLeavingOnePointOneWayOnlyTheShortestStays)
{
    // A point hull at the origin side and three hulls to its right at growing distances, all
    // reached along +x from the same end point.
    MakeHull({AcGePoint2d(0, 0), AcGePoint2d(0, -0.05)});
    MakeHull({AcGePoint2d(0.03, 0), AcGePoint2d(0.03, 0.05)});
    MakeHull({AcGePoint2d(0.06, 0.0), AcGePoint2d(0.06, 0.2)});
    ProcessHulls(hulls, working, output, splits);
    // Only bridges touching the origin count, since the hulls at 0.03 and 0.06 are near enough to
    // be bridged to each other. From the origin, the candidates along +x are 0.03 and 0.06 long.
    std::size_t fromOrigin = 0;
    for (CMrvElement* line : output) {
        std::deque<AcGePoint2d> ends;
        line->GetEndPoints(ends);
        // Either end may be the origin, so the test does not rely on a bridge's direction.
        if (ends[0].isEqualTo(AcGePoint2d(0, 0)) || ends[1].isEqualTo(AcGePoint2d(0, 0)))
            ++fromOrigin;
    }
    EXPECT_EQ(1u, fromOrigin);
}

}  // namespace
