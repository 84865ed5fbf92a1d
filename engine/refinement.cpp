#include "engine/refinement.h"
#include "engine/packedtree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/geometry/index/rtree.hpp>

#include "engine/cleaningstages.h"
#include "engine/debugoutput.h"
#include "engine/elementlist.h"
#include "engine/elementsplit.h"
#include "engine/hullbridges.h"
#include "engine/hullregistry.h"
#include "engine/tolerances.h"
#include "shell/guard.h"
#include "shell/releasethread.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

const int kClosedSampleCount = 5;  // samples that must all repeat for a closed curve to go

// The ends are read once, beside the middle: asking the element again for every neighbour
// would reach its curve, far away in memory, once per comparison.
struct RedundantItem {
    ElementList::iterator m_Position;
    ElementEnds m_Ends;
    char m_Mark = 0;
};

std::function<void(const wchar_t*)> g_StepObserver;

void BeginStep(const wchar_t* step)
{
    if (g_StepObserver)
        g_StepObserver(step);
}

// Remembers the points last seen at each of a fixed number of places chosen by their exact
// coordinates: a point found there was seen before; one not found may still have been. Small
// enough to stay in the cache, where an exact set of a million points would not.
class RecentPoints {
public:
    // Places for about `expected` points, at most kMostSlots: a plan of many small element
    // sets refines each set apart and must not fill a large table for every one. An empty
    // place holds no number, which equals nothing.
    explicit RecentPoints(std::size_t expected)
    {
        std::size_t count = 16;
        while (count < expected && count < kMostSlots)
            count *= 2;
        m_Slots.assign(count, Slot{std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::quiet_NaN()});
    }

    // Remembers the point; true when it was remembered already.
    bool Seen(double x, double y)
    {
        Slot& slot = m_Slots[Hash(x, y) & (m_Slots.size() - 1)];
        if (slot.m_X == x && slot.m_Y == y)
            return true;
        slot = Slot{x, y};
        return false;
    }

private:
    static constexpr std::size_t kMostSlots = std::size_t(1) << 18;
    struct Slot {
        double m_X;
        double m_Y;
    };

    static std::size_t Hash(double x, double y)
    {
        // Adding zero makes -0 and +0, which compare equal, hash alike.
        std::uint64_t bx = 0, by = 0;
        x += 0.0;
        y += 0.0;
        std::memcpy(&bx, &x, sizeof bx);
        std::memcpy(&by, &y, sizeof by);
        std::uint64_t h = bx * 0x9E3779B97F4A7C15ull ^ (by + 0x632BE59BD9B4E019ull);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        return static_cast<std::size_t>(h);
    }

    std::vector<Slot> m_Slots;
};

void DropElements(ElementList& list, const std::vector<ElementList::iterator>& positions)
{
    for (ElementList::iterator position : positions) {
        delete *position;
        list.erase(position);
    }
}

void ReportNonFiniteEnd(const CMrvElement& element, const AcGePoint2d& point, std::size_t endCount)
{
    for (double coordinate : {point.x, point.y}) {
        if (std::isfinite(coordinate))
            continue;
        WriteDebugOutput(L"\n---Type: <%d>, Id: <%d>, DequeSize: <%d>", element.m_Type,
                         element.m_Id, static_cast<int>(endCount));
        if (element.IsElementArc() && element.GetCurve()) {
            AcGeInterval interval = CurveInterval(*element.GetCurve());
            WriteDebugOutput(L"\n---Interval1: <%f>, Interval2: <%f>", interval.lowerBound(),
                             interval.upperBound());
        }
    }
}

typedef std::pair<HullPoint, std::size_t> FixPointValue;
typedef bgi::rtree<FixPointValue, bgi::rstar<16, 4, 4, 32>> FixPointIndex;

