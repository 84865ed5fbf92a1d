/*
 * Adds the module's command names to the host's command stack under one group and removes them
 * through that group. Both functions look the stack up anew and do nothing when it is not found.
 */
#include "shell/commandregistration.h"

#include "shell/command.h"
#include "shell/globals.h"

#include "runtime/rxcommands.h"
#include "runtime/rxregistry.h"

const wchar_t* const kCommandGroupName = L"MRVN_PLANIVO";

namespace {
const Adesk::Int32 kCommandFlags = ACRX_CMD_MODAL | ACRX_CMD_USEPICKSET | ACRX_CMD_REDRAW;

struct CommandNames {
    const wchar_t* global;
    const wchar_t* local;
};
const CommandNames kCommands[] = {
    {L"_PLANIVO", L"PLANIVO"},
    {L"_PLVO", L"PLVO"},
};

AcEdCommandStack* CommandStack()
{
    return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}
}  // namespace

void RegisterCommands()
{
    AcEdCommandStack* stack = CommandStack();
    if (!stack)
        return;
    // Both names run the same function. A further entry in kCommands needs no other change, since
    // removal goes by group.
    for (const CommandNames& names : kCommands)
        stack->addCommand(kCommandGroupName, names.global, names.local, kCommandFlags,
                          RunMainCommand, nullptr, -1, AcRxResourceInstance(g_ModuleInstance),
                          nullptr);
}

void UnregisterCommands()
{
    if (AcEdCommandStack* stack = CommandStack())
        stack->removeGroup(kCommandGroupName);
}
