// The list control's geometry and the steps its handlers share: scroll ranges, item and column
// rectangles, hit tests, scrolling an item into view, the smooth scroll, the band selection with
// its auto-scroll, the column resize step and the title-tip trigger. Part of listimpl.h.
#pragma once

#include <algorithm>

namespace listgeometry {

// In milliseconds, shared by the smooth scroll and the column resize timers.
const UINT kTimerPeriod = 20;

}  // namespace listgeometry

// The type is 0 for the horizontal bar, 1 for the vertical and 3 for both; other values do
// nothing. A negative position leaves the thumb where it is.
template <class T>
void CListImpl<T>::ResetScrollBars(int type, int position, bool recount)
{
    if (type != 0 && type != 1 && type != 3)
        return;
    // Comes before the window check, so the total width is right even while no window exists.
    if (recount) {
        m_TotalWidth = 0;
        for (const CListColumn& c : m_Columns)
            m_TotalWidth += c.m_Width;
    }
    if (!this->m_hWnd)
        return;
    if ((type == 1 || type == 3) && m_VertScrollEnabled) {
        RECT client;
        this->GetClientRect(&client);
        // A client area lower than the header would give a negative page.
        int page = std::max(0, (int)client.bottom - RowAreaTop());
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | (position >= 0 ? SIF_POS : 0);
        si.nMax = VerticalScrollMaximum(ItemCount(), m_RowHeight, page);
        si.nPage = (UINT)page;
        si.nPos = position;
        this->SetScrollInfo(SB_VERT, &si, TRUE);
    }
    if ((type == 0 || type == 3) && m_HorzScrollEnabled) {
        // Read again: a vertical scroll bar that came or went changed the width.
        RECT client;
        this->GetClientRect(&client);
        int page = client.right;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | (position >= 0 ? SIF_POS : 0);
        // The maximum is inclusive: 500 pixels of columns in a 300 pixel view give 499, so the
        // thumb can reach 200. When the columns fit, 0 leaves nothing to scroll.
        si.nMax = page < m_TotalWidth ? m_TotalWidth - 1 : 0;
        si.nPage = (UINT)std::max(0, page);
        si.nPos = position;
        this->SetScrollInfo(SB_HORZ, &si, TRUE);
        m_HorzScrollShown = si.nMax > page;
    }
}

template <class T>
int CListImpl<T>::GetVisibleRowCount(bool countPartial)
{
    RECT client;
    this->GetClientRect(&client);
    return RowsInView(client.bottom - RowAreaTop(), m_RowHeight, countPartial);
}

// Adds up the widths before the column and takes off the scroll position. With widths 100 and 50
// and a scroll of 30, column 1 spans 70 to 120. The result may lie outside the client area.
template <class T>
BOOL CListImpl<T>::GetColumnRect(int column, RECT& rect)
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += m_Columns[c].m_Width;
    int scroll = this->GetScrollPos(SB_HORZ);
    rect = RECT{left - scroll, 0, left + m_Columns[column].m_Width - scroll, m_HeaderHeight};
    return TRUE;
}

// Succeeds only for rows at least partly in view. Column -1 gives the whole row, cut at the
// client's right edge; a single column is not cut.
template <class T>
BOOL CListImpl<T>::GetItemRect(int item, int column, RECT& rect)
{
    int first = FirstDrawnRow();
    if (item < first || item >= ItemCount() || item >= first + GetVisibleRowCount(true))
        return FALSE;
    RECT client;
    this->GetClientRect(&client);
    rect.left = client.left;
    rect.right = std::min((int)client.right, RowRight());
    rect.top = RowAreaTop() + (item - first) * m_RowHeight;
    rect.bottom = rect.top + m_RowHeight;
    if (column != -1) {
        RECT c;
        if (!GetColumnRect(column, c))
            return FALSE;
        rect.left = c.left;
        rect.right = c.right;
    }
    return TRUE;
}

// Stricter than GetItemRect: the row must be in view in full. The column counts only with cell
// focus, and one wider than the client area never passes.
template <class T>
BOOL CListImpl<T>::IsItemVisible(int item, int column)
{
    int first = FirstDrawnRow();
    if (item < first || item >= ItemCount() || item >= first + GetVisibleRowCount(false))
        return FALSE;
    if (!m_CellFocus || column == -1)
        return TRUE;
    RECT c, client;
    if (!GetColumnRect(column, c))
        return FALSE;
    this->GetClientRect(&client);
    return c.left >= client.left && c.right <= client.right;
}

