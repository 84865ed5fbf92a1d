// Feeds arbitrary bytes to the drawing reader. Whatever it accepts must be written back, and
// what the writer wrote must read again with at least the entities that were read: a reader
// that accepts what its own writer then spoils loses the user's drawing at the next save.
#include "tests/fuzz/dxfroundtrip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fault =
        CheckDxfRoundTrip(std::string(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
