// System variables. INSUNITS, FILLMODE and CLAYER live in the working database; the others
// are the editor's own, with the values a fresh session starts with. Names are compared
// without regard to case. A string value handed out in a result buffer belongs to the caller
// (free it with acutDelString or acutRelRb).
#pragma once

#include "editor/adsdefs.h"

#include <string>

int acedGetVar(const ACHAR* sym, struct resbuf* result);
// RTNORM; RTERROR for an unknown or read-only variable or a value of the wrong type (a short
// variable takes RTSHORT, or RTLONG within range).
int acedSetVar(const ACHAR* sym, const struct resbuf* val);

// For the host and the windowing stand-in: sets a variable that the user cannot set (SCREENSIZE,
// VIEWSIZE, VIEWCTR...), with the same type rules.
int PlvSetSysVarInternal(const std::wstring& name, const struct resbuf* val);
// Back to the values a fresh session starts with.
void PlvResetSysVars();
// "NAME VALUE" as the host's setvar line gives it: the value is read by the variable's type.
bool PlvSetSysVarFromText(const std::wstring& name, const std::wstring& value);
// The value as text ("0", "1.5", "10,20,0", a string), or false for an unknown variable.
bool PlvSysVarAsText(const std::wstring& name, std::wstring& text);
