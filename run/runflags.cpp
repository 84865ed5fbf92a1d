/*
 * Defines the shared run flags: not cancelled, nothing collected yet.
 */
#include "run/runflags.h"

std::atomic<bool> g_CancelFlag{false};
std::atomic<int> g_RunState{RUN_STATE_NOTHING_COLLECTED};
