/*
 * Runs the interactive picking of areas, from saving the system variables to putting them back.
 * RunPickMode keeps a PickSession on the stack: Enter builds the area index, timer, windows and
 * hover monitor, Loop turns each point into a new fill or a selection, and the destructor cleans
 * up through End. OnPreviewTimer works beside it from g_CurrentRun, adjusting outline widths and
 * moving the focus while the prompt waits. Both sides meet in the run's data and the global cursor
 * flags, which Enter therefore resets before it starts the timer.
 */
#include "run/pickmode.h"

#include "run/areaindex.h"
#include "run/curvegeometry.h"
#include "run/divdata.h"
#include "run/fillcolors.h"
#include "run/hovermonitor.h"
#include "run/infodialog.h"
#include "run/layers.h"
#include "run/pickmessages.h"
#include "run/resultswindow.h"
#include "run/tablejig.h"
#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/guard.h"
#include "shell/settingsdata.h"

#include "database/dbdatabase.h"
#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "editor/docman.h"
#include "editor/inputpoints.h"
#include "editor/prompts.h"
#include "editor/sysvars.h"
#include "editor/transients.h"
#include "editor/views.h"
#include "engine/elementlist.h"
#include "windows/wndapi.h"

#include <boost/shared_ptr.hpp>

#include <limits>
#include <memory>
#include <string>

namespace {

const int kPickPromptTextId = 5;
const int kNoBoundaryTextId = 1420;
const int kTablePromptTextId = 300;

const UINT kPreviewTimerMs = 50;
const int kPickColorLow = 100;
const int kPickColorHigh = 255;
// The results dialog counts as under the cursor this far outside its frame.
const int kResultsMargin = 10;
const Adesk::UInt16 kShadeColor = 4;  // cyan
const double kShadeAlpha = 0.2;
const SHORT kKeyDownBit = static_cast<SHORT>(0x8000);

// Null until SetResultsWindowFactory is called. CreateResultsWindow then gives an empty pointer
// and the session runs without a results dialog.
ResultsWindowFactory g_ResultsWindowFactory = nullptr;

std::wstring Text(int id)
{
    return g_AppData ? g_AppData->GetText(id) : std::wstring();
}

bool IsKeyDown(int virtualKey)
{
    // The high bit of GetKeyState means down, the low bit only toggled. A released key that is
    // toggled on returns 1, and 1 masked with the high bit is 0, so it does not count as pressed.
    return (GetKeyState(virtualKey) & kKeyDownBit) != 0;
}

// Leaves value untouched on failure, so the caller's initial value stays in force.
bool ReadShortVar(const wchar_t* name, short& value)
{
    resbuf buffer{};
    if (acedGetVar(name, &buffer) != RTNORM)
        return false;
    value = buffer.resval.rint;
    return true;
}

void WriteShortVar(const wchar_t* name, short value)
{
    resbuf buffer{};
    // The type must be set along with the value, because acedSetVar reads the union by it.
    buffer.restype = RTSHORT;
    buffer.resval.rint = value;
    acedSetVar(name, &buffer);
}

AcDbDatabase* CurrentDatabase()
{
    AcApDocument* document = acDocManager->curDocument();
    return document ? document->database() : nullptr;
}

AcEdInputPointManager* InputPointManager()
{
    AcApDocument* document = acDocManager->curDocument();
    return document ? document->inputPointManager() : nullptr;
}

// Converts from the user coordinate system (code 1) to world coordinates (code 0). The fourth
// argument, 0, marks a point and not a displacement, so the origin counts too: with the user
// origin at (10,0,0) and unrotated axes, (2,3,0) becomes (12,3,0).
AcGePoint3d UserToWorld(const ads_point point)
{
    resbuf from{};
    from.restype = RTSHORT;
    from.resval.rint = 1;
    resbuf to{};
    to.restype = RTSHORT;
    to.resval.rint = 0;
    ads_point world = {point[0], point[1], point[2]};
    acedTrans(point, &from, &to, 0, world);
    return AcGePoint3d(world[0], world[1], world[2]);
}

// One pick mode: entering, the point loop, placing tables and, from the destructor, the end,
// which thus runs on every way out, an exception included.
class PickSession {
public:
    explicit PickSession(CDivData& run) : m_Run(run), m_Colors(kPickColorLow, kPickColorHigh) {}
    ~PickSession() { End(); }
    // A copy would run End a second time on the same run and free the shaded entities twice.
    PickSession(const PickSession&) = delete;
    PickSession& operator=(const PickSession&) = delete;

