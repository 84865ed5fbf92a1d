/*
 * Supplies the milliseconds behind both tick counts, from the steady clock or from a counter moved
 * by hand, and wakes the message queues on each change so that waits are reckoned afresh.
 */
#include "windows/vclock.h"

#include "windows/wndinternal.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNow{0};

uint64_t RealNow()
{
    static const auto start = std::chrono::steady_clock::now();
    return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

uint64_t PlvClockNow()
{
    return g_virtual ? g_virtualNow.load() : RealNow();
}

void PlvUseVirtualClock(uint64_t startMs)
{
    // Stored before the flag, so a reader that sees the virtual clock also sees its start time.
    g_virtualNow = startMs;
    g_virtual = true;
    plv::wnd::WakeAllQueues();
}

void PlvUseRealClock()
{
    g_virtual = false;
    plv::wnd::WakeAllQueues();
}

bool PlvClockIsVirtual()
{
    return g_virtual;
}

void PlvAdvanceClock(uint64_t ms)
{
    if (!g_virtual)
        return;
    g_virtualNow += ms;
    plv::wnd::WakeAllQueues();
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits, so it wraps to zero after about 49.7 days.
    return (DWORD)PlvClockNow();
}
ULONGLONG GetTickCount64()
{
    return PlvClockNow();
}
