#include "windows/winthread.h"

#include "windows/sysinfo.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

std::atomic<bool> g_fail{false};
std::mutex g_mutex;
std::map<pthread_t, int> g_priorities;

const HANDLE kCurrentThread = (HANDLE)(intptr_t)-2;

bool Valid(int priority)
{
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        return true;
    default:
        return false;
    }
}

pthread_t ThreadOf(HANDLE h)
{
    return h == kCurrentThread ? pthread_self() : (pthread_t)(uintptr_t)h;
}

BOOL Set(pthread_t t, int priority)
{
    if (g_fail) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!Valid(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Raising a priority needs privileges that a plug-in never has here; the request is kept
    // and the thread stays in the ordinary scheduling class, which is always allowed. The idle
    // priority is a lowering, which everyone may ask for: the thread then runs only on a core
    // that has nothing else to do.
    sched_param param{};
    param.sched_priority = 0;
    const int policy = priority == THREAD_PRIORITY_IDLE ? SCHED_IDLE : SCHED_OTHER;
    if (pthread_setschedparam(t, policy, &param) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(g_mutex);
    g_priorities[t] = priority;
    return TRUE;
}

int Get(pthread_t t)
{
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_priorities.find(t);
    return it == g_priorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
}

}  // namespace

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}
BOOL SetThreadPriority(HANDLE thread, int priority)
{
    return Set(ThreadOf(thread), priority);
}
int GetThreadPriority(HANDLE thread)
{
    return Get(ThreadOf(thread));
}
BOOL SetThreadPriority(unsigned long nativeThread, int priority)
{
    return Set((pthread_t)nativeThread, priority);
}
int GetThreadPriority(unsigned long nativeThread)
{
    return Get((pthread_t)nativeThread);
}
void PlvFailThreadPriorities(bool fail)
{
    g_fail = fail;
}
