// The dynamic linker: loads application modules, tells them they are loaded and unloaded, and
// keeps what each application declared about itself (unlocked, able to work with several
// documents). The module's handle is its application id.
#pragma once

#include "runtime/rxdefs.h"
#include "windows/wintypes.h"

#include <memory>
#include <string>
#include <vector>

class AcRxDynamicLinker : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcRxDynamicLinker);

    AcRxDynamicLinker();
    ~AcRxDynamicLinker() override;

    // Loads the module, runs its process-attach entry and sends it the initialisation message.
    // Answers false, with the reason on the command line when printit is set and in the debug
    // output always, when the file cannot be loaded or lacks the entry point. A module built for
    // another host release or architecture is refused from its file: nothing of it is loaded.
    bool loadModule(const ACHAR* fileName, bool printit, bool asCmd = false);
    // Why the last loadModule failed; empty after one that succeeded.
    std::wstring lastLoadProblem() const;
    // Sends the unload message, runs the process-detach entry and unloads the module. A module
    // whose application is still locked is not unloaded.
    bool unloadModule(const ACHAR* fileName, bool printit, bool asCmd = false);

    bool lockApplication(void* appId) const;
    bool unlockApplication(void* appId) const;
    bool isApplicationLocked(const ACHAR* appName) const;
    bool registerAppMDIAware(void* appId) const;
    bool registerAppNotMDIAware(void* appId) const;
    bool isAppMDIAware(const ACHAR* appName) const;

    // The file names of the loaded modules, in load order.
    std::vector<std::wstring> loadedModules() const;
    // The module handle (as dlopen gave it) of a loaded module found by file name or by
    // application name (the file name without folder and extension); null when not loaded.
    void* moduleHandle(const ACHAR* fileNameOrAppName) const;
    // Unloads every module, locked or not, as the host does when it quits.
    void unloadAll();

    // Sends a message to every loaded application, in load order.
    void sendMessageToAll(AcRx::AppMsgCode msg);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

AcRxDynamicLinker* acrxDynamicLinkerPtr();
#define acrxDynamicLinker acrxDynamicLinkerPtr()

// The host product's locale id (a Windows LCID: 1033 English, 1049 Russian...). The host sets it
// from its command line before it loads any module.
LCID acrxProductLocale();
void acrxSetProductLocale(LCID lcid);
