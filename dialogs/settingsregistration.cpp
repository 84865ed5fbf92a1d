// Puts the settings sheet behind the settings keyword of the selection prompt.
#include "dialogs/settingssheet.h"
#include "run/selectobjects.h"

namespace {

const bool g_SettingsSheetRegistered = (SetSettingsSheetRunner(RunSettingsSheet), true);

}  // namespace
