#include "engine/element.h"

#include <algorithm>
#include <cmath>

#include "database/dbcurve.h"
#include "engine/debugoutput.h"
#include "engine/tolerances.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

const AcDbCurve* SourceCurve(const CMrvElement& element)
{
    return AcDbCurve::cast(element.GetSourceEntity());
}

// The largest coordinate magnitude of the element's box; 0 for an empty box.
double CoordinateMagnitude(const ElementExtents& box)
{
    if (box.IsEmpty())
        return 0.0;
    return std::max({std::fabs(box.m_Min.x), std::fabs(box.m_Min.y), std::fabs(box.m_Max.x),
                     std::fabs(box.m_Max.y)});
}

AcGePoint2d Flat(const AcGePoint3d& p)
{
    return AcGePoint2d(p.x, p.y);
}

// Two lines whose boxes lie farther apart than the gap the intersection may bridge cannot meet;
// the margin takes in the elemental tolerance, far above the intersection's own, so no contact
// the full test would report is skipped. Only lines: their boxes are exactly their end points'.
bool LineBoxesApart(const CMrvElement& a, const CMrvElement& b, const AcGeTol& tolerance)
{
    if (a.m_Type != ELEMENT_LINE || b.m_Type != ELEMENT_LINE)
        return false;
    const ElementExtents& p = a.m_Extents;
    const ElementExtents& q = b.m_Extents;
    if (p.IsEmpty() || q.IsEmpty())
        return false;
    const double margin = m_ElementalFuzz + 4.0 * tolerance.equalPoint();
    return p.m_Min.x - margin > q.m_Max.x || q.m_Min.x - margin > p.m_Max.x ||
           p.m_Min.y - margin > q.m_Max.y || q.m_Min.y - margin > p.m_Max.y;
}

}  // namespace

AcRxObject* CMrvElement::GetSourceEntity() const
{
    return HasSourceLink() ? *m_Source : nullptr;
}

bool CMrvElement::IsElementClosed() const
{
    if (HasSourceLink()) {
        const AcDbCurve* source = SourceCurve(*this);
        return source && source->isClosed();
    }
    // A line's box corners are its ends to the last bit: asked for millions of lines, the
    // closure is read there instead of from the curve object, far off in memory.
    if (m_Type == ELEMENT_LINE && EndCorners() != 0 && m_Curve) {
        const unsigned side = EndCorners() - 1u;
        return m_Extents.Corner(side).isEqualTo(m_Extents.Corner(side ^ 3u), g_FineTolerance);
    }
    return m_Curve && m_Curve->isClosed(g_FineTolerance);
}

bool CMrvElement::IsInnerParam(double param) const
{
    if (!m_Curve)
        return false;
    if (IsElementClosed())
        return true;
    const AcGeInterval interval = CurveInterval(*m_Curve);
    return interval.lowerBound() + m_ParamTolerance < param &&
           param < interval.upperBound() - m_ParamTolerance;
}

int CMrvElement::GetEndPoints(ElementEnds& ends) const
{
    ends.m_Count = 0;
    if (m_Curve) {
        if (EndCorners() != 0 && m_Type == ELEMENT_LINE) {
            const unsigned side = EndCorners() - 1u;
            ends.m_Points[0] = m_Extents.Corner(side);
            ends.m_Points[1] = m_Extents.Corner(side ^ 3u);
            ends.m_Count = 2;
            return RESULT_DONE;
        }
        if (HasSourceLink()) {
            const AcDbCurve* source = SourceCurve(*this);
            if (!source)
                return RESULT_EMPTY;
            AcGePoint3d start, end;
            source->getStartPoint(start);
            source->getEndPoint(end);
            ends.m_Points[0] = Flat(start);
            ends.m_Points[1] = Flat(end);
            ends.m_Count = 2;
            return RESULT_DONE;
        }
        const AcGeInterval interval = CurveInterval(*m_Curve);
        ends.m_Points[0] = m_Curve->evalPoint(interval.lowerBound());
        ends.m_Points[1] = m_Curve->evalPoint(interval.upperBound());
        ends.m_Count = 2;
        return RESULT_DONE;
    }
    if (m_Point) {
        ends.m_Points[0] = *m_Point;
        ends.m_Count = 1;
        return RESULT_EMPTY;
    }
    return RESULT_DONE;
}

