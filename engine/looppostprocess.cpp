#include "engine/looppostprocess.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <deque>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/expand.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "engine/looptrace.h"
#include "engine/tolerances.h"
#include "shell/guard.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// (inside point, position in the list's order) of one area object.
typedef std::pair<LoopPoint, size_t> CentroidValue;
typedef bgi::rtree<CentroidValue, bgi::rstar<16, 4, 4, 32>> CentroidIndex;

// The point where the first node's first end lies; false for a graph without ends there.
bool FirstNodePoint(const CLiveNodeGraph& graph, AcGePoint2d& point)
{
    const CMrvBoundaryNode* entry = graph.empty() ? nullptr : graph.FirstEntry(graph.First());
    if (entry == nullptr)
        return false;
    const AcGePoint3d p = entry->GetElementEndPoint(entry->NearEnd());
    point = AcGePoint2d(p.x, p.y);
    return true;
}

bool IsStrictlyInsideLoop(const CMrvClosedLoop& loop, const LoopPoint& point)
{
    return !loop.m_Polygon.outer().empty() && bg::covered_by(point, loop.m_Envelope) &&
           bg::within(point, loop.m_Polygon);
}

// Removes the first node's group while its node's point is inside an outline as `inside` tells.
template <typename Inside>
void RemoveFirstNodesWhileInside(CLiveNodeGraph& graph, Inside inside)
{
    AcGePoint2d point;
    // The first outline of a plan holds nearly every node of the graph: this loop can take
    // the whole graph apart in one call.
    while (FirstNodePoint(graph, point)) {
        if (!inside(LoopPoint(point.x, point.y)) || !RemoveFirstNodeGroup(graph))
            return;
        ThrowIfCancelled();
    }
}

// The island outlines traced so far as point rings, indexed by their boxes so that the test of
// a node does not walk every ring of a container with many islands.
class TracedRings {
public:
    void Add(TmpPointMap&& ring)
    {
        if (ring.empty())
            return;
        LoopBox box(LoopPoint(ring.begin()->second.x, ring.begin()->second.y),
                    LoopPoint(ring.begin()->second.x, ring.begin()->second.y));
        for (const auto& item : ring)
            bg::expand(box, LoopPoint(item.second.x, item.second.y));
        m_Rings.push_back(std::move(ring));
        m_Index.insert(std::make_pair(box, m_Rings.size() - 1));
    }

    // Even-odd containment in any ring whose box holds the point.
    bool Holds(const LoopPoint& point) const
    {
        std::vector<RingBoxValue> candidates;
        m_Index.query(bgi::intersects(point), std::back_inserter(candidates));
        const AcGePoint2d at(point.x(), point.y());
        return std::any_of(candidates.begin(), candidates.end(),
                           [&](const RingBoxValue& candidate) {
                               return IsPointInRing(m_Rings[candidate.second], at);
                           });
    }

private:
    typedef std::pair<LoopBox, size_t> RingBoxValue;
    std::deque<TmpPointMap> m_Rings;
    bgi::rtree<RingBoxValue, bgi::quadratic<16, 4>> m_Index;
};

// Removes the first node's group while its node lies inside one of the rings.
void RemoveNodesInsideRings(CLiveNodeGraph& graph, const TracedRings& rings)
{
    RemoveFirstNodesWhileInside(graph, [&](const LoopPoint& point) { return rings.Holds(point); });
}

// The closed outline of one traced island group as vertices with bulges (the hole outline),
// and, unless `ring` is null, as points (for the containment of what is left).
void OutlineOfTracedGroup(CTracedLoop& traced, TmpPointMap* ring, VertexList& outline)
{
    if (traced.size() >= 2) {
        if (ring != nullptr)
            CMrvClosedLoop::BuildPointRings(traced, *ring);
        CMrvClosedLoop::BuildVertexBulges(traced, outline);
    } else if (traced.size() == 1) {
        const CMrvElement* element = traced.right.begin()->second.GetElement();
        if (ring != nullptr) {
            CMrvElement::CirclePointMap circle;
            SampleCirclePoints(*element, circle);
            int key = 0;
            for (const auto& item : circle)
                ring->emplace_back(key++,
                                   AcGePoint3d(item.second.first.x, item.second.first.y, 0.0));
        }
        element->GetClosedOutline(outline);
    }
}

