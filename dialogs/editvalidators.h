// The checks of the settings pages' edit fields. Each reads the field, repairs its text in place
// and writes the value the text stands for into a setting; the pages run them on every tick of
// their timers, so a repair shows within a tick of the keystroke that caused it.
#pragma once

#include "windows/wintypes.h"

#include <string>

// While the user types, a number that is only begun in the focused field ("-", "1e", ".")
// stands as typed and the setting keeps its value; a final check (the page is left or the sheet
// confirmed) treats such text as bad text.
enum class EditCheck { WhileTyping, Final };

// A real number of 0 or more, at most `maximum` unless that is -1. Returns 100.
int ValidateDoubleEdit(HWND edit, double& setting, double maximum,
                       EditCheck check = EditCheck::WhileTyping);

// An integer of 0 or more, at most `maximum` unless that is -1. Returns 100.
int ValidateIntEdit(HWND edit, int& setting, int maximum, EditCheck check = EditCheck::WhileTyping);

// Free text without the characters that names of layers and files cannot hold. Returns 100.
int ValidateNameEdit(HWND edit, std::wstring& setting);

// The characters ValidateNameEdit removes.
extern const wchar_t kRemovedNameCharacters[];
