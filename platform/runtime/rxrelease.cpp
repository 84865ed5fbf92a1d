/*
 * Answers which release and architecture the running library has, and which module names a release
 * offers. The release is fixed at compile time, while the architecture is read once from the
 * library's file and kept. The module list depends only on the release passed in.
 */
#include "runtime/rxrelease.h"

#include "runtime/rxmodulefile.h"
#include "runtime/wformat.h"

#include <dlfcn.h>

namespace {
const int kFirstReleaseWithPal = 21;
const int kLastReleaseWithAc1st = 24;
const int kFirstReleaseWithGeomentObj = 24;

// Read from the library's own file, so that the answer is the one the linker compares module
// files with.
std::wstring ReadOwnArchitecture()
{
    // The address of a function in this library leads dladdr to the library's path; if the path or
    // the file cannot be read, the pointer size decides.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PlvHostArchitecture), &info) || !info.dli_fname)
        return sizeof(void*) == 8 ? L"X64" : L"X86";
    PlvModuleFileInfo own;
    std::wstring problem;
    if (!PlvReadModuleFile(PlvFromUtf8(info.dli_fname), own, problem))
        return sizeof(void*) == 8 ? L"X64" : L"X86";
    return own.architecture;
}
}  // namespace

int PlvHostRelease()
{
    return PLANIVO_HOST_RELEASE;
}

std::wstring PlvHostArchitecture()
{
    static const std::wstring architecture = ReadOwnArchitecture();
    return architecture;
}

std::vector<std::wstring> PlvReleaseModules(int release)
{
    // Release 24 meets all three limits, so it alone gets both ac1st24 and AcGeomentObj.dbx; 25
    // drops the former.
    const std::wstring number = std::to_wstring(release);
    std::vector<std::wstring> modules = {L"acdb" + number, L"AcGe" + number};
    if (release <= kLastReleaseWithAc1st)
        modules.push_back(L"ac1st" + number);
    modules.push_back(L"accore");
    if (release >= kFirstReleaseWithPal)
        modules.push_back(L"AcPal");
    modules.push_back(L"AcMPolygonObj" + number + L".dbx");
    if (release >= kFirstReleaseWithGeomentObj)
        modules.push_back(L"AcGeomentObj.dbx");
    return modules;
}
