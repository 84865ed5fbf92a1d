#include "engine/looptrace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/math/constants/constants.hpp>

#include "engine/debugoutput.h"
#include "engine/tolerances.h"
#include "shell/guard.h"
#include "shell/messageboxes.h"
#include "shell/releasethread.h"

namespace {

// A loop this long keeps its element ids in a hash set.
const size_t kIndexedLoopSize = 32;

}  // namespace

CTracedLoop::SequenceView& CTracedLoop::SequenceView::operator=(const SequenceView& other)
{
    m_Entries = other.m_Entries;
    m_Ids.clear();
    return *this;
}

CTracedLoop::iterator CTracedLoop::SequenceView::upper_bound(float sequence)
{
    return std::upper_bound(m_Entries.begin(), m_Entries.end(), sequence,
                            [](float s, const Entry& entry) { return s < entry.first; });
}

CTracedLoop::iterator CTracedLoop::SequenceView::erase(const_iterator first, const_iterator last)
{
    m_Ids.clear();
    return m_Entries.erase(first, last);
}

void CTracedLoop::clear()
{
    right.m_Entries.clear();
    right.m_Ids.clear();
}

void CTracedLoop::swap(CTracedLoop& other)
{
    right.m_Entries.swap(other.right.m_Entries);
    right.m_Ids.swap(other.right.m_Ids);
}

CTracedLoop::const_iterator CTracedLoop::FindElementId(int elementId) const
{
    const std::vector<Entry>& entries = right.m_Entries;
    if (!right.m_Ids.empty() && right.m_Ids.count(elementId) == 0)
        return entries.end();
    return std::find_if(entries.begin(), entries.end(), [elementId](const Entry& entry) {
        return entry.second.m_ElementId == elementId;
    });
}

CTracedLoop::iterator CTracedLoop::FindElement(const CMrvBoundaryNode& entry)
{
    std::vector<Entry>& entries = right.m_Entries;
    return entries.begin() + (FindElementId(entry.m_ElementId) - entries.cbegin());
}

std::pair<CTracedLoop::iterator, bool> CTracedLoop::insert(const value_type& value)
{
    std::vector<Entry>& entries = right.m_Entries;
    const iterator repeated = FindElement(value.left);
    if (repeated != entries.end())
        return std::make_pair(repeated, false);
    iterator place = entries.end();
    if (!entries.empty() && !(entries.back().first < value.right)) {
        place = std::lower_bound(entries.begin(), entries.end(), value.right,
                                 [](const Entry& entry, float s) { return entry.first < s; });
        if (place != entries.end() && !(value.right < place->first))
            return std::make_pair(place, false);
    }
    place = entries.insert(place, Entry{value.right, value.left});
    if (!right.m_Ids.empty()) {
        right.m_Ids.insert(value.left.m_ElementId);
    } else if (entries.size() >= kIndexedLoopSize) {
        for (const Entry& entry : entries)
            right.m_Ids.insert(entry.second.m_ElementId);
    }
    return std::make_pair(place, true);
}