// One hole outline per connected group of the island elements: the group's outer outline.
// What lies inside an outline already traced gives none of its own.
void TraceIslandGroupOutlines(ElementList& islandElements, std::vector<VertexList>& outlines)
{
    NodeMap map;
    TracedRings rings;
    GuardStep(L"TraceIslandGroupOutlines", [&] {
        BuildNodeMap(map, islandElements);
        CLiveNodeGraph graph(map, TakenNodes::Erased);
        RunOutlinePass(graph, [&](CTracedLoop& traced) {
            // A ring only serves to take out the nodes left inside it, and the pass ends once
            // the graph is empty: the last outline, mostly the only one, needs none (its arcs
            // would be divided finely for nothing).
            const bool ringNeeded = !graph.empty();
            TmpPointMap ring;
            VertexList outline;
            OutlineOfTracedGroup(traced, ringNeeded ? &ring : nullptr, outline);
            if (ringNeeded)
                rings.Add(std::move(ring));
            if (!outline.empty())
                outlines.push_back(std::move(outline));
            traced.clear();
            RemoveNodesInsideRings(graph, rings);
        });
    });
}

// The island elements of one area object, each once, ordered by id: the elements of its
// traced islands. Its closed-element islands are returned apart.
void CollectIslandElements(const CMrvClosedLoop& loop, ElementList& traced,
                           std::vector<const CMrvElement*>& closed)
{
    for (const ClosedLoopList::iterator& island : loop.m_Islands) {
        if (island->m_Element != nullptr) {
            closed.push_back(island->m_Element);
        } else {
            for (const auto& item : island->m_TracedLoop.right)
                if (item.second.HasElement())
                    traced.push_back(item.second.GetElement());
        }
        ThrowIfCancelled();
    }
    if (traced.size() > 1) {
        traced.sort([](const CMrvElement* a, const CMrvElement* b) { return a->m_Id < b->m_Id; });
        traced.unique(
            [](const CMrvElement* a, const CMrvElement* b) { return a->m_Id == b->m_Id; });
    }
}

}  // namespace

class OutlineIndex::BoxTree {
public:
    // One indexed outline, and its edge columns once it is asked about again: the outline of
    // a whole plan is asked about at nearly every outline the pass traces after it.
    struct Outline {
        const CMrvClosedLoop* loop;
        unsigned questions;
        std::unique_ptr<RingEdgeColumns> columns;
    };
    typedef std::pair<LoopBox, size_t> Value;  // position in m_Outlines

    // Below this many points reading the ring costs about what its columns would save.
    static const size_t kColumnRingSize = 32;

    bgi::rtree<Value, bgi::quadratic<16, 4>> m_Tree;
    std::vector<Outline> m_Outlines;
    std::vector<Value> m_Hits;

    // IsStrictlyInsideLoop, through the outline's columns from its second question on.
    bool HoldsStrictly(Outline& outline, const LoopPoint& point)
    {
        const CMrvClosedLoop& loop = *outline.loop;
        const LoopRing& outer = loop.m_Polygon.outer();
        if (outer.empty() || !bg::covered_by(point, loop.m_Envelope))
            return false;
        if (!outline.columns) {
            if (outer.size() < kColumnRingSize || !loop.m_Polygon.inners().empty() ||
                ++outline.questions < 2)
                return bg::within(point, loop.m_Polygon);
            outline.columns.reset(new RingEdgeColumns(outer));
        }
        return outline.columns->Locate(point) == 1;
    }
};

OutlineIndex::OutlineIndex(const ClosedLoopList& loops)
    : m_Loops(loops), m_LastIndexed(loops.end()), m_Tree(new BoxTree)
{}

OutlineIndex::~OutlineIndex() = default;

void OutlineIndex::IndexAppendedLoops()
{
    if (m_Loops.size() < m_IndexedCount) {
        m_Tree->m_Tree.clear();
        m_Tree->m_Outlines.clear();
        m_IndexedCount = 0;
    }
    ClosedLoopList::const_iterator next =
        m_IndexedCount == 0 ? m_Loops.begin() : std::next(m_LastIndexed);
    for (; next != m_Loops.end(); ++next) {
        if (!next->m_Polygon.outer().empty()) {
            m_Tree->m_Tree.insert(BoxTree::Value(next->m_Envelope, m_Tree->m_Outlines.size()));
            m_Tree->m_Outlines.push_back(BoxTree::Outline{&*next, 0, nullptr});
        }
        m_LastIndexed = next;
        ++m_IndexedCount;
    }
}

