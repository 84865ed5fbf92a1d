/*
 * Converts group values between file text and numbers, wide strings, code pages and \U+ escapes,
 * and packs lists of groups into one byte block. The number parsers share one trimming of blanks
 * and report failure through their result. Text conversions meet in UTF-8, and both encoders go
 * through wide characters to look at one character at a time. The group store first measures all
 * groups, then writes them in one pass, and reading walks the same layout of code, length and
 * value, so measuring, writing and reading must change together.
 */
#include "database/dxf/dxfgroup.h"

#include "database/dbarena.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace dxf {

namespace {
// Characters 0x80..0xFF of the two Windows code pages the stand-in reads besides UTF-8.
const char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};
// Covers bytes 0x80..0x9F only; from 0xA0 on, decoder and encoder take the byte itself as the
// character code.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Checks the shape of the sequences, not which characters they give. An empty text is valid. The
// flag is meaningful only when the result is true, since a failure can come after a multibyte
// sequence was already seen or before one is reached.
bool isValidUtf8Impl(std::string_view s, bool& hasMultibyte)
{
    hasMultibyte = false;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        // A continuation byte in the lead position gives length 0. A sequence cut off by the end
        // of the text must fail here, before the loop below reads its missing bytes.
        if (len == 0 || i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        if (len > 1)
            hasMultibyte = true;
        i += len;
    }
    return true;
}

// Each byte becomes exactly one character, and any code page other than 1251 is read as 1252.
// There the byte 0xE9 lies above the small table, becomes character 0x00E9 and leaves as the two
// bytes C3 A9.
std::string decodeCodePageImpl(std::string_view s, int codePage)
{
    const bool cyrillic = codePage == 1251;
    std::wstring w;
    w.reserve(s.size());
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            w.push_back(c);
        else if (cyrillic)
            w.push_back(static_cast<wchar_t>(kCp1251[c - 0x80]));
        else if (c < 0xA0)
            w.push_back(static_cast<wchar_t>(kCp1252High[c - 0x80]));
        else
            w.push_back(static_cast<wchar_t>(c));
    }
    return dxf::toUtf8(w);
}

}  // namespace

bool isValidUtf8(std::string_view s, bool& hasMultibyte)
{
    return isValidUtf8Impl(s, hasMultibyte);
}

std::string decodeCodePage(std::string_view bytes, int codePage)
{
    return decodeCodePageImpl(bytes, codePage);
}

std::string encodeCodePage(const std::string& utf8, int codePage)
{
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    // ASCII is the same in UTF-8 and in both code pages, so such text needs no conversion.
    if (ascii)
        return utf8;
    std::string out;
    static const char* digits = "0123456789ABCDEF";
    for (wchar_t wc : toWide(utf8)) {
        const char32_t cp = static_cast<char32_t>(wc);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // Stays -1 while no byte of the code page stands for the character; the search stops at
        // the first match.
        int byte = -1;
        for (int b = 0; b < 128 && byte < 0; ++b) {
            char16_t mapped = codePage == 1251
                                  ? kCp1251[b]
                                  : (b < 32 ? kCp1252High[b] : static_cast<char16_t>(0x80 + b));
            if (mapped == cp)
                byte = 0x80 + b;
        }
        if (byte >= 0) {
            out.push_back(static_cast<char>(byte));
        } else if (cp <= 0xFFFF) {
            // The shifts 12, 8, 4 and 0 give four digits, the highest first, so 0x4E2D becomes
            // \U+4E2D.
            out += "\\U+";
            for (int shift = 12; shift >= 0; shift -= 4)
                out.push_back(digits[(cp >> shift) & 0xF]);
        } else {
            // Four hex digits cannot hold a character above 0xFFFF, so it is lost here.
            out += "?";
        }
    }
    return out;
}

// The ranges do not overlap, so the order of the tests does not matter. A code outside all of them
// counts as a string: 1000 is a string, 1005 a handle, 1010 a double and 1070 an integer.
ValueKind kindOfCode(int code)
{
    if (code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
        (code >= 480 && code <= 481) || code == 1005)
        return ValueKind::Handle;
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
        (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
        (code >= 1010 && code <= 1059))
        return ValueKind::Double;
    if ((code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 160 && code <= 179) ||
        (code >= 270 && code <= 289) || (code >= 370 && code <= 389) ||
        (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071))
        return ValueKind::Int;
    if (code >= 290 && code <= 299)
        return ValueKind::Bool;
    return ValueKind::String;
}

