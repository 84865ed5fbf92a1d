// Linked into a copy of the test module in place of the SDK's answer: a module of this release
// that was compiled for another runtime interface, which the host must refuse before it
// initialises anything of the module.
#include "runtime/rxapiversion.h"

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return kPlvRxApiVersion + 1;
}
