/*
 * Expands wide printf-style formats into std::wstring, converts between wide text and UTF-8, and
 * upper-cases names. PlvFormatV walks the format once, gathers each conversion into a Spec and
 * takes the matching argument from its own copy of the va_list. Numbers go to the narrow snprintf
 * through a rebuilt format and are then widened, while strings, characters and pointers are built
 * here and padded by pad. Arguments must match the format in order and type, since each va_arg
 * depends on those before it.
 */
#include "runtime/wformat.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>

namespace {

enum class Length { None, Char, Short, Long, LongLong, LongDouble, Size, IntMax, PtrDiff, Wide };

// One parsed conversion. A width or precision of -1 means none was given, which differs from
// precision 0: "%.0f" asks for no decimals, while "%f" leaves the count to the C library.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    wchar_t conversion = 0;
};

// Pads with spaces up to spec.width, on the right when '-' is among the flags and otherwise on the
// left. The width is a minimum, so longer text goes out whole. Numbers do not come here, as
// snprintf applies their width.
void pad(std::wstring& out, const std::wstring& body, const Spec& spec)
{
    const bool left = spec.flags.find('-') != std::string::npos;
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    if (body.size() >= width) {
        out += body;
        return;
    }
    const std::wstring fill(width - body.size(), L' ');
    if (left)
        out += body + fill;
    else
        out += fill + body;
}

// The C library writes numbers with the decimal point of LC_NUMERIC; callers expect '.'.
std::string fixDecimalPoint(std::string text)
{
    const char* point = std::localeconv()->decimal_point;
    // Nothing to replace when the locale already uses '.' or reports no decimal point. An empty
    // search string would match at position 0 and put a stray '.' in front of the number.
    if (!point || std::strcmp(point, ".") == 0 || !*point)
        return text;
    // The first match is enough, because a number has one decimal point and the parser accepts no
    // flag for digit grouping. The point can be longer than one byte, hence strlen in the replace.
    const size_t pos = text.find(point);
    if (pos != std::string::npos)
        text.replace(pos, std::strlen(point), ".");
    return text;
}

// Rebuilds a narrow format from the parsed parts, with a length modifier that the caller chooses
// to match the type it really passes. "%-8.3ld" with lengthMod "ll" becomes "%-8.3lld". A negative
// precision is left out, so the C library's default applies.
std::string numberFormat(const Spec& spec, const char* lengthMod, char conversion)
{
    std::string f = "%" + spec.flags;
    if (spec.width >= 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0)
        f += "." + std::to_string(spec.precision);
    f += lengthMod;
    f += conversion;
    return f;
}

// T must be the type that the conversion in f expects. snprintf returns the full length needed, so
// a result that does not fit the stack buffer is written again into n + 1 bytes: 200 characters
// need 201. A negative return gives an empty string.
template <class T>
std::string formatNumber(const std::string& f, T value)
{
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, f.c_str(), value);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof buf)
        return buf;
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), f.c_str(), value);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::wstring widenAscii(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

}  // namespace

