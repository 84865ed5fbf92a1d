// Message queues of the threads: posting, sending across threads, retrieval with paint and timer
// messages generated on demand, dispatch and timers.
#include "windows/vclock.h"
#include "windows/winthread.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <unistd.h>
#include <atomic>
#include <chrono>

namespace plv::wnd {
namespace {

struct Registry {
    std::mutex m;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

Registry& Reg()
{
    static Registry* r = new Registry;  // outlives every thread's queue, even at process exit
    return *r;
}

std::atomic<DWORD> g_nextThreadId{1};
std::atomic<UINT_PTR> g_nextThreadTimerId{0x7F00};
thread_local DWORD t_threadId = 0;

// Hands the result to the waiting sender. The fields change under the sender's own queue lock,
// which SendMessageW holds when it tests done, so the wake-up can't fall between its test and its
// wait.
void Complete(const std::shared_ptr<SentMessage>& sm, LRESULT result)
{
    if (sm->notifyOnly || !sm->sender)
        return;
    {
        std::lock_guard<std::mutex> g(sm->sender->m);
        sm->result = result;
        sm->done = true;
        ++sm->sender->seq;
    }
    sm->sender->cv.notify_all();
}

// Ends a thread's queue: whoever still waits for an answer from this thread gets 0.
void Retire(const std::shared_ptr<ThreadQueue>& q)
{
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
        // Clearing alive and taking the pending messages under one lock leaves no gap: a sender
        // tests alive under the same lock, so its message is either in pending or turned away.
        std::lock_guard<std::mutex> g(q->m);
        q->alive = false;
        pending.swap(q->sent);
        q->timers.clear();
    }
    for (auto& sm : pending)
        Complete(sm, 0);
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().queues.erase(q->threadId);
}

// Windows die with the thread that made them, as on the platform. The process's first thread
// is left alone: at process exit the objects behind its windows may already be gone.
void DestroyWindowsOf(const std::shared_ptr<ThreadQueue>& q)
{
    if (GetCurrentThreadId() == static_cast<DWORD>(getpid()))
        return;
    // Gathers the topmost windows of this thread, including a child whose parent belongs to
    // another thread. They are destroyed after the manager's lock is released, since destruction
    // runs window procedures.
    std::vector<HWND> roots;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        std::vector<HWND> stack(TopLevel().begin(), TopLevel().end());
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            Window* w = Find(h);
            if (!w)
                continue;
            Window* parent = (w->style & WS_CHILD) ? Find(w->parent) : nullptr;
            if (w->queue == q && (!parent || parent->queue != q)) {
                roots.push_back(h);
                continue;
            }
            stack.insert(stack.end(), w->children.begin(), w->children.end());
        }
    }
    for (HWND h : roots)
        DestroyWindow(h);
}

struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    // Runs at thread exit. The windows go first, while the queue is still alive and registered;
    // Retire then turns new messages away and releases waiting senders.
    ~QueueHolder()
    {
        if (!queue)
            return;
        DestroyWindowsOf(queue);
        Retire(queue);
    }
};
thread_local QueueHolder t_holder;

bool InRange(UINT msg, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    return msg >= min && msg <= max;
}

// The manager's lock is held.
bool MatchesWindow(HWND msgHwnd, HWND filter)
{
    if (filter == nullptr)
        return true;
    // A filter of -1 selects only messages posted to the thread, which have no window.
    if (filter == (HWND)-1)
        return msgHwnd == nullptr;
    return msgHwnd == filter || IsChild(filter, msgHwnd);
}

