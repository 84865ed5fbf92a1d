/*
 * Exercises module handling from the file on disk to the loaded library: reading architecture and
 * release from a file, loading and refusing modules through the dynamic linker, and asking a
 * loaded module for its path, version block and resources. The LoadedModule tests open the test
 * module with dlopen directly, whereas the DynamicLinker tests go through acrxDynamicLinker and
 * must leave its module list empty, since they share one linker in the process. Files for foreign
 * machines come from moduleimage and are written to a work folder as the cases are built.
 */
#include "editor/tests/capturedcommandline.h"
#include "moduleimage.h"
#include "runtime/acrx.h"
#include "runtime/rxapiversion.h"
#include "runtime/rxmodulefile.h"
#include "runtime/rxrelease.h"
#include "windows/win.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::wstring kTestModule =
    PlvFromUtf8(std::string(PLANIVO_BINARY_DIR) + "/bin/libplanivo_hosttest.so");

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opened without acrxDynamicLinker, so the linker's module list and locks play no part in
        // these tests.
        handle = dlopen(PlvToUtf8(kTestModule).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown also runs after the assertion in SetUp has failed, and the handle is null then.
        if (handle)
            dlclose(handle);
    }
    // The Windows-style calls take the dlopen handle itself as the module handle.
    HMODULE module() const { return static_cast<HMODULE>(handle); }
    void* handle = nullptr;
};

TEST_F(LoadedModule, ModuleFileNameIsItsPath)
{
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module(), path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::wstring(path).find(L"libplanivo_hosttest.so"), std::wstring::npos);
    EXPECT_EQ(n, std::wstring(path).size());

    // With room for 8 the call keeps 7 characters and a terminator, answers the full buffer size
    // of 8 and sets the error; a caller detects truncation by the result equalling the size it
    // passed.
    WCHAR small[8];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(module(), small, 8), 8u);
    EXPECT_EQ(small[7], L'\0');
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(PlvFindLoadedModule(path), module());
}

TEST_F(LoadedModule, VersionInformationReadsBack)
{
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(module(), path, MAX_PATH), 0u);
    // Starts at 1 so that the call's writing of 0 can be seen.
    DWORD handleOut = 1;
    const DWORD size = GetFileVersionInfoSizeW(path, &handleOut);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handleOut, 0u);
    std::vector<BYTE> block(size);
    SetLastError(0);
    EXPECT_FALSE(GetFileVersionInfoW(path, 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &len));
    EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
    // Version 9.8.7 is packed in 16-bit halves: 9 and 8 give 0x00090008 here, 7 and a zero fourth
    // part give 0x00070000 below.
    EXPECT_EQ(fixed->dwFileVersionMS, (9u << 16) | 8u);
    EXPECT_EQ(fixed->dwFileVersionLS, 7u << 16);

    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<LPVOID*>(&translation), &len));
    EXPECT_EQ(len, 4u);
    // The low half is the language 0x0409 and the high half the code page 0x04B0; the string
    // table's key below spells them in the other order, language first.
    EXPECT_EQ(*translation, 0x04B00409u);

    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<LPVOID*>(&value), &len));
    EXPECT_STREQ(value, L"9.8.7");
    // For a string the length is in characters with the terminator, 5 + 1 for "9.8.7", while the
    // two lengths above are in bytes.
    EXPECT_EQ(len, 6u);
    // Block and string names match in any case, but a string the module lacks, or another language
    // such as 0419, finds nothing.
    EXPECT_TRUE(VerQueryValueW(block.data(), L"\\stringfileinfo\\040904b0\\fileversion",
                               reinterpret_cast<LPVOID*>(&value), &len));
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\CompanyName",
                                reinterpret_cast<LPVOID*>(&value), &len));
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041904B0\\FileVersion",
                                reinterpret_cast<LPVOID*>(&value), &len));
}

