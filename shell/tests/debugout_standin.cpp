// The debugger output of the platform, kept in memory, until the platform's own lands.
#include "windows/debugout.h"

namespace
{
std::wstring& Log()
{
    static std::wstring text;
    return text;
}
}

void OutputDebugStringW(LPCWSTR text)
{
    Log() += text;
}

std::wstring PlvDebugLogText()
{
    return Log();
}

void PlvDebugLogClear()
{
    Log().clear();
}
