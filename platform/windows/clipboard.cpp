/*
 * Keeps a process-wide clipboard as a map from format number to memory block, along with the
 * allocator for those blocks. A block is allocated, locked, filled and unlocked, then handed over
 * between OpenClipboard and CloseClipboard; from then on the clipboard frees it. Two mutexes guard
 * the state, one for the clipboard and one for the blocks, and code that needs both takes the
 * clipboard's first.
 */
#include "windows/clipboard.h"

#include "runtime/wformat.h"
#include "windows/sysinfo.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr uint32_t kBlockMagic = 0x474D454D;  // "GMEM"

// Header in front of the caller's bytes. A handle is the address of this header, while GlobalLock
// gives the address of data, so the two are not interchangeable.
struct GlobalBlock {
    uint32_t magic;
    UINT flags;
    SIZE_T size;
    int locks;
    bool ownedByClipboard;
    alignas(std::max_align_t) unsigned char data[1];
};

// Allocated once and not deleted, so it stays usable while other statics are destroyed at exit.
std::mutex& memoryMutex()
{
    static std::mutex* s_mutex = new std::mutex;
    return *s_mutex;
}

GlobalBlock* blockOf(HGLOBAL h)
{
    auto* b = static_cast<GlobalBlock*>(h);
    return (b && b->magic == kBlockMagic) ? b : nullptr;
}

// The mutex is held only within a single call. What keeps other threads out between calls is open
// together with openedBy.
struct Clipboard {
    std::mutex mutex;
    bool open = false;
    std::thread::id openedBy;
    std::map<UINT, HGLOBAL> data;
    std::map<std::wstring, UINT> registered;
    UINT nextFormat = 0xC000;
};

Clipboard& clipboard()
{
    static Clipboard* s_clipboard = new Clipboard;
    return *s_clipboard;
}

// The caller holds memoryMutex. Ownership is not checked here, so the clipboard can free its own
// blocks this way while GlobalFree refuses them.
void releaseBlock(HGLOBAL h)
{
    if (GlobalBlock* b = blockOf(h)) {
        b->magic = 0;
        std::free(b);
    }
}

bool openedHere(const Clipboard& cb)
{
    return cb.open && cb.openedBy == std::this_thread::get_id();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    // A request for 0 bytes still gets one data byte, though GlobalSize reports 0 for it.
    const size_t total = offsetof(GlobalBlock, data) + (dwBytes ? dwBytes : 1);
    auto* b = static_cast<GlobalBlock*>(std::malloc(total));
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->magic = kBlockMagic;
    b->flags = uFlags;
    b->size = dwBytes;
    b->locks = 0;
    b->ownedByClipboard = false;
    if (uFlags & GMEM_ZEROINIT)
        std::memset(b->data, 0, dwBytes ? dwBytes : 1);
    return b;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(memoryMutex());
    GlobalBlock* b = blockOf(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++b->locks;
    return b->data;
}

// TRUE means still locked. After two locks the first unlock returns TRUE and the second FALSE; the
// last error, ERROR_SUCCESS or ERROR_INVALID_HANDLE, tells that FALSE from a failure.
BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(memoryMutex());
    GlobalBlock* b = blockOf(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks > 0)
        --b->locks;
    SetLastError(ERROR_SUCCESS);
    return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(memoryMutex());
    GlobalBlock* b = blockOf(hMem);
    if (!b || b->ownedByClipboard) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    releaseBlock(hMem);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(memoryMutex());
    GlobalBlock* b = blockOf(hMem);
    return b ? b->size : 0;
}

BOOL OpenClipboard(HWND /*hWndNewOwner*/)
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    // Another thread is refused at once, without waiting. The same thread may open again, but
    // opens are not counted: one CloseClipboard ends them all.
    if (cb.open && cb.openedBy != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    cb.open = true;
    cb.openedBy = std::this_thread::get_id();
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    if (!openedHere(cb)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    cb.open = false;
    return TRUE;
}

// Frees the blocks, so handles got earlier from GetClipboardData are dead afterwards. Registered
// format numbers stay.
BOOL EmptyClipboard()
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    if (!openedHere(cb)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    std::lock_guard<std::mutex> memLock(memoryMutex());
    for (auto& entry : cb.data)
        releaseBlock(entry.second);
    cb.data.clear();
    return TRUE;
}

// On success the clipboard owns the block; on failure the caller still does. A null handle is
// refused as invalid.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    if (!openedHere(cb)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    std::lock_guard<std::mutex> memLock(memoryMutex());
    GlobalBlock* b = blockOf(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto it = cb.data.find(uFormat);
    // Setting the same handle again for its format must not free the block that is about to be
    // stored.
    if (it != cb.data.end() && it->second != hMem)
        releaseBlock(it->second);
    b->ownedByClipboard = true;
    cb.data[uFormat] = hMem;
    return hMem;
}

// The handle still belongs to the clipboard and lasts until its format is replaced or the
// clipboard emptied. A format that is absent gives null without setting an error.
HANDLE GetClipboardData(UINT uFormat)
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    if (!openedHere(cb)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = cb.data.find(uFormat);
    return it == cb.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    return cb.data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats()
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    return static_cast<int>(cb.data.size());
}

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat)
{
    if (!lpszFormat || !*lpszFormat)
        return 0;
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    // Names differing only in case share a number. The first new name gets 0xC000, the next
    // 0xC001.
    const std::wstring key = PlvToUpper(lpszFormat);
    auto it = cb.registered.find(key);
    if (it != cb.registered.end())
        return it->second;
    return cb.registered[key] = cb.nextFormat++;
}

std::wstring PlvClipboardText()
{
    Clipboard& cb = clipboard();
    std::lock_guard<std::mutex> lock(cb.mutex);
    auto it = cb.data.find(CF_UNICODETEXT);
    if (it == cb.data.end())
        return std::wstring();
    std::lock_guard<std::mutex> memLock(memoryMutex());
    GlobalBlock* b = blockOf(it->second);
    if (!b)
        return std::wstring();
    const auto* text = reinterpret_cast<const wchar_t*>(b->data);
    // The block may lack a terminating zero, so the scan also stops at its end; bytes short of a
    // full wchar_t are ignored.
    const size_t maxChars = b->size / sizeof(wchar_t);
    size_t n = 0;
    while (n < maxChars && text[n])
        ++n;
    return std::wstring(text, n);
}

bool PlvClipboardHasText()
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}
