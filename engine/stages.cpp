/*
 * Passes one list through eight guarded steps, cleaning before cutting, and carries a record of
 * collapsed pieces from the tree build to the closing collapse.
 */
#include "engine/stages.h"

#include "engine/cleaningstages.h"
#include "engine/maintreelist.h"
#include "shell/guard.h"

int RunStages(ElementList& list, LoosePointVector* loosePoints)
{
    GuardStep(L"PurgeInvalidElements", [&] { PurgeInvalidElements(list); });
    GuardStep(L"CollapseTinyElements", [&] { CollapseTinyElements(list); });
    GuardStep(L"DropPointElements", [&] { DropPointElements(list); });
    GuardStep(L"FlattenShallowArcs", [&] { FlattenShallowArcs(list); });
    GuardStep(L"RemoveDuplicateElements", [&] { RemoveDuplicateElements(list); });
    // Pieces the cuts would make only for the last collapse to take them are never made.
    CollapsedPieces collapsed;
    GuardStep(L"BuildMainTreeList", [&] { BuildMainTreeList(list, &collapsed); });
    GuardStep(L"SplitAtExtremePoints", [&] { SplitAtExtremePoints(list); });
    // Has to come after the tree build, which gets the same `collapsed`; if that stage fails, this
    // one still runs with whatever was recorded by then.
    GuardStep(L"CollapseTinyElements",
              [&] { CollapseTinyElements(list, loosePoints, &collapsed); });
    // Also reached after a stage has failed, so this value does not tell the caller that every
    // stage completed.
    return RESULT_DONE;
}
