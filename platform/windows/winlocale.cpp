// The user's locale: date and time pictures and formatting.
#include "windows/winlocale.h"

#include "windows/resource.h"
#include "windows/sysinfo.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

namespace {

// Guards the two user pictures below. Callers copy a picture under the lock and format after
// releasing it.
std::mutex g_mutex;
std::wstring g_shortDate = L"M/d/yyyy";
std::wstring g_time = L"h:mm:ss tt";

const wchar_t* const kMonths[] = {L"January",   L"February", L"March",    L"April",
                                  L"May",       L"June",     L"July",     L"August",
                                  L"September", L"October",  L"November", L"December"};
// Indexed by the result of PlvDayOfWeek, so Sunday must stay first.
const wchar_t* const kDays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                L"Thursday", L"Friday", L"Saturday"};

// Pads with zeros on the left but never cuts: Number(7, 2) is "07" and Number(12, 1) is "12".
std::wstring Number(int value, int width)
{
    std::wstring s = std::to_wstring(value);
    while ((int)s.size() < width)
        s.insert(s.begin(), L'0');
    return s;
}

// The month is checked before the day because the day's limit depends on it. wDayOfWeek is not
// checked, since formatting does not read it.
bool ValidDate(const SYSTEMTIME& t)
{
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= PlvDaysInMonth(t.wYear, t.wMonth);
}

// The fields are unsigned, so upper limits are enough.
bool ValidTime(const SYSTEMTIME& t)
{
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Formats the fields of a picture; dateFields and timeFields say which kinds it may use.
std::wstring Format(const SYSTEMTIME& v, const std::wstring& picture, bool dateFields,
                    bool timeFields, DWORD timeFlags)
{
    std::wstring out;
    size_t i = 0;
    while (i < picture.size()) {
        wchar_t c = picture[i];
        // Quoted text is copied literally. Two adjacent quotes met here give one quote character,
        // and a quote that is never closed takes the rest of the picture.
        if (c == L'\'') {
            size_t end = picture.find(L'\'', i + 1);
            if (end == i + 1) {
                out += L'\'';
                i += 2;
                continue;
            }
            out += picture.substr(i + 1, end == std::wstring::npos ? end : end - i - 1);
            i = end == std::wstring::npos ? picture.size() : end + 1;
            continue;
        }
        // The length of a run of one letter selects the form of the field, so a run is handled as
        // a whole.
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        int n = (int)run;
        bool used = true;
        if (dateFields && c == L'd') {
            if (n <= 2)
                out += Number(v.wDay, n);
            else {
                // The weekday is computed from the date, so a stale wDayOfWeek in the input has no
                // effect.
                std::wstring day = kDays[PlvDayOfWeek(v.wYear, v.wMonth, v.wDay)];
                out += n == 3 ? day.substr(0, 3) : day;
            }
        } else if (dateFields && c == L'M') {
            if (n <= 2)
                out += Number(v.wMonth, n);
            else {
                // Maps months 1 to 12 onto 0 to 11. The remainder also keeps month 0 inside the
                // table, which matters because PlvFormatDateTime does not validate its value.
                std::wstring month = kMonths[(v.wMonth + 11) % 12];
                out += n == 3 ? month.substr(0, 3) : month;
            }
        } else if (dateFields && c == L'y') {
            // For 2005, y gives 5, yy gives 05, and three or more give 2005.
            out += n <= 2 ? Number(v.wYear % 100, n) : Number(v.wYear, 4);
        } else if (timeFields && (c == L'h' || c == L'H')) {
            int hour = v.wHour;
            // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1. The flag makes h
            // behave like H.
            if (c == L'h' && !(timeFlags & TIME_FORCE24HOURFORMAT))
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += Number(hour, std::min(n, 2));
        } else if (timeFields && c == L'm') {
            out += Number(v.wMinute, std::min(n, 2));
        } else if (timeFields && c == L's') {
            if (!(timeFlags & TIME_NOSECONDS))
                out += Number(v.wSecond, std::min(n, 2));
        } else if (timeFields && c == L't') {
            if (!(timeFlags & TIME_NOTIMEMARKER)) {
                std::wstring marker = v.wHour < 12 ? L"AM" : L"PM";
                out += n == 1 ? marker.substr(0, 1) : marker;
            }
        } else {
            // Separators, unknown letters and fields of a kind not allowed in this call are copied
            // as they stand; a d in a time-only picture remains a d.
            used = false;
        }
        if (!used)
            out += picture.substr(i, run);
        i += run;
    }
    // Without seconds, a separator left in front of where they stood goes too.
    if ((timeFlags & TIME_NOSECONDS) && !out.empty() && out.back() == L':')
        out.pop_back();
    return out;
}

// Counts are in characters and include the terminating zero. A count of 0 only asks for the size,
// so out may then be null; a buffer too small gets nothing written, not a cut text.
int CopyOut(const std::wstring& text, LPWSTR out, int count)
{
    int needed = (int)text.size() + 1;
    if (count == 0)
        return needed;
    if (!out || count < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return needed;
}

}  // namespace

int PlvDaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month + 11) % 12];
}

