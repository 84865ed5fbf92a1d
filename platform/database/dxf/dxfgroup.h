// One group of a drawing file (a code and its value) and the conversions between the file's
// text and numbers. Numbers never go through the C locale: a drawing written under a locale
// with a decimal comma must read back anywhere.
#pragma once

#include "runtime/rxobject.h"

#include <string>
#include <string_view>
#include <vector>

class DbObjectArena;

struct DxfGroup {
    int code = 0;
    std::string value;  // UTF-8, escapes of the file decoded
};
typedef std::vector<DxfGroup> DxfGroupList;

// Groups that an object keeps as the file had them, to write them back unchanged: packed into
// one block (per group its code, the length of its value and the value), because a drawing
// keeps such groups for every object it read, while a list of strings costs a heap block for
// most values.
// The block lies in the arena of the object's database when the reader gives one (the object
// lives no longer than it), else in memory of the store's own; a copy always has its own.
class DxfGroupStore {
public:
    DxfGroupStore() = default;
    DxfGroupStore(const DxfGroupList& groups, size_t begin, size_t end,
                  DbObjectArena* arena = nullptr);
    DxfGroupStore(const DxfGroupStore& other);
    DxfGroupStore& operator=(const DxfGroupStore& other);
    DxfGroupStore(DxfGroupStore&& other) noexcept;
    DxfGroupStore& operator=(DxfGroupStore&& other) noexcept;
    ~DxfGroupStore();

    bool empty() const { return m_size == 0; }
    void appendTo(DxfGroupList& out) const;
    DxfGroupList groups() const;

private:
    std::string_view bytes() const { return std::string_view(m_bytes, m_size); }
    void release() noexcept;

    char* m_bytes = nullptr;
    size_t m_size = 0;
    bool m_own = false;  // m_bytes is the store's own heap block
};

namespace dxf {

enum class ValueKind { String, Double, Int, Bool, Handle };

// What a group code carries, by the ranges of the file format.
ValueKind kindOfCode(int code);

// The shortest text that reads back to exactly the same double.
std::string formatDouble(double value);
std::string formatInt(long long value);
std::string formatHandle(Adesk::UInt64 value);

// Strict parsers: surrounding blanks are allowed, anything else that is not part of the number
// makes them fail.
bool parseDouble(std::string_view text, double& value);
bool parseInt(std::string_view text, long long& value);
bool parseHandle(std::string_view text, Adesk::UInt64& value);

std::wstring toWide(const std::string& utf8);

// A value of the file as a message may show it: quoted, control characters and bytes that are
// not UTF-8 written as \xNN, cut after `limit` characters with "...".
std::string quoteForMessage(std::string_view bytes, size_t limit = 40);
std::string toUtf8(const std::wstring& text);

// Decodes the \U+XXXX escapes that files of the older versions use for characters outside
// their code page.
std::string decodeUnicodeEscapes(std::string_view utf8);
bool isValidUtf8(std::string_view bytes, bool& hasMultibyte);
// Text of a Windows code page (1251 Cyrillic, 1252 Western: the ones drawings here use) as UTF-8.
std::string decodeCodePage(std::string_view bytes, int codePage);
// UTF-8 in a code page; characters it lacks become \U+XXXX, as drawings of older versions carry them.
std::string encodeCodePage(const std::string& utf8, int codePage);
// Encodes every character outside ASCII as \U+XXXX, for files whose code page is not UTF-8.
std::string encodeUnicodeEscapes(const std::string& utf8);

}  // namespace dxf

// A record that follows its entity in the file (a VERTEX, an ATTRIB, the closing SEQEND):
// kept with its own handle, which is 0 for copies until the writer hands out a new one.
struct DxfSubRecord {
    std::string name;
    Adesk::UInt64 handle = 0;
    DxfGroupList groups;  // without the handle and the owner
};
typedef std::vector<DxfSubRecord> DxfSubRecordList;
