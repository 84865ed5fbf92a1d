/*
 * Keeps one ordered table of range rules for the stored settings and uses it both to repair a
 * record and to tell the user what was repaired. ResetOutOfRangeFields runs the rules over a
 * record and returns the table positions of the fields it reset. SettingsLoadNote turns a load
 * report into the user's line, looking each position up through SettingsFieldName. The positions
 * are plain indices, so they make sense only against this same table order.
 */
#include "shell/settingsranges.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace {
// Highest colour with an empty top byte. The automatic colour lies above it, so the colour rule
// has to accept that value separately.
const std::uint32_t kMaxColor = 0xFFFFFF;
// The colour button's "Automatic": the colour of the layer.
const std::uint32_t kAutomaticColor = 0xFF000000;
const int kMaxScreenCoordinate = 1000000;
const std::size_t kColumnCount = 6;
const int kMaxColumnWidth = 100000;
const int kMaxUnitsCode = 24;
const int kMaxDecimalPlaces = 12;
const std::int32_t kAutomaticToleranceMode = 10;
const std::int32_t kCustomToleranceMode = 1;
const std::int32_t kStyleHeightMode = 10;
const std::int32_t kCustomHeightMode = 11;

// One stored field with the values no dialog of the program would store in it.
struct FieldRule {
    // The table fills both names with string literals, which live as long as the program, so bare
    // pointers are enough.
    const wchar_t* english;
    const wchar_t* russian;
    std::function<bool(CSettingsData&)> resetIfOutOfRange;  // true when it reset the field
};

// Builds the rule for one field from a member pointer, so one piece of code serves numbers, the
// rectangle and the width list alike. The check may be a function, a lambda or a std::function; it
// is copied into the rule.
template <class T, class InRange>
FieldRule Rule(const wchar_t* english, const wchar_t* russian, T CSettingsData::*field,
               InRange inRange)
{
    return {english, russian, [field, inRange](CSettingsData& record) {
                if (inRange(record.*field))
                    return false;
                // The default is taken from a freshly built record, so it follows the initial
                // values of CSettingsData and needs no second list here.
                record.*field = CSettingsData().*field;
                return true;
            }};
}

bool IsPositive(double value)
{
    // The finite test matters for infinity, which would pass the comparison. Zero fails, so a
    // custom tolerance of 0.0 goes back to its default.
    return std::isfinite(value) && value > 0.0;
}

bool IsNonNegative(double value)
{
    // Zero passes here, unlike in IsPositive: 0.0 is kept, while -0.5, NaN and infinity are not.
    return std::isfinite(value) && value >= 0.0;
}

// Both ends belong to the range: Between(0, 2) accepts 0, 1 and 2 and rejects -1 and 3.
template <class T>
std::function<bool(T)> Between(T low, T high)
{
    return [low, high](T value) { return value >= low && value <= high; };
}

// For modes whose codes are not neighbours: with 1 and 10 allowed, a stored 5 lies between them
// and is still rejected.
std::function<bool(std::int32_t)> OneOf(std::int32_t first, std::int32_t second)
{
    return [first, second](std::int32_t value) { return value == first || value == second; };
}

// Bounds each of the four numbers on its own, both ends included; how they relate to one another
// plays no part.
bool IsOnSomeScreen(const std::array<std::int32_t, 4>& rect)
{
    for (std::int32_t value : rect)
        if (value < -kMaxScreenCoordinate || value > kMaxScreenCoordinate)
            return false;
    return true;
}

// The results dialog reads exactly six widths.
bool AreColumnWidths(const std::deque<int>& widths)
{
    // A list of any other length, the empty one included, is replaced as a whole, not padded or
    // cut. Likewise one bad width gives all six back their defaults.
    if (widths.size() != kColumnCount)
        return false;
    for (int width : widths)
        if (width < 0 || width > kMaxColumnWidth)
            return false;
    return true;
}

