#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/elementlist.h"
#include "engine/hullregistry.h"
#include "engine/refinement.h"
#include "engine/setsequence.h"
#include "engine/tests/enginetestsupport.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"
#include "shell/releasethread.h"

namespace {

// Reference tolerances: main 1, sub 0.1, elemental 1e-5.
class RefinementTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ClearThreadHulls();
    }
    void TearDown() override
    {
        ClearThreadHulls();
        EngineTest::TearDown();
    }

    CMrvElement* Point(double x, double y) { return Keep(new CMrvElement(AcGePoint2d(x, y))); }

    // Elements of the list whose two ends are the two points, in either direction.
    int CountJoining(const AcGePoint2d& a, const AcGePoint2d& b, double tol = 1e-9) const
    {
        int count = 0;
        for (const CMrvElement* element : m_List) {
            std::deque<AcGePoint2d> ends = Ends(*element);
            if (ends.size() < 2)
                continue;
            bool forward = ends.front().distanceTo(a) < tol && ends.back().distanceTo(b) < tol;
            bool backward = ends.front().distanceTo(b) < tol && ends.back().distanceTo(a) < tol;
            count += forward || backward;
        }
        return count;
    }
};

TEST_F(RefinementTest, EmptyListLeavesTheRegistryAlone)
{
    FixPointSlotDeque slots(2);
    HullGroup group;
    group.emplace_back(HullPoint(0, 0), 0);
    group.emplace_back(HullPoint(1, 0), 1);
    new CMrvConvexHull(group, slots);
    EXPECT_EQ(RESULT_EMPTY, RefineElementSet(m_List));
    EXPECT_EQ(1u, ThreadHullCount());
}

TEST_F(RefinementTest, RepeatedPiecesGoAndDifferentPiecesStay)
{
    Line(0, 0, 10, 0);
    Line(10, 0, 0, 0);              // the same line drawn backwards
    Line(0.00001, 0, 10, 0.00001);  // within the tolerance of the first
    Arc(5, 0, 5, 0, M_PI);          // same ends as the lines, middle far away
    double tolerance = 0.1;
    EXPECT_EQ(2, RemoveRedundantElements(m_List, tolerance));
    ASSERT_EQ(2u, m_List.size());
    EXPECT_EQ(ELEMENT_LINE, m_List.front()->m_Type);
    EXPECT_EQ(ELEMENT_ARC, m_List.back()->m_Type);
}

TEST_F(RefinementTest, RepeatedClosedCurvesGoOnlyWhenTheyStartAlike)
{
    Circle(0, 0, 5);
    Circle(0, 0, 5);
    Keep(new CMrvElement(
        new AcGeCircArc2d(AcGePoint2d(0, 0), 5, 0, 2 * M_PI, AcGeVector2d::kYAxis, false),
        ELEMENT_CIRCLE));
    EXPECT_EQ(1, RemoveDuplicateClosedElements(m_List));
    EXPECT_EQ(2u, m_List.size());
    ElementList none;
    EXPECT_EQ(0, RemoveDuplicateClosedElements(none));
}

TEST_F(RefinementTest, CoincidentEndsLeaveOneFixPoint)
{
    Line(0, 0, 10, 0);
    Line(10.000001, 0, 10, 10);
    Point(10, 10.000001);
    RingRecordVector table;
    std::vector<EndPointMark> endMarks;
    std::uint32_t owner = 0;
    for (auto it = m_List.begin(); it != m_List.end(); ++it, ++owner) {
        for (const AcGePoint2d& end : Ends(**it)) {
            endMarks.push_back(EndPointMark{0, (*it)->m_Type, owner});
            table.push_back(RingRecord{end.x, end.y, endMarks.size() - 1});
        }
    }
    // The marks in the table's order, as the refinement keeps them, and in another order.
    for (bool reversed : {false, true}) {
        RingRecordVector entries = table;
        std::vector<EndPointMark> entryMarks = endMarks;
        if (reversed) {
            std::reverse(entryMarks.begin(), entryMarks.end());
            for (RingRecord& record : entries)
                record.payload = entryMarks.size() - 1 - record.payload;
        }
        double elemental = m_ElementalFuzz, sub = m_SubFuzz;
        MarkCoincidentEndPoints(entries, entryMarks, elemental, sub);
        std::vector<int> marks;
        for (const RingRecord& record : entries)
            marks.push_back(entryMarks[record.payload].m_Redundant);
        EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 1}), marks) << "reversed " << reversed;
        // back in working-plane coordinates
        EXPECT_NEAR(10.000001, entries[2].x, 1e-9) << "reversed " << reversed;
    }
}

