// Threads: the calling thread's id, and priorities. The platform's priorities map onto the calls
// that this system allows an ordinary process (every request succeeds for a live thread and is
// remembered, so GetThreadPriority answers what was set; the idle priority puts the thread into
// the system's idle class, which only ever lowers it); a test hook makes them fail, so that
// the code that reports a priority that cannot be set can be exercised.
#pragma once

#include "windows/wndtypes.h"

// The system's id of the calling thread: unique among the process's live threads.
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// The native handle of a std::thread or boost::thread here.
BOOL SetThreadPriority(unsigned long nativeThread, int priority);
int GetThreadPriority(unsigned long nativeThread);

// While set, every SetThreadPriority fails with ERROR_ACCESS_DENIED.
void PlvFailThreadPriorities(bool fail);
