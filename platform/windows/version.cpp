/*
 * Turns a loaded module's textual version resource into one flat binary block and answers queries
 * from that block. Both GetFileVersionInfo calls go through loadVersionBlock, which finds the
 * resource, parses its text into a ParsedVersion and lets compileBlock lay that out. A caller asks
 * for the size, allocates a buffer, has it filled, and then passes it to VerQueryValueW. The block
 * refers to its strings by offsets from its own start, so it can be copied to any address. No
 * state is kept between calls, and query results point into the caller's buffer.
 */
#include "windows/version.h"

#include "runtime/wformat.h"
#include "windows/resource.h"
#include "windows/sysinfo.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlockMagic = 0x42495650;  // "PVIB"

// Starts the block. The translations follow directly as DWORDs, then the StringEntry table, then
// the texts. VerQueryValueW recomputes these positions from the two counts, so a change of order
// here or in compileBlock must be made there too.
struct BlockHeader {
    uint32_t magic;
    // Bytes in the whole block, texts included; VerQueryValueW checks entry offsets against it.
    uint32_t totalSize;
    VS_FIXEDFILEINFO fixed;
    uint32_t translationCount;
    uint32_t stringCount;
};

struct StringEntry {
    uint32_t pathOffset;   // bytes from the block start to a zero-terminated wide path
    uint32_t valueOffset;  // bytes from the block start to the zero-terminated wide value
    uint32_t valueLength;  // characters, without the zero
};

// The parsed text before layout. Strings keep the order of their statements, and duplicates stay
// in the list; a lookup then finds the first one.
struct ParsedVersion {
    VS_FIXEDFILEINFO fixed{};
    std::vector<DWORD> translations;
    std::vector<std::pair<std::wstring, std::wstring>> strings;  // path, value
};

// Packs four numbers into two DWORDs, 16 bits each: 2,1,30,0 gives ms 0x00020001 and ls
// 0x001E0000. Numbers missing at the end count as zero.
bool parseQuad(const std::string& text, DWORD& ms, DWORD& ls)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // The blanks in the pattern match any amount of white space, even none, so "2,1" and "2 , 1"
    // both parse. Empty text makes sscanf return EOF, which is also below 1.
    if (std::sscanf(text.c_str(), "%u , %u , %u , %u", &a, &b, &c, &d) < 1)
        return false;
    // The mask keeps a number above 65535 from spilling into its neighbour; 65537 becomes 1.
    ms = (DWORD(a & 0xFFFF) << 16) | (b & 0xFFFF);
    ls = (DWORD(c & 0xFFFF) << 16) | (d & 0xFFFF);
    return true;
}

// Reads a "quoted" token; answers false when there is none.
bool readQuoted(std::istringstream& in, std::string& out)
{
    in >> std::ws;
    if (in.peek() != '"')
        return false;
    in.get();
    out.clear();
    for (int c = in.get(); c != EOF; c = in.get()) {
        // A backslash takes the next character literally, so an escaped quote does not end the
        // token. There are no control escapes: a backslash followed by n gives the letter n.
        if (c == '\\') {
            const int next = in.get();
            if (next == EOF)
                return false;
            out += static_cast<char>(next);
            continue;
        }
        if (c == '"')
            return true;
        out += static_cast<char>(c);
    }
    // The text ended before the closing quote. Part of the token may already be in out, so the
    // result must be checked before out is used.
    return false;
}