// Groups every free fix point with the fix points within the gap tolerance around it and makes
// a hull of every group of two or more.
void GroupFixPoints(const FixPointIndex& index, FixPointSlotDeque& slots, HullList& hulls)
{
    double reach = m_MainFuzz;
    double reachSq = reach * reach;
    std::vector<FixPointValue> found;
    std::vector<const FixPointValue*> near;
    HullGroup group;
    for (const FixPointValue& value : index) {
        if (slots[value.second].empty()) {
            double x = bg::get<0>(value.first), y = bg::get<1>(value.first);
            HullBox box(HullPoint(x - reach, y - reach), HullPoint(x + reach, y + reach));
            found.clear();
            index.query(bgi::intersects(box), std::back_inserter(found));
            // Most fix points have no partner: the group's items are made only for a hull.
            near.clear();
            for (const FixPointValue& other : found) {
                if (other.second == value.second)
                    continue;
                if (bg::comparable_distance(other.first, value.first) <= reachSq)
                    near.push_back(&other);
            }
            if (!near.empty()) {
                group.clear();
                group.emplace_back(value.first, value.second);
                for (const FixPointValue* other : near)
                    group.emplace_back(other->first, other->second);
                hulls.push_back(new CMrvConvexHull(group, slots));
            }
        }
        ThrowIfCancelled();
    }
}

// Cuts every element the split table names; the pieces go to `output`. Each entry's parameters
// are given back once its element is cut, as the table is worked off.
void WorkOffSplitTable(HullSplitTable& splits, ElementList& working, ElementList& output)
{
    for (auto& entry : splits) {
        ElementList::iterator position = entry.first;
        std::list<double>& params = entry.second;
        // One element that cannot be cut must not cost the rest of the set.
        GuardStep(L"Splitting an element at hull crossings", [&] {
            if (SplitElementsAtIntersections(**position, params, output) == RESULT_DONE) {
                delete *position;
                working.erase(position);
            }
        });
        params.clear();
        ThrowIfCancelled();
    }
    splits.clear();
}

// Marks every later piece whose middle and ends lie within the tolerance of an unmarked one's.
// The records' payloads index `pieces`.
void MarkRepeatedPieces(RingRecordVector& items, std::vector<RedundantItem>& pieces,
                        double tolerance)
{
    // As with the end table: a found record's piece is told by the record's place.
    bool piecesInRecordOrder = true;
    for (std::size_t i = 0; i < items.size() && piecesInRecordOrder; ++i)
        piecesInRecordOrder = items[i].payload == i;
    const RingRecord* const first = items.data();
    CRingIndex index(items);
    for (RingRecord& item : items) {
        RedundantItem* current = &pieces[item.payload];
        if (current->m_Mark == 0) {
            const ElementEnds& ownEnds = current->m_Ends;
            // A mark depends only on the two pieces, so the order of the visits is free.
            index.ForEachNear(
                item.x, item.y, tolerance, [&](const RingRecord& record, double, double) {
                    RedundantItem* other =
                        &pieces[piecesInRecordOrder ? static_cast<std::size_t>(&record - first)
                                                    : record.payload];
                    if (other->m_Position == current->m_Position)
                        return;
                    ElementEnds otherEnds = other->m_Ends;
                    if (ownEnds.m_Count == 0 || otherEnds.m_Count == 0)
                        return;
                    const AcGePoint2d& ca = ownEnds.front();
                    const AcGePoint2d& cb = ownEnds.back();
                    // The other piece's ends, nearer end to ca first; a tie keeps their order.
                    if (otherEnds.m_Count == 2 &&
                        NearerToPoint(ca, otherEnds.m_Points[1], otherEnds.m_Points[0]))
                        std::swap(otherEnds.m_Points[0], otherEnds.m_Points[1]);
                    if (ca.distanceTo(otherEnds.front()) < tolerance &&
                        cb.distanceTo(otherEnds.back()) < tolerance)
                        other->m_Mark = 1;
                });
        }
        ThrowIfCancelled();
    }
}

