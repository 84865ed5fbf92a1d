// The outline pass asks, after every outline it traces, whether the next start lies inside
// one found so far; the index must answer as a walk of the whole list would.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/looppostprocess.h"
#include "engine/tests/islandtestsupport.h"

namespace {

using islandtest::AppendPolygonArea;
using islandtest::Rectangle;

class OutlineIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_CancelFlag = false;
        graphtest::DeriveTolerancesFor(30.0);
    }

    void Add(const std::vector<AcGePoint2d>& points) { AppendPolygonArea(elements, loops, points); }

    // The x of the first node's point; NaN for an empty graph.
    static double FirstNodeX(const NodeMap& map)
    {
        if (map.empty())
            return std::nan("");
        const CMrvBoundaryNode& first = *map.begin()->second.begin();
        return first.GetElementEndPoint(first.NearEnd()).x;
    }

    graphtest::OwnedElements elements;
    ClosedLoopList loops;
};

TEST_F(OutlineIndexTest, AnswersStrictContainmentAndFollowsTheGrowingList)
{
    OutlineIndex index(loops);
    EXPECT_FALSE(index.HoldsStrictly(LoopPoint(5, 5)));  // an empty list holds nothing
    Add(Rectangle(0, 0, 10, 10));

    struct Probe {
        const char* name;
        LoopPoint point;
        bool beforeSecond;  // with the first square only
        bool afterSecond;   // once the second square is appended
    };
    const Probe probes[] = {
        {"inside the first", LoopPoint(5, 5), true, true},
        {"on the first's edge", LoopPoint(10, 5), false, false},
        {"on the first's corner", LoopPoint(0, 0), false, false},
        {"inside the first's box only", LoopPoint(15, 5), false, false},
        {"inside the second", LoopPoint(25, 5), false, true},
        {"on the second's edge", LoopPoint(25, 10), false, false},
        {"outside both", LoopPoint(50, 50), false, false},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(probe.beforeSecond, index.HoldsStrictly(probe.point));
    }
    Add(Rectangle(15, -5, 35, 20));
    loops.pop_back();  // taken back before the next question, as a loop running the wrong way is
    Add(Rectangle(20, 0, 30, 10));
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(probe.afterSecond, index.HoldsStrictly(probe.point));
    }
}

TEST_F(OutlineIndexTest, NodesInsideAnEarlierOutlineAreRemovedOnceTheyComeFirst)
{
    // Node groups from left to right: one inside the square found second, one inside the
    // square found first, one outside both. With only the first square found the removal
    // stops at once; after the second is found both inside groups go, the one inside the
    // earlier square too.
    graphtest::OwnedElements drawing;
    drawing.Polygon(Rectangle(2, 2, 3, 3));
    drawing.Polygon(Rectangle(22, 2, 23, 3));
    drawing.Polygon(Rectangle(40, 2, 41, 3));
    NodeMap viaIndex, viaList;
    BuildNodeMap(viaIndex, drawing.list);
    BuildNodeMap(viaList, drawing.list);
    OutlineIndex index(loops);

    Add(Rectangle(20, 0, 30, 10));
    RemoveNodesInsideLoops(viaIndex, index);
    RemoveNodesInsideLoops(viaList, loops);
    EXPECT_EQ(12u, viaIndex.size());
    EXPECT_EQ(viaList.size(), viaIndex.size());

    Add(Rectangle(0, 0, 10, 10));
    RemoveNodesInsideLoops(viaIndex, index);
    RemoveNodesInsideLoops(viaList, loops);
    EXPECT_EQ(4u, viaIndex.size());
    EXPECT_EQ(viaList.size(), viaIndex.size());
    EXPECT_DOUBLE_EQ(40.0, FirstNodeX(viaIndex));
    EXPECT_DOUBLE_EQ(40.0, FirstNodeX(viaList));
    ClearNodeMap(viaIndex);
    ClearNodeMap(viaList);
}

}  // namespace
