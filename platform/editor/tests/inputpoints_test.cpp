// Input point monitors hear the cursor over the drawing window and every point given at a
// prompt; the point prompt serves the windows while it waits, so a modeless window's timer,
// its posted messages, its cancel sent to the command line and its document lock all work.
#include "editortest.h"

#include "database/dbline.h"
#include "runtime/wformat.h"
#include "windows/wndinput.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Heard {
    AcGePoint3d point;
    int history;
};

class RecordingMonitor : public AcEdInputPointMonitor {
public:
    std::vector<Heard> heard;
    std::function<void()> onPoint;
    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointMonitorResult&) override
    {
        if (input.pointComputed())
            heard.push_back({input.computedPoint(), input.history()});
        if (onPoint)
            onPoint();
        return Acad::eOk;
    }
};

AcEdInputPointManager* manager()
{
    return acDocManager->curDocument()->inputPointManager();
}

// 72 drawing units over the 720 pixels of the drawing window, centred on 5,2.5.
void tenthOfAUnitPerPixel()
{
    ASSERT_TRUE(PlvSetSysVarFromText(L"VIEWCTR", L"5,2.5,0"));
    ASSERT_TRUE(PlvSetSysVarFromText(L"VIEWSIZE", L"72"));
}

// What a modeless window does from its timer while the prompt waits.
std::function<void()> g_onTimer;
void CALLBACK onTimer(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    KillTimer(hwnd, id);
    if (g_onTimer)
        g_onTimer();
}

void afterTimer(HWND window, std::function<void()> action)
{
    g_onTimer = std::move(action);
    SetTimer(window, 77, 20, onTimer);
}

// The input stays open and empty: the prompt waits until a window gives it something.
void waitingInput()
{
    PlvInputStart(PlvInputMode::Script);
}

}  // namespace

TEST_F(EditorTest, MonitorsHearTheCursorAndTheTypedAndPickedPoints)
{
    tenthOfAUnitPerPixel();
    RecordingMonitor monitor;
    ASSERT_EQ(manager()->addPointMonitor(&monitor), Acad::eOk);

    ASSERT_TRUE(PlvMoveCursorToDrawingPoint(AcGePoint3d(5.0, 2.5, 0.0)));
    serveMessages();
    PlvMoveCursor(onView(10, 5));
    serveMessages();
    // Over the host's frame but not its drawing: no input point.
    PlvMoveCursor(onView(10, -20));
    serveMessages();
    ASSERT_EQ(monitor.heard.size(), 2u);
    EXPECT_EQ(monitor.heard[0].point, AcGePoint3d(5.0, 2.5, 0.0));
    EXPECT_EQ(monitor.heard[0].history, 0);
    EXPECT_NEAR(monitor.heard[1].point.x, 5.0 + (10.5 - 640.0) * 0.1, 1e-9);
    EXPECT_NEAR(monitor.heard[1].point.y, 2.5 + (360.0 - 5.5) * 0.1, 1e-9);

    feed({L"3,4", L"pick 7,1.5"});
    POINT before{};
    GetCursorPos(&before);
    ads_point pt;
    ASSERT_EQ(acedGetPoint(nullptr, L"\nPoint:", pt), RTNORM);
    POINT after{};
    GetCursorPos(&after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    ASSERT_EQ(acedGetPoint(nullptr, L"\nPoint:", pt), RTNORM);
    ASSERT_EQ(monitor.heard.size(), 4u);
    EXPECT_EQ(monitor.heard[2].point, AcGePoint3d(3.0, 4.0, 0.0));
    EXPECT_TRUE(monitor.heard[2].history & Acad::eFromKeyboard);
    EXPECT_EQ(monitor.heard[3].point, AcGePoint3d(7.0, 1.5, 0.0));
    EXPECT_FALSE(monitor.heard[3].history & Acad::eFromKeyboard);
    POINT picked{}, expected{};
    GetCursorPos(&picked);
    ASSERT_TRUE(PlvScreenPointOf(AcGePoint3d(7.0, 1.5, 0.0), expected));
    EXPECT_EQ(picked.x, expected.x);
    EXPECT_EQ(picked.y, expected.y);

    ASSERT_EQ(manager()->removePointMonitor(&monitor), Acad::eOk);
    PlvMoveCursor(onView(100, 100));
    serveMessages();
    EXPECT_EQ(monitor.heard.size(), 4u);
}

TEST_F(EditorTest, MonitorsComeAndGoEvenWhileTheyAreCalled)
{
    RecordingMonitor first, second;
    EXPECT_EQ(manager()->addPointMonitor(nullptr), Acad::eInvalidInput);
    ASSERT_EQ(manager()->addPointMonitor(&first), Acad::eOk);
    EXPECT_EQ(manager()->addPointMonitor(&first), Acad::eInvalidInput);
    ASSERT_EQ(manager()->addPointMonitor(&second), Acad::eOk);
    // The first takes both away: the second is not called any more, not even this time.
    first.onPoint = [&] {
        manager()->removePointMonitor(&first);
        manager()->removePointMonitor(&second);
    };
    PlvPointGivenAtPrompt(AcGePoint3d(1.0, 1.0, 0.0), true);
    PlvPointGivenAtPrompt(AcGePoint3d(2.0, 2.0, 0.0), true);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(second.heard.size(), 0u);
    EXPECT_EQ(manager()->removePointMonitor(&second), Acad::eInvalidInput);
    EXPECT_EQ(manager()->numMonitors(), 0);
}

#if PLANIVO_HOST_RELEASE >= 24
// Releases 24 and 25 tell a monitor that the mouse moved before it gets the point of the move.
class MouseWatchingMonitor : public AcEdInputPointMonitor {
public:
    std::vector<std::wstring> events;
    bool leaveOnMove = false;
    void mouseHasMoved(const AcEdInputPoint& input) override
    {
        events.push_back(
            PlvFormat(L"moved %g,%g", input.computedPoint().x, input.computedPoint().y));
        if (leaveOnMove)
            manager()->removePointMonitor(this);
    }
    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointMonitorResult&) override
    {
        events.push_back(
            PlvFormat(L"point %g,%g", input.computedPoint().x, input.computedPoint().y));
        return Acad::eOk;
    }
};

