#include "bench/areassession.h"

#include "run/boundarypipeline.h"
#include "run/collection.h"
#include "run/curvegeometry.h"
#include "run/divdata.h"
#include "run/runflags.h"
#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

#include "database/acdb.h"
#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/selection.h"
#include "runtime/rxdynlinker.h"
#include "runtime/wformat.h"

#include <cstdio>
#include <exception>
#include <memory>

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

std::unique_ptr<AcDbDatabase> ReadDrawing(const std::wstring& fileName, std::string& error)
{
    std::unique_ptr<AcDbDatabase> database(new AcDbDatabase(false, true));
    if (database->readDxfFile(fileName.c_str()) != Acad::eOk) {
        error = "cannot read the drawing " + PlvToUtf8(fileName) + ": " +
                PlvToUtf8(database->lastDxfError());
        return nullptr;
    }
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
        RunBoundaryPipeline(run.get());
    }
    clock.End("boundary pipeline");

    clock.Begin("measure");
    MeasureAreas(*run, result.areas);
    clock.End("measure");

    clock.Begin("free");
    run.reset();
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
    clock.EndAll();
    result.areas.clear();
    return kAreasExitFailed;
}
