/*
 * Finds the planes of curves, sorts curves by plane, and carries them between a plane in space and
 * the XY plane, where the pipeline works in 2D. A plane is derived from one curve's class or from
 * a list led by its first curve, and membership is then tested by sample points against
 * g_ProgramTolerance. Grouping moves list entries from a source list to a group, so repeated calls
 * use up the source. The two transforms are inverses only for the same plane, origin and axes
 * included. The way back reads g_WorkPlane, which ProjectOntoWorkingPlane sets just before it
 * moves the curves.
 */
#include "run/curvegeometry.h"

#include "engine/debugoutput.h"

#include "database/acdb.h"
#include "database/db2dpolyline.h"
#include "database/dbarc.h"
#include "database/dbcurve.h"
#include "database/dbellipse.h"
#include "database/dbhatch.h"
#include "database/dbline.h"
#include "database/dbpoint.h"
#include "database/dbpolyline.h"
#include "database/dbspline.h"
#include "database/dbtext.h"
#include "database/dbblockref.h"
#include "geometry/gelinear3d.h"
#include "shell/globals.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

#include <cmath>
#include <exception>
#include <vector>

namespace {

const double kShortestLine = 1e-6;
const double kTwoPi = 2.0 * 3.14159265358979323846;
const double kPi = 3.14159265358979323846;

const AcDbEntity* CurveOf(const CurveList::value_type& entry)
{
    return entry->second;
}

// The plane through the world origin's projection, so that planes of one flat drawing agree.
void MoveOriginToWorldOrigin(AcGePlane& plane)
{
    // The foot of the perpendicular from the world origin depends only on the plane, not on the
    // curve that gave it. A polyline starting at (30, 40, 5) in the plane z = 5 gets the origin
    // (0, 0, 5), as does any other polyline at that height.
    plane.set(plane.closestPointTo(AcGePoint3d::kOrigin), plane.normal());
}

// Leaves the plane as it was passed when the line is too short to have a direction; PlaneOfCurve
// has set it to the XY plane by then. The line's own normal wins whenever it is perpendicular to
// the line, because a line alone fits endlessly many planes.
void PlaneOfLine(const AcDbLine* line, AcGePlane& plane)
{
    const AcGePoint3d start = line->startPoint();
    const AcGeVector3d direction = line->endPoint() - start;
    if (direction.length() <= kShortestLine)
        return;
    if (direction.isPerpendicularTo(line->normal(), AcGeContext::gTol)) {
        plane.set(start, line->normal());
        return;
    }
    // The most nearly horizontal plane through the line; a vertical line has none, so it gets
    // the vertical plane through it that holds the X direction.
    AcGeVector3d normal = direction.crossProduct(AcGeVector3d::kZAxis.crossProduct(direction));
    // For the direction (1, 0, 1) the double product gives (-1, 0, 1), square to the line and
    // pointing up. For a vertical direction (0, 0, 5) the inner product is zero and so is the
    // result; the X axis then gives (0, 5, 0), the normal of the XZ plane.
    if (normal.isZeroLength(AcGeContext::gTol))
        normal = direction.crossProduct(AcGeVector3d::kXAxis);
    normal.normalize(AcGeContext::gTol);
    if (normal.z < 0.0)
        normal = -normal;
    plane.set(start, normal);
}

void PlaneOfSpline(const AcDbSpline* spline, AcGePlane& plane)
{
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    spline->getPlane(plane, planarity);
    // Only kNonPlanar is turned away. A straight spline reports kLinear and goes on with the plane
    // that getPlane chose for it.
    if (planarity == AcDb::kNonPlanar) {
        WriteDebugOutput(L"\n*** Non-Planar Spline! ***");
        return;
    }
    MoveOriginToWorldOrigin(plane);
}

// Whether every number a curve is made of is finite, and whether it had any at all.
class FiniteNumbers {
public:
    void Add(double value)
    {
        // The finite flag only ever falls: after one NaN or infinity no later number can raise it
        // again.
        m_Any = true;
        m_Finite = m_Finite && std::isfinite(value);
    }
    void Add(const AcGePoint3d& p)
    {
        Add(p.x);
        Add(p.y);
        Add(p.z);
    }
    void Add(const AcGeVector3d& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    // False also when nothing was added, so a curve whose numbers could not be read does not pass
    // as finite.
    bool AllFinite() const { return m_Any && m_Finite; }

private:
    bool m_Any = false;
    bool m_Finite = true;
};

// Takes off one turn at most, which is enough for angles below two turns; a full turn itself
// becomes 0.
double ReducedAngle(double angle)
{
    return angle >= kTwoPi ? angle - kTwoPi : angle;
}

// The transform that carries the coordinate system of one plane onto that of the other.
AcGeMatrix3d AlignPlanes(const AcGePlane& from, const AcGePlane& to)
{
    AcGePoint3d fromOrigin, toOrigin;
    AcGeVector3d fromX, fromY, toX, toY;
    from.getCoordSystem(fromOrigin, fromX, fromY);
    to.getCoordSystem(toOrigin, toX, toY);
    AcGeMatrix3d transform;
    transform.setToAlignCoordSys(fromOrigin, fromX, fromY, from.normal(), toOrigin, toX, toY,
                                 to.normal());
    return transform;
}

}  // namespace

// The result is RESULT_DONE in every case, so it does not tell whether the curve really fixed the
// plane. Arcs, circles, ellipses and 2D polylines keep a point of their own as the origin, while
// polylines and planar splines get the shared one; coinciding planes can therefore differ in their
// origins.
int PlaneOfCurve(const AcRxObject* curve, AcGePlane& plane)
{
    // Set before the cases because some leave it alone: a line of 1e-6 or less, and any class
    // without a branch below, end with the XY plane.
    plane = AcGePlane::kXYPlane;
    if (!curve || !curve->isKindOf(AcDbEntity::desc())) {
        ShowWarningBox(L"PointerObject error #1111");
        return RESULT_DONE;
    }
    if (const AcDbLine* line = AcDbLine::cast(curve)) {
        PlaneOfLine(line, plane);
    } else if (const AcDbArc* arc = AcDbArc::cast(curve)) {
        plane.set(arc->center(), arc->normal());
    } else if (const AcDbCircle* circle = AcDbCircle::cast(curve)) {
        plane.set(circle->center(), circle->normal());
    } else if (const AcDbEllipse* ellipse = AcDbEllipse::cast(curve)) {
        plane.set(ellipse->center(), ellipse->normal());
    } else if (const AcDbPolyline* polyline = AcDbPolyline::cast(curve)) {
        AcGePoint3d first;
        polyline->getPointAt(0, first);
        plane.set(first, polyline->normal());
        MoveOriginToWorldOrigin(plane);
    } else if (const AcDb2dPolyline* polyline2d = AcDb2dPolyline::cast(curve)) {
        AcGePoint3d first;
        if (polyline2d->getPointAtParam(0.0, first) != Acad::eOk)
            WriteDebugOutput(L"\ngetPointAtParam 9 Error");
        plane.set(first, polyline2d->normal());
    } else if (const AcDbSpline* spline = AcDbSpline::cast(curve)) {
        PlaneOfSpline(spline, plane);
    }
    return RESULT_DONE;
}

// The first curve decides. If it is not a line, its own plane is the answer; a line needs a second
// curve that leaves it, and the first one that fits settles the plane. RESULT_NO_GROUP_PLANE means
// that only the line's own plane could be given, which says nothing about the other curves.
int PlaneOfCurveGroup(const CurveList& curves, AcGePlane& plane)
{
    plane = AcGePlane::kXYPlane;
    if (curves.empty())
        return RESULT_DONE;
    const AcDbEntity* first = CurveOf(curves.front());
    if (!first || first->isA() != AcDbLine::desc()) {
        PlaneOfCurve(first, plane);
        return RESULT_DONE;
    }
    if (curves.size() == 1) {
        PlaneOfCurve(first, plane);
        return RESULT_NO_GROUP_PLANE;
    }
    AcGePoint3d firstStart, firstEnd;
    GetCurveEndPoints(first, firstStart, firstEnd);
    const AcGeLine3d firstLine(firstStart, firstEnd);
    for (auto it = std::next(curves.begin()); it != curves.end(); ++it) {
        AcGePoint3d p1, p2;
        GetCurveEndPoints(CurveOf(*it), p1, p2);
        // A curve running along the first line adds no direction, so the next one is tried. Equal
        // end points, as on a closed curve, are kept from the comparison because no line can be
        // drawn through them.
        if (!p1.isEqualTo(p2, g_ProgramTolerance) &&
            AcGeLine3d(p1, p2).isColinearTo(firstLine, g_ProgramTolerance))
            continue;
        // The third point of the plane must lie off the first line; when both ends do, the second
        // is taken. With the first line from (0, 0, 0) to (10, 0, 0) and a curve from (10, 0, 0)
        // to (10, 5, 0), the point is (10, 5, 0), the normal (0, 0, 50) and the plane XY.
        AcGePoint3d off = AcGePoint3d::kOrigin;
        if (!firstLine.isOn(p1, g_ProgramTolerance))
            off = p1;
        if (!firstLine.isOn(p2, g_ProgramTolerance))
            off = p2;
        const AcGeVector3d normal = (firstEnd - firstStart).crossProduct(off - firstStart);
        if (normal.isZeroLength(AcGeContext::gTol))
            continue;
        const AcGePlane candidate(firstEnd, firstStart, off);
        // Only one end of the curve went into the plane, so the other must be checked. Against a
        // first line on the X axis, a curve from (0, 0, 5) to (0, 5, 0) gives the XY plane through
        // its second end, but its first end lies 5 above it and the curve is passed over.
        if (candidate.isOn(p1, g_ProgramTolerance) && candidate.isOn(p2, g_ProgramTolerance)) {
            plane = candidate;
            return RESULT_DONE;
        }
    }
    PlaneOfCurve(first, plane);
    return RESULT_NO_GROUP_PLANE;
}

// Anything that is not a curve leaves both points as the caller passed them, and the result does
// not show it; callers that need to know must check the object themselves.
int GetCurveEndPoints(const AcRxObject* object, AcGePoint3d& start, AcGePoint3d& end)
{
    const AcDbCurve* curve = AcDbCurve::cast(object);
    if (!curve)
        return RESULT_DONE;
    Acad::ErrorStatus status = curve->getStartPoint(start);
    if (status != Acad::eOk)
        WriteDebugOutput(L"\nError Getting SatartPoint 11: %d", static_cast<int>(status));
    status = curve->getEndPoint(end);
    if (status != Acad::eOk)
        WriteDebugOutput(L"\nError Getting EndPoint 11: %d", static_cast<int>(status));
    return RESULT_DONE;
}

// The middle is taken by parameter, not by length. A polyline of four vertices runs from 0 to 3,
// so its point is at 1.5, halfway along the second segment however long the others are.
int GetCurveMidPoint(const AcRxObject* object, AcGePoint3d& point)
{
    const AcDbCurve* curve = AcDbCurve::cast(object);
    if (!curve)
        return RESULT_DONE;
    double start = 0.0, end = 0.0;
    curve->getStartParam(start);
    curve->getEndParam(end);
    // Without a parameter range there is no middle to evaluate, and the start point stands in for
    // it.
    if (start == end) {
        curve->getStartPoint(point);
        return RESULT_DONE;
    }
    if (curve->getPointAtParam((start + end) * 0.5, point) != Acad::eOk)
        WriteDebugOutput(L"\nMidPoint Error. StartParam: %f, EndParam: %f, Name: <%ls>", start, end,
                         curve->isA()->name());
    return RESULT_DONE;
}

// The middle is needed beside the ends: a half circle standing upright on the plane has both ends
// on it, but its middle is one radius away.
bool IsCurveOnPlane(const AcRxObject* curve, const AcGePlane& plane)
{
    AcGePoint3d start, end, middle;
    GetCurveEndPoints(curve, start, end);
    GetCurveMidPoint(curve, middle);
    return plane.isOn(start, g_ProgramTolerance) && plane.isOn(end, g_ProgramTolerance) &&
           plane.isOn(middle, g_ProgramTolerance);
}

// A curve for which PlaneOfCurve found no plane is measured against the XY plane, so the answer
// then depends on where it lies in the drawing.
bool IsCurveOnOwnPlane(const AcRxObject* curve)
{
    AcGePlane plane;
    PlaneOfCurve(curve, plane);
    return IsCurveOnPlane(curve, plane);
}

bool IsCurveDataFinite(const AcRxObject* object)
{
    const AcDbCurve* curve = AcDbCurve::cast(object);
    if (!curve)
        return false;
    FiniteNumbers numbers;
    AcGePoint3d start, end;
    // A point that cannot be read adds nothing and does not fail the curve by itself; the other
    // numbers decide.
    if (curve->getStartPoint(start) == Acad::eOk)
        numbers.Add(start);
    if (curve->getEndPoint(end) == Acad::eOk)
        numbers.Add(end);
    // The exact class chooses the further numbers. Lines, polylines and classes derived from those
    // below are judged by their end points alone.
    const AcRxClass* cls = curve->isA();
    if (cls == AcDbArc::desc()) {
        const AcDbArc* arc = AcDbArc::cast(curve);
        numbers.Add(arc->startAngle());
        numbers.Add(arc->endAngle());
        numbers.Add(arc->radius());
        numbers.Add(arc->center());
    } else if (cls == AcDbCircle::desc()) {
        const AcDbCircle* circle = AcDbCircle::cast(curve);
        numbers.Add(circle->radius());
        numbers.Add(circle->center());
    } else if (cls == AcDbEllipse::desc()) {
        const AcDbEllipse* ellipse = AcDbEllipse::cast(curve);
        numbers.Add(ellipse->minorAxis());
        numbers.Add(ellipse->majorAxis());
        numbers.Add(ellipse->center());
    } else if (cls == AcDbSpline::desc()) {
        const AcDbSpline* spline = AcDbSpline::cast(curve);
        int degree = 0;
        Adesk::Boolean rational = false, closed = false, periodic = false;
        AcGePoint3dArray controlPoints;
        AcGeDoubleArray knots, weights;
        double controlTolerance = 0.0, knotTolerance = 0.0;
        // The ends of a spline can be finite while an inner control point, knot or weight is not,
        // so every one is looked at. If the data cannot be read, the ends decide.
        if (spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights,
                                 controlTolerance, knotTolerance) == Acad::eOk) {
            for (int i = 0; i < controlPoints.length(); ++i)
                numbers.Add(controlPoints[i]);
            for (int i = 0; i < knots.length(); ++i)
                numbers.Add(knots[i]);
            for (int i = 0; i < weights.length(); ++i)
                numbers.Add(weights[i]);
            numbers.Add(controlTolerance);
            numbers.Add(knotTolerance);
        }
    }
    return numbers.AllFinite();
}

