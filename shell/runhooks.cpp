#include "shell/runhooks.h"

namespace
{
RunHooks& Hooks()
{
    static RunHooks hooks;
    return hooks;
}
}

void SetRunHooks(const RunHooks& hooks)
{
    Hooks() = hooks;
}

const RunHooks& GetRunHooks()
{
    return Hooks();
}