POINT CursorNow()
{
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// A window of this thread that waits for WM_PAINT, parents before their children.
HWND FindPaintWindow(const std::shared_ptr<ThreadQueue>& q, HWND filter)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    // The stack is filled in reverse so that windows are popped in list order. A hidden window is
    // skipped with its whole subtree, so an invalid child gets no WM_PAINT while its parent is
    // hidden.
    std::vector<HWND> stack(TopLevel().rbegin(), TopLevel().rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (w->queue == q && w->invalid && (filter == nullptr || filter == h || IsChild(filter, h)))
            return h;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

// Common core of GetMessageW, PeekMessageW and WaitMessage. Each pass serves messages sent from
// other threads, then looks for a posted message, a pending quit, a window to paint and a due
// timer, in that order. With nothing found it returns false or, if wait is set, sleeps until the
// queue changes and starts over.
bool Retrieve(LPMSG out, HWND filter, UINT min, UINT max, UINT removeFlags, bool wait)
{
    auto q = CurrentQueue();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (;;) {
        ServeSentMessages(q);
        uint64_t seq;
        {
            // Read before the searches: anything that arrives during them changes q->seq, so the
            // wait below ends at once instead of sleeping through it.
            std::lock_guard<std::mutex> g(q->m);
            seq = q->seq;
        }
        // Posted messages first, in order. The manager's lock is always taken before a queue's.
        {
            std::lock_guard<std::recursive_mutex> gl(Lock());
            std::lock_guard<std::mutex> g(q->m);
            for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
                if (!InRange(it->message, min, max) || !MatchesWindow(it->hwnd, filter))
                    continue;
                *out = *it;
                if (remove)
                    q->posted.erase(it);
                q->last = *out;
                return true;
            }
            // Quit is a flag tested after the posted messages, so those that pass the filter are
            // delivered first. Only a call without a window filter can see it.
            if (q->quitPosted && InRange(WM_QUIT, min, max) && filter == nullptr) {
                *out = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, GetTickCount(), {}};
                if (remove)
                    q->quitPosted = false;
                return true;
            }
        }
        // WM_PAINT is not stored, and retrieving it leaves the window invalid even with PM_REMOVE.
        // It comes back until the flag is cleared, which DispatchMessageW does after the procedure
        // returns.
        if (InRange(WM_PAINT, min, max)) {
            if (HWND p = FindPaintWindow(q, filter)) {
                *out = MSG{p, WM_PAINT, 0, 0, GetTickCount(), CursorNow()};
                q->last = *out;
                return true;
            }
        }
        uint64_t now = PlvClockNow();
        uint64_t nextDue = UINT64_MAX;
        if (InRange(WM_TIMER, min, max)) {
            std::unique_lock<std::mutex> lk(q->m);
            TimerEntry* best = nullptr;
            for (auto& t : q->timers) {
                if (filter && filter != (HWND)-1 && t.hwnd != filter)
                    continue;
                if (filter == (HWND)-1 && t.hwnd)
                    continue;
                // The timer overdue the longest wins: with due times 40 and 90 at time 100, the
                // one due at 40 is taken and the other is left for a later call.
                if (t.due <= now && (!best || t.due < best->due))
                    best = &t;
                nextDue = std::min(nextDue, t.due);
            }
            if (best) {
                *out = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, (DWORD)now, {}};
                // The next tick counts from now, so late ticks merge: a timer of 100 ms due at 100
                // and retrieved at 350 fires once and is next due at 450. Without removal it stays
                // due.
                if (remove)
                    best->due = now + best->elapse;
                lk.unlock();
                out->pt = CursorNow();
                q->last = *out;
                return true;
            }
        }
        if (!wait)
            return false;
        std::unique_lock<std::mutex> lk(q->m);
        auto ready = [&] { return q->seq != seq || !q->sent.empty(); };
        // A deadline on the steady clock fits only a clock that runs in real time. With a virtual
        // clock, or no matching timer, the thread sleeps until q->seq moves or a message is sent
        // to it.
        if (nextDue != UINT64_MAX && !PlvClockIsVirtual()) {
            auto deadline = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(nextDue > now ? nextDue - now : 0);
            q->cv.wait_until(lk, deadline, ready);
        } else {
            q->cv.wait(lk, ready);
        }
    }
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (!t_holder.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = PlvCurrentThreadId();
        std::lock_guard<std::mutex> g(Reg().m);
        Reg().queues[q->threadId] = q;
        t_holder.queue = q;
    }
    return t_holder.queue;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId)
{
    std::lock_guard<std::mutex> g(Reg().m);
    auto it = Reg().queues.find(threadId);
    return it == Reg().queues.end() ? nullptr : it->second.lock();
}

// The counter rises under the lock, so a thread about to wait either sees the new value or is
// already waiting when it is notified.
void WakeQueue(const std::shared_ptr<ThreadQueue>& q)
{
    if (!q)
        return;
    {
        std::lock_guard<std::mutex> g(q->m);
        ++q->seq;
    }
    q->cv.notify_all();
}

void WakeAllQueues()
{
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        std::lock_guard<std::mutex> g(Reg().m);
        for (auto& [id, weak] : Reg().queues)
            if (auto q = weak.lock())
                all.push_back(q);
    }
    for (auto& q : all)
        WakeQueue(q);
}

LRESULT CallProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        // Only the look-up is done under the manager's lock. The procedure runs without it, so it
        // can wait for another thread that needs the lock.
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc ? proc(hWnd, msg, wParam, lParam) : 0;
}