TEST_F(RefinementTest, GapsUpToTheMainToleranceAreBridged)
{
    struct Case {
        double gap;
        int bridges;
    } cases[] = {
        {0.9, 1},
        {1.0, 1},  // exactly the main tolerance along an axis still joins
        {1.1, 0},
    };
    for (const Case& c : cases) {
        FreeElementList(m_List);
        Line(0, 0, 10, 0);
        Line(10 + c.gap, 0, 20, 5);
        EXPECT_EQ(RESULT_DONE, RefineElementSet(m_List));
        EXPECT_EQ(c.bridges, CountJoining(AcGePoint2d(10, 0), AcGePoint2d(10 + c.gap, 0))) << c.gap;
        EXPECT_EQ(0u, ThreadHullCount());
    }
}

TEST_F(RefinementTest, PointsAloneLeaveOnlyTheSegmentsBetweenNearOnes)
{
    Point(0, 0);
    Point(0.5, 0);
    Point(50, 50);
    EXPECT_EQ(RESULT_DONE, RefineElementSet(m_List));
    ASSERT_EQ(1u, m_List.size());
    EXPECT_EQ(1, CountJoining(AcGePoint2d(0, 0), AcGePoint2d(0.5, 0)));
}

// Loose points are fix points exactly as point elements at the end of the list are: a point on
// an end, on an end that a nearer end makes redundant, two points on one spot, points bridging
// a gap and a lone point give the same pieces, also when the refinement is handed the points'
// vector to free early.
TEST_F(RefinementTest, LoosePointsRefineLikePointElements)
{
    const std::vector<AcGePoint2d> points = {{10, 0},       {10.4, 0.2}, {10.4, 0.2}, {10.8, 0},
                                             {30, 30},      {0, 10.5},   {0.2, 11.2}, {20, 0},
                                             {20.00001, 0}, {0.2, 11.2}};
    auto lines = [this] {
        Line(0, 0, 10, 0);
        Line(11, 0, 20, 0);
        Line(0, 0, 0, 10);
        Line(0, 12, 0, 20);
        Line(20.00001, 0, 30, 5);
    };
    auto pieces = [this] {
        std::vector<std::pair<AcGePoint2d, AcGePoint2d>> result;
        for (const CMrvElement* element : m_List) {
            std::deque<AcGePoint2d> ends = Ends(*element);
            EXPECT_EQ(2u, ends.size());
            if (ends.size() == 2)
                result.emplace_back(ends.front(), ends.back());
        }
        return result;
    };
    lines();
    for (const AcGePoint2d& p : points)
        Point(p.x, p.y);
    ASSERT_EQ(RESULT_DONE, RefineElementSet(m_List));
    const auto withElements = pieces();
    FreeElementList(m_List);
    lines();
    ASSERT_EQ(RESULT_DONE, RefineElementSet(m_List, points));
    const auto withLoosePoints = pieces();
    EXPECT_GT(withElements.size(), 4u);  // the gaps were bridged
    ASSERT_EQ(withElements.size(), withLoosePoints.size());
    for (std::size_t i = 0; i < withElements.size(); ++i) {
        EXPECT_EQ(withElements[i].first, withLoosePoints[i].first) << i;
        EXPECT_EQ(withElements[i].second, withLoosePoints[i].second) << i;
    }
    EXPECT_EQ(0u, ThreadHullCount());

    FreeElementList(m_List);
    lines();
    LoosePointVector handedOver = points;
    ASSERT_EQ(RESULT_DONE, RefineElementSet(m_List, std::move(handedOver)));
    EXPECT_TRUE(handedOver.empty());
    const auto withHandedOver = pieces();
    ASSERT_EQ(withElements.size(), withHandedOver.size());
    for (std::size_t i = 0; i < withElements.size(); ++i) {
        EXPECT_EQ(withElements[i].first, withHandedOver[i].first) << i;
        EXPECT_EQ(withElements[i].second, withHandedOver[i].second) << i;
    }
    EXPECT_EQ(0u, ThreadHullCount());

    // Loose points alone are refined, not taken for an empty set.
    FreeElementList(m_List);
    EXPECT_EQ(RESULT_DONE, RefineElementSet(m_List, {{0, 0}, {0.5, 0}}));
    EXPECT_EQ(1, CountJoining(AcGePoint2d(0, 0), AcGePoint2d(0.5, 0)));
}