bool OutlineIndex::HoldsStrictly(const LoopPoint& point)
{
    IndexAppendedLoops();
    std::vector<BoxTree::Value>& hits = m_Tree->m_Hits;
    hits.clear();
    m_Tree->m_Tree.query(bgi::intersects(point), std::back_inserter(hits));
    return std::any_of(hits.begin(), hits.end(), [&](const BoxTree::Value& hit) {
        return m_Tree->HoldsStrictly(m_Tree->m_Outlines[hit.second], point);
    });
}

int RemoveNodesInsideLoops(NodeMap& map, const ClosedLoopList& loops)
{
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    RemoveFirstNodesWhileInside(graph, [&](const LoopPoint& p) {
        return std::any_of(loops.begin(), loops.end(), [&](const CMrvClosedLoop& loop) {
            return IsStrictlyInsideLoop(loop, p);
        });
    });
    graph.Commit();
    return RESULT_DONE;
}

int RemoveNodesInsideLoops(CLiveNodeGraph& graph, OutlineIndex& outlines)
{
    RemoveFirstNodesWhileInside(graph,
                                [&](const LoopPoint& p) { return outlines.HoldsStrictly(p); });
    return RESULT_DONE;
}

int RemoveNodesInsideLoops(NodeMap& map, OutlineIndex& outlines)
{
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    RemoveNodesInsideLoops(graph, outlines);
    graph.Commit();
    return RESULT_DONE;
}

namespace {

// The width of the rectangle with the outline's area and perimeter: a strip's width, a
// square's side; an outline more compact than a square (a circle) counts as that square. An
// outline without a measured perimeter has no known width.
double OutlineWidth(const CMrvClosedLoop& loop)
{
    const double halfPerimeter = 0.5 * loop.m_Perimeter;
    if (!(halfPerimeter > 0.0))
        return std::numeric_limits<double>::infinity();
    const double discriminant = halfPerimeter * halfPerimeter - 4.0 * std::fabs(loop.m_Area);
    return discriminant > 0.0 ? 0.5 * (halfPerimeter - std::sqrt(discriminant))
                              : 0.5 * halfPerimeter;
}

}  // namespace

bool IsGapClosingArtefact(const CMrvClosedLoop& loop, double netArea)
{
    const double gap = m_MainFuzz;
    if (!(gap > 0.0))
        return false;
    // A face no wider than the gap tolerance lies between two copies of a wall whose ends gap
    // closing joins into one.
    if (OutlineWidth(loop) <= gap)
        return true;
    if (!(netArea < gap * gap))
        return false;
    const LoopBox& box = loop.m_Envelope;
    const double reach = 2.0 * gap + m_ElementalFuzz;
    return box.max_corner().x() - box.min_corner().x() <= reach &&
           box.max_corner().y() - box.min_corner().y() <= reach;
}

int RemoveSmallLoops(ClosedLoopList& loops, const double& minimum)
{
    EraseLoopsIf(loops, [&](CMrvClosedLoop& loop) {
        ThrowIfCancelled();
        const double net = loop.GetArea();
        if (net < minimum || IsGapClosingArtefact(loop, net))
            return true;
        loop.ResetCachedMeasures();
        return false;
    });
    return RESULT_DONE;
}

