// The in-place date-time picker of a list: edits a date cell as a date and time, the date only
// (ITEM_FLAG_DATE_ONLY) or the time only (ITEM_FLAG_TIME_ONLY, with up-down arrows), with an
// empty date on offer for ITEM_FLAG_DATE_NONE. It ends when the focus leaves it for anything but
// its own drop-down calendar; the notification carries "1" and the picked date, or "0" and an
// all-zero date when no date is set.
#pragma once

#include "listctrl/editorstate.h"

#include "windows/atlwnd.h"

class CListDate : public CWindowImpl<CListDate> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, DATETIMEPICK_CLASSW)

    CListDate() = default;
    ~CListDate() override;
    CListDate(const CListDate&) = delete;
    CListDate& operator=(const CListDate&) = delete;

    BOOL Show(HWND list, int item, int column, const RECT& cell, unsigned flags,
              const SYSTEMTIME& value);

    const CListEditorState& State() const { return m_State; }

    BEGIN_MSG_MAP(CListDate)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
    END_MSG_MAP()

private:
    LRESULT OnChar(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnGetDlgCode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnReflectedNotify(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    CListEditorState m_State;
};

// The user's short date and time pictures, as the picker and the list show dates.
std::wstring UserDatePicture();
std::wstring UserTimePicture();
