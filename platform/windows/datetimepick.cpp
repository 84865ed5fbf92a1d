// The date-time picker and its drop-down month calendar.
#include "windows/datetimepick.h"

#include "windows/gdiapi.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Implements two window classes: a date-time picker that edits a SYSTEMTIME field by field, and
// the popup month calendar it opens. A format picture is cut into segments, which serve both for
// drawing and for finding the field that the arrow keys change. Each window keeps its state behind
// a pointer in its extra window bytes. The calendar works on its own year, month and day;
// CloseCalendar copies them into the picker when the choice is taken, and the parent hears of
// changes through WM_NOTIFY. PlvRegisterDateTimePickClass must run before a window of either class
// is created.
ATOM PlvRegisterSystemClass(const WNDCLASSEXW* wc);

namespace {

enum class Field { Literal, Day, Month, Year, Hour, Minute, Second, Marker };

// A run of the picture that is formatted on its own. The text stays in picture form, quotes
// included, because PlvFormatDateTime is given it as a picture.
struct Segment {
    Field field;
    std::wstring picture;
};

struct PickerData {
    HFONT font = nullptr;
    HFONT calendarFont = nullptr;
    SYSTEMTIME value{};
    // False when the check box is cleared: the value is kept and drawn grey, but reported as
    // GDT_NONE.
    bool valid = true;
    std::wstring format;  // empty: the user's format for the style
    int field = 0;        // the selected field among the editable segments
    HWND calendar = nullptr;
    bool focused = false;
};

struct CalendarData {
    HWND picker = nullptr;
    int year = 2000;
    int month = 1;
    int day = 1;
};

const int kCheckSize = 13;
const int kCellWidth = 26;
const int kCellHeight = 18;
const int kCalendarHeader = 2 * kCellHeight;

PickerData* PickerOf(HWND h)
{
    return (PickerData*)GetWindowLongPtrW(h, 0);
}

DWORD StyleOf(HWND h)
{
    return (DWORD)GetWindowLongW(h, GWL_STYLE);
}

std::wstring PictureOf(HWND h, const PickerData* d)
{
    if (!d->format.empty())
        return d->format;
    DWORD style = StyleOf(h);
    // The time style is compared as a whole mask because it shares a bit with DTS_UPDOWN; a picker
    // with just the up-down buttons must still show a date.
    LCTYPE type = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT ? LOCALE_STIMEFORMAT
                  : (style & DTS_LONGDATEFORMAT)             ? LOCALE_SLONGDATE
                                                             : LOCALE_SSHORTDATE;
    wchar_t buffer[64] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 64);
    return buffer;
}

// Splits the picture into runs of one repeated letter: dd.MM.yyyy gives Day dd, a literal dot,
// Month MM, a literal dot and Year yyyy. Case matters, since M is the month and m the minute.
std::vector<Segment> Segments(const std::wstring& picture)
{
    std::vector<Segment> out;
    size_t i = 0;
    while (i < picture.size()) {
        wchar_t c = picture[i];
        size_t run = 1;
        // Quoted text is taken first, so letters inside it don't become fields. The run includes
        // both quotes; without a closing quote it reaches the end of the picture.
        if (c == L'\'') {
            size_t end = picture.find(L'\'', i + 1);
            run = (end == std::wstring::npos ? picture.size() : end + 1) - i;
            out.push_back(Segment{Field::Literal, picture.substr(i, run)});
            i += run;
            continue;
        }
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        Field f = Field::Literal;
        switch (c) {
        case L'd':
            f = Field::Day;
            break;
        case L'M':
            f = Field::Month;
            break;
        case L'y':
            f = Field::Year;
            break;
        case L'h':
        case L'H':
            f = Field::Hour;
            break;
        case L'm':
            f = Field::Minute;
            break;
        case L's':
            f = Field::Second;
            break;
        case L't':
            f = Field::Marker;
            break;
        default:
            break;
        }
        out.push_back(Segment{f, picture.substr(i, run)});
        i += run;
    }
    return out;
}

// Lists the fields in picture order. PickerData::field is an index into this list, so PaintPicker
// must count the same segments to highlight the right one.
std::vector<Field> EditableFields(const std::vector<Segment>& segments)
{
    std::vector<Field> fields;
    for (const Segment& s : segments)
        if (s.field != Field::Literal)
            fields.push_back(s.field);
    return fields;
}

