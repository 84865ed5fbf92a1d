// The node graph: the points where element ends meet (nodes) and, at each node, the set of
// element ends that meet there, each knowing the node at the element's other end.
#pragma once

#include <deque>
#include <map>
#include <set>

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
int PruneDeadEndChain(NodeMap& map, NodeMap::iterator node, std::set<int>& nodesToErase);
// Erases the nodes of `nodesToErase` that are still in the map.
void EraseCollectedNodes(NodeMap& map, const std::set<int>& nodesToErase);

// Erases the given node and every node connected to it; true when the map lost nodes.
bool RemoveNodeGroup(NodeMap& map, int nodeId);
bool RemoveFirstNodeGroup(NodeMap& map);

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
