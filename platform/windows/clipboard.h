// The clipboard, in memory, shared by every thread of the process, and the global memory
// blocks it takes. As in Win32: one thread at a time has the clipboard open; data set on it
// belongs to the clipboard from then on.
#pragma once

#include "windows/wintypes.h"

#include <string>

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
// Null on success, the handle itself on failure (a handle the clipboard owns is refused).
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_LOCALE 16

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT RegisterClipboardFormatW(LPCWSTR lpszFormat);

// The clipboard's text (CF_UNICODETEXT up to its terminating zero), read without opening it;
// empty when it holds none. For the host and tests.
std::wstring PlvClipboardText();
bool PlvClipboardHasText();
