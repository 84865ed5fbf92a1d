#include "hostdialogs.h"

#include "editor/cmdline.h"
#include "runtime/wformat.h"
#include "windows/commdlg.h"

#include <string>

namespace {

// The filter's descriptions and patterns, as the dialog's type list shows them.
std::wstring filterText(const wchar_t* filter)
{
    std::wstring shown;
    for (const wchar_t* p = filter; p && *p;) {
        const std::wstring description = p;
        p += description.size() + 1;
        const std::wstring pattern = *p ? std::wstring(p) : std::wstring();
        p += *p ? pattern.size() + 1 : 0;
        if (!shown.empty())
            shown += L" | ";
        shown += description;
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
    if (!PlvInputReadAnswer(answer) || PlvIsEscapeLine(answer) ||
        PlvToUpper(PlvTrim(answer)) == L"CANCEL" || PlvTrim(answer).empty()) {
        PlvCmdLineWrite(L"> Cancel\n");
        return std::wstring();
    }
    const std::wstring path = PlvTrim(answer);
    PlvCmdLineWrite(L"> " + path + L"\n");
    return path;
}

}  // namespace

void InstallHostDialogs()
{
    PlvSetFileDialogHandler(answerFileDialog);
}

void RemoveHostDialogs()
{
    PlvSetFileDialogHandler(nullptr);
}
