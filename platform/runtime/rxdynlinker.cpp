/*
 * Loads application modules as shared objects, keeps one record for each in load order, and passes
 * host messages to their entry points. A load goes through checks from the cheapest to the most
 * intrusive: the file is read, then opened, then asked for its interface version, and only then
 * does its own initialisation run. Unloading takes the record out of the list first and then runs
 * the module's farewell calls, ending with dlclose. The list, the lock and awareness flags and the
 * last failure text share one recursive mutex, while the product locale is a separate atomic.
 */
#include "runtime/rxdynlinker.h"

#include "editor/cmdline.h"
#include "runtime/rxapiversion.h"
#include "runtime/rxcommands.h"
#include "runtime/rxmodulefile.h"
#include "runtime/rxrelease.h"
#include "runtime/wformat.h"
#include "windows/debugout.h"
#include "windows/resource.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject);

namespace {

// The handle from dlopen doubles as the application id, and base is the address the shared object
// is mapped at, used to recognise its commands. Records are plain copies: copying one takes no
// further reference on the module, so dlclose must run once per load.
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

// Cuts the folder first, so that dots in folder names do not matter, and then everything from the
// first dot: "/opt/v1.2/Tools.v3.arx" gives "Tools".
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

// The debug output gets the text whether or not printit is set; the flag governs the command line
// only.
void report(bool printit, const std::wstring& text)
{
    OutputDebugStringW((L"\n" + text).c_str());
    if (printit)
        PlvCmdLinePrompt(text + L"\n");
}

// Release 0 stands for a file without a release note, so 0 with "X64" reads "an unknown release
// (X64)".
std::wstring describeBuild(int release, const std::wstring& architecture)
{
    return (release ? L"release " + std::to_wstring(release)
                    : std::wstring(L"an unknown release")) +
           L" (" + architecture + L")";
}

// A module of another release or architecture would bring in another release's platform, or
// could not run at all: it is refused from its file, before anything of it is loaded.
bool fitsThisHost(const std::wstring& path, std::wstring& refusal)
{
    PlvModuleFileInfo module;
    if (!PlvReadModuleFile(path, module, refusal))
        return false;
    const int release = PlvHostRelease();
    const std::wstring architecture = PlvHostArchitecture();
    if (module.release == release && module.architecture == architecture)
        return true;
    // Only a missing release on the right architecture gets this wording. If the architecture
    // differs too, the other branch names both builds.
    if (module.release == 0 && module.architecture == architecture)
        refusal = L"it does not say which host release it was built for; this host is " +
                  describeBuild(release, architecture);
    else
        refusal = L"it was built for " + describeBuild(module.release, module.architecture) +
                  L", and this host is " + describeBuild(release, architecture);
    return false;
}

// A module compiled for another runtime interface would misread every object it is handed: it is
// asked which one it knows before its initialisation or its entry point runs.
bool answersThisApiVersion(void* handle, std::wstring& refusal)
{
    // The lookup goes by the plain exported name, so a module has to export this function with C
    // linkage to be found.
    const auto apiVersion = reinterpret_cast<PlvApiVersionFn>(dlsym(handle, "acrxGetApiVersion"));
    if (!apiVersion) {
        refusal = L"it has no acrxGetApiVersion.";
        return false;
    }
    const int answered = apiVersion();
    if (answered == kPlvRxApiVersion)
        return true;
    refusal = L"it was compiled for runtime interface version " + std::to_wstring(answered) +
              L", and this host's is " + std::to_wstring(kPlvRxApiVersion);
    return false;
}

}  // namespace

struct AcRxDynamicLinker::Impl {
    // Recursive because loadModule holds it while the module's entry point runs, and that code may
    // call back on the same thread, for instance to unlock itself. A plain mutex would deadlock
    // there.
    mutable std::recursive_mutex mutex;
    std::vector<LoadedApp> apps;
    std::wstring lastLoadProblem;

    // Answers false in every case, so that loadModule can record, report and return a failure in
    // one statement. It does not close the handle; callers that have opened the module do that
    // first.
    bool refuse(bool printit, const std::wstring& fileName, const std::wstring& why)
    {
        lastLoadProblem = why;
        report(printit, L"Unable to load " + fileName + L": " + why);
        return false;
    }

