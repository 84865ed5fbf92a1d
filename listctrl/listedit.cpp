/*
 * Edits a cell's text in a box made anew by each Show. Typed characters go first to
 * m_State.EndOnKey, which may end the edit, and then to FilterTypedNumber, which can drop a
 * character or rewrite the whole field. Losing the focus reports the text through m_State and
 * hides the box.
 */
#include "listctrl/listedit.h"

#include "listctrl/numberfilter.h"

namespace {

bool IsNumberColumn(unsigned flags)
{
    return (flags & (ITEM_FLAG_EDIT_INTEGER | ITEM_FLAG_EDIT_REAL)) != 0;
}

}  // namespace

bool FilterTypedNumber(HWND field, UINT getSelection, UINT setSelection, unsigned flags, wchar_t ch)
{
    if (!IsNumberColumn(flags))
        return false;
    DWORD selection = (DWORD)SendMessageW(field, getSelection, 0, 0);
    // The selection comes packed as two 16-bit halves, start low and end high.
    int start = LOWORD(selection), end = HIWORD(selection);
    int length = GetWindowTextLengthW(field);
    // One character more than the text, for the terminator that GetWindowTextW writes; the resize
    // below cuts it off.
    std::wstring text(length + 1, L'\0');
    GetWindowTextW(field, text.data(), length + 1);
    text.resize(length);
    NumberFilterResult r = FilterNumberChar(text, start, end, ch, flags);
    switch (r.outcome) {
    case NumberFilterResult::Pass:
        return false;
    case NumberFilterResult::Drop:
        return true;
    // The typed character is swallowed and the whole text replaced, which loses the selection. It
    // is put back moved by the shift: with a shift of 1, a caret at 2 goes to 3.
    case NumberFilterResult::FlipSign:
        SetWindowTextW(field, r.text.c_str());
        // EM_SETSEL takes start and end as two parameters, the other message takes both packed
        // into lParam.
        if (setSelection == EM_SETSEL) {
            SendMessageW(field, EM_SETSEL, start + r.shift, end + r.shift);
            SendMessageW(field, EM_SCROLLCARET, 0, 0);
        } else {
            SendMessageW(field, setSelection, 0, MAKELPARAM(start + r.shift, end + r.shift));
        }
        return true;
    }
    return false;
}

CListEdit::~CListEdit()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CListEdit::Show(HWND list, int item, int column, const RECT& cell, unsigned flags,
                     const std::wstring& text)
{
    m_State.Begin(item, column, flags);
    if (m_hWnd)
        DestroyWindow();
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    if (IsNumberColumn(flags))
        style |= ES_RIGHT;
    if (flags & ITEM_FLAG_EDIT_UPPER)
        style |= ES_UPPERCASE;
    // A cell from 100 to 180 gives a box from 102 to 177: 2 pixels free on the left, 3 on the
    // right.
    RECT r{cell.left + 2, cell.top + 3, cell.left + 2 + (cell.right - cell.left - 5),
           cell.top + 3 + (cell.bottom - cell.top - 5)};
    if (!Create(list, r, nullptr, style, 0))
        return FALSE;
    if (!m_State.RenewFont())
        return FALSE;
    SetFont(m_State.m_Font, TRUE);
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(5, 5));
    SetWindowText(text.c_str());
    ShowWindow(SW_SHOW);
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET, 0, 0);
    SetFocus();
    return TRUE;
}

LRESULT CListEdit::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    wchar_t ch = (wchar_t)wParam;
    // Keys that end the edit must not reach the number filter.
    if (m_State.EndOnKey(m_hWnd, ch))
        return 0;
    handled = FilterTypedNumber(m_hWnd, EM_GETSEL, EM_SETSEL, m_State.m_Flags, ch);
    return 0;
}

LRESULT CListEdit::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The text is reported before the box is hidden; no date goes with it.
    m_State.NotifyEnd(m_hWnd, GetWindowTextString(), nullptr);
    ShowWindow(SW_HIDE);
    handled = FALSE;
    return 0;
}

LRESULT CListEdit::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&)
{
    return DLGC_WANTALLKEYS;
}
