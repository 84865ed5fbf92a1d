// Loop tracing: walks the node graph from its first node and returns one closed chain of
// elements at a time, clockwise, with the enclosed area on the right of the walk.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/nodegraph.h"

enum TraceMode {
    TRACE_MODE_OUTLINE = 1,  // sharpest left turn: the outer outline of the first node's group
    TRACE_MODE_FACE = 2,     // sharpest right turn: the smallest face at the first node
};

// The entries of one traced loop, each with its sequence number in walking order: 0.0 the
// closing element (ending at the first node), 1.0 the first element, then the walk. A loop
// holds one entry per element and one per sequence number. The entries lie side by side in
// walking order: a walk appends at the back, and every reader goes through them in order.
class CTracedLoop {
public:
    // One entry: `first` its sequence number, `second` the end its element is walked from.
    struct Entry {
        float first;
        CMrvBoundaryNode second;
    };
    typedef std::vector<Entry>::iterator iterator;
    typedef std::vector<Entry>::const_iterator const_iterator;

    // What insert takes: the element end and its sequence number.
    struct value_type {
        value_type(const CMrvBoundaryNode& entry, float sequence) : left(entry), right(sequence) {}
        CMrvBoundaryNode left;
        float right;
    };

    // The entries by sequence number, which is walking order.
    class SequenceView {
    public:
        SequenceView() = default;
        SequenceView(const SequenceView& other) : m_Entries(other.m_Entries) {}
        SequenceView& operator=(const SequenceView& other);

        iterator begin() { return m_Entries.begin(); }
        iterator end() { return m_Entries.end(); }
        const_iterator begin() const { return m_Entries.begin(); }
        const_iterator end() const { return m_Entries.end(); }
        std::vector<Entry>::reverse_iterator rbegin() { return m_Entries.rbegin(); }
        std::vector<Entry>::reverse_iterator rend() { return m_Entries.rend(); }
        std::vector<Entry>::const_reverse_iterator rbegin() const { return m_Entries.rbegin(); }
        std::vector<Entry>::const_reverse_iterator rend() const { return m_Entries.rend(); }
        // The first entry with a sequence number above `sequence`.
        iterator upper_bound(float sequence);
        iterator erase(const_iterator first, const_iterator last);

    private:
        friend class CTracedLoop;
        std::vector<Entry> m_Entries;
        // The element ids of a long loop, so that refusing a repeated element does not read
        // the whole loop at every step of its walk; empty while the loop is short.
        std::unordered_set<int> m_Ids;
    };

    SequenceView right;

    size_t size() const { return right.m_Entries.size(); }
    bool empty() const { return right.m_Entries.empty(); }
    void clear();
    void swap(CTracedLoop& other);
    // Adds the entry at its place in walking order; refused (false, with the entry in its way)
    // when the loop holds its element or its sequence number already.
    std::pair<iterator, bool> insert(const value_type& value);
    // The entry of the element of `entry`; end() when the loop does not hold it.
    iterator FindElement(const CMrvBoundaryNode& entry);
    iterator end() { return right.end(); }

private:
    const_iterator FindElementId(int elementId) const;
};

// The entry a caller keeps between traces.
typedef CMrvBoundaryNode CTraceCursor;

// Ends whose tangents differ by less than this angle (radians) leave their node in one
// direction; their order is then decided by curvature. It only absorbs the rounding of
// tangents computed from different curve data.
const double kTangentAngleTolerance = 1e-9;

// Empties the loop and the flag, then traces one loop from the first node. A trace that runs
// into itself keeps only the closed part after the repeated element, sets `trimmed` and puts
// the repeated entry into `cursor`. Raises the cancel with the loop emptied. 100.
int TraceLoop(CLiveNodeGraph& graph, CTracedLoop& loop, int& mode, bool& trimmed,
              CTraceCursor& cursor);
int TraceLoop(NodeMap& map, CTracedLoop& loop, int& mode, bool& trimmed, CTraceCursor& cursor);

// The same walk from a given first entry instead of the first node's; the loop closes when the
// walk comes back to that entry's element.
int TraceLoopFrom(CLiveNodeGraph& graph, CTracedLoop& loop, int mode, bool& trimmed,
                  CTraceCursor& cursor, const CMrvBoundaryNode& first);

// The first two entries of a trace: `first` leaves the first node, `closing` runs back into
// it. 100, or 700 (with a warning) when the graph offers no start.
int SelectStartElement(CLiveNodeGraph& graph, int mode, CMrvBoundaryNode& closing,
                       CMrvBoundaryNode& first);

// One step: from the node `current` arrives at, the sharpest left (outline) or right (face)
// turn. False when that node is missing.
bool WalkLoop(CLiveNodeGraph& graph, const CMrvBoundaryNode& current, int mode,
              CMrvBoundaryNode& next);

// Takes every element attached to a node of the loop out of the graph and prunes what dead
// ends that leaves. Raises the cancel with the graph emptied. 100.
int RemoveTracedLoop(CLiveNodeGraph& graph, CTracedLoop& loop);

// Takes the cursor's element out of the graph between the node of `nodeLink` and the
// cursor's other node, then prunes the dead ends at both. 100.
int ReleaseTracedElements(CLiveNodeGraph& graph, const NodeLink& nodeLink,
                          const CTraceCursor& cursor);

// The two passes start every trace on the outer boundary of what is left of the graph: at the
// first node, or, when a curve bulges further left than every node, on that curve.

// The outline pass: traces outlines until the graph is empty, removing each from the graph
// before `onOutline` sees the loop (which it may take over; its entries' node links lead to
// nodes taken out of the graph, their elements and ends stay good). A turn that takes nothing
// out of the graph removes the first node's group, so the pass always ends. Raises the cancel.
// On a view the map itself stays whole; on a map the map is left empty.
int RunOutlinePass(CLiveNodeGraph& graph, const std::function<void(CTracedLoop&)>& onOutline);
int RunOutlinePass(NodeMap& map, const std::function<void(CTracedLoop&)>& onOutline);

// The face pass: traces faces until the graph is empty; `onFace` receives every complete face
// of two or more entries (and may take it over), then the face's first element is released.
// A turn that takes nothing out of the graph removes the cursor's node group, so the pass
// always ends. Raises the cancel.
int RunFacePass(CLiveNodeGraph& graph, const std::function<void(CTracedLoop&)>& onFace);
int RunFacePass(NodeMap& map, const std::function<void(CTracedLoop&)>& onFace);
