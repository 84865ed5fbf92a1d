// The program-wide owner of the convex hulls: one map of hulls per thread, so that refinements
// running on several threads never see one another's hulls.
#pragma once

#include <cstddef>

#include "engine/hullgrouping.h"

// Gives the hull the next id, enters it into the calling thread's map (made when missing) and
// returns its position; the map owns the hull from then on.
HullRegistryPosition RegisterHull(CMrvConvexHull* hull);
// Removes the hull from the calling thread's map and deletes it; nothing when the thread has no
// map or the hull is not in it.
void UnregisterHull(CMrvConvexHull* hull);
// Deletes every hull of the calling thread and removes its map.
void ClearThreadHulls();
// Number of hulls the calling thread holds.
std::size_t ThreadHullCount();
// Frees the whole registry with every hull still in it; for the module's unload.
void DestroyHullRegistry();
