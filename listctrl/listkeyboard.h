// The list control's keyboard: moving the focus and the selection, the focus cell between
// columns, sideways scrolling, toggling check cells, selecting everything, and finding rows by
// typing the first letters or digits of their text in the sorted column. Part of listimpl.h.
#pragma once

#include "listctrl/typeahead.h"

#include <algorithm>

namespace listkeyboard {

const int kSidewaysStep = 5;
const int kSidewaysCtrlStep = 50;

}  // namespace listkeyboard

template <class T>
LRESULT CListImpl<T>::OnKeyMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    OnKeyDown(LOWORD(wParam));
    return 0;
}

template <class T>
void CListImpl<T>::OnKeyDown(UINT key)
{
    StopSmoothScroll();
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    int w = GetEffectiveFocusItem();
    int c = GetEffectiveFocusColumn();
    int count = ItemCount();
    int lastColumn = GetColumnCount() - 1;
    int item = m_FocusItem, column = m_FocusColumn;
    switch (key) {
    case VK_TAB:
        // Without a focus cell Tab has nothing to move, and a multiple selection stays.
        if (ctrl || !m_CellFocus)
            return;
        item = w;
        column = shift ? std::max(c - 1, 0) : std::min(c + 1, lastColumn);
        break;
    case VK_PRIOR:
        item = std::max(w - GetVisibleRowCount(false) + 1, 0);
        column = c;
        break;
    case VK_NEXT:
        item = std::min(w + GetVisibleRowCount(false) - 1, count - 1);
        column = c;
        break;
    case VK_END:
        item = count - 1;
        column = c;
        break;
    case VK_HOME:
        item = 0;
        column = c;
        break;
    case VK_UP:
        item = std::max(w - 1, 0);
        column = c;
        break;
    case VK_DOWN:
        item = std::min(w + 1, count - 1);
        column = c;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (!m_CellFocus) {
            // Sideways scrolling moves the view only: focus and selection stay as they are.
            ScrollSideways(key == VK_LEFT, ctrl);
            return;
        }
        item = w;
        column = key == VK_LEFT ? std::max(c - 1, 0) : std::min(c + 1, lastColumn);
        break;
    case VK_SPACE:
        ToggleCell(w, c);
        return;
    default:
        if (ctrl) {
            if (key == 'A' && !m_SingleSelect) {
                for (int i = 0; i < count; ++i)
                    m_SelectedItems.insert(i);
                RedrawAll();
            }
            return;
        }
        if (wchar_t ch = TypeAheadCharacter(key))
            TypeAhead(ch, w, c);
        return;
    }
    m_FocusItem = item;
    m_FocusColumn = column;
    ScrollItemIntoView(m_FocusItem, m_FocusColumn);
    // Ctrl with a navigation key moves only the focus and the view.
    if (!ctrl)
        SelectItem(m_FocusItem, m_FocusColumn, shift ? MK_SHIFT : 0);
}

template <class T>
void CListImpl<T>::ScrollSideways(bool left, bool ctrl)
{
    int step = ctrl ? listkeyboard::kSidewaysCtrlStep : listkeyboard::kSidewaysStep;
    int position = this->GetScrollPos(SB_HORZ);
    if (left)
        position = position - step > 0 ? position - step : 0;
    else
        position = position + step < m_TotalWidth - 1 ? position + step : m_TotalWidth - 1;
    this->SetScrollPos(SB_HORZ, std::max(position, 0), TRUE);
    RedrawAll();
}

template <class T>
void CListImpl<T>::ToggleCell(int item, int column)
{
    // Without a current item there is nothing to toggle: the owner would hear of row -1.
    if (item < 0)
        return;
    int subItem = GetColumnIndex(column);
    int type = GetItemType(item, subItem);
    if ((GetItemFlags(item, subItem) & ITEM_FLAG_READONLY) ||
        (type != ITEM_TYPE_CHECK && type != ITEM_TYPE_TRISTATE))
        return;
    // Without a focus cell the first data column is toggled; the owner hears which one.
    if (column < 0)
        column = ColumnOfSubItem(subItem);
    NotifyParent(item, column, LCN_MODIFIED);
    InvalidateItem(item, -1);
}

template <class T>
void CListImpl<T>::TypeAhead(wchar_t ch, int item, int column)
{
    int subItem = m_SortColumn == -1 ? 0 : m_SortColumn;
    TypeAheadStep step = NextTypeAheadStep(m_SearchText, m_SearchTick, GetTickCount(), ch, item);
    m_SearchText = step.text;
    m_SearchTick = GetTickCount();
    if (step.extended && m_SearchText.size() > 1 && item >= 0 &&
        BeginsWithNoCase(Data()->GetItemText(item, subItem), m_SearchText))
        return;
    int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        int row = (step.startRow + i) % count;
        if (BeginsWithNoCase(Data()->GetItemText(row, subItem), m_SearchText)) {
            SelectItem(row, column, 0);
            ScrollItemIntoView(row, column);
            return;
        }
    }
}
