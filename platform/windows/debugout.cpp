/*
 * Collects debug strings, wide or narrow, as lines in memory and, once a path is set, in a UTF-8
 * file as well. Both output functions skip null text and meet in append, which trims, stores and
 * writes. The functions that set the path, read the text and clear it take the same mutex as
 * append, so threads can mix these calls.
 */
#include "windows/debugout.h"

#include "runtime/wformat.h"

#include <cstdio>
#include <mutex>

namespace {

constexpr size_t kMemoryCap = 4u << 20;

struct DebugLog {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::wstring memory;
};

DebugLog& debugLog()
{
    // The log is never freed, so text written by static destructors at exit still finds it.
    static DebugLog* s_log = new DebugLog;
    return *s_log;
}

bool isLineBreak(wchar_t c)
{
    return c == L'\n' || c == L'\r';
}

// A debugger shows every call as a line of its own, whatever line breaks the text starts or
// ends with; the log keeps it that way, so that no two calls ever run together.
void append(const std::wstring& text)
{
    size_t first = 0, last = text.size();
    while (first < last && isLineBreak(text[first]))
        ++first;
    while (last > first && isLineBreak(text[last - 1]))
        --last;
    if (first == last)
        return;
    const std::wstring line = text.substr(first, last - first) + L"\n";
    DebugLog& log = debugLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.memory += line;
    // Cutting to half the cap, not to the cap itself, keeps a full log from shifting its text on
    // every call.
    if (log.memory.size() > kMemoryCap)
        log.memory.erase(0, log.memory.size() - kMemoryCap / 2);
    if (log.file) {
        const std::string utf8 = PlvToUtf8(line);
        std::fwrite(utf8.data(), 1, utf8.size(), log.file);
        std::fflush(log.file);
    }
}

}  // namespace

void OutputDebugStringW(LPCWSTR lpOutputString)
{
    if (lpOutputString)
        append(lpOutputString);
}

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString)
        append(PlvFromUtf8(lpOutputString));
}

bool PlvSetDebugLogPath(const std::wstring& path)
{
    DebugLog& log = debugLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    // The old file is closed first, so a path that fails to open leaves the log in memory only.
    if (log.file) {
        std::fclose(log.file);
        log.file = nullptr;
    }
    if (path.empty())
        return true;
    log.file = std::fopen(PlvToUtf8(path).c_str(), "ab");
    return log.file != nullptr;
}

std::wstring PlvDebugLogText()
{
    DebugLog& log = debugLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.memory;
}

void PlvDebugLogClear()
{
    DebugLog& log = debugLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.memory.clear();
}
