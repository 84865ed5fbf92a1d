// The curve element: one 2D curve piece in the working plane, owned together with its length,
// bounding box and id, and the list of element pointers every engine stage works on.
#pragma once

#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <boost/container/deque.hpp>
#include <boost/container/flat_set.hpp>
#include <boost/container/list.hpp>
#include <boost/container/set.hpp>
#include <boost/container/vector.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "engine/blockpool.h"
#include "geometry/acge.h"
#include "geometry/gecurvecurveint2d.h"

class AcRxObject;

// Type codes stored in m_Type.
enum ElementType : short {
    ELEMENT_NONE = -1,  // nothing could be built; always marked invalid
    ELEMENT_LINE = 0,
    ELEMENT_ARC = 1,
    ELEMENT_CIRCLE = 2,
    ELEMENT_POINT = 3,
    ELEMENT_SPLINE = 4,
    ELEMENT_ELLIPSE = 5,
};

// The run's collected curves; an element's source link is a position in such a list.
typedef std::list<AcRxObject*> CollectedCurveList;

// Bounding box; empty (minimum above maximum) until something was measured.
struct ElementExtents {
    AcGePoint2d m_Min;
    AcGePoint2d m_Max;

    static ElementExtents Empty();
    bool IsEmpty() const { return m_Min.x > m_Max.x || m_Min.y > m_Max.y; }
    void Add(const AcGePoint2d& point);
    // The corner on the maximum side in x where `side` has bit 1, in y where it has bit 2.
    AcGePoint2d Corner(unsigned side) const
    {
        return AcGePoint2d(side & 1u ? m_Max.x : m_Min.x, side & 2u ? m_Max.y : m_Min.y);
    }
};

// One polyline vertex of a closed outline.
struct OutlineVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};
// Side by side: outlines are built, walked and dropped, never cut in the middle.
typedef std::vector<OutlineVertex> OutlineVertexList;

class CMrvElement;
// The entries of every element list come from one pool, so lists splice into one another freely.
BlockPool& ElementListEntryPool();
typedef boost::container::list<CMrvElement*, PooledAllocator<CMrvElement*, ElementListEntryPool>>
    ElementList;

// The end points of one element held in place, for the many callers that look at them once:
// no container is allocated per question.
struct ElementEnds {
    AcGePoint2d m_Points[2];
    int m_Count = 0;

    bool IsPair() const { return m_Count == 2; }
    const AcGePoint2d& front() const { return m_Points[0]; }
    const AcGePoint2d& back() const { return m_Points[m_Count > 0 ? m_Count - 1 : 0]; }
    const AcGePoint2d* begin() const { return m_Points; }
    const AcGePoint2d* end() const { return m_Points + m_Count; }
};

// The point of a point element, held in the element itself: a heap block of its own for every
// point element would cost more than the point. The engine keeps finite points only, so a point
// without a number for x stands for no point, and no flag of its own widens every element.
class ElementPoint {
public:
    ElementPoint() = default;
    explicit ElementPoint(const AcGePoint2d& point) : m_Value(point) {}

    explicit operator bool() const { return !std::isnan(m_Value.x); }
    const AcGePoint2d& operator*() const { return m_Value; }
    const AcGePoint2d* operator->() const { return &m_Value; }
    const AcGePoint2d* get() const { return *this ? &m_Value : nullptr; }
    void reset() { m_Value.x = std::numeric_limits<double>::quiet_NaN(); }
    void reset(const AcGePoint2d& point) { m_Value = point; }

private:
    AcGePoint2d m_Value{std::numeric_limits<double>::quiet_NaN(), 0.0};
};

// The samples of a spline or ellipse element, with the index that finds the nearest of them.
// Only those two kinds have samples, so the element holds a single pointer, empty for every
// line, arc, circle and point: most of a run's hundreds of thousands of elements.
class ElementSamples {
public:
    typedef boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian> SamplePoint;
    // (parameter, holder of the address of the sample's value in the index)
    typedef std::pair<double, boost::any> SampleEntry;
    // Filled once, in one block, so the positions the index holds stay valid.
    typedef boost::container::vector<SampleEntry> SampleDeque;
    typedef std::pair<SamplePoint, SampleDeque::iterator> SampleValue;
    typedef boost::geometry::index::rtree<SampleValue, boost::geometry::index::rstar<16, 4, 4, 32>>
        SampleIndex;