    void Enter();
    void Loop();

private:
    void SaveSystemVariables();
    void RestoreSystemVariables();
    void OpenWindows();
    void ShadeOuterLoops();
    void Pick(const AcGePoint3d& worldPoint);
    void PlaceTable(AcDbTable* table);
    void StartTimer();
    void StopTimer();
    void AddMonitor();
    void RemoveMonitor();
    void StoreDialogPlacement();
    void FreePendingTable();
    void End();

    CDivData& m_Run;
    CFillColorGenerator m_Colors;
    AreaRefs m_AreaRefs;
    // The results dialog and the monitor both get the address of this index, so it has to stay in
    // place as long as they work.
    AreaIndex m_AreaIndex;
    // Filled through the pointer handed to the results dialog; End moves the elements into the
    // run.
    ElementList m_MergeAreaList;
    boost::shared_ptr<ResultsWindow> m_Results;
    boost::shared_ptr<CInfoDialog> m_Info;
    std::unique_ptr<AsdkInputPointMonitor> m_Monitor;
    // True only while the manager has accepted the monitor, so RemoveMonitor never removes one
    // that was not added.
    bool m_MonitorAdded = false;
    bool m_VariablesSaved = false;
    // Set only if SNAPMODE was on; otherwise there is nothing to put back.
    bool m_SnapModeSaved = false;
    short m_SnapMode = 0;
    short m_OsMode = 0;
    // Starts as true, the value for which the restore writes nothing, in case no database was
    // there to read it from.
    bool m_FillMode = true;
    UINT_PTR m_TimerId = 0;
    bool m_Ended = false;
};

void PickSession::Enter()
{
    // Panning and the drawing's edge belong to the cursor of this run, not of the last one.
    g_PanActive = false;
    g_CursorOutsideDrawing = false;
    SaveSystemVariables();
    BuildAreaIndex(m_Run.m_FoundAreas, m_AreaRefs, m_AreaIndex);

    short viewport = 0;
    if (ReadShortVar(L"CVPORT", viewport))
        m_Run.m_Viewports.append(viewport);
    m_Run.m_PreviewWidth = ComputePreviewWidth();
    // NaN stands for no width applied yet, since it compares unequal to every number.
    m_Run.m_AppliedWidth = std::numeric_limits<double>::quiet_NaN();

    g_CursorOutsideResults = false;
    g_CursorInResults = false;
    StartTimer();
    m_Run.m_PreviewEntities.clear();
    m_Run.m_OutputLayerId.setNull();
    // Must come before OpenWindows, which copies this id into the dialog's handoff.
    ResolveOutputLayer(m_Run.m_OutputLayerId);

    OpenWindows();
    // Built after the windows because it takes their handles, which would still be null before.
    m_Monitor.reset(new AsdkInputPointMonitor(&m_Run, &m_AreaIndex, &m_AreaRefs, g_WorkPlane,
                                              g_ResultsDialogHwnd, g_InfoDialogHwnd));
    AddMonitor();
    ShadeOuterLoops();
}

void PickSession::SaveSystemVariables()
{
    short snapMode = 0;
    if (ReadShortVar(L"SNAPMODE", snapMode) && snapMode != 0) {
        m_SnapMode = snapMode;
        m_SnapModeSaved = true;
        WriteShortVar(L"SNAPMODE", 0);
    }
    ReadShortVar(L"OSMODE", m_OsMode);
    // Running object snaps would pull a picked point from inside an area onto nearby geometry, so
    // they are off for the session.
    WriteShortVar(L"OSMODE", 0);
    if (AcDbDatabase* db = CurrentDatabase()) {
        m_FillMode = db->fillmode();
        // With fill mode off, solid hatches would not be shown filled.
        db->setFillmode(true);
    }
    m_VariablesSaved = true;
}

void PickSession::RestoreSystemVariables()
{
    if (!m_VariablesSaved)
        return;
    // Cleared first, so a second call changes nothing.
    m_VariablesSaved = false;
    WriteShortVar(L"OSMODE", m_OsMode);
    if (m_SnapModeSaved)
        WriteShortVar(L"SNAPMODE", m_SnapMode);
    if (!m_FillMode)
        if (AcDbDatabase* db = CurrentDatabase())
            db->setFillmode(false);
}

void PickSession::OpenWindows()
{
    m_Results = CreateResultsWindow();
    if (m_Results) {
        ResultsHandoff handoff;
        handoff.workPlane = g_WorkPlane;
        handoff.targetBlockId = m_Run.m_OwnerBlockId;
        handoff.outputLayerId = m_Run.m_OutputLayerId;
        // From here on the handoff carries addresses of the session's and the run's own
        // containers, so the dialog and the session see each other's changes.
        handoff.viewports = &m_Run.m_Viewports;
        handoff.areaIndex = &m_AreaIndex;
        handoff.foundAreas = &m_Run.m_FoundAreas;
        handoff.areaRefs = &m_AreaRefs;
        handoff.mergeElements = &m_MergeAreaList;
        if (!m_Results->Open(handoff))
            m_Results.reset();
    }
    m_Info.reset(new CInfoDialog());
    // If Create fails, m_Info stays set but has no window, which is why later uses ask IsWindow as
    // well.
    if (m_Info->Create(adsw_acadMainWnd()))
        m_Info->ShowWindow(SW_SHOWNORMAL);
}

void PickSession::ShadeOuterLoops()
{
    for (CMrvClosedLoop& loop : m_Run.m_OuterLoops) {
        EntityList hatches;
        loop.CreateEntities(OUTPUT_HATCH, hatches);
        // The run's list takes the entities over before anything is drawn, so End also frees those
        // that turn out not to be hatches.
        m_Run.m_ShadedEntities.splice(m_Run.m_ShadedEntities.end(), hatches);
    }
    for (AcDbEntity* entity : m_Run.m_ShadedEntities) {
        AcDbHatch* hatch = AcDbHatch::cast(entity);
        if (!hatch)
            continue;
        hatch->setNormal(AcGeVector3d::kZAxis);
        hatch->setColorIndex(kShadeColor, true);
        hatch->setVisibility(AcDb::kVisible, true);
        AcCmTransparency transparency;
        transparency.setAlphaPercent(kShadeAlpha);
        hatch->setTransparency(transparency, true);
        MovePlaneEntityToWorkPlane(hatch);
        // Added last, when normal, colour and position are final, so the transient needs no later
        // update.
        acgiGetTransientManager()->addTransient(hatch, kAcGiMain, 0, m_Run.m_Viewports);
    }
}

void PickSession::Loop()
{
    for (;;) {
        ads_point picked = {0.0, 0.0, 0.0};
        const int status = acedGetPoint(nullptr, Text(kPickPromptTextId).c_str(), picked);
        if (status == RTNORM) {
            Pick(UserToWorld(picked));
            continue;
        }
        AcDbTable* pending = m_Results ? m_Results->PendingTable() : nullptr;
        // A cancelled prompt has two meanings. With a pending table the loop places it and prompts
        // again; without one the mode ends. Any other status that is not a point ends the mode
        // too, and a table still pending is then freed by End.
        if (status == RTCAN && pending) {
            PlaceTable(pending);
            continue;
        }
        return;
    }
}

void PickSession::Pick(const AcGePoint3d& worldPoint)
{
    // The point itself decides, not where the cursor last hovered: a typed point has no hover.
    const ClosedLoopList::iterator area = m_Monitor->AreaAtWorldPoint(worldPoint);
    if (area == m_Run.m_FoundAreas.end()) {
        acutPrintf(L"\n%s\n", Text(kNoBoundaryTextId).c_str());
        return;
    }
    // An area is filled once. The first pick inside it adds it to the results and marks it filled;
    // a second pick takes this branch and only selects its entry.
    if (area->IsFilled()) {
        g_ResultsMessageData = area->GetId();
        PostPickMessage(g_ResultsDialogHwnd, WM_RESULTS_SELECTAREA, IsKeyDown(VK_CONTROL) ? 1 : 0);
        return;
    }
    const AcCmColor color = m_Colors.Next();
    // The fill is added directly, before the message is posted, because a posted message is
    // handled only later, when the message loop runs.
    if (m_Results)
        m_Results->AddAreaFill(color, area);
    g_ResultsMessageData = area;
    PostPickMessage(g_ResultsDialogHwnd, WM_RESULTS_ADDAREA);
    area->SetFilled(true);
}

// Called only with a table that m_Results has just supplied, so m_Results is not tested here.
// Timer, info window and monitor are stopped for the drag, so that neither hover previews nor
// focus changes disturb it, and are started again afterwards in every outcome.
void PickSession::PlaceTable(AcDbTable* table)
{
    StopTimer();
    PostPickMessage(g_InfoDialogHwnd, WM_INFO_HIDE);
    RemoveMonitor();

    std::unique_ptr<CMrvTableJig> jig(new CMrvTableJig(table));
    jig->setDispPrompt(L"%s", Text(kTablePromptTextId).c_str());
    const AcEdJig::DragStatus status = jig->drag();
    // The id is the one the append gave this table, never whatever entity came last.
    const AcDbObjectId tableId = status == AcEdJig::kNormal ? jig->append() : AcDbObjectId();
    // A placed table belongs to the drawing and only its id is kept. After a cancelled drag or a
    // failed append the table belongs to no one and is deleted.
    if (tableId.isValid())
        m_Results->AddTableId(tableId);
    else
        delete table;
    jig.reset();

    AddMonitor();
    // Loop asks for a pending table at the next cancel, so the dialog has to let go of this one,
    // placed or deleted.
    m_Results->ReleasePendingTable();
    m_Results->ShowAfterTable();
    if (m_Info && m_Info->IsWindow())
        m_Info->ShowWindow(SW_SHOWNORMAL);
    StartTimer();
}

void PickSession::StartTimer()
{
    m_TimerId = SetTimer(adsw_acadMainWnd(), PREVIEW_TIMER_ID, kPreviewTimerMs, OnPreviewTimer);
}

void PickSession::StopTimer()
{
    // A timer set on a window is identified by the window and PREVIEW_TIMER_ID; m_TimerId only
    // tells whether one was started.
    if (m_TimerId != 0)
        KillTimer(adsw_acadMainWnd(), PREVIEW_TIMER_ID);
    m_TimerId = 0;
}

void PickSession::AddMonitor()
{
    AcEdInputPointManager* manager = InputPointManager();
    // The manager gets a bare pointer while the session keeps ownership, so the monitor must be
    // removed before it is destroyed.
    m_MonitorAdded = manager && manager->addPointMonitor(m_Monitor.get()) == Acad::eOk;
}

void PickSession::RemoveMonitor()
{
    if (!m_MonitorAdded)
        return;
    if (AcEdInputPointManager* manager = InputPointManager())
        manager->removePointMonitor(m_Monitor.get());
    m_MonitorAdded = false;
}

// Needs the dialog's window, so End calls it before Destroy. Without settings only the rectangle
// is skipped; the column widths are stored either way.
void PickSession::StoreDialogPlacement()
{
    if (!m_Results)
        return;
    RECT rect{};
    // Stored as left, top, width and height: edges 100, 50, 500, 350 become 100, 50, 400, 300.
    if (g_Settings && m_Results->GetWindowRect(rect))
        g_Settings->m_DialogRect = {rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top};
    std::deque<int> widths;
    m_Results->GetColumnWidths(widths);
    StoreColumnWidths(widths);
}

void PickSession::FreePendingTable()
{
    if (!m_Results)
        return;
    // A table made but never placed is in no drawing; nobody else would free it.
    if (AcDbTable* pending = m_Results->PendingTable()) {
        m_Results->ReleasePendingTable();
        delete pending;
    }
}

void PickSession::End()
{
    if (m_Ended)
        return;
    m_Ended = true;
    // Every step runs whatever happened in the one before: the drawing, the windows and the
    // system variables must be put back, and nothing may leave the destructor.
    GuardTop(L"Pick mode: stopping the timer and the preview", [this] {
        StopTimer();
        ClearHoverPreview(&m_Run);
        RemoveMonitor();
    });
    GuardTop(L"Pick mode: storing the results dialog's placement",
             [this] { StoreDialogPlacement(); });
    GuardTop(L"Pick mode: freeing a pending table", [this] { FreePendingTable(); });
    // Comes after the two steps that still ask the dialog for its placement and its pending table.
    GuardTop(L"Pick mode: destroying the windows", [this] {
        if (m_Results)
            m_Results->Destroy();
        if (m_Info && m_Info->IsWindow())
            m_Info->DestroyWindow();
        SetFocus(adsw_acadMainWnd());
    });
    GuardTop(L"Pick mode: removing the shading", [this] {
        for (AcDbEntity* entity : m_Run.m_ShadedEntities) {
            if (!entity)
                continue;
            // Taken off the screen before it is deleted, as the transient manager would otherwise
            // keep drawing a freed entity.
            acgiGetTransientManager()->eraseTransient(entity, m_Run.m_Viewports);
            delete entity;
        }
        m_Run.m_ShadedEntities.clear();
    });
    GuardTop(L"Pick mode: restoring the system variables", [this] { RestoreSystemVariables(); });
    GuardTop(L"Pick mode: releasing the windows and the index", [this] {
        m_AreaIndex.clear();
        m_AreaRefs.clear();
        m_Info.reset();
        m_Results.reset();
        m_Monitor.reset();
        // Merged areas built from these elements stay in the found-area list until the run
        // context is destroyed; its element list frees them after the areas.
        m_Run.m_MainElements.splice(m_Run.m_MainElements.end(), m_MergeAreaList);
    });
}

}  // namespace

