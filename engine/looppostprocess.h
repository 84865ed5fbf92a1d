// Loop post-processing: turns the raw area objects of the tracing passes into the final areas.
// Keeps the outline pass from starting inside an outline already found, drops negligible areas
// and the artefacts of gap closing, finds every area's islands, and either gives the areas
// their hole outlines (island detection on) or keeps only the outermost areas (off).
#pragma once

#include <functional>
#include <memory>

#include "engine/closedloop.h"
#include "engine/nodegraph.h"

// The fixed cut of negligible net areas, in square drawing units.
const double kMinimumNetArea = 1e-5;

// Removes the first node's group while the node lies strictly inside one of the loops, so the
// next outline trace starts outside every outline found so far. 100.
int RemoveNodesInsideLoops(NodeMap& map, const ClosedLoopList& loops);

// The outlines of a list of area objects, indexed by their boxes, so that asking whether a
// point lies inside one of them looks only at the few whose box holds it. The index follows
// its list: objects appended at the back since the last question are indexed before the next.
// Between two questions the list may only grow at its back (as the outline pass's list does).
class OutlineIndex {
public:
    explicit OutlineIndex(const ClosedLoopList& loops);
    ~OutlineIndex();
    OutlineIndex(const OutlineIndex&) = delete;
    OutlineIndex& operator=(const OutlineIndex&) = delete;

    // True when the outline of an object of the list holds the point strictly (its boundary
    // and holes not counting).
    bool HoldsStrictly(const LoopPoint& point);

private:
    class BoxTree;
    void IndexAppendedLoops();

    const ClosedLoopList& m_Loops;
    size_t m_IndexedCount = 0;
    ClosedLoopList::const_iterator m_LastIndexed;
    std::unique_ptr<BoxTree> m_Tree;
};

// The same removal with the outlines asked through the index of the list the outline pass
// appends to: the time of a pass no longer grows with the square of its outlines. 100.
int RemoveNodesInsideLoops(CLiveNodeGraph& graph, OutlineIndex& outlines);
int RemoveNodesInsideLoops(NodeMap& map, OutlineIndex& outlines);

// Faces that gap closing itself makes (the small polygons of closed hulls and the pieces that
// curves cut out of them, the slivers between two copies of a wall drawn a little apart) are
// no areas of the drawing: true when the face is no wider than the gap tolerance (the width of
// the rectangle of its outline's area and perimeter), or when its net area is below the square of the gap tolerance
// and the whole outline fits within twice the gap tolerance each way. Wider areas are kept,
// however small or thin.
bool IsGapClosingArtefact(const CMrvClosedLoop& loop, double netArea);

// Erases every object whose net area is below `minimum` or that is an artefact of gap
// closing; the others get their measures reset, to be computed again with their islands.
// A net area that is not a number is not below the minimum. 100.
int RemoveSmallLoops(ClosedLoopList& loops, const double& minimum);

// Sorts the list by signed area, smallest first (stable), and makes every object the island of
// the smallest larger object whose outline holds its inside point strictly. Islands are marked
// for removal. 700 for an empty list, else 100. Raises the cancel.
int FindIslands(ClosedLoopList& loops);

// Builds the hole outlines of one area object from its islands, replacing any it had: one per
// island that is a closed element, one per group of touching traced islands (their common
// outer outline). The inside point moves off the islands. 100. Raises the cancel.
int ProcessLoopIslands(CMrvClosedLoop& loop);

// Forgets every object's islands and hole outlines and resets its measures. 100.
int ClearLoopIslands(ClosedLoopList& loops);

// Erases the objects the predicate picks. Containers that list an erased object as an island
// lose that island (and have their measures reset), so no island position is left dangling.
// Returns the number of objects erased.
size_t EraseLoopsIf(ClosedLoopList& loops, const std::function<bool(CMrvClosedLoop&)>& erase);

// Appends copies of every object of `source` to `target`. An island that lies in `source`
// is re-seated to its copy; an island elsewhere stays where it is.
void CopyClosedLoopList(const ClosedLoopList& source, ClosedLoopList& target);

// The post-processing of a list of found areas as every pass uses it: negligible areas and
// gap artefacts dropped, islands found, then hole outlines built (island detection on) or the
// islands forgotten and every area that lies inside another erased (off), so an area reports
// its full outer area. 700 for an empty list, else 100. Raises the cancel.
int PostProcessAreas(ClosedLoopList& loops, bool islandDetection);
