/*
 * Reads the version text from the version resource of the module's own file. The path, the
 * resource block, the translation entry and the FileVersion string are fetched in that order, each
 * needed for the next; a failure at any stage gives an empty string.
 */
#include "shell/shellservices.h"

#include "shell/globals.h"

#include "windows/resource.h"
#include "windows/version.h"

#include <cstdio>
#include <vector>

namespace {
const DWORD kMaxPath = 260;

// Matches one entry of the translation block, so the order and size of the fields must stay.
struct LanguageAndCodePage {
    WORD language;
    WORD codePage;
};
}  // namespace

std::wstring GetModuleVersion()
{
    wchar_t path[kMaxPath] = {};
    if (GetModuleFileNameW(g_ModuleInstance, path, kMaxPath) == 0)
        return std::wstring();

    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return std::wstring();
    // VerQueryValueW returns pointers into this block; it must live until the text is copied.
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, handle, size, block.data()))
        return std::wstring();

    LPVOID translation = nullptr;
    UINT translationSize = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation,
                        &translationSize) ||
        !translation || translationSize < sizeof(LanguageAndCodePage))
        return std::wstring();
    const LanguageAndCodePage* first = static_cast<const LanguageAndCodePage*>(translation);

    wchar_t query[64];
    // Four hexadecimal digits each: language 0x0409 with code page 0x04B0 gives the key 040904B0.
    std::swprintf(query, sizeof(query) / sizeof(query[0]),
                  L"\\StringFileInfo\\%04X%04X\\FileVersion",
                  static_cast<unsigned>(first->language), static_cast<unsigned>(first->codePage));
    LPVOID value = nullptr;
    UINT valueSize = 0;
    if (!VerQueryValueW(block.data(), query, &value, &valueSize) || !value || valueSize == 0)
        return std::wstring();
    const wchar_t* text = static_cast<const wchar_t*>(value);
    // The size can include the terminating zero, so the copy is cut at the first one: "1.2" with
    // size 4 becomes three characters.
    std::wstring version(text, valueSize);
    const std::wstring::size_type zero = version.find(L'\0');
    if (zero != std::wstring::npos)
        version.erase(zero);
    return version;
}
