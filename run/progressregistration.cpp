#include "run/progressregistration.h"

#include "run/datadialog.h"
#include "shell/runhooks.h"

namespace {

const bool g_ProgressHookRegistered = (RegisterProgressDialogHook(), true);

}  // namespace

void RegisterProgressDialogHook()
{
    RunHooks hooks = GetRunHooks();
    hooks.RunProgressDialog = RunProgressDialog;
    SetRunHooks(hooks);
}
