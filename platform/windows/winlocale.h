// Dates, times and the user's locale: SYSTEMTIME, the local time, the user's short date and time
// formats, and formatting by format pictures ("M/d/yyyy", "h:mm:ss tt", 'quoted' literals).
// The user's locale is English (United States) unless the host or a test sets other formats.
#pragma once

#include "windows/wintypes.h"

#include <string>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

typedef DWORD LCTYPE;

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_SSHORTDATE 0x0000001F
#define LOCALE_SLONGDATE 0x00000020
#define LOCALE_STIMEFORMAT 0x00001003
#define LOCALE_S1159 0x00000028
#define LOCALE_S2359 0x00000029

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

#define ERROR_INVALID_FLAGS 1004L

void GetLocalTime(LPSYSTEMTIME time);
// The text of a locale item with its terminating zero; a count of 0 asks for the size needed.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int count);
// Formats the date (or the time) of a SYSTEMTIME by the picture, or by the user's format when the
// picture is null; 0 for an invalid date or time, or a buffer too small.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out,
                   int count);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out,
                   int count);

// The Gregorian calendar: days of a month, and the day of the week (0 Sunday).
int PlvDaysInMonth(int year, int month);
int PlvDayOfWeek(int year, int month, int day);

// The user's short date and time pictures (for a host that stands for another locale).
void PlvSetUserDateTimeFormats(const std::wstring& shortDate, const std::wstring& time);
// A date or time formatted by a picture that may mix date and time fields, as the date-time
// picker shows its value.
std::wstring PlvFormatDateTime(const SYSTEMTIME& value, const std::wstring& picture);
