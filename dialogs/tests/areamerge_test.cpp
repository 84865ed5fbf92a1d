// The merge of selected areas on the four rectangles A (0,0)-(10,5), B (10,0)-(16,5),
// C (30,0)-(34,3) and D (40,0)-(42,2): the worker's pass, its cancel, and the adoption of the
// new areas into the run's areas and index, which never loses a selected area.
#include "dialogs/areamerge.h"
#include "run/tests/picktest.h"

#include "engine/elementlist.h"
#include "run/runflags.h"

#include <algorithm>

namespace {

// Follows a merge through its two stages. MergeSelectedAreas builds new loops in m_Merged from the
// selected iterators, puts elements into m_Keep and answers a status; AdoptMergedAreas then moves
// the loops into the run's list and points the index at them instead of the inputs. Most tests
// feed the first stage's output straight into the second, and they check the outcome by looking up
// points inside the rectangles, which shows which area the index gives for a place.
class AreaMergeTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        DrawAndFindAreas({{0, 0, 10, 5}, {10, 0, 16, 5}, {30, 0, 34, 3}, {40, 0, 42, 2}});
        // The index is built over this list, so a wrong number of found areas ends the set-up
        // before anything is indexed.
        ASSERT_EQ(4u, m_Run->m_FoundAreas.size());
        BuildAreaIndex(m_Run->m_FoundAreas, m_Refs, m_Index);
    }
    void TearDown() override
    {
        // The flag is global. Lowering it here, even after a failed assertion, keeps a cancelled
        // test from cancelling the merges of the next one.
        g_CancelFlag = false;
        // The merged loops go first, because m_Keep holds the elements their outlines were made
        // from and the next call frees those.
        m_Merged.clear();
        FreeElementList(m_Keep);
        PickTest::TearDown();
    }

    ClosedLoopList::iterator At(double x, double y)
    {
        return FindAreaAt(m_Index, m_Refs, LoopPoint(x, y), 1e-9, m_Run->m_FoundAreas.end());
    }

    AreaRefs m_Refs;
    AreaIndex m_Index;
    ClosedLoopList m_Merged;
    ElementList m_Keep;
};

TEST_F(AreaMergeTest, TwoTouchingAreasBecomeOneOfTheirUnion)
{
    LoopPositionDeque inputs{AreaAt(0, 0), AreaAt(10, 0)};
    ASSERT_EQ(100, MergeSelectedAreas(inputs, m_Merged, m_Keep));
    ASSERT_EQ(1u, m_Merged.size());
    // The areas add up, 10*5 + 6*5 = 80, but the perimeters do not: the union is 16 by 5, so
    // 2*(16+5) = 42, where 30 + 22 = 52 would still count the shared edge twice.
    EXPECT_NEAR(80.0, m_Merged.front().GetArea(), 1e-9);
    EXPECT_NEAR(42.0, m_Merged.front().GetPerimeter(), 1e-9);
    EXPECT_EQ(2u, inputs.size());
    EXPECT_FALSE(m_Keep.empty()) << "the new outline's elements live on";
}

TEST_F(AreaMergeTest, ACancelledPassLeavesNothingToAdopt)
{
    LoopPositionDeque inputs{AreaAt(0, 0), AreaAt(10, 0)};
    g_CancelFlag = true;
    EXPECT_EQ(700, MergeSelectedAreas(inputs, m_Merged, m_Keep));
    // A cancelled pass answers 700 instead of 100 and also empties the selection, so the adoption
    // below has no inputs to take out of the index.
    EXPECT_TRUE(inputs.empty());
    EXPECT_TRUE(m_Merged.empty());
    EXPECT_TRUE(m_Keep.empty());
    g_CancelFlag = false;
    EXPECT_TRUE(AdoptMergedAreas(inputs, m_Merged, m_Run->m_FoundAreas, m_Refs, m_Index).empty());
    EXPECT_EQ(AreaAt(0, 0), At(5, 2.5));
}

