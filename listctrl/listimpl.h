// The owner-drawn list control: a child window that draws its own header and rows, keeps its own
// selection, scrolls by pixels and takes its rows from a data class T. T derives from
// CListImpl<T> and supplies the rows through five operations:
//
//     BOOL Initialise();                       adds the columns, ends with InitialiseList()
//     int GetItemCount();
//     std::wstring GetItemText(int item, int subItem);
//     void ReverseItems();                     a header click on the sorted column
//     void SortItems(int subItem, bool ascending);
//
// The control owns everything else: the columns, the selection, the look (themed or classic),
// scrolling, hit tests, in-place editing, title tips and the reordering of columns by drag and
// drop. It never writes a cell: an ended edit or a toggle only tells the parent (LCN_MODIFIED),
// and T or the owner changes the data.
//
// The members are the control's state, open to T and to the owner as the control's interface
// (the owner switches themes with m_UseThemes, a data class asks for cell focus with m_CellFocus).
#pragma once

#include "listctrl/droparrows.h"
#include "listctrl/dragdropobjects.h"
#include "listctrl/framedraw.h"
#include "listctrl/listcombo.h"
#include "listctrl/listdate.h"
#include "listctrl/listedit.h"
#include "listctrl/listmetrics.h"
#include "listctrl/listtypes.h"
#include "listctrl/messagefont.h"
#include "listctrl/titletip.h"

#include "windows/atlwnd.h"
#include "windows/win.h"
#include "windows/wtlwnd.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Timers of the list window.
enum : UINT_PTR {
    LIST_TIMER_RESIZE = 1001,        // a column narrowed while the view is scrolled fully right
    LIST_TIMER_EDIT = 1002,          // the delayed edit of a cell that was not fully visible
    LIST_TIMER_BAND = 1003,          // the auto-scroll of a band selection
    LIST_TIMER_SMOOTHSCROLL = 1004,  // one frame of a smooth scroll
};

// Resources of the module that the list shows.
enum : int {
    LIST_IMAGES_RESOURCE = 304,
    LIST_DIVIDER_CURSOR_RESOURCE = 302,
    LIST_HYPERLINK_CURSOR_RESOURCE = 303,
};

// Images of the image strip.
enum : int {
    LIST_IMAGE_SORT_DESCENDING = 0,
    LIST_IMAGE_SORT_ASCENDING = 1,
    LIST_IMAGE_BOX = 2,
    LIST_IMAGE_BLUE_TICK = 3,
    LIST_IMAGE_GREEN_TICK = 4,
    LIST_IMAGE_RED_CROSS = 5,
};

template <class T>
class CListImpl;

// The list's own data object: renders the list's window handle under the header format.
template <class T>
class CDataObjectT : public CDataObject {
public:
    CDataObjectT(CDropSource* source, CListImpl<T>* list) : CDataObject(source), m_List(list) {}
    BOOL RenderData(const FORMATETC& format, STGMEDIUM& medium, BOOL dropped) override;

    CListImpl<T>* m_List;
};

// The list's own drop target: takes header columns of its own list only.
template <class T>
class CDropTargetT : public CDropTarget {
public:
    CDropTargetT(HWND window, CListImpl<T>* list) : CDropTarget(window), m_List(list) {}
    DWORD OnDragEnter(const FORMATETC& format, STGMEDIUM& medium, DWORD keys, POINT point) override;
    DWORD OnDragOver(const FORMATETC& format, STGMEDIUM& medium, DWORD keys, POINT point) override;
    BOOL OnDrop(const FORMATETC& format, STGMEDIUM& medium, DWORD effect, POINT point) override;
    void OnDragLeave() override {}

    CListImpl<T>* m_List;
};

// The drop source, data object and drop target of the list's column reordering, and the window
// the target is registered for. The target is given back by revoking its registration.
template <class T>
struct CDragDrop {
    CDragDrop() = default;
    ~CDragDrop()
    {
        if (m_DropSource)
            m_DropSource->Release();
        if (m_DataObject)
            m_DataObject->Release();
    }
    CDragDrop(const CDragDrop&) = delete;
    CDragDrop& operator=(const CDragDrop&) = delete;

