/*
 * Creates, copies, moves, invalidates and measures curve elements, whose memory comes from a
 * shared block pool. A new element takes an id, has its numbers checked, and is then measured,
 * sampled if it is a spline or ellipse, and boxed; the order matters because the box of a sampled
 * curve is read from its samples. Input that fails a check still yields an element with an id, but
 * one emptied by MarkInvalid. The pools and the id counter are shared by all elements, and the
 * counter is atomic.
 */
#include "engine/element.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/enginelocks.h"
#include "engine/tolerances.h"

std::atomic<int> g_ElementCounter{0};
boost::timed_mutex g_CurveEvalMutex;

namespace {

// Chunks of this size hold over ten thousand elements or tens of thousands of list entries: few
// enough for a plan's pools to be a hundred-odd chunks, small enough that the survivors of a
// stage that freed most of its elements leave most chunks nearly empty, to be given back. A
// huge page each, so a run's pools fault once per chunk rather than once per small page.
constexpr std::size_t kPoolChunkBytes = 2 * 1024 * 1024;
// A list entry holds two links and the element pointer.
constexpr std::size_t kListEntryBytes = 3 * sizeof(void*);

// Its blocks have exactly the size of a CMrvElement, which is why operator new and operator delete
// compare sizes before they use it.
BlockPool g_ElementPool(sizeof(CMrvElement), kPoolChunkBytes);
BlockPool g_ListEntryPool(kListEntryBytes, kPoolChunkBytes);

// Interval bounds are always read with this tolerance.
constexpr double kIntervalTolerance = 1e-12;
// The parameter tolerance covers this share of m_ElementalFuzz of length along the curve.
constexpr double kParamToleranceShare = 0.45;
// Splines and ellipses are sampled every this many gap tolerances of length.
constexpr double kSampleSpacingInMainFuzz = 3.0;

bool IsFinite(double value)
{
    return std::isfinite(value);
}
bool IsFinitePoint(const AcGePoint2d& p)
{
    return IsFinite(p.x) && IsFinite(p.y);
}

bool SameBits(const AcGePoint2d& a, const AcGePoint2d& b)
{
    // Compares bits because == takes 0.0 and -0.0 as equal, and a corner must give back the stored
    // end exactly.
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof(double)) == 0;
}

// The end corners of a line with these ends and this box; 0 where the corners would not give
// back the very same bits (a zero of the other sign in the box).
unsigned EndCornersOf(const ElementExtents& box, const ElementEnds& ends)
{
    if (!ends.IsPair())
        return 0;
    // Bit 1 says that the line starts at the larger x, bit 2 at the larger y. A line from (5, 1)
    // to (2, 4) has side 1: corner 1 is (5, 1), and the opposite corner, 1 ^ 3 = 2, is (2, 4).
    const unsigned side =
        (ends.front().x > ends.back().x ? 1u : 0u) | (ends.front().y > ends.back().y ? 2u : 0u);
    if (!SameBits(box.Corner(side), ends.front()) || !SameBits(box.Corner(side ^ 3u), ends.back()))
        return 0;
    // The added 1 keeps 0 free for "no corners recorded"; the results 1 to 4 fit into
    // kEndCornerBits.
    return 1u + side;
}

}  // namespace

ElementExtents ElementExtents::Empty()
{
    // With the bounds turned inside out, the first point added becomes both minimum and maximum,
    // so Add needs no special case for it.
    const double m = std::numeric_limits<double>::max();
    return ElementExtents{AcGePoint2d(m, m), AcGePoint2d(-m, -m)};
}

void ElementExtents::Add(const AcGePoint2d& point)
{
    // The order of the arguments matters: std::min and std::max return the first one when a
    // comparison with NaN fails, so a NaN coordinate leaves the box as it was.
    m_Min.x = std::min(m_Min.x, point.x);
    m_Min.y = std::min(m_Min.y, point.y);
    m_Max.x = std::max(m_Max.x, point.x);
    m_Max.y = std::max(m_Max.y, point.y);
}

