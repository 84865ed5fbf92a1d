/*
 * Scans the kernel's status text line by line for the peak entry, and resets that peak by writing
 * to a second file under /proc/self.
 */
#include "bench/peakmemory.h"

#include <cstdio>
#include <cstring>

int64_t ReadPeakResidentKib()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    int64_t kib = -1;
    char line[256];
    while (std::fgets(line, sizeof(line), status)) {
        long long value = 0;
        if (std::strncmp(line, "VmHWM:", 6) == 0 && std::sscanf(line + 6, "%lld", &value) == 1) {
            kib = value;
            break;
        }
    }
    std::fclose(status);
    return kib;
}

bool ResetPeakResident()
{
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    // The text is buffered, so a refusal by the kernel may show only when the file is closed; both
    // results must be good.
    return std::fclose(refs) == 0 && written;
}
