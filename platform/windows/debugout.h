// The debugger output. Text goes to the debug log file the host names (--debug-log) and to a
// copy in memory that tests read; neither is ever shown to the user. Each call is one line of
// the log: the line breaks it starts or ends with are dropped, and the line ends with one.
#pragma once

#include "windows/wintypes.h"

#include <string>

void OutputDebugStringW(LPCWSTR lpOutputString);
void OutputDebugStringA(LPCSTR lpOutputString);
#ifndef OutputDebugString
#define OutputDebugString OutputDebugStringW
#endif

// The file that receives the debugger output from now on (appended to); an empty path keeps
// the output in memory only. Answers false when the file cannot be opened.
bool PlvSetDebugLogPath(const std::wstring& path);
// Everything written since the last clear (the last 4 MiB at most).
std::wstring PlvDebugLogText();
void PlvDebugLogClear();
