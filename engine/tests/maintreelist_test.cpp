#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/mrvexception.h"

#include "engine/cleaningstages.h"
#include "engine/maintreelist.h"
#include "engine/tests/enginetestsupport.h"

namespace {

class MainTreeListTest : public EngineTest {
protected:
    CMrvElement* Point(double x, double y) { return Keep(new CMrvElement(AcGePoint2d(x, y))); }

    size_t CountOfType(short type) const
    {
        size_t count = 0;
        for (const CMrvElement* element : m_List)
            count += element->m_Type == type;
        return count;
    }
    // How many element ends lie within 1e-6 of the point.
    size_t EndsAt(double x, double y) const
    {
        size_t count = 0;
        for (const CMrvElement* element : m_List) {
            if (element->m_Type == ELEMENT_POINT)
                continue;
            for (const AcGePoint2d& p : Ends(*element))
                count += p.distanceTo(AcGePoint2d(x, y)) < 1e-6;
        }
        return count;
    }
};

TEST_F(MainTreeListTest, PointsOnlyAreLeftAsTheyAre)
{
    EXPECT_EQ(BuildMainTreeList(m_List), RESULT_EMPTY);
    Point(0, 0);
    Point(1, 1);
    EXPECT_EQ(BuildMainTreeList(m_List), RESULT_EMPTY);
    EXPECT_EQ(m_List.size(), 2u);
}

TEST_F(MainTreeListTest, CrossingLinesBecomeFourMeetingAtTheCrossing)
{
    Line(0, 0, 10, 10);
    Line(0, 10, 10, 0);
    EXPECT_EQ(BuildMainTreeList(m_List), RESULT_DONE);
    EXPECT_EQ(m_List.size(), 4u);
    EXPECT_EQ(EndsAt(5, 5), 4u);
    for (const CMrvElement* element : m_List)
        EXPECT_TRUE(element->m_SplitParams.empty());
}

TEST_F(MainTreeListTest, TJunctionSplitsOnlyTheThroughLine)
{
    struct Row {
        double stemEnd;  // y of the stem's end near the through line at y = 0
    };
    for (const Row& row : {Row{0.0}, Row{0.5}, Row{-0.5}}) {
        SCOPED_TRACE(row.stemEnd);
        FreeElementList(m_List);
        CMrvElement* stem = Line(5, 10, 5, row.stemEnd);
        Line(0, 0, 10, 0);
        EXPECT_EQ(BuildMainTreeList(m_List), RESULT_DONE);
        size_t stems = 0;
        for (const CMrvElement* element : m_List)
            stems += element == stem;
        if (row.stemEnd >= 0.0) {
            EXPECT_EQ(stems, 1u);
            EXPECT_EQ(m_List.size(), 3u);
        } else {
            // An overshoot crosses: the stem is cut too and its stub remains as a piece.
            EXPECT_EQ(m_List.size(), 4u);
        }
        EXPECT_EQ(EndsAt(5, 0), row.stemEnd == 0.0 ? 3u : 2u + (row.stemEnd < 0.0 ? 2u : 0u));
    }
}

TEST_F(MainTreeListTest, PointElementSplitsALineOnlyWhenStrictlyWithinTheGap)
{
    struct Row {
        double distance;
        size_t lines;
    };
    for (const Row& row : {Row{0.5, 2}, Row{1.0, 1}}) {
        SCOPED_TRACE(row.distance);
        FreeElementList(m_List);
        Line(0, 0, 10, 0);
        Point(4, row.distance);
        EXPECT_EQ(BuildMainTreeList(m_List), RESULT_DONE);
        EXPECT_EQ(CountOfType(ELEMENT_LINE), row.lines);
        EXPECT_EQ(m_List.back()->m_Type, ELEMENT_POINT);
    }
}

TEST_F(MainTreeListTest, ConcurrentLinesMergeIntoOneRecord)
{
    CMrvElement* a = Line(-10, 0, 10, 0);
    CMrvElement* b = Line(0, -10, 0, 10);
    CMrvElement* c = Line(-10, -10, 10, 10);
    EXPECT_EQ(BuildMainTreeList(m_List), RESULT_DONE);
    EXPECT_EQ(m_List.size(), 6u);
    EXPECT_EQ(EndsAt(0, 0), 6u);
    (void)a;
    (void)b;
    (void)c;

    // The records of the three pairs, as the pair search makes them.
    ElementList lines;
    ElementListGuard guard(lines);
    for (int i = 0; i < 3; ++i)
        lines.push_back(new CMrvElement(std::vector<AcGePoint2d>{{0, 0}, {1.0 + i, 1}}));
    std::vector<ElementList::iterator> positions;
    for (ElementList::iterator it = lines.begin(); it != lines.end(); ++it)
        positions.push_back(it);
    IntersectionList records;
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : pairs)
        records.Add(AcGePoint2d(1e6 + 0.3 * m_ElementalFuzz * pair[1], 1e6),
                    (*positions[pair[1]])->m_Id, (*positions[pair[0]])->m_Id);
    MergeIntersectionPoints(records);
    int kept = 0;
    for (const IntersectionList::Record& record : records) {
        if (!record.m_Held)
            continue;
        ++kept;
        const std::vector<int> ids(records.IdsBegin(record), records.IdsEnd(record));
        std::vector<int> expected{(*positions[0])->m_Id, (*positions[1])->m_Id,
                                  (*positions[2])->m_Id};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected);
        // The records keep their drawing coordinates.
        EXPECT_NEAR(record.m_Point.y, 1e6, 1e-9);
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(MainTreeListTest, LineTouchingACircleWithinTheGapSplitsBoth)
{
    Circle(0, 0, 10);
    Line(-20, 10.5, 20, 10.5);
    EXPECT_EQ(BuildMainTreeList(m_List), RESULT_DONE);
    EXPECT_EQ(CountOfType(ELEMENT_LINE), 2u);
}

TEST_F(MainTreeListTest, ElementsOfDifferentSizeClassesAreStillExaminedOnce)
{
    Line(0, 0, 1000, 1000);
    Arc(500, 500, 5, 0, M_PI / 2);
    EXPECT_EQ(BuildMainTreeList(m_List), RESULT_DONE);
    EXPECT_EQ(CountOfType(ELEMENT_LINE), 2u);
    EXPECT_EQ(CountOfType(ELEMENT_ARC), 2u);
}

TEST_F(MainTreeListTest, ClosestPointOnASplineKnowsItsParameter)
{
    CMrvElement* spline = Keep(
        new CMrvElement(new AcGeNurbCurve2d(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(100, 0))),
                        ELEMENT_SPLINE));
    ASSERT_GE(spline->m_Samples.size(), 2u);
    for (double x : {0.0, 0.2, 37.3, 61.0, 99.99, 100.0, 120.0}) {
        SCOPED_TRACE(x);
        const ClosestPointResult onSpline = ClosestPointOnElement(*spline, AcGePoint2d(x, 2));
        EXPECT_NEAR(onSpline.m_Point.x, std::min(x, 100.0), 1e-3);
        EXPECT_NEAR(onSpline.m_Point.y, 0, 1e-9);
        ASSERT_FALSE(onSpline.m_Param.empty());
        const AcGePoint2d again =
            spline->GetPointAtParam(boost::any_cast<double>(onSpline.m_Param));
        EXPECT_NEAR(again.x, onSpline.m_Point.x, 1e-9);
    }
    CMrvElement* line = Line(0, 0, 100, 0);
    const ClosestPointResult onLine = ClosestPointOnElement(*line, AcGePoint2d(30, 5));
    EXPECT_NEAR(onLine.m_Point.x, 30, 1e-9);
    EXPECT_TRUE(onLine.m_Param.empty());
}

