// Program-wide run state shared by the command, the worker threads and the engine.
#pragma once

#include <atomic>

// Set by the progress dialog when the user cancels; long loops poll it and throw the cancel.
extern std::atomic<bool> g_CancelFlag;

// What the run has got so far: one of the RUN_STATE_ values.
extern std::atomic<int> g_RunState;
const int RUN_STATE_NOTHING_COLLECTED = 0;
const int RUN_STATE_CURVES_COLLECTED = 1;
const int RUN_STATE_AREAS_FOUND = 2;
