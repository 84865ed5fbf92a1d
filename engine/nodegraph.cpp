#include "engine/nodegraph.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/thread/locks.hpp>

#include "engine/cancelsort.h"
#include "engine/debugoutput.h"
#include "engine/enginelocks.h"
#include "engine/ringindex.h"
#include "engine/tolerances.h"
#include "geometry/acge.h"
#include "shell/guard.h"
#include "shell/messageboxes.h"
#include "shell/releasethread.h"

bool IterSetNodeComp::operator()(const CMrvBoundaryNode& a, const CMrvBoundaryNode& b) const
{
    return a.m_ElementId < b.m_ElementId;
}

namespace {

bool IsConvexCurveType(const CMrvElement* element)
{
    return element != nullptr &&
           (element->m_Type == ELEMENT_ARC || element->m_Type == ELEMENT_ELLIPSE);
}

bool IsLineType(const CMrvElement* element)
{
    return element != nullptr && element->m_Type == ELEMENT_LINE;
}

}  // namespace

CMrvBoundaryNode::CMrvBoundaryNode(const NodeMap::iterator& node, int farNodeId,
                                   ElementList::iterator element, short farEnd)
    : CMrvBoundaryNode(node, farNodeId, element, *element != nullptr ? (*element)->m_Id : 0,
                       IsConvexCurveType(*element), IsLineType(*element), farEnd)
{}

CMrvBoundaryNode::CMrvBoundaryNode(const NodeMap::iterator& node, int farNodeId,
                                   ElementList::iterator element, int elementId, bool convexCurve,
                                   bool line, short farEnd)
    : m_Node(node), m_ElementRef(element), m_FarNodeId(farNodeId), m_ElementId(elementId),
      m_FarEnd(farEnd), m_HasNode(true), m_IsConvexCurve(convexCurve), m_IsLine(line)
{}

bool CMrvBoundaryNode::GetNode(NodeMap::iterator& node) const
{
    if (!m_HasNode)
        return false;
    node = m_Node;
    return true;
}

int CMrvBoundaryNode::GetNodeId() const
{
    NodeMap::iterator node;
    return GetNode(node) ? node->first : -1;
}

namespace {

// The parameter interval of a curve, read as every engine stage reads it.
void ReadInterval(const AcGeCurve2d& curve, double& lower, double& upper)
{
    const AcGeInterval interval = CurveInterval(curve);
    lower = interval.lowerBound();
    upper = interval.upperBound();
}

AcGePoint3d To3d(const AcGePoint2d& p)
{
    return AcGePoint3d(p.x, p.y, 0.0);
}

AcGePoint2d EvalCurvePoint(const AcGeCurve2d& curve, double param)
{
    boost::unique_lock<boost::timed_mutex> lock(g_CurveEvalMutex);
    return curve.evalPoint(param);
}

// Heading of a line leaving `from` towards `to`; false for a line without length. The graph
// works the headings of its lines out with this too, so both give the same bits.
bool LineHeading(const AcGePoint2d& from, const AcGePoint2d& to, EndHeading& heading)
{
    const AcGeVector2d along = to - from;
    if (!(along.length() > 0.0))
        return false;
    heading.tangent = along / along.length();
    heading.curvature = 0.0;
    return true;
}

// Heading of a circular arc: the travel sense around the centre is read from the point a
// quarter of the way into the arc, which is well away from both ends for every sweep.
bool ArcHeading(const AcGeCircArc2d& arc, const AcGePoint2d& endPoint, const AcGePoint2d& inner,
                EndHeading& heading)
{
    const AcGePoint2d centre = arc.center();
    const double radius = arc.radius();
    const AcGeVector2d radial = endPoint - centre;
    const double sense = radial.crossProduct(inner - centre);
    if (!(radius > 0.0) || sense == 0.0 || radial.length() == 0.0)
        return false;
    const AcGeVector2d ccwTangent = radial.perpVector() / radial.length();
    heading.tangent = sense > 0.0 ? ccwTangent : -ccwTangent;
    heading.curvature = sense > 0.0 ? 1.0 / radius : -1.0 / radius;
    return true;
}

// Heading of any other curve from its derivatives; the travel away from the end point runs
// against the parameter at the upper end, which turns both the tangent and the curvature.
bool DerivativeHeading(const AcGeCurve2d& curve, double param, bool againstParameter,
                       EndHeading& heading)
{
    AcGeVector2dArray derivatives;
    {
        boost::unique_lock<boost::timed_mutex> lock(g_CurveEvalMutex);
        curve.evalPoint(param, 2, derivatives);
    }
    if (derivatives.length() < 2)
        return false;
    const AcGeVector2d first = derivatives[0];
    const AcGeVector2d second = derivatives[1];
    const double speed = first.length();
    if (!(speed > 0.0) || !std::isfinite(speed))
        return false;
    const double curvature = first.crossProduct(second) / (speed * speed * speed);
    heading.tangent = first / speed;
    heading.curvature = std::isfinite(curvature) ? curvature : 0.0;
    if (againstParameter) {
        heading.tangent = -heading.tangent;
        heading.curvature = -heading.curvature;
    }
    return true;
}

}  // namespace

