// The script lines that act on the windows as a user would: click, key, wait, shot, menu and
// move. They work at the command line and, through the host's window pump, inside the message
// loop of a modal dialog.
#pragma once

#include <string>

// Registers the lines with the command line's verbs.
void RegisterWindowVerbs();
// The line is one of the window lines.
bool IsWindowVerbLine(const std::wstring& line);
