/*
 * Runs one in-place edit of a cell in a combo box window that Show makes anew each time.
 * Characters typed into the combo or its subclassed edit field go through TakeTypedChar, which may
 * end the edit; the loss of focus, reflected as CBN_KILLFOCUS, calls EndEdit to report the text
 * and hide the window. PaintCombo draws from the rectangles that Show stored, while the mouse
 * handlers just track the hot flag and invalidate the button.
 */
#include "listctrl/listcombo.h"

#include "listctrl/listedit.h"

CListCombo::~CListCombo()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_Theme)
        CloseThemeData(m_Theme);
}

BOOL CListCombo::Show(HWND list, int item, int column, const RECT& cell, unsigned flags,
                      const std::wstring& text, BOOL visualStyles,
                      const std::vector<std::wstring>& entries)
{
    m_VisualStyles = visualStyles;
    m_State.Begin(item, column, flags);
    m_ButtonHot = FALSE;
    m_SwapButtons = GetSystemMetrics(SM_SWAPBUTTON);
    m_HighlightColour = GetSysColor(COLOR_HIGHLIGHT);
    m_HighlightTextColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    if (m_hWnd)
        DestroyWindow();
    int cellHeight = cell.bottom - cell.top;
    int x = cell.left + (Editable() ? 1 : 3);
    // A combo's window height includes its dropped list: a 20 pixel cell gives 140 in all, while
    // the closed field is set to 14 further down.
    RECT r{x, cell.top, cell.right, cell.top + 7 * cellHeight};
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_SORT |
                  (Editable() ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (flags & ITEM_FLAG_EDIT_UPPER)
        style |= CBS_UPPERCASE;
    if (!Create(list, r, nullptr, style, 0))
        return FALSE;
    // Tried once per object, even when no theme results; later edits reuse the handle.
    if (!m_ThemeOpened) {
        m_ThemeOpened = true;
        if (IsThemeActive())
            m_Theme = OpenThemeData(m_hWnd, L"COMBOBOX");
    }
    if (!m_State.RenewFont())
        return FALSE;
    SetFont(m_State.m_Font, FALSE);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(m_hWnd, &info) && info.hwndItem)
        m_Edit.SubclassWindow(info.hwndItem);
    for (const std::wstring& entry : entries)
        SendMessage(CB_ADDSTRING, 0, (LPARAM)entry.c_str());
    if (Editable()) {
        SetWindowText(text.c_str());
        SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    } else {
        // CBS_SORT may have reordered the entries, so the text is looked up. When it is not found,
        // the result is CB_ERR, which is -1 and clears the selection.
        LRESULT found = SendMessage(CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
        SendMessage(CB_SETCURSEL, (WPARAM)found, 0);
    }
    SendMessage(CB_SETITEMHEIGHT, (WPARAM)-1, cellHeight - 6);
    // Read again, because the new field height changes the rectangles.
    info = COMBOBOXINFO{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(m_hWnd, &info))
        return FALSE;
    m_ItemRect = info.rcItem;
    m_ButtonRect = info.rcButton;
    InflateRect(&m_ButtonRect, 0, -1);
    OffsetRect(&m_ButtonRect, -2, 0);
    ShowWindow(SW_SHOW);
    SetFocus();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}

bool CListCombo::TakeTypedChar(HWND field, wchar_t ch)
{
    // The combo's own handle is passed even for a character from the edit field, because EndOnKey
    // takes the parent of that handle as the list.
    if (m_State.EndOnKey(m_hWnd, ch))
        return true;
    return FilterTypedNumber(field, Editable() ? EM_GETSEL : CB_GETEDITSEL,
                             Editable() ? EM_SETSEL : CB_SETEDITSEL, m_State.m_Flags, ch);
}

LRESULT CListCombo::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = TakeTypedChar(m_hWnd, (wchar_t)wParam);
    return 0;
}

LRESULT CListCombo::OnEditChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = TakeTypedChar(m_Edit.m_hWnd, (wchar_t)wParam);
    return 0;
}

LRESULT CListCombo::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&)
{
    // Without this a dialog's keyboard handling could take Tab, Enter and Escape before they
    // arrive as WM_CHAR.
    return DLGC_WANTALLKEYS;
}

void CListCombo::EndEdit()
{
    std::wstring text;
    if (Editable()) {
        text = GetWindowTextString();
    } else {
        LRESULT current = SendMessage(CB_GETCURSEL);
        if (current != CB_ERR) {
            LRESULT length = SendMessage(CB_GETLBTEXTLEN, (WPARAM)current);
            // CB_GETLBTEXT writes a terminator as well: three characters need a buffer of four,
            // cut back to three afterwards.
            text.assign(length > 0 ? (size_t)length + 1 : 1, L'\0');
            SendMessage(CB_GETLBTEXT, (WPARAM)current, (LPARAM)text.data());
            text.resize(length > 0 ? (size_t)length : 0);
        }
    }
    m_State.NotifyEnd(m_hWnd, text, nullptr);
    ShowWindow(SW_HIDE);
}