AcGePoint3d CMrvBoundaryNode::GetElementEndPoint(short end) const
{
    const CMrvElement* element = GetElement();
    if (element == nullptr || (end != 0 && end != 1))
        return AcGePoint3d(0.0, 0.0, 0.0);
    if (m_HasNearPoint && end == NearEnd())
        return To3d(m_NearPoint);
    if (element->m_Type == ELEMENT_POINT)
        return element->m_Point ? To3d(*element->m_Point) : AcGePoint3d(0.0, 0.0, 0.0);
    if (element->m_Curve == nullptr)
        return AcGePoint3d(0.0, 0.0, 0.0);
    double lower = 0.0, upper = 0.0;
    ReadInterval(*element->m_Curve, lower, upper);
    return To3d(EvalCurvePoint(*element->m_Curve, end == 0 ? lower : upper));
}

AcGeVector3d CMrvBoundaryNode::GetElementEndDirection(short end) const
{
    const CMrvElement* element = GetElement();
    if (element == nullptr || (end != 0 && end != 1) || element->m_Curve == nullptr)
        return AcGeVector3d(0.0, 0.0, 0.0);
    const AcGePoint3d from = GetElementEndPoint(end);
    AcGePoint3d inner(0.0, 0.0, 0.0);
    switch (element->m_Type) {
    case ELEMENT_LINE:
        inner = GetElementEndPoint(static_cast<short>(1 - end));
        break;
    case ELEMENT_ARC:
    case ELEMENT_SPLINE:
    case ELEMENT_ELLIPSE: {
        double lower = 0.0, upper = 0.0;
        ReadInterval(*element->m_Curve, lower, upper);
        const double fraction = end == 0 ? 0.25 : 0.75;
        inner = To3d(EvalCurvePoint(*element->m_Curve, lower + fraction * (upper - lower)));
        break;
    }
    default:
        return AcGeVector3d(0.0, 0.0, 0.0);
    }
    return inner - from;
}

bool CMrvBoundaryNode::GetElementEndHeading(short end, EndHeading& heading) const
{
    const CMrvElement* element = GetElement();
    if (element == nullptr || (end != 0 && end != 1) || element->m_Curve == nullptr)
        return false;
    const AcGeCurve2d& curve = *element->m_Curve;
    double lower = 0.0, upper = 0.0;
    ReadInterval(curve, lower, upper);
    const AcGePoint2d endPoint = EvalCurvePoint(curve, end == 0 ? lower : upper);
    switch (element->m_Type) {
    case ELEMENT_LINE:
        return LineHeading(endPoint, EvalCurvePoint(curve, end == 0 ? upper : lower), heading);
    case ELEMENT_ARC: {
        const double fraction = end == 0 ? 0.25 : 0.75;
        const AcGePoint2d inner = EvalCurvePoint(curve, lower + fraction * (upper - lower));
        return ArcHeading(static_cast<const AcGeCircArc2d&>(curve), endPoint, inner, heading);
    }
    case ELEMENT_SPLINE:
    case ELEMENT_ELLIPSE:
        return DerivativeHeading(curve, end == 0 ? lower : upper, end == 1, heading);
    default:
        return false;
    }
}

