/*
 * Checks which outlines GroupOverlappingLoops picks as representatives. The parameterized test
 * builds each case's polygons into a loop list, runs the grouping and compares the areas at the
 * returned positions, order included, with the expected ones. The two plain tests cover the empty
 * list and a fill mark set beforehand. The positions are iterators into the loop list, so that
 * list has to outlive them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/loopgrouping.h"
#include "engine/tests/islandtestsupport.h"

namespace {

using islandtest::AppendPolygonArea;
using islandtest::Rectangle;

// Outlines given as polygons; the expected representatives by their areas, largest first.
struct GroupingCase {
    const char* name;
    std::vector<std::vector<AcGePoint2d>> outlines;
    std::vector<double> representativeAreas;
};

void PrintTo(const GroupingCase& c, std::ostream* out)
{
    *out << c.name;
}

class GroupingTest : public ::testing::TestWithParam<GroupingCase> {
protected:
    void SetUp() override { graphtest::DeriveTolerancesFor(10.0); }
};

TEST_P(GroupingTest, LargestFreeOutlineClaimsWhatItMeets)
{
    // Declared before the loops, so it is destroyed after them and the curves outlast the loops
    // built from them.
    graphtest::OwnedElements elements;
    ClosedLoopList loops;
    for (const std::vector<AcGePoint2d>& outline : GetParam().outlines)
        AppendPolygonArea(elements, loops, outline);
    LoopPositionDeque representatives;
    EXPECT_EQ(GroupOverlappingLoops(loops, representatives), RESULT_DONE);

    std::vector<double> areas;
    for (const ClosedLoopList::iterator& position : representatives)
        areas.push_back(position->m_Area);
    EXPECT_EQ(areas, GetParam().representativeAreas);
    EXPECT_EQ(loops.size(), GetParam().outlines.size());
    for (const CMrvClosedLoop& loop : loops)
        EXPECT_EQ(loop.m_Filled, 0);
}

// Two L shapes whose envelopes overlap while the outlines keep apart.
const std::vector<AcGePoint2d> kLowerL{AcGePoint2d(0, 0), AcGePoint2d(6, 0), AcGePoint2d(6, 1),
                                       AcGePoint2d(1, 1), AcGePoint2d(1, 6), AcGePoint2d(0, 6)};
const std::vector<AcGePoint2d> kUpperL{AcGePoint2d(2, 2),     AcGePoint2d(7, 2),
                                       AcGePoint2d(7, 7),     AcGePoint2d(2.5, 7),
                                       AcGePoint2d(2.5, 2.5), AcGePoint2d(2, 2.5)};

// In the non-transitive case the 16 square claims the 9 square, which it overlaps from x = 3 to 4.
// The 4 square meets just the 9 square, which is already claimed, so it becomes a representative
// itself. The L shapes measure 6 + 5 = 11 and 22.5 + 0.25 = 22.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupingTest,
    ::testing::Values(
        GroupingCase{"One", {Rectangle(0, 0, 1, 1)}, {1.0}},
        GroupingCase{"TwoApart", {Rectangle(0, 0, 1, 1), Rectangle(5, 0, 7, 2)}, {4.0, 1.0}},
        GroupingCase{"SmallInsideLarge", {Rectangle(2, 2, 3, 3), Rectangle(0, 0, 10, 10)}, {100.0}},
        GroupingCase{"SharedCornerOnly", {Rectangle(0, 0, 1, 1), Rectangle(1, 1, 3, 3)}, {4.0}},
        GroupingCase{"ClaimingIsNotTransitive",
                     {Rectangle(0, 0, 4, 4), Rectangle(3, 0, 6, 3), Rectangle(5.5, 0, 7.5, 2)},
                     {16.0, 4.0}},
        GroupingCase{"InterlockingWithoutContact", {kLowerL, kUpperL}, {22.75, 11.0}}),
    [](const ::testing::TestParamInfo<GroupingCase>& info) {
        return std::string(info.param.name);
    });

TEST(GroupingListTest, EmptyListLeavesTheOutputAlone)
{
    ClosedLoopList loops;
    LoopPositionDeque representatives;
    // The end position is a mere marker: it is counted afterwards to show that the deque was not
    // cleared, and never dereferenced.
    representatives.push_back(loops.end());
    EXPECT_EQ(GroupOverlappingLoops(loops, representatives), RESULT_EMPTY);
    EXPECT_EQ(representatives.size(), 1u);
}

TEST(GroupingListTest, FillMarksOfTheResultsListSurvive)
{
    graphtest::DeriveTolerancesFor(10.0);
    graphtest::OwnedElements elements;
    ClosedLoopList loops;
    AppendPolygonArea(elements, loops, Rectangle(0, 0, 1, 1)).SetFilled(true);
    AppendPolygonArea(elements, loops, Rectangle(0, 0, 4, 4));
    LoopPositionDeque representatives;
    GroupOverlappingLoops(loops, representatives);
    ASSERT_EQ(representatives.size(), 1u);
    // The marked unit square went in first but is expected last: the list comes out largest first,
    // and the mark has to travel with its loop.
    EXPECT_TRUE(loops.back().IsFilled());
    EXPECT_FALSE(loops.front().IsFilled());
}

}  // namespace
