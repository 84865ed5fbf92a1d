// The element steps of the boundary pipeline that need the run context: the engine curve list
// becomes curve elements, and the elements leave the run. The engine's own steps on them are in
// engine/setsequence.h and engine/boundaryloops.h.
#pragma once

#include "run/divdata.h"

#include "engine/element.h"

// No element of the run refers to a collected curve any more.
void DropSourceLinks(CDivData* run);

// Frees the area objects (which refer to elements) and then every element of the run.
void FreeRunElements(CDivData* run);

// The same, on the release thread: the run's lists are left empty at once, their contents are
// freed behind it, areas before elements. For a run that answers a cancel.
void ReleaseRunElementsInBackground(CDivData* run);