int CMrvElement::GetEndPoints(std::deque<AcGePoint2d>& points) const
{
    ElementEnds ends;
    const int status = GetEndPoints(ends);
    points.assign(ends.begin(), ends.end());
    return status;
}

AcGePoint2d CMrvElement::GetPointAtParam(double param) const
{
    if (m_Curve) {
        if (HasSourceLink()) {
            const AcDbCurve* source = SourceCurve(*this);
            AcGePoint3d point;
            if (source && source->getPointAtParam(param, point) == Acad::eOk)
                return Flat(point);
            return AcGePoint2d();
        }
        return m_Curve->evalPoint(param);
    }
    return m_Point ? *m_Point : AcGePoint2d();
}

bool CMrvElement::GetParamAtPoint(const AcGePoint2d& point, double& param) const
{
    if (!m_Curve)
        return false;
    if (HasSourceLink()) {
        const AcDbCurve* source = SourceCurve(*this);
        return source &&
               source->getParamAtPoint(AcGePoint3d(point.x, point.y, 0.0), param) == Acad::eOk;
    }
    if (!m_Curve->isOn(point, g_EngineTolerance))
        return false;
    param = m_Curve->paramOf(point, g_EngineTolerance);
    return true;
}

AcGePoint2d CMrvElement::GetMidPoint() const
{
    if (!m_Curve)
        return AcGePoint2d();
    if (HasSourceLink()) {
        const AcDbCurve* source = SourceCurve(*this);
        double start = 0.0, end = 0.0;
        bool found = false;
        AcGePoint3d middle;
        if (source && source->getStartParam(start) == Acad::eOk &&
            source->getEndParam(end) == Acad::eOk) {
            if (m_Type == ELEMENT_SPLINE) {
                double length = 0.0, param = 0.0;
                found = source->getDistAtParam(end, length) == Acad::eOk &&
                        source->getParamAtDist(length * 0.5, param) == Acad::eOk &&
                        source->getPointAtParam(param, middle) == Acad::eOk;
            } else {
                found = source->getPointAtParam((start + end) * 0.5, middle) == Acad::eOk;
            }
        }
        if (!found) {
            WriteDebugOutput(L"\nMidPoint Error 2. StartParam: %f, EndParam: %f", start, end);
            return AcGePoint2d();
        }
        return Flat(middle);
    }
    const AcGeInterval interval = CurveInterval(*m_Curve);
    const double a = interval.lowerBound();
    const double b = interval.upperBound();
    if (m_Type == ELEMENT_SPLINE)
        return m_Curve->evalPoint(
            m_Curve->paramAtLength(a, m_Length * 0.5, true, AcGeContext::gTol.equalPoint()));
    return m_Curve->evalPoint((a + b) * 0.5);
}

// The bulge of a polyline segment is the tangent of a quarter of its signed sweep: positive
// counter-clockwise, negative clockwise. Taking the unsigned angle from start to end would
// turn a clockwise arc into the complementary arc on the other side of its chord.
double CMrvElement::GetArcBulge() const
{
    if (m_Type != ELEMENT_ARC)
        return 0.0;
    const AcGeCircArc2d* arc = dynamic_cast<const AcGeCircArc2d*>(m_Curve.get());
    if (!arc)
        return 0.0;
    ElementEnds ends;
    GetEndPoints(ends);
    if (!ends.IsPair())
        return 0.0;
    const AcGePoint2d c = arc->center();
    const AcGeVector3d u(ends.front().x - c.x, ends.front().y - c.y, 0.0);
    const AcGeVector3d v(ends.back().x - c.x, ends.back().y - c.y, 0.0);
    double sweep = u.angleTo(v, AcGeVector3d::kZAxis);
    if (sweep >= kTwoPi)
        sweep = 0.0;
    if (arc->isClockWise() && sweep > 0.0)
        sweep -= kTwoPi;
    return std::tan(sweep / 4.0);
}

