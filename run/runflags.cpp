#include "run/runflags.h"

std::atomic<bool> g_CancelFlag{false};
std::atomic<int> g_RunState{0};
