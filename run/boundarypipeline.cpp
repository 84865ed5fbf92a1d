#include "run/boundarypipeline.h"

#include "run/layers.h"
#include "run/pipelinecurves.h"
#include "run/pipelineelements.h"
#include "run/runflags.h"

#include "engine/boundaryloops.h"
#include "engine/debugoutput.h"
#include "engine/looppostprocess.h"
#include "engine/setsequence.h"
#include "engine/tolerancederivation.h"
#include "shell/guard.h"
#include "shell/messageboxes.h"
#include "shell/releasethread.h"
#include "shell/settingsdata.h"

#include "database/dbentity.h"

#include <atomic>
#include <new>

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
    CDivData* run = work.m_Run;
    {
        StageScope stage(L"elements");
        GuardStep(L"Building the elements",
                  [&] { BuildMainElements(run, work.m_EngineCurves, run->m_MainElements); });
    }
    StageScope stage(L"element sets");
    RunElementSets(run->m_MainElements, run->m_ElementSets, run->m_ClosedElements);
}

// Closed arcs become circles, circles half circles, and every other closed element an area of
// its own; from here on no element refers to a collected curve.
void PrepareClosedElements(PipelineWork& work)
{
    CDivData* run = work.m_Run;
    StageScope stage(L"closed elements");
    SplitClosedCurves(run->m_MainElements, run->m_ClosedElements);
    MakeClosedElementAreas(run->m_ClosedElements, run->m_FoundAreas);
    work.m_EngineCurves.clear();
    DropSourceLinks(run);
}

void TraceLoops(CDivData* run)
{
    StageScope stage(L"tracing");
    TraceBoundaryLoops(run->m_MainElements, run->m_OuterLoops, run->m_FoundAreas);
}

void FinishAreas(CDivData* run, NoAreaReport& report)
{
    StageScope stage(L"result");
    if (!run->m_FoundAreas.empty())
        PostProcessAreas(run->m_FoundAreas, IsIslandDetectionOn(g_Settings));
    if (run->m_FoundAreas.empty())
        report.Show();
    else
        g_RunState = RUN_STATE_AREAS_FOUND;
}

// Tracing and result. A cancel empties the areas and is passed on; any other failure ends the
// run without areas.
void FindAreas(CDivData* run, NoAreaReport& report)
{
    const StepEnd traced = GuardStep(
        L"Tracing the areas",
        [&] {
            TraceLoops(run);
            FinishAreas(run, report);
        },
        [&] { ReleaseContentsInBackground(run->m_FoundAreas); });
    if (traced == StepEnd::Completed)
        return;
    run->m_FoundAreas.clear();
    run->m_OuterLoops.clear();
    report.Show();
}

// Not a stage of its own: a run that ends early or fails calls it as well.
void FreeCurves(PipelineWork& work, bool inBackground = false)
{
    work.m_Candidates.clear();
    work.m_WorkingPlaneCurves.clear();
    work.m_EngineCurves.clear();
    if (inBackground)
        work.m_Run->ReleaseCurvesInBackground();
    else
        work.m_Run->ClearCurves();
}

// What every failed run leaves: no areas, no elements, no curves. A cancelled run leaves its
// elements and areas to the release thread, so that the user's cancel is answered first.
void AbandonRun(PipelineWork& work, bool cancelled)
{
    if (g_RunState == RUN_STATE_AREAS_FOUND)
        g_RunState = RUN_STATE_CURVES_COLLECTED;
    if (cancelled)
        ReleaseRunElementsInBackground(work.m_Run);
    else
        FreeRunElements(work.m_Run);
    FreeCurves(work, cancelled);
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
    int result = RESULT_DONE;
    bool outOfMemory = false;
    const WorkEnd end = GuardTop(L"The boundary pipeline", [&] {
        try {
            result = RunPipelineSteps(work);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory) {
        // Running out of memory is no absence of areas: the user is told what happened.
        AbandonRun(work, false);
        ShowWarningBox(L"Not enough memory to find the closed areas of this selection. Select "
                       L"fewer objects or set a larger tolerance.");
        result = RESULT_OUT_OF_MEMORY;
    } else if (end != WorkEnd::Completed) {
        if (end == WorkEnd::Cancelled)
            WriteDebugOutput(L"\nTHROW 2\n");
        AbandonRun(work, end == WorkEnd::Cancelled);
        // A failure is no cancel: the user is told that the run ends without areas.
        if (end == WorkEnd::Failed)
            work.m_NoArea.Show();
        result = RESULT_DONE;
    }
    ReportRunEnd(run);
    return result;
}
