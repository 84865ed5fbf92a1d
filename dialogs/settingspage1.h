// The first page of the settings sheet, "General Settings": output units and unit names,
// decimal places and trailing zeros, index prefix and start value, text heights of labels and
// tables, and the layer of what the program inserts.
#pragma once

#include "dialogs/settingspage.h"

#include <string>

// Supplies the page-specific half of CSettingsPageImpl, which calls these methods through a static
// cast, without virtual functions; a changed name or signature therefore shows up where the base
// template uses it. The members below are only a staging area for data exchange, while the
// settings themselves live in the sheet's working copy.
class CSettingsPage1 : public CSettingsPageImpl<CSettingsPage1> {
public:
    // The dialog template the base class creates the page from.
    enum { IDD = 215 };
    static constexpr int kTitleTextId = 12400;
    static constexpr const wchar_t* kDestroyTrace = L"\nWM_DESTROY_1";

    // Control ids of dialog 215.
    enum ControlId {
        kAreaGroup = 1164,
        kUseDrawingUnits = 1169,
        kUnitsLabel = 1062,
        kUnits = 1069,
        kAreaUnitName = 1110,
        kAreaUnitLabel = 1060,
        kPerimeterUnitName = 1111,
        kPerimeterUnitLabel = 1061,
        kDecimalPlaces = 1020,
        kDecimalPlacesLabel = 1064,
        kSuppressZeros = 1168,
        kIndexGroup = 1144,
        kIndexPrefix = 1250,
        kIndexPrefixLabel = 1068,
        kIndexStart = 1026,
        kIndexStartLabel = 1072,
        kTextGroup = 1150,
        // First button of its group. The exchange map names only this one, and the index counts
        // the group's buttons from it, so kLabelCustomHeight is index 1.
        kLabelCurrentStyle = 1172,
        kLabelCustomHeight = 1254,
        kLabelHeight = 1030,
        kTableGroup = 1154,
        kTableCurrentStyle = 1130,
        kTableCustomHeight = 1136,
        kTableHeight = 1252,
        kLayerGroup = 1128,
        kCurrentLayer = 1194,
        kCustomLayer = 1198,
        kLayerName = 1102,
    };

    // DDX_LOAD copies the members to the controls and DDX_SAVE copies them back. A control missing
    // here would keep its dialog default on loading.
    BEGIN_DDX_MAP(CSettingsPage1)
    DDX_CHECK(kUseDrawingUnits, m_UseDrawingUnitsValue)
    DDX_CHECK(kSuppressZeros, m_SuppressZerosValue)
    DDX_RADIO(kLabelCurrentStyle, m_LabelHeightIndex)
    DDX_RADIO(kTableCurrentStyle, m_TableHeightIndex)
    DDX_RADIO(kCurrentLayer, m_LayerIndex)
    DDX_TEXT(kAreaUnitName, m_AreaUnitNameText)
    DDX_TEXT(kPerimeterUnitName, m_PerimeterUnitNameText)
    DDX_TEXT(kDecimalPlaces, m_DecimalPlacesText)
    DDX_TEXT(kIndexPrefix, m_IndexPrefixText)
    DDX_TEXT(kIndexStart, m_IndexStartText)
    DDX_TEXT(kLabelHeight, m_LabelHeightText)
    DDX_TEXT(kTableHeight, m_TableHeightText)
    DDX_TEXT(kLayerName, m_LayerNameText)
    END_DDX_MAP()

    // The page's part of the shared behaviour (settingspage.h).
    void BeforeInit();
    void InitControls();
    // Can be called again at any time after InitControls to show another record.
    void LoadFromSettings(const CSettingsData& settings);
    void StoreToSettings();
    // The way by which typed texts reach the working copy.
    void CheckEdits(EditCheck check);
    void ApplyEnablingRules();

private:
    int m_UseDrawingUnitsValue = 0;
    int m_SuppressZerosValue = 0;
    // The radio indexes start at -1, no button selected, and hold positions in the group, not
    // setting codes.
    int m_LabelHeightIndex = -1;
    int m_TableHeightIndex = -1;
    int m_LayerIndex = -1;
    // The texts are filled for loading; a save refreshes them too, but StoreToSettings does not
    // read them.
    std::wstring m_AreaUnitNameText;
    std::wstring m_PerimeterUnitNameText;
    std::wstring m_DecimalPlacesText;
    std::wstring m_IndexPrefixText;
    std::wstring m_IndexStartText;
    std::wstring m_LabelHeightText;
    std::wstring m_TableHeightText;
    std::wstring m_LayerNameText;
};