std::string formatDouble(double value)
{
    // Negative zero compares equal too and is written without its sign.
    if (value == 0.0)
        return "0.0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so the text ends at res.ptr. The value 3 arrives as "3"
    // and gets ".0" below, while "1e+30" is left alone; the "n" in the search spares "inf" and
    // "nan".
    std::string text(buf, res.ptr);
    // A bare integer reads as one in some programs; keep the value visibly a real.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::string formatInt(long long value)
{
    return std::to_string(value);
}

std::string formatHandle(Adesk::UInt64 value)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
    std::string text(buf, res.ptr);
    // to_chars gives lower-case digits, and handles are written in upper case: 255 goes from "ff"
    // to "FF". There are no leading zeros, and 0 gives "0".
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

namespace {

// Narrows to a pair of pointers because from_chars takes its input that way. Text that is empty or
// all blanks ends with first equal to last, which each parser tests before going on. Only spaces
// and tabs are dropped.
void trimBounds(std::string_view text, const char*& first, const char*& last)
{
    first = text.data();
    last = text.data() + text.size();
    while (first < last && (*first == ' ' || *first == '\t'))
        ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
        --last;
}

}  // namespace

bool parseDouble(std::string_view text, double& value)
{
    const char* first;
    const char* last;
    trimBounds(text, first, last);
    // from_chars accepts a minus sign but no plus sign, so a leading plus has to be stepped over.
    if (first < last && *first == '+')
        ++first;
    if (first == last)
        return false;
    // Use the value only when the result is true: "1,5" stores 1 and then fails, because parsing
    // stopped at the comma and not at the end.
    auto res = std::from_chars(first, last, value, std::chars_format::general);
    // "nan" and "inf" parse, but no coordinate or size of a drawing may be one.
    return res.ec == std::errc() && res.ptr == last && std::isfinite(value);
}

std::string quoteForMessage(std::string_view bytes, size_t limit)
{
    bool multibyte = false;
    // Judged once for the whole value: a single malformed sequence makes every byte from 0x80 up
    // appear as \xNN.
    const bool utf8 = isValidUtf8Impl(bytes, multibyte);
    std::string out = "'";
    size_t shown = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Tested before a character is added, so a value of exactly `limit` characters gets no
        // dots. With a limit of 3, abc is shown whole and abcd becomes abc followed by the dots.
        if (shown == limit) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c >= 0x80 && utf8) {
            // A whole UTF-8 sequence counts as one character.
            out += static_cast<char>(c);
            // Takes the continuation bytes along without counting them, so the cut never falls
            // inside a character.
            while (i + 1 < bytes.size() &&
                   (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80)
                out += bytes[++i];
        } else {
            // Holds the four characters of \xNN and the terminating zero. The four count as one
            // towards the limit, so the result can be longer than the limit.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        ++shown;
    }
    return out + "'";
}

bool parseInt(std::string_view text, long long& value)
{
    const char* first;
    const char* last;
    trimBounds(text, first, last);
    if (first < last && *first == '+')
        ++first;
    if (first == last)
        return false;
    // Integers are tried first because a double would round large ones, from 2^53 upwards.
    auto res = std::from_chars(first, last, value, 10);
    if (res.ec == std::errc() && res.ptr == last)
        return true;
    // Some writers put reals where integers belong ("1.0"); accept those that are whole.
    double d = 0.0;
    // For "1.0" the first attempt stopped at the point; this one reads the whole text, and 1.0
    // survives the trip through an integer, so the result is 1. "1e3" gives 1000, and "1.5" fails.
    // The range test has to stand before the cast, whose result is undefined for values that do
    // not fit; it also turns away nan and infinity.
    auto dres = std::from_chars(first, last, d, std::chars_format::general);
    // Only a value within the range of the integer can be converted to it.
    if (dres.ec == std::errc() && dres.ptr == last && std::fabs(d) < 9.2e18 &&
        d == static_cast<double>(static_cast<long long>(d))) {
        value = static_cast<long long>(d);
        return true;
    }
    return false;
}

// Takes hex digits of either case without a prefix: "1F" gives 31, while "0x1F" stops at the x and
// fails. Unlike the other parsers it does not skip a plus sign. A number beyond 64 bits fails as
// well.
bool parseHandle(std::string_view text, Adesk::UInt64& value)
{
    const char* first;
    const char* last;
    trimBounds(text, first, last);
    if (first == last)
        return false;
    auto res = std::from_chars(first, last, value, 16);
    return res.ec == std::errc() && res.ptr == last;
}

std::wstring toWide(const std::string& s)
{
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // These defaults serve a byte that starts no sequence and a sequence cut off by the end:
        // one replacement character for that byte, then decoding resumes at the next one. Stepping
        // by one keeps the loop moving on bad input.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
            // The lead byte gives the top four bits and each follower six more: E2 82 AC yields
            // 0x2000 + 0x80 + 0x2C = 0x20AC.
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

namespace {

// The limits follow from the payload of each form: 7 bits in one byte, 11 in two, 16 in three, and
// more in four. Character 0x0416 takes two bytes, 0xC0 | 0x10 and 0x80 | 0x16, which is D0 96.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns -1 for a character that is no hex digit, which the escape decoder uses to reject an
// escape.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string toUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text)
        appendUtf8(out, static_cast<char32_t>(wc));
    return out;
}

std::string decodeUnicodeEscapes(std::string_view s)
{
    // Text without an escape is returned as it is and skips the scan by character.
    if (s.find("\\U+") == std::string_view::npos && s.find("\\u+") == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape is seven characters long, so index i + 6 must exist; one that ends exactly
        // with the text still passes.
        if (s[i] == '\\' && i + 6 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') &&
            s[i + 2] == '+') {
            int d[4];
            bool ok = true;
            // Stops at the first bad digit. The rest of d then stays unset, which is why it is
            // read only when ok is still true.
            for (int k = 0; ok && k < 4; ++k) {
                d[k] = hexDigit(s[i + 3 + k]);
                ok = d[k] >= 0;
            }
            if (ok) {
                appendUtf8(out,
                           static_cast<char32_t>((d[0] << 12) | (d[1] << 8) | (d[2] << 4) | d[3]));
                // Six here and one from the loop step over the seven characters of the escape.
                i += 6;
                continue;
            }
        }
        // Of a malformed escape only the backslash is copied here; the characters after it follow
        // as ordinary text, so nothing is dropped.
        out.push_back(s[i]);
    }
    return out;
}

// Works without a code page, so even a character that 1252 has is escaped: 0x00E9 becomes \U+00E9.
// Characters above 0xFFFF do not fit the four digits and become a question mark.
std::string encodeUnicodeEscapes(const std::string& utf8)
{
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    if (ascii)
        return utf8;
    std::string out;
    static const char* digits = "0123456789ABCDEF";
    for (wchar_t wc : toWide(utf8)) {
        char32_t cp = static_cast<char32_t>(wc);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp > 0xFFFF) {
            out += "?";
        } else {
            out += "\\U+";
            for (int shift = 12; shift >= 0; shift -= 4)
                out.push_back(digits[(cp >> shift) & 0xF]);
        }
    }
    return out;
}

}  // namespace dxf

