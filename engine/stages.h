// The stage driver: the fixed sequence of cleaning and cutting stages run on the working list of
// one element set before it is refined.
#pragma once

#include "engine/element.h"

// Runs the stages in order on the list, in place. A cancel is passed on; a failure inside one
// stage ends that stage only, is written to the debugger output, and the next stage runs. 100.
int RunStages(ElementList& list);
