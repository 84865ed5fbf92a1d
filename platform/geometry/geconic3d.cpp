/*
 * Implements circular and elliptical arcs in space, both traced as a centre plus one vector times
 * cos t and another times sin t. Because they share that form, a circle converts to an ellipse
 * without changing its parameters. Projection, and any transform of an ellipse, map the two
 * vectors and hand them to fromConjugate, which finds the true axes and shifts the angles to
 * match. Circles are transformed directly and stay circles. The results of projection are heap
 * objects owned by the caller.
 */
#include "geometry/gecircarc3d.h"
#include "geometry/geconic.h"
#include "geometry/geellipsearc3d.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>

namespace {
const double kTwoPi = 6.283185307179586476925286766559;
// A quarter turn, the spacing of the ellipse's break parameters.
const double kHalfPi = 1.5707963267948966192313216916398;

// Gives both arc types the same range rule: the end is raised by whole turns until it is not below
// the start, then limited to one turn. Start 5 and end 1 give an end of about 7.283; start 0 and
// end 10 give 2pi.
void normaliseAngles(double& start, double& end)
{
    while (end < start)
        end += kTwoPi;
    end = std::min(end, start + kTwoPi);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// AcGeCircArc3d

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius)
{
    set(cent, nrm, radius);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm,
                             const AcGeVector3d& refVec, double radius, double startAngle,
                             double endAngle)
{
    set(cent, nrm, refVec, radius, startAngle, endAngle);
}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& pnt,
                             const AcGePoint3d& endPoint)
{
    set(startPoint, pnt, endPoint);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius)
{
    // The reference vector of a circle given by its normal follows the plane's axis rule.
    AcGePoint3d o;
    AcGeVector3d u, v;
    // Only the plane's first axis is used, as the zero direction; the origin and second axis are
    // discarded.
    AcGePlane(cent, nrm).getCoordSystem(o, u, v);
    return set(cent, nrm, u, radius, 0.0, kTwoPi);
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& cent, const AcGeVector3d& nrm,
                                  const AcGeVector3d& refVec, double radius, double startAngle,
                                  double endAngle)
{
    m_center = cent;
    m_radius = radius;
    setAxes(nrm, refVec);
    return setAngles(startAngle, endAngle);
}

// The normal is settled first because the reference vector is then flattened against it. With
// normal Z, a refVec of (3,0,4) loses its Z part and becomes (1,0,0). A zero normal falls back to
// Z.
AcGeCircArc3d& AcGeCircArc3d::setAxes(const AcGeVector3d& nrm, const AcGeVector3d& refVec)
{
    m_normal = nrm.isZeroLength() ? AcGeVector3d(0, 0, 1) : nrm.normal();
    AcGeVector3d r = refVec - m_normal * refVec.dotProduct(m_normal);
    // Nothing is left of a refVec that is zero or parallel to the normal, so some perpendicular
    // direction is taken instead.
    if (r.isZeroLength())
        r = m_normal.perpVector();
    m_ref = r.normal();
    return *this;
}

AcGeCircArc3d& AcGeCircArc3d::setAngles(double startAngle, double endAngle)
{
    normaliseAngles(startAngle, endAngle);
    m_start = startAngle;
    m_end = endAngle;
    return *this;
}

