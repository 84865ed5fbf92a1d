#include "engine/maintreelist.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

#include "engine/cleaningstages.h"
#include "engine/elementlist.h"
#include "engine/elementsplit.h"
#include "engine/flatsegmenttree.h"
#include "engine/ringindex.h"
#include "engine/segmenttree.h"
#include "engine/tolerances.h"
#include "shell/messageboxes.h"
#include "shell/guard.h"
#include "shell/releasethread.h"

namespace {

// The bisection halves a parameter bracket; this many halvings take any bracket a double can
// hold below any distance, so a curve that never comes closer cannot keep it running.
const int kMaxBisections = 64;
const double kHalfPi = 1.5707963267948966;
const std::size_t kFirstSplitRoom = 8;

// What the passes ask of every indexed element, by its index in the traits: its id, which
// orders the candidates, and for the pair search whether it is closed and its ends (none for a
// closed element). Read once per element: a query meets most elements many times over, and each
// reading followed the element's list entry, the element and its curve.
struct IndexedElement {
    ElementList::iterator m_Position;
    int m_Id;
    bool m_Closed;
    ElementEnds m_Ends;
};
typedef std::vector<IndexedElement> IndexedElements;

void DescribeElements(const TraitsDeque& traits, IndexedElements& indexed)
{
    indexed.reserve(traits.size());
    for (const TraitsEntry& entry : traits) {
        const ElementList::iterator position = boost::get<0>(entry);
        const CMrvElement& element = **position;
        IndexedElement described{position, element.m_Id, element.IsElementClosed(), {}};
        if (described.m_Closed || element.GetEndPoints(described.m_Ends) != RESULT_DONE)
            described.m_Ends.m_Count = 0;
        indexed.push_back(described);
        ThrowIfCancelled();
    }
}

// Candidate elements of one query, in ascending id order, each once. Gathered unordered and
// sorted once the queries are done; the buffer is kept from one element to the next, so the
// pass allocates nothing per element.
class CandidateMap {
public:
    typedef std::pair<int, const IndexedElement*> Entry;

