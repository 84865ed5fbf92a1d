// The vocabulary of the list control: cell types, column flags, the column record, and the
// notification record with which the list reports to its parent and an in-place editor reports
// the end of an edit to the list.
#pragma once

#include "windows/win.h"

#include <string>
#include <vector>

// Cell types: every cell of a column has its column's type.
enum : int {
    ITEM_TYPE_TEXT = 0,
    ITEM_TYPE_EDIT = 1,
    ITEM_TYPE_DATE = 2,
    ITEM_TYPE_COMBO = 3,
    ITEM_TYPE_CHECK = 4,
    ITEM_TYPE_TRISTATE = 5,
    ITEM_TYPE_HYPERLINK = 6,
    ITEM_TYPE_PROGRESS = 7,
    ITEM_TYPE_HIDDEN = 8,
};

// Column flags.
enum : unsigned {
    ITEM_FLAG_ALIGN_LEFT = 0x0001,
    ITEM_FLAG_ALIGN_RIGHT = 0x0002,
    ITEM_FLAG_ALIGN_CENTRE = 0x0004,
    ITEM_FLAG_READONLY = 0x0008,
    ITEM_FLAG_EDIT_UPPER = 0x0010,
    ITEM_FLAG_EDIT_INTEGER = 0x0020,
    ITEM_FLAG_EDIT_REAL = 0x0040,
    ITEM_FLAG_EDIT_NUMBER_OPTION1 = 0x0080,
    ITEM_FLAG_EDIT_NUMBER_OPTION2 = 0x0100,
    ITEM_FLAG_COMBO_EDITABLE = 0x0200,
    ITEM_FLAG_DATE_ONLY = 0x0400,
    ITEM_FLAG_TIME_ONLY = 0x0800,
    ITEM_FLAG_DATE_NONE = 0x1000,
    ITEM_FLAG_PROGRESS_CLASSIC = 0x2000,
};

// Flags that contradict each other are settled the one way: centre over right over left, date
// over time, a number mode over upper case (and number options only with a number mode), an
// editable combo over every date flag.
unsigned NormaliseColumnFlags(unsigned flags);

struct CListColumn {
    std::wstring m_Text;
    int m_Width = 0;
    BOOL m_FixedWidth = FALSE;
    int m_ItemType = ITEM_TYPE_TEXT;
    unsigned m_Flags = 0;
    int m_Image = -1;
    // The data column the data class is asked for; it stays when the columns are reordered.
    int m_SubItem = 0;
    std::vector<std::wstring> m_ComboList;
};

// Notification codes (WM_NOTIFY) of the list to its parent, and of an editor to its list.
const UINT LCN_SELECTED = (UINT)-1501;
const UINT LCN_LEFTCLICK = (UINT)-1502;
const UINT LCN_RIGHTCLICK = (UINT)-1503;
const UINT LCN_DOUBLECLICK = (UINT)-1504;
const UINT LCN_ENDEDIT = (UINT)-1505;
const UINT LCN_MODIFIED = (UINT)-1506;
const UINT LCN_HYPERLINK = (UINT)-1507;

// One notification. To the parent, subItem is the data column of the column concerned; from an
// editor, the column (display position) that was edited. The text and the date point to values
// that live only while the notification is being sent: a receiver that keeps them copies them.
struct CListNotify {
    NMHDR hdr;
    int item;
    int subItem;
    WORD key;
    LPCWSTR text;
    const SYSTEMTIME* date;
};
typedef CListNotify CListEditNotify;
