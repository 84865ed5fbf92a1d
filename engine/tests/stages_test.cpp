/*
 * Draws small plans as element lists, runs the element sets and the loop tracing on them, and
 * compares the areas of the faces found. A test derives the global tolerances first, then draws
 * into m_List, calls RunSets and finally FaceAreas; both work on the same two member lists. Two
 * further tests call RunStages directly, for an invalid element and for a cancelled run. The
 * cancel flag is global, so the fixture resets it after each test.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/boundaryloops.h"
#include "engine/closedloop.h"
#include "engine/elementsets.h"
#include "engine/looppostprocess.h"
#include "engine/setsequence.h"
#include "engine/stages.h"
#include "engine/tests/enginetestsupport.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"

namespace {

// A drawing made of elements, run through the element sets and the tracing as a boundary run
// does it.
class StageSequenceTest : public ::testing::Test {
public:
    // Both lists hold raw pointers made with new, and a cancel flag left set would reach the tests
    // that follow.
    void TearDown() override
    {
        g_CancelFlag = false;
        FreeElementList(m_List);
        FreeElementList(m_Closed);
    }

    void Line(double x0, double y0, double x1, double y1)
    {
        m_List.push_back(new CMrvElement(std::vector<AcGePoint2d>{{x0 + m_Offset, y0 + m_Offset},
                                                                  {x1 + m_Offset, y1 + m_Offset}}));
    }
    void Point(double x, double y)
    {
        m_List.push_back(new CMrvElement(AcGePoint2d(x + m_Offset, y + m_Offset)));
    }

protected:
    // Tolerances are derived before the curves become elements, as in a run: the elements take
    // their parameter tolerance from them.
    static void DeriveTolerancesFromSides(std::deque<double> lengths)
    {
        // The record is dropped because only the global tolerances matter here. The custom value
        // 0.0 has no effect in automatic mode.
        CurveLengthStatistics record;
        DeriveTolerancesFromLengths(record, lengths, TOLERANCE_AUTOMATIC, 0.0);
    }

    void RunSets()
    {
        ElementSetList sets;
        RunElementSets(m_List, sets, m_Closed);
    }

protected:
    // The net areas a boundary run finds among the elements, ascending.
    std::vector<double> FaceAreas()
    {
        // Areas of closed elements go into the found list first; tracing then receives the same
        // list, and post-processing sees both kinds together. Net areas are read only after that
        // step.
        SplitClosedCurves(m_List, m_Closed);
        ClosedLoopList outer, found;
        MakeClosedElementAreas(m_Closed, found);
        TraceBoundaryLoops(m_List, outer, found);
        PostProcessAreas(found, true);
        std::vector<double> areas;
        for (CMrvClosedLoop& area : found)
            areas.push_back(area.GetArea());
        // Sorted so that the expected values do not depend on the order in which the faces are
        // found.
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    ElementList m_List;
    ElementList m_Closed;
    // Added to both x and y while drawing. Set it before the first element, as elements already
    // built do not move.
    double m_Offset = 0.0;
};

TEST_F(StageSequenceTest, SquareInAutomaticModeGivesOneFace)
{
    DeriveTolerancesFromSides({100.0, 100.0, 100.0, 100.0});
    // All sides are 100 long, so the main tolerance is 100 / 1800 = 0.0556.
    EXPECT_NEAR(m_MainFuzz, 0.0556, 5e-5);
    Line(0, 0, 100, 0);
    Line(100, 0, 100, 100);
    Line(100, 100, 0, 100);
    Line(0, 100, 0, 0);
    RunSets();
    EXPECT_EQ(m_List.size(), 4u);
    const std::vector<double> areas = FaceAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NEAR(areas[0], 10000.0, 1e-6);
}

// Messy drawings: overshoots, T-joints, gaps at corners, duplicated and overlapping lines.
TEST_F(StageSequenceTest, MessyDrawingsGiveTheFacesAPersonSees)
{
    struct Row {
        std::string name;
        std::function<void(StageSequenceTest&)> draw;
        // Must be in ascending order, since it is compared position by position with the sorted
        // result.
        std::vector<double> areas;
        double offset;
    };
    const auto square = [](StageSequenceTest& t) {
        t.Line(0, 0, 100, 0);
        t.Line(100, 0, 100, 100);
        t.Line(100, 100, 0, 100);
        t.Line(0, 100, 0, 0);
    };
    const std::vector<Row> rows = {
        {"overshoot at every corner",
         [](StageSequenceTest& t) {
             // The overshoot of 0.03 is below the main tolerance of 0.0556, so the corners still
             // count as meeting.
             t.Line(-0.03, 0, 100.03, 0);
             t.Line(100, -0.03, 100, 100.03);
             t.Line(100.03, 100, -0.03, 100);
             t.Line(0, 100.03, 0, -0.03);
         },
         {10000.0},
         0.0},
        {"long overshoots cross",
         [](StageSequenceTest& t) {
             // An overshoot of 10 is far above the tolerance. The lines really cross, and the
             // eight loose ends must add no face.
             t.Line(-10, 0, 110, 0);
             t.Line(100, -10, 100, 110);
             t.Line(110, 100, -10, 100);
             t.Line(0, 110, 0, -10);
         },
         {10000.0},
         0.0},
        {"T-joint exactly on a wall",
         [square](StageSequenceTest& t) {
             square(t);
             t.Line(50, 0, 50, 100);
         },
         {5000.0, 5000.0},
         0.0},
        {"T-joint overshooting a wall by less than the gap",
         [square](StageSequenceTest& t) {
             square(t);
             t.Line(50, -0.02, 50, 100.02);
         },
         {5000.0, 5000.0},
         0.0},
        {"crossing walls",
         [square](StageSequenceTest& t) {
             square(t);
             t.Line(50, 0, 50, 100);
             t.Line(0, 50, 100, 50);
         },
         {2500.0, 2500.0, 2500.0, 2500.0},
         0.0},
        {"zero-length line and points on walls",
         [square](StageSequenceTest& t) {
             // A line without length, points on the outline and a point inside must neither split
             // the square nor change its area.
             square(t);
             t.Line(30, 30, 30, 30);
             t.Point(50, 0);
             t.Point(100, 100);
             t.Point(40, 40);
         },
         {10000.0},
         0.0},
        {"far from the origin",
         [square](StageSequenceTest& t) {
             // Near 1e6 neighbouring double values are about 1e-10 apart, still far finer than the
             // 0.02 overshoot, so the result must match the row drawn at the origin.
             square(t);
             t.Line(50, -0.02, 50, 100.02);
         },
         {5000.0, 5000.0},
         1e6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share the fixture's lists; without this, elements of the row before would join
        // the next drawing.
        FreeElementList(m_List);
        FreeElementList(m_Closed);
        m_Offset = row.offset;
        // The tolerances of a run on the plain 100 x 100 square.
        DeriveTolerancesFromSides({100.0, 100.0, 100.0, 100.0});
        row.draw(*this);
        RunSets();
        const std::vector<double> areas = FaceAreas();
        // A wrong count ends the test here, before the loop could index past the end of the
        // shorter list.
        ASSERT_EQ(areas.size(), row.areas.size());
        // The allowance is about 11.1, the area gained or lost when two opposite sides of length
        // 100 each move by the main tolerance.
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], row.areas[i], 100.0 * 2 * m_MainFuzz);
    }
}

TEST_F(StageSequenceTest, InvalidElementLeavesAnEmptyList)
{
    CMrvElement* invalid = new CMrvElement(AcGePoint2d(0, 0));
    invalid->MarkInvalid();
    // A local list that TearDown does not free: RunStages is expected to take the only element out
    // of it.
    ElementList working;
    working.push_back(invalid);
    RunStages(working);
    EXPECT_TRUE(working.empty());
}

TEST_F(StageSequenceTest, CancelIsPassedOnAndLosesNoElement)
{
    // The diagonals are about 14.14 long, so 14 gives them a fitting tolerance of roughly 0.0078.
    DeriveTolerancesFromSides({14.0, 14.0});
    Line(0, 0, 10, 10);
    Line(0, 10, 10, 0);
    Point(5, 3);
    // Set only after the elements exist, so that the cancel strikes inside RunStages and not while
    // drawing.
    g_CancelFlag = true;
    bool cancelled = false;
    try {
        RunStages(m_List);
    } catch (const mrv_exception& e) {
        cancelled = IsCancel(e);
    }
    EXPECT_TRUE(cancelled);
    // Both lines and the point must be back in m_List although the run was broken off, which also
    // lets TearDown free them.
    EXPECT_EQ(m_List.size(), 3u);
}

}  // namespace
