/*
 * Runs the cleaning stages one at a time on small hand-made element lists and checks what stays,
 * what turns into points or lines and what is cut. The shape helpers put their elements into
 * m_List, which a stage then edits in place. The expected results depend on the tolerances of the
 * fixture, so the sizes are chosen just below or just above them. Collapsing is checked in three
 * forms that must agree: point elements in the list, loose points in a vector, and line pieces for
 * which no element is made.
 */
#include <cmath>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/mrvexception.h"

#include "engine/cleaningstages.h"
#include "engine/tests/enginetestsupport.h"

namespace {

class CleaningStagesTest : public EngineTest {
protected:
    CMrvElement* Point(double x, double y) { return Keep(new CMrvElement(AcGePoint2d(x, y))); }

    // Reads the points in list order. An element of another type is reported as a failure without
    // ending the loop, and one without a point is skipped, so the caller's size check then fails
    // too.
    std::vector<AcGePoint2d> PointsOfList() const
    {
        std::vector<AcGePoint2d> points;
        for (const CMrvElement* element : m_List) {
            EXPECT_EQ(element->m_Type, ELEMENT_POINT);
            if (element->m_Point)
                points.push_back(*element->m_Point);
        }
        return points;
    }
};

TEST_F(CleaningStagesTest, InvalidElementsArePurged)
{
    EXPECT_EQ(PurgeInvalidElements(m_List), RESULT_EMPTY);
    // One coordinate that is not a number is enough to have the element purged.
    Keep(new CMrvElement(AcGePoint2d(NAN, 0)));
    EXPECT_EQ(PurgeInvalidElements(m_List), RESULT_DONE);
    EXPECT_TRUE(m_List.empty());
}

TEST_F(CleaningStagesTest, TinyElementsCollapseIntoPoints)
{
    // Reference tolerances: main 1, sub 0.1, elemental 1e-5.
    struct Row {
        const char* name;
        std::function<void()> make;
        std::vector<AcGePoint2d> points;  // empty: the element stays
    };
    const double e = m_ElementalFuzz;
    // Length decides the case. The circle of radius 0.7 is 4.40 long and leaves its four quadrant
    // points, while radius 0.75 gives 4.71 and stays. The short arc is 0.09 long, below the sub
    // tolerance, and leaves its middle at angle 0.018 / 2 = 0.009. The arc with a chord of 0.8
    // leaves three points, its middle first and then its two ends, whereas a line gives start,
    // middle, end. The order matters, because the points are compared by index.
    const std::vector<Row> rows = {
        {"tiny circle", [this, e] { Circle(3, 4, 0.5 * e); }, {{3, 4}}},
        {"small circle", [this] { Circle(0, 0, 0.7); }, {{0.7, 0}, {0, 0.7}, {-0.7, 0}, {0, -0.7}}},
        {"circle that stays", [this] { Circle(0, 0, 0.75); }, {}},
        {"short arc",
         [this] { Arc(0, 0, 5, 0, 0.09 / 5); },
         {{5 * std::cos(0.009), 5 * std::sin(0.009)}}},
        {"narrow arc", [this] { Arc(0, 0, 1, -0.2, M_PI + 0.2); }, {}},
        {"arc near its start",
         [this] { Arc(0, 0, 1, 0, 2 * std::asin(0.4)); },
         {{std::cos(std::asin(0.4)), 0.4},
          {1, 0},
          {std::cos(2 * std::asin(0.4)), std::sin(2 * std::asin(0.4))}}},
        {"short line", [this] { Line(0, 0, 0.9, 0); }, {{0, 0}, {0.45, 0}, {0.9, 0}}},
        {"line that stays", [this] { Line(0, 0, 2, 0); }, {}},
    };
    // Collapsed into point elements, or into loose points that leave the list.
    for (const bool loose : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (loose ? ", loose points" : ", point elements"));
            // The list is shared by the rows, so what the previous row left must go before the
            // next shape is made.
            FreeElementList(m_List);
            row.make();
            LoosePointVector loosePoints;
            // A null vector selects point elements that take their place in m_List. The returned
            // count is the same in both forms.
            const int made = CollapseTinyElements(m_List, loose ? &loosePoints : nullptr);
            EXPECT_EQ(made, static_cast<int>(row.points.size()));
            if (row.points.empty()) {
                ASSERT_EQ(m_List.size(), 1u);
                EXPECT_NE(m_List.front()->m_Type, ELEMENT_POINT);
                EXPECT_TRUE(loosePoints.empty());
                continue;
            }
            if (loose) {
                EXPECT_TRUE(m_List.empty());
            }
            const std::vector<AcGePoint2d> points = loose ? loosePoints : PointsOfList();
            ASSERT_EQ(points.size(), row.points.size());
            for (size_t i = 0; i < points.size(); ++i) {
                EXPECT_NEAR(points[i].x, row.points[i].x, 1e-6) << i;
                EXPECT_NEAR(points[i].y, row.points[i].y, 1e-6) << i;
            }
        }
    }
}

