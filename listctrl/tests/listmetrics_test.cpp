/*
 * Checks the list's plain geometry without a window: which header column or divider a point hits,
 * how a smooth scroll slows to its end, and how many rows and how much scroll range a page gives.
 * The functions get plain numbers, and their results are compared with pixels worked out by hand.
 * Only the scroll plan carries state: it is made once, then advanced frame by frame until it
 * reports its end.
 */
#include "listctrl/listmetrics.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// ---- header hit test ----

struct HeaderCase {
    const char* name;
    std::vector<int> widths;
    int scroll;
    int x;
    bool hit;
    int column;
    unsigned flags;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderHitTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderHitTest, DividerZoneComesBeforeTheColumnInside)
{
    const HeaderCase& c = GetParam();
    HeaderHit h = HitTestHeaderColumns(c.widths, c.scroll, c.x);
    EXPECT_EQ(h.hit, c.hit);
    // On a miss the column and flags are not compared; the -1 and 0 in such cases only fill the
    // fields.
    if (c.hit) {
        EXPECT_EQ(h.column, c.column);
        EXPECT_EQ(h.flags, c.flags);
    }
}

// Right edges at 100, 180 and 240. A divider reaches from 5 pixels left of its edge to 4 right of
// it: 95 and 244 hit one, 94 is inside the column and 245 is nothing.
const std::vector<int> kThree{100, 80, 60};
INSTANTIATE_TEST_SUITE_P(
    Points, HeaderHitTest,
    ::testing::Values(
        HeaderCase{"InsideTheFirst", kThree, 0, 50, true, 0, 0},
        HeaderCase{"OnTheLeftEdgeOfTheFirstIsNothing", kThree, 0, 0, false, -1, 0},
        HeaderCase{"FivePixelsLeftOfAnEdge", kThree, 0, 95, true, 0, 1 | 2},
        HeaderCase{"SixPixelsLeftOfAnEdgeIsInside", kThree, 0, 94, true, 0, 0},
        HeaderCase{"ThreeRightOfTheFirstEdgeBeforeAWideColumn", kThree, 0, 103, true, 0, 1 | 4},
        HeaderCase{"ThreeRightOfTheSecondEdge", kThree, 0, 183, true, 1, 1 | 2},
        HeaderCase{"FourRightOfTheLastEdge", kThree, 0, 244, true, 2, 1 | 2},
        HeaderCase{"PastTheDividerOfTheLast", kThree, 0, 245, false, -1, 0},
        HeaderCase{
            "RightOfAnEdgeBeforeZeroWidthColumns", {100, 0, 0, 60, 40}, 0, 102, true, 2, 1 | 4},
        HeaderCase{"ScrolledSideways", kThree, 50, 48, true, 0, 1 | 2}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// ---- smooth scroll ----

int SlowSteps(int rows, int rowHeight)
{
    return PlanSmoothScroll(rows, rowHeight).slowSteps;
}

// Frames until the animation ends, counting the single-pixel ones.
std::pair<int, int> Frames(SmoothScrollPlan plan)
{
    int frames = 0, single = 0, before = plan.offset;
    while (AdvanceSmoothScroll(plan)) {
        ++frames;
        // The offset before the step decides: with 4 slow steps, those from 4, 3, 2 and 1 count.
        if (before <= plan.slowSteps)
            ++single;
        before = plan.offset;
        // Keeps a plan without an end from hanging the run.
        if (frames > 10000)
            break;
    }
    return {frames, single};
}

TEST(SmoothScroll, EndsInFourToEightSinglePixelSteps)
{
    EXPECT_EQ(SlowSteps(1, 21), 4);
    EXPECT_EQ(SlowSteps(-1, 21), 4) << "upwards alike";
    EXPECT_EQ(SlowSteps(5, 21), 5);
    EXPECT_EQ(SlowSteps(8, 21), 8);
    EXPECT_EQ(SlowSteps(20, 21), 8);
    auto [frames, single] = Frames(PlanSmoothScroll(1, 21));
    EXPECT_EQ(single, 4) << "one row: the fast part, then 4 single pixels to the end";
    EXPECT_LT(frames, 12);
    EXPECT_EQ(Frames(PlanSmoothScroll(20, 21)).second, 8);
}

TEST(SmoothScroll, EveryPlanEndsEvenWithTinyRows)
{
    // A fast step of (offset - slow) / slow pixels is 0 for rows this low; it must still move.
    for (int rowHeight : {0, 1, 2, 5, 7}) {
        for (int rows : {1, 2, 3, 9}) {
            SCOPED_TRACE(testing::Message() << rows << " rows of " << rowHeight);
            auto [frames, single] = Frames(PlanSmoothScroll(rows, rowHeight));
            // One frame per pixel and 9 over: 9 rows of 7 may take 72 frames, rows of height 0
            // only 9.
            EXPECT_LE(frames, rows * rowHeight + 9);
        }
    }
}

// ---- rows and scroll range ----

TEST(ScrollRange, EndsWithTheLastRowAtTheBottom)
{
    // 100 / 21 is 4.76: whole rows give 4, counting the cut one gives 5.
    EXPECT_EQ(RowsInView(100, 21, false), 4);
    EXPECT_EQ(RowsInView(100, 21, true), 5);
    EXPECT_EQ(RowsInView(10, 21, false), 1) << "at least one";
    EXPECT_EQ(VerticalScrollMaximum(4, 21, 100), 0) << "all rows fit";
    // Five rows in a page of four whole rows: the last page starts with row 1.
    int max = VerticalScrollMaximum(5, 21, 100);
    // A scroll bar's furthest position is maximum - page + 1, so the maximum here is 120.
    EXPECT_EQ(max - 100 + 1, 21) << "the furthest position shows rows 1 to 4 whole";
    EXPECT_EQ(VerticalScrollMaximum(30, 21, 100) - 100 + 1, 26 * 21);
}

}  // namespace