// Brings value into low..high as a ring. Adding span is needed because % keeps the sign in C++:
// for 0 in 1..12, -1 % 12 is -1, plus 12 is 11, and the result is 12.
int Wrap(int value, int low, int high)
{
    int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

// Changes one field without carrying into the next: 31 January plus a day gives 1 January. The
// marker ignores delta, since twelve hours either way reach the same hour. The weekday is
// recomputed at the end because it may have changed with the date.
void Step(SYSTEMTIME& v, Field f, int delta)
{
    switch (f) {
    case Field::Day:
        v.wDay = (WORD)Wrap(v.wDay + delta, 1, PlvDaysInMonth(v.wYear, v.wMonth));
        break;
    case Field::Month:
        v.wMonth = (WORD)Wrap(v.wMonth + delta, 1, 12);
        v.wDay = (WORD)std::min<int>(v.wDay, PlvDaysInMonth(v.wYear, v.wMonth));
        break;
    case Field::Year:
        // The year stops at its limits instead of wrapping. The day is then cut for 29 February in
        // a common year.
        v.wYear = (WORD)std::clamp(v.wYear + delta, 1601, 9999);
        v.wDay = (WORD)std::min<int>(v.wDay, PlvDaysInMonth(v.wYear, v.wMonth));
        break;
    case Field::Hour:
        v.wHour = (WORD)Wrap(v.wHour + delta, 0, 23);
        break;
    case Field::Minute:
        v.wMinute = (WORD)Wrap(v.wMinute + delta, 0, 59);
        break;
    case Field::Second:
        v.wSecond = (WORD)Wrap(v.wSecond + delta, 0, 59);
        break;
    case Field::Marker:
        v.wHour = (WORD)((v.wHour + 12) % 24);
        break;
    default:
        return;
    }
    v.wDayOfWeek = (WORD)PlvDayOfWeek(v.wYear, v.wMonth, v.wDay);
}

void Notify(HWND h, UINT code)
{
    HWND parent = GetParent(h);
    if (!parent)
        return;
    NMHDR hdr{h, (UINT_PTR)GetDlgCtrlID(h), code};
    SendMessageW(parent, WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr);
}

void NotifyChange(HWND h, const PickerData* d)
{
    HWND parent = GetParent(h);
    if (!parent)
        return;
    NMDATETIMECHANGE change{{h, (UINT_PTR)GetDlgCtrlID(h), DTN_DATETIMECHANGE},
                            d->valid ? (DWORD)GDT_VALID : (DWORD)GDT_NONE,
                            d->value};
    SendMessageW(parent, WM_NOTIFY, change.nmhdr.idFrom, (LPARAM)&change);
}

RECT ButtonRect(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return RECT{rc.right - GetSystemMetrics(SM_CXVSCROLL), rc.top, rc.right, rc.bottom};
}

RECT CheckRect(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    int top = (rc.bottom - kCheckSize) / 2;
    return RECT{rc.left + 2, top, rc.left + 2 + kCheckSize, top + kCheckSize};
}

void PaintPicker(HWND h, HDC dc)
{
    PickerData* d = PickerOf(h);
    if (!d)
        return;
    DWORD style = StyleOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    bool enabled = IsWindowEnabled(h);
    FillRect(dc, &rc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    int x = rc.left + 2;
    if (style & DTS_SHOWNONE) {
        RECT check = CheckRect(h);
        DrawFrameControl(dc, &check, DFC_BUTTON,
                         DFCS_BUTTONCHECK | (d->valid ? DFCS_CHECKED : 0) |
                             (enabled ? 0 : DFCS_INACTIVE));
        x = check.right + 4;
    }
    RECT button = ButtonRect(h);
    if (style & DTS_UPDOWN) {
        RECT up{button.left, button.top, button.right, (button.top + button.bottom) / 2};
        RECT down{button.left, up.bottom, button.right, button.bottom};
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else {
        DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    }
    HGDIOBJ oldFont =
        SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    std::vector<Segment> segments = Segments(PictureOf(h, d));
    int editable = 0;
    for (const Segment& s : segments) {
        std::wstring text = PlvFormatDateTime(d->value, s.picture);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
        RECT cell{x, rc.top, x + size.cx, rc.bottom};
        // The order of the conditions matters: editable must advance for each non-literal segment,
        // even when the picker has no focus, and must not advance for literals.
        bool selected = s.field != Field::Literal && editable++ == d->field && d->focused &&
                        d->valid && !d->calendar;
        if (selected)
            FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected                ? COLOR_HIGHLIGHTTEXT
                                     : (d->valid && enabled) ? COLOR_WINDOWTEXT
                                                             : COLOR_GRAYTEXT));
        DrawTextW(dc, text.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += size.cx;
    }
    SelectObject(dc, oldFont);
}

// ---- the month calendar ----

CalendarData* CalendarOf(HWND h)
{
    return (CalendarData*)GetWindowLongPtrW(h, 0);
}

void CloseCalendar(HWND picker, bool take);

// The day under a client point of the calendar, 0 for none.
int DayAt(const CalendarData* c, POINT p)
{
    if (p.y < kCalendarHeader || p.x < 0 || p.x >= 7 * kCellWidth)
        return 0;
    // The cell index starts at 0 in the Sunday column, and first is the column of day 1. With
    // first 3, the point (60, 60) is row 1, column 2, index 9, so day 7. Cells before day 1 or
    // after the month's end give 0.
    int first = PlvDayOfWeek(c->year, c->month, 1);
    int index = ((p.y - kCalendarHeader) / kCellHeight) * 7 + p.x / kCellWidth;
    int day = index - first + 1;
    return day >= 1 && day <= PlvDaysInMonth(c->year, c->month) ? day : 0;
}

void PaintCalendar(HWND h, HDC dc)
{
    CalendarData* c = CalendarOf(h);
    PickerData* d = c ? PickerOf(c->picker) : nullptr;
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (!c)
        return;
    HGDIOBJ oldFont = SelectObject(dc, d && d->calendarFont ? (HGDIOBJ)d->calendarFont
                                                            : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SYSTEMTIME first{(WORD)c->year, (WORD)c->month, 0, 1, 0, 0, 0, 0};
    std::wstring title = PlvFormatDateTime(first, L"MMMM yyyy");
    RECT head{0, 0, rc.right, kCellHeight};
    DrawTextW(dc, title.c_str(), -1, &head, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    const wchar_t* initials[] = {L"S", L"M", L"T", L"W", L"T", L"F", L"S"};
    for (int i = 0; i < 7; ++i) {
        RECT cell{i * kCellWidth, kCellHeight, (i + 1) * kCellWidth, 2 * kCellHeight};
        DrawTextW(dc, initials[i], -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    int offset = PlvDayOfWeek(c->year, c->month, 1);
    // The inverse of DayAt: day 1 goes in column offset and weeks wrap after seven cells. Change
    // both together, or clicks will pick another day than the one drawn.
    for (int day = 1; day <= PlvDaysInMonth(c->year, c->month); ++day) {
        int index = offset + day - 1;
        RECT cell{(index % 7) * kCellWidth, kCalendarHeader + (index / 7) * kCellHeight,
                  (index % 7 + 1) * kCellWidth, kCalendarHeader + (index / 7 + 1) * kCellHeight};
        bool selected = day == c->day;
        if (selected)
            FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        std::wstring text = std::to_wstring(day);
        DrawTextW(dc, text.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, oldFont);
}

// Moves by days across month and year ends. Going back, the length of the month just entered is
// added: 3 March minus 7 is -4, and a February of 28 days makes it the 24th. Going forward, the
// length of the month being left is taken off before the month changes.
void MoveDay(CalendarData* c, int days)
{
    int d = c->day + days;
    while (d < 1) {
        c->month = c->month == 1 ? 12 : c->month - 1;
        c->year -= c->month == 12 ? 1 : 0;
        d += PlvDaysInMonth(c->year, c->month);
    }
    while (d > PlvDaysInMonth(c->year, c->month)) {
        d -= PlvDaysInMonth(c->year, c->month);
        c->month = c->month == 12 ? 1 : c->month + 1;
        c->year += c->month == 1 ? 1 : 0;
    }
    c->day = d;
}

void MoveMonth(CalendarData* c, int months)
{
    // Counts months from 0. One back from January gives m = -1: the year falls by (11 + 1) / 12 =
    // 1 and Wrap yields 11, so month 12. Plain m / 12 would round to 0 and keep the year.
    int m = c->month - 1 + months;
    c->year += m >= 0 ? m / 12 : -((11 - m) / 12);
    c->month = Wrap(m, 0, 11) + 1;
    c->day = std::min(c->day, PlvDaysInMonth(c->year, c->month));
}

LRESULT CalendarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CalendarData* c = CalendarOf(h);
    switch (msg) {
    case WM_NCCREATE:
        // Created this early so that OpenCalendar finds the data as soon as CreateWindowExW
        // returns; WM_NCDESTROY frees it.
        SetWindowLongPtrW(h, 0, (LONG_PTR) new CalendarData);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete c;
        SetWindowLongPtrW(h, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { PaintCalendar(h, dc); });
    case WM_GETDLGCODE:
        // Enter, Escape and the arrows must reach this window rather than be used for dialog
        // navigation.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (!c)
            return 0;
        switch (wParam) {
        case VK_LEFT:
            MoveDay(c, -1);
            break;
        case VK_RIGHT:
            MoveDay(c, 1);
            break;
        case VK_UP:
            MoveDay(c, -7);
            break;
        case VK_DOWN:
            MoveDay(c, 7);
            break;
        case VK_PRIOR:
            MoveMonth(c, -1);
            break;
        case VK_NEXT:
            MoveMonth(c, 1);
            break;
        case VK_RETURN:
            // Closing destroys this window and, through WM_NCDESTROY, deletes c. Return at once;
            // neither c nor h may be used afterwards.
            CloseCalendar(c->picker, true);
            return 0;
        case VK_ESCAPE:
            CloseCalendar(c->picker, false);
            return 0;
        default:
            return 0;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!c)
            return 0;
        int day = DayAt(c, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (day) {
            c->day = day;
            CloseCalendar(c->picker, true);
        }
        return 0;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

void OpenCalendar(HWND picker)
{
    PickerData* d = PickerOf(picker);
    if (!d || d->calendar || (StyleOf(picker) & DTS_UPDOWN))
        return;
    RECT wr;
    GetWindowRect(picker, &wr);
    // The popup is created hidden, with the picker as its owner. Six rows are reserved because a
    // 31-day month starting on Saturday needs 6 + 31 = 37 cells; the extra 2 pixels are for the
    // border.
    HWND cal =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, MONTHCAL_CLASSW, L"",
                        WS_POPUP | WS_BORDER, wr.left, wr.bottom, 7 * kCellWidth + 2,
                        kCalendarHeader + 6 * kCellHeight + 2, picker, nullptr, nullptr, nullptr);
    if (!cal)
        return;
    CalendarData* c = CalendarOf(cal);
    c->picker = picker;
    SYSTEMTIME v = d->value;
    // With no date set, the calendar starts at today. The picker's own value doesn't change until
    // a day is taken.
    if (!d->valid || v.wYear == 0)
        GetLocalTime(&v);
    c->year = v.wYear;
    c->month = v.wMonth;
    c->day = v.wDay;
    // The picker knows its calendar before the calendar takes the focus from it.
    d->calendar = cal;
    // Sent while the calendar is still hidden, so a parent can get its handle with DTM_GETMONTHCAL
    // and set it up before it shows.
    Notify(picker, DTN_DROPDOWN);
    ShowWindow(cal, SW_SHOWNA);
    SetFocus(cal);
    InvalidateRect(picker, nullptr, TRUE);
}

// Ends the drop-down; take copies the calendar's day into the picker, otherwise the old value
// stays. The parent gets DTN_DATETIMECHANGE first, if a day was taken, then DTN_CLOSEUP. The time
// of day is left alone.
void CloseCalendar(HWND picker, bool take)
{
    PickerData* d = PickerOf(picker);
    if (!d || !d->calendar)
        return;
    HWND cal = d->calendar;
    CalendarData* c = CalendarOf(cal);
    if (take && c) {
        d->value.wYear = (WORD)c->year;
        d->value.wMonth = (WORD)c->month;
        d->value.wDay = (WORD)c->day;
        d->value.wDayOfWeek = (WORD)PlvDayOfWeek(c->year, c->month, c->day);
        d->valid = true;
        NotifyChange(picker, d);
    }
    ShowWindow(cal, SW_HIDE);
    Notify(picker, DTN_CLOSEUP);
    // Focus goes back before the window is destroyed, and just when the calendar holds it, so
    // focus that has moved elsewhere isn't pulled back.
    if (GetFocus() == cal)
        SetFocus(picker);
    d->calendar = nullptr;
    DestroyWindow(cal);
    InvalidateRect(picker, nullptr, TRUE);
}

LRESULT PickerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    if (plv::wnd::HandleControlState<PickerData>(h, msg, wParam, lParam, handled))
        return handled;
    PickerData* d = PickerOf(h);
    DWORD style = StyleOf(h);
    switch (msg) {
    case WM_CREATE:
        if (d) {
            GetLocalTime(&d->value);
            d->value.wMilliseconds = 0;
        }
        return 0;
    case WM_DESTROY:
        // This path sends no DTN_CLOSEUP, unlike CloseCalendar.
        if (d && d->calendar) {
            DestroyWindow(d->calendar);
            d->calendar = nullptr;
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { PaintPicker(h, dc); });
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (d)
            d->focused = msg == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN) {
            OpenCalendar(h);
            return 0;
        }
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_KEYDOWN: {
        if (!d)
            return 0;
        std::vector<Field> fields = EditableFields(Segments(PictureOf(h, d)));
        int count = (int)fields.size();
        switch (wParam) {
        case VK_LEFT:
        case VK_RIGHT:
            if (count)
                d->field = Wrap(d->field + (wParam == VK_RIGHT ? 1 : -1), 0, count - 1);
            break;
        case VK_UP:
        case VK_DOWN:
            if (count && d->valid) {
                // The index is capped in case the picture now has fewer fields than when the field
                // was chosen.
                Step(d->value, fields[std::min(d->field, count - 1)], wParam == VK_UP ? 1 : -1);
                NotifyChange(h, d);
            }
            break;
        case VK_SPACE:
            if (style & DTS_SHOWNONE) {
                d->valid = !d->valid;
                NotifyChange(h, d);
            }
            break;
        case VK_F4:
            OpenCalendar(h);
            break;
        default:
            break;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        if (!d)
            return 0;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT button = ButtonRect(h), check = CheckRect(h);
        if ((style & DTS_SHOWNONE) && PtInRect(&check, p)) {
            d->valid = !d->valid;
            NotifyChange(h, d);
        } else if (PtInRect(&button, p)) {
            // The up-down halves reuse the arrow key path, so they step the selected field with
            // the same checks and notice. The split at mid-height matches PaintPicker.
            if (style & DTS_UPDOWN)
                SendMessageW(h, WM_KEYDOWN,
                             p.y < (button.top + button.bottom) / 2 ? VK_UP : VK_DOWN, 0);
            else
                OpenCalendar(h);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case DTM_GETSYSTEMTIME:
        if (!d || !lParam)
            return GDT_ERROR;
        if (!d->valid)
            return GDT_NONE;
        *(SYSTEMTIME*)lParam = d->value;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME:
        if (!d)
            return FALSE;
        if (wParam == GDT_NONE) {
            // A picker without the check box has no way to show that no date is set, so the
            // request is refused.
            if (!(style & DTS_SHOWNONE))
                return FALSE;
            d->valid = false;
        } else {
            if (!lParam)
                return FALSE;
            d->value = *(const SYSTEMTIME*)lParam;
            d->valid = true;
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case DTM_SETFORMATW:
        if (d) {
            // The text is copied, and a null pointer brings back the locale picture. The selection
            // returns to the first field because the old index may not fit the new picture.
            d->format = lParam ? (LPCWSTR)lParam : L"";
            d->field = 0;
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case DTM_GETMONTHCAL:
        return d ? (LRESULT)d->calendar : 0;
    case DTM_SETMCFONT:
        if (d)
            d->calendarFont = (HFONT)wParam;
        if (d && d->calendar && LOWORD(lParam))
            InvalidateRect(d->calendar, nullptr, TRUE);
        return 0;
    case DTM_GETMCFONT:
        return d ? (LRESULT)d->calendarFont : 0;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

}  // namespace

void PlvRegisterDateTimePickClass()
{
    static std::once_flag once;
    // Both classes go through one struct: cbWndExtra stays set for the second, which needs the
    // same pointer slot at offset 0. call_once makes later calls do nothing.
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = PickerProc;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = DATETIMEPICK_CLASSW;
        PlvRegisterSystemClass(&wc);
        wc.lpfnWndProc = CalendarProc;
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_SAVEBITS;
        wc.lpszClassName = MONTHCAL_CLASSW;
        PlvRegisterSystemClass(&wc);
    });
}
