// The list control's mouse: hot tracking of cells and header columns, the divider cursor, the
// press and release on the header (sorting), resizing and auto-fitting columns, the start of a
// column drag, clicks on cells (selection, check, three-state and hyperlink cells), right
// clicks, band selection and the silence of the tooltip. Part of listimpl.h.
#pragma once

#include <algorithm>

namespace listmouse {

// A pressed header column starts a drag, and a press a band, once the mouse has moved further
// than this from the press in x or in y.
const int kDragDistance = 4;
const int kBandDistance = 3;
// Moves of a band scroll the view at most this often (ms); its timer covers a resting mouse.
const DWORD kBandScrollInterval = 10;
const UINT kBandTimerPeriod = 20;
// The one tool the list's tooltip control could hold; the list never lets it show a text.
const UINT_PTR kToolId = 1000;

inline bool Beyond(POINT point, POINT from, int distance)
{
    return point.x < from.x - distance || point.x > from.x + distance ||
           point.y < from.y - distance || point.y > from.y + distance;
}

}  // namespace listmouse

template <class T>
LRESULT CListImpl<T>::OnMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    UINT flags = (UINT)wParam;
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDoubleClick(point);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        break;
    default:
        OnRButtonUp(point);
        break;
    }
    return 0;
}

template <class T>
void CListImpl<T>::OnMouseMove(UINT flags, POINT point)
{
    if (!(flags & MK_LBUTTON) && m_ButtonDown) {
        // The release never came (the capture was taken away): what the press began ends here,
        // or a band would go on selecting rows under a mouse whose button is up.
        ::ReleaseCapture();
        m_ButtonDown = FALSE;
        EndPress();
    }
    if (!m_MouseTracking) {
        m_MouseTracking = TRUE;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, this->m_hWnd, 0};
        _TrackMouseEvent(&track);
    }
    if (m_ButtonDown)
        DragWithButton(point);
    else
        HoverAt(point);
}

