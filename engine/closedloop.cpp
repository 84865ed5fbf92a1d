#include "engine/closedloop.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/centroid.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>
#include <boost/math/constants/constants.hpp>

#include "engine/curvemeasures.h"
#include "engine/debugoutput.h"
#include "shell/mrvexception.h"
#include "engine/tolerances.h"
#include "shell/messageboxes.h"

namespace bg = boost::geometry;

int g_LoopCounter = 0;

namespace {

const double kPi = boost::math::constants::pi<double>();

AcGePoint2d To2d(const AcGePoint3d& p)
{
    return AcGePoint2d(p.x, p.y);
}

// Whether the walk skips sequence numbers after `it`: then the element's own far end is not
// where the walk goes on.
bool FollowedByGap(const CTracedLoop& loop, CTracedLoop::const_iterator it)
{
    const auto next = std::next(it);
    return next != loop.right.end() && next->first > it->first + 1.0f;
}

void InsertPoint(TmpPointMap& points, const AcGePoint2d& p)
{
    const int key = points.empty() ? 0 : points.back().first + 1;
    points.emplace_back(key, AcGePoint3d(p.x, p.y, 0.0));
}

// The sample points of a spline or ellipse entry, from its near end on and without its far
// end; false (after the coded warning) when the samples cannot be matched to the walk.
bool SampleRunOfEntry(const CMrvBoundaryNode& entry, std::vector<AcGePoint2d>& run,
                      const wchar_t* tooFewText, const wchar_t* mismatchText, bool writeDebug)
{
    const CMrvElement* element = entry.GetElement();
    PointDeque samples;
    element->GetSamplePoints(samples);
    if (samples.size() < 2) {
        if (writeDebug)
            WriteDebugOutput(L"\nPointDeque Size: %d, Type: %d", static_cast<int>(samples.size()),
                             static_cast<int>(element->m_Type));
        ShowWarningBox(tooFewText);
        return false;
    }
    const AcGePoint2d nearPoint = To2d(entry.GetElementEndPoint(entry.NearEnd()));
    const AcGePoint2d farPoint = To2d(entry.GetElementEndPoint(entry.m_FarEnd));
    if (nearPoint.distanceTo(samples.front()) < m_SubFuzz) {
        run.assign(samples.begin(), std::prev(samples.end()));
    } else if (farPoint.distanceTo(samples.front()) < m_SubFuzz) {
        run.assign(samples.rbegin(), std::prev(samples.rend()));
    } else {
        ShowWarningBox(mismatchText);
        return false;
    }
    return true;
}

// The ring step of an arc element, which follows its curve within the main tolerance.
double ArcRingDivisionLength(const CMrvElement& arc)
{
    const AcGeCircArc2d* curve = dynamic_cast<const AcGeCircArc2d*>(arc.m_Curve.get());
    return curve != nullptr ? RingDivisionLength(arc.m_Length, curve->radius())
                            : m_DivPolygonLength;
}

// The division points of an arc entry in walking order, without the far end. After a gap in
// the walk the arc through its near end, its far end and the next entry's near end is divided.
void ArcRunOfEntry(const CMrvBoundaryNode& entry, const CMrvBoundaryNode* nextAfterGap,
                   std::vector<AcGePoint2d>& run)
{
    const AcGePoint3d nearPoint = entry.GetElementEndPoint(entry.NearEnd());
    std::deque<AcGePoint3d> division;
    if (nextAfterGap != nullptr) {
        const std::vector<AcGePoint3d> through{
            nearPoint, entry.GetElementEndPoint(entry.m_FarEnd),
            nextAfterGap->GetElementEndPoint(nextAfterGap->NearEnd())};
        CMrvElement bridge(through);
        bridge.GetDivisionPoints3d(ArcRingDivisionLength(bridge), division);
    } else {
        entry.GetElement()->GetDivisionPoints3d(ArcRingDivisionLength(*entry.GetElement()),
                                                division);
    }
    if (division.empty())
        return;
    if (nearPoint.distanceTo(division.front()) < m_SubFuzz) {
        for (auto it = division.begin(); it != std::prev(division.end()); ++it)
            run.push_back(To2d(*it));
    } else {
        for (auto it = division.rbegin(); it != std::prev(division.rend()); ++it)
            run.push_back(To2d(*it));
    }
}

LoopBox BoxOfExtents(const ElementExtents& extents)
{
    return LoopBox(LoopPoint(extents.m_Min.x, extents.m_Min.y),
                   LoopPoint(extents.m_Max.x, extents.m_Max.y));
}

// The closed ring of an element's sample points, counter-clockwise whichever way the curve
// was drawn.
void RingOfSamples(const PointDeque& samples, LoopRing& ring)
{
    for (const AcGePoint2d& p : samples)
        ring.push_back(LoopPoint(p.x, p.y));
    if (!ring.empty())
        ring.push_back(ring.front());
    if (bg::area(ring) < 0.0)
        std::reverse(ring.begin(), ring.end());
}

// What the spline and ellipse entries add to the chords their samples leave in the walked
// outline: the same entries and the same direction test as the outline's own walk.
CurveExcess WalkedCurveExcess(const CTracedLoop& loop)
{
    CurveExcess excess;
    for (const auto& walked : loop.right) {
        const CMrvBoundaryNode& entry = walked.second;
        // Most entries are lines, known from the entry alone: reading their samples would
        // visit every element of every loop.
        if (entry.m_IsLine)
            continue;
        const CMrvElement* element = entry.GetElement();
        // Arcs keep no samples either: no point list to make for them.
        if (element->m_Samples.size() < 2)
            continue;
        PointDeque samples;
        element->GetSamplePoints(samples);
        if (samples.size() < 2)
            continue;
        const CurveExcess own = SampledElementExcess(*element);
        if (To2d(entry.GetElementEndPoint(entry.NearEnd())).distanceTo(samples.front()) < m_SubFuzz)
            excess += own;
        else if (To2d(entry.GetElementEndPoint(entry.m_FarEnd)).distanceTo(samples.front()) <
                 m_SubFuzz)
            excess += own.Reversed();
    }
    return excess;
}

CurveExcess ClosedElementExcess(const CMrvElement& element)
{
    return element.IsElementClosed() ? SampledElementExcess(element) : CurveExcess();
}

bool SameOutline(const VertexList& a, const VertexList& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const PolylineVertex& u, const PolylineVertex& v) {
                                                  return u.x == v.x && u.y == v.y &&
                                                         u.bulge == v.bulge;
                                              });
}

}  // namespace