TEST_F(RefinementTest, CurveThroughAClosedHullIsCutAtItsOutline)
{
    // Three ends around (10, 0) span a closed hull; a long line passes through it.
    Line(0, 0.3, 9.8, 0.3);
    Line(10.2, 0.3, 20, 0.3);
    Line(10, -0.3, 10, -10);
    Line(10.05, 5, 10.05, -5);
    EXPECT_EQ(RESULT_DONE, RefineElementSet(m_List));
    // The through line is now in pieces that end on the outline.
    int piecesOnAxis = 0;
    for (const CMrvElement* element : m_List) {
        std::deque<AcGePoint2d> ends = Ends(*element);
        if (std::fabs(ends.front().x - 10.05) < 1e-9 && std::fabs(ends.back().x - 10.05) < 1e-9)
            ++piecesOnAxis;
    }
    EXPECT_EQ(3, piecesOnAxis);
    EXPECT_EQ(0u, ThreadHullCount());
}

TEST_F(RefinementTest, NothingOfNoRealLengthSurvives)
{
    Line(0, 0, 10, 0);
    Line(10, 0, 10 + m_ElementalFuzz, 0);
    Line(0, 0, 0, 10);
    EXPECT_EQ(RESULT_DONE, RefineElementSet(m_List));
    for (const CMrvElement* element : m_List) {
        EXPECT_NE(ELEMENT_POINT, element->m_Type);
        EXPECT_GT(element->m_Length, m_ElementalFuzz);
    }
}