namespace {

// One element end waiting for its node, with its point when that is the one the element's own
// curve gives (so that the entry can keep it). What the entry needs of its element is read
// here, while the element is at hand: the ends reach their nodes in the order of their points,
// which visits the elements all over memory.
struct EndRecord {
    ElementList::iterator element;
    int nodeId = -1;
    int elementId = 0;
    short end = 0;
    bool ownPoint = false;
    bool isLine = false;
    bool isConvexCurve = false;
    AcGePoint2d point;
};

// An end point with the position of its end, to be ordered by the point.
struct EndPoint {
    double x;
    double y;
    size_t end;
};

bool IsFinitePoint(const AcGePoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The two end points of every element that has a curve with two finite ends. An
// element without geometry never reaches the graph.
void CollectEnds(ElementList& elements, std::vector<EndRecord>& ends, std::vector<EndPoint>& points)
{
    ends.reserve(2 * elements.size());
    points.reserve(2 * elements.size());
    for (ElementList::iterator it = elements.begin(); it != elements.end(); ++it) {
        CMrvElement* element = *it;
        if (element == nullptr)
            continue;
        ElementEnds endPoints;
        const int status = element->m_Invalid || element->m_Curve == nullptr
                               ? RESULT_EMPTY
                               : element->GetEndPoints(endPoints);
        if (status != RESULT_DONE || !endPoints.IsPair() || !IsFinitePoint(endPoints.front()) ||
            !IsFinitePoint(endPoints.back())) {
            WriteDebugOutput(L"\n--- Element Type: %d", static_cast<int>(element->m_Type));
            continue;
        }
        // A source link gives the source's points, which the element's curve need not match.
        const bool ownPoints = !element->HasSourceLink() && element->m_Type != ELEMENT_POINT;
        const bool isLine = IsLineType(element);
        const bool isConvexCurve = IsConvexCurveType(element);
        for (short end = 0; end < 2; ++end) {
            const AcGePoint2d& p = end == 0 ? endPoints.front() : endPoints.back();
            ends.push_back(
                EndRecord{it, -1, element->m_Id, end, ownPoints, isLine, isConvexCurve, p});
            points.push_back(EndPoint{p.x, p.y, ends.size() - 1});
        }
        ThrowIfCancelled();
    }
}

bool ComparePointsXY(const EndPoint& a, const EndPoint& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// The first of the clustered positions that `i` is joined to; halves the path on the way so
// that later look-ups stay short.
size_t ClusterRoot(std::vector<size_t>& parent, size_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The end points, sorted by x then y, moved next to the origin the way the engine's point
// grids move theirs: the distances between them are measured in those coordinates, so that
// they come out with the same bits as the grids' own.
class SortedEndPoints {
public:
    explicit SortedEndPoints(const std::vector<EndPoint>& points)
    {
        double minX = points.front().x, minY = points.front().y;
        for (const EndPoint& p : points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
        const AcGePoint2d origin(minX - m_DoubleDivCurveLength, minY - m_DoubleDivCurveLength);
        // Whoever reads the origin of the last grid on this thread finds the graph's, as when
        // the graph clustered its ends in a grid.
        SetThreadOrigin(origin);
        m_Local.reserve(points.size());
        m_ColumnEnds.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            m_Local.push_back(AcGePoint2d(points[i].x - origin.x, points[i].y - origin.y));
            // A column is a run of equal x: its points ascend in y, also once moved.
            if (i + 1 == points.size() || points[i + 1].x != points[i].x)
                m_ColumnEnds.push_back(i + 1);
        }
    }

    size_t size() const { return m_Local.size(); }
    const AcGePoint2d& operator[](size_t i) const { return m_Local[i]; }
    size_t ColumnCount() const { return m_ColumnEnds.size(); }
    size_t ColumnBegin(size_t column) const { return column == 0 ? 0 : m_ColumnEnds[column - 1]; }
    size_t ColumnEnd(size_t column) const { return m_ColumnEnds[column]; }

private:
    std::vector<AcGePoint2d> m_Local;
    std::vector<size_t> m_ColumnEnds;  // one past each column's last point
};

// Ends within m_ElementalFuzz of one another share a node, and so do ends linked
// through a chain of such ends, so that which of three nearly coincident ends is seen first
// never splits them into two nodes. Node ids follow the x-then-y order of every node's first
// end, so node 0 still lies at the leftmost, then lowest, end point.
void ClusterEnds(std::vector<EndRecord>& ends, const std::vector<EndPoint>& points)
{
    if (points.empty())
        return;
    const SortedEndPoints sorted(points);
    const double tolerance = m_ElementalFuzz;
    // The slack keeps every pair whose rounded distance could still come out within the
    // tolerance; the distance itself decides.
    const double reach = tolerance * (1.0 + 1e-9);
    std::vector<size_t> parent(points.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    const auto join = [&parent](size_t i, size_t j) {
        const size_t a = ClusterRoot(parent, i);
        const size_t b = ClusterRoot(parent, j);
        // The root of a cluster is its first position in sorted order.
        parent[std::max(a, b)] = std::min(a, b);
    };
    // Every pair is looked at from its first point in sorted order: the points after it in its
    // own column up to the reach in y, and the stretch within the reach in y of each column
    // after it up to the reach in x.
    size_t column = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == sorted.ColumnEnd(column))
            ++column;
        const AcGePoint2d& p = sorted[i];
        const auto near = [&](size_t j) {
            const AcGePoint2d& q = sorted[j];
            return std::fabs(q.x - p.x) <= reach && std::fabs(q.y - p.y) <= reach;
        };
        for (size_t j = i + 1; j < sorted.ColumnEnd(column) && near(j); ++j)
            if (p.distanceTo(sorted[j]) <= tolerance)
                join(i, j);
        for (size_t next = column + 1; next < sorted.ColumnCount(); ++next) {
            const size_t begin = sorted.ColumnBegin(next), end = sorted.ColumnEnd(next);
            if (!(sorted[begin].x - p.x <= reach))
                break;
            size_t low = begin, high = end;
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                if (p.y - sorted[middle].y > reach)
                    low = middle + 1;
                else
                    high = middle;
            }
            for (size_t j = low; j < end && near(j); ++j)
                if (p.distanceTo(sorted[j]) <= tolerance)
                    join(i, j);
        }
        ThrowIfCancelled();
    }
    std::vector<int> nodeOfRoot(points.size(), -1);
    int nodeId = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t root = ClusterRoot(parent, i);
        if (nodeOfRoot[root] == -1)
            nodeOfRoot[root] = nodeId++;
        ends[points[i].end].nodeId = nodeOfRoot[root];
    }
}

// One element end on its way into its node: where it goes and in which order.
struct PlacedEnd {
    int nodeId;
    int elementId;
    size_t end;  // position in the ends; its element's other end is at end ^ 1
};

// The ends of one node among the placed ends, and how many of them the pruning leaves.
struct PlacedNode {
    int id;
    uint32_t first;
    uint32_t count;
    uint32_t live;
};

// The placed ends grouped by node, before any node is made, so that the dead ends are pruned
// without making the nodes and entries they would take away again.
class PlacedGraph {
public:
    PlacedGraph(std::vector<PlacedEnd>&& placed, const std::vector<EndRecord>& ends, size_t nodeIds)
        : m_Placed(std::move(placed)), m_Ends(ends), m_NodeOfId(nodeIds, kNone),
          m_Taken(m_Placed.size(), 0)
    {
        for (size_t k = 0; k < m_Placed.size();) {
            size_t runEnd = k + 1;
            while (runEnd < m_Placed.size() && m_Placed[runEnd].nodeId == m_Placed[k].nodeId)
                ++runEnd;
            const uint32_t count = static_cast<uint32_t>(runEnd - k);
            m_NodeOfId[static_cast<size_t>(m_Placed[k].nodeId)] =
                static_cast<uint32_t>(m_Nodes.size());
            m_Nodes.push_back(
                PlacedNode{m_Placed[k].nodeId, static_cast<uint32_t>(k), count, count});
            k = runEnd;
        }
    }

