#include "engine/hullgrouping.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/blockpool.h"
#include "engine/debugoutput.h"
#include "engine/hullregistry.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"

namespace bg = boost::geometry;

namespace {

const double kOpenHullSpread =
    0.05;  // share of the extreme distance a point may stray and stay open
const double kReflexAngleLimit = 3.1;  // bends flatter than this keep their vertex
const double kTwoPi = 6.283185307179586476925286766559;

// Small chunks from the heap: every refinement frees all its hulls, and a chunk goes back with
// its last block, so a large chunk would be fetched and given back once per refinement.
BlockPool g_HullPool(sizeof(CMrvConvexHull), 64 * 1024);

AcGePoint2d ToAcGe(const HullPoint& p)
{
    return AcGePoint2d(bg::get<0>(p), bg::get<1>(p));
}

double DistanceToSegment(const HullPoint& p, const HullPoint& s, const HullPoint& e)
{
    double sx = bg::get<0>(s), sy = bg::get<1>(s);
    double dx = bg::get<0>(e) - sx, dy = bg::get<1>(e) - sy;
    double px = bg::get<0>(p) - sx, py = bg::get<1>(p) - sy;
    double lengthSq = dx * dx + dy * dy;
    double t = lengthSq > 0.0 ? (px * dx + py * dy) / lengthSq : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    double qx = px - t * dx, qy = py - t * dy;
    return std::sqrt(qx * qx + qy * qy);
}

double SquaredDistance(const HullPoint& a, const HullPoint& b)
{
    double dx = bg::get<0>(a) - bg::get<0>(b), dy = bg::get<1>(a) - bg::get<1>(b);
    return dx * dx + dy * dy;
}

// Angle counter-clockwise from `from` to `to`, in [0, 2 pi).
double AngleBetween(double fromX, double fromY, double toX, double toY)
{
    double angle = std::atan2(fromX * toY - fromY * toX, fromX * toX + fromY * toY);
    if (angle < 0.0)
        angle += kTwoPi;
    return angle >= kTwoPi ? 0.0 : angle;
}

// An open hull's polyline runs through its points by distance from the start. That is a line
// only when every step moves on along the start-to-end axis by more than the coincidence
// distance; points that stray across the axis could otherwise be visited back and forth, and
// outline segments lying over one another would lose faces in the node graph.
bool FollowsOneLine(const HullGroup& group, const HullPoint& start, const HullPoint& end)
{
    double axisX = bg::get<0>(end) - bg::get<0>(start), axisY = bg::get<1>(end) - bg::get<1>(start);
    double length = std::sqrt(axisX * axisX + axisY * axisY);
    if (!(length > 0.0))
        return true;
    std::vector<std::pair<double, double>>
        byDistance;  // (squared distance from start, position along the axis)
    for (const HullGroupItem& item : group) {
        double dx = bg::get<0>(item.first) - bg::get<0>(start),
               dy = bg::get<1>(item.first) - bg::get<1>(start);
        byDistance.emplace_back(dx * dx + dy * dy, (dx * axisX + dy * axisY) / length);
    }
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
                         return a.first < b.first;
                     });
    for (std::size_t i = 1; i < byDistance.size(); ++i) {
        if (!(byDistance[i].second - byDistance[i - 1].second > m_ElementalFuzz))
            return false;
    }
    return true;
}

typedef bg::strategy::side::services::default_strategy<bg::cartesian_tag>::type HullSide;

// Buffers of the hull construction, kept from one hull to the next on each thread: a refinement
// builds tens of thousands of hulls of a handful of points, and fresh buffers cost more heap
// blocks per hull than the hull has points.
struct HullScratch {
    std::vector<HullPoint> m_Lower;
    std::vector<HullPoint> m_Upper;
    std::vector<HullPoint> m_LowerHull;
    std::vector<HullPoint> m_UpperHull;
    HullPolygon m_Polygon;
    // The angle map as a cycle with links, while the closed outline is made.
    std::vector<const HullGroupItem*> m_Items;
    std::vector<std::size_t> m_Next;
    std::vector<std::size_t> m_Prev;
    std::vector<char> m_Removed;
};

HullScratch& ThreadHullScratch()
{
    thread_local HullScratch scratch;
    return scratch;
}

template <int Factor>
void AddToHalfHull(const HullPoint& p, std::vector<HullPoint>& output)
{
    output.push_back(p);
    std::size_t size = output.size();
    while (size >= 3) {
        const HullPoint last = output[size - 1];
        if (Factor * HullSide::apply(output[size - 3], last, output[size - 2]) > 0)
            return;
        output.pop_back();
        output.pop_back();
        output.push_back(last);
        --size;
    }
}

