// The list control's messages and selection: creation and destruction, sizing and focus, the
// scroll bars and the wheel, the four timers, the selection with its anchor and focus, the
// notifications to the parent, and the start and end of in-place editing. Part of listimpl.h.
#pragma once

#include <algorithm>

namespace listmessages {

// Milliseconds between selecting a cell that is out of view and the try at opening its editor.
const UINT kEditDelay = 250;
// Without these codes a dialog would use Tab and the arrow keys to move between its controls, and
// the list would not receive them.
const LRESULT kDialogCodes = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
const int kHorizontalLine = 5;

}  // namespace listmessages

// ---- selection and notifications ----

template <class T>
BOOL CListImpl<T>::SelectItem(int item, int column, UINT flags)
{
    // An index out of range changes nothing, so the selection, the anchor and the focus survive a
    // bad call.
    if (item < 0 || item >= ItemCount())
        return FALSE;
    // Shift wins over Ctrl when both are down. With single selection Shift has no effect.
    bool range = !m_SingleSelect && (flags & MK_SHIFT);
    bool toggle = !range && (flags & MK_CONTROL);
    bool add = false;
    if (toggle) {
        if (m_SingleSelect)
            m_SelectedItems.clear();
        if (IsSelected(item)) {
            // Taking a row out of the selection still moves the anchor and the focus to it, but
            // sends no LCN_SELECTED.
            m_SelectedItems.erase(item);
            m_AnchorItem = m_FocusItem = item;
            m_FocusColumn = m_SelectedItems.size() <= 1 ? column : -1;
        } else {
            add = true;
        }
    } else if (m_SelectedItems.size() == 1 && IsSelected(item)) {
        // The row is already the whole selection, so only the focus column can change and the
        // parent is not told again.
        m_AnchorItem = m_FocusItem = item;
        m_FocusColumn = column;
    } else {
        // A Shift selection is rebuilt from the anchor, which is why it can shrink: with the
        // anchor at 3, Shift on row 7 selects 3 to 7, and Shift on row 5 then leaves 3 to 5.
        m_SelectedItems.clear();
        add = true;
    }
    if (add) {
        if (range) {
            if (m_AnchorItem == -1)
                m_AnchorItem = item;
            for (int i = std::min(m_AnchorItem, item); i <= std::max(m_AnchorItem, item); ++i)
                m_SelectedItems.insert(i);
        } else {
            m_AnchorItem = item;
            m_SelectedItems.insert(item);
        }
        m_FocusItem = item;
        // A focus cell exists only while at most one row is selected. With more, the column is -1,
        // which also keeps the code below from opening an editor.
        m_FocusColumn = m_SelectedItems.size() <= 1 ? column : -1;
        // The parent handles this before the call returns and may change the selection meanwhile,
        // so the code below reads the focus members afresh.
        NotifyParent(item, m_FocusColumn, LCN_SELECTED);
    }
    if (IsItemVisible(item, m_SelectedItems.size() > 1 ? -1 : column)) {
        if (m_FocusItem != -1 && m_FocusColumn != -1)
            EditItem(m_FocusItem, m_FocusColumn);
    } else {
        // A cell that is not in view gets its editor later, through LIST_TIMER_EDIT and
        // OnDelayedEdit. EditItem then scrolls it into view first.
        this->SetTimer(LIST_TIMER_EDIT, listmessages::kEditDelay);
    }
    RedrawAll();
    return TRUE;
}

// Forgets the focus and the anchor along with the selected rows, -1 meaning none. The parent gets
// no notification, and the next Shift selection starts at its own row.
template <class T>
void CListImpl<T>::ClearSelection()
{
    m_SelectedItems.clear();
    m_FocusItem = m_FocusColumn = m_AnchorItem = -1;
    RedrawAll();
}

// Replaces whatever the vector held, and returns FALSE when nothing is selected.
template <class T>
BOOL CListImpl<T>::GetSelectedItems(std::vector<int>& items) const
{
    items.assign(m_SelectedItems.begin(), m_SelectedItems.end());
    return !items.empty();
}

template <class T>
void CListImpl<T>::InvalidateItem(int item, int column)
{
    RECT r;
    if (GetItemRect(item, column, r))
        this->InvalidateRect(&r, FALSE);
}

template <class T>
LRESULT CListImpl<T>::NotifyParent(int item, int column, UINT code)
{
    return SendNotify(item, column, code, nullptr, nullptr);
}