// Runs the messages other threads sent here, oldest first, until none is left. The queue lock is
// free during each procedure, which may itself send and so re-enter this function; that is why
// servingSent is a count and not a flag.
bool ServeSentMessages(const std::shared_ptr<ThreadQueue>& q)
{
    bool served = false;
    for (;;) {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard<std::mutex> g(q->m);
            if (q->sent.empty())
                return served;
            sm = q->sent.front();
            q->sent.pop_front();
            ++q->servingSent;
        }
        LRESULT r = CallProc(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
        {
            std::lock_guard<std::mutex> g(q->m);
            --q->servingSent;
        }
        Complete(sm, r);
        served = true;
    }
}

// Drops the window's posted messages along with its timers. It has to run while Find still knows
// the window, because the queue is reached through it; otherwise nothing is removed.
void RemoveTimersOf(HWND hWnd)
{
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (Window* w = Find(hWnd))
            q = w->queue;
    }
    if (!q)
        return;
    std::lock_guard<std::mutex> g(q->m);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                   [&](const TimerEntry& t) { return t.hwnd == hWnd; }),
                    q->timers.end());
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(),
                                   [&](const MSG& m) { return m.hwnd == hWnd; }),
                    q->posted.end());
}

}  // namespace plv::wnd

using namespace plv::wnd;

DWORD PlvCurrentThreadId()
{
    if (!t_threadId)
        t_threadId = g_nextThreadId++;
    return t_threadId;
}

// Within one thread this is a plain call of the procedure. Across threads the caller blocks until
// ServeSentMessages on the target has run the message. The result is 0 if the window is unknown or
// the target thread has ended.
LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> target;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        target = w->queue;
    }
    auto me = CurrentQueue();
    if (target == me)
        return CallProc(hWnd, msg, wParam, lParam);
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hWnd;
    sm->msg = msg;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->sender = me;
    {
        std::lock_guard<std::mutex> g(target->m);
        if (!target->alive)
            return 0;
        target->sent.push_back(sm);
        ++target->seq;
    }
    target->cv.notify_all();
    std::unique_lock<std::mutex> lk(me->m);
    while (!sm->done) {
        // While waiting, the thread goes on answering messages sent to it. Otherwise, if A waits
        // for B and B's procedure sends back to A, both would be stuck.
        if (!me->sent.empty()) {
            lk.unlock();
            ServeSentMessages(me);
            lk.lock();
            continue;
        }
        me->cv.wait(lk);
    }
    return sm->result;
}

BOOL SendNotifyMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> target;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        target = w->queue;
    }
    // Within one thread the procedure has run by the time this returns. For another thread the
    // message is only queued, and its result is dropped.
    if (target == CurrentQueue()) {
        CallProc(hWnd, msg, wParam, lParam);
        return TRUE;
    }
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hWnd;
    sm->msg = msg;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->notifyOnly = true;
    {
        std::lock_guard<std::mutex> g(target->m);
        if (!target->alive)
            return FALSE;
        target->sent.push_back(sm);
        ++target->seq;
    }
    target->cv.notify_all();
    return TRUE;
}

BOOL PostMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == nullptr)
        return PostThreadMessageW(PlvCurrentThreadId(), msg, wParam, lParam);
    std::shared_ptr<ThreadQueue> target;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        // A window under destruction takes no more posted messages, though SendMessageW still
        // reaches it.
        if (!w || w->destroying)
            return FALSE;
        target = w->queue;
    }
    MSG m{hWnd, msg, wParam, lParam, GetTickCount(), {}};
    GetCursorPos(&m.pt);
    {
        std::lock_guard<std::mutex> g(target->m);
        if (!target->alive)
            return FALSE;
        target->posted.push_back(m);
        ++target->seq;
    }
    target->cv.notify_all();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto target = threadId == PlvCurrentThreadId() ? CurrentQueue() : QueueOf(threadId);
    if (!target)
        return FALSE;
    MSG m{nullptr, msg, wParam, lParam, GetTickCount(), {}};
    {
        std::lock_guard<std::mutex> g(target->m);
        if (!target->alive)
            return FALSE;
        target->posted.push_back(m);
        ++target->seq;
    }
    target->cv.notify_all();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    auto q = CurrentQueue();
    {
        std::lock_guard<std::mutex> g(q->m);
        // This is a flag and not a queued message, so two calls before retrieval give one WM_QUIT
        // with the later exit code.
        q->quitPosted = true;
        q->quitCode = exitCode;
        ++q->seq;
    }
    q->cv.notify_all();
}

