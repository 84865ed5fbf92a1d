/*
 * Filters the loops that the engine's outline and face passes trace, by the sign of their area.
 * TraceOuterLoops fills the list that RegroupOuterLoops later reduces to representatives;
 * TraceAreas keeps faces by the same test, and PostProcessFoundAreas works on the run's area list
 * in place.
 */
#include "run/pipelinetracing.h"

#include "engine/loopgrouping.h"
#include "engine/looppostprocess.h"
#include "engine/looptrace.h"
#include "shell/messageboxes.h"
#include "shell/settingsdata.h"

#include "runtime/wformat.h"

#include <string>

namespace {

// A traced loop of one element or none cannot enclose anything; only a developer hears of it.
void ReportShortLoop(const wchar_t* code, const CTracedLoop& loop)
{
    ShowDebugWarning(
        PlvFormat(L"\nCritical error %ls. Bimap size: %d", code, static_cast<int>(loop.size())));
}

// Appends the area of the loop unless it runs the wrong way (negative signed area).
void AppendRightWayLoop(CTracedLoop& loop, ClosedLoopList& loops)
{
    // The signed area is asked of the finished list entry, so the loop goes in first and comes off
    // again when negative; an area of exactly zero stays.
    loops.emplace_back(loop);
    if (loops.back().GetSignedArea() < 0.0)
        loops.pop_back();
}

}  // namespace

void TraceOuterLoops(NodeMap& workCopy, ClosedLoopList& outerLoops)
{
    OutlineIndex outlines(outerLoops);
    RunOutlinePass(workCopy, [&](CTracedLoop& loop) {
        if (loop.size() > 1)
            AppendRightWayLoop(loop, outerLoops);
        else
            ReportShortLoop(L"555-1", loop);
        loop.clear();
        RemoveNodesInsideLoops(workCopy, outlines);
    });
}

void RegroupOuterLoops(CDivData* run)
{
    if (run->m_FoundAreas.empty())
        return;
    ClosedLoopList scratch;
    CopyClosedLoopList(run->m_FoundAreas, scratch);
    // Splicing empties m_OuterLoops, so the loop below refills it with representatives only; the
    // found areas were copied and stay with the run.
    scratch.splice(scratch.end(), run->m_OuterLoops);
    LoopPositionDeque representatives;
    GroupOverlappingLoops(scratch, representatives);
    for (const ClosedLoopList::iterator& position : representatives)
        run->m_OuterLoops.splice(run->m_OuterLoops.end(), scratch, position);
}

void TraceAreas(NodeMap& map, ClosedLoopList& areas)
{
    RunFacePass(map, [&](CTracedLoop& loop) { AppendRightWayLoop(loop, areas); });
}

void PostProcessFoundAreas(CDivData* run)
{
    PostProcessAreas(run->m_FoundAreas, IsIslandDetectionOn(g_Settings));
}
