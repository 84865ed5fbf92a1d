// Diagnostic lines of the run for a developer watching the debugger output; never shown to
// the user.
#pragma once

// printf-style wide format; callers put their own "\n" where the line needs one.
void WriteRunDebugOutput(const wchar_t* format, ...);
