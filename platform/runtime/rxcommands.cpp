/*
 * Keeps the registry of commands, held in named groups, and finds a command by its global or local
 * name. addCommand files each command under its group and creates the group on first use; the
 * lookups then walk the groups from newest to oldest and return the first match. Names are
 * compared in upper case, and global names also without leading underscores. The stack owns the
 * commands: callers get plain pointers, which last until the command, its group or its module is
 * removed. One mutex guards the group list in every operation that reads or changes it.
 */
#include "runtime/rxcommands.h"

#include "runtime/wformat.h"

#include <dlfcn.h>

#include <algorithm>
#include <cwctype>
#include <mutex>

ACRX_NO_CONS_DEFINE_MEMBERS(AcEdCommand, AcRxObject);
ACRX_NO_CONS_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject);

// One shared instance, built on first use and kept until the program ends, so a reference to it
// stays good while commands exist.
const AcRxResourceInstance& AcRxResourceInstance::empty()
{
    static const AcRxResourceInstance s_empty;
    return s_empty;
}

// Checks nothing itself: addCommand has already refused empty names and a null function, and has
// filled in a missing local name.
AcEdCommand::AcEdCommand(const ACHAR* groupName, const ACHAR* globalName, const ACHAR* localName,
                         Adesk::Int32 flags, AcRxFunctionPtr function, AcEdUIContext* uiContext,
                         int fcode, const AcRxResourceInstance& resources)
    : m_groupName(groupName), m_globalName(globalName), m_localName(localName), m_flags(flags),
      m_function(function), m_uiContext(uiContext), m_fcode(fcode), m_resources(resources)
{}

namespace {

std::wstring upper(const std::wstring& s)
{
    return PlvToUpper(s);
}

// A global name is registered and typed with or without its leading underscore.
std::wstring globalKey(const std::wstring& s)
{
    // "_line", "__LINE" and "Line" all give the key "LINE". A name made only of underscores gives
    // an empty key.
    std::wstring key = upper(s);
    while (!key.empty() && key.front() == L'_')
        key.erase(key.begin());
    return key;
}

// Commands are held through unique_ptr so that their addresses stay put when either vector grows
// or a Group is moved; the pointers given to callers rely on this.
struct Group {
    std::wstring name;
    std::vector<std::unique_ptr<AcEdCommand>> commands;
};

}  // namespace

struct AcEdCommandStack::Impl {
    // Recursive, so a thread that already holds it can enter the stack again without blocking on
    // itself.
    mutable std::recursive_mutex mutex;
    // Newest group last; lookups walk from the back.
    std::vector<Group> groups;

    // Does not lock, so the caller must hold the mutex. The result points into groups and is stale
    // once a group is added or erased.
    Group* findGroup(const std::wstring& name)
    {
        const std::wstring key = upper(name);
        for (Group& g : groups)
            if (upper(g.name) == key)
                return &g;
        return nullptr;
    }
};

AcEdCommandStack::AcEdCommandStack() : m_impl(new Impl) {}
AcEdCommandStack::~AcEdCommandStack() = default;

Acad::ErrorStatus
AcEdCommandStack::addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName,
                             const ACHAR* cmdLocalName, Adesk::Int32 commandFlags,
                             AcRxFunctionPtr functionAddr, AcEdUIContext* UIContext, int fcode,
                             const AcRxResourceInstance& resourceInstance, AcEdCommand** cmdPtrRet)
{
    // Cleared before any check, so every failure leaves the caller with null instead of an old
    // pointer.
    if (cmdPtrRet)
        *cmdPtrRet = nullptr;
    if (!cmdGroupName || !*cmdGroupName || !cmdGlobalName || !*cmdGlobalName || !functionAddr)
        return Acad::eInvalidInput;
    // Without a local name the command answers to its global name in both kinds of lookup.
    const std::wstring localName = (cmdLocalName && *cmdLocalName) ? cmdLocalName : cmdGlobalName;

    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Group* group = m_impl->findGroup(cmdGroupName);
    // A group created here is empty, so the duplicate check below cannot fail for it and leave an
    // empty group behind. The pointer is taken after push_back because growing the vector moves
    // the groups.
    if (!group) {
        m_impl->groups.push_back(Group{cmdGroupName, {}});
        group = &m_impl->groups.back();
    }
    // Either name clashing is enough, but only within this group. "_LINE" is refused beside
    // "Line", while another group may hold its own LINE; the lookup order then decides which one
    // is found.
    for (const auto& cmd : group->commands)
        if (globalKey(cmd->globalName()) == globalKey(cmdGlobalName) ||
            upper(cmd->localName()) == upper(localName))
            return Acad::eDuplicateKey;
    // The group's stored name is passed on, so a command added under another letter case still
    // carries the spelling the group was created with.
    group->commands.push_back(std::make_unique<AcEdCommand>(
        group->name.c_str(), cmdGlobalName, localName.c_str(), commandFlags, functionAddr,
        UIContext, fcode, resourceInstance));
    if (cmdPtrRet)
        *cmdPtrRet = group->commands.back().get();
    return Acad::eOk;
}

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* cmdName, bool globalFlag, bool /*allGroups*/,
                                         bool skipUndefed) const
{
    if (!cmdName || !*cmdName)
        return nullptr;
    // The key must be built the same way as the names in the loop: underscores are dropped for
    // global names but count in local ones.
    const std::wstring key = globalFlag ? globalKey(cmdName) : upper(cmdName);
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    // Age is that of the group, not of the command: if LINE is in group A and in the later group
    // B, B's is returned, even if A's was registered last.
    for (auto g = m_impl->groups.rbegin(); g != m_impl->groups.rend(); ++g) {
        for (const auto& cmd : g->commands) {
            // Passing over an undefined command lets the search go on to a command of the same
            // name in an older group.
            if (skipUndefed && (cmd->commandFlags() & ACRX_CMD_UNDEFINED))
                continue;
            const std::wstring name =
                globalFlag ? globalKey(cmd->globalName()) : upper(cmd->localName());
            if (name == key)
                return cmd.get();
        }
    }
    return nullptr;
}

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* cmdName, bool globalFlag) const
{
    // This short form also returns commands marked as undefined, so a caller that must not see
    // them uses the full form.
    return lookupCmd(cmdName, globalFlag, true, false);
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* cmdName) const
{
    return lookupCmd(cmdName, true);
}

AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* cmdName) const
{
    return lookupCmd(cmdName, false);
}

AcEdCommand* AcEdCommandStack::lookupTyped(const ACHAR* typedName) const
{
    if (!typedName || !*typedName)
        return nullptr;
    // A leading underscore asks for the global name alone, so a local name is not tried even if
    // none is found.
    if (typedName[0] == L'_')
        return lookupGlobalCmd(typedName);
    // The local name comes first: if the typed word is one command's local name and another's
    // global name, the local one wins.
    if (AcEdCommand* cmd = lookupLocalCmd(typedName))
        return cmd;
    return lookupGlobalCmd(typedName);
}

// Matches by global name only and destroys the command, so pointers to it are then invalid. The
// group stays even when this empties it, and so keeps its place in the search order.
Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName)
{
    if (!cmdGroupName || !cmdGlobalName)
        return Acad::eInvalidInput;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Group* group = m_impl->findGroup(cmdGroupName);
    if (!group)
        return Acad::eKeyNotFound;
    auto& cmds = group->commands;
    auto it = std::find_if(cmds.begin(), cmds.end(), [&](const auto& cmd) {
        return globalKey(cmd->globalName()) == globalKey(cmdGlobalName);
    });
    if (it == cmds.end())
        return Acad::eKeyNotFound;
    cmds.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName)
{
    if (!groupName)
        return Acad::eInvalidInput;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    const std::wstring key = upper(groupName);
    auto& groups = m_impl->groups;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const Group& g) { return upper(g.name) == key; });
    if (it == groups.end())
        return Acad::eKeyNotFound;
    // Erasing the group destroys all its commands with it. A later addCommand under the same name
    // starts a new group, which is then the newest.
    groups.erase(it);
    return Acad::eOk;
}

// moduleBase is the module's load address, as dladdr reports it in dli_fbase. Call this while the
// module is still loaded: after unloading, dladdr can no longer tie the function addresses to it,
// and the commands would stay.
int AcEdCommandStack::removeCommandsOfModule(const void* moduleBase)
{
    if (!moduleBase)
        return 0;
    int removed = 0;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    for (Group& g : m_impl->groups) {
        auto& cmds = g.commands;
        auto end = std::remove_if(cmds.begin(), cmds.end(), [&](const auto& cmd) {
            Dl_info info{};
            return dladdr(reinterpret_cast<void*>(cmd->functionAddr()), &info) != 0 &&
                   info.dli_fbase == moduleBase;
        });
        // Counted before the erase, which invalidates end. remove_if has kept the remaining
        // commands in their order at the front.
        removed += static_cast<int>(cmds.end() - end);
        cmds.erase(end, cmds.end());
    }
    auto& groups = m_impl->groups;
    // Drops every empty group, including one that removeCmd emptied earlier.
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const Group& g) { return g.commands.empty(); }),
                 groups.end());
    return removed;
}

// Returns copies, oldest group first, which is the reverse of the order the lookups use.
std::vector<std::wstring> AcEdCommandStack::groupNames() const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    std::vector<std::wstring> names;
    for (const Group& g : m_impl->groups)
        names.push_back(g.name);
    return names;
}

// The commands still belong to the stack, and the lock covers only the gathering, so a later
// removal leaves stale pointers in the list. A null or unknown group gives an empty list.
std::vector<AcEdCommand*> AcEdCommandStack::commandsOfGroup(const ACHAR* groupName) const
{
    std::vector<AcEdCommand*> out;
    if (!groupName)
        return out;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    if (Group* g = m_impl->findGroup(groupName))
        for (const auto& cmd : g->commands)
            out.push_back(cmd.get());
    return out;
}
