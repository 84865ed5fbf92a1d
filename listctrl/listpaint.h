// The list control's painting: background, rows cell by cell by type, selection and focus marks,
// the band overlay, and the header with its images and sort arrow. Part of listimpl.h.
#pragma once

#include <algorithm>
#include <cwchar>

namespace listpaint {

// Paints the list into a device context in layers. DoPaint fills the background, walks the visible
// rows through DrawItem and DrawCell, lays the selection band over them and draws the header last,
// so that the header covers whatever reached into its strip. Horizontal scrolling shifts rows and
// header by the same offset, while vertical scrolling picks the first row to draw. HeaderThemed()
// chooses between the themed and the classic look at each layer. The hot, pressed, focus and band
// members that the mouse code sets are read here, so a change to them shows once the area
// concerned is invalidated.
const int kImageSize = 16;
const int kSortArrowSpace = 15;
// The tint of a band: the rows show through at 180 out of 255 over the band colour.
const BYTE kBandOpacity = 180;

}  // namespace listpaint

// Turns the vertical scroll position, in pixels, into a row index. The division drops the
// remainder: at position 45 with rows 20 high the result is 2, and DoPaint puts row 2 flush under
// the header, so rows scroll in whole steps. A row height of 0, as before the metrics are loaded,
// gives 0 instead of a division by zero.
template <class T>
int CListImpl<T>::FirstDrawnRow() const
{
    return m_RowHeight > 0 ? this->GetScrollPos(SB_VERT) / m_RowHeight : 0;
}

// The right edge of a row in client coordinates. It moves left as the view scrolls right: a total
// width of 500 scrolled by 120 ends at 379.
template <class T>
int CListImpl<T>::RowRight() const
{
    return m_TotalWidth - 1 - this->GetScrollPos(SB_HORZ);
}

// Insets a cell to the area for its text: 8 pixels on the left in column 0, 7 in the others, and 4
// on the right. A narrow cell yields an inverted rectangle, so DrawCell tests the result before it
// draws. DrawHeaderColumn repeats the left insets by hand to keep captions over their texts;
// change both together.
template <class T>
RECT CListImpl<T>::TextRect(const RECT& cell, int column)
{
    RECT r = cell;
    r.left += column == 0 ? 4 : 3;
    r.left += 4;
    r.right -= 4;
    return r;
}

template <class T>
UINT CListImpl<T>::TextFormat(unsigned flags)
{
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the
    // data from turning into an underline.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Centre is tested first, so it wins when a column carries both alignment flags; with neither,
    // the text is left-aligned.
    if (flags & ITEM_FLAG_ALIGN_CENTRE)
        format |= DT_CENTER;
    else if (flags & ITEM_FLAG_ALIGN_RIGHT)
        format |= DT_RIGHT;
    return format;
}

// Editing counts as having the focus, so the selection keeps its active colours while the keyboard
// focus is in another window, such as a cell's editor.
template <class T>
bool CListImpl<T>::HasFocus() const
{
    return ::GetFocus() == this->m_hWnd || m_Editing;
}

// The focus item counts only while it is selected. Otherwise the first entry of the selection
// stands in for it, and -1 means that nothing is selected.
template <class T>
int CListImpl<T>::GetEffectiveFocusItem() const
{
    if (m_FocusItem >= 0 && m_SelectedItems.count(m_FocusItem))
        return m_FocusItem;
    return m_SelectedItems.empty() ? -1 : *m_SelectedItems.begin();
}

// Gives -1 when cell focus is off or nothing is selected. No column has that index, so DrawItem
// then marks no focus cell.
template <class T>
int CListImpl<T>::GetEffectiveFocusColumn() const
{
    return m_CellFocus && GetEffectiveFocusItem() != -1 ? m_FocusColumn : -1;
}

