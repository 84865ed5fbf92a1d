// The node graph: the points where element ends meet (nodes) and, at each node, the set of
// element ends that meet there, each knowing the node at the element's other end.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include <optional>

#include <boost/container/flat_set.hpp>
#include <boost/container/map.hpp>

#include "engine/element.h"
#include "geometry/gebasics.h"

class CMrvBoundaryNode;

// Orders a node's ends by their element's id; two ends of one element are equivalent, so a
// node holds at most one end per element and any end of an element finds its entry. The id is
// the one the entry keeps, which is its element's.
struct IterSetNodeComp {
    bool operator()(const CMrvBoundaryNode& a, const CMrvBoundaryNode& b) const;
};

// A node holds a handful of ends, so they lie side by side in one block rather than one
// heap node each.
typedef boost::container::flat_set<CMrvBoundaryNode, IterSetNodeComp> NodeEntrySet;
typedef boost::container::map<int, NodeEntrySet> NodeMap;
// The node an entry belongs to, when it has one, as the traces pass it on.
typedef std::optional<NodeMap::iterator> NodeLink;

// The node iterator of an entry that links to no node: the end of a map that stays empty, so
// that every entry holds a defined iterator whether it is linked or not.
inline NodeMap::iterator NoNode()
{
    static NodeMap none;
    return none.end();
}

// How an end leaves its node: the unit tangent in the direction of travel away from the node
// and the signed curvature along that travel (positive when the element turns left).
struct EndHeading {
    AcGeVector2d tangent;
    double curvature = 0.0;
};

// One element end as seen from the node that holds it.
// The members are ordered so that the small ones share their words: the graph, its working copy
// and every traced loop hold entries by value, and a trace copies one at every step.
class CMrvBoundaryNode {
private:
    NodeMap::iterator m_Node = NoNode();  // the node at the near end, when m_HasNode

public:
    ElementList::iterator m_ElementRef;  // the element; not owned
    int m_FarNodeId = -1;                // node at the element's other end
    // The element's id as the entry was made for it: the order of a node's entries, read
    // without visiting the element (set it with m_ElementRef).
    int m_ElementId = 0;
    short m_FarEnd = 0;  // element end at the far node: 0 start, 1 end

private:
    bool m_HasNode = false;

public:
    mutable bool m_HasNearHeading = false;
    // Whether m_NearPoint holds the near end's point, as the graph found it when it was built.
    bool m_HasNearPoint = false;
    // Whether the element is an arc or an ellipse, a curve that turns one way only (clockwise
    // travel goes up at its leftmost point), as read when the entry was made: the passes look
    // for such curves among all the entries of a graph, and reading the type from each element
    // visits every element of the plan.
    bool m_IsConvexCurve = false;
    // Whether the element is a line, as read when the entry was made: a loop's outline takes
    // nothing of a line but its near point, which the entry keeps.
    bool m_IsLine = false;
    // The heading of the element leaving the near end, kept once worked out (for a line, when
    // the graph is built): every trace that passes the node reads it again, and working it out
    // evaluates the curve.
    mutable EndHeading m_NearHeading;
    // The point of the near end: every loop made of the entry reads it for its outline, and
    // evaluating it visits the element and its curve.
    AcGePoint2d m_NearPoint;

    CMrvBoundaryNode() = default;
    CMrvBoundaryNode(const NodeMap::iterator& node, int farNodeId, ElementList::iterator element,
                     short farEnd);
    // With the element's id and whether it is an arc or an ellipse, or a line, as the caller
    // read them, so that making the entry does not visit the element.
    CMrvBoundaryNode(const NodeMap::iterator& node, int farNodeId, ElementList::iterator element,
                     int elementId, bool convexCurve, bool line, short farEnd);

    bool HasElement() const { return m_ElementRef != ElementList::iterator(); }
    CMrvElement* GetElement() const { return HasElement() ? *m_ElementRef : nullptr; }
    short NearEnd() const { return static_cast<short>(1 - m_FarEnd); }

    // The node this entry belongs to; false when the link holds no node.
    bool GetNode(NodeMap::iterator& node) const;
    NodeLink GetNodeLink() const { return m_HasNode ? NodeLink(m_Node) : NodeLink(); }
    void SetNode(const NodeMap::iterator& node)
    {
        m_Node = node;
        m_HasNode = true;
    }
    // The id of the linked node, -1 when there is none.
    int GetNodeId() const;

    // Start (0) or end (1) point of the element's own curve; the origin for any other end.
    AcGePoint3d GetElementEndPoint(short end) const;
    // From that end towards a point a quarter of the way into the element.
    AcGeVector3d GetElementEndDirection(short end) const;
    // The true tangent and signed curvature of the element leaving that end; false for an
    // element without a curve or a degenerate one.
    bool GetElementEndHeading(short end, EndHeading& heading) const;
};

// The nodes and entries of a graph that a pass has not taken out yet, kept as marks beside the
// graph instead of erasing them: a pass that takes the graph apart leaves it whole for the next
// pass (which then needs no copy of its own, the copy of a large plan's graph costing the best
// part of the outline pass), and finds a node by its id without searching the tree. The map must
// not change while a view of it is in use, except by the view: a view that erases the nodes it
// takes out frees them on the way, as a pass that consumes the graph did, so that what the pass
// allocates can reuse that memory; Commit applies the rest of what the view took out.
enum class TakenNodes { Kept, Erased };

