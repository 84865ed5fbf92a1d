// Thread ids, thread priorities and their failure hook.
#include "windows/sysinfo.h"
#include "windows/winthread.h"

#include <gtest/gtest.h>

#include <boost/thread.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(ThreadIdTest, TwoLiveThreadsHaveTwoIdsAndEachKeepsItsOwn)
{
    const DWORD own = GetCurrentThreadId();
    // Starting from this thread's own id, a value that was not written would fail the comparison.
    DWORD other = own;
    // Joining at once makes the write to the captured variable visible before it is read.
    std::thread([&other] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, own);
    EXPECT_EQ(GetCurrentThreadId(), own);
}

TEST(ThreadPriorityTest, PrioritiesOfALiveThreadAreSetAndReadBack)
{
    // Keeps the worker alive while its handle is used, as priorities are asked of a running
    // thread.
    std::atomic<bool> stop{false};
    boost::thread worker([&] {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto handle = worker.native_handle();
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(handle, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_HIGHEST);
    // A refused value leaves the priority as it was, so HIGHEST is read again below.
    EXPECT_FALSE(SetThreadPriority(handle, 99));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_HIGHEST);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    // Must come before join, which would otherwise wait without end.
    stop = true;
    worker.join();
}

TEST(ThreadPriorityTest, TheHookMakesEveryRequestFail)
{
    PlvFailThreadPriorities(true);
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // The hook stays on until it is switched off, so leaving it set would make later priority
    // requests fail too.
    PlvFailThreadPriorities(false);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
}

}  // namespace
