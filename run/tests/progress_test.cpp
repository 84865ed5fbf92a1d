/*
 * Checks the modal progress dialog by replacing its workers with functions that watch the dialog
 * from their own threads. Run installs the functions, opens the dialog and returns its end code;
 * g_RunState carries the result of collecting to the search, and g_CancelFlag carries a cancel to
 * the worker. Workers leave what they saw in captured locals, which the test compares after the
 * dialog has ended. Work that must happen on the main thread goes through g_MainThreadWork and a
 * WM_APP message to the owner window. Two plain tests cover the elapsed time text and the loading
 * of animation frames.
 */
#include "run/datadialog.h"
#include "run/elapsedlabel.h"
#include "run/gresource.h"
#include "run/progressworkers.h"
#include "run/runflags.h"
#include "shell/appdata.h"
#include "shell/command.h"
#include "shell/mrvexception.h"
#include "res/resources.h"

#include "editor/cmdline.h"
#include "runtime/wformat.h"
#include "windows/win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

const int kStatusLabel = 1236;
const int kElapsedLabel = 1238;
const int kStatusCaption = 1234;

// Waits for a condition another thread brings about; the bound only keeps a broken build from
// hanging, the result never depends on it.
bool WaitFor(const std::function<bool()>& condition)
{
    // The condition is tested before the first sleep, so a true one costs no delay. The limit is
    // 4000 sleeps of 5 ms, at least 20 seconds, after which the answer is false.
    for (int i = 0; i < 4000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::wstring ControlText(HWND dialog, int id)
{
    wchar_t buffer[300] = {};
    // Called from a worker, this sends WM_GETTEXT to the dialog's thread and waits for it, so that
    // thread must be serving messages. A missing control leaves the buffer empty and gives an
    // empty string.
    GetWindowTextW(GetDlgItem(dialog, id), buffer, 299);
    return buffer;
}

// Work that the main thread does for a worker inside the dialog's message loop.
std::function<void()> g_MainThreadWork;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The owner window belongs to the main thread, so its procedure runs there even when a worker
    // posts or sends the message. The dialog's modal loop dispatches it along with its own
    // messages.
    if (msg == WM_APP && g_MainThreadWork) {
        g_MainThreadWork();
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Holds what a dialog needs around it: GDI+, the application data and an owner window. Each test
// starts with a cleared log, no cancel and run state 0.
class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(PlvGetResources(), nullptr) << "the module's resources are linked in";
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_GdiplusToken, &input, nullptr), Gdiplus::Ok);
        m_App.reset(new CAppData(1033));
        g_AppData = m_App.get();
        g_CancelFlag = false;
        g_RunState = 0;
        PlvDebugLogClear();
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = L"ProgressTestOwner";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_Owner =
            CreateWindowExW(0, L"ProgressTestOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_Owner, nullptr);
    }

    void TearDown() override
    {
        // The installed workers refer to locals of Run that no longer exist once it has returned,
        // so they must not be called after that.
        ResetProgressWorkers();
        PlvFailThreadPriorities(false);
        g_MainThreadWork = nullptr;
        DestroyWindow(m_Owner);
        // The global is cleared before the object it points to is destroyed.
        g_AppData = nullptr;
        m_App.reset();
        Gdiplus::GdiplusShutdown(m_GdiplusToken);
        g_CancelFlag = false;
    }

    // Runs the dialog with the workers; answers its end code.
    int Run(int mode, std::function<void(CDataDialog&)> collect,
            std::function<void(CDataDialog&)> boundaries,
            std::function<void(CDataDialog&)> merge = nullptr)
    {
        // The lambdas below capture the dialog and the callbacks by reference, which holds because
        // DoModal does not return before the dialog has ended.
        CDataDialog dialog(mode);
        ProgressWorkers workers;
        workers.collectSelection = [&](CDivData*) {
            if (collect)
                collect(dialog);
        };
        workers.findBoundaries = [&](CDivData*) {
            // Set before the callback is tested, so a search started with a null callback is
            // noticed too. The flag is atomic because the worker writes it and the test reads it,
            // and it is not reset between two runs in one test.
            m_BoundaryWorkerRan = true;
            if (boundaries)
                boundaries(dialog);
        };
        workers.merge = [&] {
            if (merge)
                merge(dialog);
        };
        SetProgressWorkers(workers);
        return static_cast<int>(dialog.DoModal(m_Owner));
    }

    HWND m_Owner = nullptr;
    std::unique_ptr<CAppData> m_App;
    ULONG_PTR m_GdiplusToken = 0;
    std::atomic<bool> m_BoundaryWorkerRan{false};
};

