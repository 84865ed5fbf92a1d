/*
 * Answers system queries from the POSIX and C++ runtimes where they have an answer, and with fixed
 * values otherwise. The page size and processor count are read live, while the address range,
 * allocation granularity and Windows version are constants. GetNativeSystemInfo returns the same
 * data as GetSystemInfo. A rejected version query stores its code through SetLastError, and
 * GetLastError returns it on the same thread only.
 */
#include "windows/sysinfo.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {
thread_local DWORD t_lastError = 0;
}

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    if (!lpSystemInfo)
        return;
    std::memset(lpSystemInfo, 0, sizeof *lpSystemInfo);
#if defined(__aarch64__)
    lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
    lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
#endif
    const long page = sysconf(_SC_PAGESIZE);
    lpSystemInfo->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
    unsigned n = std::thread::hardware_concurrency();
    if (n == 0)
        n = 1;
    lpSystemInfo->dwNumberOfProcessors = n;
    // Sets one bit per processor, so 4 give 0xF. Shifting by the full width is undefined in C++,
    // so 64 or more take the all-ones value.
    lpSystemInfo->dwActiveProcessorMask =
        n >= sizeof(DWORD_PTR) * 8 ? ~DWORD_PTR(0) : ((DWORD_PTR(1) << n) - 1);
    lpSystemInfo->dwProcessorType = 8664;
    lpSystemInfo->dwAllocationGranularity = 65536;
    lpSystemInfo->wProcessorLevel = 6;
}

void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    GetSystemInfo(lpSystemInfo);
}

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation)
{
    if (!lpVersionInformation ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(87);  // ERROR_INVALID_PARAMETER
        return FALSE;
    }
    // Clears the size field too, so it is written again below.
    std::memset(lpVersionInformation, 0, sizeof *lpVersionInformation);
    lpVersionInformation->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    lpVersionInformation->dwMajorVersion = 6;
    lpVersionInformation->dwMinorVersion = 2;
    lpVersionInformation->dwBuildNumber = 9200;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}
