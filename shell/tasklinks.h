// Links in task-dialog texts: a target is a decimal action code, "*" and the target proper.
#pragma once

#include <string>

const int LINK_ACTION_SHELL_OPEN = 101;

struct TaskDialogLink {
    int code = 0;
    std::wstring target;
};

// Splits at every "*": the first part is the action code, the last part the target proper
// (empty when the link ends with "*"). False for a link without "*" and for a code that is not
// a decimal number.
bool ParseTaskDialogLink(const std::wstring& link, TaskDialogLink& parsed);

// Runs the action of a clicked link: code 101 opens its target, when it has one; a link of
// another code goes to the debug log; a link without "*" does nothing.
void RunTaskDialogLink(const std::wstring& link);
