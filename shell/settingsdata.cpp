/*
 * Holds the settings record, its defaults and comparison, and the rules that keep the stored
 * dialog geometry usable. Copying is written out member by member, so a new field must be added to
 * the constructor, the assignment and, if the user can change it, to IsEqual. StoreColumnWidths
 * works on the record behind g_Settings and relies on the dialog width already stored there,
 * whereas FitDialogRect changes only the rectangle it is given.
 */
#include "shell/settingsdata.h"

#include "shell/globals.h"

#include <algorithm>
#include <cstdlib>

CSettingsData* g_Settings = nullptr;

namespace {
// The number of entries here is also the number of columns StoreColumnWidths accepts.
const std::deque<int> kDefaultColumnWidths = {70, 85, 85, 70, 85, 85};
const int kMinColumnWidth = 10;
const double kMaxColumnShareOfDialog = 0.7;
}  // namespace

CSettingsData::CSettingsData()
    : m_Version(kVersion), m_CustomTolerance(0.001), m_PolylineWidth(0.1), m_ColorMode(1),
      m_UseCustomLayer(1), m_FavoriteColor(255), m_ToleranceMode(10), m_IslandDetection(1),
      m_Reserved1(1), m_Reserved2(1), m_Reserved3(2), m_CustomLayerName(g_DefaultLayerName),
      m_SplineMode(0), m_DialogRect{0, 0, 0, 0}, m_ColumnWidths(kDefaultColumnWidths),
      m_UseDrawingUnits(1), m_Units(4), m_DecimalPlaces(3), m_SuppressTrailingZeros(1),
      m_IndexPrefix(L"Area_"), m_IndexStart(1), m_LabelHeightMode(10), m_TableHeightMode(10),
      m_LabelHeight(1.0), m_TableHeight(1.0)
{}

CSettingsData::CSettingsData(const CSettingsData& other)
{
    *this = other;
    // A copy-constructed record carries the current version whatever its source held; plain
    // assignment keeps the source's version.
    m_Version = kVersion;
}

CSettingsData& CSettingsData::operator=(const CSettingsData& other)
{
    if (this == &other)
        return *this;
    m_Version = other.m_Version;
    m_CustomTolerance = other.m_CustomTolerance;
    m_PolylineWidth = other.m_PolylineWidth;
    m_ColorMode = other.m_ColorMode;
    m_UseCustomLayer = other.m_UseCustomLayer;
    m_FavoriteColor = other.m_FavoriteColor;
    m_ToleranceMode = other.m_ToleranceMode;
    m_IslandDetection = other.m_IslandDetection;
    m_Reserved1 = other.m_Reserved1;
    m_Reserved2 = other.m_Reserved2;
    m_Reserved3 = other.m_Reserved3;
    m_CustomLayerName = other.m_CustomLayerName;
    m_SplineMode = other.m_SplineMode;
    m_DialogRect = other.m_DialogRect;
    m_ColumnWidths = other.m_ColumnWidths;
    m_UseDrawingUnits = other.m_UseDrawingUnits;
    m_Units = other.m_Units;
    m_AreaUnitName = other.m_AreaUnitName;
    m_PerimeterUnitName = other.m_PerimeterUnitName;
    m_DecimalPlaces = other.m_DecimalPlaces;
    m_SuppressTrailingZeros = other.m_SuppressTrailingZeros;
    m_IndexPrefix = other.m_IndexPrefix;
    m_IndexStart = other.m_IndexStart;
    m_LabelHeightMode = other.m_LabelHeightMode;
    m_TableHeightMode = other.m_TableHeightMode;
    m_LabelHeight = other.m_LabelHeight;
    m_TableHeight = other.m_TableHeight;
    return *this;
}

CSettingsData::~CSettingsData() = default;

bool CSettingsData::IsEqual(const CSettingsData& o) const
{
    // The doubles are compared exactly, so the smallest difference counts as a change.
    return m_CustomTolerance == o.m_CustomTolerance && m_ColorMode == o.m_ColorMode &&
           m_UseCustomLayer == o.m_UseCustomLayer && m_FavoriteColor == o.m_FavoriteColor &&
           m_CustomLayerName == o.m_CustomLayerName && m_PolylineWidth == o.m_PolylineWidth &&
           m_ToleranceMode == o.m_ToleranceMode && m_IslandDetection == o.m_IslandDetection &&
           m_Reserved1 == o.m_Reserved1 && m_Reserved2 == o.m_Reserved2 &&
           m_Reserved3 == o.m_Reserved3 && m_SplineMode == o.m_SplineMode &&
           m_IndexStart == o.m_IndexStart && m_DecimalPlaces == o.m_DecimalPlaces &&
           m_UseDrawingUnits == o.m_UseDrawingUnits && m_Units == o.m_Units &&
           m_IndexPrefix == o.m_IndexPrefix && m_AreaUnitName == o.m_AreaUnitName &&
           m_PerimeterUnitName == o.m_PerimeterUnitName &&
           m_SuppressTrailingZeros == o.m_SuppressTrailingZeros &&
           m_LabelHeightMode == o.m_LabelHeightMode && m_TableHeightMode == o.m_TableHeightMode &&
           m_LabelHeight == o.m_LabelHeight && m_TableHeight == o.m_TableHeight;
}

bool IsIslandDetectionOn(const CSettingsData* settings)
{
    // A null record counts as off, so callers need no check of their own outside a run.
    return settings && settings->m_IslandDetection > 0;
}

bool IsIslandDetectionOn()
{
    return IsIslandDetectionOn(g_Settings);
}

// Position and size are corrected separately. In a work area of 1920 by 1080, a left of 2500
// becomes 960 and a top of 1200 becomes 360, while a width of 2000 sets both width and height to
// 0, as in a default record.
void FitDialogRect(std::array<int32_t, 4>& rect, int workWidth, int workHeight)
{
    const int w = std::abs(workWidth);
    const int h = std::abs(workHeight);
    if (rect[0] > w)
        rect[0] = w / 2;
    if (rect[1] > h)
        rect[1] = h / 3;
    if (rect[2] > w || rect[3] > h) {
        rect[2] = 0;
        rect[3] = 0;
    }
}

// The argument must not be the stored deque itself, because that one is cleared before the new
// widths are read.
void StoreColumnWidths(const std::deque<int>& widths)
{
    if (!g_Settings)
        return;
    std::deque<int>& stored = g_Settings->m_ColumnWidths;
    stored.clear();
    // A list of the wrong length cannot be matched to the columns, so all of it is dropped for the
    // defaults.
    if (widths.size() != kDefaultColumnWidths.size()) {
        stored = kDefaultColumnWidths;
        return;
    }
    // A dialog width that could not be read (0) must not squeeze every column to nothing.
    const int dialogWidth = g_Settings->m_DialogRect[2];
    const bool capByDialog = dialogWidth > kMinColumnWidth;
    // In a dialog 500 wide, a column of 5 becomes 10, one of 499 stays, and one of 500 or more
    // becomes 350.
    for (int width : widths) {
        if (width < kMinColumnWidth)
            width = kMinColumnWidth;
        else if (capByDialog && width >= dialogWidth)
            width = static_cast<int>(dialogWidth * kMaxColumnShareOfDialog);
        // The minimum is applied again because the share of a very narrow dialog can fall below
        // it: a dialog of 12 gives 8, which is raised to 10.
        stored.push_back(std::max(width, kMinColumnWidth));
    }
}
