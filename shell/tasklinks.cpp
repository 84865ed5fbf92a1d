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
        if (result > INT_MAX)
            return false;
    }
    value = static_cast<int>(result);
    return true;
}
}  // namespace

bool ParseTaskDialogLink(const std::wstring& link, TaskDialogLink& parsed)
{
    const std::wstring::size_type star = link.find(L'*');
    if (star == std::wstring::npos)
        return false;
    TaskDialogLink result;
    if (!ParseDecimal(link.substr(0, star), result.code))
        return false;
    result.target = link.substr(star + 1);
    if (result.target.empty())
        return false;
    parsed = result;
    return true;
}

void RunTaskDialogLink(const std::wstring& link)
{
    TaskDialogLink parsed;
    if (ParseTaskDialogLink(link, parsed) && parsed.code == LINK_ACTION_SHELL_OPEN)
        ShellOpen(parsed.target);
    else if (link.find(L'*') != std::wstring::npos)
        DebugLog(L"\nString: <" + link + L">");
}
