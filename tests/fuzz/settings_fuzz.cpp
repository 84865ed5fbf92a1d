// Feeds arbitrary bytes to the settings loader: it must answer with a record or a reason,
// never crash, hang or allocate without bound; a record it accepts must save and load again.
#include "shell/settingsfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CSettingsData record;
    std::wstring problem;
    if (!DeserializeSettings(bytes, record, problem))
        return 0;
    CSettingsData again;
    if (!DeserializeSettings(SerializeSettings(record), again, problem))
        std::abort();
    return 0;
}
