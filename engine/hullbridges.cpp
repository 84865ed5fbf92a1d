#include "engine/hullbridges.h"
#include "engine/packedtree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <boost/geometry/index/rtree.hpp>

#include "engine/debugoutput.h"
#include "engine/elementlist.h"
#include "engine/ringindex.h"
#include "engine/segmenttree.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"
#include "shell/releasethread.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

const double kSizeGroupFactor = 1.3;  // hulls whose box areas differ by less share a tree

typedef std::vector<HullPoint> OutlinePoints;

AcGePoint2d ToAcGe(const HullPoint& p)
{
    return AcGePoint2d(bg::get<0>(p), bg::get<1>(p));
}
HullPoint ToHull(const AcGePoint2d& p)
{
    return HullPoint(p.x, p.y);
}

// The outline as a point sequence: the outer ring (first point repeated) or the open polyline.
OutlinePoints& Outline(CMrvConvexHull& hull)
{
    if (hull.m_IsClosed)
        return hull.m_HullPolygon.outer();
    return hull.m_HullPoints;
}
const OutlinePoints& Outline(const CMrvConvexHull& hull)
{
    return Outline(const_cast<CMrvConvexHull&>(hull));
}

HullLinestring OutlineLine(const CMrvConvexHull& hull)
{
    const OutlinePoints& points = Outline(hull);
    HullLinestring line;
    line.assign(points.begin(), points.end());
    return line;
}

// Crossing of segments p0-p1 and q0-q1 strictly inside neither's continuation; parallel
// segments give none.
bool CrossSegments(const HullPoint& p0, const HullPoint& p1, const HullPoint& q0,
                   const HullPoint& q1, double& s, double& t)
{
    double rx = bg::get<0>(p1) - bg::get<0>(p0), ry = bg::get<1>(p1) - bg::get<1>(p0);
    double ux = bg::get<0>(q1) - bg::get<0>(q0), uy = bg::get<1>(q1) - bg::get<1>(q0);
    double denominator = rx * uy - ry * ux;
    if (denominator == 0.0)
        return false;
    double wx = bg::get<0>(q0) - bg::get<0>(p0), wy = bg::get<1>(q0) - bg::get<1>(p0);
    s = (wx * uy - wy * ux) / denominator;
    t = (wx * ry - wy * rx) / denominator;
    return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0;
}

// Inserts, edge by edge, the points of `cuts` (edge index to points ordered along the edge) that
// lie farther than the tolerance from both ends of the edge part they fall into.
int InsertPointsIntoOutline(OutlinePoints& outline,
                            const std::map<std::size_t, std::multimap<double, HullPoint>>& cuts,
                            double tolerance)
{
    if (cuts.empty())
        return 0;
    OutlinePoints rebuilt;
    int inserted = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        rebuilt.push_back(outline[i]);
        auto edge = cuts.find(i);
        if (edge == cuts.end() || i + 1 >= outline.size())
            continue;
        for (const auto& cut : edge->second) {
            double toStart = bg::distance(cut.second, rebuilt.back());
            double toEnd = bg::distance(cut.second, outline[i + 1]);
            if (toStart > tolerance && toEnd > tolerance) {
                rebuilt.push_back(cut.second);
                ++inserted;
            }
        }
    }
    outline.swap(rebuilt);
    return inserted;
}

// The crossings on one edge by edge parameter, the first of equal parameters kept: an edge is
// crossed at a few points, too few to pay for a tree node each.
typedef std::vector<std::pair<double, AcGePoint2d>> EdgePoints;

void AddEdgePoint(EdgePoints& points, double param, const AcGePoint2d& point)
{
    auto at = std::lower_bound(
        points.begin(), points.end(), param,
        [](const std::pair<double, AcGePoint2d>& item, double p) { return item.first < p; });
    if (at != points.end() && !(param < at->first))
        return;
    points.emplace(at, param, point);
}

typedef std::pair<HullBox, std::size_t> HullTreeValue;
typedef bgi::rtree<HullTreeValue, bgi::quadratic<16, 4>> HullTree;
typedef std::list<HullTree> HullTreeList;
typedef std::vector<CMrvConvexHull*> HullHolders;

