// The loops of a boundary run, traced from its elements in the order the run traces them. The
// boundary pipeline, the engine's tests and the benchmarks all call these, so that no test
// passes on a tracing the product does not do.
#pragma once

#include "engine/closedloop.h"
#include "engine/element.h"
#include "engine/nodegraph.h"

// One area object in `areas` for every element of `closed`; the list is emptied first.
void MakeClosedElementAreas(const ElementList& closed, ClosedLoopList& areas);

// The outline pass over the node graph, which it leaves whole: every outline of two or more
// elements that runs the right way is appended to `outerLoops`; what lies inside an outline
// found is not traced again. Raises the cancel.
void TraceOuterLoops(NodeMap& map, ClosedLoopList& outerLoops);

// When there are areas of closed elements, the outer loops become the representatives of the
// groups of overlapping loops among those areas and the outer loops.
void RegroupOuterLoops(const ClosedLoopList& closedElementAreas, ClosedLoopList& outerLoops);

// The face pass over the node graph: every face of two or more elements that runs the right
// way is appended to `areas`. Raises the cancel.
void TraceAreas(NodeMap& map, ClosedLoopList& areas);

// Both passes over the node graph of the open elements: the outline pass into `outerLoops`,
// which are then regrouped with the areas `foundAreas` holds (those of the closed elements),
// and the face pass, whose areas are appended to `foundAreas`. Raises the cancel.
void TraceBoundaryLoops(ElementList& open, ClosedLoopList& outerLoops, ClosedLoopList& foundAreas);