template <class T>
std::wstring CListImpl<T>::GetDateText(const SYSTEMTIME& date)
{
    // Year 0 stands for "no date", which is what GetItemDate leaves when the text has no year.
    if (date.wYear == 0)
        return L"";
    wchar_t buffer[32] = {};
    // A date that Windows rejects, such as month 13, makes the call return 0, and the cell stays
    // blank instead of showing a wrong date.
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, 32))
        return L"";
    return buffer;
}

// Formats the clock part alone. A date stored without a time has hour, minute and second 0, so it
// reads as midnight and not as an empty text.
template <class T>
std::wstring CListImpl<T>::GetTimeText(const SYSTEMTIME& date)
{
    SYSTEMTIME time = date;
    time.wYear = time.wMonth = time.wDay = 0;
    wchar_t buffer[32] = {};
    if (!GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, buffer, 32))
        return L"";
    return buffer;
}

template <class T>
std::wstring CListImpl<T>::DateCellText(const SYSTEMTIME& date, unsigned flags)
{
    // The date-only flag is tested first and wins if both flags are set.
    if (flags & ITEM_FLAG_DATE_ONLY)
        return GetDateText(date);
    if (flags & ITEM_FLAG_TIME_ONLY)
        return GetTimeText(date);
    std::wstring day = GetDateText(date), time = GetTimeText(date);
    // A cell without a date shows its time alone, not after a blank.
    return day.empty() ? time : time.empty() ? day : day + L" " + time;
}

template <class T>
void CListImpl<T>::DoPaint(CDCHandle handle)
{
    HDC dc = handle;
    // The cells change font, text colour and background mode; the matching RestoreDC hands the
    // context back as it came.
    int saved = SaveDC(dc);
    RECT clip;
    GetClipBox(dc, &clip);
    FillSolid(dc, clip, m_WindowColour);
    // The row starts left of the client area by the scroll offset, so the cells can be laid out
    // from its left edge without knowing about scrolling.
    RECT row{-this->GetScrollPos(SB_HORZ), RowAreaTop(), RowRight(), 0};
    for (int item = FirstDrawnRow(), count = ItemCount(); item < count; ++item) {
        row.bottom = row.top + m_RowHeight;
        // Rows run downwards and share one left edge, so once a row lies below the clip, or starts
        // right of it, no later row can show either.
        if (row.top >= clip.bottom || row.left >= clip.right)
            break;
        if (row.bottom > clip.top && row.right >= clip.left)
            DrawItem(dc, item, row);
        row.top = row.bottom;
    }
    // The band is blended over the finished rows, so it must come after them and before the
    // header, which hides the part of the band's frame that reaches above the row area.
    if (m_BandSelecting)
        DrawBand(dc);
    DrawHeader(dc);
    RestoreDC(dc, saved);
}

template <class T>
void CListImpl<T>::DrawItem(HDC dc, int item, const RECT& row)
{
    RECT clip;
    if (GetClipBox(dc, &clip) == NULLREGION || IsRectEmpty(&clip))
        return;
    // The selection is painted across the whole row first; the cells then draw transparent text
    // over it, and the focus cell replaces its own part.
    bool selected = IsSelected(item);
    if (selected) {
        if (HeaderThemed()) {
            bool focused = HasFocus();
            HBRUSH fill = CreateSolidBrush(m_WindowColour);
            DrawDoubleFrame(dc, row, focused ? m_SelectedFrameOuter : m_InactiveFrameOuter,
                            focused ? m_SelectedFrameInner : m_InactiveFrameInner, fill);
            DeleteObject(fill);
            RECT inside = row;
            InflateRect(&inside, -2, -2);
            FillVerticalGradient(dc, inside, focused ? m_SelectedTop : m_InactiveTop,
                                 focused ? m_SelectedBottom : m_InactiveBottom);
        } else {
            FillSolid(dc, row, m_SelectedColour);
        }
    }
    int focusItem = GetEffectiveFocusItem(), focusColumn = GetEffectiveFocusColumn();
    RECT cell{row.left, row.top, row.left, row.bottom};
    for (int column = 0; column < GetColumnCount(); ++column) {
        const CListColumn& c = m_Columns[column];
        // A hidden column ends the row: it and the columns to its right show nothing.
        if (c.m_ItemType == ITEM_TYPE_HIDDEN)
            break;
        // The right edge is the last pixel of the column, hence the -1 here and the +1 below: with
        // widths 100 and 50 from x = 0, the cells run 0 to 99 and 100 to 149.
        cell.right = cell.left + c.m_Width - 1;
        if (cell.left > clip.right)
            break;
        // A column of width 1 takes up its pixel but draws nothing. Cells left of the clip are
        // skipped, yet the loop still steps over their width.
        if (cell.right >= clip.left && c.m_Width != 1)
            DrawCell(dc, item, column, cell, selected, item == focusItem && column == focusColumn);
        cell.left = cell.right + 1;
    }
}