LRESULT CListCombo::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (HIWORD(wParam) == CBN_KILLFOCUS)
        EndEdit();
    handled = FALSE;
    return 0;
}

LRESULT CListCombo::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&)
{
    return 1;
}

void CListCombo::PaintCombo(HDC dc, const RECT& paint)
{
    RECT client;
    GetClientRect(&client);
    RECT onlyButton;
    // False when the area to paint lies wholly inside the button, as after a hover change; the
    // list beneath and the selection field then need no redraw.
    bool moreThanButton =
        !(IntersectRect(&onlyButton, &paint, &m_ButtonRect) && EqualRect(&onlyButton, &paint));
    if (moreThanButton) {
        // The list under the combo, so that the combo shows as a part of the cell.
        POINT origin{0, 0};
        // With the combo at (50, 30) in the list, the origin becomes (50, 30), so what the list
        // draws there lands at (0, 0) in this DC.
        MapWindowPoints(GetParent(), &origin, 1);
        POINT old;
        SetWindowOrgEx(dc, origin.x, origin.y, &old);
        ::SendMessageW(GetParent(), WM_PAINT, (WPARAM)dc, 0);
        SetWindowOrgEx(dc, old.x, old.y, nullptr);
    }
    POINT cursor{GET_X_LPARAM(GetMessagePos()), GET_Y_LPARAM(GetMessagePos())};
    ScreenToClient(&cursor);
    // A mouse message anywhere on the combo sets the hot flag, so the cursor decides: it must be
    // over the button or, for a drop-down list, anywhere in the client area.
    bool hot = m_ButtonHot &&
               (PtInRect(&m_ButtonRect, cursor) || (!Editable() && PtInRect(&client, cursor)));
    bool pressed = hot && GetAsyncKeyState(m_SwapButtons ? VK_RBUTTON : VK_LBUTTON) < 0;
    if (!Editable() && moreThanButton) {
        HBRUSH highlight = CreateSolidBrush(m_HighlightColour);
        FillRect(dc, &m_ItemRect, highlight);
        DeleteObject(highlight);
        LRESULT current = SendMessage(CB_GETCURSEL);
        if (current != CB_ERR) {
            std::wstring text(SendMessage(CB_GETLBTEXTLEN, (WPARAM)current) + 1, L'\0');
            SendMessage(CB_GETLBTEXT, (WPARAM)current, (LPARAM)text.data());
            RECT r = m_ItemRect;
            OffsetRect(&r, 1, 1);
            HGDIOBJ oldFont = SelectObject(dc, m_State.m_Font);
            SetTextColor(dc, m_HighlightTextColour);
            SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, text.c_str(), -1, &r, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
            SelectObject(dc, oldFont);
        }
    }
    RECT button = m_ButtonRect;
    if (m_VisualStyles && m_Theme) {
        int state = pressed ? CBXS_PRESSED : hot ? CBXS_HOT : CBXS_NORMAL;
        DrawThemeBackground(m_Theme, dc, CP_DROPDOWNBUTTON, state, &button, nullptr);
    } else {
        DrawFrameControl(dc, &button, DFC_SCROLL,
                         DFCS_SCROLLDOWN | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0));
    }
}

LRESULT CListCombo::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    PAINTSTRUCT ps{};
    HDC target = wParam ? (HDC)wParam : BeginPaint(&ps);
    RECT client;
    GetClientRect(&client);
    RECT paint = wParam ? client : ps.rcPaint;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintCombo(memory, paint);
    // The whole bitmap can be copied even if just the button was drawn into it, because the DC
    // from BeginPaint is clipped to the update region.
    BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    if (!wParam)
        EndPaint(&ps);
    return 0;
}

LRESULT CListCombo::OnMouse(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_ButtonHot = TRUE;
    InvalidateRect(&m_ButtonRect, FALSE);
    // Leave tracking ends with each WM_MOUSELEAVE, so OnMouseLeave clears the flag and the next
    // mouse message asks for it again.
    if (!m_MouseTracking) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        m_MouseTracking = _TrackMouseEvent(&track);
    }
    handled = FALSE;
    return 0;
}

LRESULT CListCombo::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_MouseTracking = FALSE;
    m_ButtonHot = FALSE;
    InvalidateRect(&m_ButtonRect, FALSE);
    handled = FALSE;
    return 0;
}