// Marks the entries that repeat an unmarked entry of another element; the table's points are
// left in the index's local frame.
void MarkCoincidentEntries(RingRecordVector& table, std::vector<EndPointMark>& marks,
                           double elementalFuzz, double subFuzz)
{
    // The end table names its marks in its own order: a found entry's mark is then found by the
    // entry's place, without reading the entry.
    bool marksInTableOrder = true;
    for (std::size_t i = 0; i < table.size() && marksInTableOrder; ++i)
        marksInTableOrder = table[i].payload == i;
    const RingRecord* const first = table.data();
    CRingIndex index(table);
    for (RingRecord& entry : table) {
        EndPointMark* current = &marks[entry.payload];
        if (current->m_Redundant == 0) {
            // Only the current entry's marks decide, and it never marks itself: any visiting
            // order marks the same entries.
            auto visit = [&](const RingRecord& record, double x, double y) {
                EndPointMark* other =
                    &marks[marksInTableOrder ? static_cast<std::size_t>(&record - first)
                                             : record.payload];
                if (other->m_Owner == current->m_Owner)
                    return;
                const bool otherIsPoint = other->m_Type == ELEMENT_POINT;
                if (current->m_Type != ELEMENT_POINT) {
                    double dx = x - entry.x, dy = y - entry.y;
                    if (otherIsPoint || std::sqrt(dx * dx + dy * dy) < subFuzz)
                        other->m_Redundant = 1;
                } else if (otherIsPoint) {
                    other->m_Redundant = 1;
                } else if (other->m_Redundant == 0) {
                    WriteDebugOutput(L"\n---Type: %d ", other->m_Type);
                }
            };
            index.ForEachNear(entry.x, entry.y, elementalFuzz, visit);
        }
        ThrowIfCancelled();
    }
}

void MoveShortElements(ElementList& working, ElementList& shortElements)
{
    for (auto it = working.begin(); it != working.end();) {
        auto next = std::next(it);
        if ((*it)->GetCurve() && (*it)->m_Length <= 2.0 * m_MainFuzz)
            shortElements.splice(shortElements.end(), working, it);
        it = next;
    }
}

}  // namespace

void SetRefinementStepObserver(std::function<void(const wchar_t* step)> observer)
{
    g_StepObserver = std::move(observer);
}

bool NearerToPoint(const AcGePoint2d& reference, const AcGePoint2d& a, const AcGePoint2d& b)
{
    return reference.distanceTo(a) < reference.distanceTo(b);
}

int RemoveRedundantElements(ElementList& list, double& tolerance)
{
    RingRecordVector items;
    std::vector<RedundantItem> pieces;
    items.reserve(list.size());
    pieces.reserve(list.size());
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->m_Type == ELEMENT_POINT)
            continue;
        AcGePoint2d middle = (*it)->GetMidPoint();
        pieces.push_back(RedundantItem{it, ElementEnds(), 0});
        (*it)->GetEndPoints(pieces.back().m_Ends);
        items.push_back(RingRecord{middle.x, middle.y, pieces.size() - 1});
    }
    if (items.empty())
        return 0;

    auto dropMarked = [&]() {
        std::vector<ElementList::iterator> marked;
        for (const RedundantItem& piece : pieces) {
            if (piece.m_Mark)
                marked.push_back(piece.m_Position);
        }
        DropElements(list, marked);
        return static_cast<int>(marked.size());
    };
    // The pieces marked before a cancel are dropped all the same.
    GuardStep(
        L"RemoveRedundantElements", [&] { MarkRepeatedPieces(items, pieces, tolerance); },
        dropMarked);
    return dropMarked();
}

int MarkCoincidentEndPoints(RingRecordVector& table, std::vector<EndPointMark>& marks,
                            double& elementalFuzz, double& subFuzz)
{
    if (table.size() <= 1)
        return RESULT_DONE;
    GuardStep(
        L"MarkCoincidentEndPoints",
        [&] { MarkCoincidentEntries(table, marks, elementalFuzz, subFuzz); },
        [&] { table.clear(); });
    AcGePoint2d origin = GetThreadOrigin();
    for (RingRecord& entry : table) {
        entry.x += origin.x;
        entry.y += origin.y;
    }
    return RESULT_DONE;
}

