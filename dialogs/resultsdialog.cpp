/*
 * Builds a modeless dialog over a list of areas and keeps the list, the totals rows, the status
 * text and the fills in the drawing in step. Area messages arrive with their payload in
 * g_ResultsMessageData, change the list and then refresh what depends on it. Selection flows the
 * other way: a timer that runs while the cursor is over the dialog compares the selected ids with
 * m_HighlightedIds and redraws only on a difference. Refreshes work from m_SavedView, so it is
 * captured again wherever the user may have moved the view. Open must precede the messages, and
 * OnDestroy undoes what OnInitDialog registered.
 */
#include "dialogs/resultsdialog.h"

#include "dialogs/boundaries.h"
#include "dialogs/viewcapture.h"
#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/settingsdata.h"

#include "database/dbtable.h"
#include "editor/docman.h"
#include "editor/winmsgfilter.h"
#include "windows/debugout.h"
#include "windows/menuapi.h"
#include "windows/resimage.h"

#include <boost/any.hpp>

#include <numeric>
#include <vector>

// Set by the constructor and cleared by the destructor; the message filter, a plain function
// without a context argument, finds the dialog through it.
CCulcDialog* g_ResultsDialog = nullptr;

namespace {

const int kCaptionTextId = 1040;
const int kSummaryTextId = 12310;
const int kTotalRowTextId = 12350;
const int kSelectedRowTextId = 12355;
const int kStatusTextId = 12390;
// The remembered widths are therefore six numbers: three for the area list, then three for the
// totals list.
const int kColumnsPerList = 3;

// The texts of the menu's popups, by position, and of its items, by command.
const int kPopupTextIds[] = {15000, 15030, 15050};
// Items are found by command id, so the order here is free, unlike that of the popups above.
const struct {
    int command;
    int textId;
} kCommandTexts[] = {
    {ID_ADD_ALL_TO_LIST, 15005},
    {ID_SELECT_ALL, 15010},
    {ID_REMOVE_FROM_LIST, 15015},
    {ID_MERGE_SELECTED, 15020},
    {ID_REBUILD_INDEXES, 15025},
    {ID_EXPORT_CLIPBOARD, 15035},
    {ID_EXPORT_TXT, 15045},
    {ID_EXPORT_CSV, 15040},
    {ID_MARK_INDEXES, 15055},
    {ID_MARK_AREAS, 15060},
    {ID_MARK_PERIMETERS, 15063},
    {ID_MARK_INDEXES_AREAS, 15065},
    {ID_MARK_INDEXES_PERIMETERS, 15067},
    {ID_MARK_ALL, 15068},
    {ID_INSERT_TABLE, 15070},
    {ID_INSERT_BOUNDARIES, 15075},
    {ID_REMOVE_INSERTED, 15100},
};

// The commands that need a listed area.
const int kListCommands[] = {ID_SELECT_ALL,         ID_REBUILD_INDEXES,
                             ID_EXPORT_CLIPBOARD,   ID_EXPORT_CSV,
                             ID_EXPORT_TXT,         ID_MARK_INDEXES,
                             ID_MARK_AREAS,         ID_MARK_PERIMETERS,
                             ID_MARK_INDEXES_AREAS, ID_MARK_INDEXES_PERIMETERS,
                             ID_MARK_ALL,           ID_INSERT_TABLE,
                             ID_INSERT_BOUNDARIES};

// The structure takes a non-const pointer, so the text is copied into a buffer that can be written
// to.
void SetMenuText(HMENU menu, UINT item, BOOL byPosition, const std::wstring& text)
{
    std::wstring buffer = text;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = &buffer[0];
    info.cch = static_cast<UINT>(buffer.size());
    SetMenuItemInfoW(menu, item, byPosition, &info);
}

// The command the key message would run through the accelerator table; 0 for none.
int AcceleratorCommand(HACCEL table, const MSG& msg)
{
    // Combinations with Alt arrive as WM_SYSKEYDOWN, so both messages count.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return 0;
    // Called without a buffer, the function returns the number of entries, which sizes the vector
    // for the second call.
    const int count = CopyAcceleratorTableW(table, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<std::size_t>(std::max(count, 0)));
    if (entries.empty() || CopyAcceleratorTableW(table, entries.data(), count) != count)
        return 0;
    // GetKeyState returns a negative value while the key is down, as of the message being handled.
    const BYTE modifiers = (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                           (GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) |
                           (GetKeyState(VK_MENU) < 0 ? FALT : 0);
    // The modifiers must match exactly: with an entry for Ctrl+A, Ctrl+Shift+A finds nothing.
    // Entries given as characters instead of virtual keys are passed over.
    for (const ACCEL& entry : entries)
        if ((entry.fVirt & FVIRTKEY) && entry.key == static_cast<WORD>(msg.wParam) &&
            (entry.fVirt & (FCONTROL | FSHIFT | FALT)) == modifiers)
            return entry.cmd;
    return 0;
}

// The host's message loop hands the live dialog the messages of its windows first, so that
// its accelerators and dialog keys work while the pick mode waits at its prompt.
bool FilterResultsMessage(MSG* msg)
{
    CCulcDialog* dialog = g_ResultsDialog;
    if (!msg || !dialog || !dialog->IsWindow())
        return false;
    // Messages for windows other than the dialog and its descendants stay with the host; taking
    // them would steal keys from the drawing and the command line.
    if (msg->hwnd != dialog->m_hWnd && !::IsChild(dialog->m_hWnd, msg->hwnd))
        return false;
    return dialog->PreTranslateMessage(msg) != FALSE;
}

// The class gets only default processing; SetUpLists subclasses the controls later and so gives
// them their behaviour. A dialog cannot be created while its template names an unregistered class,
// so this runs from the constructor, ahead of Create.
void RegisterListClass(LPCWSTR name)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    // A class brush may be given as a system colour number plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = name;
    // A class registered by an earlier dialog stays; a second registration changes nothing.
    RegisterClassExW(&windowClass);
}

}  // namespace