// Hulls in groups of similar box area, one tree per group; a tree value's number is the hull's
// place in `holders`.
void BuildSizeGroupTrees(HullList& hulls, HullHolders& holders, HullTreeList& trees)
{
    // Each hull's box is measured once, not at every comparison of the sort.
    struct SizedHull {
        CMrvConvexHull* m_Hull;
        HullBox m_Box;
        double m_Area;
    };
    std::vector<SizedHull> sorted;
    sorted.reserve(hulls.size());
    for (CMrvConvexHull* hull : hulls) {
        const HullBox box = HullBoundingBox(*hull);
        const double area = (bg::get<bg::max_corner, 0>(box) - bg::get<bg::min_corner, 0>(box)) *
                            (bg::get<bg::max_corner, 1>(box) - bg::get<bg::min_corner, 1>(box));
        sorted.push_back(SizedHull{hull, box, area});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SizedHull& a, const SizedHull& b) { return a.m_Area < b.m_Area; });
    hulls.clear();
    std::vector<HullTreeValue> group;
    double limit = 0.0;
    for (const SizedHull& sized : sorted) {
        hulls.push_back(sized.m_Hull);
        if (!group.empty() && sized.m_Area > limit) {
            trees.push_back(PackTree<HullTree>(group));
            group.clear();
        }
        if (group.empty())
            limit = kSizeGroupFactor * sized.m_Area;
        holders.push_back(sized.m_Hull);
        group.emplace_back(sized.m_Box, holders.size() - 1);
    }
    if (!group.empty())
        trees.push_back(PackTree<HullTree>(group));
}

CMrvConvexHull* HolderHull(const HullHolders& holders, std::size_t position)
{
    return holders[position];
}

// Joins the parameters to the element's entry; an element of an id not yet in the table gets an
// entry of its own in id order. Ids mostly come in rising order: such an entry goes at the end.
void RecordCrossings(HullSplitTable& splits, ElementList::iterator element,
                     std::list<double>& params)
{
    const int id = (*element)->m_Id;
    if (splits.empty() || (*splits.back().first)->m_Id < id) {
        splits.emplace_back(element, std::move(params));
        return;
    }
    auto entry = std::lower_bound(
        splits.begin(), splits.end(), id,
        [](const HullSplitTable::value_type& item, int key) { return (*item.first)->m_Id < key; });
    if (entry == splits.end() || id < (*entry->first)->m_Id) {
        splits.emplace(entry, element, std::move(params));
        return;
    }
    entry->second.splice(entry->second.end(), params);
}

// The elements whose segments reach into one hull's box, each once, in the order the size-class
// trees first name them. The box is grown by the gap tolerance: the segments of a curve are
// chords that stray from it by less than that, so a box the curve passes through is always
// reached. `m_Seen` marks, per element entry, the last hull that took it.
class HullCandidates {
public:
    explicit HullCandidates(const TraitsDeque& traits) : m_Seen(traits.size(), 0) {}

    // The elements' entries in the traits deque.
    const std::vector<std::size_t>& Find(const MainTreeList& trees, const HullBox& box)
    {
        ++m_Stamp;
        m_Elements.clear();
        const SegmentBox grown(SegmentPoint(bg::get<bg::min_corner, 0>(box) - m_MainFuzz,
                                            bg::get<bg::min_corner, 1>(box) - m_MainFuzz),
                               SegmentPoint(bg::get<bg::max_corner, 0>(box) + m_MainFuzz,
                                            bg::get<bg::max_corner, 1>(box) + m_MainFuzz));
        for (const SegmentTree& tree : trees) {
            m_Found.clear();
            tree.query(bgi::intersects(grown), std::back_inserter(m_Found));
            for (const SegmentEntry& entry : m_Found) {
                if (m_Seen[entry.second] == m_Stamp)
                    continue;
                m_Seen[entry.second] = m_Stamp;
                m_Elements.push_back(entry.second);
            }
        }
        return m_Elements;
    }

private:
    std::vector<unsigned> m_Seen;
    unsigned m_Stamp = 0;
    std::vector<SegmentEntry> m_Found;
    std::vector<std::size_t> m_Elements;
};

// What crossing one outline needs besides the outline and the curve. Kept from one pair to the
// next, its lists grow once: a pass over a large set meets over a hundred thousand edges.
struct HullCrossingWork {
    AcGeCurveCurveInt2d m_Solver;
    EdgePoints m_OnEdge;
};