template <class T>
void CListImpl<T>::DrawCell(HDC dc, int item, int column, const RECT& cell, bool selected,
                            bool focusCell)
{
    const CListColumn& c = m_Columns[column];
    if (focusCell) {
        // Themed without focus, nothing is added, and the inactive look of the row shows through.
        // While the cell is edited, its inside is plain window colour instead of the gradient.
        if (HeaderThemed()) {
            if (HasFocus()) {
                HBRUSH fill = CreateSolidBrush(m_WindowColour);
                DrawDoubleFrame(dc, cell, m_SelectedFrameOuter, m_SelectedFrameInner, fill);
                DeleteObject(fill);
                RECT inside = cell;
                InflateRect(&inside, -2, -2);
                if (m_Editing)
                    FillSolid(dc, inside, m_WindowColour);
                else
                    FillVerticalGradient(dc, inside, m_FocusTop, m_FocusBottom);
            }
        } else if (m_Editing) {
            FillSolid(dc, cell, m_WindowColour);
            FrameSolid(dc, cell, m_FocusColour);
        } else {
            FillSolid(dc, cell, m_FocusColour);
        }
    }
    RECT text = TextRect(cell, column);
    if (text.right <= text.left || text.bottom <= text.top)
        return;
    HGDIOBJ oldFont = SelectObject(dc, m_ListFont);
    SetBkMode(dc, TRANSPARENT);
    // Only the classic selection is filled with the system highlight colour and needs the matching
    // text colour. The focus cell has its own fill, so it keeps the normal text colour.
    bool classicSelected = !HeaderThemed() && selected && !focusCell;
    SetTextColor(dc, classicSelected ? m_SelectedTextColour : m_TextColour);
    UINT format = TextFormat(c.m_Flags);
    switch (c.m_ItemType) {
    case ITEM_TYPE_DATE: {
        SYSTEMTIME date;
        if (GetItemDate(item, c.m_SubItem, date))
            DrawTextW(dc, DateCellText(date, c.m_Flags).c_str(), -1, &text, format);
        break;
    }
    case ITEM_TYPE_CHECK:
    case ITEM_TYPE_TRISTATE: {
        // Empty or non-numeric text reads as 0 and shows the empty box. A check cell ticks for
        // values above 0, so -1 is a box there; in a three-state cell -1 is the red cross, 0 the
        // box and 1 the green tick.
        long v = std::wcstol(Data()->GetItemText(item, c.m_SubItem).c_str(), nullptr, 10);
        int image = c.m_ItemType == ITEM_TYPE_CHECK
                        ? (v > 0 ? LIST_IMAGE_BLUE_TICK : LIST_IMAGE_BOX)
                        : (v < 0    ? LIST_IMAGE_RED_CROSS
                           : v == 0 ? LIST_IMAGE_BOX
                                    : LIST_IMAGE_GREEN_TICK);
        DrawCellImage(dc, image, text, cell);
        break;
    }
    case ITEM_TYPE_HYPERLINK: {
        std::wstring value = Data()->GetItemText(item, c.m_SubItem);
        // The link look appears just under the mouse, for the cell that HoverAt recorded and
        // invalidated; a read-only link stays plain text.
        if (item == m_HotItem && column == m_HotColumn && !(c.m_Flags & ITEM_FLAG_READONLY)) {
            SelectObject(dc, m_UnderlineFont);
            SetTextColor(dc, m_HyperlinkColour);
        }
        if (!value.empty())
            DrawTextW(dc, value.c_str(), -1, &text, format);
        break;
    }
    case ITEM_TYPE_PROGRESS:
        DrawProgress(dc, cell, Data()->GetItemText(item, c.m_SubItem), c.m_Flags);
        break;
    default: {
        std::wstring value = Data()->GetItemText(item, c.m_SubItem);
        if (!value.empty())
            DrawTextW(dc, value.c_str(), -1, &text, format);
        break;
    }
    }
    // This is the font from before the first SelectObject, so it is right for hyperlink cells too,
    // where a second font was selected in between.
    SelectObject(dc, oldFont);
}