    void emplace(const IndexedElement& element) { m_Entries.emplace_back(element.m_Id, &element); }
    void clear() { m_Entries.clear(); }
    // Ascending id order, each id once; call after the last emplace.
    void Finish()
    {
        std::sort(m_Entries.begin(), m_Entries.end(),
                  [](const Entry& a, const Entry& b) { return a.first < b.first; });
        m_Entries.erase(
            std::unique(m_Entries.begin(), m_Entries.end(),
                        [](const Entry& a, const Entry& b) { return a.first == b.first; }),
            m_Entries.end());
    }
    std::vector<Entry>::iterator begin() { return m_Entries.begin(); }
    std::vector<Entry>::iterator end() { return m_Entries.end(); }

private:
    std::vector<Entry> m_Entries;
};

SegmentQueryBox BoxAround(const AcGePoint2d& p, double margin)
{
    return SegmentQueryBox{SegmentPoint(p.x - margin, p.y - margin),
                           SegmentPoint(p.x + margin, p.y + margin)};
}

// `found` is a buffer kept from one query to the next: a query per crossing, each growing a
// fresh vector of its own, cost several heap blocks each.
void QueryCandidates(const FlatTreeList& trees, const IndexedElements& indexed,
                     const SegmentQueryBox& box, std::vector<SegmentEntry>& found,
                     CandidateMap& candidates)
{
    for (const FlatSegmentTree& tree : trees) {
        found.clear();
        tree.Query(box, found);
        for (const SegmentEntry& entry : found)
            candidates.emplace(indexed[entry.second]);
    }
    candidates.Finish();
}

// Whether a line cannot come within the gap tolerance of `point`: its box, the box of its ends,
// holds every point of the line, so a point well outside that box is farther than the tolerance.
// The margin is twice the tolerance and a share of the coordinates, beyond any rounding of the
// closest point. Nearly half the end points handed to SplitNear are that far away, and the box
// is read without touching the curve.
bool LineOutOfReach(const CMrvElement& element, const AcGePoint2d& point)
{
    if (element.m_Type != ELEMENT_LINE || element.m_Extents.IsEmpty())
        return false;
    const ElementExtents& box = element.m_Extents;
    const double margin = 2.0 * m_MainFuzz + 1e-9 * (std::fabs(point.x) + std::fabs(point.y));
    return point.x < box.m_Min.x - margin || point.x > box.m_Max.x + margin ||
           point.y < box.m_Min.y - margin || point.y > box.m_Max.y + margin;
}

// NearCutParam for a segment of its own (no source link): the curve's closest point and the
// parameter of that point on the curve, by the very arithmetic of the segment's own calls, but
// with one look at its interval instead of an interval and a virtual call per step. A large plan
// asks this of lines millions of times.
bool SegmentCutParam(const AcGeLineSeg2d& line, const AcGePoint2d& point, double& param)
{
    AcGeInterval interval;
    line.getInterval(interval);
    const auto paramOf = [&](const AcGePoint2d& p) {
        double t = line.carrierParamOf(p);
        if (interval.isBoundedBelow())
            t = std::max(t, interval.lowerBound());
        if (interval.isBoundedAbove())
            t = std::min(t, interval.upperBound());
        return t;
    };
    const double first = paramOf(point);
    const AcGePoint2d closest = line.pointAt(first);
    if (!(closest.distanceTo(point) < m_MainFuzz))
        return false;
    const double t = paramOf(closest);
    // The same parameter gives the same point: no distance to measure. Often so at the ends.
    const double gap = t == first ? 0.0 : line.pointAt(t).distanceTo(closest);
    if (gap > g_EngineTolerance.equalPoint())
        return false;
    param = t;
    return true;
}

// Elements of a dense plan gather about eight cut parameters, one at a time: room for them is
// taken at the first, where growing the block step by step moved it six times or more.
void AddSplitParam(CMrvElement& element, double param)
{
    boost::container::flat_set<double>& params = element.m_SplitParams;
    if (params.capacity() == 0)
        params.reserve(kFirstSplitRoom);
    params.insert(param);
}

// Splits `element` where `point` comes closer than the gap tolerance.
void SplitNear(CMrvElement& element, const AcGePoint2d& point)
{
    if (LineOutOfReach(element, point))
        return;
    double param = 0.0;
    if (NearCutParam(element, point, param))
        AddSplitParam(element, param);
}

void MarkPointElements(const ElementList& points, const FlatTreeList& trees,
                       const IndexedElements& indexed)
{
    CandidateMap candidates;
    std::vector<SegmentEntry> found;
    for (const CMrvElement* pointElement : points) {
        if (pointElement->m_Point) {
            const AcGePoint2d p = *pointElement->m_Point;
            QueryCandidates(trees, indexed, BoxAround(p, m_MainFuzz), found, candidates);
            for (auto& candidate : candidates)
                SplitNear(**candidate.second->m_Position, p);
        }
        candidates.clear();
        ThrowIfCancelled();
    }
}

void ExaminePair(const IndexedElement& examined, const IndexedElement& other,
                 IntersectionList& intersections)
{
    CMrvElement& v = **examined.m_Position;
    CMrvElement& a = **other.m_Position;
    // Kept from one pair to the next: a list made per pair took a heap node per parameter.
    thread_local std::vector<double> ownParams, otherParams;
    ownParams.clear();
    otherParams.clear();
    // Most pairs of lines that meet lie along each other, and all the search finds for them are
    // contacts at ends, no inner parameters: only a closed element, which takes any parameter
    // and whose misses are looked at below, needs the search then.
    const bool along = !examined.m_Closed && !other.m_Closed && v.LiesAlongSegment(a);
    const bool crossing = !along && v.GetIntersectionParams(a, ownParams, otherParams);
    if (crossing && ownParams.size() == otherParams.size()) {
        auto pv = ownParams.begin();
        for (auto pa = otherParams.begin(); pa != otherParams.end(); ++pa, ++pv) {
            if (!v.IsInnerParam(*pv) || !a.IsInnerParam(*pa))
                continue;
            AddSplitParam(v, *pv);
            AddSplitParam(a, *pa);
            intersections.Add(v.GetPointAtParam(*pv), v.m_Id, a.m_Id);
        }
    }
    if (!crossing && (examined.m_Closed || other.m_Closed) && v.m_Curve && a.m_Curve) {
        AcGePoint2d onA;
        const AcGePoint2d onV = v.m_Curve->closestPointTo(*a.m_Curve, onA, AcGeContext::gTol);
        if (onV.distanceTo(onA) <= m_MainFuzz) {
            double param = 0.0;
            if (v.GetParamAtPoint(onV, param))
                AddSplitParam(v, param);
            if (a.GetParamAtPoint(onA, param))
                AddSplitParam(a, param);
        }
    }
    for (const AcGePoint2d& e : examined.m_Ends)
        SplitNear(a, e);
    for (const AcGePoint2d& e : other.m_Ends)
        SplitNear(v, e);
}

// Query buffers kept from one examined element to the next.
struct PairSearchBuffers {
    CandidateMap m_Candidates;
    std::vector<SegmentEntry> m_Found;
    std::vector<SegmentEntry> m_Own;
};

// Takes the first element of the front tree, examines it against every element whose segments
// reach into its grown box, and removes its segments from the trees.
void ExamineFirstElement(FlatTreeList& trees, const IndexedElements& indexed,
                         IntersectionList& intersections, PairSearchBuffers& buffers)
{
    FlatSegmentTree& front = trees.front();
    const std::size_t ownIndex = front.Front().second;
    const IndexedElement& examined = indexed[ownIndex];
    const SegmentBox grown = GrownExtentsBox(**examined.m_Position, m_MainFuzz);
    const SegmentQueryBox box{grown.min_corner(), grown.max_corner()};

    CandidateMap& candidates = buffers.m_Candidates;
    std::vector<SegmentEntry>& found = buffers.m_Found;
    std::vector<SegmentEntry>& own = buffers.m_Own;
    candidates.clear();
    bool ownFound = false;
    for (FlatSegmentTree& tree : trees) {
        found.clear();
        own.clear();
        tree.Query(box, found);
        for (const SegmentEntry& entry : found) {
            if (entry.second == ownIndex) {
                own.push_back(entry);
            } else {
                candidates.emplace(indexed[entry.second]);
            }
        }
        if (!own.empty()) {
            ownFound = true;
            tree.Remove(own.data(), own.data() + own.size());
        }
    }
    if (!ownFound) {
        ShowWarningBox(L"Critical Error #3367");
        // The element's segments must still leave the tree, or the pass would never end.
        own.clear();
        found.clear();
        front.AppendValues(found);
        for (const SegmentEntry& entry : found)
            if (entry.second == ownIndex)
                own.push_back(entry);
        front.Remove(own.data(), own.data() + own.size());
        return;
    }
    candidates.Finish();
    if (candidates.begin() == candidates.end())
        return;
    for (auto& candidate : candidates)
        ExaminePair(examined, *candidate.second, intersections);
}

void ExaminePairs(FlatTreeList& trees, FlatTreeList& copies, const IndexedElements& indexed,
                  IntersectionList& intersections)
{
    PairSearchBuffers buffers;
    while (!trees.empty()) {
        copies.push_back(trees.front());
        while (!trees.front().empty()) {
            ExamineFirstElement(trees, indexed, intersections, buffers);
            ThrowIfCancelled();
        }
        trees.pop_front();
        ThrowIfCancelled();
    }
}

// Elements that pass within the gap tolerance of a crossing are cut there too, so that every
// element near the crossing ends at it.
void MarkNearIntersections(const IntersectionList& intersections, const FlatTreeList& copies,
                           const IndexedElements& indexed)
{
    CandidateMap candidates;
    std::vector<SegmentEntry> found;
    for (const IntersectionList::Record& record : intersections) {
        if (record.m_Held) {
            QueryCandidates(copies, indexed, BoxAround(record.m_Point, m_MainFuzz), found,
                            candidates);
            const int* const firstId = intersections.IdsBegin(record);
            const int* const lastId = intersections.IdsEnd(record);
            for (auto& candidate : candidates) {
                if (std::find(firstId, lastId, candidate.first) == lastId)
                    SplitNear(**candidate.second->m_Position, record.m_Point);
            }
            candidates.clear();
        }
        ThrowIfCancelled();
    }
}

void SplitMarkedElements(ElementList& list, CollapsedPieces* collapsed)
{
    ElementList pieces;
    ElementListGuard guard(pieces);
    // Kept apart until every piece is made: a failure loses the pieces, their points with them.
    CollapsedPieces cut;
    CollapsedPieces* const taken = collapsed ? &cut : nullptr;
    if (taken) {
        // Most pieces of a dense plan collapse, each into three points at most.
        std::size_t lineCuts = 0;
        for (const CMrvElement* element : list)
            if (element->m_Type == ELEMENT_LINE && !element->m_SplitParams.empty())
                lineCuts += element->m_SplitParams.size() + 1;
        cut.Reserve(3 * lineCuts, lineCuts);
    }
    std::vector<double> lineParams;
    for (ElementList::iterator it = list.begin(); it != list.end();) {
        CMrvElement& element = **it;
#if defined(__GNUC__)
        // The next element's curve and cut parameters lie elsewhere in memory: asked for now,
        // they are at hand when its cut begins instead of stalling it.
        const ElementList::iterator next = std::next(it);
        if (next != list.end()) {
            __builtin_prefetch((*next)->m_Curve.get());
            if (!(*next)->m_SplitParams.empty())
                __builtin_prefetch(&*(*next)->m_SplitParams.begin());
        }
#endif
        int result = RESULT_EMPTY;
        if (element.m_Type == ELEMENT_LINE && element.m_Curve && !element.m_SplitParams.empty()) {
            result = SplitLineAtParams(element, element.m_SplitParams, lineParams, pieces, taken);
            element.m_SplitParams.clear();
        } else {
            result = SplitElementAtParams(element, pieces);
        }
        if (result == RESULT_DONE) {
            delete *it;
            it = list.erase(it);
        } else {
            ++it;
        }
        ThrowIfCancelled();
    }
    if (!pieces.empty()) {
        PurgeInvalidElements(pieces);
        list.splice(list.end(), pieces);
    }
    if (collapsed)
        collapsed->Append(cut);
}

void ClearSplitParams(ElementList& list)
{
    for (CMrvElement* element : list)
        element->m_SplitParams.clear();
}

}  // namespace

