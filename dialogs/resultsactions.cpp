// The results dialog's commands that change which areas are listed (add all, merge), hand the
// list on (clipboard, text and CSV files) and write labels and the table into the drawing.
#include "dialogs/resultsdialog.h"

#include "dialogs/areamerge.h"
#include "dialogs/resultstable.h"
#include "dialogs/rowexports.h"
#include "dialogs/viewcapture.h"
#include "run/curvegeometry.h"
#include "run/datadialog.h"
#include "run/fillcolors.h"
#include "run/progressworkers.h"
#include "run/runflags.h"
#include "run/workingdatabase.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

#include "database/dbtable.h"
#include "database/dbtext.h"
#include "editor/docman.h"
#include "windows/sysinfo.h"

namespace {

// Fills of areas that "Add all" and a merge list: components from 60 to 255.
const int kFillColorLow = 60;
const int kFillColorHigh = 255;
// The pause after the progress dialog of a merge, before the list changes.
const DWORD kAfterMergePauseMs = 150;
const int kAreaColumn = 1;

const struct {
    int command;
    MarkingMode mode;
} kMarkCommands[] = {
    {ID_MARK_INDEXES, MARK_INDEX},
    {ID_MARK_AREAS, MARK_AREA},
    {ID_MARK_PERIMETERS, MARK_PERIMETER},
    {ID_MARK_INDEXES_AREAS, MARK_INDEX_AREA},
    {ID_MARK_INDEXES_PERIMETERS, MARK_INDEX_PERIMETER},
    {ID_MARK_ALL, MARK_ALL},
};

const CSettingsData& Settings()
{
    static const CSettingsData defaults;
    return g_Settings ? *g_Settings : defaults;
}

// Installs the merge as the progress dialog's mode-150 worker for as long as it lives.
class MergeWorkerScope {
public:
    explicit MergeWorkerScope(MergeWork work)
    {
        ProgressWorkers workers = GetProgressWorkers();
        workers.merge = std::move(work);
        SetProgressWorkers(workers);
    }
    ~MergeWorkerScope()
    {
        ProgressWorkers workers = GetProgressWorkers();
        workers.merge = MergeWork();
        SetProgressWorkers(workers);
    }
    MergeWorkerScope(const MergeWorkerScope&) = delete;
    MergeWorkerScope& operator=(const MergeWorkerScope&) = delete;
};

}  // namespace

RowTable CCulcDialog::CollectRows()
{
    std::deque<ResultRow> rows;
    for (int item = 0; item < m_AreaList.GetItemCount(); ++item)
        rows.push_back(ResultRow{m_AreaList.GetItemText(item, 0), m_AreaList.GetItemText(item, 1),
                                 m_AreaList.GetItemText(item, 2)});
    return MakeRowTable(std::move(rows),
                        MakeTotalRow(m_AreaList.SumAreas(), m_AreaList.SumPerimeters()));
}

void CCulcDialog::AddAllToList()
{
    if (!m_AreaIndex || !m_AreaRefs)
        return;
    CFillColorGenerator colors(kFillColorLow, kFillColorHigh);
    m_AreaList.ClearSelection();
    ViewRefreshCounter refresh(m_SavedView);
    for (ClosedLoopList::iterator area : UnlistedIndexedAreas(*m_AreaIndex, *m_AreaRefs)) {
        area->SetFilled(true);
        AddAreaFill(colors.Next(), area);
        m_AreaList.AddItem(AreaListItem{g_IndexCounter++, area});
        refresh.Step();
    }
    // The header keeps showing the order the user chose last.
    m_AreaList.SortItems(kAreaColumn, false);
    RebuildIndexes();
    m_AreaList.Invalidate(FALSE);
    refresh.Finish();
    UpdateTotalRow();
    UpdateStatusText();
}

