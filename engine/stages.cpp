#include "engine/stages.h"

#include <exception>

#include "engine/cleaningstages.h"
#include "engine/debugoutput.h"
#include "engine/maintreelist.h"
#include "shell/mrvexception.h"

namespace {

// A cancel is passed on. Any other failure ends only the stage it came from: it is written to
// the debugger output and the next stage works on whatever the list holds.
template <typename Stage>
void RunStage(const wchar_t* name, ElementList& list, Stage stage)
{
    try {
        stage(list);
    } catch (const mrv_exception& e) {
        if (IsCancel(e))
            throw;
        WriteDebugOutput(L"\nStage %ls failed: error %d", name, GetMrvCode(e));
    } catch (const std::exception& e) {
        WriteDebugOutput(L"\nStage %ls failed: %hs", name, e.what());
    }
}

}  // namespace

int RunStages(ElementList& list)
{
    RunStage(L"PurgeInvalidElements", list, PurgeInvalidElements);
    RunStage(L"CollapseTinyElements", list, CollapseTinyElements);
    RunStage(L"DropPointElements", list, DropPointElements);
    RunStage(L"FlattenShallowArcs", list, FlattenShallowArcs);
    RunStage(L"BuildMainTreeList", list, BuildMainTreeList);
    RunStage(L"SplitAtExtremePoints", list, SplitAtExtremePoints);
    RunStage(L"CollapseTinyElements", list, CollapseTinyElements);
    return RESULT_DONE;
}
