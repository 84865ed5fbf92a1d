// The stage driver: the fixed sequence of cleaning and cutting stages run on the working list of
// one element set before it is refined.
#pragma once

#include "engine/cleaningstages.h"
#include "engine/element.h"

// Runs the stages in order on the list, in place. A cancel is passed on; a failure inside one
// stage ends that stage only, is written to the debugger output, and the next stage runs. 100.
// With `loosePoints`, the last collapse leaves its points there instead of in the list.
int RunStages(ElementList& list, LoosePointVector* loosePoints = nullptr);
