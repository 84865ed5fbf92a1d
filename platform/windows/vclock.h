// The clock of timers and tick counts: the steady clock of the machine in use, a virtual clock
// that only moves when a test advances it.
#pragma once

#include <cstdint>

// Milliseconds since the clock's start.
uint64_t PlvClockNow();
// Switches to a virtual clock reading startMs; timers then fire only when the clock is advanced.
void PlvUseVirtualClock(uint64_t startMs = 0);
void PlvUseRealClock();
bool PlvClockIsVirtual();
// Moves the virtual clock forward and wakes every thread waiting for a message, so that due
// timers are delivered. Does nothing on the real clock.
void PlvAdvanceClock(uint64_t ms);
