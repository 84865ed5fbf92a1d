/*
 * Takes a clicked link apart and acts on it: the parser yields code and target, and the runner
 * passes the target of code 101 to ShellOpen.
 */
#include "shell/tasklinks.h"

#include "shell/debuglog.h"
#include "shell/shellservices.h"

#include <climits>

namespace {
bool ParseDecimal(const std::wstring& text, int& value)
{
    if (text.empty())
        return false;
    long long result = 0;
    for (wchar_t ch : text) {
        if (ch < L'0' || ch > L'9')
            return false;
        result = result * 10 + (ch - L'0');
        // Tested after every digit, so the wider sum never grows far beyond INT_MAX and cannot
        // overflow itself.
        if (result > INT_MAX)
            return false;
    }
    value = static_cast<int>(result);
    return true;
}
}  // namespace

bool ParseTaskDialogLink(const std::wstring& link, TaskDialogLink& parsed)
{
    const std::wstring::size_type first = link.find(L'*');
    if (first == std::wstring::npos)
        return false;
    TaskDialogLink result;
    if (!ParseDecimal(link.substr(0, first), result.code))
        return false;
    // Searches from the end, so "101*a*b" gives code 101 and target "b"; the middle part is
    // dropped.
    result.target = link.substr(link.rfind(L'*') + 1);
    // Written only on success; a failed parse leaves the caller's value untouched.
    parsed = result;
    return true;
}

void RunTaskDialogLink(const std::wstring& link)
{
    if (link.find(L'*') == std::wstring::npos)
        return;
    TaskDialogLink parsed;
    if (ParseTaskDialogLink(link, parsed) && parsed.code == LINK_ACTION_SHELL_OPEN) {
        if (!parsed.target.empty())
            ShellOpen(parsed.target);
        return;
    }
    DebugLog(L"\nString: <" + link + L">");
}
