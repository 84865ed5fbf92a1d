// Hands the run control's operations to the command frame of the shell.
#pragma once

// Fills the run context's entries of the shell's run hooks (building and destroying the run
// context, the pickfirst count, the selection prompt and the pick mode) and keeps the entries
// others filled. Runs when the module is loaded; calling it again changes nothing.
void RegisterRunHooks();