// Centres the image on the text area but clips it against the cell, so it may use the padding
// without running into the next column. In column 1, a cell from 0 to 99 has text from 7 to 95,
// which puts the image at x = 51 - 8 - 1 = 42.
template <class T>
void CListImpl<T>::DrawCellImage(HDC dc, int image, const RECT& textRect, const RECT& cell)
{
    using namespace listpaint;
    int x = (textRect.left + textRect.right) / 2 - kImageSize / 2 - 1;
    int y = (cell.top + cell.bottom) / 2 - kImageSize / 2;
    int width = std::min(kImageSize, (int)cell.right - x);
    int height = std::min(kImageSize, (int)cell.bottom - y);
    if (width > 0 && height > 0)
        m_ImageList.DrawEx(image, dc, x, y, width, height, CLR_DEFAULT, CLR_DEFAULT,
                           ILD_TRANSPARENT);
}

template <class T>
void CListImpl<T>::DrawProgress(HDC dc, const RECT& cell, const std::wstring& text, unsigned flags)
{
    wchar_t* end = nullptr;
    double p = std::wcstod(text.c_str(), &end);
    // The negated test also catches NaN, which would pass p <= 0. With the cap below, "abc" and
    // "-5" give 0, and "150" gives 100.
    if (end == text.c_str() || !(p > 0))
        p = 0;
    p = std::min(p, 100.0);
    RECT bar = cell;
    InflateRect(&bar, -3, -2);
    if (m_UseThemes && m_ProgressTheme && !(flags & ITEM_FLAG_PROGRESS_CLASSIC)) {
        DrawThemeBackground(m_ProgressTheme, dc, PP_BAR, 0, &bar, nullptr);
        RECT chunk{bar.left + 3, bar.top + 3, bar.right - 2, bar.bottom - 3};
        // The filled part is a share of the inner width: 80 pixels at 25 percent give 20. At 0
        // percent the chunk is empty and is not drawn.
        chunk.right = chunk.left + (int)((chunk.right - chunk.left) * p / 100);
        if (chunk.right > chunk.left)
            DrawThemeBackground(m_ProgressTheme, dc, PP_CHUNK, 0, &chunk, nullptr);
        return;
    }
    HBRUSH fill = CreateSolidBrush(m_WindowColour);
    DrawDoubleFrame(dc, bar, m_HeaderShadow, m_HeaderColour, fill);
    DeleteObject(fill);
    RECT inner = bar;
    InflateRect(&inner, -3, -3);
    inner.right = inner.left + (int)((inner.right - inner.left) * p / 100);
    FillVerticalGradient(dc, inner, m_ProgressTop, m_ProgressBottom);
}