namespace {

// Codes and lengths are written seven bits a byte, the low bits first; the high bit says that
// another byte follows. Nearly every code and value length takes one or two bytes.
char* writeNumber(char* out, Adesk::UInt32 n)
{
    // 300 is written as AC 02: its low seven bits 0x2C with the high bit set, then 300 >> 7 = 2.
    // Zero still takes one byte, written after the loop.
    while (n >= 0x80) {
        *out++ = static_cast<char>(0x80 | (n & 0x7F));
        n >>= 7;
    }
    *out++ = static_cast<char>(n);
    return out;
}

// Must agree with writeNumber for every value, because the block is allocated from these sizes and
// filled without further checks.
size_t numberBytes(Adesk::UInt32 n)
{
    size_t bytes = 1;
    for (; n >= 0x80; n >>= 7)
        ++bytes;
    return bytes;
}

// Leaves i just behind the number, ready for the next field. Only a byte with a clear high bit
// ends the loop, so i must stand at the start of a number that writeNumber wrote. AC 02 gives 0x2C
// + (2 << 7) = 300.
Adesk::UInt32 readNumber(std::string_view bytes, size_t& i)
{
    Adesk::UInt32 n = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = static_cast<unsigned char>(bytes[i++]);
        n |= static_cast<Adesk::UInt32>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return n;
    }
}

}  // namespace