int BuildMainTreeList(ElementList& list, CollapsedPieces* collapsed)
{
    ElementList points;
    short pointType = ELEMENT_POINT;
    MoveElementsOfType(list, pointType, points);
    if (list.empty()) {
        list.splice(list.end(), points);
        return RESULT_EMPTY;
    }

    // However the stage is left, no element keeps split parameters it was not cut at, and the
    // point elements go back behind the others: a cancelled stage loses no element. A cancel
    // frees every element of the run, split parameters with them, on the release thread.
    const ScopeExit restore([&] {
        if (!IsCancelUnwinding())
            ClearSplitParams(list);
        if (collapsed && !points.empty())
            collapsed->SetBoundary(points.front());
        list.splice(list.end(), points);
    });
    // The trees and their copies hold tens of megabytes: a cancel leaves them to the release
    // thread rather than giving their pages back before it is answered.
    FlatTreeList trees;
    const ReleaseOnCancel<FlatTreeList> treesOnCancel(trees);
    TraitsDeque traits;
    const ReleaseOnCancel<TraitsDeque> traitsOnCancel(traits);
    FlatTreeList copies;
    const ReleaseOnCancel<FlatTreeList> copiesOnCancel(copies);
    IntersectionList intersections;
    BuildTreeList(list, trees, traits);
    IndexedElements indexed;
    DescribeElements(traits, indexed);
    GuardStep(L"BuildMainTreeList: point elements",
              [&] { MarkPointElements(points, trees, indexed); });
    GuardStep(L"BuildMainTreeList: pairs",
              [&] { ExaminePairs(trees, copies, indexed, intersections); });
    GuardStep(L"BuildMainTreeList: intersection points", [&] {
        MergeIntersectionPoints(intersections);
        MarkNearIntersections(intersections, copies, indexed);
    });
    intersections.clear();
    copies.clear();
    trees.clear();
    traits.clear();
    IndexedElements().swap(indexed);
    SplitMarkedElements(list, collapsed);
    return RESULT_DONE;
}

