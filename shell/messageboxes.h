// Program-wide boxes that tell the user something outside a dialog of the program's own.
#pragma once

#include "windows/wintypes.h"

#include <boost/any.hpp>

#include <string>

// A modal warning over the host's main window; callable from worker threads, which wait until
// the box is closed.
void ShowWarningBox(const std::wstring& text);

// Texts for developers only: never shown to the user.
void ShowDebugWarning(const std::wstring& text);

// The warning "Closed area was not found!".
void ShowClosedAreaNotFound();

// A task dialog with links enabled and one Close button; an empty text means none. `icon` is one
// of the system's task-dialog icons.
void ShowTaskDialog(const std::wstring& instruction, const std::wstring& content, LPCWSTR icon,
                    HWND parent);

// Each holder holds an int (a text id) or a wide string; an empty holder means no text.
void ShowInfoTaskDialog(const boost::any& instruction, const boost::any& content, HWND parent);

// The about box over `parent`.
void ShowAboutBox(HWND parent);
