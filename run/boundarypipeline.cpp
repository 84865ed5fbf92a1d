#include "run/boundarypipeline.h"

#include "run/layers.h"
#include "run/pipelinecurves.h"
#include "run/pipelineelements.h"
#include "run/pipelinetracing.h"
#include "run/runflags.h"

#include "engine/debugoutput.h"
#include "engine/nodegraph.h"
#include "engine/tolerancederivation.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

#include "database/dbentity.h"

#include <atomic>
#include <exception>
#include <string>

namespace {

std::atomic<PipelineStageObserver*> g_StageObserver{nullptr};

// Tells the observer that a named step begins, and that it ends when the scope is left, also by
// an exception.
class StageScope {
public:
    explicit StageScope(const wchar_t* stage) : m_Stage(stage), m_Observer(g_StageObserver.load())
    {
        if (m_Observer != nullptr)
            m_Observer->StageBegin(m_Stage);
    }
    ~StageScope()
    {
        if (m_Observer == nullptr)
            return;
        try {
            m_Observer->StageEnd(m_Stage);
        } catch (...) {
            WriteDebugOutput(L"\nA pipeline stage observer failed at the end of <%ls>", m_Stage);
        }
    }
    StageScope(const StageScope&) = delete;
    StageScope& operator=(const StageScope&) = delete;

private:
    const wchar_t* m_Stage;
    PipelineStageObserver* m_Observer;
};

// The message that the run ends without areas, shown at most once per run.
class NoAreaReport {
public:
    void Show()
    {
        if (m_Shown)
            return;
        m_Shown = true;
        ShowClosedAreaNotFound();
    }

private:
    bool m_Shown = false;
};

// The working data of one pipeline run.
struct PipelineWork {
    explicit PipelineWork(CDivData* run) : m_Run(run) {}