namespace {

const double kTwoPi = boost::math::constants::two_pi<double>();

// One end at a node, placed in the turning order around that node.
struct TurnCandidate {
    double angle = 0.0;
    double curvature = 0.0;
    int id = 0;
    const CMrvBoundaryNode* entry = nullptr;
};

// The ends at one node; a node holds a handful, so they stay off the heap.
typedef boost::container::small_vector<TurnCandidate, 8> TurnOrder;

// Counter-clockwise angle about +Z from one direction to another, in [0, 2pi).
double CounterClockwiseAngle(const AcGeVector2d& from, const AcGeVector2d& to)
{
    double angle = std::atan2(from.crossProduct(to), from.dotProduct(to));
    if (angle < 0.0)
        angle += kTwoPi;
    return angle >= kTwoPi ? 0.0 : angle;
}

bool IsSameDirectionAngle(double angle)
{
    return angle < kTangentAngleTolerance || angle > kTwoPi - kTangentAngleTolerance;
}

// The heading of an entry leaving its node; an end whose tangent cannot be had falls back to
// its chord direction, straight.
EndHeading HeadingOf(const CMrvBoundaryNode& entry, short end)
{
    EndHeading heading;
    if (entry.GetElementEndHeading(end, heading))
        return heading;
    const AcGeVector3d direction = entry.GetElementEndDirection(end);
    heading.tangent = AcGeVector2d(direction.x, direction.y);
    const double length = heading.tangent.length();
    if (length > 0.0)
        heading.tangent /= length;
    heading.curvature = 0.0;
    return heading;
}

// The heading of an entry leaving its own node, worked out once per entry: every trace that
// passes the node reads it again.
const EndHeading& NearHeadingOf(const CMrvBoundaryNode& entry)
{
    if (!entry.m_HasNearHeading) {
        entry.m_NearHeading = HeadingOf(entry, entry.NearEnd());
        entry.m_HasNearHeading = true;
    }
    return entry.m_NearHeading;
}

// The heading of the element `arriving` walks along, seen from the node it arrives at: the
// near heading of that element's entry there.
EndHeading ArrivingHeadingOf(const CLiveNodeGraph& graph, NodeMap::iterator node,
                             const CMrvBoundaryNode& arriving)
{
    const CMrvBoundaryNode* there = graph.FindEntry(node, arriving);
    if (there != nullptr && there->m_ElementRef == arriving.m_ElementRef &&
        there->NearEnd() == arriving.m_FarEnd)
        return NearHeadingOf(*there);
    return HeadingOf(arriving, arriving.m_FarEnd);
}

// Orders the candidates counter-clockwise: by angle; among ends leaving in one direction the
// one that curves further left lies further counter-clockwise; then by element id.
void SortTurnOrder(TurnOrder& candidates)
{
    // A stable insertion sort by angle: the few ends of a node need no buffer.
    for (size_t i = 1; i < candidates.size(); ++i) {
        const TurnCandidate moving = candidates[i];
        size_t j = i;
        for (; j > 0 && moving.angle < candidates[j - 1].angle; --j)
            candidates[j] = candidates[j - 1];
        candidates[j] = moving;
    }
    auto byCurvature = [](const TurnCandidate& a, const TurnCandidate& b) {
        return a.curvature < b.curvature || (a.curvature == b.curvature && a.id < b.id);
    };
    size_t runStart = 0;
    for (size_t i = 1; i <= candidates.size(); ++i) {
        if (i == candidates.size() ||
            candidates[i].angle - candidates[i - 1].angle > kTangentAngleTolerance) {
            if (i - runStart > 1)
                std::sort(candidates.begin() + runStart, candidates.begin() + i, byCurvature);
            runStart = i;
        }
    }
}

// Drops the closing entry and makes the last entry walked the closing one.
void RenumberWithoutClosingEntry(CTracedLoop& loop)
{
    std::vector<CMrvBoundaryNode> walked;
    for (auto it = std::next(loop.right.begin()); it != loop.right.end(); ++it)
        walked.push_back(it->second);
    loop.clear();
    if (walked.size() < 2)
        return;
    loop.insert(CTracedLoop::value_type(walked.back(), 0.0f));
    for (size_t i = 0; i + 1 < walked.size(); ++i)
        loop.insert(CTracedLoop::value_type(walked[i], static_cast<float>(i + 1)));
}

}  // namespace