// FALSE does not mean that nothing was hit: on a row but in no column, item is set and column
// equals the column count. Both are -1 when no row was hit.
template <class T>
BOOL CListImpl<T>::HitTestItem(POINT point, int& item, int& column)
{
    item = column = -1;
    int top = RowAreaTop();
    if (point.y < top || m_RowHeight <= 0)
        return FALSE;
    // With the rows starting at 20, a row height of 16 and a scroll of 32, y = 55 gives 35 / 16 +
    // 32 / 16 = 4.
    int hit = (point.y - top) / m_RowHeight + this->GetScrollPos(SB_VERT) / m_RowHeight;
    if (hit < 0 || hit >= ItemCount())
        return FALSE;
    item = hit;
    int left = -this->GetScrollPos(SB_HORZ);
    for (int c = 0; c < GetColumnCount(); ++c) {
        int right = left + m_Columns[c].m_Width;
        if (left < point.x && point.x < right) {
            column = c;
            return TRUE;
        }
        left = right;
    }
    column = GetColumnCount();
    return FALSE;
}

// The flags are cleared on every call, but column is written only on a hit, so callers must set it
// beforehand if they read it after a miss.
template <class T>
BOOL CListImpl<T>::HitTestHeader(POINT point, int& column, unsigned& flags)
{
    flags = 0;
    if (!m_ShowHeader || point.y < 0 || point.y > m_HeaderHeight)
        return FALSE;
    std::vector<int> widths;
    for (const CListColumn& c : m_Columns)
        widths.push_back(c.m_Width);
    HeaderHit hit = HitTestHeaderColumns(widths, this->GetScrollPos(SB_HORZ), point.x);
    if (!hit.hit)
        return FALSE;
    column = hit.column;
    flags = hit.flags;
    return TRUE;
}

// Moves as little as needed and returns 1, also when nothing had to move. It returns 0 only for a
// column that does not exist, and by then the row may already have been scrolled.
template <class T>
int CListImpl<T>::ScrollItemIntoView(int item, int column)
{
    if (IsItemVisible(item, column))
        return 1;
    HideTitleTip(true);
    RECT client;
    this->GetClientRect(&client);
    int top = RowAreaTop(), bottom = client.bottom;
    int first = FirstDrawnRow();
    int y = (item - first) * m_RowHeight + top;
    int newFirst = first;
    // A row above the view, or one higher than the view, goes to the top. A row below becomes the
    // last full one: with 5 full rows, item 17 makes 17 - 5 + 1 = 13 the first. A row that already
    // fits stays, as only its column may be out of view.
    if (y < top)
        newFirst = item;
    else if (y + m_RowHeight <= bottom)
        newFirst = first;
    else if (m_RowHeight > bottom - top)
        newFirst = item;
    else
        newFirst = item - GetVisibleRowCount(false) + 1;
    // The vertical scroll position is in pixels, hence the row height.
    if (newFirst != first && newFirst >= 0)
        this->SetScrollPos(SB_VERT, newFirst * m_RowHeight, TRUE);
    if (m_CellFocus && column != -1) {
        RECT c;
        if (!GetColumnRect(column, c))
            return 0;
        int delta = 0;
        // A column too wide for the view is aligned at its left edge, so its start can be read.
        // Otherwise it moves just enough: in a 300 pixel view, a column from 280 to 340 scrolls by
        // 40.
        if (c.right - c.left > client.right || c.left < client.left)
            delta = c.left - client.left;
        else if (c.right > client.right)
            delta = c.right - client.right;
        if (delta)
            this->SetScrollPos(SB_HORZ, this->GetScrollPos(SB_HORZ) + delta, TRUE);
    }
    // SetScrollPos moves only the thumb, so the rows must be repainted.
    RedrawAll();
    return 1;
}

