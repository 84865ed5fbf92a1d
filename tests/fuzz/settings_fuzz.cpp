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
    SettingsLoadReport report;
    if (!DeserializeSettings(bytes, record, report))
        return 0;
    // What was read, fields out of range reset included, saves as a record that reads whole.
    CSettingsData again;
    SettingsLoadReport reread;
    if (!DeserializeSettings(SerializeSettings(record), again, reread) ||
        !reread.resetFields.empty())
        std::abort();
    return 0;
}