// Sends WM_NOTIFY synchronously and returns the parent's answer. Text and date are passed as bare
// pointers that need to last only for this call, so a parent that wants to keep the values must
// copy them.
template <class T>
LRESULT CListImpl<T>::SendNotify(int item, int column, UINT code, LPCWSTR text,
                                 const SYSTEMTIME* date)
{
    CListNotify notify{};
    notify.hdr.hwndFrom = this->m_hWnd;
    notify.hdr.idFrom = (UINT_PTR)this->GetDlgCtrlID();
    notify.hdr.code = code;
    notify.item = item;
    // Callers pass a display column, while the parent receives the sub-item index behind it. A
    // column of -1, meaning no single cell, goes through unchanged.
    notify.subItem = column >= 0 ? GetColumnIndex(column) : -1;
    notify.key = 0;
    notify.text = text;
    notify.date = date;
    return ::SendMessageW(this->GetParent(), WM_NOTIFY, notify.hdr.idFrom, (LPARAM)&notify);
}

// ---- editing ----

template <class T>
bool CListImpl<T>::IsEditor(HWND window) const
{
    // The null test matters because an editor not yet created has a null handle too, and
    // WM_COMMAND from a menu carries a null window.
    return window && (window == m_ListEdit.m_hWnd || window == m_ListCombo.m_hWnd ||
                      window == m_ListDate.m_hWnd);
}

// Returns FALSE when the cell cannot be brought into view, the list lacks the focus or the editor
// fails to open. A cell that is not editable here, or a column of -1, counts as success once it
// has been scrolled into view.
template <class T>
BOOL CListImpl<T>::EditItem(int item, int column)
{
    if (!ScrollItemIntoView(item, column))
        return FALSE;
    RECT cell;
    // The focus test keeps a delayed edit from pulling the focus out of another window. The
    // rectangle is taken after scrolling because scrolling moves the cell.
    if (::GetFocus() != this->m_hWnd || !GetItemRect(item, column, cell))
        return FALSE;
    if (column == -1)
        return TRUE;
    int subItem = GetColumnIndex(column);
    unsigned flags = GetItemFlags(item, subItem);
    int type = GetItemType(item, subItem);
    if ((flags & ITEM_FLAG_READONLY) ||
        (type != ITEM_TYPE_EDIT && type != ITEM_TYPE_DATE && type != ITEM_TYPE_COMBO))
        return TRUE;
    // The flag is set before RDW_UPDATENOW forces a paint, so the list is already drawn in its
    // editing state when the editor appears.
    m_Editing = TRUE;
    this->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    BOOL opened = FALSE;
    switch (type) {
    case ITEM_TYPE_EDIT:
        opened = m_ListEdit.Show(this->m_hWnd, item, column, cell, flags,
                                 Data()->GetItemText(item, subItem));
        break;
    case ITEM_TYPE_DATE: {
        SYSTEMTIME date;
        GetItemDate(item, subItem, date);
        opened = m_ListDate.Show(this->m_hWnd, item, column, cell, flags, date);
        break;
    }
    default:
        opened = m_ListCombo.Show(this->m_hWnd, item, column, cell, flags,
                                  Data()->GetItemText(item, subItem), m_UseThemes,
                                  m_Columns[column].m_ComboList);
        break;
    }
    if (!opened) {
        // No editor will ever report an end: the list must not stay in editing.
        m_Editing = FALSE;
        RedrawAll();
    }
    return opened;
}

// Escape drops the edit without telling the parent; another key value sends LCN_MODIFIED. The flag
// is cleared first, so the parent's handler finds the list no longer editing.
template <class T>
LRESULT CListImpl<T>::OnEndEdit(const CListEditNotify& notify)
{
    m_Editing = FALSE;
    if (notify.key != VK_ESCAPE) {
        if (notify.key == VK_TAB)
            this->PostMessage(WM_KEYDOWN, VK_TAB, 0);
        // The edited value goes to the parent, which keeps it: the list stores none. The copies
        // live while the notification is being sent, whatever the editor does meanwhile.
        std::wstring text = notify.text ? notify.text : L"";
        SYSTEMTIME date{};
        if (notify.date)
            date = *notify.date;
        // The editor's subItem goes in as a display column, the same numbering EditItem gave to
        // Show, and SendNotify maps it for the parent.
        SendNotify(notify.item, notify.subItem, LCN_MODIFIED, text.c_str(),
                   notify.date ? &date : nullptr);
    }
    InvalidateItem(notify.item, -1);
    return 0;
}