    CDropSource* m_DropSource = nullptr;
    CDataObjectT<T>* m_DataObject = nullptr;
    CDropTargetT<T>* m_DropTarget = nullptr;
    HWND m_Window = nullptr;
};

typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0> CListTraits;

template <class T>
class CListImpl : public CWindowImpl<T, CWindow, CListTraits>,
                  public CDoubleBufferImpl<CListImpl<T>> {
public:
    CListImpl() = default;
    ~CListImpl() override;
    CListImpl(const CListImpl&) = delete;
    CListImpl& operator=(const CListImpl&) = delete;

    // ---- columns and set-up ----

    // Appends a column: text, width and header image (-1: none), cell type text, flags 0.
    BOOL AddColumn(const std::wstring& text, int width, int image = -1);
    // Appends a column as given (type, flags, fixed width, combo entries are kept).
    BOOL AddColumn(const CListColumn& column);
    // The set-up of the control, once, at the end of T's Initialise; 0 at the first failure.
    BOOL InitialiseList();
    // Reloads colours, metrics, fonts and themes; 0 on failure.
    BOOL LoadListSettings();

    int GetColumnCount() const { return (int)m_Columns.size(); }
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    int GetColumnIndex(int column) const;
    // The display position of the column that shows a sub-item, -1 when none does.
    int ColumnOfSubItem(int subItem) const;
    unsigned GetItemFlags(int item, int subItem) const;
    int GetItemType(int item, int subItem) const;
    BOOL GetItemComboList(int subItem, std::vector<std::wstring>& entries) const;
    BOOL GetItemDate(int item, int subItem, SYSTEMTIME& date);
    BOOL AutoFitColumn(int column);
    void SortByColumn(int column);

    // ---- painting ----

    void DoPaint(CDCHandle dc);
    void DrawItem(HDC dc, int item, const RECT& row);
    void DrawHeader(HDC dc);
    void DrawBand(HDC dc);
    static std::wstring GetDateText(const SYSTEMTIME& date);
    static std::wstring GetTimeText(const SYSTEMTIME& date);
    // What a date cell shows under its column flags: the date, the time, or both.
    static std::wstring DateCellText(const SYSTEMTIME& date, unsigned flags);

    // ---- geometry, scrolling, band selection, title tips ----

    void ResetScrollBars(int type = 3, int position = -1, bool recount = true);
    BOOL GetItemRect(int item, int column, RECT& rect);
    BOOL IsItemVisible(int item, int column);
    BOOL HitTestItem(POINT point, int& item, int& column);
    BOOL HitTestHeader(POINT point, int& column, unsigned& flags);
    BOOL GetColumnRect(int column, RECT& rect);
    int ScrollItemIntoView(int item, int column);
    int GetVisibleRowCount(bool countPartial);
    BOOL StartSmoothScroll(int fromRow, int toRow);
    BOOL SmoothScrollStep();
    void StopSmoothScroll();
    void SelectBandItems();
    BOOL BandAutoScroll(POINT point);
    void ResizeColumnStep(bool fromTimer);
    BOOL ShowTitleTip(POINT point, int item, int column);
    void HideTitleTip(bool forget = true);
    void InvalidateHeader();

    // ---- selection, notifications, editing ----

    BOOL SelectItem(int item, int column, UINT flags);
    void ClearSelection();
    BOOL GetSelectedItems(std::vector<int>& items) const;
    bool IsSelected(int item) const { return m_SelectedItems.count(item) != 0; }
    void InvalidateItem(int item, int column = -1);
    LRESULT NotifyParent(int item, int column, UINT code);
    BOOL EditItem(int item, int column);
    // The item that has the focus as painting and editing see it, and its column.
    int GetEffectiveFocusItem() const;
    int GetEffectiveFocusColumn() const;
    // The top of the rows below the header, and the row drawn at that top.
    int RowAreaTop() const { return m_ShowHeader ? m_HeaderHeight : 0; }
    int FirstDrawnRow() const;
    // The row's right end: the last column's right edge in client coordinates.
    int RowRight() const;
    // The rectangle of a cell's text: the cell moved in, then narrowed on both sides.
    static RECT TextRect(const RECT& cell, int column);
    // The text a cell shows, as its title tip repeats it; empty for images and bars.
    std::wstring CellTipText(int item, int column);

    // ---- column reordering ----

    void BeginColumnDrag();
    BOOL GetDropPosition(POINT point);
    BOOL RenderHeaderData(const FORMATETC& format, STGMEDIUM& medium);
    DWORD HeaderDragEffect(const FORMATETC& format, STGMEDIUM& medium, POINT point);
    BOOL DropColumn(const FORMATETC& format);

    // ---- mouse and keyboard ----

    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnLButtonDoubleClick(POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnRButtonUp(POINT point);
    void OnKeyDown(UINT key);

    BEGIN_MSG_MAP(CListImpl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_SETFOCUS, OnFocusChange)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnFocusChange)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_CANCELMODE, OnCancelMode)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnRelayToolTip)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnMouseMessage)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnMouseMessage)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnMouseMessage)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnMouseMessage)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnMouseMessage)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMessage)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyMessage)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingsChange)
    MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnSettingsChange)
    MESSAGE_HANDLER(WM_FONTCHANGE, OnSettingsChange)
    MESSAGE_HANDLER(WM_THEMECHANGED, OnSettingsChange)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColour)
    MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, OnCtlColour)
    CHAIN_MSG_MAP(CDoubleBufferImpl<CListImpl<T>>)
    END_MSG_MAP()

    // ---- state ----

    BOOL m_ShowHeader = TRUE;
    BOOL m_UseThemes = TRUE;
    BOOL m_SortEnabled = TRUE;
    BOOL m_SortAscending = TRUE;
    BOOL m_ButtonDown = FALSE;
    BOOL m_MouseTracking = FALSE;
    BOOL m_ResizingColumn = FALSE;
    BOOL m_SingleSelect = FALSE;
    BOOL m_CellFocus = FALSE;
    BOOL m_BandSelecting = FALSE;
    BOOL m_HorzScrollEnabled = TRUE;
    BOOL m_VertScrollEnabled = TRUE;
    BOOL m_HorzScrollShown = FALSE;
    BOOL m_ResizeTimerRunning = FALSE;
    BOOL m_SmoothScroll = TRUE;
    BOOL m_Editing = FALSE;
    BOOL m_SmoothScrollStarted = FALSE;
    BOOL m_SmoothScrollDown = FALSE;
    POINT m_ButtonDownPoint{0, 0};
    POINT m_BandAnchor{0, 0};
    RECT m_BandRect{0, 0, 0, 0};
    int m_RowHeight = 0;
    int m_HeaderHeight = 0;
    int m_AnchorItem = -1;
    int m_FocusItem = -1;
    int m_FocusColumn = -1;
    int m_HotItem = -1;
    int m_HotColumn = -1;
    int m_TipItem = -1;
    int m_TipColumn = -1;
    int m_WheelLines = 3;
    int m_TotalWidth = 0;
    int m_SortColumn = -1;
    int m_DragColumn = -1;
    int m_PressedColumn = -1;
    int m_HotHeaderColumn = -1;
    int m_DropPosition = -1;
    int m_ResizeColumn = -1;
    int m_ScrollOffset = 0;
    int m_ScrollStep = 0;
    int m_ScrollSlowSteps = 0;
    int m_ResizeTimerX = 0;
    int m_ResizeStartWidth = 0;
    int m_ResizeStartX = 0;
    unsigned m_SearchTick = 0;
    unsigned m_BandScrollTick = 0;
    std::wstring m_SearchText;
    HBITMAP m_ScrollBitmap = nullptr;
    UINT m_HeaderFormat = 0;

    COLORREF m_WindowColour = 0;
    COLORREF m_HeaderColour = 0;
    COLORREF m_HeaderHighlight = 0;
    COLORREF m_HeaderShadow = 0;
    COLORREF m_HeaderTextColour = 0;
    COLORREF m_HeaderPressedColour = 0;
    COLORREF m_SelectedColour = 0;
    COLORREF m_SelectedTextColour = 0;
    COLORREF m_TextColour = 0;
    COLORREF m_SelectedFrameOuter = 0;
    COLORREF m_SelectedFrameInner = 0;
    COLORREF m_SelectedTop = 0;
    COLORREF m_SelectedBottom = 0;
    COLORREF m_InactiveTop = 0;
    COLORREF m_InactiveBottom = 0;
    COLORREF m_InactiveFrameOuter = 0;
    COLORREF m_InactiveFrameInner = 0;
    COLORREF m_FocusTop = 0;
    COLORREF m_FocusBottom = 0;
    COLORREF m_ProgressTop = 0;
    COLORREF m_ProgressBottom = 0;
    COLORREF m_FocusColour = 0;
    COLORREF m_HyperlinkColour = 0;

    HTHEME m_HeaderTheme = nullptr;
    HTHEME m_ProgressTheme = nullptr;
    HCURSOR m_DividerCursor = nullptr;
    HCURSOR m_HyperlinkCursor = nullptr;
    HFONT m_ListFont = nullptr;
    HFONT m_UnderlineFont = nullptr;
    CImageList m_ImageList;
    CDragDrop<T> m_DragDrop;
    HWND m_ToolTip = nullptr;
    CDropArrows m_DropArrows;
    CTitleTip m_TitleTip;
    CListEdit m_ListEdit;
    CListCombo m_ListCombo;
    CListDate m_ListDate;
    std::vector<CListColumn> m_Columns;
    std::set<int> m_SelectedItems;

