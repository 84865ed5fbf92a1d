/*
 * Builds the context of one run and ties its lifetime to two global pointers. The default
 * constructor publishes the context, builds the texts, creates, publishes and loads the settings
 * record, and last reads the drawing's units; the destructor withdraws both pointers. Loading and
 * saving use the same file path, and saving adjusts the tolerance on a copy.
 */
#include "shell/appdata.h"

#include "shell/globals.h"
#include "shell/numberformat.h"
#include "shell/settingsfile.h"

#include "database/dbdatabase.h"
#include "runtime/rxdynlinker.h"
#include "windows/debugout.h"
#include "windows/sysinfo.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>

CAppData* g_AppData = nullptr;

namespace {
const double kMinSavedTolerance = 1e-4;
const double kProgramTolerance = 0.001;
const int kUnitsBeforeAnyDrawing = 4;

void LogProcessorCount()
{
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    char line[64];
    std::snprintf(line, sizeof(line), "\nNum Threads: %d",
                  static_cast<int>(info.dwNumberOfProcessors));
    OutputDebugStringA(line);
}

// Without host services or an open drawing the units become code 4, so both globals are set on
// each call and nothing remains from an earlier drawing.
void ReadDrawingUnits()
{
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    AcDbDatabase* database = services ? services->workingDatabase() : nullptr;
    g_DrawingUnits = database ? database->insunits() : kUnitsBeforeAnyDrawing;
    g_DrawingUnitsFactor = GetUnitsFactor(g_DrawingUnits);
}
}  // namespace

CAppData::CAppData()
{
    LogProcessorCount();
    g_AppData = this;
    try {
        g_ProgramTolerance.setEqualPoint(kProgramTolerance);
        g_ProgramTolerance.setEqualVector(kProgramTolerance);
        m_LocaleId = static_cast<int>(acrxProductLocale());
        BuildTextTable();
        // m_Settings owns the record; g_Settings only borrows it.
        m_Settings.reset(new CSettingsData);
        g_Settings = m_Settings.get();
        // The result can be ignored: m_SettingsLoad keeps the outcome, and without a file the
        // record stays as constructed.
        LoadSettings(*m_Settings, m_SettingsLoad);
        ReadDrawingUnits();
    } catch (...) {
        // No destructor runs for a context that failed to build: leave nothing pointing at it.
        ClearGlobalPointers();
        throw;
    }
}

CAppData::CAppData(int localeId) : m_LocaleId(localeId)
{
    BuildTextTable();
}

CAppData::~CAppData()
{
    ClearGlobalPointers();
}

// Each pointer is compared before it is cleared, so destroying a text-only context leaves the
// pointers of a running one alone.
void CAppData::ClearGlobalPointers()
{
    if (m_Settings && g_Settings == m_Settings.get())
        g_Settings = nullptr;
    if (g_AppData == this)
        g_AppData = nullptr;
}

void CAppData::SaveSettings(const CSettingsData& settings) const
{
    CSettingsData copy(settings);
    // For example, 0.00005 is written as 0.0001, while 0.01 is written unchanged.
    if (copy.m_CustomTolerance <= kMinSavedTolerance)
        copy.m_CustomTolerance = kMinSavedTolerance;
    SaveSettingsFile(copy, GetSettingsFilePath());
}

bool CAppData::LoadSettings(CSettingsData& settings) const
{
    SettingsLoadReport report;
    return LoadSettings(settings, report);
}

bool CAppData::LoadSettings(CSettingsData& settings, SettingsLoadReport& report) const
{
    report = SettingsLoadReport();
    const boost::filesystem::path file = GetSettingsFilePath();
    // With an error code the check does not throw; a path that cannot be examined also counts as
    // no file.
    boost::system::error_code ec;
    // A folder or other non-file there counts as no settings file.
    if (!boost::filesystem::is_regular_file(file, ec))
        return false;
    LoadSettingsFile(settings, file, report);
    return true;
}