int SelectStartElement(CLiveNodeGraph& graph, int mode, CMrvBoundaryNode& closing,
                       CMrvBoundaryNode& first)
{
    if (graph.empty()) {
        ShowWarningBox(L"Internal Error #107");
        return RESULT_EMPTY;
    }
    const NodeMap::iterator firstNode = graph.First();
    if (graph.EntryCount(firstNode) < 2) {
        ShowWarningBox(L"Internal Error #119-1");
        return RESULT_EMPTY;
    }
    // The first node is the leftmost one, so every end leaves it into the right half-plane;
    // angles are measured from the left.
    const AcGeVector2d reference(-1.0, 0.0);
    TurnOrder order;
    graph.ForEachEntry(firstNode, [&](const CMrvBoundaryNode& entry) {
        const EndHeading& heading = NearHeadingOf(entry);
        double angle = CounterClockwiseAngle(reference, heading.tangent);
        if (IsSameDirectionAngle(angle))
            angle = 0.0;
        order.push_back(TurnCandidate{angle, heading.curvature, entry.m_ElementId, &entry});
    });
    SortTurnOrder(order);

    first = *order.back().entry;
    const CMrvBoundaryNode* start = nullptr;
    if (mode == TRACE_MODE_OUTLINE)
        start = order.front().entry;
    else if (mode == TRACE_MODE_FACE)
        start = order[order.size() - 2].entry;

    NodeMap::iterator far = start ? graph.Find(start->m_FarNodeId) : graph.End();
    if (far == graph.End()) {
        ShowWarningBox(L"Internal Error #131-1");
        return RESULT_EMPTY;
    }
    const CMrvBoundaryNode* back = graph.FindEntry(far, *start);
    if (back == nullptr) {
        ShowWarningBox(L"Internal Error #138-1");
        return RESULT_EMPTY;
    }
    closing = *back;
    return RESULT_DONE;
}

bool WalkLoop(CLiveNodeGraph& graph, const CMrvBoundaryNode& current, int mode,
              CMrvBoundaryNode& next)
{
    NodeMap::iterator node = graph.Find(current.m_FarNodeId);
    if (node == graph.End()) {
        WriteDebugOutput(L"\nErr TrueNode: %i", current.m_FarNodeId);
        ShowWarningBox(L"Internal Error #108");
        return false;
    }
    // The entry's own copy of the id: reading the element's would visit it at every step.
    const int arrivingId = current.m_ElementId;
    // Most nodes join two elements: a walk that arrives along one of them goes on along the
    // other, whichever way it turns, and the turn needs no angles. Only the face walk's warning
    // about an end leaving in the arriving direction needs a look at the headings.
    const CMrvBoundaryNode* onlyOther = nullptr;
    if (graph.EntryCount(node) == 2) {
        const CMrvBoundaryNode* ends[2] = {nullptr, nullptr};
        size_t count = 0;
        graph.ForEachEntry(node, [&](const CMrvBoundaryNode& entry) { ends[count++] = &entry; });
        if (ends[0]->m_ElementId == arrivingId)
            onlyOther = ends[1];
        else if (ends[1]->m_ElementId == arrivingId)
            onlyOther = ends[0];
    }
    if (onlyOther != nullptr && mode == TRACE_MODE_OUTLINE) {
        next = *onlyOther;
        return true;
    }
    // The arriving element seen from this node: the reference direction of every turn.
    const EndHeading arriving = ArrivingHeadingOf(graph, node, current);
    // An end leaving against the arriving direction turns more than a quarter turn from it,
    // far from sorting first.
    if (onlyOther != nullptr &&
        arriving.tangent.dotProduct(NearHeadingOf(*onlyOther).tangent) < 0.0) {
        next = *onlyOther;
        return true;
    }

    TurnOrder order;
    graph.ForEachEntry(node, [&](const CMrvBoundaryNode& entry) {
        const int id = entry.m_ElementId;
        const EndHeading& heading = NearHeadingOf(entry);
        // The arriving element itself is the start of the turn, whatever its heading.
        if (id == arrivingId) {
            order.push_back(TurnCandidate{0.0, heading.curvature, id, &entry});
            return;
        }
        double angle = CounterClockwiseAngle(arriving.tangent, heading.tangent);
        if (IsSameDirectionAngle(angle)) {
            // Leaving along the arriving element: it lies just counter-clockwise of it when it
            // curves further left, otherwise just clockwise, at the far end of the turn.
            angle = heading.curvature < arriving.curvature ? kTwoPi : 0.0;
        }
        order.push_back(TurnCandidate{angle, heading.curvature, id, &entry});
    });
    SortTurnOrder(order);

    const TurnCandidate* chosen = nullptr;
    if (mode == TRACE_MODE_OUTLINE) {
        chosen = &order.back();
        if (chosen->id == arrivingId && order.size() > 1)
            chosen = &order[order.size() - 2];
    } else {
        chosen = &order.front();
        if (chosen->id == arrivingId) {
            if (order.size() > 1)
                chosen = &order[1];
        } else {
            WriteDebugOutput(L"\nError-55-01");
        }
    }
    next = *chosen->entry;
    return true;
}

