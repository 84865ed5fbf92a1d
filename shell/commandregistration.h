// The two commands of the module in the host's command stack.
#pragma once

extern const wchar_t* const kCommandGroupName;  // "MRVN_PLANIVO"

// Adds _PLANIVO/PLANIVO and _PLVO/PLVO, both running RunMainCommand with the pickfirst set.
void RegisterCommands();

// Removes the command group, and with it both commands.
void UnregisterCommands();
