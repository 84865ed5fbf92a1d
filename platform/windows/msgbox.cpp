/*
 * Shows a message box as text and returns the id of the button that answered it. The type flags
 * give the list of buttons, the default id and the cancel id. Caption, icon word, text and buttons
 * are written to the command line before the answer is read, and the chosen button's name is then
 * echoed there and logged to the debug output. The owner window is ignored.
 */
#include "windows/msgbox.h"

#include "editor/cmdline.h"
#include "windows/boxanswer.h"
#include "windows/debugout.h"

#include <vector>

namespace {

std::vector<PlvBoxButton> buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, L"Abort"}, {IDRETRY, L"Retry"}, {IDIGNORE, L"Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, L"Yes"}, {IDNO, L"No"}, {IDCANCEL, L"Cancel"}};
    case MB_YESNO:
        return {{IDYES, L"Yes"}, {IDNO, L"No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, L"Retry"}, {IDCANCEL, L"Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, L"Cancel"}, {IDTRYAGAIN, L"Try Again"}, {IDCONTINUE, L"Continue"}};
    default:
        return {{IDOK, L"OK"}};
    }
}

const wchar_t* iconName(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return L" (error)";
    case MB_ICONQUESTION:
        return L" (question)";
    case MB_ICONEXCLAMATION:
        return L" (warning)";
    case MB_ICONASTERISK:
        return L" (information)";
    default:
        return L"";
    }
}

}  // namespace

int MessageBoxW(HWND /*hWnd*/, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    const std::vector<PlvBoxButton> buttons = buttonsOf(uType);
    const size_t defIndex = (uType & MB_DEFMASK) >> 8;
    // MB_DEFBUTTON3 is 0x200, so the index is 2, the third button. If the box has fewer buttons,
    // as with MB_YESNO, the first one is the default.
    const int defaultId = buttons[defIndex < buttons.size() ? defIndex : 0].id;
    // Esc closes a box with a Cancel button, and a box with the single OK button.
    int cancelId = 0;
    for (const PlvBoxButton& b : buttons)
        if (b.id == IDCANCEL)
            cancelId = IDCANCEL;
    if (buttons.size() == 1 && buttons[0].id == IDOK)
        cancelId = IDOK;

    const std::wstring caption = lpCaption ? lpCaption : L"Error";
    const std::wstring text = lpText ? lpText : L"";
    std::wstring shown = L"[" + caption + L"]" + iconName(uType) + L"\n" + text + L"\n";
    for (const PlvBoxButton& b : buttons)
        shown += L"[" + b.caption + L"] ";
    // Replaces the space after the last button; buttonsOf never returns an empty list, so that
    // space is there.
    shown.back() = L'\n';
    PlvCmdLineEndLine();
    PlvCmdLineWrite(shown);

    const PlvBoxAnswer answer = PlvReadBoxAnswer(buttons, defaultId, cancelId, 0);
    const std::wstring chosen = PlvStandardButtonName(answer.value);
    PlvCmdLineWrite(L"> " + chosen + L"\n");
    OutputDebugStringW((L"\n[MessageBox] " + caption + L": " + text + L" -> " + chosen).c_str());
    return answer.value;
}