namespace {

// The walk of TraceLoop, which has emptied the loop and cleared the flag.
void WalkTraceLoop(CLiveNodeGraph& graph, CTracedLoop& loop, int mode, bool& trimmed,
                   CTraceCursor& cursor)
{
    CMrvBoundaryNode closing, first;
    if (SelectStartElement(graph, mode, closing, first) != RESULT_DONE)
        return;
    loop.insert(CTracedLoop::value_type(closing, 0.0f));
    if (!loop.insert(CTracedLoop::value_type(first, 1.0f)).second) {
        loop.clear();
        return;
    }
    CMrvBoundaryNode current = first;
    float sequence = 2.0f;
    while (true) {
        CMrvBoundaryNode next;
        if (!WalkLoop(graph, current, mode, next)) {
            loop.clear();
            trimmed = true;
            cursor = current;
            break;
        }
        if (loop.insert(CTracedLoop::value_type(next, sequence)).second) {
            current = next;
            sequence += 1.0f;
            ThrowIfCancelled();
            continue;
        }
        CTracedLoop::iterator repeated = loop.FindElement(next);
        if (repeated == loop.end())
            break;
        if (repeated->first == 0.0f) {
            // Closed, unless the walk came back to the first node by another element and
            // would leave it along the closing element: then the elements walked close the
            // loop by themselves and the last of them is the closing one.
            if (next.GetNodeId() != repeated->second.GetNodeId())
                RenumberWithoutClosingEntry(loop);
            break;
        }
        // The walk ran into a part of itself: keep the closed part walked after it.
        const float repeatedSequence = repeated->first;
        cursor = repeated->second;
        loop.right.erase(loop.right.begin(), loop.right.upper_bound(repeatedSequence));
        trimmed = true;
        break;
    }
}

}  // namespace

int TraceLoop(CLiveNodeGraph& graph, CTracedLoop& loop, int& mode, bool& trimmed,
              CTraceCursor& cursor)
{
    loop.clear();
    trimmed = false;
    GuardStep(
        L"TraceLoop", [&] { WalkTraceLoop(graph, loop, mode, trimmed, cursor); },
        [&] { loop.clear(); });
    return RESULT_DONE;
}

int TraceLoop(NodeMap& map, CTracedLoop& loop, int& mode, bool& trimmed, CTraceCursor& cursor)
{
    CLiveNodeGraph graph(map, TakenNodes::Kept);
    return TraceLoop(graph, loop, mode, trimmed, cursor);
}

