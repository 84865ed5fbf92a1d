// One run of planivo-areas: the drawing is read, every object of model space is selected,
// collected into curves and handed to the boundary pipeline on the calling thread, as the
// command does without its progress dialog. Messages and warning boxes go to standard error;
// no box waits for an answer.
#pragma once

#include "bench/areasoptions.h"
#include "bench/areasreport.h"
#include "bench/stageclock.h"

#include <string>
#include <vector>

struct AreasSessionResult {
    std::vector<FoundAreaRow> areas;
    std::string error;  // what went wrong, when the exit code is not kAreasExitDone
};

// kAreasExitDone, also when no area was found; kAreasExitFailed when the drawing cannot be
// read or the run fails. Every stage is timed on `clock`.
int RunAreasSession(const AreasOptions& options, StageClock& clock, AreasSessionResult& result);
