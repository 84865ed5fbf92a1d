// Loop tracing: walks the node graph from its first node and returns one closed chain of
// elements at a time, clockwise, with the enclosed area on the right of the walk.
#pragma once

#include <functional>

#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>

#include "engine/nodegraph.h"

enum TraceMode {
    TRACE_MODE_OUTLINE = 1,  // sharpest left turn: the outer outline of the first node's group
    TRACE_MODE_FACE = 2,     // sharpest right turn: the smallest face at the first node
};

// The entries of one traced loop, each with its sequence number in walking order: 0.0 the
// closing element (ending at the first node), 1.0 the first element, then the walk. The left
// view refuses a second entry of an element already in the loop.
typedef boost::bimap<boost::bimaps::set_of<CMrvBoundaryNode, IterSetNodeComp>,
                     boost::bimaps::set_of<float>>
    CTracedLoop;

// The entry a caller keeps between traces.
typedef CMrvBoundaryNode CTraceCursor;

// Ends whose tangents differ by less than this angle (radians) leave their node in one
// direction; their order is then decided by curvature. It only absorbs the rounding of
// tangents computed from different curve data.
const double kTangentAngleTolerance = 1e-9;

// Empties the loop and the flag, then traces one loop from the first node. A trace that runs
// into itself keeps only the closed part after the repeated element, sets `trimmed` and puts
// the repeated entry into `cursor`. Raises the cancel with the loop emptied. 100.
int TraceLoop(NodeMap& map, CTracedLoop& loop, int& mode, bool& trimmed, CTraceCursor& cursor);

// The same walk from a given first entry instead of the first node's; the loop closes when the
// walk comes back to that entry's element.
int TraceLoopFrom(NodeMap& map, CTracedLoop& loop, int mode, bool& trimmed, CTraceCursor& cursor,
                  const CMrvBoundaryNode& first);

// The first two entries of a trace: `first` leaves the first node, `closing` runs back into
// it. 100, or 700 (with a warning) when the graph offers no start.
int SelectStartElement(NodeMap& map, int mode, CMrvBoundaryNode& closing, CMrvBoundaryNode& first);

// One step: from the node `current` arrives at, the sharpest left (outline) or right (face)
// turn. False when that node is missing.
bool WalkLoop(NodeMap& map, const CMrvBoundaryNode& current, int mode, CMrvBoundaryNode& next);

// Takes every element attached to a node of the loop out of the graph and prunes what dead
// ends that leaves. Raises the cancel with the graph emptied. 100.
int RemoveTracedLoop(NodeMap& map, CTracedLoop& loop);

// Takes the cursor's element out of the graph between the node of `nodeLink` and the
// cursor's other node, then prunes the dead ends at both. 100.
int ReleaseTracedElements(NodeMap& map, const NodeLink& nodeLink, const CTraceCursor& cursor);

// The two passes start every trace on the outer boundary of what is left of the graph: at the
// first node, or, when a curve bulges further left than every node, on that curve.

// The outline pass: traces outlines until the graph is empty, removing each from the graph
// before `onOutline` sees the loop (which it may take over; its entries' node links no longer
// lead into the graph, their elements and ends stay good). A turn that takes nothing out of
// the graph removes the first node's group, so the pass always ends. Raises the cancel.
int RunOutlinePass(NodeMap& map, const std::function<void(CTracedLoop&)>& onOutline);

// The face pass: traces faces until the graph is empty; `onFace` receives every complete face
// of two or more entries (and may take it over), then the face's first element is released.
// A turn that takes nothing out of the graph removes the cursor's node group, so the pass
// always ends. Raises the cancel.
int RunFacePass(NodeMap& map, const std::function<void(CTracedLoop&)>& onFace);