int RemoveDuplicateClosedElements(ElementList& list)
{
    RingRecordVector samples;
    std::vector<ElementList::iterator> closed;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!(*it)->IsElementClosed())
            continue;
        std::list<AcGePoint2d> points;
        (*it)->SampleByCount(kClosedSampleCount, points);
        if (points.size() > static_cast<std::size_t>(kClosedSampleCount))
            points.pop_back();
        closed.push_back(it);
        for (const AcGePoint2d& p : points) {
            samples.push_back(RingRecord{p.x, p.y, closed.size() - 1});
        }
    }
    if (closed.empty())
        return 0;

    std::set<ElementList::iterator, CompareElementPositionsById> removal;
    {
        CRingIndex index(samples);
        std::size_t next = 0;
        for (ElementList::iterator element : closed) {
            std::size_t first = next;
            while (next < samples.size() && closed[samples[next].payload] == element)
                ++next;
            if (removal.count(element) == 0) {
                std::map<int, std::pair<ElementList::iterator, int>> pairs;
                for (std::size_t s = first; s < next; ++s) {
                    index.ForEachNear(
                        samples[s].x, samples[s].y, m_ElementalFuzz, [&](const RingRecord& record) {
                            ElementList::iterator other = closed[record.payload];
                            if (other == element)
                                return;
                            auto& count = pairs.emplace((*other)->m_Id, std::make_pair(other, 0))
                                              .first->second;
                            ++count.second;
                        });
                }
                for (const auto& pair : pairs) {
                    if (pair.second.second == kClosedSampleCount)
                        removal.insert(pair.second.first);
                }
            }
            ThrowIfCancelled();
        }
    }
    std::vector<ElementList::iterator> dropped(removal.begin(), removal.end());
    DropElements(list, dropped);
    return static_cast<int>(dropped.size());
}

