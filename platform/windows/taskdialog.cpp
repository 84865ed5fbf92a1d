/*
 * Runs a task dialog as text: the configuration is flattened into a button list, a link list and
 * one printed block, then a loop reads answers until a button ends it. Link markup is rendered
 * before printing, because the numbers shown to the user are positions in the same link list that
 * the answer loop indexes later. The callback is told of each step and can keep the dialog open.
 * TaskDialog is a thin front that fills a configuration and calls TaskDialogIndirect.
 */
#include "windows/taskdialog.h"

#include "editor/cmdline.h"
#include "windows/boxanswer.h"
#include "windows/debugout.h"

#include <cstring>

namespace {

// Text fields of the configuration may be resource ids of the dialog's module; the stand-in
// has no string tables yet, so such a field shows as nothing.
std::wstring textOf(PCWSTR s)
{
    if (!s || IS_INTRESOURCE(s))
        return std::wstring();
    return s;
}

// Turns the four entities into their characters, one kind after another over the whole string.
std::wstring unescapeEntities(std::wstring s)
{
    // The ampersand must come last: "&amp;lt;" then ends as the literal "&lt;". Were it replaced
    // first, the result would be taken for an entity again and end as "<".
    const std::pair<const wchar_t*, const wchar_t*> entities[] = {
        {L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&quot;", L"\""}, {L"&amp;", L"&"}};
    for (const auto& e : entities) {
        size_t pos = 0;
        const size_t len = std::wcslen(e.first);
        while ((pos = s.find(e.first, pos)) != std::wstring::npos) {
            s.replace(pos, len, e.second);
            // Steps over the character just put in, so "&amp;amp;" becomes "&amp;" and is not
            // reduced further.
            pos += 1;
        }
    }
    return s;
}

const wchar_t* iconName(const TASKDIALOGCONFIG& c)
{
    // The icon handle and the icon name share a union, and this flag tells which of them is set.
    // The predefined names are resource ids cast to pointers, so they are compared by value and
    // never read as text.
    if (c.dwFlags & TDF_USE_HICON_MAIN)
        return c.hMainIcon ? L" (icon)" : L"";
    if (c.pszMainIcon == TD_WARNING_ICON)
        return L" (warning)";
    if (c.pszMainIcon == TD_ERROR_ICON)
        return L" (error)";
    if (c.pszMainIcon == TD_INFORMATION_ICON)
        return L" (information)";
    if (c.pszMainIcon == TD_SHIELD_ICON)
        return L" (shield)";
    return c.pszMainIcon ? L" (icon)" : L"";
}

}  // namespace