template <class T>
void CListImpl<T>::DragWithButton(POINT point)
{
    if (m_ResizingColumn) {
        ResizeColumnStep(false);
        return;
    }
    if (m_PressedColumn != -1 &&
        listmouse::Beyond(point, m_ButtonDownPoint, listmouse::kDragDistance)) {
        BeginColumnDrag();
        return;
    }
    if (listmouse::Beyond(point, m_ButtonDownPoint, listmouse::kBandDistance))
        m_BandSelecting = !m_SingleSelect && !m_Editing;
    if (!m_BandSelecting)
        return;
    HideTitleTip(true);
    int hx = this->GetScrollPos(SB_HORZ), vy = this->GetScrollPos(SB_VERT);
    m_BandRect.left = std::min((int)m_BandAnchor.x, (int)point.x + hx);
    m_BandRect.right = std::max((int)m_BandAnchor.x, (int)point.x + hx);
    m_BandRect.top = std::min((int)m_BandAnchor.y, (int)point.y + vy);
    m_BandRect.bottom = std::max((int)m_BandAnchor.y, (int)point.y + vy);
    if (IsRectEmpty(&m_BandRect))
        return;
    SelectBandItems();
    this->SetTimer(LIST_TIMER_BAND, listmouse::kBandTimerPeriod);
    if (GetTickCount() - m_BandScrollTick > listmouse::kBandScrollInterval && BandAutoScroll(point))
        m_BandScrollTick = GetTickCount();
    this->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

template <class T>
bool CListImpl<T>::IsLiveHyperlink(int item, int column) const
{
    if (item < 0 || column < 0 || column >= GetColumnCount())
        return false;
    int subItem = GetColumnIndex(column);
    return GetItemType(item, subItem) == ITEM_TYPE_HYPERLINK &&
           !(GetItemFlags(item, subItem) & ITEM_FLAG_READONLY);
}

template <class T>
void CListImpl<T>::SilenceToolTip()
{
    if (!m_ToolTip)
        return;
    ::SendMessageW(m_ToolTip, TTM_ACTIVATE, FALSE, 0);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = this->m_hWnd;
    tool.uId = listmouse::kToolId;
    ::SendMessageW(m_ToolTip, TTM_DELTOOLW, 0, (LPARAM)&tool);
}

template <class T>
void CListImpl<T>::HoverAt(POINT point)
{
    int column = -1;
    unsigned hit = 0;
    bool onHeader = HitTestHeader(point, column, hit) != FALSE;
    if (HeaderThemed()) {
        int hot = onHeader ? column : -1;
        if (hot != m_HotHeaderColumn) {
            m_HotHeaderColumn = hot;
            InvalidateHeader();
        }
    }
    if (onHeader) {
        HideTitleTip(true);
        if ((hit & HEADER_HIT_DIVIDER) && !m_Columns[column].m_FixedWidth)
            SetCursor(m_DividerCursor);
        return;
    }
    int item = -1;
    if (!HitTestItem(point, item, column)) {
        if (m_HotItem != -1 && m_HotColumn != -1 && IsLiveHyperlink(m_HotItem, m_HotColumn))
            InvalidateItem(m_HotItem, m_HotColumn);
        SilenceToolTip();
        m_HotItem = m_HotColumn = -1;
        HideTitleTip(true);
        return;
    }
    if (item != m_HotItem || column != m_HotColumn) {
        if (IsLiveHyperlink(m_HotItem, m_HotColumn))
            InvalidateItem(m_HotItem, m_HotColumn);
        m_HotItem = item;
        m_HotColumn = column;
    }
    if (IsLiveHyperlink(m_HotItem, m_HotColumn)) {
        InvalidateItem(m_HotItem, m_HotColumn);
        SetCursor(m_HyperlinkCursor);
    }
    // Texts that do not fit their cells are shown by the title tip, never by the tooltip.
    SilenceToolTip();
    ShowTitleTip(point, m_HotItem, m_HotColumn);
}

template <class T>
void CListImpl<T>::OnLButtonDown(UINT flags, POINT point)
{
    HideTitleTip(false);
    m_ButtonDown = TRUE;
    m_ButtonDownPoint = point;
    m_BandAnchor =
        POINT{point.x + this->GetScrollPos(SB_HORZ), point.y + this->GetScrollPos(SB_VERT)};
    StopSmoothScroll();
    this->SetFocus();
    this->SetCapture();
    int column = -1;
    unsigned hit = 0;
    if (HitTestHeader(point, column, hit)) {
        if ((hit & HEADER_HIT_DIVIDER) && !m_Columns[column].m_FixedWidth) {
            SetCursor(m_DividerCursor);
            m_ResizingColumn = TRUE;
            m_ResizeColumn = column;
            m_ResizeStartWidth = m_Columns[column].m_Width;
            m_ResizeStartX = GET_X_LPARAM(GetMessagePos());
        } else {
            // The divider of a fixed-width column is a press on that column.
            m_PressedColumn = column;
            InvalidateHeader();
        }
        return;
    }
    int item = -1;
    if (!HitTestItem(point, item, column)) {
        m_AnchorItem = -1;
        return;
    }
    if (flags & (MK_SHIFT | MK_CONTROL)) {
        SelectItem(item, column, flags);
    } else {
        if (column != 0)
            m_AnchorItem = item;
        // A plain press on one of several selected items leaves the selection to the release.
        if (!(IsSelected(item) && m_SelectedItems.size() > 1))
            SelectItem(item, column, flags);
    }
    int subItem = GetColumnIndex(column);
    if (GetItemFlags(item, subItem) & ITEM_FLAG_READONLY)
        return;
    switch (GetItemType(item, subItem)) {
    case ITEM_TYPE_CHECK:
    case ITEM_TYPE_TRISTATE:
        // The owner changes the value; the list only tells it and redraws.
        NotifyParent(item, column, LCN_MODIFIED);
        InvalidateItem(item, -1);
        break;
    case ITEM_TYPE_HYPERLINK:
        SetCursor(m_HyperlinkCursor);
        NotifyParent(item, column, LCN_HYPERLINK);
        break;
    default:
        break;
    }
}

template <class T>
void CListImpl<T>::EndPress()
{
    if (m_ResizingColumn || m_PressedColumn != -1) {
        m_ResizingColumn = FALSE;
        m_ResizeColumn = -1;
        m_PressedColumn = -1;
        m_ResizeStartWidth = m_ResizeStartX = 0;
        InvalidateHeader();
    }
    m_ButtonDownPoint = m_BandAnchor = POINT{0, 0};
    if (m_BandSelecting) {
        m_BandSelecting = FALSE;
        RedrawAll();
    }
}

template <class T>
void CListImpl<T>::OnLButtonUp(UINT flags, POINT point)
{
    if (m_ButtonDown)
        ::ReleaseCapture();
    // The sort follows the press: where the button comes up does not matter.
    if (!m_ResizingColumn && m_PressedColumn != -1)
        SortByColumn(m_PressedColumn);
    m_ButtonDown = FALSE;
    bool banded = m_BandSelecting != FALSE;
    EndPress();
    if (banded)
        return;
    int item = -1, column = -1;
    bool onCell = HitTestItem(point, item, column) != FALSE;
    if (onCell && IsSelected(item) && m_SelectedItems.size() > 1 &&
        !(flags & (MK_SHIFT | MK_CONTROL)))
        SelectItem(item, column, flags);
    NotifyParent(item, onCell ? column : -1, LCN_LEFTCLICK);
}

template <class T>
void CListImpl<T>::OnLButtonDoubleClick(POINT point)
{
    HideTitleTip(false);
    this->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
    int column = -1;
    unsigned hit = 0;
    if (HitTestHeader(point, column, hit) && (hit & HEADER_HIT_DIVIDER) && AutoFitColumn(column) &&
        m_ResizingColumn && m_ResizeColumn == column) {
        // The press above began a resize from the width before the fit: it goes on from the
        // fitted width, so that the fit stays when the button comes up, moved or not.
        m_ResizeStartWidth = m_Columns[column].m_Width;
        m_ResizeStartX = GET_X_LPARAM(GetMessagePos());
    }
    int item = -1;
    bool onCell = HitTestItem(point, item, column) != FALSE;
    NotifyParent(item, onCell ? column : -1, LCN_DOUBLECLICK);
}

template <class T>
void CListImpl<T>::OnRButtonDown(UINT flags, POINT point)
{
    StopSmoothScroll();
    this->SetFocus();
    HideTitleTip(false);
    int item = -1, column = -1;
    if (HitTestItem(point, item, column) && !IsSelected(item))
        SelectItem(item, column, flags);
}

template <class T>
void CListImpl<T>::OnRButtonUp(POINT point)
{
    int item = -1, column = -1;
    bool onCell = HitTestItem(point, item, column) != FALSE;
    if (!onCell)
        ClearSelection();
    NotifyParent(item, onCell ? column : -1, LCN_RIGHTCLICK);
}

template <class T>
LRESULT CListImpl<T>::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_MouseTracking = FALSE;
    if (m_HotHeaderColumn != -1) {
        m_HotHeaderColumn = -1;
        InvalidateHeader();
    }
    if (m_HotItem != -1 || m_HotColumn != -1) {
        m_HotItem = m_HotColumn = -1;
        RedrawAll();
    }
    return 0;
}
