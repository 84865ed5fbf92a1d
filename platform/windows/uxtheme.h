// Visual styles: the parts and states of the theme classes the stand-in draws ("HEADER",
// "PROGRESS", "COMBOBOX"), and the switch that makes them available. Switched off, as by
// default, OpenThemeData answers null and IsThemeActive FALSE, so code that uses themes only
// when present takes its classic path; switched on, both paths of such code can be pictured.
#pragma once

#include "windows/comctl.h"

// HEADER
#define HP_HEADERITEM 1
#define HIS_NORMAL 1
#define HIS_HOT 2
#define HIS_PRESSED 3

// PROGRESS
#define PP_BAR 1
#define PP_CHUNK 3

// COMBOBOX
#define CP_DROPDOWNBUTTON 1
#define CBXS_NORMAL 1
#define CBXS_HOT 2
#define CBXS_PRESSED 3
#define CBXS_DISABLED 4

void PlvSetThemesAvailable(bool available);
bool PlvThemesAvailable();
// The class a theme handle was opened for ("HEADER", ...), empty for anything else.
std::wstring PlvThemeClass(HTHEME theme);