namespace {

// The walk of TraceLoopFrom, which has emptied the loop and cleared the flag.
void WalkTraceLoopFrom(CLiveNodeGraph& graph, CTracedLoop& loop, int mode, bool& trimmed,
                       CTraceCursor& cursor, const CMrvBoundaryNode& first)
{
    std::vector<CMrvBoundaryNode> walk{first};
    std::map<int, size_t> walked{{first.GetElement()->m_Id, 0}};
    CMrvBoundaryNode current = first;
    while (true) {
        CMrvBoundaryNode next;
        if (!WalkLoop(graph, current, mode, next)) {
            trimmed = true;
            cursor = current;
            return;
        }
        const auto repeated = walked.find(next.GetElement()->m_Id);
        if (repeated == walked.end()) {
            walked.emplace(next.GetElement()->m_Id, walk.size());
            walk.push_back(next);
            current = next;
            ThrowIfCancelled();
            continue;
        }
        if (repeated->second == 0 && walk.size() >= 2 && next.GetNodeId() == first.GetNodeId()) {
            // Closed at the start: the last element walked is the one that runs back into
            // the first entry's node.
            loop.insert(CTracedLoop::value_type(walk.back(), 0.0f));
            for (size_t i = 0; i + 1 < walk.size(); ++i)
                loop.insert(CTracedLoop::value_type(walk[i], static_cast<float>(i + 1)));
        } else {
            trimmed = true;
            cursor = walk[repeated->second];
            for (size_t i = repeated->second + 1; i < walk.size(); ++i)
                loop.insert(CTracedLoop::value_type(walk[i], static_cast<float>(i + 1)));
        }
        return;
    }
}

}  // namespace

int TraceLoopFrom(CLiveNodeGraph& graph, CTracedLoop& loop, int mode, bool& trimmed,
                  CTraceCursor& cursor, const CMrvBoundaryNode& first)
{
    loop.clear();
    trimmed = false;
    GuardStep(
        L"TraceLoopFrom", [&] { WalkTraceLoopFrom(graph, loop, mode, trimmed, cursor, first); },
        [&] { loop.clear(); });
    return RESULT_DONE;
}

namespace {

// Takes every element attached to the loop's nodes out of the graph, noting the nodes it touched.
void TakeOutLoopEnds(CLiveNodeGraph& graph, CTracedLoop& loop, std::set<int>& touched,
                     size_t& removed)
{
    for (const auto& item : loop.right) {
        NodeMap::iterator node;
        if (!item.second.GetNode(node)) {
            WriteDebugOutput(L"\nNode Error 112");
            continue;
        }
        touched.insert(node->first);
        while (const CMrvBoundaryNode* f = graph.FirstEntry(node)) {
            NodeMap::iterator far = graph.Find(f->m_FarNodeId);
            if (far == graph.End()) {
                ShowWarningBox(L"Internal Error #334");
            } else {
                touched.insert(far->first);
                const CMrvBoundaryNode* counterpart = graph.FindEntry(far, *f);
                if (counterpart == nullptr) {
                    ShowWarningBox(L"Internal Error #335");
                } else {
                    graph.TakeEntry(far, *counterpart);
                    ++removed;
                }
            }
            graph.TakeEntry(node, *f);
            ++removed;
        }
        ThrowIfCancelled();
    }
}

// RemoveTracedLoop that tells how many ends it took out of the graph. Only the nodes it touched
// can have become dead ends, so only their chains are pruned: a pass over the whole graph per
// outline would make the outline pass quadratic in the number of outlines.
size_t RemoveTracedLoopCounted(CLiveNodeGraph& graph, CTracedLoop& loop)
{
    if (loop.empty()) {
        ShowWarningBox(L"Internal Error #338");
        return 0;
    }
    size_t removed = 0;
    std::set<int> touched;
    const StepEnd taken = GuardStep(
        L"RemoveTracedLoop", [&] { TakeOutLoopEnds(graph, loop, touched, removed); },
        [&] { ReleaseContentsInBackground(graph.Map()); });
    if (taken == StepEnd::StandardError) {
        ShowWarningBox(L"Internal Error #336");
        return removed;
    }
    std::set<int> nodesToErase;
    for (int id : touched) {
        NodeMap::iterator node = graph.Find(id);
        if (node != graph.End())
            PruneDeadEndChain(graph, node, nodesToErase);
    }
    EraseCollectedNodes(graph, nodesToErase);
    return removed;
}

// ReleaseTracedElements that tells how many ends it took out of the graph.
size_t ReleaseTracedElementsCounted(CLiveNodeGraph& graph, const NodeLink& nodeLink,
                                    const CTraceCursor& cursor)
{
    NodeMap::iterator cursorNode;
    if (graph.empty() || !nodeLink || !cursor.GetNode(cursorNode) || !cursor.HasElement())
        return 0;
    NodeMap::iterator a = *nodeLink;
    NodeMap::iterator b = cursorNode;
    if (b == a) {
        b = graph.Find(cursor.m_FarNodeId);
        if (b == graph.End())
            ShowWarningBox(L"Internal Error #131-2");
    }
    size_t removed = 0;
    if (b != graph.End()) {
        if (const CMrvBoundaryNode* atB = graph.FindEntry(b, cursor)) {
            graph.TakeEntry(b, *atB);
            ++removed;
        }
    }
    const CMrvBoundaryNode* atA = graph.FindEntry(a, cursor);
    if (atA == nullptr) {
        ShowWarningBox(L"Internal Error #131-3");
    } else {
        graph.TakeEntry(a, *atA);
        ++removed;
    }

    std::set<int> nodesToErase;
    PruneDeadEndChain(graph, a, nodesToErase);
    if (b != graph.End() && b != a)
        PruneDeadEndChain(graph, b, nodesToErase);
    EraseCollectedNodes(graph, nodesToErase);
    return removed;
}

// The curved elements of a graph by how far left they reach. An arc can bulge left of every
// node, and then the first node does not lie on the outer boundary: a trace that starts there
// could take out a wall between two faces. Entries whose element has left the graph are
// dropped when they come to the top.
class LeftmostCurveQueue {
public:
    explicit LeftmostCurveQueue(const CLiveNodeGraph& graph)
    {
        for (NodeMap::iterator node = graph.First(); node != graph.End(); ++node) {
            if (graph.Find(node->first) == graph.End())
                continue;
            graph.ForEachEntry(node, [&](const CMrvBoundaryNode& entry) {
                if (node->first >= entry.m_FarNodeId || !entry.m_IsConvexCurve)
                    return;
                const CMrvElement* element = entry.GetElement();
                if (!element->m_Extents.IsEmpty())
                    m_Queue.push(Item{element->m_Extents.m_Min.x, node->first, entry.m_ElementRef});
            });
            ThrowIfCancelled();
        }
    }

