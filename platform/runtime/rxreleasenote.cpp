// Built into every module, not into the platform library: the note that tells the host's
// dynamic linker, before it loads the module, which release the module was built for.
#include "runtime/rxmodulefile.h"
#include "runtime/rxrelease.h"

namespace {
__attribute__((section(".note.planivo.release"), used, aligned(4)))
const PlvReleaseNote kReleaseNote = PlvMakeReleaseNote(PLANIVO_HOST_RELEASE);
}  // namespace
