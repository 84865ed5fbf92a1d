/*
 * Checks wide-text formatting, UTF-8 conversion and case folding against exact results. One test
 * changes the process locale for a moment to show that formatting ignores it. The last compares
 * case folding with the drawing database's own name comparison, so a change to either side shows
 * up here.
 */
#include "runtime/wformat.h"

#include "database/dbsymtb.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>
#include <string>

namespace {

TEST(PlvFormat, FollowsTheWidePrintfConventions)
{
    // Each call has its own argument types, so a lambda wraps it to fit one table. As in the
    // Windows wide printf, %s takes wide text while %hs and %S take narrow; an unknown conversion
    // or a lone % at the end is copied as it stands. The width counts the sign: %05d turns -42
    // into -0042.
    struct Case {
        std::wstring expected;
        std::function<std::wstring()> format;
    } cases[] = {
        {L"Planivo v. 2.1.30 started...",
         [] { return PlvFormat(L"%s v. %s started...", L"Planivo", L"2.1.30"); }},
        {L"wide", [] { return PlvFormat(L"%ls", L"wide"); }},
        {L"narrow", [] { return PlvFormat(L"%hs", "narrow"); }},
        {L"narrow too", [] { return PlvFormat(L"%S", "narrow too"); }},
        {L"Привет", [] { return PlvFormat(L"%hs", "Привет"); }},
        {L"[   42]", [] { return PlvFormat(L"[%5d]", 42); }},
        {L"[42   ]", [] { return PlvFormat(L"[%-5d]", 42); }},
        {L"[-0042]", [] { return PlvFormat(L"[%05d]", -42); }},
        {L"[+7]", [] { return PlvFormat(L"[%+d]", 7); }},
        {L"3.142", [] { return PlvFormat(L"%.3f", 3.14159); }},
        {L"0003.1", [] { return PlvFormat(L"%06.1f", 3.14159); }},
        {L"1.500000e+03", [] { return PlvFormat(L"%e", 1500.0); }},
        {L"0.001", [] { return PlvFormat(L"%g", 0.001); }},
        {L"ff FF 17", [] { return PlvFormat(L"%x %X %o", 255u, 255u, 15u); }},
        {L"-9000000000", [] { return PlvFormat(L"%I64d", -9000000000LL); }},
        {L"9000000000", [] { return PlvFormat(L"%llu", 9000000000ULL); }},
        {L"Ж!", [] { return PlvFormat(L"%c%hc", L'Ж', '!'); }},
        {L"100%", [] { return PlvFormat(L"%d%%", 100); }},
        {L"ab|  abc", [] { return PlvFormat(L"%.2s|%5s", L"abcdef", L"abc"); }},
        {L"[  x]", [] { return PlvFormat(L"[%*s]", 3, L"x"); }},
        {L"(null)", [] { return PlvFormat(L"%s", static_cast<const wchar_t*>(nullptr)); }},
        {L"%y stays", [] { return PlvFormat(L"%y stays"); }},
        {L"end %", [] { return PlvFormat(L"end %"); }},
        {L"inf nan",
         [] {
             return PlvFormat(L"%.2f %.2f", std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN());
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(), c.expected);
}

TEST(PlvFormat, WritesAPointWhateverTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string the pointer refers to.
    const std::string saved = previous ? previous : "C";
    const char* commaLocales[] = {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU"};
    bool found = false;
    // The first name that succeeds has already switched the locale, which stays in force until the
    // text is made; when none succeeds there is nothing to restore.
    for (const char* name : commaLocales)
        if (std::setlocale(LC_NUMERIC, name)) {
            found = true;
            break;
        }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const std::wstring text = PlvFormat(L"%.2f", 2.5);
    // Restored before the check, so later tests do not inherit the comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, L"2.50");
}

TEST(PlvUtf8, RoundTripsAndReplacesWhatIsNotText)
{
    const std::wstring text = L"Area м² — 𝄞";
    EXPECT_EQ(PlvFromUtf8(PlvToUtf8(text)), text);
    // How many U+FFFD appear depends on the fault: an overlong form or a surrogate gives one for
    // the whole sequence, a cut sequence one for each byte left. The \xFF literal is split because
    // a following "a" would be read as part of the hex escape.
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"abc", L"abc"},
        {"\xFF"
         "a",
         L"\xFFFD"
         L"a"},
        {"\xC0\xAF", L"\xFFFD"},        // overlong '/'
        {"\xE2\x82", L"\xFFFD\xFFFD"},  // cut sequence
        {"\xED\xA0\x80", L"\xFFFD"},    // a surrogate
        {"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlvFromUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(PlvUpper, CoversLatinAndCyrillicWithoutALocale)
{
    EXPECT_EQ(PlvToUpper(L"settings"), L"SETTINGS");
    EXPECT_EQ(PlvToUpper(L"настройки ёж"), L"НАСТРОЙКИ ЁЖ");
    EXPECT_EQ(PlvToUpper(L"été"), L"ÉTÉ");
    EXPECT_TRUE(PlvEqualNoCase(L"Mrv_Tmp_Btr_1", L"MRV_TMP_BTR_1"));
    EXPECT_FALSE(PlvEqualNoCase(L"Planivo", L"Planivo2"));
}

TEST(PlvUpper, FoldsEveryScriptTheDrawingFoldsAndAgreesWithItsNameCompare)
{
    struct Case {
        const wchar_t* lower;
        const wchar_t* upper;
    };
    // In Latin Extended-A the capital has an odd code in some pairs (U+0141 for U+0142, ł) and an
    // even one in others (U+0152 for U+0153, œ), so one parity rule cannot cover both. Final
    // sigma, U+03C2, shares its capital U+03A3 with the ordinary sigma, so a fixed distance
    // between cases fails there.
    const Case cases[] = {
        {L"łódź", L"ŁÓDŹ"},  // Latin Extended-A, both pairings
        {L"ĳssel œuvre", L"ĲSSEL ŒUVRE"},
        {L"οροφος ς", L"ΟΡΟΦΟΣ Σ"},  // final sigma too
        {L"ѣ ѳ ґ", L"Ѣ Ѳ Ґ"},        // Cyrillic beyond the basic block
        {L"ı ŉ ſ", L"ı ŉ ſ"},        // no single upper case letter of their own here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlvToUpper(c.lower), c.upper);
        EXPECT_TRUE(PlvEqualNoCase(c.lower, c.upper));
        // Both comparisons must agree, or a name could match in one place and not in the other.
        EXPECT_EQ(acdbNamesEqual(c.lower, c.upper), PlvEqualNoCase(c.lower, c.upper));
    }
}

}  // namespace