// An empty source returns at once and leaves target with its old contents; otherwise target is
// emptied first. RESULT_DONE does not mean that a curve was moved, so the caller has to look at
// target. Both lists keep their order.
int MoveCurvesOnPlane(CurveList& source, CurveList& target, const AcGePlane& plane)
{
    if (source.empty())
        return RESULT_EMPTY;
    target.clear();
    for (auto it = source.begin(); it != source.end();) {
        // The successor is taken before the splice: the entry itself moves into target, and
        // stepping on from it afterwards would walk through the wrong list.
        auto next = std::next(it);
        if (IsCurveOnPlane(CurveOf(*it), plane))
            target.splice(target.end(), source, it);
        it = next;
    }
    return RESULT_DONE;
}

// Meant to be called until it answers RESULT_EMPTY. Each call that returns RESULT_DONE takes at
// least one entry out of curves, which is what ends the caller's loop.
int TakeNextPlaneGroup(CDivData*, CurveList& curves, CurveList& group, AcGePlane& plane)
{
    for (auto it = curves.begin(); it != curves.end();) {
        const AcDbEntity* curve = CurveOf(*it);
        if (!curve || !curve->isKindOf(AcDbObject::desc())) {
            ShowWarningBox(L"PointerObject error #1101-1");
            ++it;
            continue;
        }
        if (curve->isKindOf(AcDbEntity::desc()) && curve->isA() != AcDbBlockReference::desc()) {
            AcGePlane own;
            AcDb::Planarity planarity = AcDb::kNonPlanar;
            // Curves that lie in no plane leave the list here without joining a group. Straight
            // lines report kLinear and stay.
            if (curve->getPlane(own, planarity) != Acad::eOk || planarity == AcDb::kNonPlanar) {
                it = curves.erase(it);
                continue;
            }
        }
        ++it;
    }
    // Tested after the removal above, which may have taken the last curve; group and plane are
    // then still as the caller passed them.
    if (curves.empty())
        return RESULT_EMPTY;
    group.clear();
    // Without a common plane nothing is moved here, and the first curve goes alone with its own
    // plane. Two lines on one straight line thus come out as two groups in two calls, and the
    // third call answers RESULT_EMPTY.
    if (PlaneOfCurveGroup(curves, plane) == RESULT_DONE) {
        if (!IsCurveOnPlane(CurveOf(curves.front()), plane))
            WriteDebugOutput(L"\n---Critical Mismatch 1---");
        MoveCurvesOnPlane(curves, group, plane);
    }
    // A plane that holds none of the curves would leave the list as it is, and the caller's loop
    // would never end; the first curve then forms a group of its own.
    if (group.empty())
        group.splice(group.end(), curves, curves.begin());
    return RESULT_DONE;
}

