/*
 * Runs one edit of a date cell. Show makes a new picker window, gives it the user's format and the
 * cell's value, then hands it the focus. The edit normally ends in OnKillFocus, which reads the
 * picker, blanks the half that the column does not edit and reports through m_State. The flags
 * that Show passes to m_State.Begin are the ones OnKillFocus reads back, so Begin must come before
 * any edit.
 */
#include "listctrl/listdate.h"

namespace {

// Locale pictures are read into 32 characters, as the platform's are at most that long.
std::wstring LocalePicture(LCTYPE type)
{
    // Zeroed, so a failed locale query returns an empty string.
    wchar_t buffer[32] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 32);
    return buffer;
}

}  // namespace

std::wstring UserDatePicture()
{
    return LocalePicture(LOCALE_SSHORTDATE);
}

std::wstring UserTimePicture()
{
    return LocalePicture(LOCALE_STIMEFORMAT);
}

CListDate::~CListDate()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CListDate::Show(HWND list, int item, int column, const RECT& cell, unsigned flags,
                     const SYSTEMTIME& value)
{
    m_State.Begin(item, column, flags);
    if (m_hWnd)
        DestroyWindow();
    // Without WS_VISIBLE the picker stays hidden until its font, format and value are set.
    DWORD style = WS_CHILD | WS_CLIPCHILDREN;
    if (flags & ITEM_FLAG_TIME_ONLY)
        style |= DTS_UPDOWN;
    if (flags & ITEM_FLAG_DATE_NONE)
        style |= DTS_SHOWNONE;
    RECT r{cell.left + 3, cell.top + 2, cell.right - 3, cell.bottom - 2};
    if (!Create(list, r, nullptr, style, 0))
        return FALSE;
    // The picker's sunken edge would take room inside the cell; SWP_FRAMECHANGED makes the removal
    // take effect.
    if (GetExStyle() & WS_EX_CLIENTEDGE)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    if (!m_State.RenewFont())
        return FALSE;
    SendMessage(DTM_SETMCFONT, (WPARAM)m_State.m_Font, TRUE);
    SetFont(m_State.m_Font, TRUE);
    std::wstring picture = (flags & ITEM_FLAG_DATE_ONLY) ? UserDatePicture()
                           : (flags & ITEM_FLAG_TIME_ONLY)
                               ? UserTimePicture()
                               : UserDatePicture() + L" " + UserTimePicture();
    SendMessage(DTM_SETFORMATW, 0, (LPARAM)picture.c_str());
    // A time-only edit ends with its date fields at 0, which the picker would refuse as a date, so
    // such a value needs a real date before it is set.
    SYSTEMTIME shown = value;
    SYSTEMTIME current{};
    if ((flags & ITEM_FLAG_TIME_ONLY) &&
        SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&current) == GDT_VALID) {
        // The cell's time on the picker's own date.
        shown.wYear = current.wYear;
        shown.wMonth = current.wMonth;
        shown.wDay = current.wDay;
        SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&shown);
    } else {
        // A year of 0 marks an empty date.
        SendMessage(DTM_SETSYSTEMTIME, shown.wYear == 0 ? GDT_NONE : GDT_VALID, (LPARAM)&shown);
    }
    ShowWindow(SW_SHOW);
    SetFocus();
    return TRUE;
}

LRESULT CListDate::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = m_State.EndOnKey(m_hWnd, (wchar_t)wParam);
    return 0;
}

LRESULT CListDate::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // Opening the drop-down calendar also takes the focus; the edit must survive that.
    HWND calendar = (HWND)SendMessage(DTM_GETMONTHCAL);
    if ((calendar && (HWND)wParam == calendar) || ::GetFocus() == m_hWnd)
        return 0;
    if (calendar)
        ::ShowWindow(calendar, SW_HIDE);
    SYSTEMTIME value{};
    bool valid = SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&value) == GDT_VALID;
    if (!valid)
        value = SYSTEMTIME{};
    // A picked 17 May 14:30 is reported as 17 May 00:00.
    if (m_State.m_Flags & ITEM_FLAG_DATE_ONLY)
        value.wHour = value.wMinute = value.wSecond = value.wMilliseconds = 0;
    if (m_State.m_Flags & ITEM_FLAG_TIME_ONLY)
        value.wYear = value.wMonth = value.wDayOfWeek = value.wDay = 0;
    m_State.NotifyEnd(m_hWnd, valid ? L"1" : L"0", &value);
    // The window is only hidden here; the next Show or the destructor destroys it.
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CListDate::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&)
{
    // Keeps a dialog from taking Tab, Enter and Escape before OnChar sees them.
    return DLGC_WANTALLKEYS;
}

LRESULT CListDate::OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    // With the focus back on the picker, leaving it later raises the WM_KILLFOCUS that ends the
    // edit.
    if (((LPNMHDR)lParam)->code == DTN_CLOSEUP)
        SetFocus();
    handled = FALSE;
    return 0;
}
