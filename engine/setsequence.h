// The engine's work on the elements of a boundary run, set by set, in the order the run does
// it. The boundary pipeline, the engine's tests and the benchmarks all call these, so that no
// test passes on an order the product does not run.
#pragma once

#include <cstddef>

#include "engine/element.h"
#include "engine/elementsets.h"

// One element set, whose elements stand in `working`: the cleaning stages, the closed elements
// taken out (repeated ones dropped) and appended to `closed`, then the refinement of the open
// ones, which stay in `working`. A failure ends the set and frees its closed elements; a cancel
// is passed on.
void RunElementSet(ElementList& working, ElementList& closed);

// Partitions `elements` into `sets` and runs RunElementSet on each, in order. Afterwards
// `elements` holds the elements of no set followed by the open elements of every set, `closed`
// has the closed ones appended, and `sets` is empty, on every path. A failure frees the set
// under way and ends the loop, keeping what the sets before it gave; a cancel does the same and
// is passed on. The number of sets the partition made.
size_t RunElementSets(ElementList& elements, ElementSetList& sets, ElementList& closed);

// Turns a closed arc element into a full circle with the arc's centre and radius; any other
// element stays as it is.
void CloseArcToCircle(CMrvElement* element);

// Closed arcs of `open` become circles and move to `closed`, closed arcs of `closed` become
// circles, and every circle of `closed` is replaced by its two half circles at the end of
// `open`. Afterwards `closed` holds only closed elements that are no circles.
void SplitClosedCurves(ElementList& open, ElementList& closed);
