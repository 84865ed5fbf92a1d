/*
 * Evaluates, transforms, projects and files circles and circular arcs, kept as a world centre, a
 * unit normal, a radius and, for an arc, two angles. The shared work sits in AcDbCircularCurve and
 * reaches the subclass through startParam, endParam, transformAngles and readOwnGroup. A parameter
 * is an angle in radians about the normal, counted from the x axis that dbocs::axes derives from
 * that normal, so a change of normal also moves the zero of the angles. An arc's parameters run
 * upward from its start angle and may pass 2pi, while its stored angles are wrapped.
 */
#include "database/dbarc.h"

#include "database/dbellipse.h"
#include "database/dbline.h"
#include "database/dbocs.h"
#include "database/dbsetfield.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cmath>

// Both name AcDbCurve as their parent; the C++ base they share, AcDbCircularCurve, does not appear
// in the registration.
ACRX_DXF_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, L"CIRCLE");
ACRX_DXF_DEFINE_MEMBERS(AcDbArc, AcDbCurve, L"ARC");

using dbmath::kPi;
using dbmath::kTwoPi;

namespace {

AcGePoint3d circlePoint(const AcGePoint3d& c, const AcGeVector3d& n, double r, double t)
{
    AcGeVector3d ax, ay;
    dbocs::axes(n, ax, ay);
    return c + ax * (r * std::cos(t)) + ay * (r * std::sin(t));
}

// The derivative of circlePoint by t. Its length is r at every t, which is why lengthTo can simply
// multiply the radius by the parameter.
AcGeVector3d circleDeriv(const AcGeVector3d& n, double r, double t)
{
    AcGeVector3d ax, ay;
    dbocs::axes(n, ax, ay);
    return ax * (-r * std::sin(t)) + ay * (r * std::cos(t));
}

// Extents of the arc of angles [a, b] (b > a): its ends and the axis extremes it passes.
void addArcExtents(AcDbExtents& ext, const AcGePoint3d& c, const AcGeVector3d& n, double r,
                   double a, double b)
{
    ext.addPoint(circlePoint(c, n, r, a));
    ext.addPoint(circlePoint(c, n, r, b));
    AcGeVector3d ax, ay;
    dbocs::axes(n, ax, ay);
    // For each world axis the angles where that coordinate is extreme.
    for (unsigned k = 0; k < 3; ++k) {
        // Along world axis k the point is c[k] + r * (ax[k] * cos t + ay[k] * sin t), which is
        // largest at atan2(ay[k], ax[k]) and smallest half a turn later.
        const double base = std::atan2(ay[k], ax[k]);
        for (double t0 : {base, base + kPi}) {
            // The first occurrence of the angle at or after a, so that one comparison with b
            // decides. For an arc from 350 to 380 degrees, 0 becomes 360 and counts, while 90
            // becomes 450 and does not.
            double t = a + dbmath::normalizeAngle(t0 - a);
            if (t <= b)
                ext.addPoint(circlePoint(c, n, r, t));
        }
    }
}

// The normal after a transform, and whether the transform reverses orientation.
bool transformPlane(const AcGeMatrix3d& xform, AcGePoint3d& center, AcGeVector3d& normal,
                    double& radius)
{
    // Uneven scaling or shear would turn the circle into an ellipse, so such a transform is
    // refused before an argument has changed.
    if (!xform.isUniScaledOrtho())
        return false;
    AcGeVector3d n = normal;
    n.transformBy(xform);
    normal = dbocs::unitNormal(n);
    center.transformBy(xform);
    radius *= xform.scale();
    return true;
}

}  // namespace

// ---- Circles and arcs alike ----------------------------------------------------------------

AcDbCircularCurve::AcDbCircularCurve(const AcGePoint3d& center, const AcGeVector3d& normal,
                                     double radius)
    : m_center(center), m_radius(radius), m_normal(dbocs::unitNormal(normal))
{}

Acad::ErrorStatus AcDbCircularCurve::setCenter(const AcGePoint3d& c)
{
    return acdbSetField(*this, m_center, c);
}

Acad::ErrorStatus AcDbCircularCurve::setRadius(double r)
{
    return acdbSetField(*this, m_radius, r, r > 0.0);
}

Acad::ErrorStatus AcDbCircularCurve::setNormal(const AcGeVector3d& n)
{
    // The test looks at n as given, because a zero vector has no direction to normalize. Only the
    // normal changes: an arc keeps its angle values, which are then measured from the axes of the
    // new normal.
    return acdbSetField(*this, m_normal, dbocs::unitNormal(n), !n.isZeroLength());
}

Acad::ErrorStatus AcDbCircularCurve::setThickness(double t)
{
    return acdbSetField(*this, m_thickness, t);
}