int AppendPointMapToRing(const TmpPointMap& points, LoopRing& ring, bool forward)
{
    if (points.empty())
        return RESULT_DONE;
    if (forward) {
        for (const auto& item : points)
            ring.push_back(LoopPoint(item.second.x, item.second.y));
    } else {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            ring.push_back(LoopPoint(it->second.x, it->second.y));
    }
    ring.push_back(LoopPoint(ring.front()));
    return RESULT_DONE;
}

namespace {

// The outline's points in walking order, arcs divided finely enough to follow their curves.
void WalkRingPoints(const CTracedLoop& loop, std::vector<AcGePoint2d>& points)
{
    if (loop.empty())
        return;
    if (loop.size() == 1) {
        const CMrvElement* element = loop.right.begin()->second.GetElement();
        if (element->m_Type == ELEMENT_ARC) {
            CMrvElement::CirclePointMap circle;
            SampleCirclePoints(*element, circle);
            for (const auto& item : circle)
                points.push_back(item.second.first);
        }
        return;
    }
    std::vector<AcGePoint2d> run;
    for (auto it = loop.right.begin(); it != loop.right.end(); ++it) {
        const CMrvBoundaryNode& entry = it->second;
        // A line gives its near point, which the entry keeps: no visit to the element.
        if (entry.m_IsLine && entry.m_HasNearPoint) {
            points.push_back(entry.m_NearPoint);
            continue;
        }
        run.clear();
        switch (entry.GetElement()->m_Type) {
        case ELEMENT_LINE:
            run.push_back(To2d(entry.GetElementEndPoint(entry.NearEnd())));
            break;
        case ELEMENT_ARC:
            ArcRunOfEntry(entry, FollowedByGap(loop, it) ? &std::next(it)->second : nullptr, run);
            break;
        case ELEMENT_CIRCLE:
        case ELEMENT_POINT:
            break;
        default:
            SampleRunOfEntry(entry, run, L"Error 182-12", L"Error 182-11", true);
            break;
        }
        points.insert(points.end(), run.begin(), run.end());
    }
}

}  // namespace

