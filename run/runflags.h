// Program-wide run state shared by the command, the worker threads and the engine.
#pragma once

#include <atomic>

// Set by the progress dialog when the user cancels; long loops poll it and throw the cancel.
extern std::atomic<bool> g_CancelFlag;

// 0 before collection, 1 when curves were collected, 2 when closed areas were found.
extern std::atomic<int> g_RunState;
