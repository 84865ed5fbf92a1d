/*
 * Exercises the queue that destroys objects on a background thread, and the rule that decides when
 * an interrupted calculation leaves its data to that queue. Test items write to a shared log from
 * their destructors, which shows when, in what order and on which thread they were freed. A gate
 * item can block the thread, so pending counts are exact and not a matter of timing. The last
 * tests combine the cancel flag with a thrown exception: a list guard hands its elements over when
 * both are present, and otherwise frees them itself. Each gate has to be opened for a join to
 * return.
 */
#include "engine/elementlist.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"
#include "shell/releasethread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Notes which thread freed it and in what order; the log outlives every item.
struct FreeLog {
    // Guards both vectors, since destructors on the release thread may write while a test reads.
    // Reads made after a join need no lock.
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

// The item keeps a reference to the log, so a test must join before its log goes out of scope.
class LoggedItem : public ReleaseItem {
public:
    LoggedItem(FreeLog& log, int id) : m_Log(log), m_Id(id) {}
    ~LoggedItem() override
    {
        std::lock_guard<std::mutex> lock(m_Log.mutex);
        m_Log.order.push_back(m_Id);
        m_Log.threads.push_back(std::this_thread::get_id());
    }

private:
    FreeLog& m_Log;
    int m_Id;
};

// Holds the release thread until the test lets it go, so that what is handed over after it is
// certainly still pending.
class GateItem : public ReleaseItem {
public:
    explicit GateItem(std::shared_future<void> open) : m_Open(std::move(open)) {}
    // Blocks whichever thread destroys the item until the promise is fulfilled. Queued first, it
    // holds back everything behind it.
    ~GateItem() override { m_Open.wait(); }

private:
    std::shared_future<void> m_Open;
};

class ReleaseThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drains whatever an earlier test left queued, so that the pending counts start from zero.
        JoinReleaseThread();
        g_CancelFlag = false;
    }
    void TearDown() override
    {
        g_CancelFlag = false;
        JoinReleaseThread();
    }
};

TEST_F(ReleaseThreadTest, FreesEveryItemOnceInTheOrderHandedAndOffTheCallersThread)
{
    FreeLog log;
    for (int round = 0; round < 3; ++round) {
        // Each round starts a thread anew: the one before ended when its queue ran dry.
        for (int i = 0; i < 50; ++i)
            ReleaseInBackground(std::unique_ptr<ReleaseItem>(new LoggedItem(log, round * 50 + i)));
        JoinReleaseThread();
        EXPECT_EQ(PendingReleaseCount(), 0u);
    }
    ASSERT_EQ(log.order.size(), 150u);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(log.order[i], i);
    for (const std::thread::id& id : log.threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(ReleaseThreadTest, ItemsFromSeveralThreadsAreAllFreedByTheJoin)
{
    // The senders interleave freely, so no order is expected, just the total of 4 * 200 items.
    FreeLog log;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                ReleaseInBackground(std::unique_ptr<ReleaseItem>(new LoggedItem(log, t)));
        });
    for (std::thread& sender : senders)
        sender.join();
    JoinReleaseThread();
    EXPECT_EQ(log.order.size(), 800u);
    EXPECT_EQ(PendingReleaseCount(), 0u);
}

TEST_F(ReleaseThreadTest, AJoinWaitsForWhatIsStillPending)
{
    std::promise<void> open;
    ReleaseInBackground(std::unique_ptr<ReleaseItem>(new GateItem(open.get_future().share())));
    FreeLog log;
    ReleaseInBackground(std::unique_ptr<ReleaseItem>(new LoggedItem(log, 1)));
    std::vector<int> value{1, 2, 3};
    ReleaseContentsInBackground(value);
    // The contents were moved out at the call, although the gate is still closed and nothing has
    // been freed.
    EXPECT_TRUE(value.empty());
    // Contents with a freeing of their own: what the vector points to goes on the thread too.
    std::vector<LoggedItem*> owned{new LoggedItem(log, 2), new LoggedItem(log, 3)};
    ReleaseContentsInBackground(owned, [](std::vector<LoggedItem*>& items) {
        for (LoggedItem* item : items)
            delete item;
    });
    EXPECT_TRUE(owned.empty());
    // The gate, whose destructor may already be running, still counts; with it come item 1, the
    // int vector and the pointer vector as one entry.
    EXPECT_EQ(PendingReleaseCount(), 4u);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_TRUE(log.order.empty());
    }
    // The join below blocks the test's own thread, so another one has to open the gate. The delay
    // gives the join time to start waiting first.
    std::thread opener([&open] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        open.set_value();
    });
    JoinReleaseThread();
    opener.join();
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PendingReleaseCount(), 0u);
}

// Tells, from its destructor, whether a cancel was unwinding it.
struct UnwindWitness {
    // A reference, because the answer has to outlive the witness that writes it while being
    // destroyed.
    bool& seen;
    ~UnwindWitness() { seen = IsCancelUnwinding(); }
};

TEST_F(ReleaseThreadTest, ACancelUnwindsOnlyWithTheFlagSetAndAnExceptionInFlight)
{
    struct Case {
        const char* name;
        bool flag;
        bool thrown;
        bool unwinding;
    } cases[] = {
        {"cancel raised", true, true, true},
        {"flag set, scope left normally", true, false, false},
        {"other failure, flag clear", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_CancelFlag = c.flag;
        // Starts as the opposite of what is expected, so a destructor that never wrote its answer
        // would fail the case.
        bool seen = !c.unwinding;
        try {
            UnwindWitness witness{seen};
            // The same exception serves for the flag-clear case: what matters there is that
            // something is in flight while the flag is not set.
            if (c.thrown)
                ThrowCancel();
        } catch (const mrv_exception&) {
            EXPECT_FALSE(IsCancelUnwinding()) << "a caught cancel no longer unwinds";
        }
        EXPECT_EQ(seen, c.unwinding);
    }
}

TEST_F(ReleaseThreadTest, AnElementListGuardLeavesItsElementsToTheReleaseThreadOnACancel)
{
    std::promise<void> open;
    ReleaseInBackground(std::unique_ptr<ReleaseItem>(new GateItem(open.get_future().share())));
    ElementList cancelled;
    ElementList finished;
    for (int i = 0; i < 3; ++i) {
        cancelled.push_back(new CMrvElement(AcGePoint2d(i, 0.0)));
        finished.push_back(new CMrvElement(AcGePoint2d(0.0, i)));
    }
    g_CancelFlag = true;
    try {
        ElementListGuard guard(cancelled);
        // Throws because the flag is set, so the guard's destructor runs during unwinding and
        // hands the list over.
        ThrowIfCancelled();
    } catch (const mrv_exception& e) {
        EXPECT_TRUE(IsCancel(e));
    }
    EXPECT_TRUE(cancelled.empty());
    // The three elements travel as a single entry, so the count rises by one and not by three.
    EXPECT_EQ(PendingReleaseCount(), 2u) << "the gate and the cancelled list";
    {
        // Left normally, even with the flag set, the guard frees at once.
        ElementListGuard guard(finished);
    }
    EXPECT_TRUE(finished.empty());
    // The count has not moved, so the finished elements were deleted on this thread although the
    // gate is still closed.
    EXPECT_EQ(PendingReleaseCount(), 2u);
    // Must come before the join, which would otherwise wait for ever on the gate.
    open.set_value();
    JoinReleaseThread();
    EXPECT_EQ(PendingReleaseCount(), 0u);
}

}  // namespace
