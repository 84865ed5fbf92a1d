#include "runtime/rxobject.h"

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* appId)
{
    return 0;
}