TEST_F(CleaningStagesTest, LoosePointsDoNotRepeatTheSharedEndOfNeighbouringPieces)
{
    // Two short pieces of one cut line, one after the other, and a third elsewhere that ends
    // where the first began: only a repeat of the point just before is left out.
    Line(0, 0, 0.9, 0);
    Line(0.9, 0, 1.8, 0);
    Line(0.6, 0.6, 0, 0);
    LoosePointVector loosePoints;
    // Three pieces of three points make 9, and the count includes the repeat that is left out. The
    // vector holds 8: (0.9, 0) ends the first piece and starts the second, so it is stored once.
    // The final (0, 0) equals the very first point but does not follow it directly, so it stays.
    EXPECT_EQ(CollapseTinyElements(m_List, &loosePoints), 9);
    EXPECT_TRUE(m_List.empty());
    const std::vector<AcGePoint2d> expected = {{0, 0},   {0.45, 0},  {0.9, 0},   {1.35, 0},
                                               {1.8, 0}, {0.6, 0.6}, {0.3, 0.3}, {0, 0}};
    ASSERT_EQ(loosePoints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(loosePoints[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(loosePoints[i].y, expected[i].y, 1e-12) << i;
    }
}

// A piece of a cut line that is never made must leave the very points its element would: one
// bit off moves the fix points, and the areas with them.
TEST_F(CleaningStagesTest, LinePieceLeftUnmadeCollapsesAsItsElementWould)
{
    // Reference tolerances: main 1, elemental 1e-5.
    struct Row {
        const char* name;
        AcGePoint2d from, to;
    };
    const double e = m_ElementalFuzz;
    const std::vector<Row> rows = {
        {"without length", {2.5, -1.25}, {2.5, -1.25}},
        {"within the elemental fuzz", {0.1, 0.3}, {0.1 + 0.3 * e, 0.3 - 0.7 * e}},
        {"just over the elemental fuzz", {0.1, 0.3}, {0.1 + 1.01 * e, 0.3}},
        {"short and slanted", {0.1, 0.3}, {0.37, 0.71}},
        {"slanted, cut in two", {0.1, 0.3}, {0.77, 0.71}},
        {"slanted, ending off its carrier's last bit", {0.001, 0.7}, {0.8, 0.2003}},
        {"backwards", {0.71, 0.37}, {0.1, -0.3}},
        {"one gap long", {0, 0}, {1, 0}},
        {"just over a gap", {0, 0}, {0.6, 0.8000001}},
        {"far from the origin", {1e6 + 0.37, 2e6 - 0.11}, {1e6 + 0.93, 2e6 + 0.61}},
        {"far away, a little shorter", {-3e5 - 0.41, 7e5 + 0.13}, {-3e5 + 0.17, 7e5 - 0.2}},
        {"longer than it collapses", {0, 0}, {4.9, 0.3}},
        {"with an end not a number", {0, 0}, {NAN, 0.5}},
        {"with an end at infinity", {0, 0}, {0.5, INFINITY}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreeElementList(m_List);
        std::vector<AcGePoint2d> expected;
        // The reference result comes from a real element with the same ends.
        GetCollapsePoints(*Line(row.from.x, row.from.y, row.to.x, row.to.y), expected);
        CollapsedPieces pieces;
        // The return value tells whether the piece was taken, and it must be false exactly where
        // the element would not collapse. The caller then still has to make the element.
        EXPECT_EQ(pieces.TakeLine(row.from, row.to), !expected.empty());
        std::vector<AcGePoint2d> taken;
        // Points can be held back until this call, so they are compared after it. A refused piece
        // must emit nothing.
        pieces.EmitRest([&](const AcGePoint2d& p) { taken.push_back(p); });
        ASSERT_EQ(taken.size(), expected.size());
        for (size_t i = 0; i < taken.size(); ++i) {
            // Compared without a tolerance on purpose: both ways must do the same arithmetic, down
            // to the last bit.
            EXPECT_EQ(taken[i].x, expected[i].x) << i;
            EXPECT_EQ(taken[i].y, expected[i].y) << i;
        }
    }
}

TEST_F(CleaningStagesTest, ClosedEllipseOfFourGapsBecomesEightPoints)
{
    // An ellipse of length about 4 (four gap tolerances).
    CMrvElement* ellipse = Ellipse(0, 0, 0.7, 0.57);
    // These two limits make sure that the ellipse, about 4.01 long, really falls in the range that
    // gives eight points.
    ASSERT_LE(ellipse->m_Length, 5 * m_MainFuzz);
    ASSERT_GT(ellipse->m_Length, 3.5 * m_MainFuzz);
    std::vector<AcGePoint2d> points;
    GetCollapsePoints(*ellipse, points);
    EXPECT_EQ(points.size(), 8u);
}

TEST_F(CleaningStagesTest, PointElementsNearEndsOrEarlierPointsAreDropped)
{
    const double e = m_ElementalFuzz;
    // This point lies two elemental tolerances from the line's end at (10, 0) and is dropped,
    // although the line comes after it in the list. The point four tolerances from (0, 0) stays.
    // The one at (5, 0) lies on the line but near neither end, so it stays as well. Of the pair
    // around (50, 50) the earlier one survives.
    CMrvElement* nearEnd = Point(10 + 2 * e, 0);
    Line(0, 0, 10, 0);
    CMrvElement* farFromEnd = Point(-4 * e, 0);
    CMrvElement* onMiddle = Point(5, 0);
    CMrvElement* lonely = Point(50, 50);
    CMrvElement* twin = Point(50 + e, 50);
    DropPointElements(m_List);
    std::vector<CMrvElement*> order(m_List.begin(), m_List.end());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0]->m_Type, ELEMENT_LINE);
    // Compares pointers, so the survivors must be the same objects in their old order.
    EXPECT_EQ((std::vector<CMrvElement*>(order.begin() + 1, order.end())),
              (std::vector<CMrvElement*>{farFromEnd, onMiddle, lonely}));
    (void)nearEnd;
    (void)twin;
}

TEST_F(CleaningStagesTest, ShallowArcsBecomeLines)
{
    // Chord 10, sagitta 0.05: r = (25 + 0.0025) / 0.1.
    const double r = (25 + 0.05 * 0.05) / (2 * 0.05);
    // Half the sweep, about 0.02 for r = 250.025. Centred on the top of the circle, it gives a
    // level chord from x = -5 to x = 5.
    const double half = std::asin(5 / r);
    Arc(0, 0, r, M_PI / 2 - half, M_PI / 2 + half);
    Arc(100, 0, 1, 0, M_PI);
    Line(0, -5, 3, -5);
    FlattenShallowArcs(m_List);
    std::vector<short> types;
    for (const CMrvElement* element : m_List)
        types.push_back(element->m_Type);
    // The flattened arc is replaced at its own place in the list. The half circle has a sagitta of
    // 1 and stays an arc.
    EXPECT_EQ(types, (std::vector<short>{ELEMENT_LINE, ELEMENT_ARC, ELEMENT_LINE}));
    // The line has the length of the chord, 10, and not that of the arc, which is about 10.0007.
    EXPECT_NEAR(m_List.front()->m_Length, 10.0, 1e-9);
}

TEST_F(CleaningStagesTest, ArcsAreCutAtTheirLeftmostPoint)
{
    struct Row {
        double start, end;
        size_t pieces;
    };
    // The leftmost point is at angle pi. The first arc passes through it and is cut in two, and
    // the second stays on the right-hand side. The third runs just 1e-9 past it, a sliver 1e-8
    // long at radius 10, and must not be cut.
    for (const Row& row :
         {Row{M_PI / 2, 3 * M_PI / 2, 2}, Row{-M_PI / 3, M_PI / 3, 1}, Row{0, M_PI + 1e-9, 1}}) {
        SCOPED_TRACE(row.start);
        FreeElementList(m_List);
        Arc(0, 0, 10, row.start, row.end);
        SplitAtExtremePoints(m_List);
        ASSERT_EQ(m_List.size(), row.pieces);
        if (row.pieces == 2) {
            // The first piece runs from the start of the arc to the cut, so its last end is the
            // leftmost point.
            std::deque<AcGePoint2d> ends = Ends(*m_List.front());
            EXPECT_NEAR(ends.back().x, -10, 1e-6);
            EXPECT_NEAR(ends.back().y, 0, 1e-6);
        }
    }
}

TEST_F(CleaningStagesTest, ShortElementsAreRemovedButPointsStay)
{
    EXPECT_EQ(RemoveShortElements(m_List), RESULT_EMPTY);
    Line(0, 0, 0.5 * m_ElementalFuzz, 0);
    Point(1, 1);
    Line(0, 0, 1, 0);
    // Returns the number removed. The line of half an elemental tolerance goes, and the point
    // stays although it has no length.
    EXPECT_EQ(RemoveShortElements(m_List), 1);
    EXPECT_EQ(m_List.size(), 2u);
}

}  // namespace