    // The file name must match exactly, but application names match without regard to case. A path
    // is also reduced to its application name, so with "a/Tools.arx" loaded, "b/tools.arx" finds
    // the same record. The pointer leads into the vector: it holds only under the mutex and until
    // a record is added or removed.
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

// Every failure after dlopen has to close the handle before returning, and the mutex is held from
// the duplicate check to the end, so two threads cannot load the same module at once.
bool AcRxDynamicLinker::loadModule(const ACHAR* fileName, bool printit, bool /*asCmd*/)
{
    if (!fileName || !*fileName)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    m_impl->lastLoadProblem.clear();
    if (m_impl->find(fileName)) {
        m_impl->lastLoadProblem = L"it is already loaded";
        report(printit, std::wstring(L"Application \"") + fileName + L"\" is already loaded.");
        return false;
    }
    // dlopen would search the library path for a bare name; the host means the file named.
    std::wstring path = fileName;
    if (path.find(L'/') == std::wstring::npos)
        path = L"./" + path;
    std::wstring refusal;
    if (!fitsThisHost(path, refusal))
        return m_impl->refuse(printit, fileName, refusal);
    // RTLD_NOW resolves all function symbols here, so a missing one fails the load instead of a
    // later call. RTLD_LOCAL keeps the module's symbols from resolving references in modules
    // loaded afterwards.
    void* handle = dlopen(PlvToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The text has to be fetched before another dl call replaces it, and dlerror can answer
        // null.
        const char* why = dlerror();
        return m_impl->refuse(printit, fileName, PlvFromUtf8(why ? why : ""));
    }
    std::wstring unfit;
    if (!answersThisApiVersion(handle, unfit)) {
        dlclose(handle);
        return m_impl->refuse(printit, fileName, unfit);
    }
    LoadedApp app;
    app.fileName = fileName;
    app.appName = appNameOf(fileName);
    app.handle = handle;
    app.entry = reinterpret_cast<AcRxEntryPointFn>(dlsym(handle, "acrxEntryPoint"));
    app.dllMain = reinterpret_cast<PlvDllMainFn>(dlsym(handle, "DllMain"));
    if (!app.entry) {
        dlclose(handle);
        return m_impl->refuse(printit, fileName, L"it has no acrxEntryPoint.");
    }
    // The entry point's address leads to the base address of the object containing it. Command
    // removal needs that base, as the handle is not an address within the module's code.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(app.entry), &info))
        app.base = info.dli_fbase;
    // DllMain is optional: a module without one goes straight on to its entry point.
    if (app.dllMain && !app.dllMain(static_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
        dlclose(handle);
        return m_impl->refuse(printit, fileName, L"its initialisation failed.");
    }
    // The vector holds a copy of app. Flags that the entry point sets through the linker land in
    // that copy, while the local app keeps its initial values.
    m_impl->apps.push_back(app);
    // The entry point may already ask the linker about itself (unlock, MDI awareness).
    const AcRx::AppRetCode rc = app.entry(AcRx::kInitAppMsg, handle);
    if (rc != AcRx::kRetOK) {
        m_impl->lastLoadProblem = L"it refused to load";
        report(printit, std::wstring(L"Application ") + fileName + L" refused to load.");
        if (app.dllMain)
            app.dllMain(static_cast<HINSTANCE>(handle), DLL_PROCESS_DETACH, nullptr);
        // Commands may have been registered before the module refused, so they go while its code
        // is still mapped.
        acedRegCmds->removeCommandsOfModule(app.base);
        m_impl->apps.pop_back();
        dlclose(handle);
        return false;
    }
    OutputDebugStringW((std::wstring(L"\nLoaded ") + fileName).c_str());
    return true;
}

namespace {

// Expects a record already taken out of the list, and runs without the linker's mutex. The order
// matters: the entry point and DllMain need mapped code, so dlclose comes last. The entry point's
// answer is ignored; a module cannot veto its unloading here.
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

bool AcRxDynamicLinker::unloadModule(const ACHAR* fileName, bool printit, bool /*asCmd*/)
{
    if (!fileName)
        return false;
    // The copy outlives the locked block, so the module's unload code runs with the mutex
    // released. By then its id is no longer in the list, and calls such as lockApplication with
    // that id answer false.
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
        // The pointer's distance from the start of the array gives the index to erase. Erasing
        // invalidates found, which is why the record is copied first.
        m_impl->apps.erase(m_impl->apps.begin() + (found - m_impl->apps.data()));
    }
    unloadApp(app);
    OutputDebugStringW((L"\nUnloaded " + app.fileName).c_str());
    return true;
}

// Takes one record at a time from the back, so modules go in reverse load order. The list is
// looked at afresh each round, which also covers modules loaded or unloaded by another module's
// unload code.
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

// Works from a snapshot, so entry points run without the mutex. A module loaded by one of them
// does not get this message, and the return codes are ignored.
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

// Being const does not prevent the change: the record lives behind the m_impl pointer. An unknown
// id answers false.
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

// False means either unlocked or not loaded; the two are not told apart.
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

// Returns a copy made under the mutex, since another load may rewrite the text at once.
std::wstring AcRxDynamicLinker::lastLoadProblem() const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->lastLoadProblem;
}

std::vector<std::wstring> AcRxDynamicLinker::loadedModules() const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    std::vector<std::wstring> out;
    for (const LoadedApp& app : m_impl->apps)
        out.push_back(app.fileName);
    return out;
}

// Takes no extra reference, so the handle is of use only while the module stays loaded.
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
