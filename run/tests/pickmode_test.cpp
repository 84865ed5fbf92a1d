// The pick mode: picks fill and list areas, a second pick selects, a pick outside every area
// says so; the system variables, the shading, the windows, tables and the preview timer.
#include "run/tests/picktest.h"

#include "run/fillcolors.h"
#include "run/hovermonitor.h"
#include "run/pickmessages.h"
#include "run/pickmode.h"
#include "shell/globals.h"

#include "database/dbpolyline.h"
#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/inputpoints.h"
#include "editor/sysvars.h"
#include "editor/transients.h"
#include "editor/views.h"
#include "windows/wndapi.h"
#include "windows/wndinput.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <boost/tuple/tuple.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::vector<std::vector<double>> kFourRooms = {
    {0, 0, 10, 5}, {10, 0, 16, 5}, {30, 0, 34, 3}, {40, 0, 42, 2}};
const std::string kNoBoundary = "\nA closed boundary cannot be determined\n";

// Works for variables of type short integer only, because it reads that member of the result
// without looking at its type.
short ReadVar(const wchar_t* name)
{
    resbuf value{};
    EXPECT_EQ(RTNORM, acedGetVar(name, &value)) << name;
    return value.resval.rint;
}

void WriteVar(const wchar_t* name, short value)
{
    resbuf buffer{};
    // The type tells acedSetVar which member of the union to read, so it has to agree with the
    // member set on the next line.
    buffer.restype = RTSHORT;
    buffer.resval.rint = value;
    ASSERT_EQ(RTNORM, acedSetVar(name, &buffer)) << name;
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search goes on one character after each hit and not after the whole match, so
    // overlapping matches are counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class PickModeTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        // The areas must be known before the pick mode starts, since the tests feed points and
        // expect them to hit rooms.
        DrawAndFindAreas(kFourRooms);
    }
    int Run() { return m_Run->RunPickMode(); }
    // What the picks posted; the preview timer's messages, which depend on how fast the test
    // runs, are left out.
    std::vector<RecordedMessage> ResultsMessages()
    {
        // Taking the messages empties the recorder, so a second call returns only what came later.
        // Order is kept, and the tests rely on it to match messages to picks.
        std::vector<RecordedMessage> picks;
        for (const RecordedMessage& m : s_Results->m_Window.Take())
            if (m.message == WM_RESULTS_ADDAREA || m.message == WM_RESULTS_SELECTAREA)
                picks.push_back(m);
        return picks;
    }
};

TEST_F(PickModeTest, PicksFillAndListAreasAndAPickOutsideSaysSo)
{
    // Three hits, one point outside every room, then ESC. Each of the five inputs answers one
    // prompt, which is why the prompt is counted five times below.
    feed({L"5,2.5", L"13,2.5", L"32,1.5", L"100,100", L"ESC"});
    EXPECT_EQ(100, Run());
    // The picks post their messages to the results window, so the queue has to be served before
    // they can be read.
    serveMessages();

    const int ids[3] = {AreaAt(0, 0)->GetId(), AreaAt(10, 0)->GetId(), AreaAt(30, 0)->GetId()};
    ASSERT_EQ(3u, s_Results->m_Fills.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ids[i], s_Results->m_Fills[i].areaId);
        const AcCmColor& color = s_Results->m_Fills[i].color;
        EXPECT_TRUE(color.isByColor());
        // Each component is drawn from 100 to 255, which keeps the fills from getting very dark.
        for (int component : {color.red(), color.green(), color.blue()}) {
            EXPECT_GE(component, 100);
            EXPECT_LE(component, 255);
        }
    }
    const std::vector<RecordedMessage> messages = ResultsMessages();
    ASSERT_EQ(3u, messages.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WM_RESULTS_ADDAREA, messages[i].message);
        // This form of the cast gives null for another type instead of throwing, so a wrong
        // payload is reported as a failed check.
        const auto* area = boost::any_cast<ClosedLoopList::iterator>(&messages[i].payload);
        ASSERT_TRUE(area);
        EXPECT_EQ(ids[i], (*area)->GetId());
    }
    EXPECT_TRUE(AreaAt(0, 0)->IsFilled());
    EXPECT_TRUE(AreaAt(30, 0)->IsFilled());
    EXPECT_FALSE(AreaAt(40, 0)->IsFilled());
    EXPECT_EQ(1u, Occurrences(CommandLineText(), kNoBoundary)) << CommandLineText();
    EXPECT_EQ(5u, Occurrences(CommandLineText(), "Pick internal point:"));
}