template <class T>
void CListImpl<T>::OnDelayedEdit()
{
    // Windows timers repeat until killed, and this one must fire once. The focus is read now
    // because it may have moved during the delay.
    this->KillTimer(LIST_TIMER_EDIT);
    int item = GetEffectiveFocusItem();
    if (item != -1)
        EditItem(item, GetEffectiveFocusColumn());
}

// ---- messages ----

template <class T>
LRESULT CListImpl<T>::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Returning -1 from WM_CREATE makes the window's creation fail.
    return Data()->Initialise() ? 0 : -1;
}

template <class T>
LRESULT CListImpl<T>::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_DragDrop.m_Window) {
        m_DragDrop.m_DropTarget = nullptr;
        // OLE holds on to the drop target until it is revoked, and revoking needs a window handle
        // that still exists.
        RevokeDragDrop(m_DragDrop.m_Window);
        m_DragDrop.m_Window = nullptr;
    }
    for (HWND child : {m_DropArrows.m_hWnd, m_TitleTip.m_hWnd, m_ListEdit.m_hWnd,
                       m_ListCombo.m_hWnd, m_ListDate.m_hWnd})
        if (child && ::IsWindow(child))
            ::DestroyWindow(child);
    if (m_ToolTip && ::IsWindow(m_ToolTip))
        ::DestroyWindow(m_ToolTip);
    // OnRelayToolTip tests this handle, so clearing it stops messages from being relayed to a
    // destroyed window.
    m_ToolTip = nullptr;
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    StopSmoothScroll();
    // Takes the focus away from the open editor, whose cell rectangle is about to go stale. The
    // scroll and wheel handlers do the same.
    if (m_Editing)
        this->SetFocus();
    ResetScrollBars(3, -1, false);
    RedrawAll();
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnFocusChange(UINT, WPARAM, LPARAM, BOOL&)
{
    RedrawAll();
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&)
{
    return listmessages::kDialogCodes;
}

// Reads the thumb through GetScrollInfo because the scroll message carries only 16 bits: 4000 rows
// of 20 pixels make 80000, beyond 65535. Returns false when the thumb has not moved, and the
// caller then skips the redraw.
template <class T>
bool CListImpl<T>::ReadTrackPosition(int bar, int current, int& position)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    if (!this->GetScrollInfo(bar, &si) || si.nTrackPos == current)
        return false;
    position = si.nTrackPos;
    return true;
}

template <class T>
LRESULT CListImpl<T>::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (m_Editing)
        this->SetFocus();
    HideTitleTip(true);
    int code = LOWORD(wParam);
    if (code > SB_ENDSCROLL)
        return 0;
    if (code == SB_ENDSCROLL) {
        // Sent when the scroll bar is released, this lets the next line or page step be animated
        // again.
        m_SmoothScrollStarted = FALSE;
        return 0;
    }
    RECT client;
    this->GetClientRect(&client);
    int page = client.bottom - RowAreaTop();
    int p = this->GetScrollPos(SB_VERT);
    int position = p;
    bool animated = false;
    switch (code) {
    case SB_LINEUP:
        position = std::max(0, p - m_RowHeight);
        animated = m_SmoothScroll;
        break;
    case SB_LINEDOWN:
        position = p + m_RowHeight;
        animated = m_SmoothScroll;
        break;
    case SB_PAGEUP:
        position = std::max(0, p - page);
        animated = m_SmoothScroll;
        break;
    case SB_PAGEDOWN:
        position = p + page;
        animated = m_SmoothScroll;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (!ReadTrackPosition(SB_VERT, p, position))
            return 0;
        break;
    case SB_TOP:
        position = 0;
        break;
    // Only SB_BOTTOM gets here, as the other codes are handled or have returned above.
    default:
        position = ItemCount() * m_RowHeight;
        break;
    }
    int rowBefore = m_RowHeight > 0 ? p / m_RowHeight : 0;
    ResetScrollBars(1, position, false);
    // The scroll bar already stands at its final position, so FirstDrawnRow gives the target row
    // and the animation only covers the way from rowBefore. A step arriving while the flag is set
    // jumps instead.
    if (animated && !m_SmoothScrollStarted)
        m_SmoothScrollStarted = StartSmoothScroll(rowBefore, FirstDrawnRow());
    else
        StopSmoothScroll();
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnHScroll(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    StopSmoothScroll();
    if (m_Editing)
        this->SetFocus();
    HideTitleTip(true);
    int code = LOWORD(wParam);
    if (code > SB_RIGHT)
        return 0;
    RECT client;
    this->GetClientRect(&client);
    int w = client.right, p = this->GetScrollPos(SB_HORZ), t = m_TotalWidth;
    int position = p;
    switch (code) {
    case SB_LINELEFT:
        position = std::max(0, p - listmessages::kHorizontalLine);
        break;
    case SB_LINERIGHT:
        position = std::min(p + listmessages::kHorizontalLine, t - 1);
        break;
    case SB_PAGELEFT:
        position = std::max(0, p - w);
        break;
    case SB_PAGERIGHT:
        position = std::min(p + w, t - 1);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (!ReadTrackPosition(SB_HORZ, p, position))
            return 0;
        break;
    case SB_LEFT:
        position = 0;
        break;
    default:
        position = t - 1;
        break;
    }
    // With a total width of 0 the right limit t - 1 is -1, hence the lower bound.
    ResetScrollBars(0, std::max(0, position), false);
    RedrawAll();
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnCancelMode(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_ButtonDown)
        ::ReleaseCapture();
    HideTitleTip(true);
    m_DropArrows.Hide();
    m_DragColumn = m_PressedColumn = -1;
    return 0;
}

