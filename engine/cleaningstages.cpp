#include "engine/cleaningstages.h"

#include <cmath>
#include <vector>

#include <boost/any.hpp>

#include "engine/elementlist.h"
#include "engine/elementsplit.h"
#include "engine/refinement.h"
#include "engine/ringindex.h"
#include "engine/tolerances.h"
#include "runtime/largepages.h"
#include "shell/guard.h"

namespace {

const double kPointCoverFactor = 3.0;
// A closed curve collapses when its length is at most this many gap tolerances.
const double kClosedCollapseLengths = 5.0;
const double kCollapseStepShare = 0.5;
const int kTinyCircleSamples = 4;

// The pieces a cut curve fell into follow one another and share their ends, so a third of the
// loose points of a large plan would repeat the point before; the refinement takes such a
// repeat for the point it repeats, so it is not kept twice.
bool IsLastPoint(const LoosePointVector& points, const AcGePoint2d& p)
{
    return !points.empty() && points.back().x == p.x && points.back().y == p.y;
}

void AppendPurged(ElementList& local, ElementList& list)
{
    if (local.empty())
        return;
    PurgeInvalidElements(local);
    list.splice(list.end(), local);
}

// The collapse points of a curve other than a point, circle or arc: up to the elemental fuzz its
// middle, up to the gap tolerance (a closed one up to a few of them) samples along it. The
// closure is asked only in between, as most curves are far longer.
template <class Middle, class Closed, class Sample>
void CollapseCurvePoints(double length, Middle&& middle, Closed&& isClosed, Sample&& sample,
                         std::vector<AcGePoint2d>& points)
{
    if (length <= m_ElementalFuzz) {
        points.push_back(middle());
        return;
    }
    if (!(length <= kClosedCollapseLengths * m_MainFuzz))
        return;
    const bool closed = isClosed();
    if (length <= m_MainFuzz || closed)
        sample(closed, kCollapseStepShare * m_MainFuzz);
}

// GetCollapsePoints for the line element of the two points, without making it: its curve is
// measured and sampled as the element's would be, to the last bit, by the segment's own members
// named (no virtual call: a dense plan has tens of millions of such pieces). False (and no
// points) when the element would stay, or would be invalid and purged.
bool LinePieceCollapsePoints(const AcGePoint2d& from, const AcGePoint2d& to,
                             std::vector<AcGePoint2d>& points)
{
    points.clear();
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
        !std::isfinite(to.y))
        return false;
    const AcGeLineSeg2d line(from, to);
    AcGeInterval interval;
    line.AcGeLineSeg2d::getInterval(interval);
    const double a = interval.lowerBound();
    const double b = interval.upperBound();
    const double length = line.AcGeLinearEnt2d::length(a, b);
    CollapseCurvePoints(
        length, [&] { return line.pointAt((a + b) * 0.5); },
        [&] { return line.pointAt(a).isEqualTo(line.pointAt(b), g_FineTolerance); },
        [&](bool closed, double step) {
            SampleSegmentByLength(line, length, closed, step, points);
        },
        points);
    return !points.empty();
}

}  // namespace

