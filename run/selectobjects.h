// The selection prompt of a run and its two keywords: the settings keyword opens the settings
// sheet, the about keyword the about box, both from inside the prompt, which then goes on.
#pragma once

#include "editor/adsdefs.h"
#include "windows/wintypes.h"

#include <string>

class CSettingsData;

// The prompt for selecting: "Select objects or [SEttings/ABout]:" in the run's language.
std::wstring BuildSelectionPrompt();

// The keyword list of the prompt: the local keywords, "_", then the global ones.
std::wstring GetSelectionKeywords();

// The keyword callback of the prompt; always null, so that the prompt continues.
struct resbuf* OnSelectKeyword(const ACHAR* keyword);

// Runs the settings sheet modally over parent on a working copy of the settings; answers 1
// when the user confirmed it with OK.
typedef int (*SettingsSheetRunner)(HWND parent, CSettingsData& workingCopy);

// The settings sheet comes from the dialogs, which register it here; without one the settings
// keyword leaves the settings as they are.
void SetSettingsSheetRunner(SettingsSheetRunner runner);
