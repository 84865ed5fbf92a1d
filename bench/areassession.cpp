#include "bench/areassession.h"

#include "run/boundarypipeline.h"
#include "run/collection.h"
#include "run/curvegeometry.h"
#include "run/divdata.h"
#include "run/runflags.h"
#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/mrvexception.h"
#include "shell/releasethread.h"
#include "shell/settingsdata.h"

#include "database/acdb.h"
#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/selection.h"
#include "runtime/rxdynlinker.h"
#include "runtime/wformat.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The equal-point and equal-vector tolerance every application context sets.
const double kProgramTolerance = 0.001;

void WriteToStandardError(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// What a command run has around it: the drawing as the working database of an open
// document, the command line on standard error with no input (so every box takes its default
// button at once), the text table and the settings of this invocation. Undone in reverse.
class ToolEnvironment {
public:
    ToolEnvironment(AcDbDatabase* database, const std::wstring& fileName,
                    const AreasOptions& options)
        : m_App(static_cast<int>(acrxProductLocale()))
    {
        PlvCmdLineSetSink(WriteToStandardError);
        PlvInputStart(PlvInputMode::Script);
        PlvInputClose();
        m_PreviousWorking = acdbHostApplicationServices()->workingDatabase();
        acdbHostApplicationServices()->setWorkingDatabase(database);
        PlvOpenDocument(database, fileName);
        g_ProgramTolerance.setEqualPoint(kProgramTolerance);
        g_ProgramTolerance.setEqualVector(kProgramTolerance);
        m_Settings.m_ToleranceMode =
            options.automaticTolerance ? TOLERANCE_AUTOMATIC : TOLERANCE_CUSTOM;
        if (!options.automaticTolerance)
            m_Settings.m_CustomTolerance = options.tolerance;
        m_Settings.m_IslandDetection = options.islands ? 1 : 0;
        g_AppData = &m_App;
        g_Settings = &m_Settings;
    }

    ~ToolEnvironment()
    {
        g_Settings = nullptr;
        g_AppData = nullptr;
        PlvCloseDocument();
        acdbHostApplicationServices()->setWorkingDatabase(m_PreviousWorking);
        PlvCmdLineEndLine();
        PlvCmdLineSetSink({});
    }

    ToolEnvironment(const ToolEnvironment&) = delete;
    ToolEnvironment& operator=(const ToolEnvironment&) = delete;

private:
    CAppData m_App;
    CSettingsData m_Settings;
    AcDbDatabase* m_PreviousWorking = nullptr;
};

// Times the pipeline's stages on the clock while it lives; no pointer to it outlives the run.
class PipelineStageTimer : public PipelineStageObserver {
public:
    explicit PipelineStageTimer(StageClock& clock) : m_Clock(clock)
    {
        SetPipelineStageObserver(this);
    }
    ~PipelineStageTimer() override { SetPipelineStageObserver(nullptr); }
    PipelineStageTimer(const PipelineStageTimer&) = delete;
    PipelineStageTimer& operator=(const PipelineStageTimer&) = delete;

    void StageBegin(const wchar_t* stage) override
    {
        m_Clock.Begin(PlvToUtf8(stage ? stage : L""));
    }
    void StageEnd(const wchar_t* stage) override { m_Clock.End(PlvToUtf8(stage ? stage : L"")); }

private:
    StageClock& m_Clock;
};

// Sets the cancel flag, as the progress dialog does when the user cancels, a while after the
// named stage begins, and tells how long the run then took to end its work.
class ScheduledCancel {
public:
    ScheduledCancel(const AreasOptions& options, StageClock& clock)
        : m_Stage(options.cancelStage), m_Delay(options.cancelDelayMs), m_Clock(clock)
    {
        if (!m_Stage.empty())
            m_Clock.SetBeginListener([this](const std::string& stage) { StageBegins(stage); });
    }
    ~ScheduledCancel()
    {
        WorkEnded();
        m_Clock.SetBeginListener({});
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }
    ScheduledCancel(const ScheduledCancel&) = delete;
    ScheduledCancel& operator=(const ScheduledCancel&) = delete;

    // The work of the run is over; reports the answer once.
    void WorkEnded()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stage.empty() || m_Reported)
            return;
        m_Reported = true;
        if (!m_Cancelled) {
            WriteToStandardError("The run ended before the cancel at \"" + m_Stage + "\".\n");
            return;
        }
        const double answer =
            std::chrono::duration<double, std::milli>(Clock::now() - m_CancelledAt).count();
        char line[256];
        std::snprintf(line, sizeof(line),
                      "Cancelled %.0f ms into \"%s\"; the run answered in %.1f ms (%.1f ms of "
                      "CPU).\n",
                      m_Delay, m_Stage.c_str(), answer, ProcessCpuMilliseconds() - m_CancelledCpu);
        WriteToStandardError(line);
    }

