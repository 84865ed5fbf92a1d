#include "runtime/rxdynlinker.h"

#include "editor/cmdline.h"
#include "runtime/rxcommands.h"
#include "runtime/wformat.h"
#include "windows/debugout.h"
#include "windows/resource.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject);

namespace {

struct LoadedApp {
    std::wstring fileName;
    std::wstring appName;
    void* handle = nullptr;
    AcRxEntryPointFn entry = nullptr;
    PlvDllMainFn dllMain = nullptr;
    const void* base = nullptr;
    bool locked = true;  // applications are locked until they unlock themselves
    bool mdiAware = false;
};

std::wstring appNameOf(const std::wstring& fileName)
{
    std::wstring name = fileName;
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}

std::atomic<LCID> g_productLocale{1033};

void report(bool printit, const std::wstring& text)
{
    OutputDebugStringW((L"\n" + text).c_str());
    if (printit)
        PlvCmdLinePrompt(text + L"\n");
}

}  // namespace

struct AcRxDynamicLinker::Impl {
    mutable std::recursive_mutex mutex;
    std::vector<LoadedApp> apps;

    LoadedApp* find(const std::wstring& nameOrFile)
    {
        for (LoadedApp& app : apps)
            if (app.fileName == nameOrFile || PlvEqualNoCase(app.appName, nameOrFile) ||
                PlvEqualNoCase(app.appName, appNameOf(nameOrFile)))
                return &app;
        return nullptr;
    }
    LoadedApp* findById(void* appId)
    {
        for (LoadedApp& app : apps)
            if (app.handle == appId)
                return &app;
        return nullptr;
    }
};

AcRxDynamicLinker::AcRxDynamicLinker() : m_impl(new Impl) {}
AcRxDynamicLinker::~AcRxDynamicLinker() = default;

bool AcRxDynamicLinker::loadModule(const ACHAR* fileName, bool printit, bool asCmd)
{
    if (!fileName || !*fileName)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    if (m_impl->find(fileName)) {
        report(printit, std::wstring(L"Application \"") + fileName + L"\" is already loaded.");
        return false;
    }
    void* handle = dlopen(PlvToUtf8(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        report(printit,
               std::wstring(L"Unable to load ") + fileName + L": " + PlvFromUtf8(why ? why : ""));
        return false;
    }
    LoadedApp app;
    app.fileName = fileName;
    app.appName = appNameOf(fileName);
    app.handle = handle;
    app.entry = reinterpret_cast<AcRxEntryPointFn>(dlsym(handle, "acrxEntryPoint"));
    app.dllMain = reinterpret_cast<PlvDllMainFn>(dlsym(handle, "DllMain"));
    if (!app.entry) {
        dlclose(handle);
        report(printit,
               std::wstring(L"Unable to load ") + fileName + L": it has no acrxEntryPoint.");
        return false;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(app.entry), &info))
        app.base = info.dli_fbase;
    if (app.dllMain && !app.dllMain(static_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
        dlclose(handle);
        report(printit,
               std::wstring(L"Unable to load ") + fileName + L": its initialisation failed.");
        return false;
    }
    m_impl->apps.push_back(app);
    // The entry point may already ask the linker about itself (unlock, MDI awareness).
    const AcRx::AppRetCode rc = app.entry(AcRx::kInitAppMsg, handle);
    if (rc != AcRx::kRetOK) {
        report(printit, std::wstring(L"Application ") + fileName + L" refused to load.");
        if (app.dllMain)
            app.dllMain(static_cast<HINSTANCE>(handle), DLL_PROCESS_DETACH, nullptr);
        acedRegCmds->removeCommandsOfModule(app.base);
        m_impl->apps.pop_back();
        dlclose(handle);
        return false;
    }
    OutputDebugStringW((std::wstring(L"\nLoaded ") + fileName).c_str());
    return true;
}

namespace {

void unloadApp(LoadedApp app)
{
    app.entry(AcRx::kUnloadAppMsg, app.handle);
    if (app.dllMain)
        app.dllMain(static_cast<HINSTANCE>(app.handle), DLL_PROCESS_DETACH, nullptr);
    // Commands the module left behind would point into unmapped code.
    const int stale = acedRegCmds->removeCommandsOfModule(app.base);
    if (stale > 0)
        OutputDebugStringW((L"\n" + app.appName + L" left " + std::to_wstring(stale) +
                            L" command(s) registered; removed at unload")
                               .c_str());
    dlclose(app.handle);
}

}  // namespace

bool AcRxDynamicLinker::unloadModule(const ACHAR* fileName, bool printit, bool asCmd)
{
    if (!fileName)
        return false;
    LoadedApp app;
    {
        std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
        LoadedApp* found = m_impl->find(fileName);
        if (!found) {
            report(printit, std::wstring(L"Application \"") + fileName + L"\" is not loaded.");
            return false;
        }
        if (found->locked) {
            report(printit,
                   std::wstring(L"Unable to unload ") + found->appName + L": it is locked.");
            return false;
        }
        app = *found;
        m_impl->apps.erase(m_impl->apps.begin() + (found - m_impl->apps.data()));
    }
    unloadApp(app);
    OutputDebugStringW((L"\nUnloaded " + app.fileName).c_str());
    return true;
}

void AcRxDynamicLinker::unloadAll()
{
    for (;;) {
        LoadedApp app;
        {
            std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
            if (m_impl->apps.empty())
                return;
            app = m_impl->apps.back();
            m_impl->apps.pop_back();
        }
        unloadApp(app);
    }
}

void AcRxDynamicLinker::sendMessageToAll(AcRx::AppMsgCode msg)
{
    std::vector<LoadedApp> apps;
    {
        std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
        apps = m_impl->apps;
    }
    for (const LoadedApp& app : apps)
        app.entry(msg, app.handle);
}

bool AcRxDynamicLinker::lockApplication(void* appId) const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    LoadedApp* app = m_impl->findById(appId);
    if (!app)
        return false;
    app->locked = true;
    return true;
}

bool AcRxDynamicLinker::unlockApplication(void* appId) const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    LoadedApp* app = m_impl->findById(appId);
    if (!app)
        return false;
    app->locked = false;
    return true;
}

bool AcRxDynamicLinker::isApplicationLocked(const ACHAR* appName) const
{
    if (!appName)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    LoadedApp* app = m_impl->find(appName);
    return app && app->locked;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId) const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    LoadedApp* app = m_impl->findById(appId);
    if (!app)
        return false;
    app->mdiAware = true;
    return true;
}

bool AcRxDynamicLinker::registerAppNotMDIAware(void* appId) const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    LoadedApp* app = m_impl->findById(appId);
    if (!app)
        return false;
    app->mdiAware = false;
    return true;
}

bool AcRxDynamicLinker::isAppMDIAware(const ACHAR* appName) const
{
    if (!appName)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    LoadedApp* app = m_impl->find(appName);
    return app && app->mdiAware;
}

std::vector<std::wstring> AcRxDynamicLinker::loadedModules() const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    std::vector<std::wstring> out;
    for (const LoadedApp& app : m_impl->apps)
        out.push_back(app.fileName);
    return out;
}

void* AcRxDynamicLinker::moduleHandle(const ACHAR* fileNameOrAppName) const
{
    if (!fileNameOrAppName)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    LoadedApp* app = m_impl->find(fileNameOrAppName);
    return app ? app->handle : nullptr;
}

LCID acrxProductLocale()
{
    return g_productLocale.load();
}

void acrxSetProductLocale(LCID lcid)
{
    g_productLocale.store(lcid);
}
