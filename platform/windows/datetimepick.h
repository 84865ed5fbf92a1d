// The date-time picker ("SysDateTimePick32") and its drop-down month calendar
// ("SysMonthCal32").
//
// The picker shows its value by a format picture and edits one field at a time: Left and Right
// choose the field, Up and Down change it, Space ticks the "no date" box of DTS_SHOWNONE. F4,
// Alt+Down or a click on the drop button opens the calendar (not for DTS_UPDOWN), which takes the
// focus: the arrows move the day, Page Up and Page Down the month, Enter or a click on a day
// takes it, Esc closes it unchanged. Changes are told with DTN_DATETIMECHANGE; the calendar's
// opening and closing with DTN_DROPDOWN and DTN_CLOSEUP.
#pragma once

#include "windows/comctl.h"
#include "windows/winlocale.h"

#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_TIMEFORMAT 0x0009
#define DTS_RIGHTALIGN 0x0020

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETMCFONT (DTM_FIRST + 9)
#define DTM_GETMCFONT (DTM_FIRST + 10)
#define DTM_SETFORMATW (DTM_FIRST + 50)
#define DTM_SETFORMAT DTM_SETFORMATW

#define DTN_FIRST2 (0U - 753U)
#define DTN_CLOSEUP (DTN_FIRST2)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)

#define MONTHCAL_CLASSW L"SysMonthCal32"

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;  // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};
typedef NMDATETIMECHANGE* LPNMDATETIMECHANGE;

void PlvRegisterDateTimePickClass();