int FindIslands(ClosedLoopList& loops)
{
    if (loops.empty())
        return RESULT_EMPTY;
    if (loops.size() > 1)
        loops.sort(
            [](const CMrvClosedLoop& a, const CMrvClosedLoop& b) { return a.m_Area < b.m_Area; });

    std::vector<ClosedLoopList::iterator> order;
    std::vector<CentroidValue> values;
    order.reserve(loops.size());
    values.reserve(loops.size());
    for (ClosedLoopList::iterator it = loops.begin(); it != loops.end(); ++it) {
        it->m_Islands.clear();
        values.emplace_back(it->m_Centroid, order.size());
        order.push_back(it);
        ThrowIfCancelled();
    }
    CentroidIndex index(values.begin(), values.end());

    std::vector<CentroidValue> hits;
    for (size_t l = 0; l < order.size() && !index.empty(); ++l) {
        CMrvClosedLoop& container = *order[l];
        hits.clear();
        index.query(bgi::covered_by(container.m_Envelope), std::back_inserter(hits));
        // Islands in list order, whatever order the index reports them in.
        std::sort(hits.begin(), hits.end(), [](const CentroidValue& a, const CentroidValue& b) {
            return a.second < b.second;
        });
        std::vector<CentroidValue> islands;
        for (const CentroidValue& hit : hits) {
            CMrvClosedLoop& candidate = *order[hit.second];
            if (hit.second == l || !(container.m_Area > candidate.m_Area))
                continue;
            if (!IsStrictlyInsideLoop(container, candidate.m_Centroid))
                continue;
            container.m_Islands.push_back(order[hit.second]);
            candidate.m_RemovalMark = 1;
            islands.push_back(hit);
        }
        if (!islands.empty()) {
            container.ResetCachedMeasures();
            index.remove(islands.begin(), islands.end());
        }
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

int ProcessLoopIslands(CMrvClosedLoop& loop)
{
    ElementList traced;  // the islands' elements; owned by the run's element lists
    std::vector<const CMrvElement*> closed;
    CollectIslandElements(loop, traced, closed);
    // The outlines follow the islands as they are now; a second call does not add them twice.
    loop.m_IslandOutlines.clear();
    for (const CMrvElement* element : closed) {
        VertexList outline;
        element->GetClosedOutline(outline);
        if (!outline.empty())
            loop.m_IslandOutlines.push_back(std::move(outline));
    }
    if (!traced.empty())
        TraceIslandGroupOutlines(traced, loop.m_IslandOutlines);
    if (!loop.m_Islands.empty())
        loop.RefreshInsidePoint();
    loop.ResetCachedMeasures();
    return RESULT_DONE;
}

int ClearLoopIslands(ClosedLoopList& loops)
{
    for (CMrvClosedLoop& loop : loops) {
        loop.m_Islands.clear();
        loop.m_IslandOutlines.clear();
        loop.ResetCachedMeasures();
    }
    return RESULT_DONE;
}

size_t EraseLoopsIf(ClosedLoopList& loops, const std::function<bool(CMrvClosedLoop&)>& erase)
{
    // The erased objects' addresses, sorted once and searched, rather than a tree node each.
    std::vector<const CMrvClosedLoop*> erased;
    for (CMrvClosedLoop& loop : loops)
        if (erase(loop))
            erased.push_back(&loop);
    if (erased.empty())
        return 0;
    std::sort(erased.begin(), erased.end());
    const auto isErased = [&erased](const CMrvClosedLoop& loop) {
        return std::binary_search(erased.begin(), erased.end(), &loop);
    };
    for (CMrvClosedLoop& loop : loops) {
        if (isErased(loop))
            continue;
        const size_t before = loop.m_Islands.size();
        loop.m_Islands.erase(std::remove_if(loop.m_Islands.begin(), loop.m_Islands.end(),
                                            [&](const ClosedLoopList::iterator& island) {
                                                return isErased(*island);
                                            }),
                             loop.m_Islands.end());
        if (loop.m_Islands.size() != before)
            loop.ResetCachedMeasures();
    }
    for (ClosedLoopList::iterator it = loops.begin(); it != loops.end();) {
        if (isErased(*it))
            it = loops.erase(it);
        else
            ++it;
    }
    return erased.size();
}

void CopyClosedLoopList(const ClosedLoopList& source, ClosedLoopList& target)
{
    ClosedLoopList copies;
    std::map<const CMrvClosedLoop*, ClosedLoopList::iterator> copyOf;
    for (const CMrvClosedLoop& loop : source) {
        copies.push_back(loop);
        copyOf.emplace(&loop, std::prev(copies.end()));
    }
    for (const auto& item : copyOf) {
        for (const ClosedLoopList::iterator& island : item.first->m_Islands) {
            const auto copied = copyOf.find(&*island);
            item.second->m_Islands.push_back(copied != copyOf.end() ? copied->second : island);
        }
    }
    target.splice(target.end(), copies);
}

int PostProcessAreas(ClosedLoopList& loops, bool islandDetection)
{
    if (loops.empty())
        return RESULT_EMPTY;
    RemoveSmallLoops(loops, kMinimumNetArea);
    if (FindIslands(loops) != RESULT_DONE)
        return RESULT_EMPTY;
    if (islandDetection) {
        for (CMrvClosedLoop& loop : loops) {
            ProcessLoopIslands(loop);
            ThrowIfCancelled();
        }
    } else {
        ClearLoopIslands(loops);
        EraseLoopsIf(loops, [](CMrvClosedLoop& loop) { return loop.IsRemovalMarked(); });
    }
    return RESULT_DONE;
}