// The pieces the cuts leave to the collapse instead of listing them: the collapse after the
// left-most cuts must come out exactly as if they had been listed, its loose points or point
// elements in the same order, the elements that stay with the same ids.
TEST_F(MainTreeListTest, PiecesLeftToTheCollapseComeOutAsIfTheyWereListed)
{
    struct Row {
        std::string name;
        std::function<void()> draw;
    };
    // A wall crossed by short studs: most pieces are shorter than the gap tolerance (1).
    const auto comb = [this] {
        Line(0, 0, 6, 0);
        for (int i = 1; i < 20; ++i)
            Line(0.3 * i, -0.4, 0.3 * i, 0.45);
    };
    const std::vector<Row> rows = {
        {"comb", comb},
        {"comb with points off the lines, listed behind the pieces",
         [this, comb] {
             Point(3.1, 5);
             comb();
             Point(-4, 2);
         }},
        // The list is cut in order of box area: the studs' pieces, then the circle's, whose flat
        // pieces between the studs collapse in the list, then those of the steep line.
        {"circle pieces collapsing between the pieces of lines",
         [this] {
             Line(-2, -2.5, 2, 6.5);
             Circle(0, 0, 2);
             for (int i = -5; i <= 5; ++i)
                 Line(0.3 * i, -3, 0.3 * i, 7);
         }},
        {"arc cut at its left-most point behind short pieces",
         [this, comb] {
             Arc(3, 0, 2, M_PI / 2, 3 * M_PI / 2);
             comb();
             Point(10, 10);
         }},
    };
    struct Outcome {
        std::vector<short> types;
        std::vector<int> ids;  // counted from the first id of the drawing
        std::vector<AcGePoint2d> points;
        int made = 0;
    };
    const auto run = [this](const Row& row, bool defer, bool loose) {
        FreeElementList(m_List);
        const int first = g_ElementCounter.load() + 1;
        row.draw();
        CollapsedPieces collapsed;
        LoosePointVector loosePoints;
        BuildMainTreeList(m_List, defer ? &collapsed : nullptr);
        SplitAtExtremePoints(m_List);
        Outcome outcome;
        outcome.made = CollapseTinyElements(m_List, loose ? &loosePoints : nullptr,
                                            defer ? &collapsed : nullptr);
        for (const CMrvElement* element : m_List) {
            outcome.types.push_back(element->m_Type);
            outcome.ids.push_back(element->m_Id - first);
            if (element->m_Point)
                outcome.points.push_back(*element->m_Point);
            for (const AcGePoint2d& p : Ends(*element))
                outcome.points.push_back(p);
        }
        outcome.points.insert(outcome.points.end(), loosePoints.begin(), loosePoints.end());
        return outcome;
    };
    for (const Row& row : rows) {
        for (const bool loose : {false, true}) {
            SCOPED_TRACE(row.name + (loose ? ", loose points" : ", point elements"));
            const Outcome listed = run(row, false, loose);
            const Outcome left = run(row, true, loose);

            EXPECT_GT(listed.made, 0);
            EXPECT_EQ(left.made, listed.made);
            EXPECT_EQ(left.types, listed.types);
            EXPECT_EQ(left.ids, listed.ids);
            ASSERT_EQ(left.points.size(), listed.points.size());
            for (size_t i = 0; i < left.points.size(); ++i) {
                EXPECT_EQ(left.points[i].x, listed.points[i].x) << i;
                EXPECT_EQ(left.points[i].y, listed.points[i].y) << i;
            }
        }
    }
}

