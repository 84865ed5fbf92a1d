// The run control's part of a command run. The command frame reaches the run context and the
// progress dialog only through this table, which the run control fills when the module is
// loaded; with an empty table a run prints its start line, loads and saves the settings and ends.
#pragma once

#include "windows/wintypes.h"

class CDivData;

struct RunHooks {
    // Builds the run context (clears the cancel flag, takes the pickfirst selection).
    CDivData* (*CreateRun)() = nullptr;
    // Destroys it: erases the temporary block, locks the remembered layers again.
    void (*DestroyRun)(CDivData* run) = nullptr;
    // The number of objects in the run context's pickfirst set; 0 when it cannot be measured.
    int (*PickfirstLength)(CDivData* run) = nullptr;
    // The selection prompt: 100 when objects were chosen, 700 otherwise.
    int (*SelectObjects)(CDivData* run) = nullptr;
    // Runs the progress dialog of the mode modally over the parent; answers its end code
    // (333 when the user cancelled).
    int (*RunProgressDialog)(int mode, HWND parent) = nullptr;
    // The pick mode; returns when the user has closed the results dialog.
    int (*RunPickingSession)(CDivData* run) = nullptr;
};

void SetRunHooks(const RunHooks& hooks);
const RunHooks& GetRunHooks();