CCulcDialog::CCulcDialog()
{
    RegisterListClass(CListAreaData::GetWndClassInfo().m_wc.lpszClassName);
    RegisterListClass(CListReportData::GetWndClassInfo().m_wc.lpszClassName);
    CaptureCurrentView(m_SavedView);
    g_ResultsDialog = this;
}

CCulcDialog::~CCulcDialog()
{
    // OnDestroy runs inside this call and uses the fills, the inserted objects and the saved view,
    // so the window has to go while the members still exist.
    if (IsWindow())
        DestroyWindow();
    // Non-null only while nobody has called ReleasePendingTable; after that call the table is no
    // longer this object's to delete.
    delete m_PendingTable;
    if (g_ResultsDialog == this)
        g_ResultsDialog = nullptr;
}

// WM_INITDIALOG is handled inside Create, so the run's data and the fill map are set up before it.
// On false there is no window to show.
bool CCulcDialog::Open(const ResultsHandoff& handoff)
{
    m_WorkPlane = handoff.workPlane;
    m_TargetBlockId = handoff.targetBlockId;
    m_OutputLayerId = handoff.outputLayerId;
    m_Viewports = handoff.viewports;
    m_AreaIndex = handoff.areaIndex;
    m_FoundAreas = handoff.foundAreas;
    m_AreaRefs = handoff.areaRefs;
    m_MergeElements = handoff.mergeElements;
    m_FillMap.Attach(m_WorkPlane, m_Viewports);
    if (!Create(adsw_acadDocWnd()))
        return false;
    ShowWindow(SW_SHOWNORMAL);
    return true;
}

void CCulcDialog::AddAreaFill(const AcCmColor& color, ClosedLoopList::iterator area)
{
    m_FillMap.Add(color, *area);
    // A fill made anew has no highlight on screen: the next pass shows it if the area is
    // selected.
    m_HighlightedIds.erase(area->GetId());
}

// The view may have changed while the table was being placed, so the saved one is replaced;
// otherwise a later RestoreView would jump back.
void CCulcDialog::ShowAfterTable()
{
    ShowWindow(SW_SHOWNORMAL);
    CaptureCurrentView(m_SavedView);
}

bool CCulcDialog::GetWindowRect(RECT& rect) const
{
    return m_hWnd && ::GetWindowRect(m_hWnd, &rect) != FALSE;
}

void CCulcDialog::GetColumnWidths(std::deque<int>& widths)
{
    // Stored by sub-item, not by place: the columns can be dragged into another order, and the
    // next dialog builds them in their own order again.
    widths.clear();
    for (int subItem = 0; subItem < kColumnsPerList; ++subItem)
        widths.push_back(m_AreaList.GetColumnWidth(m_AreaList.ColumnOfSubItem(subItem)));
    for (int subItem = 0; subItem < kColumnsPerList; ++subItem)
        widths.push_back(m_TotalsList.GetColumnWidth(m_TotalsList.ColumnOfSubItem(subItem)));
}

