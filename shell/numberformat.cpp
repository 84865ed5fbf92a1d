/*
 * Turns numbers into display text and works out the scale from drawing units to output units. Each
 * double first passes a finiteness check, is then written in fixed notation as narrow text,
 * trimmed, freed of a negative zero and widened last. The settings-driven functions read
 * g_Settings and have a fallback for when it is null.
 */
#include "shell/numberformat.h"

#include "shell/globals.h"
#include "shell/settingsdata.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {
const int kMaxDecimalPlaces = 12;
const int kTrimmedDecimals = 10;

// Non-finite values are written whole, so that no trimming rule eats into them.
std::wstring FormatNonFinite(double value)
{
    // NaN is tested first because it compares false with 0 and would otherwise read "inf".
    if (std::isnan(value))
        return L"nan";
    return value < 0 ? L"-inf" : L"inf";
}

// Fixed notation with '.' whatever the process locale says.
std::string FormatFixed(double value, int decimals)
{
    // The largest double has 309 integer digits; with sign, point and 12 decimals that makes 323
    // characters. Raising kMaxDecimalPlaces must keep this within the buffer.
    char buffer[400];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
}

void RemoveTrailingZeros(std::string& text)
{
    // Without a point the zeros are significant: "100" must not become "1".
    if (text.find('.') == std::string::npos)
        return;
    const std::string::size_type last = text.find_last_not_of('0');
    text.erase(last + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

// A value that rounds to zero reads "0", never "-0".
void DropNegativeZero(std::string& text)
{
    if (text.empty() || text[0] != '-')
        return;
    // "-0.00" becomes "0.00", while "-0.01" holds another digit and keeps its sign.
    if (text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}
}  // namespace

std::wstring FormatInteger(int value)
{
    return std::to_wstring(value);
}

std::wstring FormatTrimmed(double value)
{
    if (!std::isfinite(value))
        return FormatNonFinite(value);
    std::string text = FormatFixed(value, kTrimmedDecimals);
    // The tenth decimal is rounded and then cut off, so 2.00000000009 goes through "2.0000000001"
    // to "2".
    text.pop_back();
    RemoveTrailingZeros(text);
    DropNegativeZero(text);
    return Widen(text);
}

std::wstring FormatWithPrecision(double value, int decimalPlaces, bool suppressTrailingZeros)
{
    if (!std::isfinite(value))
        return FormatNonFinite(value);
    // A count outside 1 to 12 gives whole numbers rather than the nearest limit, so 13 acts like
    // 0.
    const int decimals =
        (decimalPlaces >= 1 && decimalPlaces <= kMaxDecimalPlaces) ? decimalPlaces : 0;
    std::string text = FormatFixed(value, decimals);
    if (suppressTrailingZeros)
        RemoveTrailingZeros(text);
    DropNegativeZero(text);
    return Widen(text);
}

std::wstring FormatByPrecision(double value)
{
    // Outside a run a default record supplies the decimal places.
    if (!g_Settings)
        return FormatWithPrecision(value, CSettingsData().m_DecimalPlaces, true);
    return FormatWithPrecision(value, g_Settings->m_DecimalPlaces,
                               g_Settings->m_SuppressTrailingZeros > 0);
}

double GetUnitsFactor(int insunits)
{
    const auto it = g_UnitFactorTable.find(insunits);
    return it == g_UnitFactorTable.end() ? 1.0 : it->second;
}

double GetUnitScale(double exponent)
{
    if (!g_Settings)
        return 1.0;
    const int outputUnits =
        g_Settings->m_UseDrawingUnits != 0 ? g_DrawingUnits : g_Settings->m_Units;
    // With a drawing factor of 1000 and an output factor of 10, a length scales by 100 and an area
    // by 10000.
    return std::pow(g_DrawingUnitsFactor / GetUnitsFactor(outputUnits), exponent);
}
