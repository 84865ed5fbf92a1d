// The number filter of the in-place edit box and combo box: what a typed character does to the
// text of an integer or real column.
#pragma once

#include <string>

struct NumberFilterResult {
    enum Outcome {
        Pass,      // the character goes on to the control
        Drop,      // the character is refused
        FlipSign,  // the character is dropped and the text replaced by the negated number
    };
    Outcome outcome = Pass;
    std::wstring text;  // FlipSign: the new text
    int shift = 0;      // FlipSign: how far the selection moves (-1 or +1)
};

// The outcome of typing ch over the selection [selStart, selEnd) of text, under the column flags
// (ITEM_FLAG_EDIT_INTEGER or _REAL with their number options). Backspace always passes.
NumberFilterResult FilterNumberChar(const std::wstring& text, int selStart, int selEnd, wchar_t ch,
                                    unsigned flags);