AcGeCircArc3d& AcGeCircArc3d::set(const AcGePoint3d& startPoint, const AcGePoint3d& pnt,
                                  const AcGePoint3d& endPoint)
{
    const AcGeVector3d a = pnt - startPoint, b = endPoint - startPoint;
    // The normal follows the turn from the first edge to the second, so the arc runs
    // counter-clockwise about it and needs no sense flag.
    const AcGeVector3d n = a.crossProduct(b);
    const double n2 = n.lengthSqrd();
    const double scale = std::max(a.lengthSqrd(), b.lengthSqrd());
    // n2 is a squared length, so the relative limit of 1e-14 and the scale are squared too. This
    // also keeps the later division by n2 away from zero.
    if (scale == 0.0 || n2 <= 1.0e-28 * scale * scale) {
        m_center = startPoint;
        m_radius = 0.0;
        m_normal.set(0, 0, 1);
        m_ref.set(1, 0, 0);
        m_start = m_end = 0.0;
        return *this;
    }
    // Circumcentre of the triangle, relative to the start point.
    const AcGeVector3d c =
        (n.crossProduct(a) * b.lengthSqrd() + b.crossProduct(n) * a.lengthSqrd()) / (2.0 * n2);
    // For (1,0,0), (0,1,0) and (-1,0,0), n is (0,0,2) and c is (-1,0,0), which puts the centre at
    // the origin with radius 1.
    m_center = startPoint + c;
    m_radius = c.length();
    m_normal = n.normal();
    // Measuring from the start point makes the start angle 0, so the end angle is the whole sweep;
    // in the example above it is pi.
    m_ref = (startPoint - m_center).normal();
    m_start = 0.0;
    const double full = m_ref.angleTo(endPoint - m_center, m_normal);
    // An end direction that measures as zero is read as a full turn, not as an empty arc.
    m_end = full > 0.0 ? full : kTwoPi;
    return *this;
}

bool AcGeCircArc3d::isFullCircle() const
{
    return m_end - m_start >= kTwoPi * (1.0 - 1.0e-15);
}

AcGeCircArc3d& AcGeCircArc3d::transformBy(const AcGeMatrix3d& xfm)
{
    // The second axis is taken before m_ref changes, because both in-plane axes have to go through
    // the same matrix.
    AcGeVector3d r = m_ref, p = m_normal.crossProduct(m_ref);
    r.transformBy(xfm);
    p.transformBy(xfm);
    m_center.transformBy(xfm);
    // Under a uniform scaling both lengths equal the scale, so their geometric mean is that scale.
    m_radius *= std::sqrt(r.length() * p.length());
    // Rebuilding the normal from the mapped axes turns it over under a mirroring within the plane,
    // so each stored angle still gives the image of its old point.
    m_normal = r.crossProduct(p).normal();
    m_ref = r.normal();
    return *this;
}

AcGeEntity3d* AcGeCircArc3d::orthoProject(const AcGePlane& plane, const AcGeTol& tol) const
{
    const AcGeVector3d n = plane.normal();
    // The two radius vectors lose their component along the plane's normal. They may then be
    // neither perpendicular nor equal in length, but they still describe the projected ellipse.
    AcGeVector3d a = m_ref * m_radius, b = m_normal.crossProduct(m_ref) * m_radius;
    a -= n * a.dotProduct(n);
    b -= n * b.dotProduct(n);
    const AcGeEllipArc3d e =
        AcGeEllipArc3d::fromConjugate(plane.closestPointTo(m_center), a, b, m_start, m_end);
    // The minor radius shrinks with the tilt: a circle of radius 2 tilted by 60 degrees gives 1,
    // and one seen edge-on gives 0.
    if (e.minorRadius() <= tol.equalPoint())
        return nullptr;
    if (e.isCircular(tol)) {
        // Major cross minor as the normal keeps the ellipse's direction of travel, and the angles
        // come from e because its axes may be turned against the original reference vector.
        const AcGeVector3d nn = e.majorAxis().crossProduct(e.minorAxis());
        return new AcGeCircArc3d(e.center(), nn, e.majorAxis(), e.majorRadius(), e.startAng(),
                                 e.endAng());
    }
    return new AcGeEllipArc3d(e);
}

bool AcGeCircArc3d::setInterval(const AcGeInterval& intrvl)
{
    if (!intrvl.isBounded() || intrvl.length() > kTwoPi * (1.0 + 1.0e-12))
        return false;
    m_start = intrvl.lowerBound();
    m_end = std::min(intrvl.upperBound(), m_start + kTwoPi);
    return true;
}

double AcGeCircArc3d::length(double fromParam, double toParam, double) const
{
    return std::fabs(toParam - fromParam) * m_radius;
}

double AcGeCircArc3d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    if (m_radius == 0.0)
        return datumParam;
    return posParamDir ? datumParam + len / m_radius : datumParam - len / m_radius;
}

