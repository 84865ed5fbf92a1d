/*
 * Fixes the behaviour of the settings record in memory: its defaults, how it is copied and
 * compared, and how window sizes are corrected before they are kept. Copying and assigning differ
 * in their treatment of the version, and comparing leaves out the fields that merely describe the
 * results window. Functions that work on the current settings reach them through g_Settings, which
 * a scope object redirects to a private record. The two tables at the end trace the limits for
 * column widths and for the dialog rectangle.
 */
#include "shell/settingsdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// saved is initialised before the constructor body redirects the pointer, so it holds the previous
// settings. Nested use also works, as each scope restores what it found.
struct SettingsScope {
    CSettingsData record;
    CSettingsData* saved = g_Settings;
    SettingsScope() { g_Settings = &record; }
    ~SettingsScope() { g_Settings = saved; }
};
}  // namespace

TEST(SettingsData, Defaults)
{
    const CSettingsData s;
    // Compared exactly: the default has to be the very double that the literal 1.6 gives.
    EXPECT_EQ(s.m_Version, 1.6);
    EXPECT_EQ(s.m_CustomTolerance, 0.001);
    EXPECT_EQ(s.m_PolylineWidth, 0.1);
    EXPECT_EQ(s.m_ColorMode, 1);
    EXPECT_EQ(s.m_UseCustomLayer, 1);
    EXPECT_EQ(s.m_FavoriteColor, 255u);
    EXPECT_EQ(s.m_ToleranceMode, 10);
    EXPECT_EQ(s.m_IslandDetection, 1);
    EXPECT_EQ(s.m_Reserved1, 1);
    EXPECT_EQ(s.m_Reserved2, 1);
    EXPECT_EQ(s.m_Reserved3, 2);
    EXPECT_EQ(s.m_CustomLayerName, L"Planivo");
    EXPECT_EQ(s.m_SplineMode, 0);
    EXPECT_EQ(s.m_DialogRect, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(s.m_ColumnWidths, (std::deque<int>{70, 85, 85, 70, 85, 85}));
    EXPECT_EQ(s.m_UseDrawingUnits, 1);
    EXPECT_EQ(s.m_Units, 4);
    EXPECT_EQ(s.m_AreaUnitName, L"");
    EXPECT_EQ(s.m_PerimeterUnitName, L"");
    EXPECT_EQ(s.m_DecimalPlaces, 3);
    EXPECT_EQ(s.m_SuppressTrailingZeros, 1);
    EXPECT_EQ(s.m_IndexPrefix, L"Area_");
    EXPECT_EQ(s.m_IndexStart, 1);
    EXPECT_EQ(s.m_LabelHeightMode, 10);
    EXPECT_EQ(s.m_TableHeightMode, 10);
    EXPECT_EQ(s.m_LabelHeight, 1.0);
    EXPECT_EQ(s.m_TableHeight, 1.0);
}

TEST(SettingsData, CopyAndAssignment)
{
    CSettingsData a;
    a.m_Version = 1.5;
    a.m_IndexPrefix = L"Room ";
    a.m_ColumnWidths = {1, 2, 3};
    a.m_DialogRect = {1, 2, 3, 4};

    const CSettingsData copy(a);
    // The copy constructor does not take over the version: the source says 1.5 and the copy starts
    // at the current 1.6.
    EXPECT_EQ(copy.m_Version, 1.6);
    EXPECT_EQ(copy.m_IndexPrefix, L"Room ");
    EXPECT_EQ(copy.m_ColumnWidths, a.m_ColumnWidths);
    EXPECT_EQ(copy.m_DialogRect, a.m_DialogRect);

    CSettingsData b;
    b = a;
    // Assignment, unlike copy construction, carries the version along.
    EXPECT_EQ(b.m_Version, 1.5);
    EXPECT_EQ(b.m_ColumnWidths, a.m_ColumnWidths);
    EXPECT_EQ(b.m_IndexPrefix, L"Room ");

    // The reference makes the self-assignment less obvious to the compiler, which might otherwise
    // warn. The strings and the deque must survive it.
    CSettingsData& self = b;
    b = self;
    EXPECT_EQ(b.m_IndexPrefix, L"Room ");
    EXPECT_EQ(b.m_ColumnWidths, (std::deque<int>{1, 2, 3}));
}

TEST(SettingsData, IsEqualIgnoresVersionPlaceAndColumns)
{
    const CSettingsData defaults;
    CSettingsData s;
    // The three fields set here are the ones a comparison leaves out, so moving the window or
    // resizing a column does not count as changed settings.
    s.m_DialogRect = {10, 20, 300, 400};
    s.m_ColumnWidths = {1};
    s.m_Version = 1.5;
    EXPECT_TRUE(s.IsEqual(defaults));
    EXPECT_TRUE(defaults.IsEqual(s));
}

TEST(SettingsData, IsEqualSeesEveryCompared)
{
    // Each entry alters a single field, so a field forgotten in IsEqual shows up as one failing
    // index. The last entry stores NaN, which a test of the form |a - b| > limit would take for
    // equal, because comparisons with NaN are false. A newly compared field needs an entry here.
    const std::function<void(CSettingsData&)> changes[] = {
        [](CSettingsData& s) { s.m_CustomTolerance = 0.5; },
        [](CSettingsData& s) { s.m_PolylineWidth = 2; },
        [](CSettingsData& s) { s.m_ColorMode = 2; },
        [](CSettingsData& s) { s.m_UseCustomLayer = 0; },
        [](CSettingsData& s) { s.m_FavoriteColor = 0xFF00; },
        [](CSettingsData& s) { s.m_CustomLayerName = L"Other"; },
        [](CSettingsData& s) { s.m_ToleranceMode = 1; },
        [](CSettingsData& s) { s.m_IslandDetection = 0; },
        [](CSettingsData& s) { s.m_Reserved1 = 7; },
        [](CSettingsData& s) { s.m_Reserved2 = 7; },
        [](CSettingsData& s) { s.m_Reserved3 = 7; },
        [](CSettingsData& s) { s.m_SplineMode = 1; },
        [](CSettingsData& s) { s.m_IndexStart = 5; },
        [](CSettingsData& s) { s.m_DecimalPlaces = 2; },
        [](CSettingsData& s) { s.m_UseDrawingUnits = 0; },
        [](CSettingsData& s) { s.m_Units = 6; },
        [](CSettingsData& s) { s.m_IndexPrefix = L"A"; },
        [](CSettingsData& s) { s.m_AreaUnitName = L"m²"; },
        [](CSettingsData& s) { s.m_PerimeterUnitName = L"m"; },
        [](CSettingsData& s) { s.m_SuppressTrailingZeros = 0; },
        [](CSettingsData& s) { s.m_LabelHeightMode = 11; },
        [](CSettingsData& s) { s.m_TableHeightMode = 11; },
        [](CSettingsData& s) { s.m_LabelHeight = 2.5; },
        [](CSettingsData& s) { s.m_TableHeight = 2.5; },
        [](CSettingsData& s) { s.m_CustomTolerance = std::numeric_limits<double>::quiet_NaN(); },
    };
    const CSettingsData defaults;
    int index = 0;
    for (const auto& change : changes) {
        // A fresh record each time keeps an earlier change from hiding that a later one goes
        // unnoticed.
        CSettingsData s;
        change(s);
        EXPECT_FALSE(s.IsEqual(defaults)) << "change " << index;
        ++index;
    }
}

TEST(SettingsData, IslandDetection)
{
    SettingsScope scope;
    // Called without an argument, the function reads g_Settings, here the record of the scope.
    EXPECT_TRUE(IsIslandDetectionOn());
    scope.record.m_IslandDetection = 0;
    EXPECT_FALSE(IsIslandDetectionOn());
    // A negative value counts as off, so this is not a plain test for nonzero. A null record
    // counts as off too.
    scope.record.m_IslandDetection = -3;
    EXPECT_FALSE(IsIslandDetectionOn(&scope.record));
    EXPECT_FALSE(IsIslandDetectionOn(nullptr));
}

TEST(StoreColumnWidths, Table)
{
    // Any number of widths other than six is refused as a whole and the defaults are stored.
    // Otherwise each width is corrected by itself: below 10 it becomes 10, and from the dialog
    // width upwards it is reduced. At a dialog width of 400, both 400 and 401 become 280 while 399
    // stays.
    const struct {
        int dialogWidth;
        std::deque<int> given;
        std::deque<int> stored;
    } cases[] = {
        {400, {5, 120, 400, 70, 85, 85}, {10, 120, 280, 70, 85, 85}},
        {400, {5, 120, 400, 70, 85}, {70, 85, 85, 70, 85, 85}},
        {400, {}, {70, 85, 85, 70, 85, 85}},
        {400, {1, 2, 3, 4, 5, 6, 7}, {70, 85, 85, 70, 85, 85}},
        {400, {399, 401, -5, 10, 9, 0}, {399, 280, 10, 10, 10, 10}},
        // A dialog width that was never read must not squeeze every column to nothing.
        {0, {70, 85, 85, 70, 85, 85}, {70, 85, 85, 70, 85, 85}},
        {12, {70, 5, 11, 70, 85, 85}, {10, 10, 11, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        SettingsScope scope;
        // Element 2 of the rectangle is the dialog's width, the limit the columns are measured
        // against. In the row with 12, a width of 70 is too large and ends at the minimum of 10,
        // while 11 still fits.
        scope.record.m_DialogRect[2] = c.dialogWidth;
        StoreColumnWidths(c.given);
        EXPECT_EQ(scope.record.m_ColumnWidths, c.stored) << "dialog width " << c.dialogWidth;
    }
}

TEST(FitDialogRect, Table)
{
    // The work area is 1920 by 1040. A place at 2500, 1200 lies outside and moves to 1920 / 2 =
    // 960 and 1040 / 3 = 346, rounded down. If either size is too large both become zero and the
    // place stays. The limits themselves are allowed, as the fourth row shows.
    const struct {
        std::array<int32_t, 4> stored;
        std::array<int32_t, 4> fitted;
    } cases[] = {
        {{2500, 1200, 500, 400}, {960, 346, 500, 400}},
        {{100, 100, 2000, 400}, {100, 100, 0, 0}},
        {{100, 100, 500, 1100}, {100, 100, 0, 0}},
        {{1920, 1040, 1920, 1040}, {1920, 1040, 1920, 1040}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The function corrects the rectangle in place, so it works on a copy of the constant
        // table row.
        std::array<int32_t, 4> rect = c.stored;
        FitDialogRect(rect, 1920, 1040);
        EXPECT_EQ(rect, c.fitted);
    }
}
