// The top of every worker thread and of the command: no exception may leave it.
#pragma once

#include "shell/debuglog.h"
#include "shell/mrvexception.h"

#include "runtime/wformat.h"

#include <exception>
#include <string>

// Runs the work and stops every exception. A cancel (in either form) ends the work quietly and
// answers 755; any other exception is written to the debug log with the name of the work and
// also ends it like a cancel. Normal completion answers 100.
template <class Work>
int RunGuarded(const wchar_t* name, Work&& work) noexcept
{
    try {
        work();
        return RESULT_DONE;
    } catch (const mrv_exception& e) {
        if (!IsCancel(e))
            DebugLog(std::wstring(L"\n") + name + L": program error " +
                     std::to_wstring(GetMrvCode(e)));
    } catch (MrvExceptions) {
    } catch (const std::exception& e) {
        try {
            DebugLog(std::wstring(L"\n") + name + L": " + PlvFromUtf8(e.what()));
        } catch (...) {}
    } catch (...) {
        try {
            DebugLog(std::wstring(L"\n") + name + L": unknown exception");
        } catch (...) {}
    }
    return ERROR_CANCELLED_BY_USER;
}