    // Takes out the chains of dead-end elements, node by node in id order, as PruneDeadEndChain
    // takes them out of a graph; what it leaves at a node are that node's live ends.
    void PruneDeadEnds()
    {
        for (size_t n = 0; n < m_Nodes.size(); ++n) {
            PruneChain(n);
            ThrowIfCancelled();
        }
    }

    const std::vector<PlacedNode>& Nodes() const { return m_Nodes; }
    bool IsTaken(size_t k) const { return m_Taken[k] != 0; }
    const PlacedEnd& Placed(size_t k) const { return m_Placed[k]; }

private:
    static const uint32_t kNone = UINT32_MAX;

    size_t FirstLive(const PlacedNode& node) const
    {
        size_t k = node.first;
        while (m_Taken[k] != 0)
            ++k;
        return k;
    }

    // The live end of `elementId` at the node; kNone when it is not there or taken out.
    size_t FindLive(const PlacedNode& node, int elementId) const
    {
        const auto first = m_Placed.begin() + node.first;
        const auto last = first + node.count;
        const auto found = std::lower_bound(
            first, last, elementId, [](const PlacedEnd& e, int id) { return e.elementId < id; });
        if (found == last || found->elementId != elementId)
            return kNone;
        const size_t k = static_cast<size_t>(found - m_Placed.begin());
        return m_Taken[k] != 0 ? kNone : k;
    }