AcGePoint3d AcDbCircularCurve::pointAt(double t) const
{
    return circlePoint(m_center, m_normal, m_radius, t);
}

AcGeVector3d AcDbCircularCurve::derivAt(double t) const
{
    return circleDeriv(m_normal, m_radius, t);
}

Acad::ErrorStatus AcDbCircularCurve::transformBy(const AcGeMatrix3d& xform)
{
    // Works on copies, so that a refused transform leaves the curve as it was.
    AcGePoint3d c = m_center;
    AcGeVector3d n = m_normal;
    double r = m_radius;
    if (!transformPlane(xform, c, n, r))
        return Acad::eCannotScaleNonUniformly;
    assertWriteEnabled();
    // Has to run before the three assignments below: the arc finds its old end points from the old
    // centre, normal and radius.
    transformAngles(xform, c, n);
    m_center = c;
    m_normal = n;
    m_radius = r;
    m_thickness *= xform.scale();
    return Acad::eOk;
}

// A full circle has no angles to carry over, so the default does nothing; AcDbArc overrides it.
void AcDbCircularCurve::transformAngles(const AcGeMatrix3d&, const AcGePoint3d&,
                                        const AcGeVector3d&)
{}

Acad::ErrorStatus AcDbCircularCurve::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    addArcExtents(extents, m_center, m_normal, m_radius, startParam(), endParam());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    plane.set(m_center, m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::getOrthoProjectedCurve(const AcGePlane& plane,
                                                            AcDbCurve*& projCurve) const
{
    projCurve = nullptr;
    const AcGeMatrix3d proj = AcGeMatrix3d::projection(plane, plane.normal());
    AcGePoint3d c = m_center;
    c.transformBy(proj);
    AcDbCurve* curve = nullptr;
    // A circle parallel to the plane keeps its shape and radius, so a clone with a moved centre is
    // enough and the result stays a circle or an arc.
    if (m_normal.isParallelTo(plane.normal())) {
        auto* same = static_cast<AcDbCircularCurve*>(clone());
        same->m_center = c;
        curve = same;
    } else {
        // A tilted circle projects to an ellipse. Two radii at right angles become a pair of
        // conjugate half-axes: with radius 2 and a tilt of 60 degrees one stays 2 long and the
        // other shrinks to 1. The parameter range carries over because c + u * cos t + v * sin t
        // is the projection of the point at t.
        AcGeVector3d ax, ay;
        dbocs::axes(m_normal, ax, ay);
        AcGeVector3d u = ax * m_radius, v = ay * m_radius;
        u.transformBy(proj);
        v.transformBy(proj);
        curve = AcDbEllipse::fromConjugateAxes(c, u, v, startParam(), endParam(), isClosed());
    }
    if (!curve)
        return Acad::eNotApplicable;
    curve->setPropertiesFrom(this);
    projCurve = curve;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircularCurve::dxfInClassFields(DxfInFiler& filer)
{
    AcGePoint3d ocsCenter;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 10:
            ocsCenter = filer.readPoint(g);
            break;
        case 40:
            m_radius = DxfInFiler::asDouble(g);
            break;
        case 39:
            m_thickness = DxfInFiler::asDouble(g);
            break;
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_normal = dbocs::unitNormal(AcGeVector3d(p.x, p.y, p.z));
            break;
        }
        default:
            readOwnGroup(g);
            break;
        }
    }
    // Converted after the last group because the centre (10) is given relative to the normal
    // (210), which may come later in the file.
    m_center = dbocs::toWorld(m_normal, ocsCenter);
    return Acad::eOk;
}

bool AcDbCircularCurve::readOwnGroup(const DxfGroup&)
{
    return false;
}

void AcDbCircularCurve::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbCircle");
    // A zero thickness, and below it a normal along z, are left out; a newly made curve starts
    // with these values, so reading gives them back.
    if (m_thickness != 0.0)
        filer.writeDouble(39, m_thickness);
    filer.writePoint3d(10, dbocs::toOcs(m_normal, m_center));
    filer.writeDouble(40, m_radius);
    if (m_normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_normal);
}

// ---- Circle ----------------------------------------------------------------------------------

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : AcDbCircularCurve(center, normal, radius)
{}

double AcDbCircle::circumference() const
{
    return kTwoPi * m_radius;
}

double AcDbCircle::endParam() const
{
    return kTwoPi;
}

double AcDbCircle::closestParam(const AcGePoint3d& point) const
{
    const AcGeVector3d d = point - m_center;
    // Without its part along the normal the offset lies in the plane of the circle, and its angle
    // is the nearest parameter. A point on the axis is equally far from the whole circle, so 0 is
    // returned.
    const AcGeVector3d inPlane = d - m_normal * d.dotProduct(m_normal);
    if (inPlane.isZeroLength())
        return 0.0;
    return dbocs::angleInOcs(m_normal, inPlane);
}