template <int Factor>
void BuildHalfHull(const std::vector<HullPoint>& input, std::vector<HullPoint>& output,
                   const HullPoint& left, const HullPoint& right)
{
    output.clear();
    output.push_back(left);
    for (const HullPoint& p : input)
        AddToHalfHull<Factor>(p, output);
    AddToHalfHull<Factor>(right, output);
}

// The convex hull of the group's points, counter-clockwise and closed, into `ring`: the steps of
// the library's Graham-Andrew hull with its own predicates, so the ring is the same to the last
// bit, but in the thread's kept buffers.
void GroupConvexHull(const HullGroup& group, HullScratch& scratch, std::vector<HullPoint>& ring)
{
    ring.clear();
    if (group.empty())
        return;
    const bg::less<HullPoint> less;
    const bg::greater<HullPoint> greater;
    auto leftmost = group.begin(), rightmost = group.begin();
    for (auto it = std::next(group.begin()); it != group.end(); ++it) {
        if (less(it->first, leftmost->first))
            leftmost = it;
        if (greater(it->first, rightmost->first))
            rightmost = it;
    }
    const HullPoint left = leftmost->first, right = rightmost->first;
    scratch.m_Lower.clear();
    scratch.m_Upper.clear();
    for (const HullGroupItem& item : group) {
        // Points on the line from left to right are never hull corners.
        const int side = HullSide::apply(left, right, item.first);
        if (side == 1)
            scratch.m_Upper.push_back(item.first);
        else if (side == -1)
            scratch.m_Lower.push_back(item.first);
    }
    std::sort(scratch.m_Lower.begin(), scratch.m_Lower.end(), less);
    std::sort(scratch.m_Upper.begin(), scratch.m_Upper.end(), less);
    BuildHalfHull<-1>(scratch.m_Lower, scratch.m_LowerHull, left, right);
    BuildHalfHull<1>(scratch.m_Upper, scratch.m_UpperHull, left, right);
    ring.assign(scratch.m_LowerHull.begin(), scratch.m_LowerHull.end());
    ring.insert(ring.end(), std::next(scratch.m_UpperHull.rbegin()), scratch.m_UpperHull.rend());
    if (scratch.m_LowerHull.size() + scratch.m_UpperHull.size() - 1 < 4)
        ring.push_back(scratch.m_LowerHull.front());
}

}  // namespace

CMrvConvexHull::CMrvConvexHull(const HullGroup& group, FixPointSlotDeque& slots)
{
    RegisterHull(this);
    ClassifyHullGroup(group);
    if (m_IsClosed)
        m_AngleMap.reserve(group.size());
    for (const HullGroupItem& item : group)
        AddGroupPoint(item);
    // A stable sort keeps equal keys in the order the items came, as a multimap would.
    std::stable_sort(m_AngleMap.begin(), m_AngleMap.end(),
                     [](const std::pair<std::pair<double, double>, HullGroupItem>& a,
                        const std::pair<std::pair<double, double>, HullGroupItem>& b) {
                         return a.first < b.first;
                     });
    if (m_IsClosed)
        BuildClosedHull(slots);
    else
        BuildOpenHull(slots);
}

CMrvConvexHull::~CMrvConvexHull() = default;

void* CMrvConvexHull::operator new(std::size_t size)
{
    return size == sizeof(CMrvConvexHull) ? g_HullPool.Allocate() : ::operator new(size);
}

void CMrvConvexHull::operator delete(void* block, std::size_t size) noexcept
{
    if (size == sizeof(CMrvConvexHull))
        g_HullPool.Free(block);
    else
        ::operator delete(block);
}

void CMrvConvexHull::ClassifyHullGroup(const HullGroup& group)
{
    const HullGroupItem* minX = nullptr;
    const HullGroupItem* maxX = nullptr;
    const HullGroupItem* minY = nullptr;
    const HullGroupItem* maxY = nullptr;
    for (const HullGroupItem& entry : group) {
        const HullGroupItem* item = &entry;
        double x = bg::get<0>(item->first), y = bg::get<1>(item->first);
        if (!minX || x < bg::get<0>(minX->first))
            minX = item;
        if (!maxX || x > bg::get<0>(maxX->first))
            maxX = item;
        if (!minY || y < bg::get<1>(minY->first))
            minY = item;
        if (!maxY || y > bg::get<1>(maxY->first))
            maxY = item;
    }
    bool useX =
        SquaredDistance(minX->first, maxX->first) > SquaredDistance(minY->first, maxY->first);
    const HullPoint& start = useX ? minX->first : minY->first;
    const HullPoint& end = useX ? maxX->first : maxY->first;
    double spread = kOpenHullSpread * std::sqrt(SquaredDistance(start, end));

    m_IsClosed = 0;
    for (const HullGroupItem& entry : group) {
        if (DistanceToSegment(entry.first, start, end) > spread) {
            m_IsClosed = 1;
            break;
        }
    }
    if (!m_IsClosed && !FollowsOneLine(group, start, end))
        m_IsClosed = 1;
    if (!m_IsClosed) {
        m_Centre = ToAcGe(start);
        return;
    }
    HullScratch& scratch = ThreadHullScratch();
    HullPolygon& hull = scratch.m_Polygon;
    GroupConvexHull(group, scratch, hull.outer());
    HullPoint centroid(0.0, 0.0);
    try {
        bg::centroid(hull, centroid);
        m_Centre = ToAcGe(centroid);
    } catch (const bg::centroid_exception&) {
        m_Centre = ToAcGe(hull.outer().empty() ? group.front().first : hull.outer().front());
    }
    if (!std::isfinite(m_Centre.x) || !std::isfinite(m_Centre.y))
        m_Centre = ToAcGe(hull.outer().empty() ? group.front().first : hull.outer().front());
}