int CMrvClosedLoop::BuildPointRings(const CTracedLoop& loop, TmpPointMap& points)
{
    std::vector<AcGePoint2d> walked;
    WalkRingPoints(loop, walked);
    for (const AcGePoint2d& p : walked)
        InsertPoint(points, p);
    return RESULT_DONE;
}

CMrvClosedLoop::CMrvClosedLoop(CTracedLoop& loop)
{
    if (loop.size() < 2) {
        ShowWarningBox(L"Error 222-13");
        return;
    }
    m_Id = ++g_LoopCounter;
    // Copied to its own size, so that the caller's loop keeps its room for the next trace.
    m_TracedLoop = loop;
    loop.clear();
    // Most entries are lines of one point each: growing by doubling would copy every loop's
    // points several times.
    std::vector<AcGePoint2d> points;
    points.reserve(m_TracedLoop.size());
    WalkRingPoints(m_TracedLoop, points);
    // The trace walks clockwise; the ring runs counter-clockwise.
    LoopRing& ring = m_Polygon.outer();
    if (!points.empty()) {
        // To its size: a plan's rings together are tens of megabytes, and growing them by
        // doubling leaves a quarter of that unused.
        ring.reserve(points.size() + 1);
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            ring.push_back(LoopPoint(it->x, it->y));
        ring.push_back(LoopPoint(ring.front()));
    }
    MeasureRing();
    m_Envelope = bg::return_envelope<LoopBox>(m_Polygon);
    PlaceInsidePoint({});
}

CMrvClosedLoop::CMrvClosedLoop(CMrvElement* element)
{
    m_Id = ++g_LoopCounter;
    if (element == nullptr) {
        ShowWarningBox(L"Error 222-14");
        return;
    }
    LoopRing& ring = m_Polygon.outer();
    const bool isCircle = element->m_Type == ELEMENT_CIRCLE ||
                          (element->m_Type == ELEMENT_ARC && element->IsElementClosed());
    if (isCircle) {
        m_Element = element;
        CMrvElement::CirclePointMap circle;
        SampleCirclePoints(*element, circle);
        if (circle.empty())
            WriteDebugOutput(L"\nCritical Error TmpPointMap!");
        TmpPointMap points;
        for (const auto& item : circle)
            InsertPoint(points, item.second.first);
        AppendPointMapToRing(points, ring, true);
        const AcGeCircArc2d& arc = static_cast<const AcGeCircArc2d&>(*element->m_Curve);
        const double radius = arc.radius();
        m_Area = radius * radius * kPi;
        m_Perimeter = 2.0 * kPi * radius;
        m_Centroid = LoopPoint(arc.center().x, arc.center().y);
        m_Envelope = BoxOfExtents(element->m_Extents);
        return;
    }
    if (!element->IsElementClosed()) {
        ShowWarningBox(L"Error 222-14");
        return;
    }
    m_Element = element;
    PointDeque samples;
    element->GetSamplePoints(samples);
    RingOfSamples(samples, ring);
    MeasureRing();
    TakeOuterMeasures();
    if (m_OuterMeasures.hasOutline) {
        m_Area = std::fabs(m_OuterMeasures.signedArea);
        m_Perimeter = m_OuterMeasures.length;
    }
    m_Envelope = element->m_Extents.IsEmpty() || ring.empty()
                     ? bg::return_envelope<LoopBox>(m_Polygon)
                     : BoxOfExtents(element->m_Extents);
    PlaceInsidePoint({});
}

