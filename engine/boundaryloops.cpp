#include "engine/boundaryloops.h"

#include "engine/loopgrouping.h"
#include "engine/looppostprocess.h"
#include "engine/looptrace.h"
#include "runtime/wformat.h"
#include "shell/messageboxes.h"
#include "shell/releasethread.h"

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
    loops.emplace_back(loop);
    if (loops.back().GetSignedArea() < 0.0)
        loops.pop_back();
}

}  // namespace

void MakeClosedElementAreas(const ElementList& closed, ClosedLoopList& areas)
{
    areas.clear();
    for (CMrvElement* element : closed)
        areas.emplace_back(element);
}

void TraceOuterLoops(NodeMap& map, ClosedLoopList& outerLoops)
{
    OutlineIndex outlines(outerLoops);
    // The pass takes the graph apart in its view only: the face pass needs the whole graph.
    CLiveNodeGraph graph(map, TakenNodes::Kept);
    RunOutlinePass(graph, [&](CTracedLoop& loop) {
        if (loop.size() > 1)
            AppendRightWayLoop(loop, outerLoops);
        else
            ReportShortLoop(L"555-1", loop);
        loop.clear();
        RemoveNodesInsideLoops(graph, outlines);
    });
}

void RegroupOuterLoops(const ClosedLoopList& closedElementAreas, ClosedLoopList& outerLoops)
{
    if (closedElementAreas.empty())
        return;
    ClosedLoopList scratch;
    CopyClosedLoopList(closedElementAreas, scratch);
    scratch.splice(scratch.end(), outerLoops);
    LoopPositionDeque representatives;
    GroupOverlappingLoops(scratch, representatives);
    for (const ClosedLoopList::iterator& position : representatives)
        outerLoops.splice(outerLoops.end(), scratch, position);
}

void TraceAreas(NodeMap& map, ClosedLoopList& areas)
{
    RunFacePass(map, [&](CTracedLoop& loop) { AppendRightWayLoop(loop, areas); });
}

void TraceBoundaryLoops(ElementList& open, ClosedLoopList& outerLoops, ClosedLoopList& foundAreas)
{
    NodeMap map;
    const ReleaseOnCancel<NodeMap> mapRelease(map);
    BuildNodeMap(map, open);
    TraceOuterLoops(map, outerLoops);
    RegroupOuterLoops(foundAreas, outerLoops);
    TraceAreas(map, foundAreas);
}
