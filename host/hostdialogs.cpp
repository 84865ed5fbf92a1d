/*
 * Answers the file and colour dialogs from the command line. InstallHostDialogs registers the two
 * answer functions as handlers; each prints what its dialog would show, reads a reply through
 * PlvInputReadAnswer and echoes the outcome on a line that starts with >. The colour dialog can
 * ask again, while the file dialog settles on the first reply it gets. RemoveHostDialogs sets both
 * handlers back to null.
 */
#include "hostdialogs.h"

#include "editor/cmdline.h"
#include "runtime/wformat.h"
#include "windows/commdlg.h"
#include "windows/win.h"

#include <cwchar>
#include <string>

namespace {

// The filter's descriptions and patterns, as the dialog's type list shows them.
std::wstring filterText(const wchar_t* filter)
{
    std::wstring shown;
    // The filter is a run of null-terminated strings, description then pattern, closed by an empty
    // one. Each step also passes the terminator; a description with no pattern after it leaves p
    // on the closing null, which ends the loop.
    for (const wchar_t* p = filter; p && *p;) {
        const std::wstring description = p;
        p += description.size() + 1;
        const std::wstring pattern = *p ? std::wstring(p) : std::wstring();
        p += *p ? pattern.size() + 1 : 0;
        if (!shown.empty())
            shown += L" | ";
        shown += description;
        // A pattern the description already spells out is not shown twice: "DXF (*.dxf)" stays as
        // it is, while "DXF" with "*.dxf" becomes "DXF [*.dxf]".
        if (!pattern.empty() && description.find(pattern) == std::wstring::npos)
            shown += L" [" + pattern + L"]";
    }
    return shown;
}

std::wstring answerFileDialog(const OPENFILENAMEW& ofn, bool save)
{
    const std::wstring title =
        ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : (save ? L"Save As" : L"Open");
    PlvCmdLineEndLine();
    PlvCmdLineWrite(L"[" + title + L"] " + filterText(ofn.lpstrFilter) + L"\n");
    std::wstring answer;
    // The end of the input, an escape line, the word cancel in any case and a blank reply all
    // cancel. The empty string returned below stands for that, so a chosen path is never empty.
    if (!PlvInputReadAnswer(answer) || PlvIsEscapeLine(answer) ||
        PlvToUpper(PlvTrim(answer)) == L"CANCEL" || PlvTrim(answer).empty()) {
        PlvCmdLineWrite(L"> Cancel\n");
        return std::wstring();
    }
    const std::wstring path = PlvTrim(answer);
    PlvCmdLineWrite(L"> " + path + L"\n");
    return path;
}

std::wstring colorText(COLORREF color)
{
    return std::to_wstring(GetRValue(color)) + L"," + std::to_wstring(GetGValue(color)) + L"," +
           std::to_wstring(GetBValue(color));
}

bool parseChannel(const std::wstring& text, BYTE& channel)
{
    const std::wstring word = PlvTrim(text);
    wchar_t* end = nullptr;
    const long value = std::wcstol(word.c_str(), &end, 10);
    // The test of *end rejects trailing text such as "12x". An empty word needs its own test,
    // because there end already points at the terminator and the value is 0.
    if (word.empty() || !end || *end || value < 0 || value > 255)
        return false;
    channel = static_cast<BYTE>(value);
    return true;
}

// "R,G,B" with each channel 0 to 255.
bool parseColor(const std::wstring& text, COLORREF& color)
{
    const std::size_t first = text.find(L',');
    const std::size_t second = first == std::wstring::npos ? first : text.find(L',', first + 1);
    BYTE r = 0, g = 0, b = 0;
    // All that follows the second comma goes to the last channel, so "1,2,3,4" fails there on
    // "3,4". The caller's colour is written only once all three channels have parsed.
    if (second == std::wstring::npos || !parseChannel(text.substr(0, first), r) ||
        !parseChannel(text.substr(first + 1, second - first - 1), g) ||
        !parseChannel(text.substr(second + 1), b))
        return false;
    color = RGB(r, g, b);
    return true;
}

enum class ColorAnswer { Ok, Cancel, Wrong };

ColorAnswer readColorAnswer(const std::wstring& text, COLORREF& color)
{
    const std::wstring word = PlvToUpper(PlvTrim(text));
    if (word == L"OK")
        return ColorAnswer::Ok;
    if (word == L"CANCEL" || word == L"ESC" || word == L"^C")
        return ColorAnswer::Cancel;
    return parseColor(word, color) ? ColorAnswer::Ok : ColorAnswer::Wrong;
}

// The colour dialog: "answer R,G,B" picks that colour and presses OK, "answer OK" keeps the
// dialog's colour, "answer cancel" (or esc) cancels. Without an answer the dialog takes its
// default button, OK, with the colour it opened with.
bool answerColorDialog(CHOOSECOLORW& dialog)
{
    COLORREF color = dialog.rgbResult & 0x00FFFFFF;
    PlvCmdLineEndLine();
    PlvCmdLineWrite(L"[Color]\nColor: " + colorText(color) + L"\n[OK] [Cancel]\n");
    ColorAnswer answer = ColorAnswer::Ok;
    std::wstring text;
    while (PlvInputReadAnswer(text)) {
        answer = readColorAnswer(text, color);
        if (answer != ColorAnswer::Wrong)
            break;
        // A script cannot correct its reply, so a wrong one is reported and the dialog closes with
        // its opening colour, instead of using up the script's later answers.
        if (!PlvInputIsInteractive()) {
            PlvReportScriptError(L"The answer \"" + text + L"\" is neither R,G,B, OK nor Cancel.");
            answer = ColorAnswer::Ok;
            color = dialog.rgbResult & 0x00FFFFFF;
            break;
        }
        PlvCmdLineWrite(L"Answer with R,G,B, OK or Cancel.\n");
    }
    if (answer == ColorAnswer::Cancel) {
        PlvCmdLineWrite(L"> Cancel\n");
        return false;
    }
    PlvCmdLineWrite(L"> OK " + colorText(color) + L"\n");
    dialog.rgbResult = color;
    return true;
}

}  // namespace

void InstallHostDialogs()
{
    PlvSetFileDialogHandler(answerFileDialog);
    PlvSetColorDialogHandler(answerColorDialog);
}

void RemoveHostDialogs()
{
    PlvSetFileDialogHandler(nullptr);
    PlvSetColorDialogHandler(nullptr);
}