    void PruneChain(size_t n)
    {
        while (true) {
            PlacedNode& node = m_Nodes[n];
            if (node.live != 1)
                return;
            const PlacedEnd& only = m_Placed[FirstLive(node)];
            const int farId = m_Ends[only.end ^ 1].nodeId;
            const uint32_t far = m_NodeOfId[static_cast<size_t>(farId)];
            if (far == kNone) {
                ShowWarningBox(L"Internal Error #116-1");
                return;
            }
            const size_t counterpart = FindLive(m_Nodes[far], only.elementId);
            if (counterpart == kNone) {
                WriteDebugOutput(L"\nNode size: <%d>", static_cast<int>(m_Nodes[far].live));
                ShowWarningBox(L"Internal Error #115-1");
                return;
            }
            std::fill_n(m_Taken.begin() + node.first, node.count, 1);
            node.live = 0;
            m_Taken[counterpart] = 1;
            --m_Nodes[far].live;
            n = far;
        }
    }

    std::vector<PlacedEnd> m_Placed;
    const std::vector<EndRecord>& m_Ends;
    std::vector<PlacedNode> m_Nodes;
    std::vector<uint32_t> m_NodeOfId;  // by node id: position in m_Nodes
    std::vector<uint8_t> m_Taken;      // by placed end: 1 once pruned
};

// Orders the ends by node, then by element id, keeping the order of equals. The node ids are
// dense, so the ends are counted into their nodes in one pass, and each node's handful is then
// ordered by id: a sort of the whole by both keys takes several times as long.
void OrderPlacedEnds(std::vector<PlacedEnd>& placed, size_t nodeIds)
{
    std::vector<size_t> starts(nodeIds + 1, 0);
    for (const PlacedEnd& end : placed)
        ++starts[static_cast<size_t>(end.nodeId) + 1];
    for (size_t n = 0; n < nodeIds; ++n)
        starts[n + 1] += starts[n];
    std::vector<PlacedEnd> ordered(placed.size());
    for (const PlacedEnd& end : placed)
        ordered[starts[static_cast<size_t>(end.nodeId)]++] = end;
    const auto byId = [](const PlacedEnd& a, const PlacedEnd& b) {
        return a.elementId < b.elementId;
    };
    // Each start has moved on to the end of its node.
    size_t begin = 0;
    for (size_t n = 0; n < nodeIds; ++n) {
        const size_t end = starts[n];
        if (end - begin > 16) {
            std::stable_sort(ordered.begin() + begin, ordered.begin() + end, byId);
        } else {
            for (size_t i = begin + 1; i < end; ++i) {
                const PlacedEnd moving = ordered[i];
                size_t j = i;
                for (; j > begin && byId(moving, ordered[j - 1]); --j)
                    ordered[j] = ordered[j - 1];
                ordered[j] = moving;
            }
        }
        begin = end;
        if ((n & 0xFFF) == 0)
            ThrowIfCancelled();
    }
    placed.swap(ordered);
}

// Each element's two ends become an entry at either node. The ends are sorted by node and
// element id first, so that every node is made once, at the map's end, and its entries
// arrive in set order: the graph is built in one go instead of one tree insertion per end.
// Of two ends of equal id at one node the one paired first stays, as a set insertion keeps it.
// No entry loops back into its own node, and the dead ends are pruned before the nodes are
// made: only the nodes and entries that stay are made.
void PairEnds(NodeMap& map, const std::vector<EndRecord>& ends, size_t nodeIds)
{
    std::vector<PlacedEnd> placed;
    placed.reserve(ends.size());
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        const EndRecord& start = ends[i];
        const EndRecord& finish = ends[i + 1];
        if (start.nodeId == finish.nodeId) {
            WriteDebugOutput(L"\nCriticalNode Error1!");
            ThrowIfCancelled();
            continue;
        }
        placed.push_back(PlacedEnd{start.nodeId, start.elementId, i});
        placed.push_back(PlacedEnd{finish.nodeId, finish.elementId, i + 1});
    }
    OrderPlacedEnds(placed, nodeIds);
    // Of equal ids at one node the first stays.
    placed.erase(std::unique(placed.begin(), placed.end(),
                             [](const PlacedEnd& a, const PlacedEnd& b) {
                                 return a.nodeId == b.nodeId && a.elementId == b.elementId;
                             }),
                 placed.end());
    PlacedGraph graph(std::move(placed), ends, nodeIds);
    graph.PruneDeadEnds();
    for (const PlacedNode& placedNode : graph.Nodes()) {
        if (placedNode.live == 0)
            continue;
        NodeMap::iterator node = map.emplace_hint(map.end(), placedNode.id, NodeEntrySet());
        NodeEntrySet& entries = node->second;
        entries.reserve(placedNode.live);
        for (size_t k = placedNode.first; k < placedNode.first + placedNode.count; ++k) {
            if (graph.IsTaken(k))
                continue;
            const PlacedEnd& own = graph.Placed(k);
            const EndRecord& end = ends[own.end];
            const EndRecord& other = ends[own.end ^ 1];
            CMrvBoundaryNode entry(node, other.nodeId, end.element, own.elementId,
                                   end.isConvexCurve, end.isLine, other.end);
            if (end.ownPoint) {
                entry.m_NearPoint = end.point;
                entry.m_HasNearPoint = true;
                // A line's heading comes from its two points, which are at hand.
                if (end.isLine)
                    entry.m_HasNearHeading =
                        LineHeading(end.point, other.point, entry.m_NearHeading);
            }
            entries.insert(entries.end(), entry);
        }
        ThrowIfCancelled();
    }
}

