// Small outlines that join element ends which miss one another by less than the gap tolerance:
// a group of nearby fix points becomes a closed convex outline, or an open polyline when the
// points lie on a line.
#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/container/deque.hpp>
#include <boost/container/list.hpp>
#include <boost/geometry.hpp>
#include <boost/ptr_container/ptr_map.hpp>

#include "engine/element.h"

class CMrvConvexHull;

typedef boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian> HullPoint;
// Counter-clockwise and closed. Vectors, not deques: a deque takes two heap blocks even empty,
// and every hull holds three of these besides the ones its building makes.
typedef boost::geometry::model::polygon<HullPoint, false, true, std::vector, std::vector>
    HullPolygon;
typedef boost::geometry::model::linestring<HullPoint, std::vector> HullLinestring;
typedef boost::geometry::model::box<HullPoint> HullBox;

// The hulls of one thread, owned by the registry and keyed by hull id.
typedef boost::ptr_map<int, CMrvConvexHull> HullRegistryMap;
typedef HullRegistryMap::iterator HullRegistryPosition;

// What became of one fix point: free, used up inside a closed outline, or on the outline of a
// hull. Held by value: a refinement marks some hundred thousand points, and a holder of any
// type would take a heap block for each.
class FixPointSlot {
public:
    bool empty() const { return m_State == kFree; }
    bool IsUsedUp() const { return m_State == kUsedUp; }
    // The registry position of the hull on whose outline the point lies; null for no hull.
    const HullRegistryPosition* Hull() const { return m_State == kOnHull ? &m_Hull : nullptr; }
    void SetUsedUp() { m_State = kUsedUp; }
    void SetHull(const HullRegistryPosition& position)
    {
        m_Hull = position;
        m_State = kOnHull;
    }

private:
    enum State : char { kFree, kUsedUp, kOnHull };
    HullRegistryPosition m_Hull;
    State m_State = kFree;
};
// One block: the slots are made at once before the first hull, and a deque's blocks of a few
// dozen slots each cost the heap thousands of blocks to give back per refinement.
typedef std::vector<FixPointSlot> FixPointSlotDeque;

// (fix point, position of its slot)
typedef std::pair<HullPoint, std::size_t> HullGroupItem;
// Items by value: a refinement makes tens of thousands of groups of a handful of points each.
typedef std::vector<HullGroupItem> HullGroup;

// The refinement's hulls; the registry owns them.
typedef boost::container::list<CMrvConvexHull*> HullList;

struct CompareHullItemsById {
    bool operator()(const HullRegistryPosition& a, const HullRegistryPosition& b) const
    {
        return a->first < b->first;
    }
};
typedef std::set<HullRegistryPosition, CompareHullItemsById> HullPositionSet;

class CMrvConvexHull {
public:
    // Builds the hull of a group of at least two items, registers it for the calling thread and
    // writes the slots of its points.
    CMrvConvexHull(const HullGroup& group, FixPointSlotDeque& slots);
    ~CMrvConvexHull();
    // From a pool of hull-sized blocks: a refinement makes and frees tens of thousands of hulls
    // among blocks of every other size, where each took the heap a search of its free lists.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    CMrvConvexHull(const CMrvConvexHull&) = delete;
    CMrvConvexHull& operator=(const CMrvConvexHull&) = delete;

    HullPositionSet m_AbsorbedHulls;
    char m_Absorbed = 0;
    HullPolygon m_HullPolygon;
    HullLinestring m_HullPoints;
    AcGePoint2d m_Centre;
    // (angle about the centre, squared distance) and the item, ordered by that key with equal
    // keys in the order the items came; emptied once the outline is built.
    std::vector<std::pair<std::pair<double, double>, HullGroupItem>> m_AngleMap;
    std::multimap<double, HullGroupItem> m_DistanceMap;
    int m_HullId = 0;
    HullRegistryPosition m_RegistryPosition;
    HullRegistryPosition m_AbsorbedBy;
    int m_IsClosed = 0;
    HullPositionSet m_TouchingHulls;

private:
    void ClassifyHullGroup(const HullGroup& group);
    void AddGroupPoint(const HullGroupItem& item);
    void BuildOpenHull(FixPointSlotDeque& slots);
    void BuildClosedHull(FixPointSlotDeque& slots);
    void NoteTouchingHull(const FixPointSlot& slot);
    void UniteTouchingHulls();
};

bool IsHullAbsorbed(const CMrvConvexHull& hull);
// The hull that finally took this one over, following the chain of take-overs to its end; the
// hull itself when nobody took it over.
CMrvConvexHull* AbsorbingRoot(CMrvConvexHull* hull);
// 100; drops the inner rings of a closed hull whose points all lie within `tolerance` of the
// ring's centroid.
int ProcessHull(CMrvConvexHull& hull, double& tolerance);
HullBox HullBoundingBox(const CMrvConvexHull& hull);
double HullBoxArea(const CMrvConvexHull& hull);
// 100; appends one line element per outline edge (outer ring, then inner rings).
int HullToSegmentElements(const CMrvConvexHull& hull, ElementList& output);
