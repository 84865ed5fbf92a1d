// Diagnostic lines for a developer watching the debugger output; never shown to the user.
#pragma once

// printf-style wide format; the line is written as it is, callers put their own "\n" first.
void WriteDebugOutput(const wchar_t* format, ...);