// All three picks lie in A. The first fills and lists it, the second selects it, and the third,
// with Ctrl held down, toggles the selection. The steps run between the fed lines, so the key is
// down for the third pick alone.
TEST_F(PickModeTest, PickingAFilledAreaAgainSelectsItAndCtrlTogglesTheSelection)
{
    OnStep([] { PlvSetKeyDown(VK_CONTROL, true); });
    OnStep([] { PlvSetKeyDown(VK_CONTROL, false); });
    feed({L"5,2.5", L"6,3", L"step 0", L"pick 4,1", L"step 1", L"ESC"});
    Run();
    serveMessages();
    EXPECT_EQ(1u, s_Results->m_Fills.size()) << "an area is filled once";
    const std::vector<RecordedMessage> messages = ResultsMessages();
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ(WM_RESULTS_ADDAREA, messages[0].message);
    for (int i : {1, 2}) {
        EXPECT_EQ(WM_RESULTS_SELECTAREA, messages[i].message);
        const int* id = boost::any_cast<int>(&messages[i].payload);
        ASSERT_TRUE(id);
        EXPECT_EQ(AreaAt(0, 0)->GetId(), *id);
    }
    // The first parameter tells the two kinds of selection apart: 0 for a plain pick, 1 when Ctrl
    // is down.
    EXPECT_EQ(0u, messages[1].wParam);
    EXPECT_EQ(1u, messages[2].wParam);
}

TEST_F(PickModeTest, TheTypedPointDecidesNotWhereTheCursorLastHovered)
{
    // While the middle button pans, the monitor hears nothing, so it still hovers A.
    OnStep([] { g_PanActive = true; });
    // The cursor first hovers A, then panning starts, and then a point in B is typed. If the pick
    // used the hovered area it would fill A, so the area has to be looked up again from the point.
    feed({L"move drawing 5,2.5", L"step 0", L"13,2.5", L"ESC"});
    Run();
    ASSERT_EQ(1u, s_Results->m_Fills.size());
    EXPECT_EQ(AreaAt(10, 0)->GetId(), s_Results->m_Fills[0].areaId);
    EXPECT_FALSE(AreaAt(0, 0)->IsFilled());
}

TEST_F(PickModeTest, APanLeftOnByAnEarlierRunIsForgotten)
{
    // Set before the run begins. If the pick mode did not clear it, the monitor would ignore the
    // cursor and no preview would appear.
    g_PanActive = true;
    std::size_t previewed = 0;
    OnStep([&] {
        MoveCursorTo(5, 2.5);
        // The count is taken while the pick mode runs, because the preview is cleared when it
        // ends. Three entities are the hatch, the wide outline and the hairline.
        previewed = m_Run->m_PreviewEntities.size();
    });
    feed({L"step 0", L"ESC"});
    Run();
    EXPECT_EQ(3u, previewed) << "the hover preview works from the start";
}

TEST_F(PickModeTest, EnterEndsThePickModeAsEscDoes)
{
    // The empty line is Enter. The point after it would fill A if it were still read as a pick.
    feed({L"", L"5,2.5"});
    EXPECT_EQ(100, Run());
    EXPECT_TRUE(s_Results->m_Fills.empty());
    EXPECT_FALSE(PlvInputAtEnd()) << "the line after Enter is left for the host";
}

struct VariablesCase {
    const char* name;
    short snapMode, osMode, fillMode;
};

