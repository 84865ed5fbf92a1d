/*
 * Passes the text to the debugger output without adding a line break.
 */
#include "shell/debuglog.h"

#include "windows/debugout.h"

void DebugLog(const std::wstring& text)
{
    OutputDebugStringW(text.c_str());
}
