// Windows, message order, queues across threads and timers on the virtual clock.
#include "windows/vclock.h"
#include "windows/wndapi.h"
#include "windows/wndinput.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace wintest;

namespace {

class MessageTest : public ::testing::Test {
protected:
    // The recorder is set before a test creates its windows, so that creation messages are logged
    // as well.
    void SetUp() override
    {
        RegisterRecorderClass();
        Recorder::Current() = &rec;
    }
    void TearDown() override
    {
        // Messages left over are delivered while the recorder is still in place, so they do not
        // spill into the next test. The clock goes back to real time even after a test that failed
        // halfway.
        Pump();
        Recorder::Current() = nullptr;
        PlvUseRealClock();
    }
    // The geometry and mouse tests calculate with this place and size: left 10, top 20, 300 wide,
    // 200 high.
    HWND Top(DWORD style = WS_OVERLAPPEDWINDOW)
    {
        return CreateWindowExW(0, L"PlvTestRecorder", L"top", style, 10, 20, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    }
    // For a child window the menu parameter carries the control id, hence the cast. x and y are in
    // the parent's client area.
    HWND Child(HWND parent, int id, int x = 0, int y = 0)
    {
        return CreateWindowExW(0, L"PlvTestRecorder", L"child", WS_CHILD | WS_VISIBLE, x, y, 50, 40,
                               parent, (HMENU)(INT_PTR)id, nullptr, nullptr);
    }
    Recorder rec;
};

TEST_F(MessageTest, CreationAndDestructionFollowThePlatformOrder)
{
    HWND top = Top();
    HWND child = Child(top, 7);
    HWND grandchild = Child(child, 8);
    EXPECT_EQ(rec.MessagesOf(top, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetDlgItem(top, 7), child);
    EXPECT_EQ(GetDlgCtrlID(grandchild), 8);
    // Creation is checked by now; clearing leaves just what the destruction of the whole tree
    // sends.
    rec.log.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& e : rec.log)
        if (e.second == WM_DESTROY || e.second == WM_NCDESTROY)
            order.push_back(e);
    // WM_DESTROY from the top down, WM_NCDESTROY from the bottom up.
    std::vector<std::pair<HWND, UINT>> expected{
        {top, WM_DESTROY},          {child, WM_DESTROY},   {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(MessageTest, SentMessagesRunAtOncePostedOnesInOrder)
{
    HWND top = Top();
    rec.log.clear();
    PostMessageW(top, WM_USER + 1, 0, 0);
    PostMessageW(top, WM_USER + 2, 0, 0);
    SendMessageW(top, WM_USER + 3, 0, 0);
    // Nothing has pumped yet, so the two posted messages are still queued, although they were
    // posted before the send.
    EXPECT_EQ(rec.MessagesOf(top, {WM_USER + 1, WM_USER + 2, WM_USER + 3}),
              (std::vector<UINT>{WM_USER + 3}));
    Pump();
    EXPECT_EQ(rec.MessagesOf(top, {WM_USER + 1, WM_USER + 2, WM_USER + 3}),
              (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
    DestroyWindow(top);
}

TEST_F(MessageTest, MessagesForADestroyedWindowAreDropped)
{
    HWND top = Top();
    PostMessageW(top, WM_USER + 9, 0, 0);
    // The posted message is still in the queue at this point. The log is cleared after the
    // destruction messages, so anything the pump delivers would show.
    DestroyWindow(top);
    rec.log.clear();
    Pump();
    EXPECT_TRUE(rec.log.empty());
    EXPECT_FALSE(PostMessageW(top, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(top, WM_USER, 0, 0), 0);
}

TEST_F(MessageTest, PaintComesAfterPostedMessagesAndOnlyOnce)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Takes the first paint of the new window out of the way, so the paint seen later comes from
    // the two calls below.
    Pump();
    rec.log.clear();
    // Both invalidations merge into one update region and give a single WM_PAINT. The TRUE asks
    // for the background to be erased, which happens while that paint is handled, so WM_ERASEBKGND
    // is logged after it.
    InvalidateRect(top, nullptr, TRUE);
    InvalidateRect(top, nullptr, TRUE);
    PostMessageW(top, WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(rec.MessagesOf(top, {WM_USER, WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_USER, WM_PAINT, WM_ERASEBKGND}));
    DestroyWindow(top);
}

// Worker threads post to a window of the main thread while it pumps; nothing is lost and each
// thread's messages keep their order.
TEST_F(MessageTest, PostMessageFromManyThreadsKeepsEveryMessageInOrder)
{
    Recorder::Current() = nullptr;
    // Static because the window procedure has no captures; cleared for the case that the test runs
    // twice in one process. It needs no lock: the procedure runs on the thread that created the
    // window, the main one.
    static std::map<int, std::vector<int>> received;
    received.clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = L"PlvTestCollector";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP)
            received[(int)w].push_back((int)l);
        return DefWindowProcW(h, m, w, l);
    };
    RegisterClassExW(&wc);
    HWND target = CreateWindowExW(0, L"PlvTestCollector", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    const int threads = 4, each = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([=] {
            for (int i = 0; i < each; ++i)
                PostMessageW(target, WM_APP, t, i);
        });
    // The workers are joined before the loop below starts, so all 4 * 500 = 2000 messages are
    // queued by then and the queue must hold them all.
    for (auto& w : workers)
        w.join();
    // Posted after the join, this marker stands behind every worker's message. The loop ends when
    // it arrives and does not dispatch it.
    PostMessageW(target, WM_APP + 1, 0, 0);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) && m.message != WM_APP + 1)
        DispatchMessageW(&m);
    ASSERT_EQ((int)received.size(), threads);
    for (auto& [t, values] : received) {
        ASSERT_EQ((int)values.size(), each);
        // Value i at index i shows at once that nothing is missing, doubled or out of order.
        for (int i = 0; i < each; ++i)
            EXPECT_EQ(values[i], i);
    }
    DestroyWindow(target);
}

// A worker sends to the main thread's window and the main thread, while handling that, sends
// to a window of the worker: both answers arrive, nothing deadlocks.
TEST_F(MessageTest, SendMessageAcrossThreadsBothWaysDoesNotDeadlock)
{
    Recorder::Current() = nullptr;
    // Both are statics because the window procedure below has no captures and serves the windows
    // of both threads.
    static HWND workerWindow = nullptr;
    static std::atomic<DWORD> mainThread{0};
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = L"PlvTestEcho";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP) {
            // On the main thread: ask the worker's window, which is busy waiting for us.
            EXPECT_EQ(PlvCurrentThreadId(), mainThread.load());
            // The worker is blocked in its own SendMessage and must still serve this one. With 21
            // sent, its window answers 42 and the result is 142.
            return 100 + SendMessageW(workerWindow, WM_APP + 1, w, 0);
        }
        if (m == WM_APP + 1)
            return (LRESULT)w * 2;
        return DefWindowProcW(h, m, w, l);
    };
    RegisterClassExW(&wc);
    // Stored before the worker starts, as the procedure compares against it during the worker's
    // send.
    mainThread = PlvCurrentThreadId();
    HWND mainWindow = CreateWindowExW(0, L"PlvTestEcho", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, nullptr, nullptr);
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Created on the worker, so the window belongs to that thread and its messages are handled
        // there. For the same reason the worker destroys it too.
        workerWindow = CreateWindowExW(0, L"PlvTestEcho", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, nullptr, nullptr);
        answer = SendMessageW(mainWindow, WM_APP, 21, 0);
        DestroyWindow(workerWindow);
        // The flag is set before the wake-up message. The other way round, the main thread could
        // take WM_NULL, still see false and wait in GetMessage for good.
        done = true;
        PostMessageW(mainWindow, WM_NULL, 0, 0);
    });
    MSG m;
    // GetMessageW also runs the worker's sent message while it waits; that one is not returned to
    // the loop.
    while (!done && GetMessageW(&m, nullptr, 0, 0))
        DispatchMessageW(&m);
    worker.join();
    EXPECT_EQ(answer.load(), 142);
    DestroyWindow(mainWindow);
}

// A worker that shows a box over a window of the main thread disables, moves and shows windows
// while the main thread does not pump (it waits for the worker): none of this may wait for the
// main thread. The main thread learns of the changes when it pumps again.
TEST_F(MessageTest, StateChangesFromAWorkerNeverWaitForABusyOwner)
{
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    rec.log.clear();
    std::thread worker([owner] {
        EnableWindow(owner, FALSE);
        SetWindowPos(owner, nullptr, 40, 50, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(owner, SW_HIDE);
        ShowWindow(owner, SW_SHOWNA);
        RECT r;
        GetWindowRect(owner, &r);
        // The text itself is not checked. The call is here because reading it must not wait for
        // the owner either.
        wchar_t text[16];
        GetWindowTextW(owner, text, 16);
        EnableWindow(owner, TRUE);
    });
    worker.join();  // the main thread serves nothing while it waits here
    RECT r;
    // Position, size and flags are already the new ones before the main thread has pumped; the
    // notices follow with the pump below.
    GetWindowRect(owner, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowVisible(owner));
    Pump();
    // One notice for disabling and one for enabling: they are not merged, although the window ends
    // up enabled as it began. The size changed once, from 300 by 200 to 320 by 240, and hiding and
    // showing adds no second WM_SIZE.
    EXPECT_EQ(rec.MessagesOf(owner, {WM_ENABLE}), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
    EXPECT_EQ(rec.MessagesOf(owner, {WM_SIZE}), std::vector<UINT>{WM_SIZE});
    DestroyWindow(owner);
}

TEST_F(MessageTest, WindowsEndWithTheirThreadAndSendsToThemReturnAtOnce)
{
    // Written by the thread and read after the join. The thread ends without destroying its
    // window, so the cleanup is left to the platform.
    HWND orphan = nullptr;
    std::thread t([&] {
        orphan = CreateWindowExW(0, L"PlvTestRecorder", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    });
    t.join();
    EXPECT_FALSE(IsWindow(orphan));  // gone with its thread
    EXPECT_EQ(SendMessageW(orphan, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(orphan, WM_USER, 0, 0));
}

TEST_F(MessageTest, TimersFireOnTheVirtualClockAndDoNotPileUp)
{
    // The clock is switched before the timers are set, so their periods count from 1000: the
    // window's timer is due at 1050, the thread's at 1100.
    PlvUseVirtualClock(1000);
    HWND top = Top();
    static std::vector<UINT_PTR> procTicks;
    procTicks.clear();
    ASSERT_EQ(SetTimer(top, 25, 50, nullptr), 25u);
    // Without a window the id passed in is ignored and a new one is returned. The callback must
    // receive that same id, which it notes in a static as it has no captures.
    UINT_PTR threadTimer =
        SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) { procTicks.push_back(id); });
    ASSERT_NE(threadTimer, 0u);
    auto timerCount = [&] {
        int n = 0;
        for (auto& [h, m] : rec.log)
            if (h == top && m == WM_TIMER)
                ++n;
        return n;
    };
    rec.log.clear();
    // At 1049 nothing is due; one more millisecond brings the first tick of the 50 ms timer, while
    // the 100 ms timer has to wait.
    PlvAdvanceClock(49);
    Pump();
    EXPECT_EQ(timerCount(), 0);
    PlvAdvanceClock(1);
    Pump();
    EXPECT_EQ(timerCount(), 1);
    EXPECT_TRUE(procTicks.empty());
    // A long gap gives one tick, not one per period missed.
    PlvAdvanceClock(500);
    Pump();
    EXPECT_EQ(timerCount(), 2);
    EXPECT_EQ(procTicks, std::vector<UINT_PTR>{threadTimer});
    // The second call finds no timer any more and fails.
    EXPECT_TRUE(KillTimer(top, 25));
    EXPECT_FALSE(KillTimer(top, 25));
    KillTimer(nullptr, threadTimer);
    PlvAdvanceClock(1000);
    Pump();
    EXPECT_EQ(timerCount(), 2);
    EXPECT_EQ(procTicks.size(), 1u);
    // 1000 at the start, then 49 + 1 + 500 + 1000.
    EXPECT_EQ(GetTickCount(), 2550u);
    DestroyWindow(top);
}

TEST_F(MessageTest, GetMessageWakesForATimerWhenTheVirtualClockMoves)
{
    PlvUseVirtualClock(0);
    HWND top = Top();
    SetTimer(top, 1, 30, nullptr);
    // Virtual time does not pass by itself, so the main thread would wait for ever without this
    // one. It stops at 30, when the tick is due; the count of steps is just a limit.
    std::thread clock([] {
        // Advances until the main thread has taken its tick; the loop ends when it quits.
        for (int i = 0; i < 100000 && PlvClockNow() < 30; ++i)
            PlvAdvanceClock(1);
    });
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    EXPECT_EQ(m.wParam, 1u);
    clock.join();
    DestroyWindow(top);
}

TEST_F(MessageTest, FocusMovesWithNoticesAndSkipsDisabledWindows)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = Child(top, 1);
    HWND b = Child(top, 2);
    SetFocus(a);
    rec.log.clear();
    // SetFocus answers the window that had the focus before. For a disabled window it answers null
    // and leaves the focus where it is, as seen with the first child below.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(rec.MessagesOf(a, {WM_KILLFOCUS}), std::vector<UINT>{WM_KILLFOCUS});
    EXPECT_EQ(rec.MessagesOf(b, {WM_SETFOCUS}), std::vector<UINT>{WM_SETFOCUS});
    EnableWindow(a, FALSE);
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(GetFocus(), b);
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);  // a window that is disabled loses the focus
    DestroyWindow(top);
}

TEST_F(MessageTest, SubclassingChainsToThePreviousProcedure)
{
    HWND top = Top();
    static WNDPROC previous = nullptr;
    static int seen = 0;
    seen = 0;
    // The lambda is first converted to a procedure pointer, as it cannot be cast to an integer
    // directly. The call returns the procedure it replaces, which the lambda needs for each
    // message it passes on.
    previous = (WNDPROC)SetWindowLongPtrW(
        top, GWLP_WNDPROC, (LONG_PTR)(WNDPROC)[](HWND h, UINT m, WPARAM w, LPARAM l)->LRESULT {
            if (m == WM_USER + 5) {
                ++seen;
                return 5 + CallWindowProcW(previous, h, m, w, l);
            }
            return CallWindowProcW(previous, h, m, w, l);
        });
    ASSERT_EQ(previous, (WNDPROC)Recorder::Proc);
    rec.log.clear();
    // The recorder's procedure answers 0 and the subclass adds 5. The log below shows that the
    // message did get through to the recorder.
    EXPECT_EQ(SendMessageW(top, WM_USER + 5, 0, 0), 5);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(rec.MessagesOf(top, {WM_USER + 5}), std::vector<UINT>{WM_USER + 5});
    DestroyWindow(top);
}

TEST_F(MessageTest, GeometryMapsBetweenClientAndScreen)
{
    HWND top = Top(WS_POPUP | WS_BORDER);
    HWND child = Child(top, 3, 5, 6);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr.left, 10);
    EXPECT_EQ(wr.top, 20);
    // 300 - 2 and 200 - 2.
    EXPECT_EQ(cr.right, 298);  // one pixel of border on each side
    EXPECT_EQ(cr.bottom, 198);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // Window position, plus the border, plus the child's place in the client area: 16 and 27 on
    // the screen.
    EXPECT_EQ(p.x, 10 + 1 + 5);
    EXPECT_EQ(p.y, 20 + 1 + 6);
    RECT r{0, 0, 10, 10};
    // A rectangle is mapped as two points, hence the count of 2.
    MapWindowPoints(child, top, (LPPOINT)&r, 2);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    // WindowFromPoint passes over hidden windows, and this one was created without WS_VISIBLE. The
    // child covers 16 to 66 by 27 to 67, so (17, 28) is just inside it and (100, 100) is over the
    // parent.
    ShowWindow(top, SW_SHOW);
    EXPECT_EQ(WindowFromPoint(POINT{17, 28}), child);
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), top);
    DestroyWindow(top);
}

