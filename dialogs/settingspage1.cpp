/*
 * Moves the general settings between the sheet's working copy and the page's controls. Loading
 * goes from a record through the exchange members to the controls; storing brings back the check
 * boxes, the radio buttons and the unit. Typed texts take another way: CheckEdits hands each edit
 * field to a validator together with its field of the working copy, and StoreToSettings does not
 * copy them. The base class calls CheckEdits and then ApplyEnablingRules on each tick of its
 * timer.
 */
#include "dialogs/settingspage1.h"

#include "shell/globals.h"
#include "shell/numberformat.h"

namespace {

// The upper limit CheckEdits passes for the number of decimal places.
const int kMaxDecimalPlaces = 12;
const int kNoMaximum = -1;
// The units list names INSUNITS code i with text kFirstUnitText + i.
const int kFirstUnitText = 12800;
// Height modes of labels and tables by radio button: current style, custom height.
const int kCurrentStyleMode = 10;
// One above kCurrentStyleMode, which StoreToSettings relies on when it adds the button index to
// that mode.
const int kCustomHeightMode = 11;

}  // namespace

// Runs before the page has its title, fonts and texts. SendMessage returns only after the parent
// has handled the message, so the parent must not count on filled controls here.
void CSettingsPage1::BeforeInit()
{
    // The sheet finishes its own set-up once its first page exists.
    ::SendMessageW(GetParent(), WM_APP, 0, 0);
}

// Runs once, after the base class has made both fonts and before any setting is loaded, since the
// unit list must have its entries before one can be selected.
void CSettingsPage1::InitControls()
{
    SetControlTexts({{kAreaGroup, 12410},
                     {kUseDrawingUnits, 12440},
                     {kUnitsLabel, 12417},
                     {kAreaUnitLabel, 12420},
                     {kPerimeterUnitLabel, 12422},
                     {kDecimalPlacesLabel, 12425},
                     {kSuppressZeros, 12435},
                     {kIndexGroup, 12450},
                     {kIndexPrefixLabel, 12455},
                     {kIndexStartLabel, 12460},
                     {kTextGroup, 12480},
                     {kLabelCurrentStyle, 12485},
                     {kLabelCustomHeight, 12490},
                     {kTableGroup, 12500},
                     {kTableCurrentStyle, 12505},
                     {kTableCustomHeight, 12510},
                     {kLayerGroup, 12530},
                     {kCurrentLayer, 12535},
                     {kCustomLayer, 12540}});
    SetControlFont({kAreaGroup, kIndexGroup, kTextGroup, kTableGroup, kLayerGroup}, m_GroupFont);
    SetControlFont({kAreaUnitName, kPerimeterUnitName, kDecimalPlaces, kIndexPrefix, kIndexStart,
                    kLabelHeight, kTableHeight, kLayerName, kUnits},
                   m_EditFont);
    // The list position doubles as the unit code when settings are loaded and stored. The factor
    // table must therefore run through the codes from 0 without gaps, and the list must not sort
    // its entries. Code 4, for example, has text 12804 and must stand at index 4.
    HWND units = Control(kUnits);
    for (const auto& unit : g_UnitFactorTable)
        ::SendMessageW(units, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(PageText(kFirstUnitText + unit.first).c_str()));
}

// Shows the given record, which need not be the working copy: the sheet passes its defaults here
// too. The working copy itself is not written.
void CSettingsPage1::LoadFromSettings(const CSettingsData& settings)
{
    m_UseDrawingUnitsValue = settings.m_UseDrawingUnits;
    m_SuppressZerosValue = settings.m_SuppressTrailingZeros;
    // Mode 10 gives index 0 and mode 11 gives index 1. Another value gives -1, which selects no
    // button and makes StoreToSettings leave the stored mode alone.
    m_LabelHeightIndex =
        RadioIndexOf(settings.m_LabelHeightMode, {kCurrentStyleMode, kCustomHeightMode});
    m_TableHeightIndex =
        RadioIndexOf(settings.m_TableHeightMode, {kCurrentStyleMode, kCustomHeightMode});
    m_LayerIndex = RadioIndexOf(settings.m_UseCustomLayer, {0, 1});
    m_AreaUnitNameText = settings.m_AreaUnitName;
    m_PerimeterUnitNameText = settings.m_PerimeterUnitName;
    m_IndexPrefixText = settings.m_IndexPrefix;
    m_LayerNameText = settings.m_CustomLayerName;
    m_DecimalPlacesText = FormatInteger(settings.m_DecimalPlaces);
    m_IndexStartText = FormatInteger(settings.m_IndexStart);
    m_LabelHeightText = FormatTrimmed(settings.m_LabelHeight);
    m_TableHeightText = FormatTrimmed(settings.m_TableHeight);
    ::SendMessageW(Control(kUnits), CB_SETCURSEL, static_cast<WPARAM>(settings.m_Units), 0);
    // Comes after the members are filled, because this call copies them to the controls.
    DoDataExchange(DDX_LOAD);
}

