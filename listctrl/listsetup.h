// The list control's columns and set-up: adding columns, loading images, cursors, colours,
// fonts, metrics and themes, the column lookups, auto-fit and sorting. Part of listimpl.h.
#pragma once

#include <algorithm>
#include <cwchar>

// Sets the list up and answers questions about its columns. InitialiseList loads images and
// cursors, calls LoadListSettings for colours, fonts, metrics and themes, and then registers drag
// and drop, which needs the clipboard format those settings provide. Columns have a position on
// screen and a sub-item that names their data; the lookups translate between the two, and sorting
// and reading go by sub-item. Changes to columns or widths end by updating the scroll bars and
// redrawing. The destructor releases what the set-up acquired.
template <class T>
CListImpl<T>::~CListImpl()
{
    // The window goes first, so that no late paint can reach the themes, fonts and images released
    // below.
    if (this->m_hWnd && ::IsWindow(this->m_hWnd))
        ::DestroyWindow(this->m_hWnd);
    CloseThemes();
    if (m_UnderlineFont)
        DeleteObject(m_UnderlineFont);
    if (m_ListFont)
        DeleteObject(m_ListFont);
    if (m_DividerCursor)
        DestroyCursor(m_DividerCursor);
    if (m_HyperlinkCursor)
        DestroyCursor(m_HyperlinkCursor);
    if (m_ScrollBitmap)
        DeleteObject(m_ScrollBitmap);
    m_ImageList.Destroy();
}

template <class T>
BOOL CListImpl<T>::AddColumn(const std::wstring& text, int width, int image)
{
    CListColumn column;
    column.m_Text = text;
    column.m_Width = width;
    column.m_Image = image;
    return AddColumn(column);
}

template <class T>
BOOL CListImpl<T>::AddColumn(const CListColumn& given)
{
    CListColumn column = given;
    // The sub-item is the number of columns so far, whatever the caller put there: the first
    // column gets 0, the next 1. Columns must therefore be added in the order of the data's
    // fields.
    column.m_SubItem = (int)m_Columns.size();
    if (column.m_Text.empty() && column.m_Image != -1) {
        // An image-only header is as wide as its image; before the image strip is loaded the
        // image counts as 0 pixels wide.
        int cx = 0, cy = 0;
        if (!m_ImageList.IsNull())
            m_ImageList.GetIconSize(cx, cy);
        // This replaces the width the caller asked for: with the 16-pixel images it is 21, before
        // they are loaded 5.
        column.m_Width = cx + 5;
        column.m_Flags |= ITEM_FLAG_ALIGN_CENTRE;
    }
    column.m_Flags = NormaliseColumnFlags(column.m_Flags);
    m_Columns.push_back(column);
    ResetScrollBars(3, -1, true);
    // Columns may be added before the window exists; there is nothing to redraw then.
    if (this->m_hWnd)
        RedrawAll();
    return TRUE;
}

// Returns FALSE as soon as a step fails, apart from the drop registration, which the list can do
// without. The steps before the failure are not undone here; the destructor releases what they
// left.
template <class T>
BOOL CListImpl<T>::InitialiseList()
{
    // The strip is cut into images 16 pixels wide, and magenta marks their transparent pixels.
    if (!m_ImageList.CreateFromImage(LIST_IMAGES_RESOURCE, 16, 0, RGB(255, 0, 255), IMAGE_BITMAP,
                                     LR_CREATEDIBSECTION))
        return FALSE;
    HINSTANCE resources = _AtlBaseModule.GetResourceInstance();
    m_DividerCursor = LoadCursorW(resources, MAKEINTRESOURCEW(LIST_DIVIDER_CURSOR_RESOURCE));
    m_HyperlinkCursor = LoadCursorW(resources, MAKEINTRESOURCEW(LIST_HYPERLINK_CURSOR_RESOURCE));
    if (!m_DividerCursor || !m_HyperlinkCursor)
        return FALSE;
    // Must run before the drop target is set up, because it registers m_HeaderFormat, which is
    // used there.
    if (!LoadListSettings())
        return FALSE;
    this->ModifyStyle(WS_BORDER, WS_CLIPCHILDREN);
    // SWP_FRAMECHANGED makes Windows recalculate the frame; without it the new edge style would
    // not take effect at once.
    this->ModifyStyleEx(WS_EX_CLIENTEDGE, WS_EX_STATICEDGE, SWP_FRAMECHANGED);

    // Column reordering needs the list registered as a drop target; without it the list works
    // on, only its columns stay where they are.
    auto* target = new CDropTargetT<T>(this->m_hWnd, this);
    // This reference belongs to the method and keeps the target alive until the Release below,
    // whether or not the registration succeeds.
    target->AddRef();
    if (SUCCEEDED(RegisterDragDrop(this->m_hWnd, target))) {
        m_DragDrop.m_DropTarget = target;
        m_DragDrop.m_Window = this->m_hWnd;
        m_DragDrop.m_DropSource = new CDropSource;
        m_DragDrop.m_DropSource->AddRef();
        m_DragDrop.m_DataObject = new CDataObjectT<T>(m_DragDrop.m_DropSource, this);
        m_DragDrop.m_DataObject->AddRef();
        target->AddSupportedFormat((CLIPFORMAT)m_HeaderFormat);
        FORMATETC format{(CLIPFORMAT)m_HeaderFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM empty{};
        m_DragDrop.m_DataObject->SetData(&format, &empty, TRUE);
    }
    // The registration holds the target now, or nobody does.
    target->Release();

    m_ToolTip =
        CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, this->m_hWnd, nullptr, nullptr, nullptr);
    if (!m_ToolTip)
        return FALSE;
    ::SendMessageW(m_ToolTip, TTM_SETMAXTIPWIDTH, 0, 0x7FFF);
    return TRUE;
}