// Built on the first call and shared afterwards. A rule's place is the number reported for its
// field: decimal places is the eleventh rule, so it is reported as 10. Moving a rule changes these
// numbers and the order of names in the note.
const std::vector<FieldRule>& Rules()
{
    static const std::vector<FieldRule> rules = {
        Rule(L"custom tolerance", L"пользовательский допуск", &CSettingsData::m_CustomTolerance,
             IsPositive),
        Rule(L"polyline width", L"ширина полилинии", &CSettingsData::m_PolylineWidth,
             IsNonNegative),
        Rule(L"colour mode", L"режим цвета", &CSettingsData::m_ColorMode,
             Between<std::int8_t>(0, 2)),
        Rule(L"layer mode", L"режим слоя", &CSettingsData::m_UseCustomLayer,
             Between<std::int8_t>(0, 1)),
        Rule(L"favourite colour", L"избранный цвет", &CSettingsData::m_FavoriteColor,
             [](std::uint32_t colour) { return colour <= kMaxColor || colour == kAutomaticColor; }),
        Rule(L"tolerance mode", L"режим допуска", &CSettingsData::m_ToleranceMode,
             OneOf(kCustomToleranceMode, kAutomaticToleranceMode)),
        Rule(L"spline mode", L"обработка сплайнов", &CSettingsData::m_SplineMode,
             Between<std::int32_t>(0, 1)),
        Rule(L"results dialog place", L"положение окна результатов", &CSettingsData::m_DialogRect,
             IsOnSomeScreen),
        Rule(L"column widths", L"ширина столбцов", &CSettingsData::m_ColumnWidths, AreColumnWidths),
        Rule(L"units", L"единицы измерения", &CSettingsData::m_Units,
             Between<std::int32_t>(0, kMaxUnitsCode)),
        Rule(L"decimal places", L"число знаков после запятой", &CSettingsData::m_DecimalPlaces,
             Between<std::int32_t>(0, kMaxDecimalPlaces)),
        Rule(L"label height mode", L"режим высоты надписей", &CSettingsData::m_LabelHeightMode,
             OneOf(kStyleHeightMode, kCustomHeightMode)),
        Rule(L"table height mode", L"режим высоты текста таблицы",
             &CSettingsData::m_TableHeightMode, OneOf(kStyleHeightMode, kCustomHeightMode)),
        Rule(L"label height", L"высота надписей", &CSettingsData::m_LabelHeight, IsNonNegative),
        Rule(L"table height", L"высота текста таблицы", &CSettingsData::m_TableHeight,
             IsNonNegative),
    };
    return rules;
}
}  // namespace

// Goes on after a failed rule, so one pass repairs the whole record, and the positions come out in
// ascending order.
std::vector<int> ResetOutOfRangeFields(CSettingsData& record)
{
    std::vector<int> reset;
    const std::vector<FieldRule>& rules = Rules();
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i].resetIfOutOfRange(record))
            reset.push_back(static_cast<int>(i));
    return reset;
}

std::wstring SettingsFieldName(int field, bool russian)
{
    const std::vector<FieldRule>& rules = Rules();
    // A position outside the table gets an empty name instead of reading past the rules.
    if (field < 0 || static_cast<std::size_t>(field) >= rules.size())
        return std::wstring();
    return russian ? rules[field].russian : rules[field].english;
}

std::wstring SettingsLoadNote(const SettingsLoadReport& report, bool russian)
{
    // The outcome decides first; the list of reset fields counts only for a file that was read.
    // Every text starts with a line break, so it lands below what was printed before.
    switch (report.outcome) {
    case SettingsLoadReport::kNoFile:
        return std::wstring();
    case SettingsLoadReport::kOtherVersion:
        return russian ? L"\nФайл настроек записан другой версией; используются настройки по "
                         L"умолчанию."
                       : L"\nThe settings file was written by another version; the default "
                         L"settings are used.";
    case SettingsLoadReport::kUnusable:
        return russian ? L"\nФайл настроек повреждён или не читается; используются настройки по "
                         L"умолчанию."
                       : L"\nThe settings file is damaged or unreadable; the default settings "
                         L"are used.";
    case SettingsLoadReport::kRead:
        break;
    }
    if (report.resetFields.empty())
        return std::wstring();
    std::wstring names;
    // The comma goes before each name but the first: positions 9 and 10 give "units, decimal
    // places".
    for (int field : report.resetFields)
        names += (names.empty() ? L"" : L", ") + SettingsFieldName(field, russian);
    return (russian ? L"\nФайл настроек содержал недопустимые значения; восстановлены значения "
                      L"по умолчанию: "
                    : L"\nThe settings file held values out of range; reset to their defaults: ") +
           names + L".";
}
