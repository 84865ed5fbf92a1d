// The host's command line options.
#pragma once

#include <string>

struct HostOptions {
    std::wstring drawing;
    std::wstring script;     // empty: read the console
    std::wstring save;       // empty: the drawing is not saved
    bool overwrite = false;  // --save may name the drawing itself
    unsigned long locale = 1033;
    std::wstring settingsDir;
    std::wstring debugLog;
    std::wstring module;   // empty: the module of the host's release beside the host
    bool version = false;  // tell the host's release and stop
};

// Answers false with a message for the user when the arguments are not usable.
bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::wstring& message);
std::wstring HostUsage();
// The host's release and architecture and the platform modules that release offers.
std::wstring HostVersion();