void CMrvConvexHull::AddGroupPoint(const HullGroupItem& item)
{
    double dx = bg::get<0>(item.first) - m_Centre.x;
    double dy = bg::get<1>(item.first) - m_Centre.y;
    double distanceSq = dx * dx + dy * dy;
    if (m_IsClosed) {
        double angle = std::atan2(dy, dx);
        if (angle < 0.0)
            angle += kTwoPi;
        if (angle >= kTwoPi)
            angle = 0.0;
        m_AngleMap.emplace_back(std::make_pair(angle, distanceSq), item);
    } else {
        m_DistanceMap.emplace(distanceSq, item);
    }
}

void CMrvConvexHull::BuildOpenHull(FixPointSlotDeque& slots)
{
    while (!m_DistanceMap.empty() && !slots[m_DistanceMap.begin()->second.second].empty())
        m_DistanceMap.erase(m_DistanceMap.begin());
    while (!m_DistanceMap.empty() && !slots[std::prev(m_DistanceMap.end())->second.second].empty())
        m_DistanceMap.erase(std::prev(m_DistanceMap.end()));
    for (const auto& entry : m_DistanceMap) {
        m_HullPoints.push_back(entry.second.first);
        slots[entry.second.second].SetHull(m_RegistryPosition);
    }
    m_DistanceMap.clear();
}

void CMrvConvexHull::NoteTouchingHull(const FixPointSlot& slot)
{
    const HullRegistryPosition* position = slot.Hull();
    if (!position)
        return;
    CMrvConvexHull* other = (*position)->second;
    if (!other->m_IsClosed)
        return;
    CMrvConvexHull* root = AbsorbingRoot(other);
    if (root != this)
        m_TouchingHulls.insert(root->m_RegistryPosition);
}

void CMrvConvexHull::BuildClosedHull(FixPointSlotDeque& slots)
{
    // The angle map as a cycle with links, so removals keep the map order.
    HullScratch& scratch = ThreadHullScratch();
    std::vector<const HullGroupItem*>& items = scratch.m_Items;
    items.clear();
    std::size_t start = 0;
    double farthest = -1.0;
    for (const auto& entry : m_AngleMap) {
        if (entry.first.second > farthest) {
            farthest = entry.first.second;
            start = items.size();
        }
        items.push_back(&entry.second);
    }
    std::size_t count = items.size();
    std::vector<std::size_t>& next = scratch.m_Next;
    std::vector<std::size_t>& prev = scratch.m_Prev;
    std::vector<char>& removed = scratch.m_Removed;
    next.resize(count);
    prev.resize(count);
    removed.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        next[i] = (i + 1) % count;
        prev[i] = (i + count - 1) % count;
    }
    auto x = [&](std::size_t i) { return bg::get<0>(items[i]->first); };
    auto y = [&](std::size_t i) { return bg::get<1>(items[i]->first); };

    std::size_t a = start, k = a, n = next[k], m = next[n];
    while (n != a) {
        double ux = x(m) - x(n), uy = y(m) - y(n);
        double vx = x(k) - x(n), vy = y(k) - y(n);
        bool reflex = ux * vy - uy * vx < 0.0 && AngleBetween(vx, vy, ux, uy) < kReflexAngleLimit;
        if (reflex) {
            removed[n] = 1;
            next[k] = m;
            prev[m] = k;
            if (k == a) {
                n = m;
                m = next[n];
            } else {
                n = k;
                k = prev[k];
            }
        } else {
            k = n;
            n = m;
            m = next[m];
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (!removed[i])
            continue;
        FixPointSlot& slot = slots[items[i]->second];
        if (slot.empty())
            slot.SetUsedUp();
        else
            NoteTouchingHull(slot);
    }
    // Sized once: grown point by point, a ring of five corners took four heap blocks.
    auto& ring = m_HullPolygon.outer();
    ring.reserve(static_cast<std::size_t>(std::count(removed.begin(), removed.end(), 0)) + 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (removed[i])
            continue;
        FixPointSlot& slot = slots[items[i]->second];
        NoteTouchingHull(slot);
        ring.push_back(items[i]->first);
        slot.SetHull(m_RegistryPosition);
    }
    ring.push_back(ring.front());

    UniteTouchingHulls();
    for (const HullRegistryPosition& position : m_AbsorbedHulls) {
        CMrvConvexHull* absorbed = position->second;
        absorbed->m_AbsorbedBy = m_RegistryPosition;
        absorbed->m_Absorbed = 1;
    }
    m_TouchingHulls.clear();
    // Given back, not kept: every hull lives on to the end of the refinement.
    decltype(m_AngleMap)().swap(m_AngleMap);
}