namespace {

// Every record within m_ElementalFuzz of a record still holding its set gives its set up to it.
void JoinNearRecords(IntersectionList& points)
{
    RingRecordVector records;
    records.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        records.push_back(RingRecord{points[i].m_Point.x, points[i].m_Point.y, i});
    // The index works on its own copies of the points, so the records keep their drawing
    // coordinates.
    CRingIndex index(records);
    RingRecordVector query(1);
    index.SetQueryPoints(&query);
    RingRecordDeque found;
    std::vector<size_t> merged;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].m_Held) {
            query[0] = records[i];
            index.QueryRings(0, m_ElementalFuzz, found);
            if (found.size() > 1) {
                merged.clear();
                for (const RingRecord* record : found)
                    merged.push_back(record->payload);
                points.Join(i, merged);
            }
        }
        ThrowIfCancelled();
    }
}

}  // namespace

void IntersectionList::Add(const AcGePoint2d& point, int a, int b)
{
    const std::size_t first = m_Ids.size();
    m_Ids.push_back(std::min(a, b));
    if (a != b)
        m_Ids.push_back(std::max(a, b));
    m_Records.push_back(Record{point, first, m_Ids.size() - first, true});
}

void IntersectionList::Join(std::size_t i, const std::vector<std::size_t>& merged)
{
    const std::size_t first = m_Ids.size();
    for (const std::size_t k : merged) {
        Record& other = m_Records[k];
        if (other.m_Held) {
            for (std::size_t j = other.m_First; j < other.m_First + other.m_Count; ++j) {
                // A copy first: the block may move while it grows.
                const int id = m_Ids[j];
                m_Ids.push_back(id);
            }
        }
        other.m_Held = false;
        other.m_Count = 0;
    }
    std::sort(m_Ids.begin() + first, m_Ids.end());
    m_Ids.erase(std::unique(m_Ids.begin() + first, m_Ids.end()), m_Ids.end());
    Record& joined = m_Records[i];
    joined.m_First = first;
    joined.m_Count = m_Ids.size() - first;
    joined.m_Held = true;
}

