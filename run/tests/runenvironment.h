// What a run needs around its run context in a test: an English application context, a
// settings record and the program's tolerance, in place while the object lives; the earlier
// ones come back when it goes.
#pragma once

#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/settingsdata.h"

#include <memory>

class RunEnvironment {
public:
    RunEnvironment() : m_App(new CAppData(1033)), m_SavedSettings(g_Settings)
    {
        m_SavedTolerance = g_ProgramTolerance;
        g_ProgramTolerance.setEqualPoint(0.001);
        g_ProgramTolerance.setEqualVector(0.001);
        g_AppData = m_App.get();
        g_Settings = &m_Settings;
    }
    ~RunEnvironment()
    {
        g_Settings = m_SavedSettings;
        m_App.reset();
        g_ProgramTolerance = m_SavedTolerance;
    }
    RunEnvironment(const RunEnvironment&) = delete;
    RunEnvironment& operator=(const RunEnvironment&) = delete;

    CSettingsData m_Settings;

private:
    std::unique_ptr<CAppData> m_App;
    CSettingsData* m_SavedSettings;
    AcGeTol m_SavedTolerance;
};