// Copies plain text through and replaces each complete anchor with its caption and number. With an
// empty list, "See <a href="x">here</a>." gives "See here [link 1]." and appends "x" to links.
std::wstring PlvRenderTaskDialogText(const std::wstring& text, bool linksEnabled,
                                     std::vector<std::wstring>& links)
{
    if (!linksEnabled)
        return text;
    std::wstring out;
    size_t pos = 0;
    for (;;) {
        const size_t open = text.find(L"<a", pos);
        if (open == std::wstring::npos)
            break;
        const size_t tagEnd = text.find(L'>', open);
        const size_t close =
            tagEnd == std::wstring::npos ? std::wstring::npos : text.find(L"</a>", tagEnd);
        // Looking two characters past "<" tells an anchor from a tag such as "<abbr>". The index
        // is in range because a closing tag was found further on. An unfinished or different tag
        // ends the scan, and the rest is shown as it stands.
        if (close == std::wstring::npos || (text[open + 2] != L' ' && text[open + 2] != L'>'))
            break;
        std::wstring target;
        const std::wstring tag = text.substr(open, tagEnd - open);
        const size_t href = tag.find(L"href=\"");
        if (href != std::wstring::npos) {
            const size_t end = tag.find(L'"', href + 6);
            if (end != std::wstring::npos)
                target = unescapeEntities(tag.substr(href + 6, end - href - 6));
        }
        // An anchor without a target still adds an empty entry, so the number printed below, which
        // is the list's new size, matches its position counted from 1.
        links.push_back(target);
        out += text.substr(pos, open - pos);
        out += unescapeEntities(text.substr(tagEnd + 1, close - tagEnd - 1));
        out += L" [link " + std::to_wstring(links.size()) + L"]";
        pos = close + 4;
    }
    out += text.substr(pos);
    return out;
}

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* pTaskConfig, int* pnButton, int* pnRadioButton,
                           BOOL* pfVerificationFlagChecked)
{
    // The results are cleared before the configuration is checked, so a refused call leaves zeros
    // in them.
    if (pnButton)
        *pnButton = 0;
    if (pnRadioButton)
        *pnRadioButton = 0;
    if (pfVerificationFlagChecked)
        *pfVerificationFlagChecked = FALSE;
    if (!pTaskConfig || pTaskConfig->cbSize != sizeof(TASKDIALOGCONFIG))
        return E_INVALIDARG;
    const TASKDIALOGCONFIG& c = *pTaskConfig;
    const bool linksOn = (c.dwFlags & TDF_ENABLE_HYPERLINKS) != 0;

    std::vector<PlvBoxButton> buttons;
    for (UINT i = 0; i < c.cButtons && c.pButtons; ++i) {
        std::wstring caption = textOf(c.pButtons[i].pszButtonText);
        const size_t nl = caption.find(L'\n');  // command links carry a note after a line break
        if (nl != std::wstring::npos)
            caption.resize(nl);
        buttons.push_back({c.pButtons[i].nButtonID, caption});
    }
    // Standard buttons follow the custom ones in the order of this table, whatever the order of
    // the flags.
    const std::pair<int, int> common[] = {
        {TDCBF_OK_BUTTON, IDOK},       {TDCBF_YES_BUTTON, IDYES},
        {TDCBF_NO_BUTTON, IDNO},       {TDCBF_CANCEL_BUTTON, IDCANCEL},
        {TDCBF_RETRY_BUTTON, IDRETRY}, {TDCBF_CLOSE_BUTTON, IDCLOSE}};
    for (const auto& cb : common)
        if (c.dwCommonButtons & cb.first)
            buttons.push_back({cb.second, PlvStandardButtonName(cb.second)});
    // From here on the list is never empty, which front() and the trimming of the last space below
    // rely on.
    if (buttons.empty())
        buttons.push_back({IDOK, L"OK"});

    // The first button is the default unless nDefaultButton names one that is in the list.
    int defaultId = buttons.front().id;
    for (const PlvBoxButton& b : buttons)
        if (c.nDefaultButton != 0 && b.id == c.nDefaultButton)
            defaultId = b.id;
    int cancelId = 0;
    for (const PlvBoxButton& b : buttons)
        if (b.id == IDCANCEL)
            cancelId = IDCANCEL;
    // The flag permits cancelling without a Cancel button, so IDCANCEL may be chosen although no
    // button has it.
    if (!cancelId && (c.dwFlags & TDF_ALLOW_DIALOG_CANCELLATION))
        cancelId = IDCANCEL;

    // Content, expanded text and footer share this list, so numbering runs on: with two links in
    // the content, the first in the footer is link 3. The instruction is rendered with links off.
    std::vector<std::wstring> links;
    const std::wstring title = textOf(c.pszWindowTitle);
    const std::wstring instruction =
        PlvRenderTaskDialogText(textOf(c.pszMainInstruction), false, links);
    const std::wstring content = PlvRenderTaskDialogText(textOf(c.pszContent), linksOn, links);
    const std::wstring expanded =
        PlvRenderTaskDialogText(textOf(c.pszExpandedInformation), linksOn, links);
    const std::wstring footer = PlvRenderTaskDialogText(textOf(c.pszFooter), linksOn, links);

    std::wstring shown = L"[" + title + L"]" + iconName(c) + L"\n";
    for (const std::wstring* part : {&instruction, &content, &expanded, &footer})
        if (!part->empty())
            shown += *part + L"\n";
    for (UINT i = 0; i < c.cRadioButtons && c.pRadioButtons; ++i)
        shown += L"( ) " + textOf(c.pRadioButtons[i].pszButtonText) + L"\n";
    if (c.pszVerificationText)
        shown += L"[ ] " + textOf(c.pszVerificationText) + L"\n";
    for (const PlvBoxButton& b : buttons)
        shown += L"[" + b.caption + L"] ";
    // Turns the space after the last button into the line end.
    shown.back() = L'\n';
    PlvCmdLineEndLine();
    PlvCmdLineWrite(shown);
    OutputDebugStringW((L"\n[TaskDialog] " + title + L": " + instruction +
                        (content.empty() ? L"" : L" | " + content))
                           .c_str());

    // Without a callback the answer is S_OK, which lets the dialog close. The callback gets a null
    // window, since no window is created here.
    auto notify = [&](UINT msg, WPARAM w, LPARAM l) -> HRESULT {
        return c.pfCallback ? c.pfCallback(nullptr, msg, w, l, c.lpCallbackData) : S_OK;
    };
    notify(TDN_CREATED, 0, 0);
    notify(TDN_DIALOG_CONSTRUCTED, 0, 0);

    int chosen = defaultId;
    for (;;) {
        const PlvBoxAnswer answer =
            PlvReadBoxAnswer(buttons, defaultId, cancelId, static_cast<int>(links.size()));
        if (answer.kind == PlvBoxAnswer::Link) {
            // Answers count links from 1. The list does not change after rendering, so the pointer
            // handed to the callback stays valid during the call.
            const std::wstring& target = links[static_cast<size_t>(answer.value - 1)];
            PlvCmdLineWrite(L"> link " + std::to_wstring(answer.value) + L"\n");
            OutputDebugStringW((L"\n[TaskDialog] link clicked: " + target).c_str());
            notify(TDN_HYPERLINK_CLICKED, 0, reinterpret_cast<LPARAM>(target.c_str()));
            continue;
        }
        chosen = answer.value;
        std::wstring name;
        for (const PlvBoxButton& b : buttons)
            if (b.id == chosen)
                name = b.caption;
        // Needed for a choice that has no button in the list, such as a cancel permitted by the
        // flag alone, and for a button with an empty caption.
        if (name.empty())
            name = PlvStandardButtonName(chosen);
        PlvCmdLineWrite(L"> " + name + L"\n");
        if (notify(TDN_BUTTON_CLICKED, static_cast<WPARAM>(chosen), 0) == S_FALSE) {
            // The callback kept the dialog open; a dialog that got no answer from the input
            // closes all the same, or it would never close.
            if (!answer.fromInput)
                break;
            continue;
        }
        break;
    }
    // The callback hears of the end before the caller's results are written.
    notify(TDN_DESTROYED, 0, 0);
    if (pnButton)
        *pnButton = chosen;
    // No radio or check box answer is read, so both report the state the configuration started
    // with.
    if (pnRadioButton)
        *pnRadioButton = c.nDefaultRadioButton;
    if (pfVerificationFlagChecked)
        *pfVerificationFlagChecked = (c.dwFlags & TDF_VERIFICATION_FLAG_CHECKED) ? TRUE : FALSE;
    return S_OK;
}

HRESULT TaskDialog(HWND hwndOwner, HINSTANCE hInstance, PCWSTR pszWindowTitle,
                   PCWSTR pszMainInstruction, PCWSTR pszContent,
                   TASKDIALOG_COMMON_BUTTON_FLAGS dwCommonButtons, PCWSTR pszIcon, int* pnButton)
{
    // Zeroing leaves the flags, custom buttons, callback and remaining texts unset, so links are
    // off and the buttons come from dwCommonButtons, or a single OK if that is 0.
    TASKDIALOGCONFIG config;
    std::memset(&config, 0, sizeof config);
    config.cbSize = sizeof config;
    config.hwndParent = hwndOwner;
    config.hInstance = hInstance;
    config.pszWindowTitle = pszWindowTitle;
    config.pszMainInstruction = pszMainInstruction;
    config.pszContent = pszContent;
    config.dwCommonButtons = dwCommonButtons;
    config.pszMainIcon = pszIcon;
    return TaskDialogIndirect(&config, pnButton, nullptr, nullptr);
}
