/*
 * Turns key presses into a growing or restarted search text with the row to search from, and tests
 * row texts against it; the caller stores the returned text and the tick for the next key.
 */
#include "listctrl/typeahead.h"

#include <algorithm>
#include <cwctype>

wchar_t TypeAheadCharacter(UINT key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return (wchar_t)key;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return (wchar_t)(L'0' + (key - VK_NUMPAD0));
    return 0;
}

TypeAheadStep NextTypeAheadStep(const std::wstring& text, unsigned lastTick, unsigned now,
                                wchar_t ch, int currentRow)
{
    TypeAheadStep step;
    // Unsigned: the difference stays right when the tick count wraps.
    if (now - lastTick >= kTypeAheadInterval) {
        step.text = std::wstring(1, ch);
        step.startRow = !text.empty() && text[0] == ch ? currentRow + 1 : 0;
        return step;
    }
    step.extended = true;
    step.startRow = currentRow + 1;
    // all_of holds for an empty text, so without the first test a character typed in time after
    // nothing would be lost. With "s" stored, another s keeps "s"; with "st", a further t gives
    // "stt".
    bool cycling = !text.empty() && std::all_of(text.begin(), text.end(),
                                                [ch](wchar_t typed) { return typed == ch; });
    step.text = cycling ? text : text + ch;
    return step;
}

bool BeginsWithNoCase(const std::wstring& text, const std::wstring& start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::towupper(text[i]) != std::towupper(start[i]))
            return false;
    return true;
}
