/*
 * Hands a target to the shell only when it is a web address or an existing regular file. ShellOpen
 * and outside callers share IsOpenableTarget, so both get the same answer for the same target.
 */
#include "shell/shellservices.h"

#include "shell/debuglog.h"
#include "shell/mrvexception.h"

#include "windows/shellsvc.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

#include <cwctype>

namespace {
bool IsWebAddress(const std::wstring& target)
{
    for (const wchar_t* scheme : {L"https://", L"http://"}) {
        if (boost::algorithm::istarts_with(target, scheme)) {
            const std::wstring rest = target.substr(std::wcslen(scheme));
            if (rest.empty() || rest[0] == L'/')
                return false;
            for (wchar_t ch : rest)
                if (std::iswspace(ch) || std::iswcntrl(ch))
                    return false;
            return true;
        }
    }
    return false;
}

bool IsExistingFile(const std::wstring& target)
{
    // With an error code to fill, a path that cannot be examined answers false instead of
    // throwing.
    boost::system::error_code ec;
    return boost::filesystem::is_regular_file(boost::filesystem::path(target), ec);
}
}  // namespace

bool IsOpenableTarget(const std::wstring& target)
{
    return IsWebAddress(target) || IsExistingFile(target);
}

int ShellOpen(const std::wstring& target)
{
    if (!IsOpenableTarget(target)) {
        DebugLog(L"\nNot opened: <" + target + L">");
        return RESULT_DONE;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // Keeps the shell from showing an error box of its own when opening fails.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWMAXIMIZED;
    ShellExecuteExW(&info);
    return RESULT_DONE;
}
