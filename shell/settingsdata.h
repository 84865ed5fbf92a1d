// The user's settings that persist between command runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

class CSettingsData {
public:
    static constexpr double kVersion = 1.6;

    CSettingsData();
    CSettingsData(const CSettingsData& other);
    CSettingsData& operator=(const CSettingsData& other);
    ~CSettingsData();

    // Compares the settings a user can change; version, dialog place and column widths take no part.
    bool IsEqual(const CSettingsData& other) const;

    double m_Version;
    double m_CustomTolerance;
    double m_PolylineWidth;
    int8_t m_ColorMode;         // 0 current colour, 1 favourite colour, 2 random colours
    int8_t m_UseCustomLayer;    // 0 current layer, 1 the layer m_CustomLayerName
    uint32_t m_FavoriteColor;   // COLORREF, red in the lowest byte
    int32_t m_ToleranceMode;    // 10 automatic, 1 m_CustomTolerance
    int32_t m_IslandDetection;  // on when greater than 0
    int32_t m_Reserved1;
    int32_t m_Reserved2;
    int32_t m_Reserved3;
    std::wstring m_CustomLayerName;
    int32_t m_SplineMode;                 // 0 standard (sampled), 1 accelerated (one NURBS element)
    std::array<int32_t, 4> m_DialogRect;  // left, top, width, height of the results dialog
    std::deque<int> m_ColumnWidths;       // three area-list columns, then three totals-list columns
    int32_t m_UseDrawingUnits;            // non-zero: output units are the drawing's INSUNITS
    int32_t m_Units;                      // INSUNITS code of the output units otherwise
    std::wstring m_AreaUnitName;
    std::wstring m_PerimeterUnitName;
    int32_t m_DecimalPlaces;
    int32_t m_SuppressTrailingZeros;  // greater than 0: trailing zeros and point removed
    std::wstring m_IndexPrefix;
    int32_t m_IndexStart;
    int32_t m_LabelHeightMode;  // 10 current text size, 11 m_LabelHeight
    int32_t m_TableHeightMode;  // 10 table style's height, 11 m_TableHeight
    double m_LabelHeight;
    double m_TableHeight;
};

// The record of the current run; null outside a run.
extern CSettingsData* g_Settings;

bool IsIslandDetectionOn();
bool IsIslandDetectionOn(const CSettingsData* settings);

// Checks the stored results-dialog rectangle of g_Settings against the work area of the monitor
// under the cursor, writes the corrected values back and replaces `out` by left, top, width, height.
void RestoreDialogRect(std::deque<int>& out);

// The correction rules of RestoreDialogRect for a known work-area size.
void FitDialogRect(std::array<int32_t, 4>& rect, int workWidth, int workHeight);

// Replaces the column widths of g_Settings by those the results dialog collected; m_DialogRect
// must already hold the dialog's current width.
void StoreColumnWidths(const std::deque<int>& widths);