TEST_F(AreaMergeTest, TheUnionReplacesItsAreasInTheIndex)
{
    LoopPositionDeque inputs{AreaAt(0, 0), AreaAt(10, 0)};
    ASSERT_EQ(100, MergeSelectedAreas(inputs, m_Merged, m_Keep));
    const std::deque<ClosedLoopList::iterator> adopted =
        AdoptMergedAreas(inputs, m_Merged, m_Run->m_FoundAreas, m_Refs, m_Index);
    ASSERT_EQ(1u, adopted.size());
    EXPECT_TRUE(m_Merged.empty());
    EXPECT_EQ(5u, m_Run->m_FoundAreas.size()) << "the inputs stay in the run, unindexed";
    // These two points lay in A and in B; both must now lead to the same new area.
    EXPECT_EQ(adopted.front(), At(5, 2.5));
    EXPECT_EQ(adopted.front(), At(13, 2.5));
    EXPECT_EQ(AreaAt(30, 0), At(32, 1.5));
    const std::vector<ClosedLoopList::iterator> unlisted = UnlistedIndexedAreas(m_Index, m_Refs);
    // Four indexed areas less the two inputs plus the union leave 3: the union, C and D.
    EXPECT_EQ(3u, unlisted.size());
    EXPECT_EQ(0, std::count(unlisted.begin(), unlisted.end(), AreaAt(0, 0)));
    EXPECT_EQ(1, std::count(unlisted.begin(), unlisted.end(), adopted.front()));
}

TEST_F(AreaMergeTest, AreasThatShareNothingAreNeitherMergedNorLost)
{
    LoopPositionDeque inputs{AreaAt(0, 0), AreaAt(30, 0)};
    ASSERT_EQ(100, MergeSelectedAreas(inputs, m_Merged, m_Keep));
    // The pass still answers 100, so only the empty list tells that nothing was joined. Adoption
    // must then leave both inputs in the index, or they could no longer be found by a point.
    EXPECT_TRUE(m_Merged.empty());
    EXPECT_TRUE(AdoptMergedAreas(inputs, m_Merged, m_Run->m_FoundAreas, m_Refs, m_Index).empty());
    EXPECT_EQ(AreaAt(0, 0), At(5, 2.5));
    EXPECT_EQ(AreaAt(30, 0), At(32, 1.5));
}

TEST_F(AreaMergeTest, AMergeThatMadeOnlyIslandsKeepsItsInputsIndexed)
{
    LoopPositionDeque inputs{AreaAt(0, 0), AreaAt(10, 0)};
    m_Merged.push_back(*AreaAt(40, 0));
    // The merge result is made by hand: a copy of D whose mark keeps it from being adopted. The
    // list is not empty, yet it offers no replacement for A and B, so the run stays at 4 areas.
    m_Merged.back().m_RemovalMark = 1;
    EXPECT_TRUE(AdoptMergedAreas(inputs, m_Merged, m_Run->m_FoundAreas, m_Refs, m_Index).empty());
    EXPECT_EQ(AreaAt(0, 0), At(5, 2.5));
    EXPECT_EQ(AreaAt(10, 0), At(13, 2.5));
    EXPECT_EQ(4u, m_Run->m_FoundAreas.size());
}

TEST_F(AreaMergeTest, UnlistedAreasLeaveOutTheFilledOnes)
{
    AreaAt(10, 0)->SetFilled(true);
    const std::vector<ClosedLoopList::iterator> unlisted = UnlistedIndexedAreas(m_Index, m_Refs);
    EXPECT_EQ(3u, unlisted.size());
    EXPECT_EQ(0, std::count(unlisted.begin(), unlisted.end(), AreaAt(10, 0)));
    EXPECT_TRUE(RemoveAreaFromIndex(AreaAt(0, 0), m_Refs, m_Index));
    EXPECT_FALSE(RemoveAreaFromIndex(AreaAt(0, 0), m_Refs, m_Index));
    // Of four areas, B is left out as filled and A has been removed, which leaves 2.
    EXPECT_EQ(2u, UnlistedIndexedAreas(m_Index, m_Refs).size());
}

}  // namespace