// Clusters the element ends into nodes and pairs each element's two ends.
void FillNodeMap(NodeMap& map, ElementList& elements)
{
    std::vector<EndRecord> ends;
    std::vector<EndPoint> points;
    CollectEnds(elements, ends, points);
    // Through a lambda, so that the sort calls the comparison inline rather than through a
    // function pointer: a million end points take twenty comparisons each.
    CancellableSort(points.begin(), points.end(),
                    [](const EndPoint& a, const EndPoint& b) { return ComparePointsXY(a, b); });
    ClusterEnds(ends, points);
    const size_t nodeIds = points.size();
    // The graph is allocated next: the points are no longer needed.
    std::vector<EndPoint>().swap(points);
    PairEnds(map, ends, nodeIds);
}

}  // namespace

NodeMap& BuildNodeMap(NodeMap& map, ElementList& elements)
{
    map.clear();
    if (elements.empty())
        return map;
    // A cancelled graph is freed behind the answer, on the release thread: freeing the graph of
    // a large plan takes the best part of 100 ms.
    GuardStep(
        L"BuildNodeMap", [&] { FillNodeMap(map, elements); },
        [&] { ReleaseContentsInBackground(map); });
    return map;
}

NodeMap& CopyNodeMap(NodeMap& target, const NodeMap& source)
{
    target.clear();
    for (const auto& node : source) {
        NodeMap::iterator copy = target.emplace_hint(target.end(), node.first, NodeEntrySet());
        for (const CMrvBoundaryNode& entry : node.second) {
            const int linkedId = entry.GetNodeId();
            NodeMap::iterator linked = linkedId == node.first ? copy : target.find(linkedId);
            if (linkedId == -1 || linked == target.end()) {
                ShowWarningBox(L"Critical Node Error!");
                continue;
            }
            CMrvBoundaryNode moved(entry);
            moved.SetNode(linked);
            copy->second.insert(copy->second.end(), moved);
        }
        ThrowIfCancelled();
    }
    return target;
}

