// Built into every module, not into the platform library: the module's answer to the dynamic
// linker's question which runtime interface it was compiled for.
#include "runtime/rxapiversion.h"

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return kPlvRxApiVersion;
}
