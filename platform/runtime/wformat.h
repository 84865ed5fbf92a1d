// Wide-string formatting with the host platform's printf conventions, and the text conversions
// the platform needs at its edges (UTF-8 files and terminals).
//
// The conventions are those of the wide printf family the platform's callers were written
// for: %s and %ls take a wide string, %hs and %S a narrow one; %c takes a wide character,
// %hc and %C a narrow one; numbers are written as the C library writes them, always with '.'
// as the decimal point whatever the process locale.
#pragma once

#include <cstdarg>
#include <string>

std::wstring PlvFormat(const wchar_t* format, ...);
std::wstring PlvFormatV(const wchar_t* format, va_list args);

std::string PlvToUtf8(const std::wstring& text);
// Invalid sequences become U+FFFD.
std::wstring PlvFromUtf8(const std::string& text);
std::wstring PlvFromUtf8(const char* text);

// Upper case without the process locale: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// by their own tables, anything else by the C library. Drawings and the module compare names
// case-insensitively through this one routine.
wchar_t PlvToUpper(wchar_t c);
std::wstring PlvToUpper(const std::wstring& text);
bool PlvEqualNoCase(const std::wstring& a, const std::wstring& b);