AcDbCurve* AcDbCircle::piece(double from, double to) const
{
    // A piece from 0 to 2pi wraps to equal angles, which AcDbArc::totalAngle reads as a full turn
    // and not as an empty arc.
    auto* arc = new AcDbArc(m_center, m_normal, m_radius, dbmath::normalizeAngle(from),
                            dbmath::normalizeAngle(to));
    arc->setThickness(m_thickness);
    return arc;
}

Acad::ErrorStatus AcDbCircle::getArea(double& area) const
{
    area = kPi * m_radius * m_radius;
    return Acad::eOk;
}

// ---- Arc -------------------------------------------------------------------------------------

AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : AcDbArc(center, AcGeVector3d::kZAxis, radius, startAngle, endAngle)
{}

AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                 double startAngle, double endAngle)
    : AcDbCircularCurve(center, normal, radius), m_startAngle(dbmath::normalizeAngle(startAngle)),
      m_endAngle(dbmath::normalizeAngle(endAngle))
{}

Acad::ErrorStatus AcDbArc::setStartAngle(double a)
{
    return acdbSetField(*this, m_startAngle, dbmath::normalizeAngle(a), std::isfinite(a));
}

Acad::ErrorStatus AcDbArc::setEndAngle(double a)
{
    return acdbSetField(*this, m_endAngle, dbmath::normalizeAngle(a), std::isfinite(a));
}

double AcDbArc::totalAngle() const
{
    // From 350 to 20 degrees the difference is -330, and a turn added gives 30. Equal angles give
    // a whole turn, so the sweep is never zero.
    double sweep = m_endAngle - m_startAngle;
    if (sweep <= 0.0)
        sweep += kTwoPi;
    return sweep;
}

double AcDbArc::closestParam(const AcGePoint3d& point) const
{
    const AcGeVector3d d = point - m_center;
    const AcGeVector3d inPlane = d - m_normal * d.dotProduct(m_normal);
    const double lo = startParam(), hi = endParam();
    if (inPlane.isZeroLength())
        return lo;
    // Moved into the turn that begins at lo, so that it compares with hi even where the arc
    // crosses angle zero: from 350 to 380 degrees, a point at 10 gets 370.
    double t = lo + dbmath::normalizeAngle(dbocs::angleInOcs(m_normal, inPlane) - lo);
    if (t <= hi)
        return t;
    // Outside the sweep: the nearer end.
    return (pointAt(lo) - point).lengthSqrd() <= (pointAt(hi) - point).lengthSqrd() ? lo : hi;
}

AcDbCurve* AcDbArc::piece(double from, double to) const
{
    auto* arc = static_cast<AcDbArc*>(clone());
    arc->m_startAngle = dbmath::normalizeAngle(from);
    arc->m_endAngle = dbmath::normalizeAngle(to);
    return arc;
}

void AcDbArc::transformAngles(const AcGeMatrix3d& xform, const AcGePoint3d& newCenter,
                              const AcGeVector3d& newNormal)
{
    // Carries the end points through the transform and measures them again, since the axes of the
    // new normal may start from another direction.
    AcGePoint3d s = pointAt(startParam()), e = pointAt(endParam());
    s.transformBy(xform);
    e.transformBy(xform);
    // A mirror turns the sweep around; the arc keeps running counter-clockwise about its normal.
    if (xform.det() < 0.0)
        std::swap(s, e);
    // A full turn is kept by making both angles equal. Measured separately, rounding could put the
    // end just past the start and leave a sweep of almost nothing.
    const double sweep = totalAngle();
    m_startAngle = dbocs::angleInOcs(newNormal, s - newCenter);
    m_endAngle =
        sweep >= kTwoPi - 1e-14 ? m_startAngle : dbocs::angleInOcs(newNormal, e - newCenter);
}

bool AcDbArc::readOwnGroup(const DxfGroup& g)
{
    switch (g.code) {
    case 50:
        // The file holds degrees and the object wrapped radians: 450 is read as pi/2.
        m_startAngle = dbmath::normalizeAngle(DxfInFiler::asDouble(g) * kPi / 180.0);
        return true;
    case 51:
        m_endAngle = dbmath::normalizeAngle(DxfInFiler::asDouble(g) * kPi / 180.0);
        return true;
    default:
        return false;
    }
}

void AcDbArc::dxfOutClassFields(DxfOutFiler& filer) const
{
    // The shared fields go first under their AcDbCircle marker, then the angles under the arc's
    // own.
    AcDbCircularCurve::dxfOutClassFields(filer);
    filer.writeSubclass("AcDbArc");
    filer.writeDouble(50, m_startAngle * 180.0 / kPi);
    filer.writeDouble(51, m_endAngle * 180.0 / kPi);
}
