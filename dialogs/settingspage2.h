// The second page of the settings sheet, "Accuracy and Boundary": tolerance, island detection,
// polyline width, spline processing and the colour of created shapes, with the colour button
// for the favourite colour.
#pragma once

#include "dialogs/colorbutton.h"
#include "dialogs/settingspage.h"

#include <string>

class CSettingsPage2 : public CSettingsPageImpl<CSettingsPage2> {
public:
    enum { IDD = 204 };
    static constexpr int kTitleTextId = 12600;
    static constexpr const wchar_t* kDestroyTrace = L"\nWM_DESTROY_2";

    // Control ids of dialog 204.
    enum ControlId {
        kToleranceGroup = 1140,
        kAutomaticTolerance = 1122,
        kCustomTolerance = 1124,
        kToleranceValue = 1015,
        kBoundaryGroup = 1118,
        kIslandDetection = 1158,
        kWidthLabel = 1052,
        kPolylineWidth = 1048,
        kSplineGroup = 1134,
        kStandardSplines = 1220,
        kAcceleratedSplines = 1226,
        kColorGroup = 1148,
        kCurrentColor = 1142,
        kRandomColor = 1190,
        kFavoriteColor = 1174,
        kColorButton = 1058,
    };

    BEGIN_DDX_MAP(CSettingsPage2)
    DDX_RADIO(kAutomaticTolerance, m_ToleranceIndex)
    DDX_CHECK(kIslandDetection, m_IslandDetectionValue)
    DDX_RADIO(kStandardSplines, m_SplineIndex)
    DDX_RADIO(kCurrentColor, m_ColorIndex)
    DDX_TEXT(kToleranceValue, m_ToleranceText)
    DDX_TEXT(kPolylineWidth, m_PolylineWidthText)
    END_DDX_MAP()

    // The page's part of the shared behaviour (settingspage.h).
    void BeforeInit() {}
    void InitControls();
    void LoadFromSettings(const CSettingsData& settings);
    void StoreToSettings();
    void CheckEdits(EditCheck check);
    void ApplyEnablingRules();

    CColorButton m_ColorButton;

private:
    int m_ToleranceIndex = -1;
    int m_IslandDetectionValue = 0;
    int m_SplineIndex = -1;
    int m_ColorIndex = -1;
    std::wstring m_ToleranceText;
    std::wstring m_PolylineWidthText;
};
