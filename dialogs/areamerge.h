// The merge of the results dialog's selected areas: the worker's pass over the engine's merge,
// and the adoption of its new areas into the run, where they replace the areas they were made
// of. A merge that makes nothing usable changes nothing: no selected area is ever lost.
#pragma once

#include "engine/closedloop.h"
#include "engine/element.h"
#include "run/areaindex.h"

#include <deque>
#include <vector>

// The worker's pass: the outlines of the union of the inputs become new area objects in
// `merged` (with their islands), made of new elements that move to `keep`, which keeps them
// alive as long as the run. The inputs are reduced to the areas that the new ones replace.
// 700 when the pass was cancelled or failed: `inputs` and `merged` are then empty and no
// element is kept; else 100.
int MergeSelectedAreas(LoopPositionDeque& inputs, ClosedLoopList& merged, ElementList& keep);

// Takes the first index entry whose reference holds the area out of the index; the reference
// stays where it is. False when no entry refers to the area.
bool RemoveAreaFromIndex(ClosedLoopList::iterator area, const AreaRefs& refs, AreaIndex& index);

// The indexed areas that are not listed (without a fill mark), in the index's own order.
std::vector<ClosedLoopList::iterator> UnlistedIndexedAreas(const AreaIndex& index,
                                                           const AreaRefs& refs);

// When the merge made at least one area that is no island: takes the inputs out of the index,
// moves every new area (islands too, which the new areas refer to as holes) to the end of the
// found areas and indexes those that are no islands. The positions of the indexed new areas,
// from the last made to the first; empty when nothing changed.
std::deque<ClosedLoopList::iterator> AdoptMergedAreas(const LoopPositionDeque& inputs,
                                                      ClosedLoopList& merged,
                                                      ClosedLoopList& foundAreas, AreaRefs& refs,
                                                      AreaIndex& index);
