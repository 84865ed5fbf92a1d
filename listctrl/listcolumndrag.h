// The list's side of column reordering by OLE drag and drop: the data that travels (the handle of
// the list whose header column is dragged, under "HEADERCLIPBOARDFORMAT"), the drop position with
// its arrows, the drop itself, and the drag of a pressed header column. A list takes columns of
// its own only. Part of listimpl.h.
#pragma once

#include <cstring>

namespace listcolumndrag {

// The data: the source list's window handle in a block of 8 bytes.
const SIZE_T kDataSize = 8;

}  // namespace listcolumndrag

// Reorders columns through an OLE drag that starts and ends in the same list. BeginColumnDrag sets
// m_DragColumn and runs DoDragDrop, during which the data object and drop target forward their
// calls to the list: RenderHeaderData supplies the list's handle, HeaderDragEffect checks it and
// has GetDropPosition work out m_DropPosition and the arrows, and DropColumn moves the column
// there. A drop thus relies on the position left by the last enter or over call. Without a list
// the forwarders answer FALSE or no effect.
template <class T>
BOOL CDataObjectT<T>::RenderData(const FORMATETC& format, STGMEDIUM& medium, BOOL)
{
    return m_List ? m_List->RenderHeaderData(format, medium) : FALSE;
}

template <class T>
DWORD CDropTargetT<T>::OnDragEnter(const FORMATETC& format, STGMEDIUM& medium, DWORD, POINT point)
{
    return m_List ? m_List->HeaderDragEffect(format, medium, point) : DROPEFFECT_NONE;
}

template <class T>
DWORD CDropTargetT<T>::OnDragOver(const FORMATETC& format, STGMEDIUM& medium, DWORD, POINT point)
{
    return m_List ? m_List->HeaderDragEffect(format, medium, point) : DROPEFFECT_NONE;
}

template <class T>
BOOL CDropTargetT<T>::OnDrop(const FORMATETC& format, STGMEDIUM&, DWORD, POINT)
{
    return m_List ? m_List->DropColumn(format) : FALSE;
}

template <class T>
BOOL CListImpl<T>::RenderHeaderData(const FORMATETC& format, STGMEDIUM& medium)
{
    if (format.cfFormat != m_HeaderFormat)
        return FALSE;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, listcolumndrag::kDataSize);
    if (!block)
        return FALSE;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return FALSE;
    }
    // Widened to 64 bits so that a 32-bit build fills the whole block too.
    uint64_t handle = (uint64_t)(uintptr_t)this->m_hWnd;
    std::memcpy(bytes, &handle, sizeof handle);
    GlobalUnlock(block);
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    medium.pUnkForRelease = nullptr;
    return TRUE;
}