namespace {

// `releaseLoosePoints`, when given, is the loose points' own vector: emptied once they are in
// the end table.
int Refine(ElementList& list, const LoosePointVector& loosePoints,
           LoosePointVector* releaseLoosePoints)
{
    if (list.empty() && loosePoints.empty())
        return RESULT_EMPTY;

    // The point elements only stand for fix points: they are taken out once, enter the end
    // table behind the curves, and are freed with this list, so no later walk of the working
    // list passes over them.
    ElementList points;
    ElementListGuard pointsGuard(points);
    short pointType = ELEMENT_POINT;
    MoveElementsOfType(list, &pointType, points);
    BeginStep(L"redundant elements");
    RemoveRedundantElements(list, m_SubFuzz);

    ClearThreadHulls();

    RingRecordVector table;
    std::vector<EndPointMark> marks;
    ElementEnds ends;
    // At most two ends per element: the tables are sized once, not grown through copies.
    const std::size_t endCount = 2 * (list.size() + points.size()) + loosePoints.size();
    table.reserve(endCount);
    marks.reserve(endCount);
    std::uint32_t owner = 0;
    for (ElementList* source : {&list, &points}) {
        for (auto it = source->begin(); it != source->end(); ++it, ++owner) {
            (*it)->GetEndPoints(ends);
            for (const AcGePoint2d& end : ends) {
                ReportNonFiniteEnd(**it, end, ends.m_Count);
                marks.push_back(EndPointMark{0, (*it)->m_Type, owner});
                table.push_back(RingRecord{end.x, end.y, marks.size() - 1});
            }
            ThrowIfCancelled();
        }
    }
    // A loose point on the very spot of an earlier entry always ends redundant and never marks
    // another: whatever marks or would have marked the earlier entry marks it too. Collapsed
    // pieces share their ends with their neighbours, so most loose points go here.
    {
        RecentPoints entered(loosePoints.empty() ? 0 : table.size() + loosePoints.size());
        if (!loosePoints.empty()) {
            for (const RingRecord& entry : table)
                entered.Seen(entry.x, entry.y);
        }
        for (const AcGePoint2d& point : loosePoints) {
            if (entered.Seen(point.x, point.y))
                continue;
            marks.push_back(EndPointMark{0, ELEMENT_POINT, owner++});
            table.push_back(RingRecord{point.x, point.y, marks.size() - 1});
            ThrowIfCancelled();
        }
    }
    if (releaseLoosePoints)
        LoosePointVector().swap(*releaseLoosePoints);
    BeginStep(L"coincident ends");
    MarkCoincidentEndPoints(table, marks, m_ElementalFuzz, m_SubFuzz);

    std::vector<FixPointValue> fixPoints;
    for (const RingRecord& entry : table) {
        if (marks[entry.payload].m_Redundant)
            continue;
        if (!std::isfinite(entry.x) || !std::isfinite(entry.y))
            continue;
        fixPoints.emplace_back(HullPoint(entry.x, entry.y), fixPoints.size());
    }
    FixPointSlotDeque slots(fixPoints.size());
    const ReleaseOnCancel<FixPointSlotDeque> slotsOnCancel(slots);
    // The end tables are done with: given back now, their pages serve the hulls and the cut
    // pieces instead of adding to the peak.
    RingRecordVector().swap(table);
    std::vector<EndPointMark>().swap(marks);
    ThrowIfCancelled();

    // However the call is left, no hull and no half-made segment outlives it.
    const ScopeExit hullsGone([] { ClearThreadHulls(); });
    HullList hulls;
    ElementList output;
    ElementListGuard outputGuard(output);
    HullSplitTable splits;
    const ReleaseOnCancel<HullSplitTable> splitsOnCancel(splits);
    FixPointIndex index = PackTree<FixPointIndex>(fixPoints);
    const ReleaseOnCancel<FixPointIndex> indexOnCancel(index);
    BeginStep(L"hull grouping");
    GroupFixPoints(index, slots, hulls);
    if (!hulls.empty()) {
        for (auto it = hulls.begin(); it != hulls.end();) {
            if (IsHullAbsorbed(**it)) {
                UnregisterHull(*it);
                it = hulls.erase(it);
            } else {
                ++it;
            }
        }
        double tolerance = m_MainFuzz + m_ElementalFuzz;
        for (CMrvConvexHull* hull : hulls)
            ProcessHull(*hull, tolerance);
        BeginStep(L"hull crossings");
        ProcessHulls(hulls, list, output, splits);
        WorkOffSplitTable(splits, list, output);
    }
    FixPointSlotDeque().swap(slots);
    BeginStep(L"hull segments");
    for (CMrvConvexHull* hull : hulls) {
        if (!IsHullAbsorbed(*hull))
            HullToSegmentElements(*hull, output);
        UnregisterHull(hull);
        // The hulls not yet done are still registered and go with the thread's map.
        ThrowIfCancelled();
    }
    hulls.clear();

    if (!output.empty())
        PurgeInvalidElements(output);
    if (!output.empty()) {
        ElementList shortElements;
        MoveShortElements(list, shortElements);
        shortElements.splice(shortElements.end(), output);
        RemoveRedundantElements(shortElements, m_ElementalFuzz);
        list.splice(list.end(), shortElements);
    }

    FreeElementList(points);
    if (!list.empty())
        RemoveShortElements(list);
    return RESULT_DONE;
}

}  // namespace

int RefineElementSet(ElementList& list, const LoosePointVector& loosePoints)
{
    return Refine(list, loosePoints, nullptr);
}

int RefineElementSet(ElementList& list, LoosePointVector&& loosePoints)
{
    return Refine(list, loosePoints, &loosePoints);
}