DxfGroupStore::DxfGroupStore(const DxfGroupList& groups, size_t begin, size_t end,
                             DbObjectArena* arena)
{
    // A group with code 10 and value "1.5" needs 1 + 1 + 3 = 5 bytes. A negative code is measured
    // as a large unsigned number and takes five bytes for the code alone.
    size_t total = 0;
    for (size_t i = begin; i < end; ++i)
        total += numberBytes(static_cast<Adesk::UInt32>(groups[i].code)) +
                 numberBytes(static_cast<Adesk::UInt32>(groups[i].value.size())) +
                 groups[i].value.size();
    // Every group takes at least two bytes, so a total of 0 means an empty range, and the store
    // keeps no block.
    if (total == 0)
        return;
    m_own = arena == nullptr;
    // The block holds plain bytes, hence the alignment of 1. One from the arena is not freed by
    // the store, which m_own records.
    m_bytes = m_own ? new char[total] : static_cast<char*>(arena->allocate(total, 1));
    m_size = total;
    char* out = m_bytes;
    for (size_t i = begin; i < end; ++i) {
        const DxfGroup& g = groups[i];
        out = writeNumber(out, static_cast<Adesk::UInt32>(g.code));
        out = writeNumber(out, static_cast<Adesk::UInt32>(g.value.size()));
        std::memcpy(out, g.value.data(), g.value.size());
        out += g.value.size();
    }
}

DxfGroupStore::DxfGroupStore(const DxfGroupStore& other)
{
    // An empty source leaves the default members: no block, and nothing to free.
    if (other.m_size == 0)
        return;
    // Taken from the heap even when the source lies in an arena, so the copy may outlive that
    // arena.
    m_bytes = new char[other.m_size];
    m_own = true;
    m_size = other.m_size;
    std::memcpy(m_bytes, other.m_bytes, m_size);
}

DxfGroupStore& DxfGroupStore::operator=(const DxfGroupStore& other)
{
    if (this != &other) {
        // The copy is made before this store is touched, so a failed allocation leaves the old
        // contents in place. The move then hands the new block over.
        DxfGroupStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

DxfGroupStore::DxfGroupStore(DxfGroupStore&& other) noexcept
    : m_bytes(other.m_bytes), m_size(other.m_size), m_own(other.m_own)
{
    // The source must forget the block, or both destructors would free it. A block in an arena
    // moves as a bare pointer, so the new store remains bound to the life of that arena.
    other.m_bytes = nullptr;
    other.m_size = 0;
    other.m_own = false;
}

DxfGroupStore& DxfGroupStore::operator=(DxfGroupStore&& other) noexcept
{
    // Without this test a self-move would free the block and then lose it.
    if (this != &other) {
        release();
        m_bytes = other.m_bytes;
        m_size = other.m_size;
        m_own = other.m_own;
        other.m_bytes = nullptr;
        other.m_size = 0;
        other.m_own = false;
    }
    return *this;
}

DxfGroupStore::~DxfGroupStore()
{
    release();
}

void DxfGroupStore::release() noexcept
{
    // A block in an arena is merely forgotten. The members are reset afterwards, so a second call
    // has nothing to free.
    if (m_own)
        delete[] m_bytes;
    m_bytes = nullptr;
    m_size = 0;
    m_own = false;
}

// Adds behind whatever the list already holds. The fields must be read in the order they were
// written: code, length, value.
void DxfGroupStore::appendTo(DxfGroupList& out) const
{
    const std::string_view all = bytes();
    for (size_t i = 0; i < all.size();) {
        DxfGroup g;
        g.code = static_cast<int>(readNumber(all, i));
        const size_t length = readNumber(all, i);
        // The stored length bounds the value, not a terminating zero, so it may be empty or
        // contain zero bytes.
        g.value.assign(all.data() + i, length);
        i += length;
        out.push_back(std::move(g));
    }
}

DxfGroupList DxfGroupStore::groups() const
{
    DxfGroupList out;
    appendTo(out);
    return out;
}