template <class T>
DWORD CListImpl<T>::HeaderDragEffect(const FORMATETC& format, STGMEDIUM& medium, POINT point)
{
    if (format.cfFormat != m_HeaderFormat || medium.tymed != TYMED_HGLOBAL)
        return DROPEFFECT_NONE;
    const void* bytes = GlobalLock(medium.hGlobal);
    if (!bytes)
        return DROPEFFECT_NONE;
    uint64_t handle = 0;
    std::memcpy(&handle, bytes, sizeof handle);
    GlobalUnlock(medium.hGlobal);
    // The handle is just compared, so a header dragged from another list is turned down.
    if ((HWND)(uintptr_t)handle != this->m_hWnd)
        return DROPEFFECT_NONE;
    return GetDropPosition(point) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

template <class T>
BOOL CListImpl<T>::GetDropPosition(POINT point)
{
    if (!m_ShowHeader)
        return FALSE;
    int hotBefore = m_HotHeaderColumn;
    m_HotHeaderColumn = m_DropPosition = -1;
    int column = -1;
    unsigned flags = 0;
    if (HitTestHeader(point, column, flags)) {
        m_HotHeaderColumn = column;
        RECT r{};
        GetColumnRect(column, r);
        // The position is an insertion index counted before the dragged column is taken out. For
        // column 2 spanning x 100 to 180, x 139 gives 2 and x 140, the middle, gives 3.
        int position = column + (point.x >= (r.left + r.right) / 2 ? 1 : 0);
        // Before or after itself the dragged column would not move.
        if (position == m_DragColumn || position == m_DragColumn + 1)
            position = -1;
        m_DropPosition = position;
    }
    if (m_HotHeaderColumn != hotBefore)
        InvalidateHeader();
    if (m_DropPosition == -1) {
        m_DropArrows.Hide();
        return FALSE;
    }
    RECT edge{};
    // Both branches leave the boundary in edge.right: the left edge of the column at the position,
    // or the right edge of the last column for a position after the end.
    if (m_DropPosition < GetColumnCount()) {
        GetColumnRect(m_DropPosition, edge);
        edge.right = edge.left;
    } else {
        GetColumnRect(GetColumnCount() - 1, edge);
    }
    POINT arrows{edge.right, m_HeaderHeight / 2};
    this->ClientToScreen(&arrows);
    m_DropArrows.Show(arrows);
    return TRUE;
}

template <class T>
BOOL CListImpl<T>::DropColumn(const FORMATETC& format)
{
    if (format.cfFormat != m_HeaderFormat)
        return FALSE;
    // Nothing to move still counts as a handled drop.
    if (m_DragColumn < 0 || m_DragColumn >= GetColumnCount() || m_DropPosition == -1)
        return TRUE;
    // With columns A B C D, dragging A to the right half of C gives position 3; taking A out makes
    // that 2, and the result is B C A D.
    CListColumn moved = m_Columns[m_DragColumn];
    m_Columns.erase(m_Columns.begin() + m_DragColumn);
    // Removing the dragged column shifted the columns after it one place to the left.
    int position = m_DropPosition - (m_DragColumn < m_HotHeaderColumn ? 1 : 0);
    position = std::clamp(position, 0, GetColumnCount());
    m_Columns.insert(m_Columns.begin() + position, moved);
    RedrawAll();
    return TRUE;
}

template <class T>
void CListImpl<T>::BeginColumnDrag()
{
    HideTitleTip(true);
    // A band begun by the same press never outlives the drag.
    m_BandSelecting = FALSE;
    m_BandRect = RECT{0, 0, 0, 0};
    this->KillTimer(LIST_TIMER_BAND);
    RECT column;
    if (m_PressedColumn >= 0 && GetColumnRect(m_PressedColumn, column)) {
        // Set before DoDragDrop, because the drop code reads it while that call is still running.
        m_DragColumn = m_PressedColumn;
        int cx = column.right - column.left, cy = column.bottom - column.top;
        HDC window = ::GetDC(this->m_hWnd);
        HDC memory = CreateCompatibleDC(window);
        // Made from the window DC, as a fresh memory DC would yield a monochrome bitmap; each side
        // is at least one pixel.
        HBITMAP image = CreateCompatibleBitmap(window, std::max(1, cx), std::max(1, cy));
        HGDIOBJ old = SelectObject(memory, image);
        DrawHeaderColumn(memory, m_DragColumn, RECT{0, 0, cx, cy}, true);
        SelectObject(memory, old);
        DeleteDC(memory);
        ::ReleaseDC(this->m_hWnd, window);
        bool imageGiven = false;
        if (m_DragDrop.m_DataObject) {
            void* helper = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IDragSourceHelper, &helper))) {
                SHDRAGIMAGE drag{{cx, cy}, {cx / 2, cy / 2}, image, m_WindowColour};
                auto* source = static_cast<IDragSourceHelper*>(helper);
                // On success the helper owns the bitmap; otherwise it is deleted below.
                imageGiven =
                    SUCCEEDED(source->InitializeFromBitmap(&drag, m_DragDrop.m_DataObject));
            }
            DWORD effect = DROPEFFECT_NONE;
            // Blocks until the drop or a cancel. The effect is not read afterwards, since
            // DropColumn itself moves the column in m_Columns.
            DoDragDrop(m_DragDrop.m_DataObject, m_DragDrop.m_DropSource, DROPEFFECT_MOVE, &effect);
            if (helper)
                static_cast<IDragSourceHelper*>(helper)->Release();
        }
        if (!imageGiven)
            DeleteObject(image);
    }
    m_DropArrows.Hide();
    // The drag loop takes the button's release, so the press is undone here rather than by a
    // button-up message.
    if (m_ButtonDown) {
        ::ReleaseCapture();
        m_ButtonDown = FALSE;
        m_ButtonDownPoint = POINT{0, 0};
        m_BandAnchor = POINT{0, 0};
    }
    if (m_PressedColumn != -1) {
        m_PressedColumn = -1;
        m_HotHeaderColumn = -1;
        InvalidateHeader();
    }
    m_DragColumn = -1;
}