CMrvClosedLoop::CMrvClosedLoop(const CMrvClosedLoop& other)
    : m_Polygon(other.m_Polygon), m_TracedLoop(other.m_TracedLoop),
      m_IslandOutlines(other.m_IslandOutlines), m_Element(other.m_Element), m_Area(other.m_Area),
      m_Centroid(other.m_Centroid), m_Perimeter(other.m_Perimeter), m_Envelope(other.m_Envelope),
      m_Filled(other.m_Filled), m_RemovalMark(other.m_RemovalMark), m_Id(++g_LoopCounter),
      m_OuterMeasures(other.m_OuterMeasures)
{}

CMrvClosedLoop::~CMrvClosedLoop() = default;

void CMrvClosedLoop::MeasureRing()
{
    if (m_Polygon.outer().empty())
        return;
    m_Area = bg::area(m_Polygon);
    m_Perimeter = bg::perimeter(m_Polygon);
}

void CMrvClosedLoop::PlaceInsidePoint(const std::vector<const LoopRing*>& holes)
{
    const LoopRing& outer = m_Polygon.outer();
    if (outer.empty()) {
        ShowWarningBox(L"Critical geometric error!");
        return;
    }
    LoopPoint preferred(outer.front());
    try {
        bg::centroid(m_Polygon, preferred);
    } catch (const bg::centroid_exception&) {
        preferred = outer.front();
    }
    if (!std::isfinite(preferred.x()) || !std::isfinite(preferred.y()))
        preferred = outer.front();
    LoopPoint inside(outer.front());
    if (!FindInsidePoint(outer, holes, preferred, inside))
        inside = preferred;
    m_Centroid = inside;
}

void CMrvClosedLoop::RefreshInsidePoint()
{
    std::vector<const LoopRing*> holes;
    for (const ClosedLoopList::iterator& island : m_Islands)
        holes.push_back(&island->m_Polygon.outer());
    // A circle keeps its centre unless an island covers it.
    const bool isCircle = m_Element != nullptr && m_Element->m_Type == ELEMENT_CIRCLE;
    if (isCircle && IsStrictlyInsideRings(m_Polygon.outer(), holes, m_Centroid))
        return;
    PlaceInsidePoint(holes);
}

void CMrvClosedLoop::ResetCachedMeasures()
{
    m_CachedArea = -1.0;
    m_CachedPerimeter = -1.0;
}

void CMrvClosedLoop::BuildOuterOutline(VertexList& vertices) const
{
    vertices.clear();
    if (m_Element != nullptr) {
        m_Element->GetClosedOutline(vertices);
    } else if (m_TracedLoop.size() > 1) {
        BuildVertexBulges(m_TracedLoop, vertices);
    } else if (m_TracedLoop.size() == 1) {
        m_TracedLoop.right.begin()->second.GetElement()->GetClosedOutline(vertices);
    }
}

CurveExcess CMrvClosedLoop::OuterOutlineExcess() const
{
    if (m_Element != nullptr)
        return ClosedElementExcess(*m_Element);
    if (m_TracedLoop.size() > 1)
        return WalkedCurveExcess(m_TracedLoop);
    if (m_TracedLoop.size() == 1)
        return ClosedElementExcess(*m_TracedLoop.right.begin()->second.GetElement());
    return CurveExcess();
}

void CMrvClosedLoop::TakeOuterMeasures()
{
    if (m_OuterMeasures.taken)
        return;
    OuterMeasures measures;
    measures.hasOutline = MeasureOuterOutline(measures.signedArea, measures.length);
    measures.taken = true;
    m_OuterMeasures = measures;
}

