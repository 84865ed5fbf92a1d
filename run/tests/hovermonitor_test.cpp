// The area under the cursor and the hover preview: which area a point finds, what the monitor
// posts to the info window, and what the preview draws.
#include "run/tests/picktest.h"

#include "run/areaindex.h"
#include "run/hovermonitor.h"
#include "run/pickmessages.h"
#include "shell/globals.h"

#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "editor/docman.h"
#include "editor/inputpoints.h"
#include "editor/transients.h"
#include "engine/tolerances.h"

#include <boost/tuple/tuple.hpp>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The four rooms of the acceptance drawing, and a floor with a room inside it.
const std::vector<std::vector<double>> kRooms = {{0, 0, 10, 5},  {10, 0, 16, 5},  {30, 0, 34, 3},
                                                 {40, 0, 42, 2}, {50, 0, 70, 20}, {55, 5, 60, 10}};

// No room has a corner with a negative coordinate, so -1 cannot be mistaken for a real corner.
const double kNone = -1.0;

struct AreaAtCase {
    const char* name;
    double x, y;
    // The lower left corner of the area found; kNone for no area.
    double cornerX, cornerY;
};

// GoogleTest calls this to print the parameter of a failed case; without it the struct would be
// shown as raw bytes.
void PrintTo(const AreaAtCase& c, std::ostream* os)
{
    *os << c.name;
}

// The name becomes part of the test's name, so each case needs its own, made of letters, digits
// and underscores only.
std::string CaseName(const testing::TestParamInfo<AreaAtCase>& info)
{
    return info.param.name;
}

class AreaAtTest : public PickTest, public testing::WithParamInterface<AreaAtCase> {};

// Strictly means that a point on an outline belongs to no area. Where areas are nested the inner
// one wins: 57, 7 lies both in the floor from 50 to 70 and in the room from 55 to 60, and the room
// is expected.
TEST_P(AreaAtTest, FindsTheInnermostAreaThatHoldsThePointStrictly)
{
    DrawAndFindAreas(kRooms);
    AreaRefs refs;
    AreaIndex index;
    BuildAreaIndex(m_Run->m_FoundAreas, refs, index);
    // The index must hold one entry for each found area; a missing one would make its area
    // impossible to hit, whatever the point.
    ASSERT_EQ(m_Run->m_FoundAreas.size(), refs.size());
    ASSERT_EQ(refs.size(), index.size());

    const AreaAtCase& c = GetParam();
    // The list's end iterator stands for "no area". It is handed to the search, which returns it
    // when nothing holds the point.
    const ClosedLoopList::iterator none = m_Run->m_FoundAreas.end();
    const ClosedLoopList::iterator found =
        FindAreaAt(index, refs, LoopPoint(c.x, c.y), m_ElementalFuzz, none);
    if (c.cornerX == kNone) {
        // The text after << is evaluated only when the check fails, and then found is a real area,
        // so the end iterator is not dereferenced here.
        EXPECT_TRUE(found == none) << "found the area at " << found->m_Envelope.min_corner().x();
        return;
    }
    // This has to stop the test, because the message of the next check reads the envelope of the
    // area found.
    ASSERT_TRUE(found != none);
    EXPECT_TRUE(found == AreaAt(c.cornerX, c.cornerY))
        << "found the area at " << found->m_Envelope.min_corner().x() << ", "
        << found->m_Envelope.min_corner().y();
}

// A and B share the edge x = 10, which belongs to neither. C ends at x = 34 and D begins at 40, so
// 37 falls between them, and 52, 2 is in the floor but left of the room that starts at 55.
INSTANTIATE_TEST_SUITE_P(
    Points, AreaAtTest,
    testing::Values(AreaAtCase{"InsideA", 5, 2.5, 0, 0}, AreaAtCase{"InsideB", 13, 2.5, 10, 0},
                    AreaAtCase{"OnTheEdgeThatAAndBShare", 10, 2.5, kNone, kNone},
                    AreaAtCase{"OnTheOuterEdgeOfA", 0, 2.5, kNone, kNone},
                    AreaAtCase{"OnACorner", 16, 5, kNone, kNone},
                    AreaAtCase{"BetweenCAndD", 37, 1, kNone, kNone},
                    AreaAtCase{"FarOutside", 100, 100, kNone, kNone},
                    AreaAtCase{"InTheRoomInsideTheFloor", 57, 7, 55, 5},
                    AreaAtCase{"OnTheFloorAroundTheRoom", 52, 2, 50, 0}),
    CaseName);