// For 1 January 2024 the year becomes 2023, the sum is 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and the
// remainder by 7 is 1, Monday.
int PlvDayOfWeek(int year, int month, int day)
{
    // Sakamoto's method.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the previous year, so a leap day affects only the dates
    // after it.
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + t[(month + 11) % 12] + day) % 7;
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    // The clock is read once, so the milliseconds and the calendar fields come from the same
    // instant.
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    *time = SYSTEMTIME{(WORD)(local.tm_year + 1900), (WORD)(local.tm_mon + 1),
                       (WORD)local.tm_wday,          (WORD)local.tm_mday,
                       (WORD)local.tm_hour,          (WORD)local.tm_min,
                       (WORD)local.tm_sec,           (WORD)ms};
}

// The locale id is ignored: the short date and the time picture come from the user's settings, the
// other items are fixed. An unknown item fails with ERROR_INVALID_FLAGS.
int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int count)
{
    std::wstring value;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        switch (type) {
        case LOCALE_SSHORTDATE:
            value = g_shortDate;
            break;
        case LOCALE_SLONGDATE:
            value = L"dddd, MMMM d, yyyy";
            break;
        case LOCALE_STIMEFORMAT:
            value = g_time;
            break;
        case LOCALE_S1159:
            value = L"AM";
            break;
        case LOCALE_S2359:
            value = L"PM";
            break;
        default:
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    }
    return CopyOut(value, data, count);
}

namespace {

// Formats a given date or time, or the local time, by a picture or by the user's own.
int FormatLocalTime(const SYSTEMTIME* given, LPCWSTR format, const std::wstring& userPicture,
                    bool date, DWORD flags, LPWSTR out, int count)
{
    SYSTEMTIME value{};
    if (given)
        value = *given;
    else
        GetLocalTime(&value);
    // Only the half being formatted is validated, so a time can be formatted from a value whose
    // date fields are zero, and the reverse.
    if (date ? !ValidDate(value) : !ValidTime(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The caller's picture wins over the user's, even when it is an empty string; only null
    // selects the user's.
    std::wstring picture = format ? std::wstring(format) : userPicture;
    return CopyOut(Format(value, picture, date, !date, flags), out, count);
}

}  // namespace

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int count)
{
    std::wstring user;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        user = (flags & DATE_LONGDATE) ? L"dddd, MMMM d, yyyy" : g_shortDate;
    }
    // Passes 0 instead of flags because DATE_LONGDATE and TIME_NOSECONDS are both 2; passed on, a
    // long date would be treated as a time without seconds and lose a colon at its end.
    return FormatLocalTime(date, format, user, true, 0, out, count);
}

int GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int count)
{
    std::wstring user;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        user = g_time;
    }
    return FormatLocalTime(time, format, user, false, flags, out, count);
}

// Both pictures change under one lock. They are not checked, and they apply to calls that read
// them afterwards.
void PlvSetUserDateTimeFormats(const std::wstring& shortDate, const std::wstring& time)
{
    std::lock_guard<std::mutex> g(g_mutex);
    g_shortDate = shortDate;
    g_time = time;
}

// Does no range check, unlike GetDateFormatW and GetTimeFormatW, so the caller must supply valid
// fields.
std::wstring PlvFormatDateTime(const SYSTEMTIME& value, const std::wstring& picture)
{
    return Format(value, picture, true, true, 0);
}