CLiveNodeGraph::CLiveNodeGraph(NodeMap& map, TakenNodes taken)
    : m_Map(map), m_ErasesNodes(taken == TakenNodes::Erased)
{
    if (map.empty())
        return;
    m_FirstId = map.begin()->first;
    m_Slots.resize(static_cast<size_t>(map.rbegin()->first - m_FirstId) + 1);
    size_t entries = 0;
    for (NodeMap::iterator node = map.begin(); node != map.end(); ++node) {
        Slot& slot = SlotOf(node);
        slot.node = node;
        slot.firstEntry = static_cast<uint32_t>(entries);
        slot.live = static_cast<int32_t>(node->second.size());
        entries += node->second.size();
    }
    m_Taken.assign(entries, 0);
    m_LiveNodes = map.size();
}

NodeMap::iterator CLiveNodeGraph::First() const
{
    while (m_FirstLive < m_Slots.size() && m_Slots[m_FirstLive].live == kNoNode)
        ++m_FirstLive;
    return m_FirstLive < m_Slots.size() ? m_Slots[m_FirstLive].node : m_Map.end();
}

NodeMap::iterator CLiveNodeGraph::Find(int id) const
{
    if (id < m_FirstId || static_cast<size_t>(id - m_FirstId) >= m_Slots.size())
        return m_Map.end();
    const Slot& slot = m_Slots[static_cast<size_t>(id - m_FirstId)];
    return slot.live == kNoNode ? m_Map.end() : slot.node;
}

size_t CLiveNodeGraph::EntryIndex(NodeMap::iterator node, const CMrvBoundaryNode& entry) const
{
    return SlotOf(node).firstEntry + static_cast<size_t>(&entry - &*node->second.begin());
}

const CMrvBoundaryNode* CLiveNodeGraph::FirstEntry(NodeMap::iterator node) const
{
    const CMrvBoundaryNode* first = nullptr;
    if (SlotOf(node).live > 0) {
        const uint8_t* taken = m_Taken.data() + SlotOf(node).firstEntry;
        size_t i = 0;
        while (taken[i] != 0)
            ++i;
        first = &node->second.begin()[i];
    }
    return first;
}

const CMrvBoundaryNode* CLiveNodeGraph::FindEntry(NodeMap::iterator node,
                                                  const CMrvBoundaryNode& key) const
{
    const NodeEntrySet::iterator found = node->second.find(key);
    if (found == node->second.end() || m_Taken[EntryIndex(node, *found)] != 0)
        return nullptr;
    return &*found;
}

void CLiveNodeGraph::TakeEntry(NodeMap::iterator node, const CMrvBoundaryNode& entry)
{
    m_Taken[EntryIndex(node, entry)] = 1;
    --SlotOf(node).live;
}

void CLiveNodeGraph::TakeAllEntries(NodeMap::iterator node)
{
    Slot& slot = SlotOf(node);
    std::fill_n(m_Taken.begin() + slot.firstEntry, node->second.size(), 1);
    slot.live = 0;
}

void CLiveNodeGraph::TakeNode(NodeMap::iterator node)
{
    SlotOf(node).live = kNoNode;
    --m_LiveNodes;
    if (m_ErasesNodes)
        m_Map.erase(node);
}

void CLiveNodeGraph::Commit()
{
    if (m_LiveNodes == 0) {
        m_Map.clear();
    } else {
        for (NodeMap::iterator node = m_Map.begin(); node != m_Map.end();) {
            const Slot& slot = SlotOf(node);
            NodeEntrySet& entries = node->second;
            if (slot.live == kNoNode) {
                node = m_Map.erase(node);
                continue;
            }
            if (static_cast<size_t>(slot.live) < entries.size()) {
                // From the back, so that the positions still to look at do not move.
                for (size_t i = entries.size(); i-- > 0;)
                    if (m_Taken[slot.firstEntry + i] != 0)
                        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            ++node;
        }
    }
    m_Slots.clear();
    m_Taken.clear();
    m_LiveNodes = 0;
}

void ClearNodeMap(NodeMap& map)
{
    EraseAllNodes(map);
    map.clear();
}

bool IsNodeMapEmpty(const NodeMap& map)
{
    return map.empty();
}

int EraseAllNodes(NodeMap& map)
{
    while (!map.empty()) {
        map.begin()->second.clear();
        map.erase(map.begin());
    }
    return RESULT_DONE;
}

namespace {

void RemoveSelfEntriesOfNodes(NodeMap& map)
{
    for (auto& node : map) {
        NodeEntrySet& entries = node.second;
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->m_FarNodeId == node.first)
                it = entries.erase(it);
            else
                ++it;
        }
        ThrowIfCancelled();
    }
}

}  // namespace

