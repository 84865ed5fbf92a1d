// The modeless results dialog of the pick mode: the area list with every picked area's index,
// area and perimeter, the totals of all and of the selected areas, a status line with the
// number of listed areas, and the menu of the commands that act on the list and write into the
// drawing. It lives on the host's main thread; the pick mode creates it, hands it the run's data,
// posts it the WM_RESULTS_* messages and destroys it when its point prompt ends.
#pragma once

#include "dialogs/areafills.h"
#include "dialogs/arealistdata.h"
#include "dialogs/insertedobjects.h"
#include "dialogs/labels.h"
#include "dialogs/reportlistdata.h"
#include "dialogs/resultscommands.h"
#include "dialogs/resultrows.h"
#include "dialogs/viewcapture.h"
#include "run/pickmessages.h"
#include "run/resultswindow.h"

#include "database/dbsymtb.h"
#include "windows/atlwnd.h"
#include "windows/sysinfo.h"
#include "windows/win.h"
#include "windows/wtlwnd.h"

#include <deque>
#include <set>

class CCulcDialog : public CDialogImpl<CCulcDialog>,
                    public CDialogResize<CCulcDialog>,
                    public CUpdateUI<CCulcDialog>,
                    public CMessageFilter,
                    public CIdleHandler,
                    public ResultsWindow {
public:
    enum { IDD = IDD_RESULTS };
    // Runs while the cursor is over the dialog: command states and the selection's highlight.
    static const UINT_PTR UPDATE_UI_TIMER_ID = 1;
    static const UINT kUpdateUIPeriodMs = 50;
    // The pause after a command that wrote into the drawing, before the dialog shows again.
    static const DWORD kRedrawPauseMs = 200;

    // Registers the lists' window classes, captures the current view, becomes g_ResultsDialog.
    CCulcDialog();
    // Destroys the window when it still exists; clears g_ResultsDialog.
    ~CCulcDialog() override;
    CCulcDialog(const CCulcDialog&) = delete;
    CCulcDialog& operator=(const CCulcDialog&) = delete;

    // ---- what the pick mode asks of the dialog ----

    bool Open(const ResultsHandoff& handoff) override;
    // Builds and shows the fill of a newly picked area (its highlight waits for a selection).
    void AddAreaFill(const AcCmColor& color, ClosedLoopList::iterator area) override;
    AcDbTable* PendingTable() const override { return m_PendingTable; }
    void ReleasePendingTable() override { m_PendingTable = nullptr; }
    void AddTableId(const AcDbObjectId& tableId) override { m_TableIds.push_back(tableId); }
    void ShowAfterTable() override;
    bool GetWindowRect(RECT& rect) const override;
    void GetColumnWidths(std::deque<int>& widths) override;
    void Destroy() override;

    BEGIN_MSG_MAP(CCulcDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_RESULTS_ADDAREA, OnAddArea)
    MESSAGE_HANDLER(WM_RESULTS_SELECTAREA, OnSelectArea)
    MESSAGE_HANDLER(WM_RESULTS_CURSORENTER, OnCursorEnter)
    MESSAGE_HANDLER(WM_RESULTS_CURSORLEAVE, OnCursorLeave)
    MESSAGE_HANDLER(WM_RESULTS_SELECTITEM, OnSelectItem)
    MESSAGE_HANDLER(WM_TIMER, OnUpdateUITimer)
    COMMAND_ID_HANDLER(ID_SELECT_ALL, OnSelectAll)
    COMMAND_ID_HANDLER(ID_REMOVE_FROM_LIST, OnRemoveFromList)
    COMMAND_ID_HANDLER(ID_REBUILD_INDEXES, OnRebuildIndexes)
    COMMAND_ID_HANDLER(ID_INSERT_BOUNDARIES, OnInsertBoundaries)
    COMMAND_ID_HANDLER(ID_REMOVE_INSERTED, OnRemoveInserted)
    COMMAND_ID_HANDLER(ID_ADD_ALL_TO_LIST, OnAddAllToList)
    COMMAND_ID_HANDLER(ID_MERGE_SELECTED, OnMergeSelected)
    COMMAND_ID_HANDLER(ID_EXPORT_CLIPBOARD, OnExportClipboard)
    COMMAND_ID_HANDLER(ID_EXPORT_TXT, OnExportTxt)
    COMMAND_ID_HANDLER(ID_EXPORT_CSV, OnExportCsv)
    COMMAND_ID_HANDLER(ID_MARK_INDEXES, OnMark)
    COMMAND_ID_HANDLER(ID_MARK_AREAS, OnMark)
    COMMAND_ID_HANDLER(ID_MARK_PERIMETERS, OnMark)
    COMMAND_ID_HANDLER(ID_MARK_INDEXES_AREAS, OnMark)
    COMMAND_ID_HANDLER(ID_MARK_INDEXES_PERIMETERS, OnMark)
    COMMAND_ID_HANDLER(ID_MARK_ALL, OnMark)
    COMMAND_ID_HANDLER(ID_INSERT_TABLE, OnInsertTable)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    CHAIN_MSG_MAP(CUpdateUI<CCulcDialog>)
    CHAIN_MSG_MAP(CDialogResize<CCulcDialog>)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    // Every command but "Add all to the list", which is always enabled, follows the list.
    BEGIN_UPDATE_UI_MAP(CCulcDialog)
    UPDATE_ELEMENT(ID_SELECT_ALL, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_REMOVE_FROM_LIST, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_MERGE_SELECTED, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_REBUILD_INDEXES, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_EXPORT_CLIPBOARD, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_EXPORT_TXT, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_EXPORT_CSV, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_MARK_INDEXES, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_MARK_AREAS, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_MARK_PERIMETERS, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_MARK_INDEXES_AREAS, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_MARK_INDEXES_PERIMETERS, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_MARK_ALL, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_INSERT_TABLE, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_INSERT_BOUNDARIES, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_REMOVE_INSERTED, UPDUI_MENUPOPUP)
    END_UPDATE_UI_MAP()

    BEGIN_DLGRESIZE_MAP(CCulcDialog)
    DLGRESIZE_CONTROL(IDC_AREA_LIST, DLSZ_SIZE_X | DLSZ_SIZE_Y)
    DLGRESIZE_CONTROL(IDC_SUMMARY_LABEL, DLSZ_SIZE_X | DLSZ_MOVE_Y)
    DLGRESIZE_CONTROL(IDC_TOTALS_LIST, DLSZ_SIZE_X | DLSZ_MOVE_Y)
    DLGRESIZE_CONTROL(IDC_STATUS_BAR, DLSZ_SIZE_X | DLSZ_MOVE_Y)
    END_DLGRESIZE_MAP()

    // The accelerators, for commands that are enabled, then the dialog keys.
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnIdle() override { return FALSE; }

    // ---- the dialog's own services ----

    // "3 objects added to the list".
    void UpdateStatusText();
    // The "Total:" row: the unscaled sums of all listed areas.
    void UpdateTotalRow();
    // The "Selected:" row: the unscaled sums of the given areas.
    void UpdateSelectedRow(const AreaRefDeque& areas);
    void UIEnableCommand(bool enable, int command);
    // Shows the highlight of exactly the selected areas and refreshes the "Selected:" row when
    // the selection changed since the last pass; the number of selected areas.
    int HighlightSelection();

    void RegisterInsertedObject(int areaId, const AcDbObjectId& id, InsertKind kind);
    // With `all` false only the labels; with `all` true labels, boundaries and tables. 100.
    int RemoveInsertedObjects(bool all);
    // Numbers the records from the settings' start value in the order shown.
    void RebuildIndexes();
    // Writes the boundaries of every listed area into the drawing. 0.
    int InsertBoundaries();
    // The rows of the listed areas in the order shown, then the total row.
    RowTable CollectRows();
    // Lists every found area that is not listed, sorts the list by area, largest first, and
    // numbers it from the settings' start value.
    void AddAllToList();
    // Merges the selected areas behind the progress dialog; their union replaces them in the
    // list, selected. A cancel or a merge that made nothing changes nothing.
    void MergeSelected();
    // Replaces the labels inserted before by one label of the mode for every listed area. 100.
    int InsertMarkings(MarkingMode mode);
    // Builds the table of the rows as the pending table and ends the point prompt, so that the
    // pick mode lets the user place it. 0.
    int InsertTable();

    // ---- members (the pointers are the pick mode's, borrowed) ----

    CAreaFills m_FillMap;
    AcGePlane m_WorkPlane;
    AcArray<int>* m_Viewports = nullptr;
    AreaIndex* m_AreaIndex = nullptr;
    ClosedLoopList* m_FoundAreas = nullptr;
    AreaRefs* m_AreaRefs = nullptr;
    ElementList* m_MergeElements = nullptr;
    HWND m_SummaryLabel = nullptr;
    AcDbViewTableRecord m_SavedView;
    AcDbObjectId m_TargetBlockId;
    AcDbObjectId m_OutputLayerId;
    AcDbTable* m_PendingTable = nullptr;
    std::deque<AcDbObjectId> m_TableIds;
    InsertedObjectsMap m_InsertedObjects;
    CListAreaData m_AreaList;
    CListReportData m_TotalsList;
    CMultiPaneStatusBarCtrl m_StatusBar;
    HACCEL m_Accelerators = nullptr;
    std::set<int> m_HighlightedIds;
    HMENU m_Menu = nullptr;
    // The merge's inputs (the selected areas) and the area objects its pass made.
    LoopPositionDeque m_MergeInputs;
    ClosedLoopList m_MergedAreas;

private:
    LRESULT OnInitDialog(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnAddArea(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSelectArea(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCursorEnter(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCursorLeave(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSelectItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnUpdateUITimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSelectAll(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnRemoveFromList(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnRebuildIndexes(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnInsertBoundaries(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnRemoveInserted(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnCancel(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnAddAllToList(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnMergeSelected(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnExportClipboard(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnExportTxt(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnExportCsv(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnMark(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnInsertTable(WORD code, WORD id, HWND control, BOOL& handled);

    void LoadMenuAndAccelerators();
    void PlaceWindow();
    void SetUpLists();
    // The enabling rules of the commands for the list as it is, with `selected` areas selected.
    void ApplyCommandStates(int selected);
    // Sends the cancel that ends the pick mode's point prompt.
    void EndPointPrompt();
    // Hides the dialog, runs the command's work on the drawing, re-applies the view when asked,
    // waits until the drawing is redrawn and shows the dialog again.
    template <class Work>
    void WriteToDrawing(bool restoreView, Work work);

    HICON m_BigIcon = nullptr;
    HICON m_SmallIcon = nullptr;
};

// The live results dialog; null when there is none.
extern CCulcDialog* g_ResultsDialog;

template <class Work>
void CCulcDialog::WriteToDrawing(bool restoreView, Work work)
{
    ShowWindow(SW_HIDE);
    work();
    if (restoreView)
        RestoreView(m_SavedView);
    Sleep(kRedrawPauseMs);
    ShowWindow(SW_SHOWNORMAL);
}