// Changes only lines, arcs and circles of the exact class, and only when their normal does not
// already point the given way. For an arc the new normal has to be the opposite of the old one,
// since the angles are converted for that case alone.
int AlignCurveNormal(CDivData*, AcDbEntity* curve, const AcGeVector3d& normal)
{
    if (!curve)
        return RESULT_DONE;
    const AcRxClass* cls = curve->isA();
    if (cls == AcDbLine::desc()) {
        AcDbLine* line = AcDbLine::cast(curve);
        if (!line->normal().isCodirectionalTo(normal, g_ProgramTolerance))
            line->setNormal(normal);
    } else if (cls == AcDbArc::desc()) {
        AcDbArc* arc = AcDbArc::cast(curve);
        if (!arc->normal().isCodirectionalTo(normal, g_ProgramTolerance)) {
            // Both angles are read before either is set, because the new start comes from the old
            // end and the new end from the old start.
            const double start = arc->startAngle();
            const double end = arc->endAngle();
            // Turning the normal over reverses the arc's X axis and its sense of rotation, so an
            // angle a becomes 180 degrees minus a. An arc from 0 to 90 degrees gives 360 - 90 +
            // 180 = 450, reduced to 90, and 360 - 0 + 180 = 540, reduced to 180: the same quarter,
            // seen from the other side.
            arc->setStartAngle(ReducedAngle((kTwoPi - end) + kPi));
            arc->setEndAngle(ReducedAngle((kTwoPi - start) + kPi));
            arc->setNormal(normal);
        }
    } else if (cls == AcDbCircle::desc()) {
        AcDbCircle* circle = AcDbCircle::cast(curve);
        if (!circle->normal().isCodirectionalTo(normal, g_ProgramTolerance))
            circle->setNormal(normal);
    }
    return RESULT_DONE;
}

