/*
 * Connects the progress dialog, the collection and the boundary pipeline to their callers.
 */
#include "run/progressregistration.h"

#include "run/boundarypipeline.h"
#include "run/collection.h"
#include "run/datadialog.h"
#include "run/progressworkers.h"
#include "shell/runhooks.h"

namespace {

// The comma expression makes static initialisation of this constant perform the registration.
const bool g_ProgressHookRegistered = (RegisterProgressDialogHook(), true);

}  // namespace

void RegisterProgressDialogHook()
{
    RunHooks hooks = GetRunHooks();
    hooks.RunProgressDialog = RunProgressDialog;
    SetRunHooks(hooks);
    SetCollectCurvesWork(CollectCurves);
    SetBoundaryPipelineWork(RunBoundaryPipeline);
}