TEST_F(PickTest, AMergedAreaAddedToTheIndexIsFoundToo)
{
    DrawAndFindAreas({{0, 0, 10, 5}});
    AreaRefs refs;
    AreaIndex index;
    BuildAreaIndex(m_Run->m_FoundAreas, refs, index);
    ClosedLoopList merged;
    merged.push_back(*m_Run->m_FoundAreas.begin());
    // Splicing moves the node to the end of the list without touching the other elements. The
    // references taken by BuildAreaIndex stay valid, and the new area is the one just before
    // end().
    m_Run->m_FoundAreas.splice(m_Run->m_FoundAreas.end(), merged);
    AddAreaToIndex(std::prev(m_Run->m_FoundAreas.end()), refs, index);
    // The references and the index grow together, from one entry to two; they must not get out of
    // step.
    EXPECT_EQ(2u, refs.size());
    EXPECT_EQ(2u, index.size());
}

// A monitor registered with the document, posting to a recording info window.
class HoverTest : public PickTest {
protected:
    // The order matters: the areas must be found before they are indexed, and the monitor is given
    // pointers to the index and the references, which have to outlive it.
    void SetUp() override
    {
        PickTest::SetUp();
        DrawAndFindAreas(kRooms);
        BuildAreaIndex(m_Run->m_FoundAreas, m_Refs, m_Index);
        m_Run->m_PreviewWidth = 0.25;
        // NaN equals nothing, so a later match with m_PreviewWidth proves that drawing the preview
        // has set the applied width.
        m_Run->m_AppliedWidth = std::nan("");
        m_Monitor.reset(new AsdkInputPointMonitor(m_Run.get(), &m_Index, &m_Refs, g_WorkPlane,
                                                  m_Results.Window(), m_Info.Window()));
        ASSERT_EQ(Acad::eOk, Manager()->addPointMonitor(m_Monitor.get()));
    }
    // The manager was given a plain pointer, so the monitor is taken off before it is destroyed.
    // The preview is cleared while the run still exists, before the base class tears down.
    void TearDown() override
    {
        Manager()->removePointMonitor(m_Monitor.get());
        ClearHoverPreview(m_Run.get());
        m_Monitor.reset();
        PickTest::TearDown();
    }
    AcEdInputPointManager* Manager() const
    {
        return acDocManager->curDocument()->inputPointManager();
    }
    // The values of the refreshes posted since the last call.
    std::vector<std::pair<double, double>> Refreshes()
    {
        // Reading does not empty the recorder. A test that wants only what follows a certain move
        // calls m_Info.Take() before that move.
        std::vector<std::pair<double, double>> values;
        for (const RecordedMessage& m : m_Info.m_Messages)
            if (m.message == WM_INFO_REFRESH) {
                // The cast throws if the payload is not exactly a pair of doubles, so a refresh
                // with another payload fails the test.
                const auto& pair = boost::any_cast<const boost::tuple<double, double>&>(m.payload);
                values.emplace_back(pair.get<0>(), pair.get<1>());
            }
        return values;
    }
    int Follows() const { return m_Info.Count(WM_INFO_FOLLOWCURSOR); }

    MessageRecorder m_Info{true};
    MessageRecorder m_Results;
    AreaRefs m_Refs;
    AreaIndex m_Index;
    std::unique_ptr<AsdkInputPointMonitor> m_Monitor;
};

// Both points lie in A, which is 10 by 5: the area is 10 * 5 = 50 and the perimeter 2 * (10 + 5) =
// 30. The second move brings a follow message but no refresh, because the area has not changed.
TEST_F(HoverTest, MovingWithinAnAreaFollowsEveryMoveButRefreshesOnce)
{
    ASSERT_TRUE(MoveCursorTo(5, 2.5));
    ASSERT_TRUE(MoveCursorTo(6, 3));
    EXPECT_EQ(2, Follows());
    const auto values = Refreshes();
    ASSERT_EQ(1u, values.size());
    EXPECT_NEAR(50.0, values[0].first, 1e-9);
    EXPECT_NEAR(30.0, values[0].second, 1e-9);
    EXPECT_TRUE(m_Monitor->m_Hovered == AreaAt(0, 0));
    EXPECT_TRUE(m_Monitor->m_Shown == AreaAt(0, 0));
}