void CrossOutline(CMrvConvexHull& hull, const CMrvElement& element, std::list<double>& params,
                  HullCrossingWork& work)
{
    if (!hull.m_IsClosed || !element.GetCurve())
        return;
    // A line's own box decides cheaply which edges it cannot meet; the margin is far above the
    // tolerance of the intersection, so no crossing the full test would find is skipped.
    const bool isLine = element.m_Type == ELEMENT_LINE;
    HullBox lineBox;
    if (isLine) {
        const double margin = m_ElementalFuzz + AcGeContext::gTol.equalPoint();
        const AcGeInterval interval = CurveInterval(*element.GetCurve());
        const AcGePoint2d a = element.GetCurve()->evalPoint(interval.lowerBound());
        const AcGePoint2d b = element.GetCurve()->evalPoint(interval.upperBound());
        lineBox = HullBox(HullPoint(std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin),
                          HullPoint(std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin));
    }
    OutlinePoints& ring = hull.m_HullPolygon.outer();
    EdgePoints& onEdge = work.m_OnEdge;
    AcGeCurveCurveInt2d& crossing = work.m_Solver;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        AcGePoint2d start = ToAcGe(ring[i]);
        AcGePoint2d end = ToAcGe(ring[i + 1]);
        if (start.isEqualTo(end, AcGeTol()))
            continue;
        if (isLine && (std::max(start.x, end.x) < bg::get<bg::min_corner, 0>(lineBox) ||
                       std::min(start.x, end.x) > bg::get<bg::max_corner, 0>(lineBox) ||
                       std::max(start.y, end.y) < bg::get<bg::min_corner, 1>(lineBox) ||
                       std::min(start.y, end.y) > bg::get<bg::max_corner, 1>(lineBox)))
            continue;
        AcGeLineSeg2d edge(start, end);
        crossing.set(edge, *element.GetCurve(), AcGeContext::gTol);
        onEdge.clear();
        for (int n = 0; n < crossing.numIntPoints(); ++n) {
            double edgeParam = 0.0, curveParam = 0.0;
            crossing.getIntParams(n, edgeParam, curveParam);
            params.push_back(curveParam);
            AddEdgePoint(onEdge, edgeParam, crossing.intPointAt(n));
        }
        for (const auto& entry : onEdge) {
            AcGePoint2d from = ToAcGe(ring[i]);
            if (entry.second.distanceTo(from) > m_ElementalFuzz &&
                entry.second.distanceTo(end) > m_ElementalFuzz) {
                ring.insert(ring.begin() + i + 1, ToHull(entry.second));
                ++i;
            }
        }
    }
}

// Curves crossing closed outlines: parameters into the split table, points into the outlines.
// The curves are found through the size-class trees of the working list.
void CollectCurveCrossings(HullTreeList& trees, const HullHolders& holders, ElementList& working,
                           HullSplitTable& splits)
{
    ElementList side;
    ElementListGuard sideGuard(side);
    short pointType = ELEMENT_POINT;
    short circleType = ELEMENT_CIRCLE;
    MoveElementsOfType(working, &pointType, side);
    MoveElementsOfType(working, &circleType, side);
    if (!working.empty()) {
        // A cancel leaves the trees, the traits and the gathered crossings to the release
        // thread: freeing them here would hold up the answer by a tenth of a second.
        MainTreeList elementTrees;
        const ReleaseOnCancel<MainTreeList> treesOnCancel(elementTrees);
        TraitsDeque traits;
        const ReleaseOnCancel<TraitsDeque> traitsOnCancel(traits);
        BuildTreeList(working, elementTrees, traits);
        HullCandidates candidates(traits);
        // Each element's crossings gather beside its traits entry, in the order the hulls
        // give them, and enter the split table once per element afterwards: the table's
        // lookups compare through the elements, far apart in memory.
        std::vector<std::list<double>> crossings(traits.size());
        HullCrossingWork work;
        const ReleaseOnCancel<std::vector<std::list<double>>> crossingsOnCancel(crossings);
        for (HullTree& tree : trees) {
            for (const HullTreeValue& value : tree) {
                CMrvConvexHull* hull = HolderHull(holders, value.second);
                if (!hull->m_IsClosed)
                    continue;
                for (std::size_t entry : candidates.Find(elementTrees, value.first))
                    CrossOutline(*hull, **boost::get<0>(traits[entry]), crossings[entry], work);
                ThrowIfCancelled();
            }
        }
        // Entered in id order, each new element goes behind the table's last one without a
        // search; an id met before still joins its entry.
        std::vector<std::pair<int, std::size_t>> byId;
        for (std::size_t entry = 0; entry < crossings.size(); ++entry) {
            if (!crossings[entry].empty())
                byId.emplace_back((*boost::get<0>(traits[entry]))->m_Id, entry);
        }
        std::stable_sort(byId.begin(), byId.end(),
                         [](const std::pair<int, std::size_t>& a,
                            const std::pair<int, std::size_t>& b) { return a.first < b.first; });
        splits.reserve(splits.size() + byId.size());
        for (const auto& item : byId) {
            RecordCrossings(splits, boost::get<0>(traits[item.second]), crossings[item.second]);
            ThrowIfCancelled();
        }
    }
    working.splice(working.end(), side);
}