template <class T>
void CListImpl<T>::DrawBand(HDC dc)
{
    RECT client;
    this->GetClientRect(&client);
    RECT area = client;
    area.top = RowAreaTop();
    SCROLLINFO h{}, v{};
    h.cbSize = v.cbSize = sizeof h;
    h.fMask = v.fMask = SIF_ALL;
    this->GetScrollInfo(SB_HORZ, &h);
    this->GetScrollInfo(SB_VERT, &v);
    // The band is kept in scrolled content coordinates, so that it stays with the rows while the
    // view moves; here it is brought back to client coordinates.
    RECT band = m_BandRect;
    OffsetRect(&band, -h.nPos, -v.nPos);
    // A scroll bar's last reachable position is nMax - (nPage - 1): for a range of 0 to 999 and a
    // page of 200 it is 800.
    auto atEnd = [](const SCROLLINFO& s) {
        return s.nPos >= std::max(s.nMin, s.nMax - std::max(0, (int)s.nPage - 1));
    };
    // An edge is pulled into view only where the view can scroll no further that way. Elsewhere it
    // may lie outside, so the frame looks open on the side where the band goes on.
    if (atEnd(h))
        band.right = std::min(band.right, client.right);
    if (h.nPos == 0)
        band.left = std::max(band.left, client.left);
    if (atEnd(v))
        band.bottom = std::min(band.bottom, client.bottom);
    if (v.nPos == 0)
        band.top = std::max(band.top, area.top);
    RECT tint;
    if (IntersectRect(&tint, &band, &area)) {
        int cx = tint.right - tint.left, cy = tint.bottom - tint.top;
        HDC copy = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, cx, cy);
        HGDIOBJ old = SelectObject(copy, bitmap);
        // The rows must be copied before the fill below covers them; the copy is then blended back
        // over the band colour.
        BitBlt(copy, 0, 0, cx, cy, dc, tint.left, tint.top, SRCCOPY);
        FillSolid(dc, tint, HeaderThemed() ? m_SelectedColour : m_FocusColour);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, listpaint::kBandOpacity, 0};
        AlphaBlend(dc, tint.left, tint.top, cx, cy, copy, 0, 0, cx, cy, blend);
        SelectObject(copy, old);
        DeleteObject(bitmap);
        DeleteDC(copy);
    }
    FrameSolid(dc, band, HeaderThemed() ? m_SelectedColour : m_TextColour);
}

