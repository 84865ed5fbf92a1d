// Puts the progress dialog into the command frame's run hooks.
#pragma once

void RegisterProgressDialogHook();
