#include "res/resources.h"

#include <cstring>

namespace {
// The text of version.rc, with the project's version filled in by the build.
const char kVersionText[] =
#include "version_rc.inc"
    ;
}  // namespace

void AddVersionResources(std::vector<PlvResource>& table)
{
    table.push_back({RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), 0x0409, kVersionText,
                     static_cast<DWORD>(std::strlen(kVersionText))});
}
