#include "listctrl/numberfilter.h"

#include "listctrl/listtypes.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

NumberFilterResult Flipped(const std::wstring& text, bool real)
{
    NumberFilterResult r;
    r.outcome = NumberFilterResult::FlipSign;
    wchar_t buffer[64] = {};
    bool negative;
    if (real) {
        double v = std::wcstod(text.c_str(), nullptr);
        negative = v < 0;
        // Zero has no sign to flip; printing -0.0 would show one.
        std::swprintf(buffer, 64, L"%lf", v == 0 ? 0.0 : -v);
    } else {
        long v = std::wcstol(text.c_str(), nullptr, 10);
        negative = v < 0;
        std::swprintf(buffer, 64, L"%ld", -v);
    }
    r.text = buffer;
    r.shift = negative ? -1 : 1;
    return r;
}

// Whether a candidate text may still become a number of the column: digits; one minus sign in
// front of the number; one decimal point in real mode; with option 2 one each of the signs
// '<', '=' and '>' in front of the number, '=' after the others.
bool Acceptable(const std::wstring& candidate, bool real, bool comparisons)
{
    int firstDigit = -1, minus = -1, point = -1, less = -1, equal = -1, greater = -1;
    for (int i = 0; i < (int)candidate.size(); ++i) {
        wchar_t c = candidate[i];
        int* seen = nullptr;
        if (std::iswdigit(c)) {
            if (firstDigit < 0)
                firstDigit = i;
            continue;
        }
        if (c == L'-')
            seen = &minus;
        else if (c == L'.' && real)
            seen = &point;
        else if (c == L'<' && comparisons)
            seen = &less;
        else if (c == L'=' && comparisons)
            seen = &equal;
        else if (c == L'>' && comparisons)
            seen = &greater;
        if (!seen || *seen >= 0)
            return false;
        *seen = i;
    }
    if (equal >= 0 && ((less >= 0 && equal < less) || (greater >= 0 && equal < greater)))
        return false;
    if (firstDigit < 0)
        return true;
    // The signs stand in front of the number: no digit and no decimal point before them.
    int numberStart = point >= 0 ? std::min(firstDigit, point) : firstDigit;
    for (int sign : {minus, less, equal, greater})
        if (sign >= 0 && numberStart < sign)
            return false;
    return true;
}

}  // namespace

NumberFilterResult FilterNumberChar(const std::wstring& text, int selStart, int selEnd, wchar_t ch,
                                    unsigned flags)
{
    NumberFilterResult r;
    if (ch == 8)
        return r;
    bool real = (flags & ITEM_FLAG_EDIT_REAL) != 0;
    if ((flags & ITEM_FLAG_EDIT_NUMBER_OPTION1) && ch == L'-')
        return Flipped(text, real);
    int n = (int)text.size();
    int a = std::clamp(std::min(selStart, selEnd), 0, n);
    int b = std::clamp(std::max(selStart, selEnd), 0, n);
    std::wstring candidate = text.substr(0, a) + ch + text.substr(b);
    if (!Acceptable(candidate, real, (flags & ITEM_FLAG_EDIT_NUMBER_OPTION2) != 0))
        r.outcome = NumberFilterResult::Drop;
    return r;
}