double AcGeCircArc3d::paramOf(const AcGePoint3d& pnt, const AcGeTol&) const
{
    AcGeVector3d v = pnt - m_center;
    // Removing the part along the normal drops the point onto the circle's plane. A point on the
    // axis then has no direction and yields the start parameter.
    v -= m_normal * v.dotProduct(m_normal);
    if (v.lengthSqrd() == 0.0 || m_radius == 0.0)
        return m_start;
    double a = m_ref.angleTo(v, m_normal);
    a = m_start + std::fmod(std::fmod(a - m_start, kTwoPi) + kTwoPi, kTwoPi);
    // Outside the arc the end nearer by angle wins, and a tie goes to the end. On [0, pi], an
    // angle of 5 is about 1.86 past the end but 1.28 short of the start, so the start is returned.
    if (a > m_end)
        return (a - m_end) <= (m_start + kTwoPi - a) ? m_end : m_start;
    return a;
}

bool AcGeCircArc3d::isPeriodic(double& period) const
{
    period = kTwoPi;
    return isFullCircle();
}

// The plane passes through the centre, and the answer is true even for a zero-radius arc.
bool AcGeCircArc3d::isPlanar(AcGePlane& plane, const AcGeTol&) const
{
    plane.set(m_center, m_normal);
    return true;
}

void AcGeCircArc3d::evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const
{
    const double c = std::cos(t), s = std::sin(t);
    const AcGeVector3d n = m_normal.crossProduct(m_ref);
    const AcGeVector3d u = m_ref * c + n * s;
    p = m_center + u * m_radius;
    if (numDeriv >= 1)
        derivs[0] = (m_ref * -s + n * c) * m_radius;
    if (numDeriv >= 2)
        derivs[1] = u * -m_radius;
}

// ---------------------------------------------------------------------------------------------
// AcGeEllipArc3d

AcGeEllipArc3d::AcGeEllipArc3d(const AcGeCircArc3d& arc)
{
    set(arc);
}