// Clears the handles after closing them, so it can run repeatedly: on each load of the settings
// and again in the destructor.
template <class T>
void CListImpl<T>::CloseThemes()
{
    if (m_HeaderTheme)
        CloseThemeData(m_HeaderTheme);
    if (m_ProgressTheme)
        CloseThemeData(m_ProgressTheme);
    m_HeaderTheme = m_ProgressTheme = nullptr;
}

// Can be called again to pick up changed system settings: the old fonts and themes are released,
// and the helper windows are rebuilt, before new ones take their place. A FALSE result means that
// a font, the text measurement or a helper window failed.
template <class T>
BOOL CListImpl<T>::LoadListSettings()
{
    m_WindowColour = GetSysColor(COLOR_WINDOW);
    m_HeaderColour = GetSysColor(COLOR_BTNFACE);
    m_HeaderHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_HeaderShadow = GetSysColor(COLOR_BTNSHADOW);
    m_HeaderTextColour = GetSysColor(COLOR_WINDOWTEXT);
    m_HeaderPressedColour = RGB(130, 140, 180);
    m_SelectedColour = GetSysColor(COLOR_HIGHLIGHT);
    m_SelectedTextColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_TextColour = GetSysColor(COLOR_WINDOWTEXT);
    m_SelectedFrameOuter = RGB(170, 200, 245);
    m_SelectedFrameInner = RGB(230, 250, 250);
    m_SelectedTop = RGB(210, 240, 250);
    m_SelectedBottom = RGB(185, 215, 250);
    m_InactiveTop = RGB(250, 250, 250);
    m_InactiveBottom = RGB(235, 235, 235);
    m_InactiveFrameOuter = RGB(220, 220, 220);
    m_InactiveFrameInner = RGB(245, 245, 245);
    m_FocusTop = RGB(235, 245, 245);
    m_FocusBottom = RGB(225, 235, 245);
    m_ProgressTop = RGB(170, 240, 170);
    m_ProgressBottom = RGB(45, 210, 50);
    m_FocusColour = RGB(180, 190, 210);
    m_HyperlinkColour = RGB(0, 0, 200);

    m_HeaderFormat = RegisterClipboardFormatW(L"HEADERCLIPBOARDFORMAT");

    UINT lines = 3;
    // -1 stands for scrolling by a whole page. If the query fails, m_WheelLines keeps the value it
    // had.
    if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        m_WheelLines = lines == WHEEL_PAGESCROLL ? -1 : (int)lines;

    if (m_UnderlineFont)
        DeleteObject(m_UnderlineFont);
    if (m_ListFont)
        DeleteObject(m_ListFont);
    m_ListFont = CreateMessageFont();
    m_UnderlineFont = CreateMessageFont(true);
    if (!m_ListFont || !m_UnderlineFont)
        return FALSE;

    HDC dc = ::GetDC(this->m_hWnd);
    HGDIOBJ old = SelectObject(dc, m_ListFont);
    SIZE size{};
    BOOL measured = GetTextExtentPoint32W(dc, L"Height", 6, &size);
    SelectObject(dc, old);
    ::ReleaseDC(this->m_hWnd, dc);
    if (!measured)
        return FALSE;
    // Rows and header share this height: text 16 pixels high gives 22. The drop arrows are built
    // for the header height, so they are recreated only when it changes.
    int rowHeight = size.cy + 6;
    if (rowHeight != m_RowHeight) {
        m_RowHeight = m_HeaderHeight = rowHeight;
        if (m_DropArrows.m_hWnd)
            m_DropArrows.DestroyWindow();
        if (!m_DropArrows.Create(this->m_hWnd, m_HeaderHeight))
            return FALSE;
    }

    CloseThemes();
    // Without an active theme both handles stay null, and DrawProgress falls back to its classic
    // bar.
    if (IsThemeActive()) {
        m_HeaderTheme = OpenThemeData(this->m_hWnd, L"HEADER");
        m_ProgressTheme = OpenThemeData(this->m_hWnd, L"PROGRESS");
    }

    if (m_TitleTip.m_hWnd)
        m_TitleTip.DestroyWindow();
    return m_TitleTip.Create(this->m_hWnd, m_UseThemes);
}

template <class T>
int CListImpl<T>::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_Columns[column].m_Width : 0;
}

template <class T>
BOOL CListImpl<T>::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    // A fixed column reports success but keeps its width, so TRUE does not prove that the width
    // changed.
    if (m_Columns[column].m_FixedWidth)
        return TRUE;
    m_Columns[column].m_Width = width;
    ResetScrollBars(3, -1, true);
    RedrawAll();
    return TRUE;
}

