// The Win32 base types, handles, constants and macros that the rest of the windows stand-in
// and the module use. Handles are distinct pointer types, as with STRICT.
#pragma once

#include <cstddef>
#include <cstdint>

// An int, not a bool: any nonzero value counts as true, so test against FALSE or zero rather than
// comparing with TRUE.
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
// The fixed-width types keep their Win32 size even where the system's own long has 64 bits.
// Structures and the packing macros below depend on that.
typedef uint32_t DWORD;
typedef uint64_t DWORD64;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
// As wide as a pointer, so WPARAM, LPARAM and LRESULT can carry an address. Passing one through
// LONG or DWORD would drop its upper half in a 64-bit process.
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef size_t SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef float FLOAT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef WORD ATOM;
typedef DWORD LCID;
typedef WORD LANGID;

typedef char CHAR;
// The size of wchar_t differs between platforms, so byte counts must multiply by sizeof(WCHAR) and
// not assume 2.
typedef wchar_t WCHAR;
typedef WCHAR TCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPTSTR;
typedef const WCHAR* LPCTSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;

#ifndef _T
// Pastes an L in front of its argument, so it works on literals and not on variables.
#define _T(x) L##x
#endif
#ifndef TEXT
#define TEXT(x) L##x
#endif

// Declares a separate struct for each handle and never defines it here, so passing an HWND where
// an HDC is expected does not compile.
#define PLANIVO_DECLARE_HANDLE(name)                                                               \
    struct name##__;                                                                               \
    typedef struct name##__* name
// As void*, it accepts any of the declared handles without a cast, but C++ needs a cast to get
// back.
typedef void* HANDLE;
PLANIVO_DECLARE_HANDLE(HWND);
PLANIVO_DECLARE_HANDLE(HINSTANCE);
PLANIVO_DECLARE_HANDLE(HICON);
PLANIVO_DECLARE_HANDLE(HMENU);
PLANIVO_DECLARE_HANDLE(HDC);
PLANIVO_DECLARE_HANDLE(HBITMAP);
PLANIVO_DECLARE_HANDLE(HBRUSH);
PLANIVO_DECLARE_HANDLE(HPEN);
PLANIVO_DECLARE_HANDLE(HFONT);
PLANIVO_DECLARE_HANDLE(HRGN);
PLANIVO_DECLARE_HANDLE(HPALETTE);
PLANIVO_DECLARE_HANDLE(HACCEL);
PLANIVO_DECLARE_HANDLE(HMONITOR);
PLANIVO_DECLARE_HANDLE(HRSRC);
PLANIVO_DECLARE_HANDLE(HTHEME_);
// The same type as HICON, so overloads cannot tell the two apart.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HIMAGELIST;
typedef HANDLE HTHEME;
typedef HANDLE HDROP;
typedef DWORD COLORREF;

// Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211. The BYTE casts keep only the
// low 8 bits of each argument.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define MAKEWORD(a, b)                                                                             \
    ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The first argument becomes the low word: MAKELONG(0x5678, 0x1234) is 0x12345678.
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff)))     \
                                                      << 16))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The cast through short restores the sign, which LOWORD loses: 0xFFF6 gives -10, not 65526.
// Coordinates can be negative.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// The DWORD step prevents sign extension: with a high word of 0x8000 or more, MAKELONG is
// negative, and widening it directly would fill the upper 32 bits with ones.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Stores a 16-bit number in a pointer. Such a value must be tested with IS_INTRESOURCE before it
// is read as a string.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;
struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
// Tests the sign, since failure codes have the top bit set. S_FALSE is 1 and therefore counts as
// success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define WM_USER 0x0400
#define WM_APP 0x8000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9

#define MAX_PATH 260
#define INFINITE 0xFFFFFFFF

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
