/*
 * Moves the accuracy, boundary and colour settings between the working copy and the page's
 * controls. Radio buttons are translated both ways between their position in the group and the
 * setting's code, as the two orders differ. Edit fields go through the validators in CheckEdits,
 * and the favourite colour is taken over in ApplyEnablingRules, so StoreToSettings covers neither
 * of them.
 */
#include "dialogs/settingspage2.h"

#include "shell/numberformat.h"

#include "windows/debugout.h"

namespace {

const int kNoMaximum = -1;
// Setting values by radio button, in the order of the buttons in their group.
const int kAutomaticToleranceMode = 10;
const int kCustomToleranceMode = 1;
const int kStandardSplineMode = 0;
const int kAcceleratedSplineMode = 1;
// The colour group lists current, random, favourite; the setting codes them 0, 2, 1.
const int kCurrentColorMode = 0;
const int kFavoriteColorMode = 1;
// The codes do not follow the button order, so an index must be looked up and cannot be used as
// the code.
const int kRandomColorMode = 2;

}  // namespace

// Sets texts and fonts, then attaches the colour button object to the dialog's button, which must
// happen before LoadFromSettings gives it a colour.
void CSettingsPage2::InitControls()
{
    SetControlTexts({{kToleranceGroup, 1200},
                     {kAutomaticTolerance, 1210},
                     {kCustomTolerance, 1211},
                     {kBoundaryGroup, 1212},
                     {kIslandDetection, 1240},
                     {kWidthLabel, 1215},
                     {kSplineGroup, 1255},
                     {kStandardSplines, 1257},
                     {kAcceleratedSplines, 1259},
                     {kColorGroup, 1230},
                     {kCurrentColor, 1225},
                     {kRandomColor, 1221},
                     {kFavoriteColor, 1220}});
    SetControlFont({kToleranceGroup, kBoundaryGroup, kColorGroup, kSplineGroup}, m_GroupFont);
    SetControlFont({kToleranceValue, kPolylineWidth}, m_EditFont);
    HWND button = Control(kColorButton);
    if (m_ColorButton.SubclassWindow(button)) {
        const LONG style = ::GetWindowLongW(button, GWL_STYLE);
        // The button type sits in the low style bits. Only those are replaced, so that visibility,
        // tab stop and the other styles survive.
        if ((style & BS_TYPEMASK) != BS_OWNERDRAW)
            ::SetWindowLongW(button, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    }
}

void CSettingsPage2::LoadFromSettings(const CSettingsData& settings)
{
    m_IslandDetectionValue = settings.m_IslandDetection;
    m_ToleranceIndex =
        RadioIndexOf(settings.m_ToleranceMode, {kAutomaticToleranceMode, kCustomToleranceMode});
    m_SplineIndex =
        RadioIndexOf(settings.m_SplineMode, {kStandardSplineMode, kAcceleratedSplineMode});
    // The list stands in button order: code 2 (random) gives index 1 and code 1 (favourite) gives
    // index 2. An unknown code gives -1 and leaves the group without a selection.
    m_ColorIndex = RadioIndexOf(settings.m_ColorMode,
                                {kCurrentColorMode, kRandomColorMode, kFavoriteColorMode});
    if (m_ColorIndex < 0)
        OutputDebugStringA("\n---UNKNOWN");
    m_ToleranceText = FormatTrimmed(settings.m_CustomTolerance);
    m_PolylineWidthText = FormatTrimmed(settings.m_PolylineWidth);
    m_ColorButton.SetColor(settings.m_FavoriteColor);
    DoDataExchange(DDX_LOAD);
}

// Writes the check box and the three radio groups. An index of -1 leaves the stored code as it is,
// so an unknown code survives opening and closing the page.
void CSettingsPage2::StoreToSettings()
{
    DoDataExchange(DDX_SAVE);
    CSettingsData& settings = *m_Settings;
    settings.m_IslandDetection = m_IslandDetectionValue;
    // These three arrays must keep the order of the lists in LoadFromSettings. Colour index 1
    // gives code 2, so a load followed by a store changes nothing.
    const int toleranceModes[] = {kAutomaticToleranceMode, kCustomToleranceMode};
    const int splineModes[] = {kStandardSplineMode, kAcceleratedSplineMode};
    const int8_t colorModes[] = {kCurrentColorMode, kRandomColorMode, kFavoriteColorMode};
    if (m_ToleranceIndex >= 0)
        settings.m_ToleranceMode = toleranceModes[m_ToleranceIndex];
    if (m_SplineIndex >= 0)
        settings.m_SplineMode = splineModes[m_SplineIndex];
    if (m_ColorIndex >= 0)
        settings.m_ColorMode = colorModes[m_ColorIndex];
}

// Neither number has an upper limit here; `check` separates a half-typed entry from a finished
// one.
void CSettingsPage2::CheckEdits(EditCheck check)
{
    CSettingsData& settings = *m_Settings;
    ValidateDoubleEdit(Control(kToleranceValue), settings.m_CustomTolerance, kNoMaximum, check);
    ValidateDoubleEdit(Control(kPolylineWidth), settings.m_PolylineWidth, kNoMaximum, check);
}

// Runs on each tick after CheckEdits. The tolerance field and the colour button are usable only
// while their radio button is selected.
void CSettingsPage2::ApplyEnablingRules()
{
    SetControlEnabled(Control(kToleranceValue), IsChecked(kCustomTolerance));
    const bool favorite = IsChecked(kFavoriteColor);
    SetControlEnabled(m_ColorButton.m_hWnd, favorite);
    // The colour reaches the working copy only while it is the one in use.
    if (favorite && m_ColorButton.GetColor() != m_Settings->m_FavoriteColor)
        m_Settings->m_FavoriteColor = m_ColorButton.GetColor();
}
