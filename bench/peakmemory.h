// The process's peak resident memory, as the kernel counts it (VmHWM in /proc/self/status),
// and its reset, so that the peak of one stage can be told from the peaks before it.
#pragma once

#include <cstdint>

// The peak resident set size in KiB since the process started or the last reset; -1 when the
// kernel does not tell it.
int64_t ReadPeakResidentKib();

// Lowers the peak to the current resident size (writes 5 to /proc/self/clear_refs); false
// when the kernel refuses, and the peak then keeps counting from the process start.
bool ResetPeakResident();