void CCulcDialog::MergeSelected()
{
    if (!m_AreaIndex || !m_AreaRefs || !m_FoundAreas || !m_MergeElements)
        return;
    g_CancelFlag = false;
    m_MergeInputs.clear();
    m_MergedAreas.clear();
    AreaRefDeque selected;
    m_AreaList.GetSelectedAreas(selected);
    m_MergeInputs.assign(selected.begin(), selected.end());
    {
        MergeWorkerScope worker(
            [this] { MergeSelectedAreas(m_MergeInputs, m_MergedAreas, *m_MergeElements); });
        CDataDialog progress(PROGRESS_MODE_MERGE);
        if (progress.DoModal(GetActiveWindow()) == PROGRESS_CANCELLED)
            return;
    }
    Sleep(kAfterMergePauseMs);
    const std::deque<ClosedLoopList::iterator> made =
        AdoptMergedAreas(m_MergeInputs, m_MergedAreas, *m_FoundAreas, *m_AreaRefs, *m_AreaIndex);
    if (made.empty())
        return;

    std::deque<int> removed;
    m_AreaList.RemoveAreas(AreaRefDeque(m_MergeInputs.begin(), m_MergeInputs.end()), removed);
    ViewRefreshCounter refresh(m_SavedView);
    for (int id : removed)
        if (m_FillMap.HideFill(id))
            refresh.Step();
    CFillColorGenerator colors(kFillColorLow, kFillColorHigh);
    for (ClosedLoopList::iterator area : made) {
        if (area->IsFilled())
            continue;
        area->SetFilled(true);
        AddAreaFill(colors.Next(), area);
        m_AreaList.AddItem(AreaListItem{g_IndexCounter++, area});
        // Handled after the command: each toggles one new record into the empty selection.
        PostMessage(WM_RESULTS_SELECTITEM, static_cast<WPARAM>(m_AreaList.GetItemCount() - 1), 0);
        refresh.Step();
    }
    refresh.Finish();
    UpdateTotalRow();
    UpdateStatusText();
    // The progress dialog took the cursor off the dialog and its timer with it: one pass after
    // the selections above shows the new areas' highlight and the "Selected:" row at once.
    PostMessage(WM_TIMER, UPDATE_UI_TIMER_ID, 0);
    // The next header click sorts the new order instead of reversing it.
    m_AreaList.m_SortColumn = -1;
    m_MergeInputs.clear();
}

int CCulcDialog::InsertMarkings(MarkingMode mode)
{
    WriteToDrawing(true, [this, mode] {
        AcDbDatabase* database = WorkingDatabase();
        const AcDbObjectId style = database ? database->textstyle() : AcDbObjectId();
        const double height = LabelHeight(Settings());
        RemoveInsertedObjects(false);
        for (int item = 0; item < m_AreaList.GetItemCount(); ++item) {
            const ClosedLoopList::iterator area = m_AreaList.m_Items[item].m_Loop;
            const LabelTexts texts =
                MakeLabelTexts(m_AreaList.GetItemText(item, 0), *area, Settings());
            std::unique_ptr<AcDbEntity> label =
                MakeLabel(mode, texts, LabelPoint(*area), style, height);
            label->setLayer(m_OutputLayerId, true, false);
            AlignEntityToPlane(label.get(), m_WorkPlane);
            // A label reads along the drawing's X axis whatever the plane turned it by.
            if (AcDbText* text = AcDbText::cast(label.get()))
                text->setRotation(0.0);
            else if (AcDbMText* mtext = AcDbMText::cast(label.get()))
                mtext->setRotation(0.0);
            const AcDbObjectId id = AppendEntityToBlock(m_TargetBlockId, std::move(label));
            RegisterInsertedObject(area->GetId(), id, INSERTED_LABEL);
        }
    });
    return 100;
}

int CCulcDialog::InsertTable()
{
    // A table built before and never placed gives way to the new one.
    delete m_PendingTable;
    m_PendingTable =
        BuildResultsTable(CollectRows(), Settings(), WorkingDatabase(), m_OutputLayerId).release();
    ShowWindow(SW_HIDE);
    EndPointPrompt();
    return 0;
}

LRESULT CCulcDialog::OnAddAllToList(WORD, WORD, HWND, BOOL&)
{
    AddAllToList();
    return 0;
}

LRESULT CCulcDialog::OnMergeSelected(WORD, WORD, HWND, BOOL&)
{
    MergeSelected();
    return 0;
}

LRESULT CCulcDialog::OnExportClipboard(WORD, WORD, HWND, BOOL&)
{
    ExportRowsToClipboard(CollectRows(), adsw_acadMainWnd());
    return 0;
}

LRESULT CCulcDialog::OnExportTxt(WORD, WORD, HWND, BOOL&)
{
    ExportRowsToFile(CollectRows(), EXPORT_TXT, adsw_acadMainWnd());
    return 0;
}

LRESULT CCulcDialog::OnExportCsv(WORD, WORD, HWND, BOOL&)
{
    ExportRowsToFile(CollectRows(), EXPORT_CSV, adsw_acadMainWnd());
    return 0;
}

LRESULT CCulcDialog::OnMark(WORD, WORD id, HWND, BOOL&)
{
    for (const auto& command : kMarkCommands)
        if (command.command == id)
            InsertMarkings(command.mode);
    return 0;
}

LRESULT CCulcDialog::OnInsertTable(WORD, WORD, HWND, BOOL&)
{
    return InsertTable();
}