TEST_F(EditorTest, MonitorsHearThatTheMouseMovedExceptForTypedPoints)
{
    tenthOfAUnitPerPixel();
    MouseWatchingMonitor monitor;
    RecordingMonitor plain;
    ASSERT_EQ(manager()->addPointMonitor(&monitor), Acad::eOk);
    // A monitor that leaves the move to its base hears every point all the same.
    ASSERT_EQ(manager()->addPointMonitor(&plain), Acad::eOk);

    ASSERT_TRUE(PlvMoveCursorToDrawingPoint(AcGePoint3d(5.0, 2.5, 0.0)));
    serveMessages();
    feed({L"3,4", L"pick 7,1.5"});
    ads_point pt;
    ASSERT_EQ(acedGetPoint(nullptr, L"\nPoint:", pt), RTNORM);
    ASSERT_EQ(acedGetPoint(nullptr, L"\nPoint:", pt), RTNORM);
    EXPECT_EQ(monitor.events,
              (std::vector<std::wstring>{L"moved 5,2.5", L"point 5,2.5", L"point 3,4",
                                         L"moved 7,1.5", L"point 7,1.5"}));
    EXPECT_EQ(plain.heard.size(), 3u);

    // A monitor that takes itself away when told of a move is not given its point.
    monitor.events.clear();
    monitor.leaveOnMove = true;
    ASSERT_TRUE(PlvMoveCursorToDrawingPoint(AcGePoint3d(6.0, 2.0, 0.0)));
    serveMessages();
    EXPECT_EQ(monitor.events, (std::vector<std::wstring>{L"moved 6,2"}));
    EXPECT_EQ(plain.heard.size(), 4u);
    ASSERT_EQ(manager()->removePointMonitor(&plain), Acad::eOk);
}
#endif

TEST_F(EditorTest, ClickOnTheDrawingAnswersAPointPrompt)
{
    tenthOfAUnitPerPixel();
    const POINT middle = onView(640, 360);
    PlvRegisterScriptVerb(L"testclick", [middle](const std::wstring&) {
        PlvMouseButton(WM_LBUTTONDOWN, middle);
        PlvMouseButton(WM_LBUTTONUP, middle);
        return true;
    });
    feed({L"testclick"});
    ads_point pt;
    const int rc = acedGetPoint(nullptr, L"\nPoint:", pt);
    PlvUnregisterScriptVerb(L"testclick");
    ASSERT_EQ(rc, RTNORM);
    EXPECT_NEAR(pt[0], 5.05, 1e-9);
    EXPECT_NEAR(pt[1], 2.45, 1e-9);
    // At no prompt a click is no input.
    PlvMouseButton(WM_LBUTTONDOWN, middle);
    serveMessages();
    EXPECT_TRUE(PlvInputAtEnd());
}

TEST_F(EditorTest, PromptServesTimersAndPostedMessagesWhileItWaits)
{
    struct Case {
        const char* name;
        const wchar_t* sent;
        int rc;
    } cases[] = {
        {"a point", L"12,3\n", RTNORM},
        // What a modeless dialog sends when it closes: the prompt ends.
        {"the cancel character", L"\x03", RTCAN},
    };
    for (const Case& c : cases) {
        waitingInput();
        const std::wstring sent = c.sent;
        afterTimer(view, [sent] {
            acDocManager->sendStringToExecute(acDocManager->curDocument(), sent.c_str(), false,
                                              true, false);
        });
        ads_point pt = {0.0, 0.0, 0.0};
        EXPECT_EQ(acedGetPoint(nullptr, L"\nPick internal point:", pt), c.rc) << c.name;
        if (c.rc == RTNORM) {
            EXPECT_EQ(pt[0], 12.0);
            EXPECT_EQ(pt[1], 3.0);
        }
    }
    g_onTimer = nullptr;
}

TEST_F(EditorTest, ModelessWindowLocksTheDocumentWhileThePromptWaits)
{
    PlvSetDocumentLockTimeout(50);
    waitingInput();
    Acad::ErrorStatus held = Acad::eNotApplicable, other = Acad::eOk, afterwards = Acad::eOk;
    AcDbObjectId added;
    afterTimer(view, [&] {
        {
            AcAxDocLock lock(db.get());
            held = lock.lockStatus();
            AcDbBlockTableRecord* space = nullptr;
            if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) == Acad::eOk) {
                auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
                if (space->appendAcDbEntity(added, line) == Acad::eOk)
                    line->close();
                space->close();
            }
            // A worker meanwhile cannot have the document.
            std::thread([&] { other = AcAxDocLock(db.get()).lockStatus(); }).join();
        }
        std::thread([&] { afterwards = AcAxDocLock(db.get()).lockStatus(); }).join();
        PlvInputPushFront(L"ESC");
    });
    ads_point pt;
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPick internal point:", pt), RTCAN);
    PlvSetDocumentLockTimeout(120000);
    g_onTimer = nullptr;
    EXPECT_EQ(held, Acad::eOk);
    EXPECT_EQ(other, Acad::eLockViolation);
    EXPECT_EQ(afterwards, Acad::eOk);
    EXPECT_TRUE(added.isValid());
}