TEST(ElapsedLabelTest, MinutesSecondsAndHundredths)
{
    // The value 6001 is 60 seconds and one hundredth, hence 01:00.01. There is no hour field:
    // 359999 is the last value before the display wraps, and 360000, a full hour, shows 00:00.00
    // again.
    struct Case {
        unsigned long long hundredths;
        const wchar_t* text;
    } cases[] = {
        {0, L"Elapsed time: 00:00.00"},      {99, L"Elapsed time: 00:00.99"},
        {100, L"Elapsed time: 00:01.00"},    {6001, L"Elapsed time: 01:00.01"},
        {359999, L"Elapsed time: 59:59.99"}, {360000, L"Elapsed time: 00:00.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatElapsedTime(L"Elapsed time:", c.hundredths), c.text) << c.hundredths;
}

TEST(GResourceTest, LoadsTheAnimationFramesAndRefusesMissingOnes)
{
    ASSERT_NE(PlvGetResources(), nullptr);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    {
        // The inner block destroys the frame, and with it any bitmap, before GDI+ is shut down.
        GResource frame;
        ASSERT_TRUE(frame.Load(130, L"PNG_DATA", nullptr));
        ASSERT_NE(frame.m_pBitmap, nullptr);
        EXPECT_EQ(frame.m_pBitmap->GetWidth(), 103u);
        EXPECT_EQ(frame.m_pBitmap->GetHeight(), 56u);
        EXPECT_TRUE(frame.Load(139, L"PNG_DATA", nullptr)) << "a second load replaces the first";
        // A failed load also drops the picture held before, so the pointer is null afterwards
        // rather than still showing frame 139.
        EXPECT_FALSE(frame.Load(140, L"PNG_DATA", nullptr));
        EXPECT_EQ(frame.m_pBitmap, nullptr);
        EXPECT_FALSE(frame.Load(130, L"NO_SUCH_TYPE", nullptr));
    }
    Gdiplus::GdiplusShutdown(token);
}

TEST_F(ProgressDialogTest, CommandRunShowsBothStatusesRunsWorkersAtTheirPrioritiesAndEndsByItself)
{
    // The starting value is no valid thread priority, so a worker that did not run cannot pass for
    // one with the expected priority.
    int collectPriority = -100, boundaryPriority = -100;
    bool preparationShown = false, processingShown = false, captionShown = false,
         elapsedShown = false;
    const int code = Run(
        PROGRESS_MODE_RUN,
        [&](CDataDialog& dialog) {
            // The worker holds its phase open until the text appears; returning at once could let
            // the dialog move on before the text was seen.
            preparationShown = WaitFor([&] {
                return ControlText(dialog.m_hWnd, kStatusLabel) ==
                       L"Data preparation in progress...";
            });
            elapsedShown = WaitFor([&] {
                return ControlText(dialog.m_hWnd, kElapsedLabel).rfind(L"Elapsed time: 00:", 0) ==
                       0;
            });
            // The thread may already be running before its priority is set, so the worker waits
            // for the value and then reads it once more for the check.
            WaitFor(
                [&] { return GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_NORMAL; });
            collectPriority = GetThreadPriority(GetCurrentThread());
            // State 1 lets the search start; with state 0 the dialog ends without it.
            g_RunState = 1;
        },
        [&](CDataDialog& dialog) {
            processingShown = WaitFor([&] {
                return ControlText(dialog.m_hWnd, kStatusLabel) == L"Processing in progress...";
            });
            captionShown = ControlText(dialog.m_hWnd, kStatusCaption) == L"Status:";
            WaitFor(
                [&] { return GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_HIGHEST; });
            boundaryPriority = GetThreadPriority(GetCurrentThread());
            g_RunState = 2;
        });
    // IDCANCEL is the code of an ordinary end as well. A user's cancel is told apart by
    // PROGRESS_CANCELLED and by the flag being set.
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_TRUE(preparationShown);
    EXPECT_TRUE(processingShown);
    EXPECT_TRUE(captionShown);
    EXPECT_TRUE(elapsedShown);
    EXPECT_EQ(collectPriority, THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(boundaryPriority, THREAD_PRIORITY_HIGHEST);
    EXPECT_EQ(g_RunState, 2);
    EXPECT_FALSE(g_CancelFlag);
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing.
    EXPECT_NE(boost::any_cast<RECT>(&m_App->m_ProgressDialogRect), nullptr)
        << "the place is remembered";
    const std::wstring log = PlvDebugLogText();
    EXPECT_NE(log.find(L"--D OnClose---\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"--D OnDestroy---\n"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"THREAD_ERROR"), std::wstring::npos);
}

TEST_F(ProgressDialogTest, NoCollectedCurveRunsNoSearch)
{
    EXPECT_EQ(Run(PROGRESS_MODE_RUN, nullptr, nullptr), IDCANCEL);
    EXPECT_FALSE(m_BoundaryWorkerRan);
    EXPECT_EQ(g_RunState, 0);
}

TEST_F(ProgressDialogTest, UserCancelDuringTheSearchEndsWith333)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    } cases[] = {{"cancel button", WM_COMMAND, IDCANCEL}, {"close box", WM_SYSCOMMAND, SC_CLOSE}};
    for (const Case& c : cases) {
        // The first case leaves the flag set, which would make the second one look cancelled
        // before its message was posted.
        g_CancelFlag = false;
        PlvDebugLogClear();
        std::wstring statusWhenCancelled;
        const int code = Run(
            PROGRESS_MODE_RUN, [](CDataDialog&) { g_RunState = 1; },
            [&](CDataDialog& dialog) {
                // The cancel is posted after the search status shows, so it lands in the search
                // and not in the collecting phase.
                WaitFor([&] {
                    return ControlText(dialog.m_hWnd, kStatusLabel) == L"Processing in progress...";
                });
                PostMessageW(dialog.m_hWnd, c.message, c.wParam, 0);
                // The search polls the flag and gives up the way the real one does.
                ASSERT_TRUE(WaitFor([] { return g_CancelFlag.load(); }));
                statusWhenCancelled = ControlText(dialog.m_hWnd, kStatusLabel);
                ThrowCancel();
            });
        EXPECT_EQ(code, PROGRESS_CANCELLED) << c.name;
        EXPECT_TRUE(g_CancelFlag) << c.name;
        EXPECT_EQ(statusWhenCancelled, L"Processing in progress...") << c.name;
    }
}

TEST_F(ProgressDialogTest, CancelAfterTheWorkHasEndedStillEndsAsCancelled)
{
    CDataDialog* shown = nullptr;
    bool cancelledWhileFinishing = false;
    g_MainThreadWork = [&] {
        // On the main thread, so the controller's own close cannot be served first.
        cancelledWhileFinishing = WaitFor([&] { return !shown->IsWorking(); });
        // Sent from the window's own thread, the command goes straight to the dialog procedure,
        // ahead of messages still waiting in the queue.
        SendMessageW(shown->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    };
    const int code = Run(
        PROGRESS_MODE_RUN,
        [&](CDataDialog& dialog) {
            shown = &dialog;
            // This has to be a post. With a send the worker would wait for the handler while the
            // handler waits for the worker to finish, until the bound of WaitFor ran out.
            PostMessageW(m_Owner, WM_APP, 0, 0);
        },
        nullptr);
    EXPECT_TRUE(cancelledWhileFinishing);
    EXPECT_EQ(code, PROGRESS_CANCELLED);
    EXPECT_TRUE(g_CancelFlag);
}

TEST_F(ProgressDialogTest, AWorkerThatThrowsEndsItsWorkLikeACancel)
{
    // The exception comes before g_RunState is raised, so the search is not started. It ends up as
    // a log line, and the end code stays IDCANCEL, not PROGRESS_CANCELLED.
    const int code = Run(
        PROGRESS_MODE_RUN, [](CDataDialog&) { throw std::runtime_error("broken curve"); }, nullptr);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_FALSE(m_BoundaryWorkerRan);
    EXPECT_NE(PlvDebugLogText().find(L"CollectSelectionThread: broken curve"), std::wstring::npos);
}

TEST_F(ProgressDialogTest, PrioritiesThatCannotBeSetOnlyLeaveTheirDiagnostics)
{
    PlvFailThreadPriorities(true);
    EXPECT_EQ(Run(
                  PROGRESS_MODE_RUN, [](CDataDialog&) { g_RunState = 1; },
                  [](CDataDialog&) { g_RunState = 2; }),
              IDCANCEL);
    EXPECT_EQ(g_RunState, 2);
    bool merged = false;
    std::wstring mergeStatus;
    // Merge mode uses the third callback and needs no collected curves. The log is not cleared
    // between the two runs, so the checks below cover the diagnostics of both.
    EXPECT_EQ(Run(PROGRESS_MODE_MERGE, nullptr, nullptr,
                  [&](CDataDialog& dialog) {
                      merged = true;
                      WaitFor([&] {
                          return ControlText(dialog.m_hWnd, kStatusLabel) ==
                                 L"Processing in progress...";
                      });
                      mergeStatus = ControlText(dialog.m_hWnd, kStatusLabel);
                  }),
              IDCANCEL);
    EXPECT_TRUE(merged);
    EXPECT_EQ(mergeStatus, L"Processing in progress...");
    const std::wstring log = PlvDebugLogText();
    EXPECT_NE(log.find(L"THREAD_ERROR 2\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"THREAD_ERROR 1\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"THREAD_ERROR 101\n"), std::wstring::npos) << log;
}

TEST_F(ProgressDialogTest, AWarningBoxFromAWorkerDoesNotBlockTheDialog)
{
    // The answer is queued before the dialog opens because the box keeps its worker waiting until
    // it is answered.
    PlvInputPush(L"answer OK");
    int answer = 0;
    const int code = Run(
        PROGRESS_MODE_RUN,
        [&](CDataDialog&) {
            answer =
                MessageBoxW(m_Owner, L"Closed area was not found!", L"PLANIVO", MB_ICONWARNING);
        },
        nullptr);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(answer, IDOK);
}

TEST_F(ProgressDialogTest, ASecondDialogOpensWhereTheFirstWasClosed)
{
    // The stored place is given directly instead of by closing a first dialog. Just the left and
    // top edges are compared, not the size of the rectangle.
    m_App->m_ProgressDialogRect = RECT{37, 41, 400, 200};
    RECT placed{};
    EXPECT_EQ(Run(
                  PROGRESS_MODE_RUN,
                  [&](CDataDialog& dialog) { GetWindowRect(dialog.m_hWnd, &placed); }, nullptr),
              IDCANCEL);
    EXPECT_EQ(placed.left, 37);
    EXPECT_EQ(placed.top, 41);
}

TEST_F(ProgressDialogTest, ScreenshotShowsCaptionLabelsAndAnAdvancingAnimation)
{
    const std::wstring path = PlvFromUtf8(PLANIVO_BINARY_DIR "/progress_dialog.png");
    CDataDialog* shown = nullptr;
    COLORREF firstLook = 0;
    bool animationAdvanced = false, saved = false;
    g_MainThreadWork = [&] {
        RECT frame{};
        GetWindowRect(GetDlgItem(shown->m_hWnd, 1232), &frame);
        // The two corners are turned from screen into dialog client coordinates, the form in which
        // look() walks over the animation area.
        MapWindowPoints(nullptr, shown->m_hWnd, reinterpret_cast<LPPOINT>(&frame), 2);
        auto look = [&] {
            HBITMAP picture = PlvCaptureWindow(shown->m_hWnd);
            RECT window{}, client{};
            GetWindowRect(shown->m_hWnd, &window);
            POINT origin{0, 0};
            ClientToScreen(shown->m_hWnd, &origin);
            COLORREF sum = 0;
            // Every third pixel in both directions goes into an order-dependent sum whose overflow
            // wraps harmlessly. The picture starts at the window's corner, not the client area's:
            // with the window at 100 and the client origin at 108, client x 10 is picture x 18.
            for (int y = frame.top; y < frame.bottom; y += 3)
                for (int x = frame.left; x < frame.right; x += 3)
                    sum = sum * 31 + PlvBitmapPixel(picture, x + origin.x - window.left,
                                                    y + origin.y - window.top);
            // The look is repeated until the animation moves, so each capture must be freed here
            // or the handles would pile up.
            DeleteObject(picture);
            (void)client;
            return sum;
        };
        firstLook = look();
        MSG msg;
        animationAdvanced = WaitFor([&] {
            // The dialog's loop stands still while this handler runs, so the frame messages have
            // to be dispatched by hand. The filter leaves other messages, such as a close, in the
            // queue.
            while (PeekMessageW(&msg, shown->m_hWnd, WM_PROGRESS_NEXTFRAME, WM_PROGRESS_NEXTFRAME,
                                PM_REMOVE))
                DispatchMessageW(&msg);
            return look() != firstLook;
        });
        saved = PlvSaveWindowPng(shown->m_hWnd, path);
    };
    Run(
        PROGRESS_MODE_RUN,
        [&](CDataDialog& dialog) {
            shown = &dialog;
            WaitFor([&] {
                return ControlText(dialog.m_hWnd, kElapsedLabel).rfind(L"Elapsed time:", 0) == 0;
            });
            // A send keeps the worker busy until the pictures are taken, so the dialog does not
            // finish its work and close meanwhile.
            SendMessageW(m_Owner, WM_APP, 0, 0);
        },
        nullptr);
    EXPECT_TRUE(animationAdvanced);
    EXPECT_TRUE(saved);
}

}  // namespace