// Ends the window only; the object lives on, and a second call does nothing.
void CCulcDialog::Destroy()
{
    if (IsWindow())
        DestroyWindow();
}

BOOL CCulcDialog::PreTranslateMessage(MSG* msg)
{
    if (m_Accelerators) {
        // The timer that updates the command states stops when the cursor leaves the dialog, so
        // they may be stale when a key arrives and are worked out again first.
        if (const int command = AcceleratorCommand(m_Accelerators, *msg)) {
            // The key of a command that is disabled does nothing, as its menu item would.
            ApplyCommandStates(static_cast<int>(m_AreaList.m_SelectedItems.size()));
            if (UIGetState(command) & UPDUI_DISABLED)
                return TRUE;
        }
        if (TranslateAcceleratorW(m_hWnd, m_Accelerators, msg))
            return TRUE;
    }
    // Handles Tab, the arrows, Enter and Esc; Esc comes back as IDCANCEL and so reaches OnCancel.
    return IsDialogMessageW(m_hWnd, msg);
}

LRESULT CCulcDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    // Records the template's size as the minimum, which PlaceWindow reads, so it has to run first.
    // No gripper is asked for because the status bar brings its own.
    DlgResize_Init(false, true, WS_CLIPCHILDREN);
    HINSTANCE resources = _AtlBaseModule.GetResourceInstance();
    // Loaded without LR_SHARED, so both icons belong to the dialog and OnDestroy has to free them.
    m_BigIcon = static_cast<HICON>(LoadImageW(resources, MAKEINTRESOURCEW(IDI_RESULTS), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON),
                                              GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    m_SmallIcon = static_cast<HICON>(LoadImageW(resources, MAKEINTRESOURCEW(IDI_RESULTS),
                                                IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    SetIcon(m_BigIcon, TRUE);
    SetIcon(m_SmallIcon, FALSE);
    LoadMenuAndAccelerators();
    PlaceWindow();
    SetWindowTextW(m_hWnd, GetRunText(kCaptionTextId).c_str());
    m_SummaryLabel = GetDlgItem(IDC_SUMMARY_LABEL);
    ::SetWindowTextW(m_SummaryLabel, GetRunText(kSummaryTextId).c_str());
    g_ResultsDialogHwnd = m_hWnd;
    // The lists come before the totals because SetUpLists adds the two rows that the next calls
    // fill; likewise the status bar must exist before its text is set.
    SetUpLists();
    UpdateTotalRow();
    UpdateSelectedRow(AreaRefDeque());
    m_StatusBar.Create(m_hWnd, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBARS_SIZEGRIP,
                       IDC_STATUS_BAR);
    UpdateStatusText();
    // Registered last, when the dialog is complete; OnDestroy removes it.
    acedRegisterFilterWinMsg(FilterResultsMessage);
    return TRUE;
}

void CCulcDialog::LoadMenuAndAccelerators()
{
    HINSTANCE resources = _AtlBaseModule.GetResourceInstance();
    m_Menu = LoadMenuW(resources, MAKEINTRESOURCEW(IDR_RESULTS_MENU));
    if (m_Menu) {
        for (int position = 0; position < static_cast<int>(std::size(kPopupTextIds)); ++position)
            SetMenuText(m_Menu, position, TRUE, GetRunText(kPopupTextIds[position]));
        for (const auto& item : kCommandTexts)
            SetMenuText(m_Menu, item.command, FALSE, GetRunText(item.textId));
        // A menu attached to a window is destroyed with it, so OnDestroy does not free it.
        SetMenu(m_hWnd, m_Menu);
    }
    m_Accelerators = LoadAcceleratorsW(resources, MAKEINTRESOURCEW(IDR_RESULTS_ACCELERATORS));
}

void CCulcDialog::PlaceWindow()
{
    std::deque<int> remembered;
    RestoreDialogRect(remembered);
    // The four numbers are left, top, width and height. A different count or a sum of 0, as with
    // four zeros, means there is no place to return to, and the dialog is centred.
    if (remembered.size() != 4 || std::accumulate(remembered.begin(), remembered.end(), 0) == 0) {
        CenterWindow(adsw_acadMainWnd());
        return;
    }
    int x = remembered[0];
    RECT dialog{}, main{};
    // Keeps the dialog within the main window horizontally. With the main window from 0 to 1920
    // and a dialog 400 wide, a remembered 1800 becomes 1520 and -50 becomes 0. The left edge is
    // checked last, so it wins when the main window is narrower than the dialog.
    if (::GetWindowRect(m_hWnd, &dialog) && ::GetWindowRect(adsw_acadMainWnd(), &main)) {
        const int width = dialog.right - dialog.left;
        if (x > main.right - width)
            x = main.right - width;
        if (x < main.left)
            x = main.left;
    }
    // Never smaller than the template, whatever size was remembered.
    const int width = std::max<int>(remembered[2], m_ptMinTrackSize.x);
    const int height = std::max<int>(remembered[3], m_ptMinTrackSize.y);
    SetWindowPos(nullptr, x, remembered[1], width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CCulcDialog::SetUpLists()
{
    // From here on the control's messages go through m_AreaList; the rest makes sense only if the
    // subclassing succeeded.
    if (m_AreaList.SubclassWindow(GetDlgItem(IDC_AREA_LIST))) {
        m_AreaList.Initialise();
        m_AreaList.m_UseThemes = TRUE;
        m_AreaList.LoadListSettings();
        m_AreaList.Invalidate(FALSE);
    }
    if (m_TotalsList.SubclassWindow(GetDlgItem(IDC_TOTALS_LIST))) {
        m_TotalsList.Initialise();
        m_TotalsList.AddRow(ROW_TOTAL, GetRunText(kTotalRowTextId), 0.0, 0.0);
        m_TotalsList.AddRow(ROW_SELECTED, GetRunText(kSelectedRowTextId), 0.0, 0.0);
        m_TotalsList.m_UseThemes = TRUE;
        m_TotalsList.LoadListSettings();
        m_TotalsList.Invalidate(FALSE);
    }
    // Without settings the reference binds to an empty temporary, which lives as long as the
    // reference does.
    const std::deque<int>& widths = g_Settings ? g_Settings->m_ColumnWidths : std::deque<int>();
    // Anything but six widths is ignored and the lists keep the widths they have.
    if (widths.size() != 2 * kColumnsPerList)
        return;
    // Reads the order GetColumnWidths writes: column 1 takes widths[1] in the area list and
    // widths[4] in the totals list.
    for (int column = 0; column < kColumnsPerList; ++column) {
        m_AreaList.SetColumnWidth(column, widths[column]);
        m_TotalsList.SetColumnWidth(column, widths[kColumnsPerList + column]);
    }
}

LRESULT CCulcDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Comes first, so that no further message is led into a dialog that is being taken down.
    acedRemoveFilterWinMsg(FilterResultsMessage);
    CaptureCurrentView(m_SavedView);
    GroupInsertedObjects(m_InsertedObjects);
    ViewRefreshCounter refresh(m_SavedView);
    m_FillMap.Clear(refresh);
    m_HighlightedIds.clear();
    refresh.Finish();
    // The window can be destroyed with the cursor still over it, when OnCursorLeave has not
    // stopped the timer.
    KillTimer(UPDATE_UI_TIMER_ID);
    // Nothing may post to a window that is gone, nor reach it through the pointer.
    if (g_ResultsDialogHwnd == m_hWnd)
        g_ResultsDialogHwnd = nullptr;
    for (HICON* icon : {&m_BigIcon, &m_SmallIcon})
        if (*icon) {
            DestroyIcon(*icon);
            *icon = nullptr;
        }
    // Lets the message travel on to the default processing after this cleanup.
    handled = FALSE;
    return 0;
}

LRESULT CCulcDialog::OnClose(UINT, WPARAM, LPARAM, BOOL& handled)
{
    OutputDebugStringW(L"--D OnClose---");
    // The default processing turns the close into IDCANCEL, which ends the prompt.
    handled = FALSE;
    return 0;
}

LRESULT CCulcDialog::OnCancel(WORD, WORD, HWND, BOOL&)
{
    OutputDebugStringW(L"\n--D OnCancel---");
    EndPointPrompt();
    EndDialog(IDCANCEL);
    return 0;
}

void CCulcDialog::EndPointPrompt()
{
    // The cancel is queued for the document's command line, so the prompt ends after this handler
    // has returned. Without a current document nothing is sent.
    AcApDocument* document = acDocManager->curDocument();
    if (document)
        acDocManager->sendStringToExecute(document, L"\x03", false, true, false);
}

LRESULT CCulcDialog::OnAddArea(UINT, WPARAM, LPARAM, BOOL&)
{
    // The pointer form of any_cast gives null for a payload of another type instead of throwing;
    // the message then adds nothing.
    if (const auto* area = boost::any_cast<ClosedLoopList::iterator>(&g_ResultsMessageData)) {
        // Numbering starts again only with an empty list. With a start value of 1, three areas get
        // 1, 2 and 3; if one of them is removed, the next still gets 4, but if all are removed, it
        // gets 1.
        if (m_AreaList.GetItemCount() == 0)
            g_IndexCounter = g_Settings ? g_Settings->m_IndexStart : CSettingsData().m_IndexStart;
        AreaListItem item;
        item.m_IndexValue = g_IndexCounter++;
        item.m_Loop = *area;
        m_AreaList.AddItem(item);
    }
    UpdateTotalRow();
    UpdateStatusText();
    return 0;
}

LRESULT CCulcDialog::OnSelectArea(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int* id = boost::any_cast<int>(&g_ResultsMessageData);
    if (m_AreaList.GetItemCount() == 0 || !id)
        return 0;
    CaptureCurrentView(m_SavedView);
    for (int item = 0; item < m_AreaList.GetItemCount(); ++item)
        if (m_AreaList.m_Items[item].m_Loop->GetId() == *id) {
            // A wParam of 1 acts like a click with Ctrl held; any other value like a plain click.
            m_AreaList.SelectItem(item, -1, wParam == 1 ? MK_CONTROL : 0);
            break;
        }
    // Called directly because the cursor may be over the drawing, where the timer does not run.
    HighlightSelection();
    return 0;
}

LRESULT CCulcDialog::OnCursorEnter(UINT, WPARAM, LPARAM, BOOL&)
{
    CaptureCurrentView(m_SavedView);
    // Forgetting what was highlighted makes the next timer pass show the highlight of every
    // selected area again.
    m_HighlightedIds.clear();
    SetTimer(UPDATE_UI_TIMER_ID, kUpdateUIPeriodMs);
    return 0;
}

LRESULT CCulcDialog::OnCursorLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    KillTimer(UPDATE_UI_TIMER_ID);
    // Puts back the view captured when the cursor entered or since.
    RestoreView(m_SavedView);
    OutputDebugStringW(L"\n----Active End----");
    return 0;
}

LRESULT CCulcDialog::OnSelectItem(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    m_AreaList.SelectItem(static_cast<int>(wParam), -1, MK_CONTROL);
    return 0;
}

LRESULT CCulcDialog::OnUpdateUITimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != UPDATE_UI_TIMER_ID) {
        // Other timers are left to the chained message maps.
        handled = FALSE;
        return 0;
    }
    // Highlighting comes first because it returns the selected count that the command rules need.
    ApplyCommandStates(HighlightSelection());
    return 0;
}

