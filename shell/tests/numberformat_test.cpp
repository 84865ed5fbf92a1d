/*
 * Pins how numbers become text and how drawing units are converted for output. The formatting
 * tests feed tables of values, including negative zero, NaN and infinities, to functions that take
 * their precision as arguments or from g_Settings. The unit tests set the drawing's unit code and
 * factor by hand and compare the resulting scale for lengths (power 1) and areas (power 2). Tests
 * that touch the global settings do so inside a scope object that puts the globals back.
 */
#include "shell/globals.h"
#include "shell/numberformat.h"
#include "shell/settingsdata.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Points g_Settings at a private record for the length of a test. The member initialisers run
// before the constructor body, so saved holds the old pointer and not &record. The destructor body
// restores the globals while record still exists.
struct SettingsScope {
    CSettingsData record;
    CSettingsData* saved = g_Settings;
    int savedUnits = g_DrawingUnits;
    double savedFactor = g_DrawingUnitsFactor;
    SettingsScope() { g_Settings = &record; }
    ~SettingsScope()
    {
        g_Settings = saved;
        g_DrawingUnits = savedUnits;
        g_DrawingUnitsFactor = savedFactor;
    }
};
}  // namespace

TEST(FormatTrimmed, Table)
{
    // Digits past the ninth decimal are dropped without rounding: 0.12345678951 gives 0.123456789,
    // where rounding to nine places would end in 79. For the same reason 1e-10 becomes 0, and a
    // negative value that shrinks to zero loses its sign.
    const struct {
        double value;
        const wchar_t* expected;
    } cases[] = {
        {1.5, L"1.5"},
        {2.0, L"2"},
        {1.0, L"1"},
        {0.001, L"0.001"},
        {0.12345678951, L"0.123456789"},
        {1e-10, L"0"},
        {-1e-10, L"0"},
        {-2.25, L"-2.25"},
        {0.0, L"0"},
        {-0.0, L"0"},
        {100.0, L"100"},
        {kNaN, L"nan"},
        {-kNaN, L"nan"},
        {kInf, L"inf"},
        {-kInf, L"-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTrimmed(c.value), c.expected) << c.value;
}

TEST(FormatWithPrecision, Table)
{
    // Places outside 0 to 12 count as none, so 13 and -1 both print 100 without a point.
    // Suppressing removes zeros after the point but must leave those of the whole part: 100 stays
    // 100. The sign is judged after rounding, so -0.0001 at three places is 0.000.
    const struct {
        double value;
        int places;
        bool suppress;
        const wchar_t* expected;
    } cases[] = {
        {12.5, 3, false, L"12.500"},
        {12.5, 3, true, L"12.5"},
        {12.0, 3, true, L"12"},
        {100.0, 0, false, L"100"},
        {100.0, 0, true, L"100"},
        {100.0, 13, true, L"100"},
        {100.0, -1, false, L"100"},
        {0.4, 0, false, L"0"},
        {0.4, 13, true, L"0"},
        {1.0 / 3.0, 12, false, L"0.333333333333"},
        {2.5, 1, false, L"2.5"},
        {-0.0, 3, false, L"0.000"},
        {-0.0001, 3, false, L"0.000"},
        {-0.0001, 3, true, L"0"},
        {-0.4, 0, true, L"0"},
        {-1.25, 2, true, L"-1.25"},
        {1e20, 2, true, L"100000000000000000000"},
        {kNaN, 3, false, L"nan"},
        {kInf, 3, true, L"inf"},
        {-kInf, 0, false, L"-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatWithPrecision(c.value, c.places, c.suppress), c.expected)
            << c.value << " places " << c.places << " suppress " << c.suppress;
}

TEST(FormatByPrecision, ReadsTheSettings)
{
    SettingsScope scope;
    scope.record.m_DecimalPlaces = 3;
    scope.record.m_SuppressTrailingZeros = 0;
    EXPECT_EQ(FormatByPrecision(12.5), L"12.500");
    scope.record.m_SuppressTrailingZeros = 1;
    EXPECT_EQ(FormatByPrecision(12.5), L"12.5");
    // Here the value is rounded, not cut: 1.234567 at five places ends in 57.
    scope.record.m_DecimalPlaces = 5;
    EXPECT_EQ(FormatByPrecision(1.234567), L"1.23457");
}

TEST(FormatByPrecision, WritesAPointWhateverTheLocale)
{
    // setlocale changes the whole process, hence the return to "C" at the end. When it yields null
    // the locale is unchanged, so the skip needs no cleanup.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!german)
        german = std::setlocale(LC_ALL, "ru_RU.UTF-8");
    if (!german)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(FormatWithPrecision(2.5, 2, false), L"2.50");
    EXPECT_EQ(FormatTrimmed(0.75), L"0.75");
    std::setlocale(LC_ALL, "C");
}

TEST(FormatInteger, Table)
{
    EXPECT_EQ(FormatInteger(0), L"0");
    EXPECT_EQ(FormatInteger(-42), L"-42");
    EXPECT_EQ(FormatInteger(2147483647), L"2147483647");
}

TEST(UnitFactors, TableHoldsEveryCode)
{
    ASSERT_EQ(g_UnitFactorTable.size(), 25u);
    for (int code = 0; code <= 24; ++code)
        EXPECT_EQ(g_UnitFactorTable.count(code), 1u) << code;
    // A factor is the number of millimetres in one unit, so a foot is 304.8. Codes outside the
    // table, such as 25 and -1, fall back to 1.0.
    EXPECT_EQ(GetUnitsFactor(2), 304.8);
    EXPECT_EQ(GetUnitsFactor(6), 1000.0);
    EXPECT_EQ(GetUnitsFactor(0), 1.0);
    EXPECT_EQ(GetUnitsFactor(20), 3.0856775812799586e+19);
    EXPECT_EQ(GetUnitsFactor(25), 1.0);
    EXPECT_EQ(GetUnitsFactor(-1), 1.0);
}

TEST(UnitScale, MillimetreDrawingInMetres)
{
    SettingsScope scope;
    g_DrawingUnits = 4;
    g_DrawingUnitsFactor = GetUnitsFactor(4);
    scope.record.m_UseDrawingUnits = 0;
    scope.record.m_Units = 6;
    // The scale is the drawing factor over the output factor, raised to the given power: 1 / 1000
    // is 0.001 for lengths, and its square 1e-06 for areas.
    EXPECT_DOUBLE_EQ(GetUnitScale(2), 1e-06);
    EXPECT_DOUBLE_EQ(GetUnitScale(1), 0.001);
    // With the drawing's own units chosen, m_Units is still 6 but no longer counts.
    scope.record.m_UseDrawingUnits = 1;
    EXPECT_EQ(GetUnitScale(2), 1.0);
    EXPECT_EQ(GetUnitScale(1), 1.0);
}

TEST(UnitScale, InchDrawingInFeetAndUnknownOutputCode)
{
    SettingsScope scope;
    g_DrawingUnits = 1;
    g_DrawingUnitsFactor = GetUnitsFactor(1);
    scope.record.m_UseDrawingUnits = 0;
    scope.record.m_Units = 2;
    // 25.4 / 304.8 is one twelfth.
    EXPECT_DOUBLE_EQ(GetUnitScale(1), 1.0 / 12.0);
    EXPECT_DOUBLE_EQ(GetUnitScale(2), 1.0 / 144.0);
    scope.record.m_Units = 99;  // counts as millimetres
    EXPECT_DOUBLE_EQ(GetUnitScale(1), 25.4);
}