AcGeInterval CurveInterval(const AcGeCurve2d& curve)
{
    AcGeInterval interval(kIntervalTolerance);
    curve.getInterval(interval);
    return interval;
}

void MeasureCurve(const AcGeCurve2d* curve, double& length, double& paramTolerance)
{
    length = 0.0;
    paramTolerance = 0.0;
    if (!curve)
        return;
    const AcGeInterval interval = CurveInterval(*curve);
    const double a = interval.lowerBound();
    const double b = interval.upperBound();
    // The tolerance below turns a length into a parameter step at average speed. With
    // m_ElementalFuzz 0.1, length 200 and interval 0 to 2 it is 0.1 / 200 * 2 * 0.45 = 0.00045. A
    // length that is not finite is still handed back, with tolerance 0.
    length = curve->length(a, b, g_EngineTolerance.equalPoint());
    // A curve without length has no speed to turn a distance into a parameter step.
    if (length > 0.0 && IsFinite(length))
        paramTolerance = m_ElementalFuzz / length * (b - a) * kParamToleranceShare;
}

BlockPool& ElementPool()
{
    return g_ElementPool;
}

BlockPool& ElementListEntryPool()
{
    return g_ListEntryPool;
}

void* CMrvElement::operator new(std::size_t size)
{
    // A class derived from CMrvElement with a larger size would not fit a pool block and goes to
    // the global heap.
    return size == sizeof(CMrvElement) ? g_ElementPool.Allocate() : ::operator new(size);
}

void CMrvElement::operator delete(void* block, std::size_t size) noexcept
{
    // Must mirror the test in operator new, so that a block returns to where it came from.
    if (size == sizeof(CMrvElement))
        g_ElementPool.Free(block);
    else
        ::operator delete(block);
}

CMrvElement::CMrvElement() = default;

CMrvElement::CMrvElement(AcGeCurve2d* curve, short type) : m_Type(type), m_Curve(curve)
{
    // The id is taken before the check, so an element that turns out invalid has one too. A null
    // curve also ends as invalid in the check.
    AssignNewId();
    CheckCurveNumbers();
    if (m_Invalid)
        return;
    FinishCurveElement();
}

CMrvElement::CMrvElement(const std::vector<AcGePoint2d>& points)
{
    BuildFromPoints(points);
}

CMrvElement::CMrvElement(const std::vector<AcGePoint3d>& points)
{
    std::vector<AcGePoint2d> flat;
    flat.reserve(points.size());
    for (const AcGePoint3d& p : points)
        flat.emplace_back(p.x, p.y);
    BuildFromPoints(flat);
}

void CMrvElement::BuildFromPoints(const std::vector<AcGePoint2d>& points)
{
    // Any other number of points, none included, counts as unusable and gives an invalid element.
    bool finite = points.size() == 2 || points.size() == 3;
    for (const AcGePoint2d& p : points)
        finite = finite && IsFinitePoint(p);
    if (finite) {
        if (points.size() == 2) {
            m_Type = ELEMENT_LINE;
            m_Curve.reset(new AcGeLineSeg2d(points.front(), points.back()));
        } else {
            m_Type = ELEMENT_ARC;
            m_Curve.reset(new AcGeCircArc2d(points[0], points[1], points[2]));
        }
    }
    AssignNewId();
    if (!finite) {
        MarkInvalid();
        return;
    }
    CheckCurveNumbers();
    if (m_Invalid)
        return;
    // Three points on one line give no circle to run on.
    if (m_Type == ELEMENT_ARC &&
        !(static_cast<const AcGeCircArc2d*>(m_Curve.get())->radius() > 0.0)) {
        MarkInvalid();
        return;
    }
    // Lines and arcs have no samples, so box and length are all that is left to do, and their
    // order does not matter here.
    ComputeExtents(*this);
    MeasureCurve(m_Curve.get(), m_Length, m_ParamTolerance);
}

CMrvElement::CMrvElement(const AcGePoint2d& point) : m_Type(ELEMENT_POINT), m_Point(point)
{
    AssignNewId();
    if (!IsFinitePoint(point)) {
        MarkInvalid();
        return;
    }
    // Without a curve this sets length and tolerance to 0 and boxes the single point.
    FinishCurveElement();
}