// With one area selected, removing is enabled and merging is not; merging needs two. Removing
// inserted objects depends on what was written to the drawing, not on the list.
void CCulcDialog::ApplyCommandStates(int selected)
{
    const bool listed = m_AreaList.GetItemCount() != 0;
    for (int command : kListCommands)
        UIEnableCommand(listed, command);
    UIEnableCommand(!m_TableIds.empty() || !m_InsertedObjects.empty(), ID_REMOVE_INSERTED);
    UIEnableCommand(selected != 0, ID_REMOVE_FROM_LIST);
    UIEnableCommand(selected >= 2, ID_MERGE_SELECTED);
}

void CCulcDialog::UIEnableCommand(bool enable, int command)
{
    UIEnable(command, enable ? TRUE : FALSE);
}

void CCulcDialog::UpdateStatusText()
{
    const std::wstring text =
        std::to_wstring(m_AreaList.GetItemCount()) + L" " + GetRunText(kStatusTextId);
    m_StatusBar.SetText(0, text.c_str());
}

void CCulcDialog::UpdateTotalRow()
{
    m_TotalsList.SetRowValues(ROW_TOTAL, m_AreaList.SumAreas(), m_AreaList.SumPerimeters());
}

// An empty deque sets the row to zero, which OnInitDialog relies on.
void CCulcDialog::UpdateSelectedRow(const AreaRefDeque& areas)
{
    double area = 0.0;
    double perimeter = 0.0;
    for (const ClosedLoopList::iterator& loop : areas) {
        area += loop->GetArea();
        perimeter += loop->GetPerimeter();
    }
    m_TotalsList.SetRowValues(ROW_SELECTED, area, perimeter);
}