protected:
    LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnFocusChange(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnGetDlgCode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnHScroll(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnVScroll(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCancelMode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRelayToolTip(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // Unpacks the key flags and the client point of a mouse message for its handler.
    LRESULT OnMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSysKeyDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSettingsChange(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnNotify(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCtlColour(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEndEdit(const CListEditNotify& notify);
    LRESULT SendNotify(int item, int column, UINT code, LPCWSTR text, const SYSTEMTIME* date);

    T* Data() { return static_cast<T*>(this); }
    int ItemCount() { return Data()->GetItemCount(); }
    bool HeaderThemed() const { return m_UseThemes && m_HeaderTheme; }
    static UINT TextFormat(unsigned flags);
    bool HasFocus() const;
    bool IsEditor(HWND window) const;
    void CloseThemes();
    void RedrawAll() { this->Invalidate(FALSE); }
    void DrawCell(HDC dc, int item, int column, const RECT& cell, bool selected, bool focusCell);
    void DrawProgress(HDC dc, const RECT& cell, const std::wstring& text, unsigned flags);
    void DrawCellImage(HDC dc, int image, const RECT& textRect, const RECT& cell);
    void DrawHeaderColumn(HDC dc, int column, const RECT& rect, bool forDragImage);
    void OnDelayedEdit();
    // The thumb's track position, when reading it works and it differs from the current one.
    bool ReadTrackPosition(int bar, int current, int& position);
    // A move with the button held: resizing, the start of a column drag, or the band.
    void DragWithButton(POINT point);
    // A move without the button: hot cells and header columns, cursors, the title tip.
    void HoverAt(POINT point);
    // Ends what a press began (resize, pressed column, band) once its button is up.
    void EndPress();
    bool IsLiveHyperlink(int item, int column) const;
    void SilenceToolTip();
    void ScrollSideways(bool left, bool ctrl);
    void ToggleCell(int item, int column);
    void TypeAhead(wchar_t ch, int item, int column);
};

#include "listctrl/listsetup.h"
#include "listctrl/listpaint.h"
#include "listctrl/listgeometry.h"
#include "listctrl/listmessages.h"
#include "listctrl/listcolumndrag.h"
#include "listctrl/listmouse.h"
#include "listctrl/listkeyboard.h"
