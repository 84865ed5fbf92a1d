// The runtime's services in one include: classes, the system registry, the dynamic linker and
// the command stack.
#pragma once

#include "runtime/acarray.h"
#include "runtime/rxcommands.h"
#include "runtime/rxdefs.h"
#include "runtime/rxdynlinker.h"
#include "runtime/rxobject.h"
#include "runtime/rxregistry.h"