void CollectBridges(HullTreeList& trees, const HullHolders& holders, ElementList& bridges)
{
    double reach = m_MainFuzz + m_ElementalFuzz;
    std::vector<HullTreeValue> found;
    std::deque<AcGePoint2d> nearest;
    while (!trees.empty()) {
        HullTree& first = trees.front();
        while (!first.empty()) {
            HullTreeValue value = *first.begin();
            CMrvConvexHull* h1 = HolderHull(holders, value.second);
            HullBox grown(HullPoint(bg::get<bg::min_corner, 0>(value.first) - reach,
                                    bg::get<bg::min_corner, 1>(value.first) - reach),
                          HullPoint(bg::get<bg::max_corner, 0>(value.first) + reach,
                                    bg::get<bg::max_corner, 1>(value.first) + reach));
            found.clear();
            for (HullTree& tree : trees)
                tree.query(bgi::intersects(grown), std::back_inserter(found));
            std::size_t own = 0;
            for (const HullTreeValue& candidate : found) {
                if (HolderHull(holders, candidate.second) == h1)
                    own += first.remove(candidate);
            }
            if (own > 1)
                WriteDebugOutput(L"\nErased Deque: <%d>", static_cast<int>(own));
            ThrowIfCancelled();
            for (const HullTreeValue& candidate : found) {
                CMrvConvexHull* h2 = HolderHull(holders, candidate.second);
                if (h2 == h1)
                    continue;
                if (HullsTouch(*h1, *h2)) {
                    InsertOutlineCrossings(*h1, *h2);
                    continue;
                }
                MatchNearestHullPoints(*h1, *h2, nearest);
                if (nearest.size() == 2 && nearest[0].distanceTo(nearest[1]) < reach)
                    bridges.push_back(
                        new CMrvElement(std::vector<AcGePoint2d>{nearest[0], nearest[1]}));
            }
        }
        trees.pop_front();
    }
}

struct BridgeItem {
    AcGeVector2d m_Direction;
    ElementList::iterator m_Line;
    char m_Visited = 0;
};

bool CompareByAngle(double a, double b)
{
    return a < b;
}

// Of several bridge lines that leave one point in the same direction only the shortest stays.
void FilterBridges(ElementList& bridges)
{
    if (bridges.size() < 2)
        return;
    std::vector<BridgeItem> items;
    RingRecordVector records;
    for (auto line = bridges.begin(); line != bridges.end(); ++line) {
        std::deque<AcGePoint2d> ends;
        (*line)->GetEndPoints(ends);
        if (ends.size() < 2)
            continue;
        for (int side = 0; side < 2; ++side) {
            const AcGePoint2d& from = ends[side];
            const AcGePoint2d& to = ends[1 - side];
            items.push_back(BridgeItem{to - from, line, 0});
            RingRecord record;
            record.x = from.x;
            record.y = from.y;
            record.payload = items.size() - 1;
            records.push_back(record);
        }
    }
    std::set<ElementList::iterator, CompareElementPositionsById> removal;
    {
        CRingIndex index(records);
        RingRecordVector query(1);
        RingRecordDeque found;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].m_Visited)
                continue;
            query[0] = records[i];
            index.SetQueryPoints(&query);
            index.QueryAll(found, m_ElementalFuzz);
            std::vector<std::size_t> near;
            for (RingRecord* record : found)
                near.push_back(record->payload);
            if (near.size() >= 2) {
                std::multimap<double, std::size_t, decltype(&CompareByAngle)> byAngle(
                    &CompareByAngle);
                for (std::size_t n : near) {
                    double angle = items[n].m_Direction.angle();
                    if (angle >= 6.283185307179586)
                        angle = 0.0;
                    byAngle.emplace(angle, n);
                }
                while (byAngle.size() >= 2) {
                    auto front = byAngle.begin();
                    auto second = std::next(front);
                    const AcGeVector2d& direction = items[front->second].m_Direction;
                    if (!direction.isCodirectionalTo(items[second->second].m_Direction,
                                                     AcGeContext::gTol)) {
                        byAngle.erase(front);
                        continue;
                    }
                    std::multimap<double, ElementList::iterator> byLength;
                    auto member = front;
                    while (member != byAngle.end() &&
                           direction.isCodirectionalTo(items[member->second].m_Direction,
                                                       AcGeContext::gTol)) {
                        ElementList::iterator line = items[member->second].m_Line;
                        byLength.emplace((*line)->GetLength(), line);
                        member = byAngle.erase(member);
                    }
                    for (auto run = std::next(byLength.begin()); run != byLength.end(); ++run)
                        removal.insert(run->second);
                }
            }
            for (std::size_t n : near)
                items[n].m_Visited = 1;
            items[i].m_Visited = 1;
        }
    }
    for (ElementList::iterator line : removal) {
        delete *line;
        bridges.erase(line);
    }
}

}  // namespace