TEST_F(MessageTest, SimulatedMouseReachesTheWindowUnderTheCursorOrTheCapture)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    HWND child = Child(top, 1, 10, 10);
    Pump();
    rec.log.clear();
    // Without a border the child starts at (20, 30) on the screen, so (25, 35) is inside it. The
    // move to (200, 150) leaves the child but stays over the parent.
    PlvMouseButton(WM_LBUTTONDOWN, POINT{10 + 15, 20 + 15});
    PlvMoveCursor(POINT{200, 150});
    Pump();
    EXPECT_EQ(rec.MessagesOf(child, {WM_LBUTTONDOWN, WM_MOUSEMOVE}),
              std::vector<UINT>{WM_LBUTTONDOWN});
    EXPECT_EQ(rec.MessagesOf(top, {WM_MOUSEMOVE}), std::vector<UINT>{WM_MOUSEMOVE});
    // From here the child gets mouse input wherever the cursor is. Pressing the button earlier did
    // not do that by itself, as the move went to the parent.
    SetCapture(child);
    rec.log.clear();
    PlvMouseButton(WM_LBUTTONUP, POINT{200, 150});
    Pump();
    EXPECT_EQ(rec.MessagesOf(child, {WM_LBUTTONUP}), std::vector<UINT>{WM_LBUTTONUP});
    ReleaseCapture();
    DestroyWindow(top);
}

}  // namespace