int CCulcDialog::HighlightSelection()
{
    AreaRefDeque selected;
    m_AreaList.GetSelectedAreas(selected);
    std::set<int> ids;
    for (const ClosedLoopList::iterator& area : selected)
        ids.insert(area->GetId());
    // The timer comes here every 50 ms; an unchanged selection ends the pass without touching the
    // drawing.
    if (ids == m_HighlightedIds)
        return static_cast<int>(ids.size());
    UpdateSelectedRow(selected);
    ViewRefreshCounter refresh(m_SavedView);
    // Going from {1, 2, 3} to {2, 4}: 2 is erased from the old set and stays as it is, 4 was not
    // there and is shown, and the remaining 1 and 3 are hidden by the second loop. Only changes
    // that took effect count as refresh steps.
    for (int id : ids)
        if (m_HighlightedIds.erase(id) == 0 && m_FillMap.ShowHighlight(id))
            refresh.Step();
    // What is left was selected and is no longer.
    for (int id : m_HighlightedIds)
        if (m_FillMap.HideHighlight(id))
            refresh.Step();
    refresh.Finish();
    m_HighlightedIds = ids;
    return static_cast<int>(ids.size());
}

LRESULT CCulcDialog::OnSelectAll(WORD, WORD, HWND, BOOL&)
{
    const int count = m_AreaList.GetItemCount();
    if (count == 0)
        return 0;
    // Imitates a plain click on the first row, which starts a new selection, and a Shift click on
    // the last, which extends it: rows 0 and 4 for five areas. A single row needs only the first
    // click.
    m_AreaList.SelectItem(0, -1, 0);
    if (count > 1)
        m_AreaList.SelectItem(count - 1, -1, MK_SHIFT);
    return 0;
}

