// Grouping of overlapping outlines: the largest free outline claims every free outline that
// touches or overlaps it, and only the claimers stand for their groups.
#pragma once

#include "engine/closedloop.h"

// Sorts the list by signed area, largest first (stable), and appends to `representatives`
// the position of every object that no larger object claimed, largest first. An object is
// claimed by the first representative whose outline is not disjoint from its own (a common
// boundary point counts); claiming is not transitive. The fill marks are left as they are.
// 700 for an empty list (nothing appended), else 100.
int GroupOverlappingLoops(ClosedLoopList& loops, LoopPositionDeque& representatives);