AcGeEllipArc3d::AcGeEllipArc3d(const AcGePoint3d& cent, const AcGeVector3d& majorAxis,
                               const AcGeVector3d& minorAxis, double majorRadius,
                               double minorRadius, double startAngle, double endAngle)
{
    set(cent, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

// The axes are normalised but not made perpendicular, and the radii are not reordered, so the
// caller has to pass a proper major and minor pair.
AcGeEllipArc3d& AcGeEllipArc3d::set(const AcGePoint3d& cent, const AcGeVector3d& majorAxis,
                                    const AcGeVector3d& minorAxis, double majorRadius,
                                    double minorRadius, double startAngle, double endAngle)
{
    m_center = cent;
    m_major = majorAxis.isZeroLength() ? AcGeVector3d(1, 0, 0) : majorAxis.normal();
    m_minor = minorAxis.isZeroLength() ? AcGeVector3d(0, 0, 1).crossProduct(m_major).normal()
                                       : minorAxis.normal();
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    return setAngles(startAngle, endAngle);
}

// Using the circle's own two axes with equal radii keeps each parameter at the same point.
AcGeEllipArc3d& AcGeEllipArc3d::set(const AcGeCircArc3d& arc)
{
    return set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(),
               arc.radius(), arc.startAng(), arc.endAng());
}

AcGeEllipArc3d& AcGeEllipArc3d::setAngles(double startAngle, double endAngle)
{
    normaliseAngles(startAngle, endAngle);
    m_start = startAngle;
    m_end = endAngle;
    return *this;
}

// Builds the arc for P(t) = cent + a cos t + b sin t from any two conjugate vectors. With a =
// (1,0,0) and b = (0,2,0), t0 is pi/2, the major axis is b and the minor is -a, so the range [0,
// pi/2] becomes [-pi/2, 0] and still begins at a.
AcGeEllipArc3d AcGeEllipArc3d::fromConjugate(const AcGePoint3d& cent, const AcGeVector3d& a,
                                             const AcGeVector3d& b, double startAngle,
                                             double endAngle)
{
    AcGeVector3d u, v;
    double t0 = 0.0;
    geconic_detail::principalAxes(a, b, u, v, t0);
    AcGeEllipArc3d e;
    e.m_center = cent;
    e.m_majorRadius = u.length();
    e.m_minorRadius = v.length();
    e.m_major = u.isZeroLength() ? AcGeVector3d(1, 0, 0) : u.normal();
    if (v.isZeroLength()) {
        // Collapsed: any direction across the major axis in the plane of A and B.
        AcGeVector3d n = a.crossProduct(b);
        // Parallel or zero vectors span no plane, so a direction perpendicular to the major axis
        // serves as the normal.
        if (n.isZeroLength())
            n = e.m_major.perpVector();
        e.m_minor = n.crossProduct(e.m_major).normal();
    } else {
        e.m_minor = v.normal();
    }
    // Both angles move by the same t0, which keeps the span. They are not brought back into [0,
    // 2pi), so the start may be negative.
    e.m_start = startAngle - t0;
    e.m_end = endAngle - t0;
    return e;
}

// The radii are compared by absolute difference, so the tolerance is a distance and not a ratio.
bool AcGeEllipArc3d::isCircular(const AcGeTol& tol) const
{
    return std::fabs(m_majorRadius - m_minorRadius) <= tol.equalPoint();
}

AcGeEllipArc3d& AcGeEllipArc3d::transformBy(const AcGeMatrix3d& xfm)
{
    // The images of the two axes need not be perpendicular under shear or uneven scaling;
    // fromConjugate restores proper axes, so such matrices still give a correct ellipse.
    AcGeVector3d a = m_major * m_majorRadius, b = m_minor * m_minorRadius;
    a.transformBy(xfm);
    b.transformBy(xfm);
    AcGePoint3d c = m_center;
    c.transformBy(xfm);
    *this = fromConjugate(c, a, b, m_start, m_end);
    return *this;
}

AcGeEntity3d* AcGeEllipArc3d::orthoProject(const AcGePlane& plane, const AcGeTol& tol) const
{
    const AcGeVector3d n = plane.normal();
    AcGeVector3d a = m_major * m_majorRadius, b = m_minor * m_minorRadius;
    a -= n * a.dotProduct(n);
    b -= n * b.dotProduct(n);
    AcGeEllipArc3d* e =
        new AcGeEllipArc3d(fromConjugate(plane.closestPointTo(m_center), a, b, m_start, m_end));
    // An arc flattened to a line is freed here and reported as null. A projection that happens to
    // be circular is still returned as an elliptical arc.
    if (e->minorRadius() <= tol.equalPoint()) {
        delete e;
        return nullptr;
    }
    return e;
}

bool AcGeEllipArc3d::setInterval(const AcGeInterval& intrvl)
{
    if (!intrvl.isBounded() || intrvl.length() > kTwoPi * (1.0 + 1.0e-12))
        return false;
    m_start = intrvl.lowerBound();
    m_end = std::min(intrvl.upperBound(), m_start + kTwoPi);
    return true;
}

bool AcGeEllipArc3d::isPeriodic(double& period) const
{
    period = kTwoPi;
    return m_end - m_start >= kTwoPi * (1.0 - 1.0e-15);
}

bool AcGeEllipArc3d::isPlanar(AcGePlane& plane, const AcGeTol&) const
{
    plane.set(m_center, normal());
    return true;
}

// t is not the geometric angle unless the radii are equal: with radii 2 and 1, t = pi/4 gives a
// point at about 26.6 degrees from the major axis.
void AcGeEllipArc3d::evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const
{
    const double c = std::cos(t), s = std::sin(t);
    const AcGeVector3d a = m_major * m_majorRadius, b = m_minor * m_minorRadius;
    p = m_center + a * c + b * s;
    if (numDeriv >= 1)
        derivs[0] = a * -s + b * c;
    if (numDeriv >= 2)
        derivs[1] = a * -c - b * s;
}

void AcGeEllipArc3d::getBreakParams(std::vector<double>& breaks) const
{
    breaks.clear();
    // Breaks fall on multiples of pi/2, where the ellipse crosses its axes, and both ends of the
    // range are left out. The range [1, 4] gives pi/2 and pi; a start of exactly 0 is the first
    // candidate but is skipped.
    for (double t = std::ceil(m_start / kHalfPi) * kHalfPi; t < m_end; t += kHalfPi)
        if (t > m_start)
            breaks.push_back(t);
}
