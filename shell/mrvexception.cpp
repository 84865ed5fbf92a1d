/*
 * Polls the shared cancel flag and turns it into the cancel exception.
 */
#include "shell/mrvexception.h"

#include "run/runflags.h"

void ThrowIfCancelled()
{
    if (g_CancelFlag.load(std::memory_order_relaxed))
        ThrowCancel();
}