// Reads one statement a line. Blank lines, lines starting with #, unknown words and statements
// that do not parse are skipped without an error, and a repeated FILEVERSION or PRODUCTVERSION
// replaces the earlier one.
ParsedVersion parseVersionText(const std::string& text)
{
    ParsedVersion v;
    // No statement sets these fields, so they are the same for every module; the fixed fields not
    // assigned in this function stay zero.
    v.fixed.dwSignature = VS_FFI_SIGNATURE;
    v.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    v.fixed.dwFileFlagsMask = 0x3F;
    v.fixed.dwFileOS = VOS_NT_WINDOWS32;
    v.fixed.dwFileType = VFT_DLL;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#')
            continue;
        if (word == "FILEVERSION" || word == "PRODUCTVERSION") {
            std::string rest;
            std::getline(in, rest);
            DWORD ms = 0, ls = 0;
            if (parseQuad(rest, ms, ls)) {
                (word == "FILEVERSION" ? v.fixed.dwFileVersionMS : v.fixed.dwProductVersionMS) = ms;
                (word == "FILEVERSION" ? v.fixed.dwFileVersionLS : v.fixed.dwProductVersionLS) = ls;
            }
        } else if (word == "TRANSLATION") {
            std::string lang, cp;
            if (in >> lang >> cp) {
                // Base 0 lets the prefix choose the base, so hexadecimal needs its 0x. The
                // language goes into the low word and the code page into the high one: 0x0409
                // 0x04B0 is stored as 0x04B00409.
                const unsigned long l = std::strtoul(lang.c_str(), nullptr, 0);
                const unsigned long c = std::strtoul(cp.c_str(), nullptr, 0);
                v.translations.push_back(DWORD(l & 0xFFFF) | (DWORD(c & 0xFFFF) << 16));
            }
        } else if (word == "VALUE") {
            std::string block, key, value;
            // The full query path is built here, so a lookup is one comparison with no tree to
            // walk.
            if ((in >> block) && readQuoted(in, key) && readQuoted(in, value))
                v.strings.emplace_back(PlvFromUtf8("\\StringFileInfo\\" + block + "\\" + key),
                                       PlvFromUtf8(value));
        }
    }
    return v;
}

// Rounds n up to a multiple of a, which must not be zero: alignUp(5, 4) is 8 and alignUp(8, 4)
// stays 8.
size_t alignUp(size_t n, size_t a)
{
    return (n + a - 1) / a * a;
}

// Measures first, then fills a buffer of exactly that size. With a 4-byte wchar_t, one translation
// and FileVersion "2.1.30" under 040904B0, the tables end at 68 + 4 + 12 = 84, the 37 path
// characters take 148 bytes, the value starts at 232 and the block ends at 260.
std::vector<unsigned char> compileBlock(const ParsedVersion& v)
{
    size_t size = sizeof(BlockHeader) + v.translations.size() * sizeof(DWORD) +
                  v.strings.size() * sizeof(StringEntry);
    // The texts are later read in place as wchar_t, so they must start at a multiple of its size.
    size = alignUp(size, sizeof(wchar_t));
    const size_t textStart = size;
    for (const auto& s : v.strings)
        size += (s.first.size() + 1 + s.second.size() + 1) * sizeof(wchar_t);
    std::vector<unsigned char> block(size, 0);

    BlockHeader header{};
    header.magic = kBlockMagic;
    header.totalSize = static_cast<uint32_t>(size);
    header.fixed = v.fixed;
    header.translationCount = static_cast<uint32_t>(v.translations.size());
    header.stringCount = static_cast<uint32_t>(v.strings.size());
    std::memcpy(block.data(), &header, sizeof header);

    size_t pos = sizeof header;
    for (DWORD t : v.translations) {
        std::memcpy(block.data() + pos, &t, sizeof t);
        pos += sizeof t;
    }
    // Two cursors run from here: pos through the entry table and text through the characters. Both
    // must advance by the sizes counted above.
    size_t text = textStart;
    for (const auto& s : v.strings) {
        StringEntry e{};
        e.pathOffset = static_cast<uint32_t>(text);
        std::memcpy(block.data() + text, s.first.c_str(), (s.first.size() + 1) * sizeof(wchar_t));
        text += (s.first.size() + 1) * sizeof(wchar_t);
        e.valueOffset = static_cast<uint32_t>(text);
        e.valueLength = static_cast<uint32_t>(s.second.size());
        std::memcpy(block.data() + text, s.second.c_str(), (s.second.size() + 1) * sizeof(wchar_t));
        text += (s.second.size() + 1) * sizeof(wchar_t);
        std::memcpy(block.data() + pos, &e, sizeof e);
        pos += sizeof e;
    }
    return block;
}