// The records are checked by position: 0 is the hatch, 1 the wide outline, 2 the hairline. Other
// tests rely on the same order when they read the outline at index 1.
TEST_F(HoverTest, ThePreviewIsAYellowHatchUnderARedOutlineAndAHairline)
{
    ASSERT_TRUE(MoveCursorTo(13, 2.5));
    ASSERT_EQ(3u, m_Run->m_PreviewEntities.size());
    const std::vector<PlvTransientRecord> shown = PlvTransientRecords();
    ASSERT_EQ(3u, shown.size());

    EXPECT_TRUE(AcDbHatch::cast(shown[0].drawn.get()));
    EXPECT_EQ(kAcGiMain, shown[0].mode);
    EXPECT_EQ(2, shown[0].color.colorIndex());
    // Transparency is kept as a whole number from 0 to 255, so 0.45 cannot be met exactly and a
    // tolerance is needed.
    EXPECT_NEAR(0.45, shown[0].transparency.alphaPercent(), 0.01);

    double width = -1.0;
    const AcDbPolyline* outline = AcDbPolyline::cast(shown[1].drawn.get());
    ASSERT_TRUE(outline);
    EXPECT_EQ(kAcGiDirectTopmost, shown[1].mode);
    EXPECT_EQ(10, shown[1].color.colorIndex());
    ASSERT_EQ(Acad::eOk, outline->getConstantWidth(width));
    EXPECT_DOUBLE_EQ(0.25, width);
    EXPECT_DOUBLE_EQ(0.25, m_Run->m_AppliedWidth);

    const AcDbPolyline* hairline = AcDbPolyline::cast(shown[2].drawn.get());
    ASSERT_TRUE(hairline);
    EXPECT_EQ(kAcGiDirectTopmost, shown[2].mode);
    EXPECT_EQ(11, shown[2].color.colorIndex());
    ASSERT_EQ(Acad::eOk, hairline->getConstantWidth(width));
    // The variable still held 0.25 from the wide outline, so a zero shows that the hairline's own
    // width was read.
    EXPECT_EQ(0.0, width);
    for (const PlvTransientRecord& record : shown)
        EXPECT_TRUE(record.viewports ==
                    std::vector<int>(m_Run->m_Viewports.begin(), m_Run->m_Viewports.end()));
}

// The first two points lie in the gap between x = 16 and x = 30. Only the step out of A changes
// the hovered area, so three moves give three follow messages but a single refresh with zeroes.
TEST_F(HoverTest, LeavingEveryAreaSendsZeroesOnceAndClearsThePreview)
{
    ASSERT_TRUE(MoveCursorTo(5, 2.5));
    // Entering A has posted its own follow and refresh messages; they are dropped so that the
    // counts below start from zero.
    m_Info.Take();
    ASSERT_TRUE(MoveCursorTo(25, 2));
    ASSERT_TRUE(MoveCursorTo(26, 2));
    ASSERT_TRUE(MoveCursorTo(10, 2.5));  // on an outline: in no area either
    EXPECT_EQ(3, Follows());
    const auto values = Refreshes();
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(0.0, values[0].first);
    EXPECT_EQ(0.0, values[0].second);
    EXPECT_TRUE(m_Run->m_PreviewEntities.empty());
    EXPECT_EQ(0u, PlvTransientCount());
}

