// The text of the progress dialog's elapsed-time label.
#pragma once

#include <string>

// "<caption> mm:ss.hh" for a time in hundredths of a second; minutes wrap at an hour.
std::wstring FormatElapsedTime(const std::wstring& caption, unsigned long long hundredths);