    CDivData* m_Run;
    CurveList m_Candidates;
    CurveList m_WorkingPlaneCurves;
    // What the engine sees; the elements' source links point into it until they are dropped.
    CollectedCurveList m_EngineCurves;
    AcGePlane m_WorkPlane;
    NoAreaReport m_NoArea;
};

// Curves with unusable numbers, curves in no plane and curves too short to count go first, so
// that neither the planes nor the tolerances see them.
void ValidateCurves(CDivData* run)
{
    StageScope stage(L"validate");
    DropInvalidCurves(run);
    DropShortCurves(run, kShortestCurve);
}

void ChooseOutputLayer(CDivData* run)
{
    StageScope stage(L"output layer");
    ResolveOutputLayer(run->m_OutputLayerId);
}

// The plane that holds the most curves, counted last among equals, oriented upwards, with its
// curves taken out of the candidates and turned to its normal. False when no curve fixes a
// plane: no closed area is possible.
bool ChooseWorkingPlane(PipelineWork& work)
{
    StageScope stage(L"planes");
    BuildCandidateList(work.m_Run, work.m_Candidates);
    PlaneTable planes;
    CountCandidatePlanes(work.m_Candidates, planes);
    if (planes.empty())
        return false;
    work.m_WorkPlane = std::prev(planes.end())->second;
    planes.clear();
    MoveCurvesOnPlane(work.m_Candidates, work.m_WorkingPlaneCurves, work.m_WorkPlane);
    work.m_WorkPlane = OrientedPlane(work.m_WorkPlane);
    for (const auto& entry : work.m_WorkingPlaneCurves)
        AlignCurveToNormal(work.m_Run, entry->second, work.m_WorkPlane.normal());
    return true;
}

// Every other curve projected onto the working plane, then everything moved into the plane's
// own 2D coordinates and listed for the engine.
void ProjectOntoWorkingPlane(PipelineWork& work)
{
    StageScope stage(L"projection");
    ProjectOtherPlanes(work.m_Run, work.m_Candidates, work.m_WorkingPlaneCurves, work.m_WorkPlane);
    g_WorkPlane = work.m_WorkPlane;
    MoveCurvesToXYPlane(work.m_Run, work.m_WorkingPlaneCurves, work.m_WorkPlane);
    for (const auto& entry : work.m_WorkingPlaneCurves)
        work.m_EngineCurves.push_back(entry->second);
    work.m_WorkingPlaneCurves.clear();
}

// False when no usable tolerance could be derived: every later stage measures against the
// tolerances, so the run cannot go on.
bool DeriveRunTolerances(PipelineWork& work)
{
    StageScope stage(L"tolerances");
    work.m_Run->m_Statistics = DeriveTolerances(work.m_EngineCurves, g_Settings);
    if (work.m_Run->m_Statistics.m_Status != RESULT_EMPTY)
        return true;
    ShowWarningBox(L"Critical FUZZ error.");
    return false;
}

// The crossings of a spline are told apart with the derived tolerances, so the split waits for
// them; the pieces are already in the working plane's coordinates.
void SplitSplines(PipelineWork& work)
{
    StageScope stage(L"split splines");
    SplitSelfIntersectingSplines(work.m_Run, work.m_EngineCurves);
}

void BuildElements(PipelineWork& work)
{
    {
        StageScope stage(L"elements");
        try {
            BuildMainElements(work.m_Run, work.m_EngineCurves, work.m_Run->m_MainElements);
        } catch (const mrv_exception& e) {
            if (IsCancel(e)) {
                FreeRunElements(work.m_Run);
                throw;
            }
            WriteDebugOutput(L"\nBuilding the elements failed: %d", GetMrvCode(e));
        }
    }
    StageScope stage(L"element sets");
    RunElementSetStages(work.m_Run);
}

// Closed arcs become circles, circles half circles, and every other closed element an area of
// its own; from here on no element refers to a collected curve.
void PrepareClosedElements(PipelineWork& work)
{
    StageScope stage(L"closed elements");
    SplitClosedCurves(work.m_Run);
    MakeClosedElementAreas(work.m_Run);
    work.m_EngineCurves.clear();
    DropSourceLinks(work.m_Run);
}

void TraceLoops(CDivData* run, NodeMap& map, NodeMap& workCopy)
{
    StageScope stage(L"tracing");
    BuildNodeMap(map, run->m_MainElements);
    CopyNodeMap(workCopy, map);
    TraceOuterLoops(workCopy, run->m_OuterLoops);
    RegroupOuterLoops(run);
    TraceAreas(map, run->m_FoundAreas);
}

void FinishAreas(CDivData* run, NoAreaReport& report)
{
    StageScope stage(L"result");
    if (!run->m_FoundAreas.empty())
        PostProcessFoundAreas(run);
    if (run->m_FoundAreas.empty())
        report.Show();
    else
        g_RunState = 2;
}

// Tracing and result. A cancel empties the areas and is passed on; any other failure ends the
// run without areas.
void FindAreas(CDivData* run, NoAreaReport& report)
{
    NodeMap map;
    NodeMap workCopy;
    try {
        TraceLoops(run, map, workCopy);
        FinishAreas(run, report);
    } catch (const mrv_exception& e) {
        ClearNodeMap(workCopy);
        ClearNodeMap(map);
        run->m_FoundAreas.clear();
        if (IsCancel(e))
            throw;
        WriteDebugOutput(L"\nTracing the areas failed: %d", GetMrvCode(e));
        run->m_OuterLoops.clear();
        report.Show();
        return;
    }
    ClearNodeMap(workCopy);
    ClearNodeMap(map);
}

// Not a stage of its own: a failed run calls it from its handler, where nothing may be thrown.
void FreeCurves(PipelineWork& work)
{
    work.m_Candidates.clear();
    work.m_WorkingPlaneCurves.clear();
    work.m_EngineCurves.clear();
    work.m_Run->ClearCurves();
}

// What every failed run leaves: no areas, no elements, no curves.
void AbandonRun(PipelineWork& work)
{
    if (g_RunState == 2)
        g_RunState = 1;
    FreeRunElements(work.m_Run);
    FreeCurves(work);
}

// One line for whoever watches the debugger output (and for the host's end-to-end tests): how
// many areas the run found and the run state it leaves.
void ReportRunEnd(const CDivData* run)
{
    WriteDebugOutput(L"\nBoundary pipeline: %d areas, %d outer loops, run state %d\n",
                     static_cast<int>(run->m_FoundAreas.size()),
                     static_cast<int>(run->m_OuterLoops.size()), g_RunState.load());
}

int RunPipelineSteps(PipelineWork& work)
{
    CDivData* run = work.m_Run;
    ValidateCurves(run);
    ChooseOutputLayer(run);
    if (!ChooseWorkingPlane(work)) {
        FreeCurves(work);
        work.m_NoArea.Show();
        return RESULT_EMPTY;
    }
    ProjectOntoWorkingPlane(work);
    if (!DeriveRunTolerances(work)) {
        FreeCurves(work);
        return RESULT_DONE;
    }
    SplitSplines(work);
    BuildElements(work);
    PrepareClosedElements(work);
    FindAreas(run, work.m_NoArea);
    StageScope stage(L"cleanup");
    FreeCurves(work);
    return RESULT_DONE;
}

}  // namespace

void SetPipelineStageObserver(PipelineStageObserver* observer)
{
    g_StageObserver = observer;
}

int RunBoundaryPipeline(CDivData* run)
{
    if (run == nullptr)
        return RESULT_EMPTY;
    PipelineWork work(run);
    try {
        const int result = RunPipelineSteps(work);
        ReportRunEnd(run);
        return result;
    } catch (const mrv_exception& e) {
        if (IsCancel(e)) {
            WriteDebugOutput(L"\nTHROW 2\n");
            AbandonRun(work);
            ReportRunEnd(run);
            return RESULT_DONE;
        }
        WriteDebugOutput(L"\nThe boundary pipeline failed: %d", GetMrvCode(e));
    } catch (const std::exception& e) {
        const std::string what = e.what();
        WriteDebugOutput(L"\nThe boundary pipeline failed: %ls",
                         std::wstring(what.begin(), what.end()).c_str());
    } catch (...) {
        WriteDebugOutput(L"\nThe boundary pipeline failed");
    }
    // A failure is no cancel: the user is told that the run ends without areas.
    AbandonRun(work);
    work.m_NoArea.Show();
    ReportRunEnd(run);
    return RESULT_DONE;
}
