// Command-line prompts for points, strings, numbers and keywords. Each takes its answer from
// the host's input (see editor/cmdline.h): a point is "x,y" or "x,y,z" (or "pick x,y");
// an empty line is Enter (RTNONE where the prompt allows it); ESC cancels (RTCAN). Keywords
// come from the acedInitGet that precedes the prompt.
#pragma once

#include "editor/adsdefs.h"

#include <cstddef>
#include <string>

int acedInitGet(int val, const ACHAR* kwl);
int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result);
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen);
int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufLen);
int acedGetInt(const ACHAR* prompt, int* result);
int acedGetReal(const ACHAR* prompt, ads_real* result);
// The keyword (global form) or arbitrary text that ended the last prompt with RTKWORD.
int acedGetInput(ACHAR* str, size_t len);

template <size_t N>
int acedGetString(int cronly, const ACHAR* prompt, ACHAR (&result)[N])
{
    return acedGetString(cronly, prompt, result, N);
}
template <size_t N>
int acedGetKword(const ACHAR* prompt, ACHAR (&result)[N])
{
    return acedGetKword(prompt, result, N);
}
template <size_t N>
int acedGetInput(ACHAR (&str)[N])
{
    return acedGetInput(str, N);
}

// "x,y" or "x,y,z", numbers read without regard to the process locale; z is 0 when absent.
bool PlvParsePoint(const std::wstring& text, ads_point pt);
void PlvSetLastInput(const std::wstring& input);
