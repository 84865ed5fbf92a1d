// Services of the operating system's shell: opening documents and web addresses, the clipboard.
#pragma once

#include <string>

// Opens a web address (http or https) or an existing file with the program associated with it;
// anything else is refused and logged. Returns 100.
int ShellOpen(const std::wstring& target);

// True for the targets ShellOpen passes on to the shell.
bool IsOpenableTarget(const std::wstring& target);

// Puts the text on the clipboard as Unicode text; 100 when the clipboard took it, otherwise
// the system's error code.
int CopyToClipboard(const std::wstring& text);

// The module file's version, for example 2.1.30; empty when it has none.
std::wstring GetModuleVersion();