void SetResultsWindowFactory(ResultsWindowFactory factory)
{
    g_ResultsWindowFactory = factory;
}

boost::shared_ptr<ResultsWindow> CreateResultsWindow()
{
    return g_ResultsWindowFactory ? g_ResultsWindowFactory() : boost::shared_ptr<ResultsWindow>();
}

int CDivData::RunPickMode()
{
    PickSession session(*this);
    session.Enter();
    session.Loop();
    return RESULT_DONE;
}

namespace {

void PreviewTick()
{
    CDivData* run = g_CurrentRun;
    if (!run)
        return;
    const double width = ComputePreviewWidth();
    run->m_PreviewWidth = width;
    // Redrawing is limited to ticks on which the width really changed, for example after a zoom.
    if (IsPreviewWidthChanged(width, run->m_AppliedWidth)) {
        for (AcDbEntity* entity : run->m_PreviewEntities) {
            AcDbPolyline* outline = AcDbPolyline::cast(entity);
            double current = 0.0;
            // The hairline keeps its zero width.
            if (!outline || outline->getConstantWidth(current) != Acad::eOk || current == 0.0)
                continue;
            outline->setConstantWidth(width);
            acgiGetTransientManager()->updateTransient(outline, run->m_Viewports);
        }
        // Recorded after the loop, so an exception in it leaves the old value and the next tick
        // tries again.
        run->m_AppliedWidth = width;
    }

    POINT cursor{};
    GetCursorPos(&cursor);
    RECT results{};
    const bool haveResults = g_ResultsDialogHwnd && GetWindowRect(g_ResultsDialogHwnd, &results);
    // Widens the frame on all sides: 200 to 500 becomes 190 to 510. Without a dialog the zeroed
    // rectangle becomes -10 to 10, which could contain the cursor, so haveResults is tested first.
    InflateRect(&results, kResultsMargin, kResultsMargin);
    if (haveResults && PtInRect(&results, cursor)) {
        // Focus moves once per entry, and only while the host is in front, so another program in
        // use does not lose it.
        if (GetForegroundWindow() == adsw_acadMainWnd() && !g_CursorInResults) {
            SetFocus(g_ResultsDialogHwnd);
            ClearHoverPreview(run);
            g_CursorOutsideResults = false;
            g_CursorInResults = true;
            PostPickMessage(g_InfoDialogHwnd, WM_INFO_HIDE);
            PostPickMessage(g_ResultsDialogHwnd, WM_RESULTS_CURSORENTER);
        }
        // Over the dialog the middle button is not looked at, so panning starts only outside it.
        return;
    }
    // Runs once per exit. Enter clears both flags, so the first tick outside the dialog also comes
    // here and gives the drawing the focus.
    if (!g_CursorOutsideResults) {
        SetFocus(adsw_acadDocWnd());
        g_CursorOutsideResults = true;
        g_CursorInResults = false;
        PostPickMessage(g_InfoDialogHwnd, WM_INFO_SHOW);
        PostPickMessage(g_ResultsDialogHwnd, WM_RESULTS_CURSORLEAVE);
    }
    if (g_CursorOutsideDrawing)
        return;
    const bool middleDown = IsKeyDown(VK_MBUTTON);
    // Comparing the button with g_InfoVisible picks out the changes: pressed while the window is
    // shown hides it, released while it is hidden shows it, and the other two combinations post
    // nothing.
    if (middleDown && g_InfoVisible) {
        g_PanActive = true;
        PostPickMessage(g_InfoDialogHwnd, WM_INFO_HIDE);
    } else if (!middleDown && !g_InfoVisible) {
        g_PanActive = false;
        PostPickMessage(g_InfoDialogHwnd, WM_INFO_SHOW);
    }
}

}  // namespace

void CALLBACK OnPreviewTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // The host's message loop calls the timer: nothing may leave it.
    GuardTop(L"Preview timer", [] { PreviewTick(); });
}