// A tooltip control does not see the mouse messages of the window it serves, so they are relayed
// to it. Leaving handled FALSE lets normal processing go on.
template <class T>
LRESULT CListImpl<T>::OnRelayToolTip(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (m_ToolTip) {
        MSG relay{this->m_hWnd, msg, wParam, lParam, 0, {0, 0}};
        ::SendMessageW(m_ToolTip, TTM_RELAYEVENT, 0, (LPARAM)&relay);
    }
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HideTitleTip(true);
    if (m_Editing)
        this->SetFocus();
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // "One screen at a time" turns a notch into a page of rows, in the wheel's direction.
    int lines = m_WheelLines < 0 ? GetVisibleRowCount(false) : m_WheelLines;
    // Multiplying first keeps partial notches: a delta of 40 at 3 lines gives 120 / 120 = 1 row,
    // while dividing first would give 0. A positive delta scrolls up.
    int rows = delta * lines / WHEEL_DELTA;
    int position = this->GetScrollPos(SB_VERT) - rows * m_RowHeight;
    if (rows > 0 && position <= 0)
        position = 0;
    ResetScrollBars(1, position, false);
    RedrawAll();
    return 1;
}

template <class T>
LRESULT CListImpl<T>::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    switch (wParam) {
    case LIST_TIMER_RESIZE:
        ResizeColumnStep(true);
        break;
    case LIST_TIMER_EDIT:
        OnDelayedEdit();
        break;
    case LIST_TIMER_BAND:
        if (!m_BandSelecting) {
            this->KillTimer(LIST_TIMER_BAND);
        } else {
            // WM_TIMER brings no mouse position, so it comes from GetMessagePos in screen
            // coordinates. The GET_X_LPARAM macros keep the sign, which monitors left of or above
            // the primary one need.
            DWORD at = GetMessagePos();
            POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
            this->ScreenToClient(&p);
            BandAutoScroll(p);
            // Selecting follows the scroll, so rows that have just come into view are counted in.
            SelectBandItems();
            RedrawAll();
        }
        break;
    case LIST_TIMER_SMOOTHSCROLL:
        if (!SmoothScrollStep())
            StopSmoothScroll();
        break;
    default:
        handled = FALSE;
        break;
    }
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnSysKeyDown(UINT, WPARAM, LPARAM, BOOL& handled)
{
    HideTitleTip(false);
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnSettingsChange(UINT, WPARAM, LPARAM, BOOL&)
{
    LoadListSettings();
    ResetScrollBars(3, -1, true);
    RedrawAll();
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnNotify(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    const NMHDR* header = (const NMHDR*)lParam;
    if (header->code == LCN_ENDEDIT)
        return OnEndEdit(*(const CListEditNotify*)lParam);
    // The editors' own notifications (the date picker's calendar closing) go back to them.
    if (IsEditor(header->hwndFrom))
        return this->ReflectNotifications(msg, wParam, lParam, handled);
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // The combo box ends its edit when it hears of its own focus loss, which reaches the list.
    if (IsEditor((HWND)lParam))
        return this->ReflectNotifications(msg, wParam, lParam, handled);
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CListImpl<T>::OnCtlColour(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    return this->DefWindowProc(msg, wParam, lParam);
}