namespace {

// One solver per thread, set again for every pair: its lists keep their room, so a pair that
// meets allocates nothing.
AcGeCurveCurveInt2d& PairSolver()
{
    thread_local AcGeCurveCurveInt2d intersection;
    return intersection;
}

// The pair search meets hundreds of thousands of crossings: a list took a node per parameter,
// so it hands in vectors it keeps instead. Either way the parameters go in alike.
template <class Params>
bool IntersectionParams(const CMrvElement& element, const CMrvElement& other, Params& ownParams,
                        Params& otherParams)
{
    if (!element.m_Curve) {
        ShowWarningBox(L"Critical elemental error!");
        return false;
    }
    const AcGeCurve2d& curve = *element.m_Curve;
    if (!other.m_Curve) {
        if (!other.m_Point)
            return false;
        const AcGePoint2d closest = curve.closestPointTo(*other.m_Point, AcGeContext::gTol);
        ownParams.push_back(curve.paramOf(closest, AcGeContext::gTol));
        return true;
    }
    const double magnitude =
        std::max(CoordinateMagnitude(element.m_Extents), CoordinateMagnitude(other.m_Extents));
    const AcGeTol tolerance = ResolvableTolerance(AcGeContext::gTol, magnitude);
    if (LineBoxesApart(element, other, tolerance))
        return false;
    AcGeCurveCurveInt2d& intersection = PairSolver();
    intersection.set(curve, *other.m_Curve, tolerance);
    const int count = intersection.numIntPoints();
    if (count <= 0)
        return false;
    for (int i = 0; i < count; ++i) {
        double own = 0.0, theirs = 0.0;
        intersection.getIntParams(i, own, theirs);
        ownParams.push_back(own);
        otherParams.push_back(theirs);
    }
    return true;
}

}  // namespace

bool CMrvElement::GetIntersectionParams(const CMrvElement& other, std::list<double>& ownParams,
                                        std::list<double>& otherParams) const
{
    return IntersectionParams(*this, other, ownParams, otherParams);
}

bool CMrvElement::GetIntersectionParams(const CMrvElement& other, std::vector<double>& ownParams,
                                        std::vector<double>& otherParams) const
{
    return IntersectionParams(*this, other, ownParams, otherParams);
}

bool CMrvElement::LiesAlongSegment(const CMrvElement& other) const
{
    if (m_Type != ELEMENT_LINE || other.m_Type != ELEMENT_LINE || !m_Curve || !other.m_Curve ||
        m_Curve->type() != AcGe::kLineSeg2d || other.m_Curve->type() != AcGe::kLineSeg2d)
        return false;
    // The tolerance the crossing search takes for the pair, so that both see the pair alike.
    const double magnitude =
        std::max(CoordinateMagnitude(m_Extents), CoordinateMagnitude(other.m_Extents));
    return acgeSegmentsLieAlong(static_cast<const AcGeLineSeg2d&>(*m_Curve),
                                static_cast<const AcGeLineSeg2d&>(*other.m_Curve),
                                ResolvableTolerance(AcGeContext::gTol, magnitude));
}

CMrvElement::SampleDeque::const_iterator CMrvElement::NearestSample(const AcGePoint2d& point) const
{
    std::vector<SampleValue> found;
    m_Samples.Index().query(boost::geometry::index::nearest(SamplePoint(point.x, point.y), 1),
                            std::back_inserter(found));
    if (found.empty())
        return m_Samples.end();
    return found.front().second;
}

AcGePoint2d CMrvElement::SampleValuePoint(const SampleValue& value)
{
    return AcGePoint2d(boost::geometry::get<0>(value.first), boost::geometry::get<1>(value.first));
}