void PrintTo(const VariablesCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickVariablesTest : public PickModeTest, public testing::WithParamInterface<VariablesCase> {};

// The values are checked at two moments: during the run from inside a step, and after it. The
// second check compares with what the user had, so putting back fixed defaults would not pass.
TEST_P(PickVariablesTest, SnapsAreOffAndFillsOnOnlyWhileThePickModeRuns)
{
    const VariablesCase& c = GetParam();
    WriteVar(L"SNAPMODE", c.snapMode);
    WriteVar(L"OSMODE", c.osMode);
    WriteVar(L"FILLMODE", c.fillMode);
    // None of the cases uses -1, so a step that never ran would be noticed.
    short during[3] = {-1, -1, -1};
    OnStep([&] {
        during[0] = ReadVar(L"SNAPMODE");
        during[1] = ReadVar(L"OSMODE");
        during[2] = ReadVar(L"FILLMODE");
    });
    feed({L"step 0", L"ESC"});
    Run();
    EXPECT_EQ(0, during[0]);
    EXPECT_EQ(0, during[1]);
    EXPECT_EQ(1, during[2]);
    EXPECT_EQ(c.snapMode, ReadVar(L"SNAPMODE"));
    EXPECT_EQ(c.osMode, ReadVar(L"OSMODE"));
    EXPECT_EQ(c.fillMode, ReadVar(L"FILLMODE"));
}

// The starting values differ, so both directions are covered: snaps that are on have to go off and
// come back, and a fill mode of 0 has to become 1 and return to 0.
INSTANTIATE_TEST_SUITE_P(Before, PickVariablesTest,
                         testing::Values(VariablesCase{"SnapOnObjectSnapsFillOff", 1, 4133, 0},
                                         VariablesCase{"EverythingOff", 0, 0, 0},
                                         VariablesCase{"SnapOffFillOn", 0, 4133, 1}),
                         [](const testing::TestParamInfo<VariablesCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PickModeTest, TheOuterLoopsAreShadedWhileItRunsAndEverythingGoesAtTheEnd)
{
    std::vector<PlvTransientRecord> shading;
    HWND info = nullptr;
    int monitors = 0;
    // These are gone when Run() returns, so the step copies them while the pick mode is still
    // waiting for input.
    OnStep([&] {
        shading = PlvTransientRecords();
        info = g_InfoDialogHwnd;
        monitors = acDocManager->curDocument()->inputPointManager()->numMonitors();
    });
    // The step comes before the cursor move, so the records hold only the shading. The move then
    // brings up a preview, so that there is one to clear at the end.
    feed({L"step 0", L"move drawing 5,2.5", L"ESC"});
    Run();

    // One shading for each outer loop, not one for each area.
    ASSERT_EQ(m_Run->m_OuterLoops.size(), shading.size());
    for (const PlvTransientRecord& record : shading) {
        EXPECT_EQ(kAcGiMain, record.mode);
        EXPECT_EQ(4, record.color.colorIndex());
        EXPECT_NEAR(0.2, record.transparency.alphaPercent(), 0.01);
    }
    EXPECT_TRUE(info != nullptr && s_Results->m_Handoff.foundAreas == &m_Run->m_FoundAreas);
    EXPECT_EQ(1, monitors);

    EXPECT_EQ(0u, PlvTransientCount()) << "neither the shading nor the preview is left";
    EXPECT_TRUE(m_Run->m_ShadedEntities.empty());
    EXPECT_TRUE(m_Run->m_PreviewEntities.empty());
    // The handle was kept from the running pick mode, so this checks that the window itself is
    // destroyed and not merely that the global was reset.
    EXPECT_FALSE(IsWindow(info));
    EXPECT_EQ(nullptr, g_InfoDialogHwnd);
    EXPECT_TRUE(s_Results->m_Destroyed);
    EXPECT_EQ(0, acDocManager->curDocument()->inputPointManager()->numMonitors());
    // KillTimer fails when no such timer exists, which here is the proof that it was already
    // stopped.
    EXPECT_FALSE(KillTimer(frame, PREVIEW_TIMER_ID)) << "the preview timer is stopped";

    RECT rect{};
    ASSERT_TRUE(s_Results->GetWindowRect(rect));
    // The settings keep left, top, width and height, while the window reports its right and bottom
    // edges. A window from 100 to 400 is stored as 100 and 300.
    const std::array<int32_t, 4> placement = {rect.left, rect.top, rect.right - rect.left,
                                              rect.bottom - rect.top};
    EXPECT_EQ(placement, m_Settings.m_DialogRect);
    EXPECT_EQ(std::deque<int>({71, 86, 87, 72, 88, 89}), m_Settings.m_ColumnWidths);
}

// The exception has to leave Run() and still find everything put back, so the clean-up must not
// depend on the pick loop ending normally.
TEST_F(PickModeTest, AFailureWhilePickingStillPutsEverythingBack)
{
    WriteVar(L"OSMODE", 4133);
    WriteVar(L"FILLMODE", 0);
    s_Results->m_OnFill = [] { throw std::runtime_error("the dialog failed"); };
    // The move puts a preview on the screen before the pick fails, so there is something left to
    // clean up.
    feed({L"move drawing 5,2.5", L"5,2.5", L"ESC"});
    EXPECT_THROW(Run(), std::runtime_error);
    EXPECT_EQ(4133, ReadVar(L"OSMODE"));
    EXPECT_EQ(0, ReadVar(L"FILLMODE"));
    EXPECT_EQ(0u, PlvTransientCount());
    EXPECT_EQ(nullptr, g_InfoDialogHwnd);
    EXPECT_TRUE(s_Results->m_Destroyed);
    EXPECT_EQ(0, acDocManager->curDocument()->inputPointManager()->numMonitors());
}

TEST_F(PickModeTest, WithoutAResultsDialogPicksStillMarkTheirAreas)
{
    // With no factory there is no dialog to tell about fills. The second pick in the same area
    // takes the path that selects, which must also work without a window.
    SetResultsWindowFactory(nullptr);
    feed({L"5,2.5", L"5,2.5", L"ESC"});
    EXPECT_EQ(100, Run());
    EXPECT_TRUE(AreaAt(0, 0)->IsFilled());
    EXPECT_TRUE(s_Results->m_Fills.empty());
}

// The table made in step 0 is handled before the next pick, so "pick 20,10" places it and fills
// nothing. Step 1 then checks hovering, and 13, 2.5 is an ordinary pick again.
TEST_F(PickModeTest, APendingTableIsDraggedIntoPlaceAndThePromptComesBack)
{
    std::size_t previewed = 0;
    OnStep([] { s_Results->MakePendingTable(); });
    OnStep([&] {
        MoveCursorTo(5, 2.5);
        previewed = m_Run->m_PreviewEntities.size();
    });
    feed({L"step 0", L"pick 20,10", L"step 1", L"13,2.5", L"ESC"});
    Run();

    EXPECT_NE(std::string::npos, CommandLineText().find("Specify insertion point of the table:"));
    ASSERT_EQ(1u, s_Results->m_TableIds.size());
    // Opening the table by its id shows that it is in the drawing. From then on the drawing owns
    // it, so the pending pointer has to be null or it could be freed twice.
    AcDbObjectPointer<AcDbTable> table(s_Results->m_TableIds[0], AcDb::kForRead);
    ASSERT_EQ(Acad::eOk, table.openStatus());
    EXPECT_EQ(AcGePoint3d(20, 10, 0), table->position());
    EXPECT_EQ(db->modelSpaceId(), table->ownerId());
    EXPECT_EQ(nullptr, s_Results->m_PendingTable);
    EXPECT_EQ(1, s_Results->m_ShownAfterTable);
    EXPECT_EQ(3u, previewed) << "the monitor hovers again after the table";
    EXPECT_EQ(1u, s_Results->m_Fills.size()) << "the pick after the table fills";
}

TEST_F(PickModeTest, ACancelledTableIsDeletedAndPickingGoesOn)
{
    OnStep([] { s_Results->MakePendingTable(); });
    // The first ESC cancels only the dragging of the table and the second one ends the pick mode.
    // In between, 5, 2.5 has to fill A as usual.
    feed({L"step 0", L"ESC", L"5,2.5", L"ESC"});
    Run();
    EXPECT_EQ(1, CountedTable::s_Deleted);
    EXPECT_TRUE(s_Results->m_TableIds.empty());
    EXPECT_EQ(nullptr, s_Results->m_PendingTable);
    EXPECT_EQ(1u, s_Results->m_Fills.size());
}

TEST_F(PickModeTest, ATableStillPendingWhenThePickModeEndsIsFreed)
{
    OnStep([] { s_Results->MakePendingTable(false); });
    // Enter follows at once, so the table is still waiting when the pick mode ends. It belongs to
    // no drawing yet and has to be deleted exactly once.
    feed({L"step 0", L""});
    Run();
    EXPECT_EQ(1, CountedTable::s_Deleted);
    EXPECT_EQ(nullptr, s_Results->m_PendingTable);
}

TEST_F(PickModeTest, TwoRunsInTheSameSecondFillInDifferentColours)
{
    feed({L"5,2.5", L"ESC"});
    Run();
    // Without this the second run would find A filled and select it, and no second colour would be
    // drawn.
    AreaAt(0, 0)->SetFilled(false);
    feed({L"5,2.5", L"ESC"});
    Run();
    ASSERT_EQ(2u, s_Results->m_Fills.size());
    const AcCmColor& first = s_Results->m_Fills[0].color;
    const AcCmColor& second = s_Results->m_Fills[1].color;
    EXPECT_FALSE(first.red() == second.red() && first.green() == second.green() &&
                 first.blue() == second.blue());
}

// A second generator with the same seed repeats the draws. Each draw stands in its own statement,
// because the order matters: 50 colours take 150 numbers, and one draw too many or in the wrong
// place would shift everything after it.
TEST(FillColors, DrawBlueThenGreenThenRedFromTheRange)
{
    const uint32_t seed = 12345;
    CFillColorGenerator colors(100, 255, seed);
    boost::random::mt19937 engine(seed);
    boost::random::uniform_int_distribution<int> component(100, 255);
    for (int i = 0; i < 50; ++i) {
        const int blue = component(engine);
        const int green = component(engine);
        const int red = component(engine);
        const AcCmColor color = colors.Next();
        ASSERT_EQ(blue, color.blue());
        ASSERT_EQ(green, color.green());
        ASSERT_EQ(red, color.red());
    }
    // Two seeds asked for directly after each other must differ, which a seed taken only from the
    // clock in seconds could not promise.
    EXPECT_NE(NextFillColorSeed(), NextFillColorSeed());
}

// The preview timer, tick by tick, with a preview under the cursor.
class PreviewTimerTest : public PickModeTest {
protected:
    // Builds by hand what the timer needs, without running the pick mode. The results window is
    // opened and the info handle set before the monitor is made, because the monitor is given both
    // handles.
    void SetUp() override
    {
        PickModeTest::SetUp();
        BuildAreaIndex(m_Run->m_FoundAreas, m_Refs, m_Index);
        s_Results->Open(ResultsHandoff());
        g_InfoDialogHwnd = m_Info.Window();
        m_Run->m_PreviewWidth = ComputePreviewWidth();
        m_Monitor.reset(new AsdkInputPointMonitor(m_Run.get(), &m_Index, &m_Refs, g_WorkPlane,
                                                  g_ResultsDialogHwnd, g_InfoDialogHwnd));
        acDocManager->curDocument()->inputPointManager()->addPointMonitor(m_Monitor.get());
        // The move creates the preview that the ticks work on; the messages it brings are then
        // dropped.
        MoveCursorTo(5, 2.5);
        m_Info.Take();
        SetForegroundWindow(frame);
        // Both flags are cleared, so the cursor counts neither as inside nor as outside the
        // results window. The first tick therefore reports a leave even though nothing was
        // entered.
        g_CursorInResults = false;
        g_CursorOutsideResults = false;
        g_InfoVisible = true;
    }
    void TearDown() override
    {
        // The key state is shared by all tests, so a button left down would make the next one
        // start with a pan.
        PlvSetKeyDown(VK_MBUTTON, false);
        acDocManager->curDocument()->inputPointManager()->removePointMonitor(m_Monitor.get());
        ClearHoverPreview(m_Run.get());
        g_InfoDialogHwnd = nullptr;
        g_ResultsDialogHwnd = nullptr;
        PickModeTest::TearDown();
    }
    void Tick()
    {
        // The timer procedure is called directly, so each test decides how many ticks happen and
        // does not depend on real time.
        OnPreviewTimer(frame, WM_TIMER, PREVIEW_TIMER_ID, 0);
        serveMessages();
    }
    // The messages of the timer: the monitor's follow and refresh messages, which cursor moves
    // over the drawing bring, are left out.
    std::vector<UINT> Messages(MessageRecorder& window)
    {
        // The filter applies to the info window only; for the results window every message counts.
        // Taking the messages empties the recorder, so each check sees only the ticks since the
        // last one.
        std::vector<UINT> ids;
        for (const RecordedMessage& m : window.Take())
            if (&window != &m_Info || m.message == WM_INFO_SHOW || m.message == WM_INFO_HIDE)
                ids.push_back(m.message);
        return ids;
    }
    double OutlineWidth(std::size_t record)
    {
        double width = -1.0;
        // at() throws if there are fewer records, and a width that cannot be read leaves -1, so
        // neither case passes for a real width.
        AcDbPolyline::cast(PlvTransientRecords().at(record).drawn.get())->getConstantWidth(width);
        return width;
    }

    MessageRecorder m_Info{true};
    AreaRefs m_Refs;
    AreaIndex m_Index;
    std::unique_ptr<AsdkInputPointMonitor> m_Monitor;
};

TEST_F(PreviewTimerTest, AfterAZoomTheWideOutlineTakesTheNewWidthAndTheHairlineStays)
{
    const double before = OutlineWidth(1);
    EXPECT_DOUBLE_EQ(m_Run->m_PreviewWidth, before);
    Tick();
    EXPECT_EQ(0, PlvTransientRecords()[1].updates) << "an unchanged width redraws nothing";

    // The larger window shows more of the drawing, so the same width on the screen needs a larger
    // width in drawing units.
    PlvZoomWindow(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 50, 0));
    Tick();
    const double after = ComputePreviewWidth();
    EXPECT_GT(after, before);
    EXPECT_DOUBLE_EQ(after, m_Run->m_AppliedWidth);
    EXPECT_DOUBLE_EQ(after, OutlineWidth(1));
    // A single update: the existing outline is changed and redrawn once, not replaced by a new
    // one.
    EXPECT_EQ(1, PlvTransientRecords()[1].updates);
    // The hairline has width zero at every zoom, so the timer has nothing to change in it.
    EXPECT_EQ(0.0, OutlineWidth(2));
}

TEST_F(PreviewTimerTest, TheResultsDialogTakesTheFocusWhileTheCursorIsOverIt)
{
    RECT results{};
    GetWindowRect(g_ResultsDialogHwnd, &results);
    Tick();
    EXPECT_EQ(std::vector<UINT>({WM_RESULTS_CURSORLEAVE}), Messages(s_Results->m_Window));
    EXPECT_EQ(std::vector<UINT>({WM_INFO_SHOW}), Messages(m_Info));
    EXPECT_TRUE(g_CursorOutsideResults);

    // The frame is grown by 10 pixels, so 10 to the left of the window still counts as over it and
    // 11, tried further down, does not.
    PlvMoveCursor(POINT{results.left - 10, results.top + 20});  // within the grown frame
    Tick();
    // The second tick with the cursor at the same place must post nothing more; only the change
    // from outside to inside is reported.
    Tick();
    EXPECT_EQ(std::vector<UINT>({WM_RESULTS_CURSORENTER}), Messages(s_Results->m_Window));
    EXPECT_EQ(std::vector<UINT>({WM_INFO_HIDE}), Messages(m_Info));
    EXPECT_TRUE(g_CursorInResults);
    EXPECT_FALSE(g_CursorOutsideResults);
    // While the cursor is over the results window, no area in the drawing may look hovered.
    EXPECT_TRUE(m_Run->m_PreviewEntities.empty());
    EXPECT_EQ(g_ResultsDialogHwnd, GetFocus());

    PlvMoveCursor(POINT{results.left - 11, results.top + 20});
    Tick();
    EXPECT_EQ(std::vector<UINT>({WM_RESULTS_CURSORLEAVE}), Messages(s_Results->m_Window));
    EXPECT_EQ(std::vector<UINT>({WM_INFO_SHOW}), Messages(m_Info));
    // Leaving gives the focus back to the drawing view, so that typed input reaches the pick
    // prompt again.
    EXPECT_EQ(view, GetFocus());
}

TEST_F(PreviewTimerTest, TheMiddleButtonHidesTheInfoWindowWhileItPans)
{
    Tick();
    // The first tick reports that the cursor is outside the results window and asks for the info
    // window; that message is not part of this test.
    m_Info.Take();
    PlvSetKeyDown(VK_MBUTTON, true);
    Tick();
    EXPECT_TRUE(g_PanActive);
    EXPECT_EQ(std::vector<UINT>({WM_INFO_HIDE}), Messages(m_Info));
    // The recorder takes the message but does not act on it, so the flag is set by hand. With it
    // false, a further tick has nothing to hide.
    g_InfoVisible = false;  // as the info window does when it hides
    Tick();
    EXPECT_TRUE(Messages(m_Info).empty());

    PlvSetKeyDown(VK_MBUTTON, false);
    Tick();
    EXPECT_FALSE(g_PanActive);
    // The release is noticed by the tick: it ends the pan and asks for the info window, which is
    // hidden at this point.
    EXPECT_EQ(std::vector<UINT>({WM_INFO_SHOW}), Messages(m_Info));

    // Outside the drawing the button is left alone.
    g_CursorOutsideDrawing = true;
    // The info window counts as visible again, so a missing hide message can only come from the
    // cursor being outside the drawing.
    g_InfoVisible = true;
    PlvSetKeyDown(VK_MBUTTON, true);
    Tick();
    EXPECT_FALSE(g_PanActive);
    EXPECT_TRUE(Messages(m_Info).empty());
}

}  // namespace
