/*
 * Holds the one hook table, which SetRunHooks replaces whole.
 */
#include "shell/runhooks.h"

namespace {
RunHooks& Hooks()
{
    static RunHooks hooks;
    return hooks;
}
}  // namespace

void SetRunHooks(const RunHooks& hooks)
{
    Hooks() = hooks;
}

const RunHooks& GetRunHooks()
{
    return Hooks();
}
