// The list's type-ahead: which keys type into the search, how the search text grows from key to
// key, and how a row's text is matched against it. No state of its own: the list keeps the text
// and the time of the last key.
#pragma once

#include "windows/win.h"

#include <string>

// Keys typed within this many milliseconds of the previous one extend the search text.
const unsigned kTypeAheadInterval = 800;

// The character a key types into the search: the letter keys A to Z and the digit keys of the
// top row and of the number pad; 0 for every other key.
wchar_t TypeAheadCharacter(UINT key);

// One key of the search.
struct TypeAheadStep {
    std::wstring text;      // the search text after the key
    int startRow = 0;       // the row the search starts at (wrapping to the top)
    bool extended = false;  // typed in time: a current row that still matches may stay
};

// The step of a character typed at `now` after the text typed until `lastTick`, with the
// current row (-1 for none). A character typed in time is appended, except that typing the one
// letter the text consists of again leaves the text as it is and moves on to the next row that
// begins with it; a character typed late starts a new text, from the row after the current one
// when it is the same letter as before, else from the top.
TypeAheadStep NextTypeAheadStep(const std::wstring& text, unsigned lastTick, unsigned now,
                                wchar_t ch, int currentRow);

// Whether text begins with start, compared without regard to case; a shorter text never does.
bool BeginsWithNoCase(const std::wstring& text, const std::wstring& start);