TEST_F(HoverTest, ThePreviewMovesFromAreaToAreaAndTakesTheCurrentWidth)
{
    ASSERT_TRUE(MoveCursorTo(5, 2.5));
    // Changing the field alone redraws nothing. The new width shows once the next area's preview
    // is built.
    m_Run->m_PreviewWidth = 0.5;  // the view was zoomed out
    ASSERT_TRUE(MoveCursorTo(57, 7));
    const auto values = Refreshes();
    // Nothing was taken from the recorder, so values[0] belongs to A. The second pair is the 5 by
    // 5 room: 5 * 5 = 25 and 4 * 5 = 20.
    ASSERT_EQ(2u, values.size());
    EXPECT_NEAR(25.0, values[1].first, 1e-9);
    EXPECT_NEAR(20.0, values[1].second, 1e-9);
    // Three and not six: the preview of A has to be gone when that of the room is drawn.
    ASSERT_EQ(3u, PlvTransientCount());
    double width = 0.0;
    ASSERT_EQ(Acad::eOk,
              AcDbPolyline::cast(PlvTransientRecords()[1].drawn.get())->getConstantWidth(width));
    EXPECT_DOUBLE_EQ(0.5, width);
    EXPECT_DOUBLE_EQ(0.5, m_Run->m_AppliedWidth);
}

// The cursor crosses B and then leaves every area, yet the monitor keeps A as the shown area and
// its preview stays on the screen.
TEST_F(HoverTest, WhileTheMiddleButtonPansNothingFollowsOrChanges)
{
    ASSERT_TRUE(MoveCursorTo(5, 2.5));
    m_Info.Take();
    g_PanActive = true;
    ASSERT_TRUE(MoveCursorTo(13, 2.5));
    ASSERT_TRUE(MoveCursorTo(25, 2));
    EXPECT_TRUE(m_Info.m_Messages.empty());
    EXPECT_TRUE(m_Monitor->m_Shown == AreaAt(0, 0));
    EXPECT_EQ(3u, PlvTransientCount());
}

TEST_F(HoverTest, AnInputWithoutAComputedPointOnlyReportsACyclingOsnap)
{
    // The two inputs are built by hand and passed straight to the monitor. They differ only in the
    // history value, so that alone decides whether a line is written.
    const AcGePoint3d at(1.25, 2.5, 0.0);
    AcEdInputPointMonitorResult output;
    const AcEdInputPoint cycling(acDocManager->curDocument(), false, Acad::eCyclingPt, at, at, at);
    EXPECT_EQ(Acad::eOk, m_Monitor->monitorInputPoint(cycling, output));
    const AcEdInputPoint plain(acDocManager->curDocument(), false, 0, at, at, at);
    EXPECT_EQ(Acad::eOk, m_Monitor->monitorInputPoint(plain, output));
    // Messages are posted rather than handled at once, so the queue is emptied first; otherwise
    // the check for no messages could pass too early.
    serveMessages();
    EXPECT_TRUE(m_Info.m_Messages.empty());
    const std::string text = CommandLineText();
    // The coordinates are written with two decimals, so 2.5 appears as 2.50.
    const std::string line = "No point computed, but new cycling osnap: 1.25, 2.50, 0.00";
    const std::size_t first = text.find(line);
    ASSERT_NE(std::string::npos, first) << text;
    EXPECT_EQ(std::string::npos, text.find(line, first + 1)) << "only the cycling input reports";
}

TEST_F(HoverTest, TheValuesAreInTheOutputUnits)
{
    // These globals outlast the fixture, so their old values are kept here and put back by hand
    // for the tests that follow.
    const int savedUnits = g_DrawingUnits;
    const double savedFactor = g_DrawingUnitsFactor;
    g_DrawingUnits = 4;  // millimetres
    g_DrawingUnitsFactor = 1.0;
    m_Settings.m_UseDrawingUnits = 0;
    m_Settings.m_Units = 6;  // metres
    ASSERT_TRUE(MoveCursorTo(5, 2.5));
    g_DrawingUnits = savedUnits;
    g_DrawingUnitsFactor = savedFactor;
    const auto values = Refreshes();
    ASSERT_EQ(1u, values.size());
    // One millimetre is 1e-3 metres, so lengths scale by 1e-3 and areas by its square: 30 becomes
    // 30e-3 and 50 becomes 50e-6. The tolerances shrink with the values, or a wrong factor could
    // slip through.
    EXPECT_NEAR(50e-6, values[0].first, 1e-15);
    EXPECT_NEAR(30e-3, values[0].second, 1e-12);
}

}  // namespace
