// Links in task-dialog texts: a target is a decimal action code, "*" and the target proper.
#pragma once

#include <string>

const int LINK_ACTION_SHELL_OPEN = 101;

struct TaskDialogLink {
    int code = 0;
    std::wstring target;
};

// Splits at the first "*". False for a target without "*", a code that is not a decimal number
// and an empty target proper.
bool ParseTaskDialogLink(const std::wstring& link, TaskDialogLink& parsed);

// Runs the action of a clicked link; a link that is not the program's own goes to the debug log.
void RunTaskDialogLink(const std::wstring& link);