private:
    typedef std::chrono::steady_clock Clock;

    void StageBegins(const std::string& stage)
    {
        if (stage != m_Stage || m_Thread.joinable())
            return;
        m_Thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_Mutex);
            const auto due = Clock::now() + std::chrono::duration<double, std::milli>(m_Delay);
            if (m_Wake.wait_until(lock, due, [this] { return m_Stopping || m_Reported; }))
                return;
            g_CancelFlag = true;
            m_Cancelled = true;
            m_CancelledAt = Clock::now();
            m_CancelledCpu = ProcessCpuMilliseconds();
        });
    }

    const std::string m_Stage;
    const double m_Delay;
    StageClock& m_Clock;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    bool m_Cancelled = false;
    bool m_Reported = false;
    Clock::time_point m_CancelledAt;
    double m_CancelledCpu = 0.0;
};

std::unique_ptr<AcDbDatabase> ReadDrawing(const std::wstring& fileName, std::string& error)
{
    std::unique_ptr<AcDbDatabase> database(new AcDbDatabase(false, true));
    if (database->readDxfFile(fileName.c_str()) != Acad::eOk) {
        error = "cannot read the drawing " + PlvToUtf8(fileName) + ": " +
                PlvToUtf8(database->lastDxfError());
        return nullptr;
    }
    for (const std::wstring& message : database->readNotes())
        WriteToStandardError(PlvToUtf8(message) + "\n");
    for (const std::wstring& message : database->xrefMessages())
        WriteToStandardError(PlvToUtf8(message) + "\n");
    return database;
}

// The area objects as rows; the inside point goes back from the working plane's 2D
// coordinates, in which the pipeline found it, to the world.
void MeasureAreas(CDivData& run, std::vector<FoundAreaRow>& rows)
{
    const AcGeMatrix3d planeToWorld = PlaneToXYTransform(g_WorkPlane).inverse();
    int index = 0;
    for (CMrvClosedLoop& loop : run.m_FoundAreas) {
        FoundAreaRow row;
        row.index = ++index;
        row.area = loop.GetArea();
        row.perimeter = loop.GetPerimeter();
        const LoopPoint& inside = loop.GetInsidePoint();
        AcGePoint3d world(inside.x(), inside.y(), 0.0);
        world.transformBy(planeToWorld);
        row.x = world.x;
        row.y = world.y;
        rows.push_back(row);
    }
}

int RunStages(const AreasOptions& options, StageClock& clock, AreasSessionResult& result)
{
    ScheduledCancel cancel(options, clock);
    const std::wstring fileName = PlvFromUtf8(options.drawing);
    clock.Begin("read drawing");
    std::unique_ptr<AcDbDatabase> database = ReadDrawing(fileName, result.error);
    clock.End("read drawing");
    if (!database)
        return kAreasExitFailed;

    ToolEnvironment environment(database.get(), fileName, options);
    // Destroyed before the environment: the run context erases its temporary block from the
    // working database and frees the elements the areas refer to.
    std::unique_ptr<CDivData> run(new CDivData);

    clock.Begin("select");
    ads_name selection;
    const bool selected = acedSSGet(L"_X", nullptr, nullptr, nullptr, selection) == RTNORM;
    clock.End("select");
    if (!selected) {
        WriteToStandardError("The drawing has no objects in model space.\n");
        return kAreasExitDone;
    }
    ads_name_set(selection, run->m_WorkingSet);
    run->m_OwnerBlockId = database->modelSpaceId();

    clock.Begin("collect");
    CollectCurves(run.get(), run->m_WorkingSet, run->m_Curves);
    acedSSFree(run->m_WorkingSet);
    ads_name_clear(run->m_WorkingSet);
    g_RunState = run->m_Curves.empty() ? RUN_STATE_NOTHING_COLLECTED : RUN_STATE_CURVES_COLLECTED;
    clock.End("collect");

    clock.Begin("boundary pipeline");
    {
        PipelineStageTimer timer(clock);
        if (RunBoundaryPipeline(run.get()) == RESULT_OUT_OF_MEMORY) {
            result.error = "the run ran out of memory";
            return kAreasExitFailed;
        }
    }
    clock.End("boundary pipeline");

    cancel.WorkEnded();
    clock.Begin("measure");
    MeasureAreas(*run, result.areas);
    clock.End("measure");

    // A cancelled run left its elements and areas to the release thread: their freeing is
    // part of this stage.
    clock.Begin("free");
    run.reset();
    JoinReleaseThread();
    clock.End("free");
    return kAreasExitDone;
}

}  // namespace

int RunAreasSession(const AreasOptions& options, StageClock& clock, AreasSessionResult& result)
{
    result = AreasSessionResult();
    try {
        const int code = RunStages(options, clock, result);
        clock.EndAll();
        return code;
    } catch (const mrv_exception& e) {
        result.error = "the run stopped with code " + std::to_string(GetMrvCode(e));
    } catch (const std::exception& e) {
        result.error = std::string("the run failed: ") + e.what();
    } catch (...) {
        result.error = "the run failed";
    }
    JoinReleaseThread();
    clock.EndAll();
    result.areas.clear();
    return kAreasExitFailed;
}
