/*
 * Wraps the run's creation, deletion and user operations in plain functions and puts them into the
 * shell's hook table at load time.
 */
#include "run/runhooksregistration.h"

#include "run/divdata.h"
#include "shell/runhooks.h"

#include "editor/selection.h"

namespace {

CDivData* CreateRun()
{
    return new CDivData();
}

void DestroyRun(CDivData* run)
{
    delete run;
}

// A null run, a nil set and a failed length query all count as 0.
int PickfirstLength(CDivData* run)
{
    Adesk::Int32 length = 0;
    if (run == nullptr || ads_name_nil(run->m_PickfirstSet))
        return 0;
    return acedSSLength(run->m_PickfirstSet, &length) == RTNORM ? static_cast<int>(length) : 0;
}

int SelectObjects(CDivData* run)
{
    return run->SelectObjects();
}

int RunPickingSession(CDivData* run)
{
    return run->RunPickingSession();
}

const bool g_RunHooksRegistered = (RegisterRunHooks(), true);

}  // namespace

void RegisterRunHooks()
{
    // Starting from the current hooks keeps entries registered elsewhere.
    RunHooks hooks = GetRunHooks();
    hooks.CreateRun = CreateRun;
    hooks.DestroyRun = DestroyRun;
    hooks.PickfirstLength = PickfirstLength;
    hooks.SelectObjects = SelectObjects;
    hooks.RunPickingSession = RunPickingSession;
    SetRunHooks(hooks);
}