CMrvElement::CMrvElement(const CMrvElement& other)
    : m_Samples(), m_Type(other.m_Type), m_Invalid(other.m_Invalid),
      m_LinkBits(other.m_LinkBits & kEndCornerBits),
      m_Curve(other.m_Curve ? other.m_Curve->copy() : nullptr), m_Point(other.m_Point),
      m_Extents(other.m_Extents), m_Length(other.m_Length), m_ParamTolerance(other.m_ParamTolerance)
{
    // The entries hold addresses inside the other element's index, so they cannot be copied. Only
    // the parameters are taken over, and the samples are built anew on this element's own curve.
    if (!other.m_Samples.empty()) {
        std::set<double> params;
        for (const SampleEntry& entry : other.m_Samples)
            params.insert(entry.first);
        BuildSampleIndex(*this, params);
    }
    AssignNewId();
}

CMrvElement::CMrvElement(Relocation, CMrvElement& other)
    : m_SplitParams(std::move(other.m_SplitParams)), m_Samples(std::move(other.m_Samples)),
      m_Type(other.m_Type), m_Invalid(other.m_Invalid), m_LinkBits(other.m_LinkBits),
      m_Id(other.m_Id), m_Curve(std::move(other.m_Curve)), m_Point(other.m_Point),
      m_Extents(other.m_Extents), m_Length(other.m_Length),
      m_ParamTolerance(other.m_ParamTolerance), m_Source(other.m_Source)
{}

CMrvElement* CMrvElement::Relocate(CMrvElement& other)
{
    // Moving the samples moves only the pointer to their store, so the addresses held in the
    // entries stay valid and nothing is indexed again. The caller has to replace its pointers to
    // `other` and delete it.
    return new CMrvElement(Relocation{}, other);
}

CMrvElement::~CMrvElement() = default;

