// One run of the host: the drawing, the module, the command line.
#pragma once

#include "hostoptions.h"

// Exit codes of the host.
enum HostExit { kHostDone = 0, kHostScriptError = 1, kHostUnreadableDrawing = 2 };

int RunHost(const HostOptions& options);