// A null format gives an empty string. Arguments are read through a copy, so the caller's va_list
// is not advanced and the caller still ends it with va_end.
std::wstring PlvFormatV(const wchar_t* format, va_list args)
{
    std::wstring out;
    if (!format)
        return out;
    va_list ap;
    va_copy(ap, args);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        const wchar_t* start = p;
        ++p;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        Spec spec;
        // The *p test must come first: wcschr also finds the terminating null of its search
        // string, so without the test the loop would run past the end of the format.
        while (*p && std::wcschr(L"-+ #0", *p)) {
            spec.flags += static_cast<char>(*p);
            ++p;
        }
        if (*p == L'*') {
            spec.width = va_arg(ap, int);
            // A negative '*' width means left alignment with the absolute value: an argument of -8
            // acts like "%-8".
            if (spec.width < 0) {
                spec.flags += '-';
                spec.width = -spec.width;
            }
            ++p;
        } else {
            while (*p >= L'0' && *p <= L'9') {
                spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (*p - L'0');
                ++p;
            }
        }
        if (*p == L'.') {
            ++p;
            spec.precision = 0;
            if (*p == L'*') {
                spec.precision = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9') {
                    spec.precision = spec.precision * 10 + (*p - L'0');
                    ++p;
                }
            }
        }
        if (*p == L'h') {
            spec.length = Length::Short;
            ++p;
            if (*p == L'h') {
                spec.length = Length::Char;
                ++p;
            }
        } else if (*p == L'l') {
            spec.length = Length::Long;
            ++p;
            if (*p == L'l') {
                spec.length = Length::LongLong;
                ++p;
            }
        } else if (*p == L'L') {
            spec.length = Length::LongDouble;
            ++p;
        } else if (*p == L'w') {
            spec.length = Length::Wide;
            ++p;
        } else if (*p == L'z') {
            spec.length = Length::Size;
            ++p;
        } else if (*p == L'j') {
            spec.length = Length::IntMax;
            ++p;
        } else if (*p == L't') {
            spec.length = Length::PtrDiff;
            ++p;
        } else if (*p == L'I') {
            if (p[1] == L'6' && p[2] == L'4') {
                spec.length = Length::LongLong;
                p += 3;
            } else if (p[1] == L'3' && p[2] == L'2') {
                spec.length = Length::None;
                p += 3;
            } else {
                spec.length = Length::Size;
                ++p;
            }
        }
        // The format ended inside a conversion, so its text is written as it stands. The break
        // also keeps the loop's ++p from stepping past the terminator.
        if (!*p) {
            out.append(start);
            break;
        }
        spec.conversion = *p;
        switch (spec.conversion) {
        case L'd':
        case L'i': {
            const std::string flags = spec.flags;
            std::string s;
            switch (spec.length) {
            case Length::LongLong:
            case Length::IntMax:
                s = formatNumber(numberFormat(spec, "ll", 'd'), va_arg(ap, long long));
                break;
            case Length::Long:
            case Length::Size:
            case Length::PtrDiff:
                // On the host platform long is 32 bits, but callers pass what their own
                // compiler calls long; size types are pointer-sized everywhere.
                s = formatNumber(numberFormat(spec, "ll", 'd'),
                                 spec.length == Length::Long
                                     ? static_cast<long long>(va_arg(ap, long))
                                     : static_cast<long long>(va_arg(ap, intptr_t)));
                break;
            case Length::Short:
                // A short argument arrives as int through default promotion and is cut back here:
                // 65537 with %hd prints 1.
                s = formatNumber(numberFormat(spec, "", 'd'), static_cast<short>(va_arg(ap, int)));
                break;
            case Length::Char:
                s = formatNumber(numberFormat(spec, "", 'd'),
                                 static_cast<signed char>(va_arg(ap, int)));
                break;
            default:
                s = formatNumber(numberFormat(spec, "", 'd'), va_arg(ap, int));
                break;
            }
            out += widenAscii(s);
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            const char conv = static_cast<char>(spec.conversion);
            std::string s;
            switch (spec.length) {
            case Length::LongLong:
            case Length::IntMax:
                s = formatNumber(numberFormat(spec, "ll", conv), va_arg(ap, unsigned long long));
                break;
            case Length::Long:
                s = formatNumber(numberFormat(spec, "ll", conv),
                                 static_cast<unsigned long long>(va_arg(ap, unsigned long)));
                break;
            case Length::Size:
            case Length::PtrDiff:
                s = formatNumber(numberFormat(spec, "ll", conv),
                                 static_cast<unsigned long long>(va_arg(ap, uintptr_t)));
                break;
            case Length::Short:
                s = formatNumber(numberFormat(spec, "", conv),
                                 static_cast<unsigned short>(va_arg(ap, unsigned int)));
                break;
            case Length::Char:
                s = formatNumber(numberFormat(spec, "", conv),
                                 static_cast<unsigned char>(va_arg(ap, unsigned int)));
                break;
            default:
                s = formatNumber(numberFormat(spec, "", conv), va_arg(ap, unsigned int));
                break;
            }
            out += widenAscii(s);
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A': {
            const char conv = static_cast<char>(spec.conversion);
            std::string s;
            if (spec.length == Length::LongDouble)
                s = formatNumber(numberFormat(spec, "L", conv), va_arg(ap, long double));
            else
                s = formatNumber(numberFormat(spec, "", conv), va_arg(ap, double));
            out += widenAscii(fixDecimalPoint(s));
            break;
        }
        case L'p': {
            const void* ptr = va_arg(ap, void*);
            char buf[32];
            // Sixteen upper-case hexadecimal digits without a 0x prefix, so 0x1234 gives
            // 0000000000001234. Of the flags, only '-' has an effect.
            std::snprintf(buf, sizeof buf, "%016llX",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ptr)));
            pad(out, widenAscii(buf), spec);
            break;
        }
        case L'c':
        case L'C': {
            const bool narrow = spec.length == Length::Short ||
                                (spec.conversion == L'C' && spec.length != Length::Long &&
                                 spec.length != Length::Wide);
            const int value = va_arg(ap, int);
            // The step through unsigned char keeps bytes from 0x80 up positive where char is
            // signed: -23 becomes 0xE9, not a negative value.
            const wchar_t c = narrow ? static_cast<wchar_t>(static_cast<unsigned char>(value))
                                     : static_cast<wchar_t>(value);
            pad(out, std::wstring(1, c), spec);
            break;
        }
        case L's':
        case L'S':
        case L'Z': {
            const bool narrow = spec.length == Length::Short ||
                                (spec.conversion == L'S' && spec.length != Length::Long &&
                                 spec.length != Length::Wide);
            std::wstring text;
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                text = s ? PlvFromUtf8(s) : std::wstring(L"(null)");
            } else {
                const wchar_t* s = va_arg(ap, const wchar_t*);
                text = s ? std::wstring(s) : std::wstring(L"(null)");
            }
            // Precision is a maximum counted after decoding, so a narrow string is cut between
            // characters and not inside a UTF-8 sequence. With precision 3, "abcdef" becomes
            // "abc".
            if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
                text.resize(static_cast<size_t>(spec.precision));
            pad(out, text, spec);
            break;
        }
        // The argument is consumed to keep later ones aligned, but nothing is stored through it.
        case L'n':
            (void)va_arg(ap, void*);
            break;
        default:
            // An unknown conversion is written as it stands, as the C library does.
            out.append(start, p + 1);
            break;
        }
    }
    va_end(ap);
    return out;
}