// A point 2 along the plane's first axis and 3 along its second, counted from its origin, lands on
// (2, 3, 0).
AcGeMatrix3d PlaneToXYTransform(const AcGePlane& plane)
{
    return AlignPlanes(plane, AcGePlane::kXYPlane);
}

AcGeMatrix3d XYToPlaneTransform(const AcGePlane& plane)
{
    return AlignPlanes(AcGePlane::kXYPlane, plane);
}

namespace {

// RESULT_EMPTY stands for a transform the entity refused; an object that is no entity brings a
// warning box and still RESULT_DONE.
int TransformEntity(AcRxObject* object, const AcGeMatrix3d& transform)
{
    AcDbEntity* entity = AcDbEntity::cast(object);
    if (!entity) {
        ShowWarningBox(L"Error 402-50");
        return RESULT_DONE;
    }
    if (entity->transformBy(transform) != Acad::eOk) {
        WriteDebugOutput(L"\nTransform Error");
        return RESULT_EMPTY;
    }
    return RESULT_DONE;
}

}  // namespace

int MoveEntityToXYPlane(AcRxObject* object, const AcGePlane& plane)
{
    return TransformEntity(object, PlaneToXYTransform(plane));
}

int MoveCurvesToXYPlane(CDivData*, const CurveList& curves, const AcGePlane& plane)
{
    // One plane for every curve: aligning the planes costs far more than moving a line.
    const AcGeMatrix3d toXY = PlaneToXYTransform(plane);
    for (const auto& entry : curves) {
        TransformEntity(entry->second, toXY);
        // A cancel thrown here leaves the list half moved, some curves in 2D coordinates and the
        // rest in world coordinates, so the curves must be given up, as RunBoundaryPipeline does.
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

int AlignEntityToPlane(AcRxObject* object, const AcGePlane& plane)
{
    AcDbEntity* entity = AcDbEntity::cast(object);
    if (!entity)
        return RESULT_DONE;
    // An exception derived from std::exception ends here with a message, and the caller gets
    // RESULT_DONE as after a successful move.
    try {
        entity->transformBy(XYToPlaneTransform(plane));
    } catch (const std::exception&) {
        ShowWarningBox(L"Error #886-07");
    }
    return RESULT_DONE;
}

// Expects an entity in the 2D coordinates of the current g_WorkPlane. Each call applies the
// transform again, so an entity may pass through here only once.
int MovePlaneEntityToWorkPlane(AcRxObject* object)
{
    return AlignEntityToPlane(object, g_WorkPlane);
}