BOOL GetMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax)
{
    Retrieve(msg, hWnd, filterMin, filterMax, PM_REMOVE, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    return Retrieve(msg, hWnd, filterMin, filterMax, removeFlags, false) ? TRUE : FALSE;
}

BOOL WaitMessage()
{
    MSG m;
    Retrieve(&m, nullptr, 0, 0, PM_NOREMOVE, true);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    UINT vk = (UINT)msg->wParam;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    wchar_t ch = 0;
    // Ctrl turns a letter into its control code: Ctrl+C gives 'C' - 'A' + 1 = 3. Without Ctrl,
    // Shift chooses between capital and small letter.
    if (vk >= 'A' && vk <= 'Z')
        ch = ctrl ? (wchar_t)(vk - 'A' + 1) : (wchar_t)(shift ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !ctrl)
        ch = (wchar_t)vk;
    else if (vk == VK_SPACE)
        ch = L' ';
    else if (vk == VK_RETURN)
        ch = L'\r';
    else if (vk == VK_BACK)
        ch = 8;
    else if (vk == VK_ESCAPE)
        ch = 27;
    else if (vk == VK_TAB)
        ch = L'\t';
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        ch = (wchar_t)(L'0' + (vk - VK_NUMPAD0));
    else if (vk == VK_SUBTRACT)
        ch = L'-';
    else if (vk == VK_ADD)
        ch = L'+';
    else if (vk == VK_DECIMAL)
        ch = L'.';
    else if (vk == VK_OEM_MINUS)
        ch = shift ? L'_' : L'-';
    else if (vk == VK_OEM_PLUS)
        ch = shift ? L'+' : L'=';
    else if (vk == VK_OEM_COMMA)
        ch = shift ? L'<' : L',';
    else if (vk == VK_OEM_PERIOD)
        ch = shift ? L'>' : L'.';
    if (!ch)
        return FALSE;
    PostMessageW(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    // Retrieve puts the timer's callback into lParam. Such a timer is called directly, and the
    // window procedure does not see the message.
    if (msg->message == WM_TIMER && msg->lParam) {
        ((TIMERPROC)msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd || !IsWindow(msg->hwnd))
        return 0;
    LRESULT r = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that ignored WM_PAINT must not receive it forever.
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (Window* w = Find(msg->hwnd)) {
            w->invalid = false;
            w->eraseNeeded = false;
        }
    }
    return r;
}

// True while a message from another thread is being served. A SendMessageW within the same thread
// calls the procedure directly and isn't counted.
BOOL InSendMessage()
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    return q->servingSent > 0;
}

DWORD GetMessagePos()
{
    const MSG& m = CurrentQueue()->last;
    // x goes into the low word and y into the high one: (100, 50) gives 50 * 65536 + 100 =
    // 3276900.
    return (DWORD)MAKELONG((short)m.pt.x, (short)m.pt.y);
}

LONG GetMessageTime()
{
    return (LONG)CurrentQueue()->last.time;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (hWnd) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hWnd);
        if (!w || w->queue != q)
            return 0;
    }
    // Short periods are raised to 10: at time 1000 an elapse of 0 gives a due time of 1010.
    if (elapse < 10)
        elapse = 10;
    uint64_t due = PlvClockNow() + elapse;
    std::lock_guard<std::mutex> g(q->m);
    for (auto& t : q->timers) {
        // Setting an existing window timer again restarts it in place with the new period and
        // callback, so there is one entry per window and id.
        if (t.hwnd == hWnd && hWnd != nullptr && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            ++q->seq;
            q->cv.notify_all();
            return id ? id : 1;
        }
        if (!hWnd && !t.hwnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            return id;
        }
    }
    // Without a window, the caller's id counts only if it names an existing timer of this thread,
    // handled above. A new timer gets its number from a counter shared by all threads.
    if (!hWnd)
        id = g_nextThreadTimerId++;
    q->timers.push_back(TimerEntry{hWnd, id, elapse, proc, due});
    ++q->seq;
    q->cv.notify_all();
    // 0 means failure, so a window timer with id 0 reports 1, while its entry and its WM_TIMER
    // messages keep 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id)
{
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (hWnd) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        // A window's timers live in the queue of its own thread, whichever thread calls. Retrieve
        // makes WM_TIMER on demand, so no stored ticks have to be taken out.
        if (Window* w = Find(hWnd))
            q = w->queue;
    }
    std::lock_guard<std::mutex> g(q->m);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const TimerEntry& t) { return t.hwnd == hWnd && t.id == id; });
    if (it == q->timers.end())
        return FALSE;
    q->timers.erase(it);
    return TRUE;
}