// Needs m_Settings to be set. It runs on each tick of the sheet's timer as well as when the page
// is destroyed, so it must stay cheap and repeatable.
void CSettingsPage1::StoreToSettings()
{
    // Refreshes the members from the controls first; without it the values of the last load would
    // be written back.
    DoDataExchange(DDX_SAVE);
    CSettingsData& settings = *m_Settings;
    settings.m_UseDrawingUnits = m_UseDrawingUnitsValue;
    // The list only offers units, so it always has one selected once loaded; a damaged record
    // whose code the list does not hold keeps that code rather than losing the units.
    const LRESULT unit = ::SendMessageW(Control(kUnits), CB_GETCURSEL, 0, 0);
    if (unit != CB_ERR)
        settings.m_Units = static_cast<int32_t>(unit);
    settings.m_SuppressTrailingZeros = m_SuppressZerosValue;
    // Index 1 stores 10 + 1 = 11, the custom height; -1 keeps the old mode.
    if (m_LabelHeightIndex >= 0)
        settings.m_LabelHeightMode = kCurrentStyleMode + m_LabelHeightIndex;
    if (m_TableHeightIndex >= 0)
        settings.m_TableHeightMode = kCurrentStyleMode + m_TableHeightIndex;
    if (m_LayerIndex >= 0)
        settings.m_UseCustomLayer = static_cast<int8_t>(m_LayerIndex);
}

// The validators get the fields of the working copy themselves, not the exchange members. `check`
// tells the number fields whether the user is still typing or the entry is finished; the name
// fields are checked the same way in both cases.
void CSettingsPage1::CheckEdits(EditCheck check)
{
    CSettingsData& settings = *m_Settings;
    ValidateDoubleEdit(Control(kLabelHeight), settings.m_LabelHeight, kNoMaximum, check);
    ValidateDoubleEdit(Control(kTableHeight), settings.m_TableHeight, kNoMaximum, check);
    ValidateIntEdit(Control(kDecimalPlaces), settings.m_DecimalPlaces, kMaxDecimalPlaces, check);
    ValidateIntEdit(Control(kIndexStart), settings.m_IndexStart, kNoMaximum, check);
    ValidateNameEdit(Control(kAreaUnitName), settings.m_AreaUnitName);
    ValidateNameEdit(Control(kPerimeterUnitName), settings.m_PerimeterUnitName);
    ValidateNameEdit(Control(kIndexPrefix), settings.m_IndexPrefix);
    ValidateNameEdit(Control(kLayerName), settings.m_CustomLayerName);
}

// Reads the buttons directly from the controls, as the exchange members may be older than the last
// click. While drawing units are ticked, the list is disabled and shows the drawing's unit, which
// StoreToSettings then takes as the chosen one. The selection is set only when it differs, so that
// the ticks do not keep redrawing the list.
void CSettingsPage1::ApplyEnablingRules()
{
    HWND units = Control(kUnits);
    const bool drawingUnits = IsChecked(kUseDrawingUnits);
    SetControlEnabled(units, !drawingUnits);
    if (drawingUnits && ::SendMessageW(units, CB_GETCURSEL, 0, 0) != g_DrawingUnits)
        ::SendMessageW(units, CB_SETCURSEL, static_cast<WPARAM>(g_DrawingUnits), 0);
    SetControlEnabled(Control(kLabelHeight), IsChecked(kLabelCustomHeight));
    SetControlEnabled(Control(kTableHeight), IsChecked(kTableCustomHeight));
    SetControlEnabled(Control(kLayerName), IsChecked(kCustomLayer));
}
