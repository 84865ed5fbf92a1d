#include "shell/appdata.h"

#include "shell/settingsfile.h"

#include <boost/filesystem/operations.hpp>

CAppData* g_AppData = nullptr;

namespace
{
const double kMinSavedTolerance = 1e-4;
}

CAppData::CAppData(int localeId) : m_LocaleId(localeId)
{
    BuildTextTable();
}

CAppData::~CAppData()
{
    if (g_Settings == m_Settings.get())
        g_Settings = nullptr;
    if (g_AppData == this)
        g_AppData = nullptr;
}

void CAppData::SaveSettings(const CSettingsData& settings) const
{
    CSettingsData copy(settings);
    if (copy.m_CustomTolerance <= kMinSavedTolerance)
        copy.m_CustomTolerance = kMinSavedTolerance;
    SaveSettingsFile(copy, GetSettingsFilePath());
}

bool CAppData::LoadSettings(CSettingsData& settings) const
{
    const boost::filesystem::path file = GetSettingsFilePath();
    boost::system::error_code ec;
    if (!boost::filesystem::exists(file, ec))
        return false;
    LoadSettingsFile(settings, file);
    return true;
}