// On failure block is left untouched, and the public functions return zero or FALSE.
bool loadVersionBlock(LPCWSTR fileName, std::vector<unsigned char>& block)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HMODULE module = PlvFindLoadedModule(fileName);
    if (!module) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    // No error is set here, so the last error is whatever FindResourceW left.
    if (!res)
        return false;
    const void* data = LockResource(LoadResource(module, res));
    const DWORD size = SizeofResource(module, res);
    if (!data || size == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    // The length comes from the resource size, so the text needs no terminating zero.
    block = compileBlock(parseVersionText(std::string(static_cast<const char*>(data), size)));
    return true;
}

}  // namespace

// Compiles the whole block just to measure it, so the size matches what GetFileVersionInfoW will
// write for the same resource.
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    std::vector<unsigned char> block;
    if (!loadVersionBlock(lptstrFilename, block))
        return 0;
    return static_cast<DWORD>(block.size());
}

// Compiles the block afresh, independent of any earlier size call. A larger buffer is accepted,
// and the bytes past the block keep their content.
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData)
{
    if (!lpData || dwLen == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<unsigned char> block;
    if (!loadVersionBlock(lptstrFilename, block))
        return FALSE;
    if (block.size() > dwLen) {
        // A cut block would hold offsets past its end; the caller must ask for the size first.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, block.data(), block.size());
    return TRUE;
}

// The length unit depends on the query: bytes for the fixed info and the translations, characters
// for a string. The pointer handed back stays valid only as long as the caller's buffer does.
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen)
{
    if (lplpBuffer)
        *lplpBuffer = nullptr;
    if (puLen)
        *puLen = 0;
    if (!pBlock || !lpSubBlock || !lplpBuffer)
        return FALSE;
    const auto* base = static_cast<const unsigned char*>(pBlock);
    BlockHeader header;
    // Copied out rather than read in place, because the caller's buffer may have any alignment.
    std::memcpy(&header, base, sizeof header);
    if (header.magic != kBlockMagic)
        return FALSE;
    const std::wstring sub = lpSubBlock;
    if (sub == L"\\" || sub.empty()) {
        *lplpBuffer = const_cast<unsigned char*>(base + offsetof(BlockHeader, fixed));
        if (puLen)
            *puLen = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (PlvEqualNoCase(sub, L"\\VarFileInfo\\Translation")) {
        if (header.translationCount == 0)
            return FALSE;
        *lplpBuffer = const_cast<unsigned char*>(base + sizeof(BlockHeader));
        if (puLen)
            *puLen = header.translationCount * sizeof(DWORD);
        return TRUE;
    }
    const unsigned char* entries =
        base + sizeof(BlockHeader) + header.translationCount * sizeof(DWORD);
    for (uint32_t i = 0; i < header.stringCount; ++i) {
        StringEntry e;
        std::memcpy(&e, entries + i * sizeof(StringEntry), sizeof e);
        // An entry that points outside the block ends the search with a failure rather than being
        // skipped.
        if (e.pathOffset >= header.totalSize || e.valueOffset >= header.totalSize)
            return FALSE;
        const auto* path = reinterpret_cast<const wchar_t*>(base + e.pathOffset);
        if (PlvEqualNoCase(path, sub)) {
            *lplpBuffer = const_cast<unsigned char*>(base + e.valueOffset);
            // The terminating zero is counted, so "2.1.30" gives 7.
            if (puLen)
                *puLen = e.valueLength + 1;
            return TRUE;
        }
    }
    return FALSE;
}
