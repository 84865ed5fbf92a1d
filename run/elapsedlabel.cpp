/*
 * Cuts a hundredths count into clock fields by integer division, so nothing rounds up.
 */
#include "run/elapsedlabel.h"

#include <cwchar>

std::wstring FormatElapsedTime(const std::wstring& caption, unsigned long long hundredths)
{
    // 366105 gives 3661 seconds and fraction 5, shown as 01:01.05.
    const unsigned long long seconds = hundredths / 100;
    const int fraction = static_cast<int>(hundredths % 100);
    const int minutes = static_cast<int>((seconds / 60) % 60);
    const int secondsOfMinute = static_cast<int>(seconds % 60);
    wchar_t buffer[64];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L" %02i:%02i.%02i", minutes,
                  secondsOfMinute, fraction);
    return caption + buffer;
}