int MergeIntersectionPoints(IntersectionList& points)
{
    if (points.size() <= 1)
        return RESULT_DONE;
    GuardStep(
        L"MergeIntersectionPoints", [&] { JoinNearRecords(points); }, [&] { points.clear(); });
    return RESULT_DONE;
}

ClosestPointResult ClosestPointOnElement(const CMrvElement& element, const AcGePoint2d& point)
{
    ClosestPointResult result;
    if (element.m_Type == ELEMENT_POINT) {
        if (element.m_Point)
            result.m_Point = *element.m_Point;
        return result;
    }
    if (!element.m_Curve) {
        result.m_Point = AcGePoint2d();
        return result;
    }
    const AcGeCurve2d& curve = *element.m_Curve;
    if (element.m_Type != ELEMENT_SPLINE) {
        result.m_Point = curve.closestPointTo(point, g_EngineTolerance);
        return result;
    }
    if (element.m_Samples.empty())
        return result;

    const auto nearest = element.NearestSample(point);
    if (nearest == element.m_Samples.end())
        return result;
    const size_t t = static_cast<size_t>(nearest - element.m_Samples.cbegin());
    const size_t last = element.m_Samples.size() - 1;
    const double qt = nearest->first;
    const double before = element.m_Samples[t > 0 ? t - 1 : t].first;
    const double after = element.m_Samples[t < last ? t + 1 : t].first;
    if (before == after)
        ShowWarningBox(L"Critical Param Error!");

    const double dB = curve.evalPoint(qt - element.m_ParamTolerance).distanceTo(point);
    const double dH = curve.evalPoint(qt + element.m_ParamTolerance).distanceTo(point);
    const double dS = curve.evalPoint(qt).distanceTo(point);
    bool bracket = false;
    double lo = qt, hi = qt;
    if (t > 0 && t < last) {
        if (dH > dB && dS >= dB) {
            bracket = true;
            lo = before;
        } else if (dH <= dB && dS >= dH) {
            bracket = true;
            hi = after;
        }
    } else if (t == 0 && last > 0) {
        if (dS >= dH) {
            bracket = true;
            hi = after;
        }
    } else if (t == last && last > 0) {
        if (dS >= dB) {
            bracket = true;
            lo = before;
        }
    }
    double param = qt;
    if (bracket) {
        for (int k = 0; k < kMaxBisections; ++k) {
            const AcGePoint2d atLo = curve.evalPoint(lo);
            const AcGePoint2d atHi = curve.evalPoint(hi);
            if (atLo.distanceTo(atHi) <= m_ElementalFuzz)
                break;
            const double m = (lo + hi) * 0.5;
            const AcGePoint2d atM = curve.evalPoint(m);
            const AcGeVector2d toHi = atHi - atM;
            const AcGeVector2d toPoint = point - atM;
            if (toHi.length() > 0.0 && toPoint.length() > 0.0 && toHi.angleTo(toPoint) < kHalfPi)
                lo = m;
            else
                hi = m;
        }
        param = (lo + hi) * 0.5;
    }
    result.m_Point = curve.evalPoint(param);
    result.m_Param = param;
    return result;
}

bool NearCutParam(const CMrvElement& element, const AcGePoint2d& point, double& param)
{
    if (element.m_Type == ELEMENT_LINE && !element.HasSourceLink() && element.m_Curve &&
        element.m_Curve->type() == AcGe::kLineSeg2d)
        return SegmentCutParam(static_cast<const AcGeLineSeg2d&>(*element.m_Curve), point, param);
    const ClosestPointResult closest = ClosestPointOnElement(element, point);
    if (!(closest.m_Point.distanceTo(point) < m_MainFuzz))
        return false;
    if (const double* known = boost::any_cast<double>(&closest.m_Param)) {
        param = *known;
        return true;
    }
    return element.GetParamAtPoint(closest.m_Point, param);
}

int SplitElementAtParams(CMrvElement& element, ElementList& output)
{
    if (!element.m_Curve || element.m_SplitParams.empty()) {
        element.m_SplitParams.clear();
        return RESULT_EMPTY;
    }
    std::list<double> params(element.m_SplitParams.begin(), element.m_SplitParams.end());
    const int result = SplitElementsAtIntersections(element, params, output);
    element.m_SplitParams.clear();
    return result;
}