// Draws every row that the move passes into one tall bitmap, from which SmoothScrollStep copies a
// sliding part. Going from row 5 to row 8 with 10 rows in view takes 13 rows, starting at row 5.
// StopSmoothScroll frees the bitmap.
template <class T>
BOOL CListImpl<T>::StartSmoothScroll(int fromRow, int toRow)
{
    if (fromRow == toRow)
        return FALSE;
    SmoothScrollPlan plan = PlanSmoothScroll(toRow - fromRow, m_RowHeight);
    m_ScrollOffset = plan.offset;
    m_ScrollStep = plan.step;
    m_ScrollSlowSteps = plan.slowSteps;
    m_SmoothScrollDown = fromRow < toRow;
    RECT client;
    this->GetClientRect(&client);
    int rows = std::abs(toRow - fromRow) + GetVisibleRowCount(true);
    int height = rows * m_RowHeight;
    // A new scroll may begin before the last one was stopped.
    if (m_ScrollBitmap)
        DeleteObject(m_ScrollBitmap);
    HDC window = ::GetDC(this->m_hWnd);
    m_ScrollBitmap =
        CreateCompatibleBitmap(window, std::max(1, (int)client.right), std::max(1, height));
    HDC memory = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(memory, m_ScrollBitmap);
    // Below the last item no row is drawn, so the background must already be there.
    FillSolid(memory, RECT{0, 0, client.right, height}, m_WindowColour);
    RECT row{-this->GetScrollPos(SB_HORZ), 0, RowRight(), m_RowHeight};
    for (int item = std::min(fromRow, toRow), count = ItemCount(); item < count && row.top < height;
         ++item) {
        DrawItem(memory, item, row);
        OffsetRect(&row, 0, m_RowHeight);
    }
    // The bitmap must leave the memory DC, since SmoothScrollStep selects it into another one.
    SelectObject(memory, old);
    DeleteDC(memory);
    ::ReleaseDC(this->m_hWnd, window);
    // Shows the first frame at once instead of one timer period later.
    SmoothScrollStep();
    this->SetTimer(LIST_TIMER_SMOOTHSCROLL, listgeometry::kTimerPeriod);
    return TRUE;
}

