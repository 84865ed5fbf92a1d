// The version of the runtime's interface to modules. The SDK gives every module built against it
// the export acrxGetApiVersion, which answers the version of the headers the module was compiled
// with; the host's dynamic linker asks it before it initialises the module and loads only a
// module that answers the version of the runtime in this process.
#pragma once

#include "runtime/rxrelease.h"

// Every host release has an interface of its own.
constexpr int kPlvRxApiVersion = PLANIVO_HOST_RELEASE;

typedef int (*PlvApiVersionFn)();

extern "C" int acrxGetApiVersion();
