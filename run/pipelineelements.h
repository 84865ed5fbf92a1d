// The element steps of the boundary pipeline: the engine curve list becomes curve elements,
// the elements are cleaned and cut set by set, closed arcs become circles, circles become half
// circles, and every closed element becomes an area of its own.
#pragma once

#include "run/divdata.h"

#include "engine/element.h"

// Partitions m_MainElements into m_ElementSets and runs the per-set stages on each set: the
// cleaning stages, the closed elements taken out (repeated ones dropped) into m_ClosedElements,
// the refinement of the rest. m_ElementSets ends empty on every path. A cancel frees every
// element of the run and is passed on; any other failure frees only the set under way and ends
// the loop, keeping what the sets before it gave.
void RunElementSetStages(CDivData* run);

// Closed arcs become circles in m_ClosedElements; every circle there is replaced by its two
// half circles at the end of m_MainElements.
void SplitClosedCurves(CDivData* run);

// One area object in m_FoundAreas for every element of m_ClosedElements (the list is emptied
// first).
void MakeClosedElementAreas(CDivData* run);

// No element of the run refers to a collected curve any more.
void DropSourceLinks(CDivData* run);

// Frees the area objects (which refer to elements) and then every element of the run.
void FreeRunElements(CDivData* run);
