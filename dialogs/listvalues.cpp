/*
 * Turns bare numbers into display texts anew at each call, so callers can keep and compare values
 * in drawing units.
 */
#include "dialogs/listvalues.h"

#include "shell/appdata.h"
#include "shell/numberformat.h"
#include "shell/settingsdata.h"

std::wstring FormatIndexText(int index)
{
    // Without loaded settings, a default-constructed settings object supplies the prefix, copied
    // before that temporary is destroyed.
    const std::wstring prefix =
        g_Settings ? g_Settings->m_IndexPrefix : CSettingsData().m_IndexPrefix;
    return prefix + FormatInteger(index);
}

std::wstring FormatScaledArea(double area)
{
    return FormatByPrecision(area * GetUnitScale(2.0));
}

std::wstring FormatScaledLength(double length)
{
    return FormatByPrecision(length * GetUnitScale(1.0));
}

std::wstring ValueColumnTitle(int textId, const std::wstring& unitName)
{
    const std::wstring title = GetRunText(textId);
    return unitName.empty() ? title : title + L" (" + unitName + L")";
}
