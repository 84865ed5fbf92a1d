#include "shell/releasethread.h"

#include "run/runflags.h"

#include "windows/winthread.h"

#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// The queue and its one thread. The thread ends as soon as the queue is empty, so that no
// thread lingers between runs; the next hand-over starts another.
class ReleaseQueue {
public:
    ReleaseQueue() = default;
    ReleaseQueue(const ReleaseQueue&) = delete;
    ReleaseQueue& operator=(const ReleaseQueue&) = delete;
    // A thread still running at the program's end would free into a heap being torn down.
    ~ReleaseQueue() { Join(); }

    void Hand(std::unique_ptr<ReleaseItem> item) noexcept
    {
        std::thread ended;
        std::deque<std::unique_ptr<ReleaseItem>> unhanded;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            try {
                m_Items.push_back(std::move(item));
                if (!m_Running) {
                    std::thread started([this] { Drain(); });
                    // The thread before has left its loop: joining it costs nothing.
                    ended = std::move(m_Thread);
                    m_Thread = std::move(started);
                    m_Running = true;
                }
            } catch (...) {
                // No room in the queue or no thread: what waits is freed on this thread.
                unhanded.swap(m_Items);
            }
        }
        if (ended.joinable())
            ended.join();
        FreeHere(std::move(item));
        for (std::unique_ptr<ReleaseItem>& left : unhanded)
            FreeHere(std::move(left));
    }

    void Join() noexcept
    {
        for (;;) {
            std::thread running;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (!m_Thread.joinable() || m_Thread.get_id() == std::this_thread::get_id())
                    return;
                running = std::move(m_Thread);
            }
            running.join();
        }
    }

    std::size_t Pending()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Items.size() + m_Freeing;
    }

private:
    void Drain() noexcept
    {
        // Freeing waits for no one: it takes only what the run and the user leave of a core.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (!m_Items.empty()) {
            std::unique_ptr<ReleaseItem> item = std::move(m_Items.front());
            m_Items.pop_front();
            m_Freeing = 1;
            lock.unlock();
            FreeHere(std::move(item));
            lock.lock();
            m_Freeing = 0;
        }
        m_Running = false;
    }

    static void FreeHere(std::unique_ptr<ReleaseItem> item) noexcept
    {
        try {
            item.reset();
        } catch (...) {
            // A destructor that throws has lost its object either way; the thread goes on.
        }
    }

    std::mutex m_Mutex;
    std::deque<std::unique_ptr<ReleaseItem>> m_Items;
    std::thread m_Thread;
    bool m_Running = false;
    std::size_t m_Freeing = 0;
};

ReleaseQueue& Queue()
{
    static ReleaseQueue queue;
    return queue;
}

}  // namespace

void ReleaseInBackground(std::unique_ptr<ReleaseItem> item) noexcept
{
    if (item)
        Queue().Hand(std::move(item));
}

void JoinReleaseThread() noexcept
{
    Queue().Join();
}

std::size_t PendingReleaseCount() noexcept
{
    try {
        return Queue().Pending();
    } catch (...) {
        return 0;
    }
}

bool IsCancelUnwinding() noexcept
{
    return g_CancelFlag.load(std::memory_order_relaxed) && std::uncaught_exceptions() > 0;
}
