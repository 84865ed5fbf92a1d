/*
 * Puts a text on the clipboard as Unicode. The global memory block is filled before the clipboard
 * is opened, so a failed allocation leaves the old contents in place. Failures return the Windows
 * error code.
 */
#include "shell/shellservices.h"

#include "shell/mrvexception.h"

#include "windows/clipboard.h"
#include "windows/sysinfo.h"

#include <cstring>

int CopyToClipboard(const std::wstring& text)
{
    // Includes the terminating zero: with a two-byte wchar_t, "abc" takes 8 bytes.
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
    if (!memory)
        return static_cast<int>(GetLastError());
    void* target = GlobalLock(memory);
    if (!target) {
        const DWORD error = GetLastError();
        GlobalFree(memory);
        return static_cast<int>(error);
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);

    if (!OpenClipboard(nullptr)) {
        // Read before GlobalFree, which could overwrite it.
        const DWORD error = GetLastError();
        GlobalFree(memory);
        return static_cast<int>(error);
    }
    EmptyClipboard();
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    const DWORD error = taken ? 0 : GetLastError();
    CloseClipboard();
    // After a successful SetClipboardData the system owns the block; only a refused one is freed
    // here.
    if (!taken) {
        GlobalFree(memory);
        return static_cast<int>(error);
    }
    return RESULT_DONE;
}
