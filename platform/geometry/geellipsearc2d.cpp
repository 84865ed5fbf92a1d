/*
 * Evaluates and maintains an elliptical arc held as a centre, two unit axis directions, two radii
 * and a parameter interval. The constructors that take arguments go through set, which normalises
 * the axes in setAxes and the interval in setAngles. evaluate multiplies each direction by its
 * radius again, so directions and radii must change together, as they do in transformBy. Angles
 * are values of the curve parameter, not polar angles, unless the radii are equal.
 */
#include "geometry/geellipsearc2d.h"

#include "geometry/gecircarc2d.h"
#include "geometry/geconic.h"
#include "geometry/gematrix.h"

#include <algorithm>

namespace {
const double kTwoPi = 6.283185307179586476925286766559;
const double kHalfPi = 1.5707963267948966192313216916398;
}  // namespace

AcGeEllipArc2d::AcGeEllipArc2d() = default;

AcGeEllipArc2d::AcGeEllipArc2d(const AcGeCircArc2d& arc)
{
    set(arc);
}

AcGeEllipArc2d::AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                               const AcGeVector2d& minorAxis, double majorRadius,
                               double minorRadius)
{
    set(cent, majorAxis, minorAxis, majorRadius, minorRadius);
}

AcGeEllipArc2d::AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                               const AcGeVector2d& minorAxis, double majorRadius,
                               double minorRadius, double startAngle, double endAngle)
{
    set(cent, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

AcGeEllipArc2d& AcGeEllipArc2d::set(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                                    const AcGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius)
{
    return set(cent, majorAxis, minorAxis, majorRadius, minorRadius, 0.0, kTwoPi);
}

AcGeEllipArc2d& AcGeEllipArc2d::set(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                                    const AcGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius, double startAngle, double endAngle)
{
    m_center = cent;
    setAxes(majorAxis, minorAxis);
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    return setAngles(startAngle, endAngle);
}

AcGeEllipArc2d& AcGeEllipArc2d::set(const AcGeCircArc2d& arc)
{
    const AcGeVector2d ref = arc.refVec();
    // Putting the minor axis on the clockwise side lets the arc's angles pass through unchanged
    // while the parameter still increases.
    const AcGeVector2d minor = arc.isClockWise() ? -ref.perpVector() : ref.perpVector();
    return set(arc.center(), ref, minor, arc.radius(), arc.radius(), arc.startAng(), arc.endAng());
}

AcGeEllipArc2d& AcGeEllipArc2d::setAxes(const AcGeVector2d& majorAxis,
                                        const AcGeVector2d& minorAxis)
{
    const double lm = majorAxis.length(), ln = minorAxis.length();
    m_major = lm > 0.0 ? majorAxis / lm : AcGeVector2d::kXAxis;
    // The fallback uses the major axis just normalised above, so the two assignments must keep
    // this order. The axes are not forced to be perpendicular.
    m_minor = ln > 0.0 ? minorAxis / ln : m_major.perpVector();
    return *this;
}

AcGeEllipArc2d& AcGeEllipArc2d::setAngles(double startAngle, double endAngle)
{
    // An end below the start is raised by whole turns, then the sweep is cut to one turn: 3π/2 to
    // π/2 becomes 3π/2 to 5π/2, and 0 to 7 ends at 2π. Equal angles give a sweep of zero.
    while (endAngle < startAngle)
        endAngle += kTwoPi;
    m_start = startAngle;
    m_end = std::min(endAngle, startAngle + kTwoPi);
    return *this;
}

bool AcGeEllipArc2d::isCircular(const AcGeTol& tol) const
{
    return std::fabs(m_majorRadius - m_minorRadius) <= tol.equalPoint();
}

AcGeEllipArc2d& AcGeEllipArc2d::transformBy(const AcGeMatrix2d& xfm)
{
    AcGeVector2d a = m_major * m_majorRadius, b = m_minor * m_minorRadius;
    a.transformBy(xfm);
    b.transformBy(xfm);
    AcGeVector2d u, v;
    double t0 = 0.0;
    geconic_detail::principalAxes(a, b, u, v, t0);
    m_center.transformBy(xfm);
    m_majorRadius = u.length();
    m_minorRadius = v.length();
    // A flattened ellipse leaves v without a direction, so the side of the minor axis comes from
    // the turn between the mapped semi-axes.
    setAxes(u, v.isZeroLength() ? (a.crossProduct(b) < 0.0 ? -u.perpVector() : u.perpVector()) : v);
    m_start -= t0;
    m_end -= t0;
    return *this;
}

bool AcGeEllipArc2d::setInterval(const AcGeInterval& intrvl)
{
    // The slack admits a full turn that rounding made slightly too long; the end is then cut back.
    // A rejected interval leaves the arc unchanged.
    if (!intrvl.isBounded() || intrvl.length() > kTwoPi * (1.0 + 1.0e-12))
        return false;
    m_start = intrvl.lowerBound();
    m_end = std::min(intrvl.upperBound(), m_start + kTwoPi);
    return true;
}

bool AcGeEllipArc2d::isPeriodic(double& period) const
{
    // The period is written even when the arc is not a full turn and the result is false.
    period = kTwoPi;
    return m_end - m_start >= kTwoPi * (1.0 - 1.0e-15);
}

void AcGeEllipArc2d::evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const
{
    const double c = std::cos(t), s = std::sin(t);
    const AcGeVector2d a = m_major * m_majorRadius, b = m_minor * m_minorRadius;
    p = m_center + a * c + b * s;
    if (numDeriv >= 1)
        derivs[0] = a * -s + b * c;
    if (numDeriv >= 2)
        derivs[1] = a * -c - b * s;
}

void AcGeEllipArc2d::getBreakParams(std::vector<double>& breaks) const
{
    breaks.clear();
    // Only quarter turns strictly inside the interval are kept: from 0.5 to 4 these are π/2 and π.
    // A start lying on a quarter turn is skipped by the test below.
    for (double t = std::ceil(m_start / kHalfPi) * kHalfPi; t < m_end; t += kHalfPi)
        if (t > m_start)
            breaks.push_back(t);
}
