// Modules and their resources.
//
// A module is a shared object loaded with dlopen; its HMODULE/HINSTANCE is the dlopen handle.
// A module carries its resources (version block, dialog templates, bitmaps, icons, PNG
// frames...) in a table that it exports as
//     extern "C" const PlvResourceTable* PlvGetResources();
// which FindResourceW and its friends look up with dlsym. A resource is named, as in Win32, by
// a type and a name that are each either an integer id (MAKEINTRESOURCEW) or a string;
// string names compare without regard to case.
#pragma once

#include "windows/wintypes.h"

#include <string>

struct PlvResource {
    LPCWSTR type;   // an integer id (MAKEINTRESOURCEW) or a string
    LPCWSTR name;   // an integer id or a string
    WORD language;  // 0: neutral
    const void* data;
    DWORD size;
};

struct PlvResourceTable {
    DWORD count;
    const PlvResource* entries;
};

typedef const PlvResourceTable* (*PlvGetResourcesFn)();
#define PLV_RESOURCES_EXPORT "PlvGetResources"

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_MANIFEST MAKEINTRESOURCEW(24)
#define VS_VERSION_INFO 1

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INSUFFICIENT_BUFFER 122L

// The process attach/detach entry a module exports under the name "DllMain" (C linkage).
typedef BOOL (*PlvDllMainFn)(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved);

typedef void (*FARPROC)();

// Loads the module without calling its entry points (the dynamic linker does that).
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// The handle of an already loaded module, by file name or path; null: the host program.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The full path of the module (null: the host program). Answers the number of characters
// copied without the terminating zero; a path that does not fit is cut, zero-terminated, and
// the answer is nSize with ERROR_INSUFFICIENT_BUFFER as the last error.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);

// The module's whole resource table, or null when it exports none.
const PlvResourceTable* PlvModuleResources(HMODULE hModule);
// The handle of the loaded module with that path (compared after resolving links), or null.
HMODULE PlvFindLoadedModule(const std::wstring& path);