class CLiveNodeGraph {
public:
    CLiveNodeGraph(NodeMap& map, TakenNodes taken);
    CLiveNodeGraph(const CLiveNodeGraph&) = delete;
    CLiveNodeGraph& operator=(const CLiveNodeGraph&) = delete;

    NodeMap& Map() const { return m_Map; }
    bool empty() const { return m_LiveNodes == 0; }
    // Nodes still in the graph.
    size_t size() const { return m_LiveNodes; }
    NodeMap::iterator End() const { return m_Map.end(); }
    // The node of lowest id still in the graph; End() for an empty graph.
    NodeMap::iterator First() const;
    // The node of that id, End() when it is not in the graph (or no longer).
    NodeMap::iterator Find(int id) const;

    // The entries still at a node that is in the graph, and the first of them (nullptr when
    // there is none).
    size_t EntryCount(NodeMap::iterator node) const { return SlotOf(node).live; }
    const CMrvBoundaryNode* FirstEntry(NodeMap::iterator node) const;
    // The entry of `key`'s element at the node; nullptr when it has been taken out.
    const CMrvBoundaryNode* FindEntry(NodeMap::iterator node, const CMrvBoundaryNode& key) const;
    // Visits the entries still at the node, in the node's order.
    template <class Visit>
    void ForEachEntry(NodeMap::iterator node, Visit&& visit) const
    {
        const NodeEntrySet& entries = node->second;
        const uint8_t* taken = m_Taken.data() + SlotOf(node).firstEntry;
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i)
            if (taken[i] == 0)
                visit(entries.begin()[i]);
    }

    // Takes out one entry still at the node (one of the node's own entries).
    void TakeEntry(NodeMap::iterator node, const CMrvBoundaryNode& entry);
    // Takes out every entry still at the node.
    void TakeAllEntries(NodeMap::iterator node);
    // Takes out a node that is in the graph, with whatever entries it still has.
    void TakeNode(NodeMap::iterator node);

    // Erases from the map what the view took out; the view is spent.
    void Commit();

private:
    struct Slot {
        NodeMap::iterator node;
        uint32_t firstEntry = 0;  // the node's first entry in m_Taken
        int32_t live = kNoNode;   // entries still at the node; kNoNode once it is out
    };
    static const int32_t kNoNode = -1;

    Slot& SlotOf(NodeMap::iterator node) { return m_Slots[node->first - m_FirstId]; }
    const Slot& SlotOf(NodeMap::iterator node) const { return m_Slots[node->first - m_FirstId]; }
    size_t EntryIndex(NodeMap::iterator node, const CMrvBoundaryNode& entry) const;

    NodeMap& m_Map;
    bool m_ErasesNodes;
    int m_FirstId = 0;
    std::vector<Slot> m_Slots;     // by node id less m_FirstId
    std::vector<uint8_t> m_Taken;  // by entry: 1 once taken out
    size_t m_LiveNodes = 0;
    mutable size_t m_FirstLive = 0;  // no slot before it holds a node still in the graph
};

// Empties the map, then fills it from the elements that have two finite end points, pairs
// each element's ends, drops entries that loop back into their own node and prunes dead ends.
// Raises the cancel (with the map emptied) when the cancel flag is seen.
NodeMap& BuildNodeMap(NodeMap& map, ElementList& elements);

// An independent copy: same ids and entries, each link re-seated to the copy's own node.
NodeMap& CopyNodeMap(NodeMap& target, const NodeMap& source);

void ClearNodeMap(NodeMap& map);
bool IsNodeMapEmpty(const NodeMap& map);
int EraseAllNodes(NodeMap& map);
int RemoveSelfEntries(NodeMap& map);
int PruneDeadEnds(NodeMap& map);
// Removes the chain of dead-end elements that starts at `node`, collecting emptied nodes.
int PruneDeadEndChain(CLiveNodeGraph& graph, NodeMap::iterator node, std::set<int>& nodesToErase);
// Takes out the nodes of `nodesToErase` that are still in the graph without entries.
void EraseCollectedNodes(CLiveNodeGraph& graph, const std::set<int>& nodesToErase);

// Erases the given node and every node connected to it; true when the map lost nodes.
bool RemoveNodeGroup(NodeMap& map, int nodeId);
bool RemoveFirstNodeGroup(NodeMap& map);
bool RemoveNodeGroup(CLiveNodeGraph& graph, int nodeId);
bool RemoveFirstNodeGroup(CLiveNodeGraph& graph);

// Number of element ends held by all nodes (twice the number of elements in the graph).
size_t CountNodeEntries(const NodeMap& map);

// Even-odd test of a point against a ring given as an ordered map of points in ring order,
// the closing edge running from the last point to the first.
template <class PointMap>
bool IsPointInRing(const PointMap& ring, const AcGePoint2d& point)
{
    bool inside = false;
    if (ring.empty())
        return false;
    auto previous = std::prev(ring.end());
    for (auto it = ring.begin(); it != ring.end(); previous = it, ++it) {
        const double xi = it->second.x, yi = it->second.y;
        const double xj = previous->second.x, yj = previous->second.y;
        if ((yi > point.y) != (yj > point.y) &&
            point.x < (xj - xi) * (point.y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}