int IntersectHullWithCurve(CMrvConvexHull& hull, const CMrvElement& element,
                           std::list<double>& params)
{
    HullCrossingWork work;
    CrossOutline(hull, element, params, work);
    return RESULT_DONE;
}

bool HullsTouch(const CMrvConvexHull& a, const CMrvConvexHull& b)
{
    if (a.m_IsClosed && b.m_IsClosed)
        return bg::intersects(a.m_HullPolygon, b.m_HullPolygon);
    if (a.m_IsClosed)
        return bg::intersects(b.m_HullPoints, a.m_HullPolygon);
    if (b.m_IsClosed)
        return bg::intersects(a.m_HullPoints, b.m_HullPolygon);
    return bg::intersects(a.m_HullPoints, b.m_HullPoints);
}

int InsertOutlineCrossings(CMrvConvexHull& a, CMrvConvexHull& b)
{
    OutlinePoints& first = Outline(a);
    OutlinePoints& second = Outline(b);
    std::map<std::size_t, std::multimap<double, HullPoint>> cutsA, cutsB;
    for (std::size_t i = 0; i + 1 < first.size(); ++i) {
        for (std::size_t j = 0; j + 1 < second.size(); ++j) {
            double s = 0.0, t = 0.0;
            if (!CrossSegments(first[i], first[i + 1], second[j], second[j + 1], s, t))
                continue;
            HullPoint point(
                bg::get<0>(first[i]) + s * (bg::get<0>(first[i + 1]) - bg::get<0>(first[i])),
                bg::get<1>(first[i]) + s * (bg::get<1>(first[i + 1]) - bg::get<1>(first[i])));
            cutsA[i].emplace(s, point);
            cutsB[j].emplace(t, point);
        }
    }
    return InsertPointsIntoOutline(first, cutsA, m_ElementalFuzz) +
           InsertPointsIntoOutline(second, cutsB, m_ElementalFuzz);
}

int MatchNearestHullPoints(const CMrvConvexHull& a, const CMrvConvexHull& b,
                           std::deque<AcGePoint2d>& points)
{
    typedef std::pair<HullPoint, std::size_t> PointValue;
    typedef bgi::rtree<PointValue, bgi::rstar<16, 4, 4, 32>> PointTree;
    points.clear();
    const OutlinePoints& outlineA = Outline(a);
    const OutlinePoints& outlineB = Outline(b);
    if (outlineA.empty() || outlineB.empty())
        return RESULT_DONE;

    std::vector<PointValue> values;
    for (std::size_t i = 0; i < outlineB.size(); ++i)
        values.emplace_back(outlineB[i], i);
    PointTree treeB(values.begin(), values.end());
    HullLinestring lineA = OutlineLine(a);
    HullPoint nearestB = outlineB.front();
    if (lineA.size() < 2) {
        std::vector<PointValue> result;
        treeB.query(bgi::nearest(lineA.front(), 1), std::back_inserter(result));
        nearestB = result.front().first;
    } else {
        double best = -1.0;
        for (const HullPoint& p : outlineB) {
            double distance = bg::comparable_distance(p, lineA);
            if (best < 0.0 || distance < best) {
                best = distance;
                nearestB = p;
            }
        }
    }

    values.clear();
    for (std::size_t i = 0; i < outlineA.size(); ++i)
        values.emplace_back(outlineA[i], i);
    PointTree treeA(values.begin(), values.end());
    std::vector<PointValue> result;
    treeA.query(bgi::nearest(nearestB, 1), std::back_inserter(result));
    points.push_back(ToAcGe(nearestB));
    points.push_back(ToAcGe(result.front().first));
    return RESULT_DONE;
}

int ProcessHulls(HullList& hulls, ElementList& working, ElementList& output, HullSplitTable& splits)
{
    if (hulls.empty())
        return RESULT_EMPTY;
    HullHolders holders;
    holders.reserve(hulls.size());
    HullTreeList trees;
    BuildSizeGroupTrees(hulls, holders, trees);
    CollectCurveCrossings(trees, holders, working, splits);

    ElementList bridges;
    ElementListGuard bridgeGuard(bridges);
    CollectBridges(trees, holders, bridges);
    FilterBridges(bridges);
    output.splice(output.end(), bridges);
    return RESULT_DONE;
}
