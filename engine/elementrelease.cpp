#include "engine/elementrelease.h"

#include "engine/elementlist.h"
#include "shell/mrvexception.h"
#include "shell/releasethread.h"

void ReleaseElementListInBackground(ElementList& list) noexcept
{
    // Elements own nothing of the engine's per-thread state (hulls belong to the hull registry,
    // sets and node graphs only point at elements), so any thread may delete them.
    ReleaseContentsInBackground(list, [](ElementList& elements) { FreeElementList(elements); });
}

int DiscardElementList(ElementList& list) noexcept
{
    if (IsCancelUnwinding())
        ReleaseElementListInBackground(list);
    else
        FreeElementList(list);
    return RESULT_DONE;
}