    bool empty() const { return !m_Store || m_Store->m_Entries.empty(); }
    std::size_t size() const { return m_Store ? m_Store->m_Entries.size() : 0; }
    SampleDeque::const_iterator begin() const { return Entries().begin(); }
    SampleDeque::const_iterator end() const { return Entries().end(); }
    SampleDeque::const_iterator cbegin() const { return begin(); }
    SampleDeque::const_iterator cend() const { return end(); }
    const SampleEntry& operator[](std::size_t i) const { return Entries()[i]; }
    const SampleIndex& Index() const;
    void clear() { m_Store.reset(); }
    // Takes the entries and indexes their points (points[i] belongs to entries[i]; no points
    // leave the index empty). Each entry then holds the address of its value in the index.
    void Assign(SampleDeque&& entries, const std::vector<SamplePoint>& points);

private:
    struct Store {
        SampleDeque m_Entries;
        SampleIndex m_Index;
    };
    const SampleDeque& Entries() const;

    std::unique_ptr<Store> m_Store;
};

class CMrvElement {
public:
    typedef ElementSamples::SamplePoint SamplePoint;
    typedef ElementSamples::SampleEntry SampleEntry;
    typedef ElementSamples::SampleDeque SampleDeque;
    typedef ElementSamples::SampleValue SampleValue;
    typedef ElementSamples::SampleIndex SampleIndex;
    typedef std::map<int, std::pair<AcGePoint2d, boost::any>> CirclePointMap;

    // The element of `curve`, whose ownership passes to the element.
    CMrvElement(AcGeCurve2d* curve, short type);
    // 2 points: a line from the first to the last; 3 points: an arc from the first through the
    // second to the third.
    explicit CMrvElement(const std::vector<AcGePoint2d>& points);
    explicit CMrvElement(const std::vector<AcGePoint3d>& points);
    explicit CMrvElement(const AcGePoint2d& point);
    // An independent copy with a new id, no source link and no split parameters.
    CMrvElement(const CMrvElement& other);
    CMrvElement& operator=(const CMrvElement&) = delete;
    ~CMrvElement();

    // Elements come from ElementPool: a run makes and frees hundreds of thousands of them.
    // The element moved into a new block: the same id, geometry, split parameters and source
    // link; `other` is left without curve, samples or split parameters, only to be deleted.
    static CMrvElement* Relocate(CMrvElement& other);
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }
    AcGeCurve2d* GetCurve() const { return m_Curve.get(); }
    const AcGePoint2d* GetPoint() const { return m_Point.get(); }
    double GetLength() const { return m_Length; }
    const ElementExtents& GetExtents() const { return m_Extents; }
    bool IsElementArc() const { return m_Type == ELEMENT_ARC; }
    bool IsElementCircle() const { return m_Type == ELEMENT_CIRCLE; }
    bool IsElementClosed() const;
    bool IsInnerParam(double param) const;

    // Start and end point; 700 for a point element (its point is still given) or when the
    // source link no longer leads to a curve.
    int GetEndPoints(std::deque<AcGePoint2d>& points) const;
    // The same points and status, delivered in place.
    int GetEndPoints(ElementEnds& ends) const;
    AcGePoint2d GetPointAtParam(double param) const;
    bool GetParamAtPoint(const AcGePoint2d& point, double& param) const;
    AcGePoint2d GetMidPoint() const;
    double GetArcBulge() const;
    bool GetIntersectionParams(const CMrvElement& other, std::list<double>& ownParams,
                               std::list<double>& otherParams) const;
    // The same parameters, appended to vectors the caller keeps from one pair to the next.
    bool GetIntersectionParams(const CMrvElement& other, std::vector<double>& ownParams,
                               std::vector<double>& otherParams) const;
    // Whether this line and the other are segments the crossing search takes as lying along
    // each other: the parameters it gives them are then their ends' own, none inside both.
    bool LiesAlongSegment(const CMrvElement& other) const;

    int SampleByCount(int count, std::list<AcGePoint2d>& points) const;
    int SampleByLength(double step, std::vector<AcGePoint2d>& points) const;
    int GetDivisionPoints3d(double divisionLength, std::deque<AcGePoint3d>& points) const;
    int GetSamplePoints(std::deque<AcGePoint2d>& points) const;
    int GetClosedOutline(OutlineVertexList& vertices) const;
    int SplitCircleIntoArcs(ElementList& target) const;

    // The sample nearest to a point, as a position in m_Samples; end() when there are none.
    SampleDeque::const_iterator NearestSample(const AcGePoint2d& point) const;
    static AcGePoint2d SampleValuePoint(const SampleValue& value);

    static constexpr unsigned char kEndCornerBits = 7;
    static constexpr unsigned char kHasSource = 8;
    AcRxObject* GetSourceEntity() const;
    void SetSourceLink(CollectedCurveList::iterator position)
    {
        m_Source = position;
        // A source's ends are asked of the source, never of the box.
        m_LinkBits = kHasSource;
    }
    void DropSourceLink() { m_LinkBits &= static_cast<unsigned char>(~kHasSource); }
    bool HasSourceLink() const { return (m_LinkBits & kHasSource) != 0; }
    // 0, or 1 + the side (as ElementExtents::Corner takes it) of the corner the line starts at.
    unsigned EndCorners() const { return m_LinkBits & kEndCornerBits; }
    void SetEndCorners(unsigned corners)
    {
        m_LinkBits = static_cast<unsigned char>((m_LinkBits & kHasSource) | corners);
    }

    // The members are ordered so that the small ones share their words: a run holds hundreds
    // of thousands of elements at once.
    // Parameters at which the main tree list stage will cut the element; a sorted vector, since
    // an element is cut at a few parameters at most.
    boost::container::flat_set<double> m_SplitParams;
    ElementSamples m_Samples;
    short m_Type = ELEMENT_NONE;
    bool m_Invalid = false;
    // Whether m_Source leads to the element's curve (kHasSource) and, for a line whose box
    // corners give back its ends bit for bit, 1 + the side of the corner it starts at (it ends at
    // the opposite one; kEndCornerBits): the many loops that only look at a line's ends then
    // never reach into its curve. Both share the byte beside the type instead of a word each.
    unsigned char m_LinkBits = 0;
    int m_Id = 0;
    std::unique_ptr<AcGeCurve2d> m_Curve;
    ElementPoint m_Point;
    ElementExtents m_Extents = ElementExtents::Empty();
    double m_Length = 0.0;
    double m_ParamTolerance = 0.0;
    CollectedCurveList::iterator m_Source;

    // An element with nothing built and no id yet; the conversion of database curves fills it
    // and then calls AssignNewId and FinishCurveElement.
    CMrvElement();
    // Takes the next id (TakeElementId).
    void AssignNewId();
    // Length, parameter tolerance, samples of splines and ellipses, and extents of a valid
    // element with a curve; extents alone for a point element.
    void FinishCurveElement();
    // Marks the element invalid and drops its geometry, so no stage can mistake it for a point
    // or a curve before the first cleaning stage frees it.
    void MarkInvalid();