// A cancel seen while the hull grouping runs ends the refinement with the cancel, after the
// first hull was made; no hull outlives it and no element of the list is lost or freed.
TEST_F(RefinementTest, CancelDuringHullGroupingLeavesNoHullAndIsPassedOn)
{
    for (int i = 0; i < 10; ++i)
        Line(i * 20.0, 0, i * 20.0 + 19.5, 0);  // gaps of 0.5, below the main tolerance
    std::vector<CMrvElement*> before(m_List.begin(), m_List.end());
    std::size_t hullsAtCancel = 0;
    struct ObserverScope {
        ~ObserverScope()
        {
            SetRefinementStepObserver(nullptr);
            g_CancelFlag = false;
        }
    } scope;
    SetRefinementStepObserver([&hullsAtCancel](const wchar_t* step) {
        if (std::wstring(step) == L"hull grouping")
            g_CancelFlag = true;
        else if (g_CancelFlag)
            hullsAtCancel = ThreadHullCount();
    });
    bool cancelled = false;
    try {
        RefineElementSet(m_List);
    } catch (const mrv_exception& e) {
        cancelled = IsCancel(e);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(0u, hullsAtCancel);  // no later step ran
    EXPECT_EQ(0u, ThreadHullCount());
    EXPECT_EQ(before, std::vector<CMrvElement*>(m_List.begin(), m_List.end()));

    // The same list refines fully once the flag is clear again.
    g_CancelFlag = false;
    SetRefinementStepObserver(nullptr);
    EXPECT_EQ(RESULT_DONE, RefineElementSet(m_List));
    EXPECT_EQ(19u, m_List.size());  // ten lines and nine bridges
    EXPECT_EQ(0u, ThreadHullCount());
}

// A cancel once the hulls look for the curves crossing them ends the refinement with the cancel;
// the crossing tables go to the release thread, no hull outlives the call, no element is freed.
TEST_F(RefinementTest, CancelWhileCurvesCrossHullsIsPassedOnAndLosesNothing)
{
    // Three ends around (10, 0) span a closed hull; a long line passes through it.
    Line(0, 0.3, 9.8, 0.3);
    Line(10.2, 0.3, 20, 0.3);
    Line(10, -0.3, 10, -10);
    Line(10.05, 5, 10.05, -5);
    std::vector<CMrvElement*> before(m_List.begin(), m_List.end());
    struct ObserverScope {
        ~ObserverScope()
        {
            SetRefinementStepObserver(nullptr);
            g_CancelFlag = false;
        }
    } scope;
    SetRefinementStepObserver([](const wchar_t* step) {
        if (std::wstring(step) == L"hull crossings")
            g_CancelFlag = true;
    });
    bool cancelled = false;
    try {
        RefineElementSet(m_List);
    } catch (const mrv_exception& e) {
        cancelled = IsCancel(e);
    }
    JoinReleaseThread();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(0u, PendingReleaseCount());
    EXPECT_EQ(0u, ThreadHullCount());
    EXPECT_EQ(before, std::vector<CMrvElement*>(m_List.begin(), m_List.end()));
}

// The whole per-set sequence on a square of four 100-unit lines in automatic mode (main
// tolerance 0.0556): a corner gap below it is bridged once, a wider one is left open.
TEST(RefinementSequence, CornerGapOfASquareIsBridgedOnlyBelowTheMainTolerance)
{
    struct Case {
        double gap;
        int bridges;
    } cases[] = {
        {0.05, 1},
        {0.06, 0},
    };
    for (const Case& c : cases) {
        CurveLengthStatistics record;
        DeriveTolerancesFromLengths(record, {100.0, 100.0, 100.0, 100.0}, TOLERANCE_AUTOMATIC, 0.0);
        ASSERT_NEAR(0.0556, m_MainFuzz, 1e-4);
        ElementList working;
        ElementListGuard guard(working);
        auto line = [&](double x1, double y1, double x2, double y2) {
            working.push_back(new CMrvElement(std::vector<AcGePoint2d>{{x1, y1}, {x2, y2}}));
        };
        line(0, 0, 100, 0);
        line(100, 0, 100, 100);
        line(100, 100, 0, 100);
        line(0, 100, 0, c.gap);  // misses the first corner by the gap
        ElementList closed;
        ElementListGuard closedGuard(closed);
        RunElementSet(working, closed);
        int bridges = 0;
        double total = 0.0;
        for (const CMrvElement* element : working) {
            total += element->m_Length;
            std::deque<AcGePoint2d> ends;
            element->GetEndPoints(ends);
            bool atCorner = ends.front().distanceTo(AcGePoint2d(0, 0)) < 1e-9 ||
                            ends.back().distanceTo(AcGePoint2d(0, 0)) < 1e-9;
            bool atEnd = ends.front().distanceTo(AcGePoint2d(0, c.gap)) < 1e-9 ||
                         ends.back().distanceTo(AcGePoint2d(0, c.gap)) < 1e-9;
            bridges += atCorner && atEnd;
        }
        EXPECT_EQ(c.bridges, bridges) << c.gap;
        EXPECT_NEAR(400.0 - c.gap + c.bridges * c.gap, total, 1e-6) << c.gap;
        EXPECT_EQ(0u, ThreadHullCount());
    }
}

}  // namespace