std::wstring PlvFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring out = PlvFormatV(format, args);
    va_end(args);
    return out;
}

// Encodes each wchar_t on its own as one code point. Surrogates and values above 0x10FFFF have no
// UTF-8 form and become U+FFFD.
std::string PlvToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The lead byte gives the first payload bits and the number of continuation bytes, each of which
// adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC. Embedded nulls are decoded like other
// characters.
std::wstring PlvFromUtf8(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        uint32_t c = 0;
        size_t extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            // Only the lead byte of a broken sequence is skipped, so decoding resumes at the very
            // next byte: E2 41 gives U+FFFD and then 'A'.
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        // A value that fits a shorter form is not valid UTF-8. C0 80 decodes to 0 with one extra
        // byte, so the pair is consumed whole and becomes a single U+FFFD.
        const bool overlong =
            (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return out;
}

std::wstring PlvFromUtf8(const char* text)
{
    return text ? PlvFromUtf8(std::string(text)) : std::wstring();
}

wchar_t PlvToUpper(wchar_t c)
{
    // Independent of the process locale, which the host leaves as "C" and whose wide
    // classification leaves everything but ASCII alone; names come in any script.
    if (c >= L'a' && c <= L'z')
        return static_cast<wchar_t>(c - 0x20);
    if (c < 0x80)
        return c;
    // In these blocks lower case lies 0x20 above upper case: 0xE9 becomes 0xC9. 0xF7 is the
    // division sign, and 0x3C2 has no partner at that distance.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return static_cast<wchar_t>(c - 0x20);
    if (c == 0x3C2)  // final sigma
        return static_cast<wchar_t>(0x3A3);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<wchar_t>(c - 0x50);
    // Latin Extended-A pairs upper/lower as even/odd, except two runs that pair odd/even.
    const bool oddUpperRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpperRun)
        return (c & 1) ? c : static_cast<wchar_t>(c - 1);
    // Outside the two runs, odd values of Latin Extended-A are lower case: 0x101 becomes 0x100.
    // The three exceptions have no capital directly below them and go on to towupper.
    if (((c >= 0x100 && c <= 0x17F) || (c >= 0x460 && c <= 0x4FF)) && (c & 1) && c != 0x131 &&
        c != 0x149 && c != 0x17F)
        return static_cast<wchar_t>(c - 1);
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

std::wstring PlvToUpper(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = PlvToUpper(c);
    return out;
}

// Upper-casing maps one character to one character, so strings of different length cannot match
// and the size test saves the conversion.
bool PlvEqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && PlvToUpper(a) == PlvToUpper(b);
}