void CMrvConvexHull::UniteTouchingHulls()
{
    for (const HullRegistryPosition& position : m_TouchingHulls) {
        CMrvConvexHull* other = position->second;
        if (other == this)
            continue;
        std::vector<HullPolygon> united;
        try {
            bg::union_(m_HullPolygon, other->m_HullPolygon, united);
        } catch (const bg::overlay_invalid_input_exception& e) {
            std::string text = e.what();
            WriteDebugOutput(L"\n%ls", std::wstring(text.begin(), text.end()).c_str());
            continue;
        }
        if (united.size() != 1)
            continue;
        m_HullPolygon = std::move(united.front());
        m_AbsorbedHulls.insert(other->m_AbsorbedHulls.begin(), other->m_AbsorbedHulls.end());
        m_AbsorbedHulls.insert(other->m_RegistryPosition);
        other->m_AbsorbedHulls.clear();
    }
}

bool IsHullAbsorbed(const CMrvConvexHull& hull)
{
    return hull.m_Absorbed != 0;
}

CMrvConvexHull* AbsorbingRoot(CMrvConvexHull* hull)
{
    // Each take-over goes to a newer hull, so the chain is finite; the bound guards against a
    // damaged chain all the same.
    for (std::size_t steps = 0; hull->m_Absorbed && steps < 1000000; ++steps)
        hull = hull->m_AbsorbedBy->second;
    return hull;
}

int ProcessHull(CMrvConvexHull& hull, double& tolerance)
{
    if (!hull.m_IsClosed)
        return RESULT_DONE;
    auto& inners = hull.m_HullPolygon.inners();
    for (auto ring = inners.begin(); ring != inners.end();) {
        if (ring->empty()) {
            ring = inners.erase(ring);
            continue;
        }
        HullPoint reference = ring->front();
        if (std::fabs(bg::area(*ring)) > 0.0) {
            try {
                bg::centroid(*ring, reference);
            } catch (const bg::centroid_exception&) {
                reference = ring->front();
            }
        }
        double greatest = 0.0;
        for (const HullPoint& p : *ring)
            greatest = std::max(greatest, std::sqrt(SquaredDistance(p, reference)));
        if (greatest <= tolerance)
            ring = inners.erase(ring);
        else
            ++ring;
    }
    return RESULT_DONE;
}

HullBox HullBoundingBox(const CMrvConvexHull& hull)
{
    HullBox box;
    if (hull.m_IsClosed) {
        bg::envelope(hull.m_HullPolygon.outer(), box);
        return box;
    }
    bg::assign_inverse(box);
    for (const HullPoint& p : hull.m_HullPoints)
        bg::expand(box, p);
    return box;
}

double HullBoxArea(const CMrvConvexHull& hull)
{
    HullBox box = HullBoundingBox(hull);
    return (bg::get<bg::max_corner, 0>(box) - bg::get<bg::min_corner, 0>(box)) *
           (bg::get<bg::max_corner, 1>(box) - bg::get<bg::min_corner, 1>(box));
}

namespace {

template <typename Points>
void AppendEdges(const Points& points, ElementList& output)
{
    // One pair of ends serves every edge: a vector per edge would cost a heap block each.
    std::vector<AcGePoint2d> ends(2);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        ends[0] = ToAcGe(points[i]);
        ends[1] = ToAcGe(points[i + 1]);
        output.push_back(new CMrvElement(ends));
    }
}

}  // namespace

int HullToSegmentElements(const CMrvConvexHull& hull, ElementList& output)
{
    if (!hull.m_IsClosed) {
        AppendEdges(hull.m_HullPoints, output);
        return RESULT_DONE;
    }
    AppendEdges(hull.m_HullPolygon.outer(), output);
    for (const auto& ring : hull.m_HullPolygon.inners())
        AppendEdges(ring, output);
    return RESULT_DONE;
}