int TakeElementId()
{
    // fetch_add returns the value before the step, so a counter at 41 gives id 42 and the first id
    // is 1. Relaxed order is enough, because the ids only have to differ and guard no other data.
    return g_ElementCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CMrvElement::AssignNewId()
{
    m_Id = TakeElementId();
}

void CMrvElement::MarkInvalid()
{
    m_Invalid = true;
    m_Type = ELEMENT_NONE;
    // Clears the corners but leaves the source link; the id stays as well.
    SetEndCorners(0);
    m_Curve.reset();
    m_Point.reset();
    m_Samples.clear();
    m_Extents = ElementExtents::Empty();
    m_Length = 0.0;
    m_ParamTolerance = 0.0;
}

void CMrvElement::CheckCurveNumbers()
{
    bool finite = m_Curve != nullptr;
    if (finite) {
        // The bounds come first, since the default case below evaluates the curve at them.
        const AcGeInterval interval = CurveInterval(*m_Curve);
        finite = IsFinite(interval.lowerBound()) && IsFinite(interval.upperBound());
    }
    if (finite) {
        switch (m_Type) {
        case ELEMENT_ARC:
        case ELEMENT_CIRCLE: {
            // The cast also catches a type code that does not match the curve's class: it gives
            // null, and the element becomes invalid.
            const AcGeCircArc2d* arc = dynamic_cast<const AcGeCircArc2d*>(m_Curve.get());
            finite = arc && IsFinite(arc->radius()) && IsFinitePoint(arc->center()) &&
                     (m_Type == ELEMENT_CIRCLE ||
                      (IsFinite(arc->startAng()) && IsFinite(arc->endAng())));
            break;
        }
        case ELEMENT_ELLIPSE: {
            const AcGeEllipArc2d* ellipse = dynamic_cast<const AcGeEllipArc2d*>(m_Curve.get());
            finite = ellipse && IsFinite(ellipse->minorAxis().x) &&
                     IsFinite(ellipse->minorAxis().y) && IsFinite(ellipse->majorAxis().x) &&
                     IsFinite(ellipse->majorAxis().y) && IsFinitePoint(ellipse->center());
            break;
        }
        // Lines and splines are judged by their two end points.
        default: {
            const AcGeInterval interval = CurveInterval(*m_Curve);
            finite = IsFinitePoint(m_Curve->evalPoint(interval.upperBound())) &&
                     IsFinitePoint(m_Curve->evalPoint(interval.lowerBound()));
            break;
        }
        }
    }
    if (!finite)
        MarkInvalid();
}

void CMrvElement::FinishCurveElement()
{
    if (m_Invalid)
        return;
    MeasureCurve(m_Curve.get(), m_Length, m_ParamTolerance);
    if (m_Curve && (m_Type == ELEMENT_SPLINE || m_Type == ELEMENT_ELLIPSE)) {
        std::set<double> params;
        // With m_MainFuzz 0.5 the samples lie about 1.5 apart along the curve.
        DivideParameterRange(*this, kSampleSpacingInMainFuzz * m_MainFuzz, params);
        if (m_Type == ELEMENT_ELLIPSE)
            ThinSampleParams(*this, params);
        BuildSampleIndex(*this, params);
    }
    // Comes after the samples are indexed; a spline or ellipse boxed earlier would get an empty
    // box.
    ComputeExtents(*this);
}

void ComputeExtents(CMrvElement& element)
{
    // A type without a case, or a missing point or circle, leaves this box empty.
    ElementExtents box = ElementExtents::Empty();
    const AcGeCurve2d* curve = element.m_Curve.get();
    // The ends below are read from the curve itself.
    element.SetEndCorners(0);
    unsigned corners = 0;
    switch (element.m_Type) {
    case ELEMENT_POINT:
        if (element.m_Point)
            box.Add(*element.m_Point);
        break;
    case ELEMENT_LINE: {
        ElementEnds ends;
        // With a source link the ends may come from the database curve, so the corners are
        // recorded only for a line that relies on its own curve.
        element.GetEndPoints(ends);
        for (const AcGePoint2d& p : ends)
            box.Add(p);
        // A source's ends are asked of the source each time.
        if (curve && !element.HasSourceLink())
            corners = EndCornersOf(box, ends);
        break;
    }
    case ELEMENT_ARC: {
        const AcGeCircArc2d* arc = dynamic_cast<const AcGeCircArc2d*>(curve);
        if (!arc)
            break;
        ElementEnds ends;
        element.GetEndPoints(ends);
        for (const AcGePoint2d& p : ends)
            box.Add(p);
        const AcGePoint2d c = arc->center();
        const double r = arc->radius();
        // An arc reaches its bounds at its ends or where it crosses an axis direction of its
        // circle. For radius 10 about (0, 0) from 45 to 135 degrees the ends give y = 7.07, and
        // only the extreme (0, 10) lies on the arc, which lifts the maximum y to 10.
        const AcGePoint2d extremes[4] = {
            {c.x - r, c.y}, {c.x + r, c.y}, {c.x, c.y - r}, {c.x, c.y + r}};
        for (const AcGePoint2d& p : extremes) {
            if (arc->isOn(p, g_EngineTolerance))
                box.Add(p);
        }
        break;
    }
    case ELEMENT_CIRCLE: {
        const AcGeCircArc2d* circle = dynamic_cast<const AcGeCircArc2d*>(curve);
        if (!circle)
            break;
        const AcGePoint2d c = circle->center();
        const double r = circle->radius();
        box.Add(AcGePoint2d(c.x - r, c.y - r));
        box.Add(AcGePoint2d(c.x + r, c.y + r));
        break;
    }
    case ELEMENT_SPLINE:
    case ELEMENT_ELLIPSE:
        // Reads the indexed points, so BuildSampleIndex must have run; the box spans the samples.
        for (const CMrvElement::SampleValue& value : element.m_Samples.Index())
            box.Add(CMrvElement::SampleValuePoint(value));
        break;
    default:
        break;
    }
    element.m_Extents = box;
    // Stored together with the box, since the corner code means nothing without the box it was
    // taken from.
    element.SetEndCorners(corners);
}
