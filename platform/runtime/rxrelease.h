// The host release this build of the platform stands in for. Every release has its own build of
// the platform, as every release has its own SDK: the library answers its release number and
// architecture, and its dynamic linker loads only modules built for both.
#pragma once

#include <string>
#include <vector>

#ifndef PLANIVO_HOST_RELEASE
#error "PLANIVO_HOST_RELEASE names the host release (19 to 25) the platform is built for"
#endif

// The release of the platform library in this process (19 to 25).
int PlvHostRelease();

// The architecture of the platform library in this process, as module names carry it: "X64"
// or "X86".
std::wstring PlvHostArchitecture();

// The platform modules a release offers its modules, by the names that release gives them.
std::vector<std::wstring> PlvReleaseModules(int release);
