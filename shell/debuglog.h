// Diagnostics for developers: the debugger output, never shown to the user.
#pragma once

#include <string>

void DebugLog(const std::wstring& text);