private:
    struct Relocation {};
    CMrvElement(Relocation, CMrvElement& other);
    void CheckCurveNumbers();
    void BuildFromPoints(const std::vector<AcGePoint2d>& points);
};

// The pool of every CMrvElement; empty whenever no element lives.
BlockPool& ElementPool();

// Program-wide element id counter: never reset, so ids stay unique across runs.
extern std::atomic<int> g_ElementCounter;
// Takes the next value of g_ElementCounter, for an element or for a piece that is never made but
// keeps the id it would have had. Every new element takes one, so it is a single atomic step,
// not a lock.
int TakeElementId();

// Length over the curve's interval and the parameter distance of 0.45 * m_ElementalFuzz of
// length at the curve's average speed; both 0 without a curve or for a curve of no length.
void MeasureCurve(const AcGeCurve2d* curve, double& length, double& paramTolerance);
// The curve's interval, read with the bound tolerance the engine always uses.
AcGeInterval CurveInterval(const AcGeCurve2d& curve);

// The division parameters of the curve's interval, rising: its start, the steps of about
// `divisionLength` between, and its end unless the curve is closed.
int DivideParameterRange(const CMrvElement& element, double divisionLength,
                         std::vector<double>& params);
int DivideParameterRange(const CMrvElement& element, double divisionLength,
                         std::set<double>& params);
int ThinSampleParams(const CMrvElement& element, std::set<double>& params);
void BuildSampleIndex(CMrvElement& element, const std::set<double>& params);
void ComputeExtents(CMrvElement& element);
// The arc length between the ring points of a circle or arc of this radius: the polygon step,
// made finer where a chord would stray more than m_MainFuzz from the arc, and never more than
// a 32nd of the circle, so that rings keep the shape of their curves at every drawing scale.
double RingStepOnCircle(double radius);
// The division length that cuts a circular curve of this length and radius into equal pieces
// no longer than RingStepOnCircle: the division's last piece is never a longer one.
double RingDivisionLength(double length, double radius);
// Points of the full circle of a circle or arc element, RingStepOnCircle apart.
int SampleCirclePoints(const CMrvElement& element, CMrvElement::CirclePointMap& points);
