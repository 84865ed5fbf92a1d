#include "dialogs/settingspage.h"

namespace {

// Added to a font's weight to make it bold, as the pages' group and edit fonts are.
const LONG kBoldWeightIncrease = 700;

}  // namespace

void SetControlEnabled(HWND control, bool enabled)
{
    if (control != nullptr && (IsWindowEnabled(control) != FALSE) != enabled)
        EnableWindow(control, enabled ? TRUE : FALSE);
}

HFONT CreateBoldFont(HFONT font, int grow)
{
    LOGFONTW logFont{};
    if (font == nullptr || GetObjectW(font, sizeof logFont, &logFont) == 0)
        return nullptr;
    logFont.lfWeight += kBoldWeightIncrease;
    logFont.lfHeight += logFont.lfHeight > 0 ? grow : -grow;
    return CreateFontIndirectW(&logFont);
}

int RadioIndexOf(int value, std::initializer_list<int> valuesByIndex)
{
    int index = 0;
    for (int candidate : valuesByIndex) {
        if (candidate == value)
            return index;
        ++index;
    }
    return -1;
}
