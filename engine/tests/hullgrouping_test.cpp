#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/elementlist.h"
#include "engine/hullgrouping.h"
#include "engine/hullregistry.h"

namespace bg = boost::geometry;

namespace {

// The fix points of one refinement and the hulls made over them; the registry is emptied
// before and after, as the refinement does.
class HullFixture : public ::testing::Test {
protected:
    void SetUp() override { ClearThreadHulls(); }
    void TearDown() override { ClearThreadHulls(); }

    std::size_t AddPoint(double x, double y)
    {
        points.emplace_back(x, y);
        slots.emplace_back();
        return slots.size() - 1;
    }

    CMrvConvexHull* MakeHull(const std::vector<std::size_t>& members)
    {
        HullGroup group;
        for (std::size_t i : members)
            group.emplace_back(points[i], i);
        return new CMrvConvexHull(group, slots);
    }

    bool SlotOnHull(std::size_t i, const CMrvConvexHull* hull) const
    {
        const HullRegistryPosition* position = slots[i].Hull();
        return position && (*position)->second == hull;
    }

    std::vector<HullPoint> points;
    FixPointSlotDeque slots;
};

TEST_F(HullFixture, TwoPointsMakeAnOpenHullAndOneLine)
{
    CMrvConvexHull* hull = MakeHull({AddPoint(0, 0), AddPoint(0.04, 0.01)});
    EXPECT_EQ(0, hull->m_IsClosed);
    ASSERT_EQ(2u, hull->m_HullPoints.size());
    EXPECT_TRUE(SlotOnHull(0, hull));
    EXPECT_TRUE(SlotOnHull(1, hull));
    EXPECT_EQ(1u, ThreadHullCount());

    ElementList segments;
    ElementListGuard guard(segments);
    HullToSegmentElements(*hull, segments);
    ASSERT_EQ(1u, segments.size());
    EXPECT_NEAR(std::hypot(0.04, 0.01), segments.front()->GetLength(), 1e-12);
}

TEST_F(HullFixture, ThirdPointOffTheLineDecidesOpenOrClosed)
{
    struct Case {
        double offset;
        int closed;
        std::size_t edges;
    } cases[] = {
        {0.051, 1, 3},  // farther than 0.05 of the extreme distance
        {0.05, 0, 2},   // exactly at it: still open, a polyline through the three points
    };
    for (const Case& c : cases) {
        ClearThreadHulls();
        points.clear();
        slots.clear();
        CMrvConvexHull* hull = MakeHull({AddPoint(0, 0), AddPoint(1, 0), AddPoint(0.5, c.offset)});
        EXPECT_EQ(c.closed, hull->m_IsClosed) << c.offset;
        ElementList segments;
        ElementListGuard guard(segments);
        HullToSegmentElements(*hull, segments);
        EXPECT_EQ(c.edges, segments.size()) << c.offset;
        if (c.closed) {
            EXPECT_GT(bg::area(hull->m_HullPolygon), 0.0);  // counter-clockwise
            EXPECT_NEAR(0.5 * c.offset, bg::area(hull->m_HullPolygon), 1e-12);
        }
    }
}

TEST_F(HullFixture, DiagonalGroupTakesTheYExtremesAndRunsInOrder)
{
    CMrvConvexHull* hull = MakeHull({AddPoint(0.02, 0.02), AddPoint(0.04, 0.04), AddPoint(0, 0)});
    EXPECT_EQ(0, hull->m_IsClosed);
    EXPECT_DOUBLE_EQ(0.0, hull->m_Centre.x);
    ASSERT_EQ(3u, hull->m_HullPoints.size());
    EXPECT_DOUBLE_EQ(0.0, bg::get<1>(hull->m_HullPoints[0]));
    EXPECT_DOUBLE_EQ(0.02, bg::get<1>(hull->m_HullPoints[1]));
    EXPECT_DOUBLE_EQ(0.04, bg::get<1>(hull->m_HullPoints[2]));
}

// Two points side by side across the line, each within the open spread: a polyline by distance
// from the start would run from one to the other and back over the line; the group is closed.
TEST_F(HullFixture, PointsLevelAlongTheLineMakeAClosedHull)
{
    CMrvConvexHull* hull =
        MakeHull({AddPoint(0, 0), AddPoint(1, 0), AddPoint(0.5, 0.03), AddPoint(0.5, -0.03)});
    ASSERT_EQ(1, hull->m_IsClosed);
    EXPECT_EQ(5u, hull->m_HullPolygon.outer().size());  // four vertices, closed
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(SlotOnHull(i, hull)) << i;
    EXPECT_NEAR(0.03, bg::area(hull->m_HullPolygon), 1e-12);
}

TEST_F(HullFixture, InnerPointsAreUsedUpAndFlatBendsStay)
{
    // A square with a point inside and a point bent inwards by far less than the reflex limit
    // on its bottom edge.
    CMrvConvexHull* hull = MakeHull({AddPoint(0, 0), AddPoint(1, 0.0), AddPoint(1, 1),
                                     AddPoint(0, 1), AddPoint(0.5, 0.5), AddPoint(0.5, 0.001)});
    ASSERT_EQ(1, hull->m_IsClosed);
    EXPECT_TRUE(slots[4].IsUsedUp());
    EXPECT_TRUE(SlotOnHull(5, hull));
    EXPECT_EQ(6u, hull->m_HullPolygon.outer().size());  // five vertices, closed
    EXPECT_TRUE(hull->m_AngleMap.empty());
}

TEST_F(HullFixture, ClosedHullOnPointsOfEarlierHullsTakesThemOverThroughTheChain)
{
    CMrvConvexHull* first = MakeHull({AddPoint(0, 0), AddPoint(1, 0), AddPoint(0.5, 1)});
    CMrvConvexHull* second = MakeHull({1, 2, AddPoint(1.5, 1)});
    ASSERT_EQ(1, first->m_IsClosed);
    ASSERT_EQ(1, second->m_IsClosed);
    EXPECT_TRUE(IsHullAbsorbed(*first));
    EXPECT_FALSE(IsHullAbsorbed(*second));
    EXPECT_EQ(1u, second->m_AbsorbedHulls.size());
    // Point 0 still names the first hull: a third hull on it must reach the second one, the
    // root of the chain, not the first.
    CMrvConvexHull* third = MakeHull({0, 2, AddPoint(-0.5, 1)});
    EXPECT_TRUE(IsHullAbsorbed(*second));
    EXPECT_EQ(third, AbsorbingRoot(first));
    EXPECT_EQ(2u, third->m_AbsorbedHulls.size());
    EXPECT_NEAR(0.5 + 0.5 + 0.5, bg::area(third->m_HullPolygon), 1e-9);
    EXPECT_EQ(3u, ThreadHullCount());
    UnregisterHull(first);
    EXPECT_EQ(2u, ThreadHullCount());
}

TEST_F(HullFixture, OpenGroupLeavesOutEndsThatLieOnOtherHulls)
{
    CMrvConvexHull* left = MakeHull({AddPoint(0, 0), AddPoint(0, 1)});
    CMrvConvexHull* right = MakeHull({AddPoint(3, 0), AddPoint(3, 1)});
    ASSERT_FALSE(left->m_IsClosed || right->m_IsClosed);
    CMrvConvexHull* middle = MakeHull({0, AddPoint(1, 0), AddPoint(2, 0), 2});
    ASSERT_EQ(0, middle->m_IsClosed);
    EXPECT_EQ(2u, middle->m_HullPoints.size());
    EXPECT_TRUE(SlotOnHull(0, left));
    EXPECT_TRUE(SlotOnHull(4, middle));
}

TEST_F(HullFixture, SmallHolesAreRemovedAndLargeOnesStay)
{
    CMrvConvexHull* hull = MakeHull({AddPoint(0, 0), AddPoint(1, 0), AddPoint(0, 1)});
    auto addHole = [&](double size) {
        HullPolygon::ring_type ring;
        ring.push_back(HullPoint(0.2, 0.2));
        ring.push_back(HullPoint(0.2, 0.2 + size));
        ring.push_back(HullPoint(0.2 + size, 0.2));
        ring.push_back(HullPoint(0.2, 0.2));
        hull->m_HullPolygon.inners().push_back(ring);
    };
    addHole(0.01);
    addHole(0.3);
    double tolerance = 0.02;
    ProcessHull(*hull, tolerance);
    ASSERT_EQ(1u, hull->m_HullPolygon.inners().size());
    ElementList segments;
    ElementListGuard guard(segments);
    HullToSegmentElements(*hull, segments);
    EXPECT_EQ(6u, segments.size());
}

TEST(HullRegistry, ThreadsKeepTheirOwnHulls)
{
    ClearThreadHulls();
    FixPointSlotDeque slots(2);
    HullGroup group;
    group.emplace_back(HullPoint(0, 0), 0);
    group.emplace_back(HullPoint(1, 0), 1);
    new CMrvConvexHull(group, slots);
    std::size_t otherCount = 99;
    std::thread other([&] {
        otherCount = ThreadHullCount();
        ClearThreadHulls();
    });
    other.join();
    EXPECT_EQ(0u, otherCount);
    EXPECT_EQ(1u, ThreadHullCount());
    ClearThreadHulls();
    EXPECT_EQ(0u, ThreadHullCount());
}

}  // namespace