int RemoveSelfEntries(NodeMap& map)
{
    GuardStep(
        L"RemoveSelfEntries", [&] { RemoveSelfEntriesOfNodes(map); },
        [&] { ReleaseContentsInBackground(map); });
    return RESULT_DONE;
}

int PruneDeadEndChain(CLiveNodeGraph& graph, NodeMap::iterator node, std::set<int>& nodesToErase)
{
    while (true) {
        const size_t count = graph.EntryCount(node);
        if (count == 0) {
            nodesToErase.insert(node->first);
            return RESULT_DONE;
        }
        if (count >= 2)
            return RESULT_DONE;
        const CMrvBoundaryNode& only = *graph.FirstEntry(node);
        NodeMap::iterator far = graph.Find(only.m_FarNodeId);
        if (far == graph.End()) {
            ShowWarningBox(L"Internal Error #116-1");
            return RESULT_DONE;
        }
        const CMrvBoundaryNode* counterpart = graph.FindEntry(far, only);
        if (counterpart == nullptr) {
            WriteDebugOutput(L"\nNode size: <%d>", static_cast<int>(graph.EntryCount(far)));
            ShowWarningBox(L"Internal Error #115-1");
            return RESULT_DONE;
        }
        graph.TakeAllEntries(node);
        nodesToErase.insert(node->first);
        graph.TakeEntry(far, *counterpart);
        node = far;
    }
}

void EraseCollectedNodes(CLiveNodeGraph& graph, const std::set<int>& nodesToErase)
{
    for (int id : nodesToErase) {
        NodeMap::iterator node = graph.Find(id);
        if (node != graph.End() && graph.EntryCount(node) == 0)
            graph.TakeNode(node);
    }
}

namespace {

void CollectDeadEnds(CLiveNodeGraph& graph, std::set<int>& nodesToErase)
{
    for (NodeMap::iterator node = graph.Map().begin(); node != graph.Map().end(); ++node) {
        PruneDeadEndChain(graph, node, nodesToErase);
        ThrowIfCancelled();
    }
}

}  // namespace

int PruneDeadEnds(NodeMap& map)
{
    std::set<int> nodesToErase;
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    const StepEnd pruned = GuardStep(
        L"PruneDeadEnds", [&] { CollectDeadEnds(graph, nodesToErase); },
        [&] { ReleaseContentsInBackground(map); });
    if (pruned == StepEnd::StandardError)
        ShowWarningBox(L"Internal Error #122");
    EraseCollectedNodes(graph, nodesToErase);
    graph.Commit();
    return RESULT_DONE;
}

bool RemoveNodeGroup(CLiveNodeGraph& graph, int nodeId)
{
    const size_t before = graph.size();
    // A node once taken out is no longer found, so the walk needs no record of what it handled;
    // the order of taking out does not matter, only the group.
    std::vector<int> pending{nodeId};
    while (!pending.empty() && !graph.empty()) {
        const int id = pending.back();
        pending.pop_back();
        NodeMap::iterator node = graph.Find(id);
        if (node == graph.End())
            continue;
        graph.ForEachEntry(
            node, [&](const CMrvBoundaryNode& entry) { pending.push_back(entry.m_FarNodeId); });
        graph.TakeNode(node);
        // The walls of a whole building form one group: hundreds of thousands of nodes.
        ThrowIfCancelled();
    }
    return graph.size() < before;
}

bool RemoveFirstNodeGroup(CLiveNodeGraph& graph)
{
    if (graph.empty())
        return false;
    return RemoveNodeGroup(graph, graph.First()->first);
}

bool RemoveNodeGroup(NodeMap& map, int nodeId)
{
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    const bool removed = RemoveNodeGroup(graph, nodeId);
    graph.Commit();
    return removed;
}

bool RemoveFirstNodeGroup(NodeMap& map)
{
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    const bool removed = RemoveFirstNodeGroup(graph);
    graph.Commit();
    return removed;
}

size_t CountNodeEntries(const NodeMap& map)
{
    size_t count = 0;
    for (const auto& node : map)
        count += node.second.size();
    return count;
}
