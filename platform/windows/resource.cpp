/*
 * Maps the Win32 module and resource calls onto the dynamic linker: handles come from dlopen,
 * symbols from dlsym, and paths from the link map or /proc/self/exe. A resource lookup runs from
 * FindResourceW through FindResourceExW to PlvModuleResources, then scans the returned table entry
 * by entry. The HRSRC it gives is a pointer to the table entry itself, which LoadResource and
 * SizeofResource read back. Nothing is copied on the way, so handles and data are usable only
 * while the module stays loaded.
 */
#include "windows/resource.h"

#include "runtime/wformat.h"
#include "windows/sysinfo.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Falls back to the path as given when realpath fails, for instance because no such file exists,
// so the result is not necessarily absolute.
std::string canonical(const std::string& path)
{
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf))
        return buf;
    return path;
}

std::string modulePath(HMODULE hModule)
{
    if (!hModule) {
        char buf[PATH_MAX];
        // readlink writes no terminating zero, so one byte of the buffer is held back for it.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return std::string();
        buf[n] = '\0';
        return buf;
    }
    struct link_map* map = nullptr;
    if (dlinfo(hModule, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return std::string();
    return canonical(map->l_name);
}

// An integer id and a string never match each other. A null id counts as the integer 0, so
// PlvEqualNoCase is reached only with two real strings.
bool sameId(LPCWSTR a, LPCWSTR b)
{
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b))
        return IS_INTRESOURCE(a) && IS_INTRESOURCE(b) &&
               reinterpret_cast<ULONG_PTR>(a) == reinterpret_cast<ULONG_PTR>(b);
    // "#123" names the integer id 123, as the resource functions accept it.
    return PlvEqualNoCase(a, b);
}

LPCWSTR normaliseId(LPCWSTR id, std::wstring& storage)
{
    if (!IS_INTRESOURCE(id) && id && id[0] == L'#') {
        // Only a fully decimal id that fits 16 bits is converted: "#123" becomes 123, while "#12a"
        // and "#70000" stay strings.
        wchar_t* end = nullptr;
        const unsigned long v = std::wcstoul(id + 1, &end, 10);
        if (end && *end == 0 && v <= 0xFFFF)
            return MAKEINTRESOURCEW(v);
    }
    if (!IS_INTRESOURCE(id) && id)
        storage = id;
    return id;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the module's symbols out of the global lookup.
    void* h = dlopen(PlvToUtf8(lpLibFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(h);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (!hLibModule)
        return FALSE;
    return dlclose(hLibModule) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (!lpProcName)
        return nullptr;
    // With no module the search covers the global scope, which leaves out modules loaded by
    // LoadLibraryW, since those are opened RTLD_LOCAL.
    void* h = hModule ? static_cast<void*>(hModule) : RTLD_DEFAULT;
    void* sym = dlsym(h, lpProcName);
    if (!sym)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName)
        return nullptr;
    return PlvFindLoadedModule(lpModuleName);
}

HMODULE PlvFindLoadedModule(const std::wstring& path)
{
    const std::string utf8 = PlvToUtf8(path);
    // RTLD_NOLOAD only asks whether the module is present and never loads it. A bare file name
    // gets this one try; a path with a slash is tried again with its links resolved.
    void* h = dlopen(utf8.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h && utf8.find('/') == std::string::npos)
        return nullptr;
    if (!h)
        h = dlopen(canonical(utf8).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The probe took a reference of its own; the module stays loaded by whoever loaded it.
    dlclose(h);
    return static_cast<HMODULE>(h);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    const std::wstring path = PlvFromUtf8(modulePath(hModule));
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminating zero needs a place too: a path of 10 characters needs nSize 11. With nSize
    // 10, 9 characters and the zero are written and the answer is 10.
    if (path.size() >= nSize) {
        std::wmemcpy(lpFilename, path.c_str(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::wmemcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

const PlvResourceTable* PlvModuleResources(HMODULE hModule)
{
    void* h = hModule ? static_cast<void*>(hModule) : dlopen(nullptr, RTLD_NOW);
    auto fn = reinterpret_cast<PlvGetResourcesFn>(dlsym(h, PLV_RESOURCES_EXPORT));
    return fn ? fn() : nullptr;
}

HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage)
{
    const PlvResourceTable* table = PlvModuleResources(hModule);
    if (!table) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::wstring typeStorage, nameStorage;
    const LPCWSTR type = normaliseId(lpType, typeStorage);
    const LPCWSTR name = normaliseId(lpName, nameStorage);
    const PlvResource* fallback = nullptr;
    bool typeSeen = false;
    // The first entry with the right type, name and language wins, and language 0 accepts
    // whichever comes first. If only other languages exist, the first of them is the answer, so
    // table order matters.
    for (DWORD i = 0; i < table->count; ++i) {
        const PlvResource& r = table->entries[i];
        if (!sameId(r.type, type))
            continue;
        typeSeen = true;
        if (!sameId(r.name, name))
            continue;
        if (wLanguage == 0 || r.language == wLanguage)
            return reinterpret_cast<HRSRC>(const_cast<PlvResource*>(&r));
        if (!fallback)
            fallback = &r;
    }
    if (fallback)
        return reinterpret_cast<HRSRC>(const_cast<PlvResource*>(fallback));
    // Whether the type turned up at all decides which error the caller sees.
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    return FindResourceExW(hModule, lpType, lpName, 0);
}

HGLOBAL LoadResource(HMODULE /*hModule*/, HRSRC hResInfo)
{
    if (!hResInfo)
        return nullptr;
    return const_cast<void*>(reinterpret_cast<const PlvResource*>(hResInfo)->data);
}

LPVOID LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD SizeofResource(HMODULE /*hModule*/, HRSRC hResInfo)
{
    if (!hResInfo)
        return 0;
    return reinterpret_cast<const PlvResource*>(hResInfo)->size;
}

// Loading allocates nothing, so there is nothing to release here.
BOOL FreeResource(HGLOBAL /*hResData*/)
{
    return FALSE;
}
