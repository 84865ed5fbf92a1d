#include "shell/command.h"

#include "shell/appdata.h"
#include "shell/guard.h"
#include "shell/messageboxes.h"
#include "shell/runhooks.h"
#include "shell/shellservices.h"

#include "editor/adsdefs.h"
#include "editor/selection.h"
#include "run/runflags.h"
#include "windows/sysinfo.h"
#include "windows/wndapi.h"

#include <memory>

namespace {
const int kProductNameId = 1050;
const DWORD kPauseBeforePickMs = 150;

// Saves the live settings once: when asked, or when the run is left by an exception.
class SettingsSave {
public:
    explicit SettingsSave(const CAppData& app) : m_App(app) {}
    ~SettingsSave()
    {
        GuardTop(L"Saving the settings", [this] { Save(); });
    }
    SettingsSave(const SettingsSave&) = delete;
    SettingsSave& operator=(const SettingsSave&) = delete;

    void Save()
    {
        if (m_Saved || !g_Settings)
            return;
        m_Saved = true;
        m_App.SaveSettings(*g_Settings);
    }

private:
    const CAppData& m_App;
    bool m_Saved = false;
};

// Owns the run context: whatever way the run is left, its destructor erases the temporary
// block and locks the layers again.
struct RunDeleter {
    void operator()(CDivData* run) const
    {
        const RunHooks& hooks = GetRunHooks();
        if (run && hooks.DestroyRun)
            hooks.DestroyRun(run);
    }
};
typedef std::unique_ptr<CDivData, RunDeleter> RunPtr;

void PrintStartLine(const CAppData& app)
{
    acutPrintf(L"\n%s v. %s started...", app.GetText(kProductNameId).c_str(),
               GetModuleVersion().c_str());
    // Settings that could not be kept are told here, once, before the user relies on them.
    const std::wstring note = SettingsLoadNote(app.m_SettingsLoad, app.IsRussian());
    if (!note.empty())
        acutPrintf(L"%s", note.c_str());
}

bool HasObjectsToProcess(CDivData* run, const RunHooks& hooks)
{
    const int preselected = hooks.PickfirstLength ? hooks.PickfirstLength(run) : 0;
    if (preselected != 0)
        return true;
    return hooks.SelectObjects && hooks.SelectObjects(run) == RESULT_DONE;
}

void ProcessObjects(CDivData* run, const RunHooks& hooks)
{
    const int endCode = hooks.RunProgressDialog
                            ? hooks.RunProgressDialog(PROGRESS_MODE_RUN, GetActiveWindow())
                            : PROGRESS_CANCELLED;
    if (endCode != PROGRESS_CANCELLED) {
        // A selection without a single usable curve runs no search, so nothing else would
        // tell the user why the run ended.
        if (g_RunState == RUN_STATE_NOTHING_COLLECTED)
            ShowClosedAreaNotFound();
        Sleep(kPauseBeforePickMs);
        if (g_RunState == RUN_STATE_AREAS_FOUND && hooks.RunPickingSession)
            hooks.RunPickingSession(run);
    }
    acedSSSetFirst(nullptr, nullptr);
}

void RunCommandFrame()
{
    const std::unique_ptr<CAppData> app(new CAppData);
    PrintStartLine(*app);

    RunPtr run;
    SettingsSave settings(*app);
    const RunHooks& hooks = GetRunHooks();
    if (hooks.CreateRun)
        run.reset(hooks.CreateRun());
    if (run && HasObjectsToProcess(run.get(), hooks))
        ProcessObjects(run.get(), hooks);

    settings.Save();
    run.reset();
}
}  // namespace

void RunMainCommand()
{
    GuardTop(L"Command", RunCommandFrame);
}
