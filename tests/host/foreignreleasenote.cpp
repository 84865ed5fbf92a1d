// Linked into a copy of the test module in place of the release note of this build: the note of
// another release, which the host must refuse before it loads anything of the module.
#include "runtime/rxmodulefile.h"

namespace {
__attribute__((section(".note.planivo.release"), used, aligned(4)))
const PlvReleaseNote kForeignReleaseNote = PlvMakeReleaseNote(PLANIVO_FOREIGN_RELEASE);
}  // namespace