template <class T>
void CListImpl<T>::DrawHeaderColumn(HDC dc, int column, const RECT& rect, bool forDragImage)
{
    using namespace listpaint;
    const CListColumn& c = m_Columns[column];
    if (HeaderThemed()) {
        // Pressed comes before hot, so a column held down keeps its pressed look while the mouse
        // is over it.
        int state = (forDragImage || column == m_PressedColumn) ? HIS_PRESSED
                    : column == m_HotHeaderColumn               ? HIS_HOT
                                                                : HIS_NORMAL;
        DrawThemeBackground(m_HeaderTheme, dc, HP_HEADERITEM, state, &rect, nullptr);
    } else if (forDragImage) {
        // The drag image lacks the strip that DrawHeader fills beforehand, so it paints its own
        // background and edge.
        FillSolid(dc, rect, m_HeaderColour);
        RECT frame = rect;
        DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);
    } else {
        if (column == m_PressedColumn)
            FillSolid(dc, rect, m_HeaderPressedColour);
        // The two lines form an engraved divider: the shadow on the column's last pixel, the
        // highlight on the first pixel of the next column.
        FillSolid(dc, RECT{rect.right - 1, rect.top + 4, rect.right, rect.bottom - 4},
                  m_HeaderShadow);
        FillSolid(dc, RECT{rect.right, rect.top + 4, rect.right + 1, rect.bottom - 4},
                  m_HeaderHighlight);
    }
    RECT text = rect;
    text.left += column == 0 ? 4 : 3;
    OffsetRect(&text, 0, 1);
    text.left += 4;
    text.right -= 5;
    // The sort column is stored as a sub-item, not as a position, so the arrow stays with its
    // column when columns change places.
    bool arrow = !forDragImage && m_SortEnabled && rect.right - rect.left > kSortArrowSpace &&
                 !c.m_FixedWidth && c.m_SubItem == m_SortColumn;
    if (arrow)
        text.right -= kSortArrowSpace;
    if (c.m_Image != -1) {
        int x = c.m_Text.empty()
                    ? (text.left + text.right) / 2 - kImageSize / 2 - (HeaderThemed() ? 1 : 0)
                    : (int)text.left;
        int y = (rect.top + rect.bottom) / 2 - kImageSize / 2;
        int right = forDragImage ? rect.right : rect.right - 2;
        int width = std::min(kImageSize, right - x);
        int height = std::min(kImageSize, (int)rect.bottom - y);
        if (width > 0 && height > 0)
            m_ImageList.DrawEx(c.m_Image, dc, x, y, width, height, CLR_DEFAULT, CLR_DEFAULT,
                               ILD_TRANSPARENT);
        // The caption starts 4 pixels after the image, whether or not the image had room to be
        // drawn.
        text.left += kImageSize + 4;
    }
    if (text.right > text.left && !c.m_Text.empty()) {
        HGDIOBJ oldFont = SelectObject(dc, m_ListFont);
        SetTextColor(dc, m_HeaderTextColour);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, c.m_Text.c_str(), -1, &text, TextFormat(c.m_Flags));
        SelectObject(dc, oldFont);
    }
    if (arrow) {
        // The arrow uses the space taken from the text: in a column from 0 to 100 the text ends at
        // 95 - 15 = 80, and the arrow runs from 84 to 100.
        int x = text.right + 4;
        int y = (rect.bottom - rect.top) / 2 - 3;
        int width = std::min(kImageSize, (int)rect.right - x);
        int height = std::min(kImageSize, (int)rect.bottom - y);
        if (width > 0 && height > 0)
            m_ImageList.DrawEx(m_SortAscending ? LIST_IMAGE_SORT_ASCENDING
                                               : LIST_IMAGE_SORT_DESCENDING,
                               dc, x, y, width, height, CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT);
    }
}

template <class T>
void CListImpl<T>::DrawHeader(HDC dc)
{
    if (!m_ShowHeader)
        return;
    RECT clip, client;
    GetClipBox(dc, &clip);
    this->GetClientRect(&client);
    RECT header{0, 0, client.right, m_HeaderHeight}, visible;
    if (!IntersectRect(&visible, &header, &clip))
        return;
    if (!HeaderThemed())
        FillSolid(dc, header, m_HeaderColour);
    int left = -this->GetScrollPos(SB_HORZ);
    for (int column = 0; column < GetColumnCount(); ++column) {
        RECT r{left, 0, left + m_Columns[column].m_Width, m_HeaderHeight};
        // The position advances before the clip tests, so that skipped columns still count towards
        // the place of the next one.
        left = r.right;
        if (r.right < clip.left)
            continue;
        if (r.left > clip.right)
            break;
        DrawHeaderColumn(dc, column, r, false);
    }
    if (HeaderThemed()) {
        // The themed look fills the strip right of the last column with an empty header item. The
        // 2 extra pixels push its right border out of view.
        if (m_TotalWidth < client.right) {
            RECT rest{m_TotalWidth, 0, client.right + 2, m_HeaderHeight};
            DrawThemeBackground(m_HeaderTheme, dc, HP_HEADERITEM, HIS_NORMAL, &rest, nullptr);
        }
    } else if (m_TotalWidth >= 1) {
        RECT frame{0, 0, client.right + 2, m_HeaderHeight};
        FillSolid(dc, RECT{frame.left, frame.top, frame.right, frame.top + 1}, m_HeaderHighlight);
        FillSolid(dc, RECT{frame.left, frame.top, frame.left + 1, frame.bottom}, m_HeaderHighlight);
        FillSolid(dc, RECT{frame.left, frame.bottom - 1, frame.right, frame.bottom},
                  m_HeaderShadow);
        FillSolid(dc, RECT{frame.right - 1, frame.top, frame.right, frame.bottom}, m_HeaderShadow);
    }
}
