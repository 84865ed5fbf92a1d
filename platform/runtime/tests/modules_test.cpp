#include "editor/tests/capturedcommandline.h"
#include "runtime/acrx.h"
#include "windows/win.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

const std::wstring kTestModule =
    PlvFromUtf8(std::string(PLANIVO_BINARY_DIR) + "/bin/libplanivo_hosttest.so");

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(PlvToUtf8(kTestModule).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
    }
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
    EXPECT_EQ(fixed->dwFileVersionMS, (9u << 16) | 8u);
    EXPECT_EQ(fixed->dwFileVersionLS, 7u << 16);

    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<LPVOID*>(&translation), &len));
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(*translation, 0x04B00409u);

    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<LPVOID*>(&value), &len));
    EXPECT_STREQ(value, L"9.8.7");
    EXPECT_EQ(len, 6u);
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
    BYTE junk[64] = {0};
    LPVOID value = nullptr;
    UINT len = 0;
    EXPECT_FALSE(VerQueryValueW(junk, L"\\", &value, &len));
}

TEST_F(LoadedModule, ResourcesAreFoundByTypeAndName)
{
    HRSRC byId = FindResourceW(module(), MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(FindResourceW(module(), L"#1", L"#16"), byId);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module(), byId)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, SizeofResource(module(), byId)).substr(0, 11), "FILEVERSION");
    SetLastError(0);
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
    EXPECT_TRUE(acrxDynamicLinker->loadedModules().empty());
    EXPECT_FALSE(acrxDynamicLinker->unloadModule(kTestModule.c_str(), false));
    EXPECT_FALSE(acrxDynamicLinker->loadModule(L"/nonexistent/libnothing.so", false));
}

TEST(ProductLocale, IsWhatTheHostSet)
{
    const LCID before = acrxProductLocale();
    acrxSetProductLocale(1049);
    EXPECT_EQ(acrxProductLocale(), 1049u);
    acrxSetProductLocale(before);
}

}  // namespace
