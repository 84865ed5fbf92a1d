/*
 * Shows the program's messages as message boxes or task dialogs, with texts taken by id from the
 * current run's table. Both task dialogs start from BaseConfig, whose callback sends a clicked
 * link to RunTaskDialogLink. The calls return only when the box is closed, so the configuration
 * may point at local strings.
 */
#include "shell/messageboxes.h"

#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/guard.h"
#include "shell/shellservices.h"
#include "shell/tasklinks.h"

#include "editor/docman.h"
#include "windows/msgbox.h"
#include "windows/taskdialog.h"

namespace {
const int kCaptionId = 1050;
const int kMessageId = 10;
const int kClosedAreaNotFoundId = 1500;
const int kAboutTitleId = 1054;
const int kAboutInstructionId = 3000;
const int kAboutVersionId = 3005;
const int kAboutWebsiteId = 3010;
const int kAboutFeedbackId = 3015;
const int kModuleIconId = 128;

// Gives an empty text outside a run, when there is no table to ask.
std::wstring Text(int id)
{
    return g_AppData ? g_AppData->GetText(id) : std::wstring();
}

// "Planivo Message"; outside a run, when no text table exists, the English words.
std::wstring MessageCaption()
{
    if (!g_AppData)
        return g_ProductName + L" Message";
    return Text(kCaptionId) + L" " + Text(kMessageId);
}

// The pointer form of any_cast gives null for another type instead of throwing, so the types are
// tried in turn. An int 1500 gives the text of that id, and a std::wstring gives itself. A bare
// wide literal is stored as a pointer, matches neither and gives an empty text.
std::wstring TextOf(const boost::any& holder)
{
    if (const int* id = boost::any_cast<int>(&holder))
        return Text(*id);
    if (const std::wstring* text = boost::any_cast<std::wstring>(&holder))
        return *text;
    return std::wstring();
}

// The pointer belongs to `text`, which must outlive its use; null makes the task dialog leave that
// part out.
const wchar_t* NullWhenEmpty(const std::wstring& text)
{
    return text.empty() ? nullptr : text.c_str();
}

HRESULT OnTaskDialogNotify(HWND /*window*/, UINT notification, WPARAM /*wParam*/, LPARAM lParam,
                           LONG_PTR /*data*/)
{
    // Only for a clicked link does lParam point at the link's text. S_OK for the other
    // notifications keeps the dialog's default handling, including closing on a button.
    if (notification != TDN_HYPERLINK_CLICKED || lParam == 0)
        return S_OK;
    // The task dialog calls this from inside its message loop: nothing may leave it.
    const LPCWSTR link = reinterpret_cast<LPCWSTR>(lParam);
    const std::wstring name = L"Task-dialog link <" + std::wstring(link) + L">";
    GuardTop(name.c_str(), [link] { RunTaskDialogLink(link); });
    return S_OK;
}

TASKDIALOGCONFIG BaseConfig(HWND parent)
{
    // Zeroed first, so each field a caller does not set means "none".
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = parent;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
    config.pfCallback = OnTaskDialogNotify;
    return config;
}

}  // namespace

void ShowTaskDialog(const std::wstring& instruction, const std::wstring& content, LPCWSTR icon,
                    HWND parent)
{
    const std::wstring title = MessageCaption();
    TASKDIALOGCONFIG config = BaseConfig(parent);
    // The configuration stores bare pointers, so `title` has to be a named variable that lives
    // until TaskDialogIndirect returns.
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = icon;
    config.pszMainInstruction = NullWhenEmpty(instruction);
    config.pszContent = NullWhenEmpty(content);
    int button = 0;
    TaskDialogIndirect(&config, &button, nullptr, nullptr);
}

void ShowWarningBox(const std::wstring& text)
{
    const std::wstring caption = MessageCaption();
    MessageBoxW(adsw_acadMainWnd(), text.c_str(), caption.c_str(), MB_ICONWARNING);
}

void ShowDebugWarning(const std::wstring& /*text*/) {}

void ShowClosedAreaNotFound()
{
    ShowWarningBox(Text(kClosedAreaNotFoundId));
}

void ShowInfoTaskDialog(const boost::any& instruction, const boost::any& content, HWND parent)
{
    ShowTaskDialog(TextOf(instruction), TextOf(content), TD_INFORMATION_ICON, parent);
}

void ShowAboutBox(HWND parent)
{
    const std::wstring title = Text(kAboutTitleId);
    const std::wstring instruction = Text(kAboutInstructionId);
    // The version is filled in at each showing; when it cannot be read, the marker is replaced by
    // nothing.
    const std::wstring content = ReplaceAll(Text(kAboutVersionId), L"$d1", GetModuleVersion()) +
                                 L"\n" + Text(kAboutWebsiteId) + L"\n" + Text(kAboutFeedbackId);
    TASKDIALOGCONFIG config = BaseConfig(parent);
    // With hInstance set, the icon id is looked up in the module's resources; ShowTaskDialog
    // leaves it null because it uses the system's icons.
    config.hInstance = g_ModuleInstance;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = MAKEINTRESOURCEW(kModuleIconId);
    config.pszMainInstruction = instruction.c_str();
    config.pszContent = content.c_str();
    int button = 0;
    TaskDialogIndirect(&config, &button, nullptr, nullptr);
}
