#include "dialogs/editvalidators.h"

#include "shell/numberformat.h"

#include "windows/win.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cwctype>
#include <string>

const wchar_t kRemovedNameCharacters[] = L"<>/\\\":;?*|='";

namespace {

// GetWindowTextW with this buffer reads at most 259 characters.
const int kTextBufferSize = 260;
// Places the caret after the last character, whatever the length.
const WPARAM kCaretAtEnd = 0xFFFF;

std::wstring ReadEditText(HWND edit)
{
    wchar_t buffer[kTextBufferSize] = {};
    GetWindowTextW(edit, buffer, kTextBufferSize);
    return buffer;
}

// A field the user can neither see nor type into is left alone: its value is already in the
// settings, and nothing of it may pull the focus.
bool IsCheckable(HWND edit)
{
    return IsWindow(edit) && IsWindowEnabled(edit) && IsWindowVisible(edit);
}

bool IsBeingTyped(HWND edit)
{
    return GetFocus() == edit;
}

// The caret goes behind the repaired text, but only in the field the user is typing in: a
// check never takes the focus from another field.
void MoveCaretToEnd(HWND edit)
{
    if (!IsBeingTyped(edit))
        return;
    SendMessageW(edit, EM_SETSEL, kCaretAtEnd, kCaretAtEnd);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void ReplaceText(HWND edit, const std::wstring& text)
{
    SetWindowTextW(edit, text.c_str());
    MoveCaretToEnd(edit);
}

template <class Number>
bool ConvertWhole(const std::wstring& text, Number& value)
{
    try {
        value = boost::lexical_cast<Number>(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

std::size_t SkipDigits(const std::wstring& text, std::size_t at, int& count)
{
    count = 0;
    while (at < text.size() && std::iswdigit(text[at])) {
        ++at;
        ++count;
    }
    return at;
}

std::size_t SkipSign(const std::wstring& text, std::size_t at)
{
    return at < text.size() && (text[at] == L'+' || text[at] == L'-') ? at + 1 : at;
}

// The start of a real number that more typing can complete: a sign, digits, a point, digits,
// and an exponent letter with its sign but no digits yet ("-", ".", "1e", "2.5E-").
bool IsBegunReal(const std::wstring& text)
{
    int before = 0, after = 0;
    std::size_t at = SkipDigits(text, SkipSign(text, 0), before);
    if (at < text.size() && text[at] == L'.')
        at = SkipDigits(text, at + 1, after);
    if (at == text.size())
        return true;
    if ((text[at] != L'e' && text[at] != L'E') || before + after == 0)
        return false;
    return SkipSign(text, at + 1) == text.size();
}

bool IsBegunInteger(const std::wstring& text)
{
    return text == L"-" || text == L"+";
}

// The rules both numeric checks share; `format` writes a value as the field shows it and
// `isBegun` tells a number that more typing can complete.
template <class Number>
void ValidateNumberEdit(HWND edit, Number& setting, Number maximum, EditCheck check,
                        std::wstring (*format)(Number), bool (*isBegun)(const std::wstring&))
{
    const std::wstring text = ReadEditText(edit);
    Number value = 0;
    if (ConvertWhole(text, value)) {
        if (!std::isfinite(value) || value < 0) {
            setting = 0;
            ReplaceText(edit, L"0");
        } else if (maximum != -1 && value > maximum) {
            setting = maximum;
            ReplaceText(edit, format(maximum));
        } else {
            setting = value;
        }
        return;
    }
    if (text.empty()) {
        setting = 0;
        MoveCaretToEnd(edit);
        return;
    }
    if (check == EditCheck::WhileTyping && IsBeingTyped(edit) && isBegun(text))
        return;
    if (text == L".") {
        setting = 0;
        ReplaceText(edit, L"0.");
        return;
    }
    ReplaceText(edit, format(setting));
}

}  // namespace

int ValidateDoubleEdit(HWND edit, double& setting, double maximum, EditCheck check)
{
    if (!std::isfinite(setting))
        setting = 0.0;
    if (IsCheckable(edit))
        ValidateNumberEdit(edit, setting, maximum, check, FormatTrimmed, IsBegunReal);
    return 100;
}

int ValidateIntEdit(HWND edit, int& setting, int maximum, EditCheck check)
{
    if (IsCheckable(edit))
        ValidateNumberEdit(edit, setting, maximum, check, FormatInteger, IsBegunInteger);
    return 100;
}

int ValidateNameEdit(HWND edit, std::wstring& setting)
{
    if (!IsCheckable(edit))
        return 100;
    const std::wstring text = ReadEditText(edit);
    std::wstring cleaned;
    for (wchar_t c : text)
        if (std::wstring(kRemovedNameCharacters).find(c) == std::wstring::npos)
            cleaned += c;
    if (cleaned.size() != text.size())
        ReplaceText(edit, cleaned);
    if (setting != cleaned)
        setting = cleaned;
    return 100;
}