// Draws one frame straight to the window. FALSE means that the scroll is over or has no bitmap,
// and nothing was drawn.
template <class T>
BOOL CListImpl<T>::SmoothScrollStep()
{
    SmoothScrollPlan plan{m_ScrollOffset, m_ScrollStep, m_ScrollSlowSteps};
    bool going = AdvanceSmoothScroll(plan);
    m_ScrollOffset = plan.offset;
    if (!m_ScrollBitmap || !going)
        return FALSE;
    RECT client;
    this->GetClientRect(&client);
    int top = RowAreaTop();
    BITMAP bm{};
    GetObjectW(m_ScrollBitmap, sizeof bm, &bm);
    int viewRows = GetVisibleRowCount(true) * m_RowHeight;
    // The offset is the distance left to go. With 13 rows of 16 pixels and 10 in view, scrolling
    // down at offset 48 copies from 0, the old view, and at offset 0 from 48, the new one.
    // Scrolling up, the new view is at the top of the bitmap, so the offset is the source itself.
    int source = m_SmoothScrollDown ? bm.bmHeight - viewRows - m_ScrollOffset : m_ScrollOffset;
    HDC window = ::GetDC(this->m_hWnd);
    HDC memory = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(memory, m_ScrollBitmap);
    BitBlt(window, 0, top, client.right, client.bottom - top, memory, 0, source, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ::ReleaseDC(this->m_hWnd, window);
    return TRUE;
}

template <class T>
void CListImpl<T>::StopSmoothScroll()
{
    this->KillTimer(LIST_TIMER_SMOOTHSCROLL);
    if (m_ScrollBitmap)
        DeleteObject(m_ScrollBitmap);
    // A null handle makes a late SmoothScrollStep return without drawing.
    m_ScrollBitmap = nullptr;
    RedrawAll();
}

// Rebuilds the selection from the band alone, dropping what was selected before. The first row
// touched becomes the anchor and the last one the focus item, whichever way the band was drawn.
template <class T>
void CListImpl<T>::SelectBandItems()
{
    m_SelectedItems.clear();
    bool any = false;
    // A band that lies wholly to the right of the columns selects nothing.
    if (m_BandRect.left < m_TotalWidth - 1 && m_RowHeight > 0) {
        RECT band = m_BandRect;
        int vertical = this->GetScrollPos(SB_VERT);
        // The band is kept in scrolled coordinates, so that it stays on its rows while the view
        // moves; here it is turned into client coordinates.
        OffsetRect(&band, -this->GetScrollPos(SB_HORZ), -vertical);
        int top = RowAreaTop();
        int first = vertical / m_RowHeight + (band.top - top) / m_RowHeight;
        // Division rounds toward zero, which is one row too low here: with the rows starting at 20
        // and 16 high, a top of -10 gives -30 / 16 = -1, where -2 is meant.
        if (band.top < 0)
            --first;
        int last = vertical / m_RowHeight + (band.bottom - top) / m_RowHeight;
        first = std::max(first, 0);
        last = std::min(last, ItemCount() - 1);
        for (int row = first; row <= last; ++row) {
            if (!any)
                m_AnchorItem = row;
            any = true;
            m_SelectedItems.insert(row);
            m_FocusItem = row;
            m_FocusColumn = -1;
        }
    }
    if (!any)
        m_AnchorItem = -1;
}

// Scrolls one line toward a pointer outside the row area and stretches the band to the new edge.
// TRUE means that the view moved; at the end of the range the band is left alone.
template <class T>
BOOL CListImpl<T>::BandAutoScroll(POINT point)
{
    RECT client;
    this->GetClientRect(&client);
    int top = RowAreaTop();
    bool scrolled = false;
    // Goes through the list's own scroll messages and compares positions before and after, as the
    // message result does not tell whether anything moved.
    auto scroll = [this](UINT message, int bar, WORD code, int& position) {
        int before = this->GetScrollPos(bar);
        this->SendMessage(message, code, 0);
        position = this->GetScrollPos(bar);
        return position != before;
    };
    int v = 0, h = 0;
    if (point.y < top) {
        if (scroll(WM_VSCROLL, SB_VERT, SB_LINEUP, v)) {
            // The new scroll position turns client into band coordinates. With the rows starting
            // at 20, a position of 100, the pointer at 5 and the anchor at 300, the band runs from
            // 119 to 300.
            m_BandRect.top = top + v - 1;
            m_BandRect.bottom = std::max((int)m_BandAnchor.y, (int)point.y + v - 1);
            scrolled = true;
        }
    } else if (point.y > client.bottom) {
        if (scroll(WM_VSCROLL, SB_VERT, SB_LINEDOWN, v)) {
            m_BandRect.top = std::min((int)m_BandAnchor.y, (int)point.y + v + 1);
            m_BandRect.bottom = client.bottom + v + 1;
            scrolled = true;
        }
    }
    if (point.x < client.left) {
        if (scroll(WM_HSCROLL, SB_HORZ, SB_LINELEFT, h)) {
            m_BandRect.left = client.left + h - 1;
            m_BandRect.right = std::max((int)m_BandAnchor.x, (int)point.x + h - 1);
            scrolled = true;
        }
    } else if (point.x > client.right) {
        if (scroll(WM_HSCROLL, SB_HORZ, SB_LINERIGHT, h)) {
            m_BandRect.left = std::min((int)m_BandAnchor.x, (int)point.x + h + 1);
            m_BandRect.right = client.right + h + 1;
            scrolled = true;
        }
    }
    return scrolled;
}

// Called for mouse moves and for ticks of the resize timer. A mouse move sets the width from the
// distance to the press; a tick shrinks the column bit by bit while the view is scrolled fully
// right. Only one of the two sets the width at a time, ruled by m_ResizeTimerRunning.
template <class T>
void CListImpl<T>::ResizeColumnStep(bool fromTimer)
{
    HideTitleTip(true);
    if (m_ResizeColumn < 0 || m_ResizeColumn >= GetColumnCount())
        return;
    // A screen coordinate, so m_ResizeStartX must be one too. The cast to short keeps it negative
    // on a monitor left of the primary one.
    int x = (short)LOWORD(GetMessagePos());
    RECT client;
    this->GetClientRect(&client);
    // With 500 pixels of columns in a 300 pixel view this is 199, so the last position, 200,
    // counts as fully right.
    int scrollEnd = m_TotalWidth - client.right - 1;
    int position = this->GetScrollPos(SB_HORZ);
    int current = m_Columns[m_ResizeColumn].m_Width;
    int width;
    if (!fromTimer) {
        width = std::max(0, m_ResizeStartWidth + x - m_ResizeStartX);
        if (m_HorzScrollShown && position >= scrollEnd && width < current) {
            // Narrowing while scrolled fully right: the timer shrinks the column on.
            if (!m_ResizeTimerRunning) {
                m_ResizeTimerRunning = TRUE;
                m_ResizeTimerX = x;
                this->SetTimer(LIST_TIMER_RESIZE, listgeometry::kTimerPeriod);
            }
            return;
        }
        // While the timer runs, mouse moves leave the width to it.
        if (m_ResizeTimerRunning)
            return;
    } else {
        // The timer ends when the drag is over, the scroll bar is gone or the pointer is back to
        // the right of where the timer began. The start is moved to the pointer, so the next mouse
        // move goes on from the present width without a jump.
        if (!(m_ResizingColumn && m_HorzScrollShown && x <= m_ResizeTimerX)) {
            this->KillTimer(LIST_TIMER_RESIZE);
            m_ResizeStartX = x;
            m_ResizeTimerRunning = FALSE;
            return;
        }
        if (x >= m_ResizeStartX || position < scrollEnd)
            return;
        // The further left the pointer, the faster the column shrinks: 10 pixels left of the
        // timer's start takes 10 off at each tick, 80 to 70 to 60. The start width follows for the
        // mouse moves that come after.
        width = std::max(0, current + (x - m_ResizeTimerX));
        m_ResizeStartWidth = width;
    }
    SetColumnWidth(m_ResizeColumn, width);
}

// The column must be valid, as it is used as an index unchecked. A date that cannot be read gives
// an empty text, which ShowTitleTip takes as no tip.
template <class T>
std::wstring CListImpl<T>::CellTipText(int item, int column)
{
    const CListColumn& c = m_Columns[column];
    switch (c.m_ItemType) {
    case ITEM_TYPE_DATE: {
        SYSTEMTIME date;
        return GetItemDate(item, c.m_SubItem, date) ? DateCellText(date, c.m_Flags) : L"";
    }
    case ITEM_TYPE_CHECK:
    case ITEM_TYPE_TRISTATE:
    case ITEM_TYPE_PROGRESS:
    case ITEM_TYPE_HIDDEN:
        return L"";
    default:
        return Data()->GetItemText(item, c.m_SubItem);
    }
}

template <class T>
BOOL CListImpl<T>::ShowTitleTip(POINT point, int item, int column)
{
    // The cell whose tip was shown last is skipped, so moving within it does not show the tip
    // again.
    if (m_Editing || (item == m_TipItem && column == m_TipColumn))
        return FALSE;
    RECT cell;
    if (column < 0 || column >= GetColumnCount() || !GetItemRect(item, column, cell)) {
        HideTitleTip(true);
        return FALSE;
    }
    RECT text = TextRect(cell, column);
    if (!PtInRect(&text, point))
        return FALSE;
    std::wstring tip = CellTipText(item, column);
    if (!tip.empty()) {
        RECT screen = text;
        this->ClientToScreen(&screen);
        if (m_TitleTip.Show(screen, tip, L"")) {
            // Remembered only once the tip is up; a cell that showed none is tried again at the
            // next call.
            m_TipItem = item;
            m_TipColumn = column;
            return TRUE;
        }
    }
    HideTitleTip(true);
    return FALSE;
}

// Without forget the cell stays remembered, and ShowTitleTip will not bring its tip back until the
// remembered cell changes.
template <class T>
void CListImpl<T>::HideTitleTip(bool forget)
{
    m_TitleTip.Hide();
    if (forget)
        m_TipItem = m_TipColumn = -1;
}

// Repaints the header strip alone, without erasing it first; the rows are left as they are.
template <class T>
void CListImpl<T>::InvalidateHeader()
{
    if (!m_ShowHeader)
        return;
    RECT r;
    this->GetClientRect(&r);
    r.bottom = m_HeaderHeight;
    this->InvalidateRect(&r, FALSE);
}