int PurgeInvalidElements(ElementList& list)
{
    if (list.empty())
        return RESULT_EMPTY;
    for (ElementList::iterator it = list.begin(); it != list.end();) {
        if ((*it)->m_Invalid) {
            delete *it;
            it = list.erase(it);
        } else {
            ++it;
        }
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

int GetCollapsePoints(const CMrvElement& element, std::vector<AcGePoint2d>& points)
{
    points.clear();
    switch (element.m_Type) {
    case ELEMENT_POINT:
        if (element.m_Point)
            points.push_back(*element.m_Point);
        break;
    case ELEMENT_CIRCLE: {
        const AcGeCircArc2d* circle = dynamic_cast<const AcGeCircArc2d*>(element.m_Curve.get());
        if (!circle)
            break;
        const double r = circle->radius();
        if (r <= m_ElementalFuzz) {
            points.push_back(circle->center());
        } else if (r * std::sqrt(2.0) <= m_MainFuzz) {
            std::list<AcGePoint2d> samples;
            element.SampleByCount(kTinyCircleSamples, samples);
            if (!samples.empty())
                samples.pop_back();
            points.insert(points.end(), samples.begin(), samples.end());
        }
        break;
    }
    case ELEMENT_ARC: {
        const AcGeCircArc2d* arc = dynamic_cast<const AcGeCircArc2d*>(element.m_Curve.get());
        if (!arc)
            break;
        if (element.m_Length <= m_SubFuzz || arc->radius() <= m_SubFuzz) {
            points.push_back(element.GetMidPoint());
            break;
        }
        ElementEnds ends;
        element.GetEndPoints(ends);
        const AcGePoint2d middle = element.GetMidPoint();
        if (ends.IsPair() && middle.distanceTo(ends.front()) <= m_MainFuzz) {
            points.push_back(middle);
            points.push_back(ends.front());
            points.push_back(ends.back());
        }
        break;
    }
    default: {
        if (!element.m_Curve)
            break;
        CollapseCurvePoints(
            element.m_Length, [&] { return element.GetMidPoint(); },
            [&] { return element.IsElementClosed(); },
            [&](bool closed, double step) {
                SampleCurveByLength(*element.m_Curve, element.m_Length, closed, step, points);
            },
            points);
        break;
    }
    }
    return RESULT_DONE;
}

void CollapsedPieces::Reserve(std::size_t points, std::size_t pieces)
{
    // Tens of megabytes on a large plan, written once from the front.
    ReserveInLargePages(m_Points, m_Points.size() + points);
    ReserveInLargePages(m_Groups, m_Groups.size() + pieces);
}

bool CollapsedPieces::TakeLine(const AcGePoint2d& from, const AcGePoint2d& to)
{
    if (!LinePieceCollapsePoints(from, to, m_Scratch))
        return false;
    const int id = TakeElementId();
    m_Points.insert(m_Points.end(), m_Scratch.begin(), m_Scratch.end());
    m_Groups.emplace_back(id, m_Points.size());
    return true;
}

void CollapsedPieces::clear()
{
    m_Points.clear();
    m_Groups.clear();
    m_Next = 0;
    m_Boundary = nullptr;
}

void CollapsedPieces::Append(CollapsedPieces& other)
{
    const std::size_t offset = m_Points.size();
    if (m_Points.empty())
        m_Points.swap(other.m_Points);
    else
        m_Points.insert(m_Points.end(), other.m_Points.begin(), other.m_Points.end());
    if (m_Groups.empty() && offset == 0) {
        m_Groups.swap(other.m_Groups);
    } else {
        m_Groups.reserve(m_Groups.size() + other.m_Groups.size());
        for (const std::pair<int, std::size_t>& group : other.m_Groups)
            m_Groups.emplace_back(group.first, group.second + offset);
    }
    other.clear();
}

void CollapsedPieces::Merge(LoosePointVector& loosePoints,
                            const std::vector<std::pair<std::size_t, AcGePoint2d>>& others)
{
    // The finite points, each unless it repeats the one kept before it.
    const auto keep = [](const LoosePointVector& kept, const AcGePoint2d& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && !IsLastPoint(kept, p);
    };
    if (loosePoints.empty() && others.empty()) {
        // Thinned in place: the loose points of a large plan fill tens of megabytes, which a
        // copy would touch page by page once more.
        loosePoints.swap(m_Points);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < loosePoints.size(); ++i) {
            const AcGePoint2d p = loosePoints[i];
            if (std::isfinite(p.x) && std::isfinite(p.y) &&
                !(kept > 0 && loosePoints[kept - 1].x == p.x && loosePoints[kept - 1].y == p.y))
                loosePoints[kept++] = p;
            if (i % 65536 == 0)
                ThrowIfCancelled();
        }
        loosePoints.resize(kept);
        clear();
        return;
    }
    loosePoints.reserve(loosePoints.size() + m_Points.size() + others.size());
    std::size_t other = 0;
    std::size_t first = 0;
    for (std::size_t group = 0; group < m_Groups.size(); ++group) {
        for (; other < others.size() && others[other].first <= group; ++other)
            if (keep(loosePoints, others[other].second))
                loosePoints.push_back(others[other].second);
        for (std::size_t i = first; i < m_Groups[group].second; ++i)
            if (keep(loosePoints, m_Points[i]))
                loosePoints.push_back(m_Points[i]);
        first = m_Groups[group].second;
        ThrowIfCancelled();
    }
    for (; other < others.size(); ++other)
        if (keep(loosePoints, others[other].second))
            loosePoints.push_back(others[other].second);
    clear();
}

int CollapseTinyElements(ElementList& list, LoosePointVector* loosePoints,
                         CollapsedPieces* collapsed)
{
    int made = 0;
    // New point elements wait here until the walk is done; a failure frees them.
    ElementList local;
    ElementListGuard localGuard(local);
    GuardStep(L"CollapseTinyElements", [&] {
        // With loose points, the points of the walk wait beside the groups they follow, and
        // all are put in order once the walk is done.
        std::vector<std::pair<std::size_t, AcGePoint2d>> others;
        const bool merge = loosePoints && collapsed;
        const auto emit = [&](const AcGePoint2d& p) {
            ++made;
            // A point with no finite place would be purged as an invalid element.
            if (merge)
                others.emplace_back(collapsed->Passed(), p);
            else if (!loosePoints)
                local.push_back(new CMrvElement(p));
            else if (std::isfinite(p.x) && std::isfinite(p.y) && !IsLastPoint(*loosePoints, p))
                loosePoints->push_back(p);
        };
        std::vector<AcGePoint2d> points;
        for (ElementList::iterator it = list.begin(); it != list.end();) {
            if (merge)
                collapsed->SkipBefore(**it);
            else if (collapsed)
                collapsed->EmitBefore(**it, emit);
            GetCollapsePoints(**it, points);
            if (points.empty()) {
                ++it;
            } else {
                delete *it;
                it = list.erase(it);
                for (const AcGePoint2d& p : points)
                    emit(p);
            }
            ThrowIfCancelled();
        }
        if (merge) {
            made += static_cast<int>(collapsed->PointCount());
            collapsed->Merge(*loosePoints, others);
        } else if (collapsed) {
            collapsed->EmitRest(emit);
        }
        AppendPurged(local, list);
    });
    return made;
}

void CollectCoveredEnds(ElementList& list, double& tolerance, CoveredEndSet& covered)
{
    ElementList points;
    short pointType = ELEMENT_POINT;
    MoveElementsOfType(list, pointType, points);
    list.splice(list.end(), points);

    std::vector<ElementEnd> ends;
    // The owners' ids beside the ends: a neighbour's id read through its list entry and its
    // element cost two far reads for every end met.
    std::vector<int> ids;
    RingRecordVector records;
    // Room for two ends of every element: grown step by step, the tables of a large plan were
    // copied into fresh blocks again and again, each copy faulting in pages of its own. Pages
    // of the room no end takes are never touched.
    const std::size_t most = 2 * list.size();
    ReserveInLargePages(ends, most);
    ReserveInLargePages(ids, most);
    ReserveInLargePages(records, most);
    ElementEnds endPoints;
    for (ElementList::iterator it = list.begin(); it != list.end(); ++it) {
        const CMrvElement& element = **it;
        if (element.m_Type == ELEMENT_CIRCLE)
            continue;
        if (element.m_Type == ELEMENT_POINT) {
            if (!element.m_Point)
                continue;
            ends.emplace_back(it, END_POINT);
            ids.push_back(element.m_Id);
            records.push_back(RingRecord{element.m_Point->x, element.m_Point->y, ends.size() - 1});
            continue;
        }
        if (element.GetEndPoints(endPoints) != RESULT_DONE || !endPoints.IsPair())
            continue;
        ends.emplace_back(it, END_START);
        ids.push_back(element.m_Id);
        records.push_back(RingRecord{endPoints.front().x, endPoints.front().y, ends.size() - 1});
        ends.emplace_back(it, END_END);
        ids.push_back(element.m_Id);
        records.push_back(RingRecord{endPoints.back().x, endPoints.back().y, ends.size() - 1});
        ThrowIfCancelled();
    }
    if (records.empty())
        return;

    std::vector<char> marked(records.size(), 0);
    CRingIndex index(records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!marked[i]) {
            const int ownId = ids[i];
            index.ForEachNear(records[i].x, records[i].y, tolerance, [&](const RingRecord& record) {
                const size_t k = record.payload;
                if (ids[k] != ownId)
                    marked[k] = 1;
            });
        }
        ThrowIfCancelled();
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (marked[i])
            covered.insert(ends[i]);
}

int DropPointElements(ElementList& list)
{
    CoveredEndSet covered;
    double tolerance = kPointCoverFactor * m_ElementalFuzz;
    CollectCoveredEnds(list, tolerance, covered);
    while (!covered.empty()) {
        const ElementEnd end = *covered.begin();
        covered.erase(covered.begin());
        if ((*end.first)->m_Type == ELEMENT_POINT) {
            delete *end.first;
            list.erase(end.first);
        }
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

int FlattenShallowArcs(ElementList& list)
{
    for (ElementList::iterator it = list.begin(); it != list.end(); ++it) {
        CMrvElement* arc = *it;
        if (arc->m_Type != ELEMENT_ARC || !arc->m_Curve)
            continue;
        const AcGeInterval interval = CurveInterval(*arc->m_Curve);
        const AcGePoint2d start = arc->m_Curve->evalPoint(interval.lowerBound());
        const AcGePoint2d end = arc->m_Curve->evalPoint(interval.upperBound());
        const AcGePoint2d middle =
            arc->m_Curve->evalPoint((interval.lowerBound() + interval.upperBound()) * 0.5);
        const AcGeLineSeg2d chord(start, end);
        if (middle.distanceTo(chord.closestPointTo(middle, AcGeContext::gTol)) > m_SubFuzz)
            continue;
        *it = new CMrvElement(std::vector<AcGePoint2d>{start, end});
        delete arc;
    }
    return RESULT_DONE;
}

bool SplitAtLeftmostPoint(const CMrvElement& element, ElementList& output)
{
    if (!element.m_Curve)
        return false;
    double param = 0.0;
    switch (element.m_Type) {
    case ELEMENT_ARC: {
        const AcGeCircArc2d* arc = dynamic_cast<const AcGeCircArc2d*>(element.m_Curve.get());
        if (!arc)
            return false;
        const AcGePoint2d leftmost(arc->center().x - arc->radius(), arc->center().y);
        if (!arc->isOn(leftmost, g_EngineTolerance))
            return false;
        param = arc->paramOf(leftmost, g_EngineTolerance);
        if (!element.IsInnerParam(param))
            return false;
        break;
    }
    case ELEMENT_SPLINE:
    case ELEMENT_ELLIPSE: {
        if (element.IsElementClosed() || element.m_Samples.empty())
            return false;
        // The sample nearest to the left edge of the element's box is its left-most sample.
        double leftX = 0.0;
        bool found = false;
        for (const CMrvElement::SampleEntry& sample : element.m_Samples) {
            const CMrvElement::SampleValue* const* value =
                boost::any_cast<const CMrvElement::SampleValue*>(&sample.second);
            const double x = value && *value ? CMrvElement::SampleValuePoint(**value).x
                                             : element.m_Curve->evalPoint(sample.first).x;
            if (!found || x < leftX) {
                leftX = x;
                param = sample.first;
                found = true;
            }
        }
        break;
    }
    default:
        return false;
    }
    std::list<double> params{param};
    return SplitElementsAtIntersections(element, params, output) == RESULT_DONE;
}

int RemoveDuplicateElements(ElementList& list)
{
    double tolerance = m_ElementalFuzz;
    return RemoveRedundantElements(list, tolerance);
}

int SplitAtExtremePoints(ElementList& list)
{
    ElementList local;
    ElementListGuard localGuard(local);
    GuardStep(L"SplitAtExtremePoints", [&] {
        for (ElementList::iterator it = list.begin(); it != list.end();) {
            if (SplitAtLeftmostPoint(**it, local)) {
                delete *it;
                it = list.erase(it);
            } else {
                ++it;
            }
            ThrowIfCancelled();
        }
        AppendPurged(local, list);
    });
    return RESULT_DONE;
}

int RemoveShortElements(ElementList& list)
{
    if (list.empty())
        return RESULT_EMPTY;
    int freed = 0;
    for (ElementList::iterator it = list.begin(); it != list.end();) {
        if ((*it)->m_Type != ELEMENT_POINT && (*it)->m_Length <= m_ElementalFuzz) {
            delete *it;
            it = list.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}
