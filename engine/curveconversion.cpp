/*
 * Turns a collected database entity into an element with 2D geometry and decides whether a curve
 * keeps its shape, becomes a straight line or shrinks to a point. ConvertEntityToElement drives
 * the work: it links the element to its source, lets BuildFromCurve measure the curve and
 * BuildCurveGeometry choose the 2D class, then numbers the element and either finishes it or marks
 * it invalid. Geometry, type and source link must be settled before the finishing step, because
 * that step reads them. The tolerances m_SubFuzz and m_DivCurveLength steer the choices.
 */
#include "engine/curveconversion.h"

#include <cmath>

#include "database/dbarc.h"
#include "database/dbcurve.h"
#include "database/dbellipse.h"
#include "database/dbline.h"
#include "database/dbpoint.h"
#include "database/dbspline.h"
#include "geometry/geplane.h"
#include "engine/tolerances.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

namespace {

// Splines are sampled for straightness up to this share of their length from the start.
constexpr double kStraightnessSpan = 0.9;

bool IsFinite(double value)
{
    return std::isfinite(value);
}
bool IsFiniteXY(const AcGePoint3d& p)
{
    // z is not tested, since Flat drops it.
    return IsFinite(p.x) && IsFinite(p.y);
}
bool IsFiniteXY(const AcGeVector3d& v)
{
    return IsFinite(v.x) && IsFinite(v.y);
}
AcGePoint2d Flat(const AcGePoint3d& p)
{
    return AcGePoint2d(p.x, p.y);
}

bool IsExactly(const AcRxObject* object, AcRxClass* cls)
{
    // Compares the class itself, so an object of a derived class does not match, as it would with
    // isKindOf.
    return object->isA() == cls;
}

// Sets the element's curve with the database curve's own parameter interval.
void AdoptCurve(CMrvElement& element, AcGeCurve2d* curve, short type, double startParam,
                double endParam)
{
    // `curve` must not be null: its interval is set here, before the element takes ownership of
    // it.
    curve->setInterval(AcGeInterval(startParam, endParam, 1e-12));
    element.m_Curve.reset(curve);
    element.m_Type = type;
}

// One curve longer than m_SubFuzz, by its exact class. Returns false when nothing was built.
bool BuildCurveGeometry(CMrvElement& element, const AcDbCurve* curve, double startParam,
                        double endParam, const AcGePoint3d& start, const AcGePoint3d& end)
{
    // The static casts below rest on this exact class. A class not listed, a derived one included,
    // reaches the final return false, and the element ends up invalid.
    AcRxClass* cls = curve->isA();
    if (cls == AcDbLine::desc()) {
        const AcDbLine* line = static_cast<const AcDbLine*>(curve);
        element.m_Curve.reset(new AcGeLineSeg2d(Flat(line->startPoint()), Flat(line->endPoint())));
        element.m_Type = ELEMENT_LINE;
        // The line's ends now live in its own curve. ComputeExtents records the box corners of a
        // line's ends only when there is no source link, so the link has to go before the element
        // is finished.
        element.DropSourceLink();
        return true;
    }
    if (cls == AcDbArc::desc()) {
        const AcDbArc* arc = static_cast<const AcDbArc*>(curve);
        const AcGePoint3d c = arc->center();
        if (!IsFinite(arc->startAngle()) || !IsFinite(arc->endAngle()) ||
            !IsFinite(arc->radius()) || !IsFiniteXY(c))
            return false;
        // The angles count counter-clockwise from the x axis, which is what the reference vector
        // and the false for clockwise say.
        AdoptCurve(element,
                   new AcGeCircArc2d(Flat(c), arc->radius(), arc->startAngle(), arc->endAngle(),
                                     AcGeVector2d::kXAxis, false),
                   ELEMENT_ARC, startParam, endParam);
        return true;
    }
    if (cls == AcDbCircle::desc()) {
        const AcDbCircle* circle = static_cast<const AcDbCircle*>(curve);
        const AcGePoint3d c = circle->center();
        if (!IsFinite(circle->radius()) || !IsFiniteXY(c))
            return false;
        // Centre and radius describe the full circle, so it keeps the interval it is constructed
        // with instead of adopting the database one.
        element.m_Curve.reset(new AcGeCircArc2d(Flat(c), circle->radius()));
        element.m_Type = ELEMENT_CIRCLE;
        return true;
    }
    if (cls == AcDbSpline::desc()) {
        // Asked before the NURBS conversion, so a straight spline becomes a plain line between its
        // ends and needs neither samples nor its source.
        if (IsSplineStraight(curve)) {
            element.m_Curve.reset(new AcGeLineSeg2d(Flat(start), Flat(end)));
            element.m_Type = ELEMENT_LINE;
            element.DropSourceLink();
            return true;
        }
        std::unique_ptr<AcGeNurbCurve2d> nurbs =
            SplineToNurbs2d(static_cast<const AcDbSpline*>(curve));
        if (!nurbs) {
            ShowWarningBox(L"Error 33-456");
            return false;
        }
        // release() hands the curve over to AdoptCurve, which stores it in the element; keeping it
        // in `nurbs` as well would delete it twice.
        AdoptCurve(element, nurbs.release(), ELEMENT_SPLINE, startParam, endParam);
        return true;
    }
    if (cls == AcDbEllipse::desc()) {
        const AcDbEllipse* ellipse = static_cast<const AcDbEllipse*>(curve);
        if (!IsFiniteXY(ellipse->minorAxis()) || !IsFiniteXY(ellipse->majorAxis()) ||
            !IsFiniteXY(ellipse->center()))
            return false;
        std::unique_ptr<AcGeEllipArc2d> arc = EllipseToEllipArc2d(ellipse);
        if (!arc) {
            ShowWarningBox(L"Error 33-456");
            return false;
        }
        AdoptCurve(element, arc.release(), ELEMENT_ELLIPSE, startParam, endParam);
        return true;
    }
    return false;
}

// A curve's element: its exact geometry, or a point where it is not longer than m_SubFuzz.
bool BuildFromCurve(CMrvElement& element, const AcDbCurve* curve)
{
    double startParam = 0.0, endParam = 0.0;
    AcGePoint3d start, end;
    // All four queries must succeed. One failure leaves the element unbuilt, and
    // ConvertEntityToElement then marks it invalid.
    if (curve->getStartParam(startParam) != Acad::eOk ||
        curve->getEndParam(endParam) != Acad::eOk || curve->getStartPoint(start) != Acad::eOk ||
        curve->getEndPoint(end) != Acad::eOk)
        return false;
    if (!IsFiniteXY(start) || !IsFiniteXY(end))
        return false;
    // A curve that cannot be measured is kept as a curve: its own 2D geometry is measured
    // afterwards, and the cleaning stages collapse it if it turns out tiny.
    double length = 0.0;
    const bool measured = curve->getDistAtParam(endParam, length) == Acad::eOk && IsFinite(length);
    // Length decides, not the distance between the ends, so a closed curve whose ends meet is not
    // taken for a point. The test also comes before the class is looked at: a short curve of any
    // class becomes a point, and a length of exactly m_SubFuzz still counts as short.
    if (!measured || length > m_SubFuzz)
        return BuildCurveGeometry(element, curve, startParam, endParam, start, end);
    AcGePoint3d point;
    curve->getStartPoint(point);
    // m_Curve stays empty here; the start point stands for the whole curve, and the source link is
    // kept.
    element.m_Point.reset(Flat(point));
    element.m_Type = ELEMENT_POINT;
    return true;
}

}  // namespace