// A line is cut where the curve's own calls put the closest point, to the last bit: a cut that
// moved by one unit in the last place moves the pieces and the areas made of them.
TEST_F(MainTreeListTest, NearCutOnALineIsTheCurvesOwnClosestPoint)
{
    struct Row {
        const char* name;
        AcGePoint2d from, to;
    };
    const std::vector<Row> rows = {
        {"axis-parallel", {0, 0}, {10, 0}},
        {"slanted", {0.1, 0.3}, {7.3, 5.9}},
        {"far from the origin", {1e6 + 0.37, 2e6 - 0.11}, {1e6 + 5.21, 2e6 + 3.03}},
        {"shorter than the gap", {3, 3}, {3.4, 3.1}},
        {"without length", {2, 2}, {2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreeElementList(m_List);
        CMrvElement* line = Line(row.from.x, row.from.y, row.to.x, row.to.y);
        // Points along the line, before and beyond its ends, on and off it within and beyond
        // the gap, on a grid whose steps are no round numbers.
        int cut = 0;
        for (double s = -0.31; s < 1.33; s += 0.0537) {
            for (double d = -1.23; d < 1.25; d += 0.1173) {
                const AcGeVector2d along = row.to - row.from;
                const AcGeVector2d across = along.length() > 0.0
                                                ? AcGeVector2d(-along.y, along.x).normal()
                                                : AcGeVector2d(0.6, 0.8);
                const AcGePoint2d p = row.from + along * s + across * d;
                double expected = -1.0;
                const ClosestPointResult closest = ClosestPointOnElement(*line, p);
                const bool near = closest.m_Point.distanceTo(p) < m_MainFuzz &&
                                  line->GetParamAtPoint(closest.m_Point, expected);
                double param = -1.0;
                EXPECT_EQ(NearCutParam(*line, p, param), near) << s << " " << d;
                EXPECT_EQ(param, near ? expected : -1.0) << s << " " << d;
                cut += near;
            }
        }
        EXPECT_GT(cut, 0);
    }
}

}  // namespace
