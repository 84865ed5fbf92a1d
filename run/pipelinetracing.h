// The tracing steps of the boundary pipeline: the outer loops of the groups of touching
// elements, their regrouping with the areas of closed elements, the areas themselves, and the
// post-processing of what was found.
#pragma once

#include "run/divdata.h"

#include "engine/closedloop.h"
#include "engine/nodegraph.h"

// The outline pass over the work copy of the node graph: every outline of two or more elements
// that runs the right way is appended to `outerLoops`; what lies inside an outline found is not
// traced again. Raises the cancel.
void TraceOuterLoops(NodeMap& workCopy, ClosedLoopList& outerLoops);

// When there are areas of closed elements, the outer loops become the representatives of the
// groups of overlapping loops among those areas and the outer loops.
void RegroupOuterLoops(CDivData* run);

// The face pass over the node graph: every face of two or more elements that runs the right
// way is appended to `areas`. Raises the cancel.
void TraceAreas(NodeMap& map, ClosedLoopList& areas);

// Negligible areas dropped, islands found, then holes built (island detection on) or the areas
// inside others erased (off). Raises the cancel.
void PostProcessFoundAreas(CDivData* run);