TEST(VersionInformation, AFileThatIsNotALoadedModuleHasNone)
{
    DWORD h = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/nonexistent/libnothing.so", &h), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeW(L"", &h), 0u);
    // VerQueryValueW is given no size, so it has to recognise from the content that this is no
    // version block.
    BYTE junk[64] = {0};
    LPVOID value = nullptr;
    UINT len = 0;
    EXPECT_FALSE(VerQueryValueW(junk, L"\\", &value, &len));
}

TEST_F(LoadedModule, ResourcesAreFoundByTypeAndName)
{
    HRSRC byId = FindResourceW(module(), MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_NE(byId, nullptr);
    // A name of "#" and decimal digits means the same as the number: VS_VERSION_INFO is 1 and
    // RT_VERSION is 16.
    EXPECT_EQ(FindResourceW(module(), L"#1", L"#16"), byId);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module(), byId)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, SizeofResource(module(), byId)).substr(0, 11), "FILEVERSION");
    SetLastError(0);
    // The error tells how far the search came: the version type exists but has no name 2, while
    // the dialog type is absent altogether.
    EXPECT_EQ(FindResourceW(module(), MAKEINTRESOURCEW(2), RT_VERSION), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(module(), MAKEINTRESOURCEW(1), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(SizeofResource(module(), nullptr), 0u);
}

TEST(DynamicLinker, LoadsRegistersAndUnloadsOnlyUnlockedApplications)
{
    CapturedCommandLine out;
    ASSERT_TRUE(acrxDynamicLinker->loadModule(kTestModule.c_str(), false));
    EXPECT_FALSE(acrxDynamicLinker->loadModule(kTestModule.c_str(), false));
    ASSERT_NE(acedRegCmds->lookupTyped(L"HOSTHELLO"), nullptr);
    // Applications are known by file name without folder or extension; the handle found this way
    // is what locking takes.
    void* appId = acrxDynamicLinker->moduleHandle(L"libplanivo_hosttest");
    ASSERT_NE(appId, nullptr);
    EXPECT_TRUE(acrxDynamicLinker->isAppMDIAware(L"libplanivo_hosttest"));
    EXPECT_FALSE(acrxDynamicLinker->isApplicationLocked(L"libplanivo_hosttest"));

    ASSERT_TRUE(acrxDynamicLinker->lockApplication(appId));
    EXPECT_FALSE(acrxDynamicLinker->unloadModule(kTestModule.c_str(), false));
    EXPECT_NE(acedRegCmds->lookupTyped(L"HOSTHELLO"), nullptr);
    ASSERT_TRUE(acrxDynamicLinker->unlockApplication(appId));
    EXPECT_TRUE(acrxDynamicLinker->unloadModule(kTestModule.c_str(), false));
    EXPECT_EQ(acedRegCmds->lookupTyped(L"HOSTHELLO"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupTyped(L"_HOSTSELECT"), nullptr);
    // Other tests expect an empty list too, so nothing may stay loaded here.
    EXPECT_TRUE(acrxDynamicLinker->loadedModules().empty());
    EXPECT_FALSE(acrxDynamicLinker->unloadModule(kTestModule.c_str(), false));
    EXPECT_FALSE(acrxDynamicLinker->loadModule(L"/nonexistent/libnothing.so", false));
}

namespace {
std::wstring BinFile(const std::string& name)
{
    return PlvFromUtf8(std::string(PLANIVO_BINARY_DIR) + "/bin/" + name);
}

// A file of the given bytes in a folder of the platform tests' own.
std::wstring WrittenFile(const std::string& name, const std::string& bytes)
{
    const std::string dir = std::string(PLANIVO_BINARY_DIR) + "/platform/runtime/tests/work";
    std::system(("mkdir -p '" + dir + "'").c_str());
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is handed out; an earlier file of that name is overwritten.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return PlvFromUtf8(dir + "/" + name);
}
}  // namespace

TEST(ModuleFile, TellsArchitectureAndReleaseBeforeItIsLoaded)
{
    // Kept in a variable because the cut-off cases shorten it. Two bytes off the end damage only
    // the release number, so the architecture is still known and the release reads 0. The first 20
    // bytes end with the machine field of a 52-byte header, and such a file is refused.
    const std::string x86 = moduleimage::X86Module(PLANIVO_FOREIGN_RELEASE);
    // Release 0 means that no release note was found, as in the platform library, which is built
    // without one. A machine with no short name here, such as 64-bit ARM, is described by its ELF
    // number, 183, and its word size. The image padded to eight checks that the reader follows the
    // segment's alignment when it steps over the foreign note.
    const struct {
        const char* name;
        std::wstring path;
        bool readable;
        std::wstring architecture;
        int release;
    } cases[] = {
        {"this build's module", kTestModule, true, PlvHostArchitecture(), PlvHostRelease()},
        {"another release's module", BinFile("libplanivo_hosttest_foreign.so"), true,
         PlvHostArchitecture(), PLANIVO_FOREIGN_RELEASE},
        {"a module without a release", BinFile("libplanivo_hosttest_bare.so"), true,
         PlvHostArchitecture(), 0},
        {"the platform library",
         BinFile("libplanivo_platform" + std::to_string(PlvHostRelease()) + ".so"), true, L"X64",
         0},
        {"32-bit x86", WrittenFile("x86.so", x86), true, L"X86", PLANIVO_FOREIGN_RELEASE},
        {"64-bit ARM", WrittenFile("arm.so", moduleimage::Wide(EM_AARCH64, 25)), true,
         L"machine 183, 64-bit", 25},
        {"notes padded to eight", WrittenFile("eight.so", moduleimage::Wide(EM_X86_64, 23, 8)),
         true, L"X64", 23},
        {"note cut off", WrittenFile("cut.so", x86.substr(0, x86.size() - 2)), true, L"X86", 0},
        {"header cut off", WrittenFile("short.so", x86.substr(0, 20)), false, L"", 0},
        {"a text file", WrittenFile("text.so", "not a module\n"), false, L"", 0},
        {"an empty file", WrittenFile("empty.so", ""), false, L"", 0},
        {"no file", L"/nonexistent/libnothing.so", false, L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlvModuleFileInfo info;
        std::wstring problem;
        ASSERT_EQ(PlvReadModuleFile(c.path, info, problem), c.readable) << PlvToUtf8(problem);
        if (c.readable) {
            EXPECT_EQ(info.architecture, c.architecture);
            EXPECT_EQ(info.release, c.release);
        } else {
            EXPECT_FALSE(problem.empty());
        }
    }
}

// Another release or architecture is refused from the file; another runtime interface, or none,
// when the module is asked, before its initialisation or entry point runs.
TEST(DynamicLinker, RefusesModulesOfAnotherReleaseArchitectureOrInterface)
{
    const std::wstring host = L"this host is release " + std::to_wstring(PlvHostRelease()) + L" (" +
                              PlvHostArchitecture() + L")";
    const std::wstring foreign = std::to_wstring(PLANIVO_FOREIGN_RELEASE);
    const bool wideHost = PlvHostArchitecture() == L"X64";
    // Made for whichever architecture the host is not, so the refusal is tested on a 32-bit and a
    // 64-bit build alike.
    const std::string otherArchitecture =
        wideHost ? moduleimage::X86Module(PLANIVO_FOREIGN_RELEASE)
                 : moduleimage::Wide(EM_X86_64, PLANIVO_FOREIGN_RELEASE);
    // The reasons are compared whole, so a change of wording in the linker has to be made here as
    // well. The module with another interface reports one version above the host's.
    const struct {
        const char* name;
        std::wstring path;
        std::wstring problem;
    } cases[] = {
        {"another release", BinFile("libplanivo_hosttest_foreign.so"),
         L"it was built for release " + foreign + L" (" + PlvHostArchitecture() + L"), and " +
             host},
        {"no release", BinFile("libplanivo_hosttest_bare.so"),
         L"it does not say which host release it was built for; " + host},
        {"another architecture", WrittenFile("other.so", otherArchitecture),
         L"it was built for release " + foreign + (wideHost ? L" (X86), and " : L" (X64), and ") +
             host},
        {"not a module", WrittenFile("text.so", "not a module\n"), L"it is not a module"},
        {"another interface version", BinFile("libplanivo_hosttest_otherapi.so"),
         L"it was compiled for runtime interface version " + std::to_wstring(kPlvRxApiVersion + 1) +
             L", and this host's is " + std::to_wstring(kPlvRxApiVersion)},
        {"no interface version", BinFile("libplanivo_hosttest_noapi.so"),
         L"it has no acrxGetApiVersion."},
    };
    // Each refusal must answer false, keep its reason, print it with the path, and leave no
    // module, command or mapping behind. With RTLD_NOLOAD dlopen answers a handle only for a
    // library already in the process, so null proves that a module opened for the interface check
    // was closed again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedCommandLine out;
        EXPECT_FALSE(acrxDynamicLinker->loadModule(c.path.c_str(), true));
        EXPECT_EQ(acrxDynamicLinker->lastLoadProblem(), c.problem);
        EXPECT_NE(out.text().find(L"Unable to load " + c.path + L": " + c.problem),
                  std::wstring::npos)
            << PlvToUtf8(out.text());
        EXPECT_TRUE(acrxDynamicLinker->loadedModules().empty());
        EXPECT_EQ(acedRegCmds->lookupTyped(L"HOSTHELLO"), nullptr);
        // Not mapped (any more): nothing of it stays in the process.
        EXPECT_EQ(dlopen(PlvToUtf8(c.path).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
    // A good module still loads after the refusals, and its success clears the last problem.
    ASSERT_TRUE(acrxDynamicLinker->loadModule(kTestModule.c_str(), false));
    EXPECT_EQ(acrxDynamicLinker->lastLoadProblem(), L"");
    EXPECT_TRUE(acrxDynamicLinker->unloadModule(kTestModule.c_str(), false));
}

TEST_F(LoadedModule, AnswersTheRuntimeInterfaceItWasCompiledFor)
{
    // Looked up by its plain name, so the module has to export it unmangled.
    const auto apiVersion = reinterpret_cast<PlvApiVersionFn>(dlsym(handle, "acrxGetApiVersion"));
    ASSERT_NE(apiVersion, nullptr);
    EXPECT_EQ(apiVersion(), kPlvRxApiVersion);
}

TEST(HostRelease, OffersThePlatformModulesOfItsRelease)
{
    typedef std::vector<std::wstring> Modules;
    // The rows surround each change: AcPal joins at 21, AcGeomentObj.dbx at 24, and ac1st is gone
    // at 25. The order counts too, since whole lists are compared.
    const struct {
        int release;
        Modules modules;
    } cases[] = {
        {19, {L"acdb19", L"AcGe19", L"ac1st19", L"accore", L"AcMPolygonObj19.dbx"}},
        {20, {L"acdb20", L"AcGe20", L"ac1st20", L"accore", L"AcMPolygonObj20.dbx"}},
        {21, {L"acdb21", L"AcGe21", L"ac1st21", L"accore", L"AcPal", L"AcMPolygonObj21.dbx"}},
        {23, {L"acdb23", L"AcGe23", L"ac1st23", L"accore", L"AcPal", L"AcMPolygonObj23.dbx"}},
        {24,
         {L"acdb24", L"AcGe24", L"ac1st24", L"accore", L"AcPal", L"AcMPolygonObj24.dbx",
          L"AcGeomentObj.dbx"}},
        {25,
         {L"acdb25", L"AcGe25", L"accore", L"AcPal", L"AcMPolygonObj25.dbx", L"AcGeomentObj.dbx"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlvReleaseModules(c.release), c.modules) << c.release;
    EXPECT_EQ(PlvHostRelease(), PLANIVO_HOST_RELEASE);
    EXPECT_EQ(PlvHostArchitecture(), sizeof(void*) == 8 ? L"X64" : L"X86");
}

TEST(ProductLocale, IsWhatTheHostSet)
{
    // The setting outlives the test, so the old value is put back at the end.
    const LCID before = acrxProductLocale();
    acrxSetProductLocale(1049);
    EXPECT_EQ(acrxProductLocale(), 1049u);
    acrxSetProductLocale(before);
}

}  // namespace