std::unique_ptr<CMrvElement> ConvertEntityToElement(CollectedCurveList::iterator position)
{
    std::unique_ptr<CMrvElement> element(new CMrvElement());
    // Set before anything is built, because the line cases drop the link again and setting it also
    // clears the recorded end corners.
    element->SetSourceLink(position);
    const AcRxObject* object = *position;
    bool built = false;
    // A null entry in the list passes both tests and comes out as an invalid element, not as a
    // null result.
    if (object && object->isKindOf(AcDbCurve::desc())) {
        built = BuildFromCurve(*element, static_cast<const AcDbCurve*>(object));
    } else if (object && IsExactly(object, AcDbPoint::desc())) {
        const AcGePoint3d p = static_cast<const AcDbPoint*>(object)->position();
        if (IsFiniteXY(p)) {
            element->m_Point.reset(Flat(p));
            element->m_Type = ELEMENT_POINT;
            built = true;
        }
    }
    // Every element takes an id; one with nothing usable is marked invalid so that no stage
    // mistakes it for geometry before the first cleaning stage frees it.
    element->AssignNewId();
    if (!built)
        element->MarkInvalid();
    else
        element->FinishCurveElement();
    return element;
}

bool IsSplineStraight(const AcDbCurve* spline)
{
    // The ends of a closed spline coincide, so it has no chord to be compared with.
    if (!spline || spline->isClosed())
        return false;
    double endParam = 0.0, length = 0.0;
    if (spline->getEndParam(endParam) != Acad::eOk ||
        spline->getDistAtParam(endParam, length) != Acad::eOk)
        return false;
    AcGePoint3d start, end;
    spline->getStartPoint(start);
    spline->getEndPoint(end);
    // closestPointTo works on this segment and not on its endless line, so a spline that runs past
    // one of its ends along the same direction is also measured as leaving the chord.
    const AcGeLineSeg2d chord(Flat(start), Flat(end));
    const double step = m_DivCurveLength;
    // Without a positive step there is nothing to walk with; keep the spline's own shape.
    if (!(step > 0.0) || !IsFinite(step))
        return false;
    // Walks from one step up to, but not including, 90 percent of the length. With length 10 and
    // step 2 it tests 2, 4, 6 and 8; with step 9 it tests nothing and the spline counts as
    // straight.
    for (double d = step; kStraightnessSpan * length > d;) {
        double param = 0.0;
        AcGePoint3d onCurve;
        // A distance that gives no point is passed over; it does not decide the result either way.
        if (spline->getParamAtDist(d, param) == Acad::eOk &&
            spline->getPointAtParam(param, onCurve) == Acad::eOk) {
            const AcGePoint2d p = Flat(onCurve);
            if (p.distanceTo(chord.closestPointTo(p, AcGeContext::gTol)) > m_SubFuzz)
                return false;
        }
        // A step too small to change d in double precision would repeat the same test for ever, so
        // the walk ends there.
        const double next = d + step;
        if (!(next > d))
            break;
        d = next;
    }
    return true;
}

