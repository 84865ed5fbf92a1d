#include "shell/guard.h"

#include "shell/debuglog.h"

#include "runtime/wformat.h"

#include <exception>
#include <new>
#include <string>

namespace guard_detail {

Failure SettleStepFailure(const wchar_t* step)
{
    try {
        throw;
    } catch (const mrv_exception& e) {
        if (IsCancel(e))
            return Failure::Cancel;
        DebugLog(std::wstring(L"\n") + step + L" ended early: error " +
                 std::to_wstring(GetMrvCode(e)));
        return Failure::Program;
    } catch (const std::bad_alloc&) {
        // Out of memory, no later step can go on either: the work ends at its top, which
        // tells the user.
        throw;
    } catch (const std::exception& e) {
        DebugLog(std::wstring(L"\n") + step + L" ended early: " + PlvFromUtf8(e.what()));
        return Failure::Standard;
    }
}

bool StopAtTop(const wchar_t* work) noexcept
{
    bool cancelled = false;
    // Writing the line may fail in turn (no memory left): the work still ends here.
    try {
        try {
            throw;
        } catch (const mrv_exception& e) {
            cancelled = IsCancel(e);
            if (!cancelled)
                DebugLog(std::wstring(L"\n") + work + L": program error " +
                         std::to_wstring(GetMrvCode(e)));
        } catch (const std::exception& e) {
            DebugLog(std::wstring(L"\n") + work + L": " + PlvFromUtf8(e.what()));
        } catch (...) {
            DebugLog(std::wstring(L"\n") + work + L": unknown exception");
        }
    } catch (...) {}
    return cancelled;
}

}  // namespace guard_detail