bool CMrvClosedLoop::MeasureOuterOutline(double& signedArea, double& length) const
{
    if (m_OuterMeasures.taken) {
        signedArea = m_OuterMeasures.signedArea;
        length = m_OuterMeasures.length;
        return m_OuterMeasures.hasOutline;
    }
    VertexList outline;
    BuildOuterOutline(outline);
    if (outline.empty())
        return false;
    const CurveExcess excess = OuterOutlineExcess();
    signedArea = VertexListSignedArea(outline) + excess.area;
    length = VertexListLength(outline) + excess.length;
    return true;
}

double CMrvClosedLoop::OuterOutlineArea() const
{
    double signedArea = 0.0, length = 0.0;
    return MeasureOuterOutline(signedArea, length) ? std::fabs(signedArea) : -1.0;
}

double CMrvClosedLoop::IslandOutlinesArea() const
{
    // An island outline that is the outline of one island object is measured on that object's
    // curves; an outline traced around a group of islands keeps its chords.
    std::vector<std::pair<VertexList, double>> measured;
    for (const ClosedLoopList::iterator& island : m_Islands) {
        VertexList outline;
        island->BuildOuterOutline(outline);
        measured.emplace_back(std::move(outline), island->OuterOutlineArea());
    }
    double holes = 0.0;
    for (const VertexList& island : m_IslandOutlines) {
        const auto same =
            std::find_if(measured.begin(), measured.end(), [&island](const auto& item) {
                return item.second > 0.0 && SameOutline(item.first, island);
            });
        holes += same != measured.end() ? same->second : std::fabs(VertexListSignedArea(island));
    }
    return holes;
}

void CMrvClosedLoop::AreaAndPerimeterByPolyline(double& area, double& perimeter) const
{
    area = -1.0;
    perimeter = -1.0;
    double outerArea = 0.0, outerLength = 0.0;
    if (!MeasureOuterOutline(outerArea, outerLength))
        return;
    double holes = 0.0;
    if (!m_IslandOutlines.empty()) {
        holes = IslandOutlinesArea();
    } else {
        for (const ClosedLoopList::iterator& island : m_Islands) {
            const double islandArea = island->OuterOutlineArea();
            holes += islandArea > 0.0 ? islandArea : std::fabs(island->m_Area);
        }
    }
    area = std::fabs(outerArea) - holes;
    perimeter = outerLength;
}

// Both measures come from one walk of the outlines, so whichever is asked for first fills
// both caches; a measure already cached is kept.
void CMrvClosedLoop::FillMeasureCaches()
{
    TakeOuterMeasures();
    for (const ClosedLoopList::iterator& island : m_Islands)
        island->TakeOuterMeasures();
    double exactArea = -1.0, exactLength = -1.0;
    AreaAndPerimeterByPolyline(exactArea, exactLength);
    if (m_CachedArea == -1.0) {
        if (std::isfinite(exactArea) && exactArea > 0.0) {
            m_CachedArea = exactArea;
        } else {
            double net = m_Area;
            for (const ClosedLoopList::iterator& island : m_Islands)
                net -= island->m_Area;
            if (net > 0.0)
                m_CachedArea = net;
        }
    }
    if (m_CachedPerimeter == -1.0) {
        if (std::isfinite(exactLength) && exactLength > 0.0)
            m_CachedPerimeter = exactLength;
        else if (m_Perimeter > 0.0)
            m_CachedPerimeter = m_Perimeter;
    }
}

double CMrvClosedLoop::GetArea()
{
    if (m_CachedArea == -1.0)
        FillMeasureCaches();
    return m_CachedArea;
}

double CMrvClosedLoop::GetPerimeter()
{
    if (m_CachedPerimeter == -1.0)
        FillMeasureCaches();
    return m_CachedPerimeter;
}