// Translates a position on screen into a sub-item. A position out of range gives 0, which is also
// a real sub-item, so callers that must tell them apart check the range first, as IsLiveHyperlink
// does.
template <class T>
int CListImpl<T>::GetColumnIndex(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_Columns[column].m_SubItem : 0;
}

// The reverse of GetColumnIndex: if the column with sub-item 2 stands first, GetColumnIndex(0) is
// 2 and ColumnOfSubItem(2) is 0. An unknown sub-item gives -1.
template <class T>
int CListImpl<T>::ColumnOfSubItem(int subItem) const
{
    for (int c = 0; c < GetColumnCount(); ++c)
        if (m_Columns[c].m_SubItem == subItem)
            return c;
    return -1;
}

// Flags belong to the column, so the item is ignored; an unknown sub-item has no flags.
template <class T>
unsigned CListImpl<T>::GetItemFlags(int, int subItem) const
{
    int column = ColumnOfSubItem(subItem);
    return column == -1 ? 0 : m_Columns[column].m_Flags;
}

template <class T>
int CListImpl<T>::GetItemType(int, int subItem) const
{
    int column = ColumnOfSubItem(subItem);
    return column == -1 ? ITEM_TYPE_TEXT : m_Columns[column].m_ItemType;
}

// Returns FALSE for an unknown sub-item, which leaves entries untouched, and for an empty list,
// which empties it.
template <class T>
BOOL CListImpl<T>::GetItemComboList(int subItem, std::vector<std::wstring>& entries) const
{
    int column = ColumnOfSubItem(subItem);
    if (column == -1)
        return FALSE;
    entries = m_Columns[column].m_ComboList;
    return !entries.empty();
}

template <class T>
BOOL CListImpl<T>::GetItemDate(int item, int subItem, SYSTEMTIME& date)
{
    date = SYSTEMTIME{};
    std::wstring text = Data()->GetItemText(item, subItem);
    if (text.empty())
        return FALSE;
    // The text is "yyyyMMddHHmmss"; a piece a shorter text does not reach reads as 0.
    auto piece = [&text](size_t at, size_t length) {
        // The length test is needed because substr throws when the start lies beyond the end.
        // "202401311530" gives 2024, 1, 31, 15, 30 and 0 seconds.
        return at < text.size() ? (WORD)std::wcstol(text.substr(at, length).c_str(), nullptr, 10)
                                : (WORD)0;
    };
    date.wYear = piece(0, 4);
    date.wMonth = piece(4, 2);
    date.wDay = piece(6, 2);
    date.wHour = piece(8, 2);
    date.wMinute = piece(10, 2);
    date.wSecond = piece(12, 2);
    // TRUE means that there was text, not that it forms a valid date; the formatting functions
    // turn an invalid one into a blank.
    return TRUE;
}

// Measures the caption and the texts of all items in the list font, so the time it takes grows
// with the number of items. If a measurement fails, the width stays as it was.
template <class T>
BOOL CListImpl<T>::AutoFitColumn(int column)
{
    if (column < 0 || column >= GetColumnCount() || m_Columns[column].m_FixedWidth)
        return FALSE;
    HDC dc = ::GetDC(this->m_hWnd);
    HGDIOBJ old = SelectObject(dc, m_ListFont);
    auto measure = [dc](const std::wstring& text, int& widest) {
        SIZE size{};
        if (!GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size))
            return false;
        // The 20 pixels leave room for the insets of TextRect, which take 12 in the first column.
        // With no text at all the column becomes 20 wide.
        widest = std::max(widest, (int)size.cx + 20);
        return true;
    };
    int widest = 0;
    bool measured = measure(m_Columns[column].m_Text, widest);
    int subItem = m_Columns[column].m_SubItem;
    for (int item = 0, count = ItemCount(); measured && item < count; ++item)
        measured = measure(Data()->GetItemText(item, subItem), widest);
    // The context is restored and released before the result is tested, so a failed measurement
    // does not leak it.
    SelectObject(dc, old);
    ::ReleaseDC(this->m_hWnd, dc);
    if (!measured)
        return FALSE;
    return SetColumnWidth(column, widest);
}

template <class T>
void CListImpl<T>::SortByColumn(int column)
{
    if (!m_ShowHeader || !m_SortEnabled || column < 0 || column >= GetColumnCount())
        return;
    int subItem = GetColumnIndex(column);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // A second press on the same column reverses the present order instead of sorting anew;
    // another column starts ascending.
    if (subItem == m_SortColumn) {
        m_SortAscending = !m_SortAscending;
        Data()->ReverseItems();
    } else {
        m_SortAscending = TRUE;
        m_SortColumn = subItem;
        Data()->SortItems(subItem, true);
    }
    // Selection, focus and anchor are row numbers, and after the sort those numbers belong to
    // other items.
    m_SelectedItems.clear();
    m_FocusItem = m_FocusColumn = m_AnchorItem = -1;
    RedrawAll();
    SetCursor(previous);
}
