#include "engine/debugoutput.h"

#include <cstdarg>

#include "runtime/wformat.h"
#include "windows/debugout.h"

// Formatted with the platform's wide printf rules, so a line is never cut or dropped for its
// length and numbers always carry a '.' whatever the process locale.
void WriteDebugOutput(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring line = PlvFormatV(format, args);
    va_end(args);
    OutputDebugStringW(line.c_str());
}