    // The graph's entry of the curved element that reaches furthest left; false when none is
    // left in the graph.
    bool Top(const CLiveNodeGraph& graph, const CMrvBoundaryNode*& entry, double& minX)
    {
        while (!m_Queue.empty()) {
            const Item& top = m_Queue.top();
            NodeMap::iterator node = graph.Find(top.nodeId);
            if (node != graph.End()) {
                CMrvBoundaryNode key;
                key.m_ElementRef = top.element;
                key.m_ElementId = (*top.element)->m_Id;
                const CMrvBoundaryNode* found = graph.FindEntry(node, key);
                if (found != nullptr) {
                    entry = found;
                    minX = top.minX;
                    return true;
                }
            }
            m_Queue.pop();
        }
        return false;
    }

private:
    struct Item {
        double minX;
        int nodeId;
        ElementList::iterator element;
        bool operator>(const Item& other) const { return minX > other.minX; }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> m_Queue;
};

// Traces from the leftmost point of the remaining drawing, which always lies on the outer
// boundary: the first node when no curve reaches further left, otherwise the curve that does,
// walked clockwise (upwards at its leftmost point).
void TraceFromOuterBoundary(CLiveNodeGraph& graph, LeftmostCurveQueue& curves, CTracedLoop& loop,
                            int mode, bool& trimmed, CTraceCursor& cursor)
{
    const CMrvBoundaryNode* curve = nullptr;
    double curveMinX = 0.0;
    const CMrvBoundaryNode* anyAtFirst = graph.empty() ? nullptr : graph.FirstEntry(graph.First());
    if (anyAtFirst != nullptr && curves.Top(graph, curve, curveMinX)) {
        const double firstNodeX = anyAtFirst->GetElementEndPoint(anyAtFirst->NearEnd()).x;
        EndHeading heading;
        if (curveMinX < firstNodeX - m_ElementalFuzz &&
            curve->GetElementEndHeading(curve->NearEnd(), heading)) {
            CMrvBoundaryNode first = *curve;
            if (heading.curvature > 0.0) {
                NodeMap::iterator far = graph.Find(curve->m_FarNodeId);
                const CMrvBoundaryNode* back =
                    far == graph.End() ? nullptr : graph.FindEntry(far, *curve);
                if (back == nullptr) {
                    TraceLoop(graph, loop, mode, trimmed, cursor);
                    return;
                }
                first = *back;
            }
            TraceLoopFrom(graph, loop, mode, trimmed, cursor, first);
            return;
        }
    }
    TraceLoop(graph, loop, mode, trimmed, cursor);
}

// A turn that took nothing out of the graph would repeat forever: drop the group of the
// cursor's node, or of the first node when the cursor has none in this graph.
void ForceProgress(CLiveNodeGraph& graph, int cursorNodeId)
{
    WriteDebugOutput(L"\nTrace made no progress: node group removed.");
    if (cursorNodeId == -1 || !RemoveNodeGroup(graph, cursorNodeId))
        RemoveFirstNodeGroup(graph);
}

}  // namespace

int RemoveTracedLoop(CLiveNodeGraph& graph, CTracedLoop& loop)
{
    RemoveTracedLoopCounted(graph, loop);
    return RESULT_DONE;
}

int ReleaseTracedElements(CLiveNodeGraph& graph, const NodeLink& nodeLink,
                          const CTraceCursor& cursor)
{
    ReleaseTracedElementsCounted(graph, nodeLink, cursor);
    return RESULT_DONE;
}

int RunOutlinePass(CLiveNodeGraph& graph, const std::function<void(CTracedLoop&)>& onOutline)
{
    CTracedLoop loop;
    LeftmostCurveQueue curves(graph);
    while (!graph.empty()) {
        bool trimmed = false;
        CTraceCursor cursor;
        TraceFromOuterBoundary(graph, curves, loop, TRACE_MODE_OUTLINE, trimmed, cursor);
        const int cursorNodeId = cursor.GetNodeId();
        const size_t nodesBefore = graph.size();
        const size_t removed = loop.empty() ? 0 : RemoveTracedLoopCounted(graph, loop);
        if (onOutline)
            onOutline(loop);
        loop.clear();
        if (removed == 0 && graph.size() >= nodesBefore && !graph.empty())
            ForceProgress(graph, cursorNodeId);
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

int RunOutlinePass(NodeMap& map, const std::function<void(CTracedLoop&)>& onOutline)
{
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    RunOutlinePass(graph, onOutline);
    graph.Commit();
    return RESULT_DONE;
}

int RunFacePass(CLiveNodeGraph& graph, const std::function<void(CTracedLoop&)>& onFace)
{
    CTracedLoop loop;
    LeftmostCurveQueue curves(graph);
    while (!graph.empty()) {
        bool trimmed = false;
        CTraceCursor cursor;
        TraceFromOuterBoundary(graph, curves, loop, TRACE_MODE_FACE, trimmed, cursor);
        NodeLink nodeLink;
        if (trimmed) {
            if (!loop.empty())
                nodeLink = loop.right.begin()->second.GetNodeLink();
        } else if (loop.size() >= 2) {
            cursor = std::next(loop.right.begin())->second;
            nodeLink = cursor.GetNodeLink();
            if (onFace)
                onFace(loop);
        }
        loop.clear();
        const int cursorNodeId = cursor.GetNodeId();
        const size_t nodesBefore = graph.size();
        const size_t removed = ReleaseTracedElementsCounted(graph, nodeLink, cursor);
        if (removed == 0 && graph.size() >= nodesBefore && !graph.empty())
            ForceProgress(graph, cursorNodeId);
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

int RunFacePass(NodeMap& map, const std::function<void(CTracedLoop&)>& onFace)
{
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    RunFacePass(graph, onFace);
    graph.Commit();
    return RESULT_DONE;
}
