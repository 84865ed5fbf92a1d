/*
 * Formats a message into a fixed buffer and sends it to the debugger; one that does not fit is
 * dropped.
 */
#include "run/debugtrace.h"

#include "windows/debugout.h"

#include <cstdarg>
#include <cwchar>

void WriteRunDebugOutput(const wchar_t* format, ...)
{
    wchar_t line[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vswprintf(line, sizeof(line) / sizeof(line[0]), format, args);
    va_end(args);
    if (written < 0)
        return;
    OutputDebugStringW(line);
}
