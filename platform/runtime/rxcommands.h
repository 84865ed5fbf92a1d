// The command stack: commands registered by applications in named groups, each with a global
// (language-independent) and a local name, flags and the function that runs it.
#pragma once

#include "runtime/rxdefs.h"
#include "windows/wintypes.h"

#include <memory>
#include <string>
#include <vector>

class AcEdUIContext;

// Where a command finds its resources: the module instance of the application.
class AcRxResourceInstance {
public:
    AcRxResourceInstance() = default;
    explicit AcRxResourceInstance(HINSTANCE hInst) : m_hInst(hInst) {}
    static const AcRxResourceInstance& empty();
    bool isEmpty() const { return m_hInst == nullptr; }
    HINSTANCE hInstance() const { return m_hInst; }

private:
    HINSTANCE m_hInst = nullptr;
};

class AcEdCommand : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEdCommand);

    AcEdCommand(const ACHAR* groupName, const ACHAR* globalName, const ACHAR* localName,
                Adesk::Int32 flags, AcRxFunctionPtr function, AcEdUIContext* uiContext, int fcode,
                const AcRxResourceInstance& resources);

    void commandUndef(bool undefIt) { m_undefined = undefIt; }
    Adesk::Int32 commandFlags() const { return m_flags | (m_undefined ? ACRX_CMD_UNDEFINED : 0); }
    AcRxFunctionPtr functionAddr() const { return m_function; }
    void functionAddr(AcRxFunctionPtr fn) { m_function = fn; }
    AcEdUIContext* UIContext() const { return m_uiContext; }
    int functionCode() const { return m_fcode; }
    void functionCode(int fcode) { m_fcode = fcode; }
    const ACHAR* globalName() const { return m_globalName.c_str(); }
    const ACHAR* localName() const { return m_localName.c_str(); }
    const ACHAR* groupName() const { return m_groupName.c_str(); }
    const AcRxResourceInstance& resourceInstance() const { return m_resources; }

private:
    std::wstring m_groupName;
    std::wstring m_globalName;
    std::wstring m_localName;
    Adesk::Int32 m_flags;
    AcRxFunctionPtr m_function;
    AcEdUIContext* m_uiContext;
    int m_fcode;
    AcRxResourceInstance m_resources;
    bool m_undefined = false;
};

// Names are compared without regard to case, as the command line does. A global name may be
// given with or without the leading underscore that marks it on the command line.
class AcEdCommandStack : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEdCommandStack);

    AcEdCommandStack();
    ~AcEdCommandStack() override;

    // eOk; eDuplicateKey when the group already has a command of that global or local name;
    // eInvalidInput for an empty group or global name or a null function.
    Acad::ErrorStatus
    addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName, const ACHAR* cmdLocalName,
               Adesk::Int32 commandFlags, AcRxFunctionPtr functionAddr,
               AcEdUIContext* UIContext = nullptr, int fcode = -1,
               const AcRxResourceInstance& resourceInstance = AcRxResourceInstance::empty(),
               AcEdCommand** cmdPtrRet = nullptr);

    // The command of that name: the global names of all groups, or the local names, searched
    // in the order the groups were added (newest first, as later definitions win).
    AcEdCommand* lookupGlobalCmd(const ACHAR* cmdName) const;
    AcEdCommand* lookupLocalCmd(const ACHAR* cmdName) const;
    AcEdCommand* lookupCmd(const ACHAR* cmdName, bool globalFlag) const;
    AcEdCommand* lookupCmd(const ACHAR* cmdName, bool globalFlag, bool allGroups,
                           bool skipUndefed = false) const;
    // What the command line does with a typed name: an underscore prefix asks for a global
    // name; otherwise local names are tried first, then global ones.
    AcEdCommand* lookupTyped(const ACHAR* typedName) const;

    Acad::ErrorStatus removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName);
    Acad::ErrorStatus removeGroup(const ACHAR* groupName);
    // Removes every command whose function lies in the shared object loaded at moduleBase:
    // used when a module is unloaded without having removed its commands, so that none is
    // left pointing into unmapped code. Answers how many were removed.
    int removeCommandsOfModule(const void* moduleBase);

    std::vector<std::wstring> groupNames() const;
    std::vector<AcEdCommand*> commandsOfGroup(const ACHAR* groupName) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

AcEdCommandStack* acedRegCmdsPtr();
#define acedRegCmds acedRegCmdsPtr()