LRESULT CCulcDialog::OnRemoveFromList(WORD, WORD, HWND, BOOL&)
{
    std::deque<int> removed;
    // The rows go first, since the total and the count below are taken from the list; the returned
    // ids tell which fills to hide.
    m_AreaList.RemoveSelected(removed);
    ViewRefreshCounter refresh(m_SavedView);
    for (int id : removed)
        if (m_FillMap.HideFill(id))
            refresh.Step();
    refresh.Finish();
    UpdateTotalRow();
    UpdateStatusText();
    return 0;
}

// The member hides the free function of the same name, so the body needs the :: to reach it.
void CCulcDialog::RegisterInsertedObject(int areaId, const AcDbObjectId& id, InsertKind kind)
{
    ::RegisterInsertedObject(m_InsertedObjects, areaId, id, kind);
}

int CCulcDialog::RemoveInsertedObjects(bool all)
{
    ::RemoveInsertedObjects(m_InsertedObjects, m_TableIds, all);
    return 100;
}

LRESULT CCulcDialog::OnRemoveInserted(WORD, WORD, HWND, BOOL&)
{
    // Passes false, so the saved view is not re-applied after the removal.
    WriteToDrawing(false, [this] { RemoveInsertedObjects(true); });
    return 0;
}

void CCulcDialog::RebuildIndexes()
{
    // Starts over from the settings' value and ends one past the last number, so an area added
    // next continues the series: a start of 1 and three records leave 4.
    g_IndexCounter = g_Settings ? g_Settings->m_IndexStart : CSettingsData().m_IndexStart;
    for (int item = 0; item < m_AreaList.GetItemCount(); ++item) {
        m_AreaList.SetItemIndex(item);
        ++g_IndexCounter;
    }
}

LRESULT CCulcDialog::OnRebuildIndexes(WORD, WORD, HWND, BOOL&)
{
    RebuildIndexes();
    return 0;
}

int CCulcDialog::InsertBoundaries()
{
    // The work runs before WriteToDrawing returns, so the pointers into the listed areas are
    // needed only while the list stays unchanged.
    WriteToDrawing(true, [this] {
        std::vector<const CMrvClosedLoop*> areas;
        for (const AreaListItem& item : m_AreaList.m_Items)
            areas.push_back(&*item.m_Loop);
        const BoundaryTarget target{m_TargetBlockId, m_OutputLayerId, m_WorkPlane};
        // Stands in when there are no global settings.
        const CSettingsData defaults;
        InsertAreaBoundaries(areas, target, g_Settings ? *g_Settings : defaults, m_InsertedObjects);
    });
    return 0;
}

LRESULT CCulcDialog::OnInsertBoundaries(WORD, WORD, HWND, BOOL&)
{
    return InsertBoundaries();
}