std::unique_ptr<AcGeNurbCurve2d> SplineToNurbs2d(const AcDbSpline* spline)
{
    return SplineToNurbs2dInPlane(spline, nullptr);
}

std::unique_ptr<AcGeNurbCurve2d> SplineToNurbs2dInPlane(const AcDbSpline* spline,
                                                        const AcGePlane* plane)
{
    if (!spline || spline->isNull()) {
        ShowWarningBox(L"Error 33-488");
        return nullptr;
    }
    int degree = 0;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray controlPoints;
    AcGeDoubleArray knots, weights;
    double controlPointTolerance = 0.0, knotTolerance = 0.0;
    if (spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights,
                             controlPointTolerance, knotTolerance) != Acad::eOk) {
        ShowWarningBox(L"Error 33-477");
        return nullptr;
    }
    // With no plane given, the world origin and axes make the dot products below return plain x
    // and y.
    AcGePoint3d origin;
    AcGeVector3d xAxis = AcGeVector3d::kXAxis;
    AcGeVector3d yAxis = AcGeVector3d::kYAxis;
    if (plane)
        plane->getCoordSystem(origin, xAxis, yAxis);
    AcGePoint2dArray points;
    for (int i = 0; i < controlPoints.length(); ++i) {
        // Projecting the control points is enough, because projection is an affine map and a NURBS
        // curve follows its control points under such a map with the same knots and weights. For a
        // plane at (10, 5, 0) with the world axes, the control point (12, 6, 0) becomes (2, 1).
        const AcGeVector3d offset = controlPoints[i] - origin;
        points.append(AcGePoint2d(offset.dotProduct(xAxis), offset.dotProduct(yAxis)));
    }
    const AcGeKnotVector knotVector(knots, AcGeKnotVector::globalKnotTolerance);
    std::unique_ptr<AcGeNurbCurve2d> curve;
    // The weights take part only for a rational spline; the other constructor treats all points
    // alike.
    if (rational)
        curve.reset(new AcGeNurbCurve2d(degree, knotVector, points, weights, periodic));
    else
        curve.reset(new AcGeNurbCurve2d(degree, knotVector, points, periodic));
    if (closed)
        curve->makeClosed();
    return curve;
}

std::unique_ptr<AcGeEllipArc2d> EllipseToEllipArc2d(const AcDbEllipse* ellipse)
{
    // `ellipse` must not be null. Both axes are passed on as they are, so a minor axis that lies
    // clockwise from the major one keeps its side and with it the direction in which the angles
    // run.
    const AcGeVector3d major = ellipse->majorAxis();
    const AcGeVector3d minor = ellipse->minorAxis();
    std::unique_ptr<AcGeEllipArc2d> arc(new AcGeEllipArc2d());
    arc->set(Flat(ellipse->center()), AcGeVector2d(major.x, major.y),
             AcGeVector2d(minor.x, minor.y), major.length(), minor.length(), ellipse->startAngle(),
             ellipse->endAngle());
    return arc;
}
