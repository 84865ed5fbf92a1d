/*
 * Represents a planar circular arc as a centre, a radius, a unit reference vector, a sense flag
 * and an angle range, and answers geometric queries from these. The three-point and bulge
 * constructions reduce to that form, with bulge input first turned into a third point. Points and
 * angles convert both ways through the same frame, m_ref and perp(), where perp() turns over for a
 * clockwise arc. A change of sense therefore alters what stored angles mean, and m_clockwise has
 * to be right before angleOfDirection is called.
 */
#include "geometry/gecircarc2d.h"

#include "geometry/gematrix.h"

#include <algorithm>

namespace {
const double kTwoPi = 6.283185307179586476925286766559;
}

AcGeCircArc2d::AcGeCircArc2d() = default;

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& cent, double radius)
{
    set(cent, radius);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& cent, double radius, double startAng, double endAng,
                             const AcGeVector2d& refVec, bool isClockWise)
{
    set(cent, radius, startAng, endAng, refVec, isClockWise);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& point,
                             const AcGePoint2d& endPoint)
{
    set(startPoint, point, endPoint);
}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint,
                             double bulge, bool bulgeFlag)
{
    set(startPoint, endPoint, bulge, bulgeFlag);
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& cent, double radius)
{
    // The defaulted arguments also reset the reference vector to the X axis and the sense to
    // counter-clockwise.
    return set(cent, radius, 0.0, kTwoPi);
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& cent, double radius, double startAng,
                                  double endAng, const AcGeVector2d& refVec, bool isClockWise)
{
    m_center = cent;
    m_radius = radius;
    m_clockwise = isClockWise;
    setRefVec(refVec);
    return setAngles(startAng, endAng);
}

// evaluate scales m_ref by the radius, so it must have unit length. A zero vector has no direction
// and falls back to the X axis.
AcGeCircArc2d& AcGeCircArc2d::setRefVec(const AcGeVector2d& vec)
{
    const double len = vec.length();
    m_ref = len > 0.0 ? vec / len : AcGeVector2d::kXAxis;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::setAngles(double startAng, double endAng)
{
    // An end angle below the start angle means the arc runs on over the reference direction.
    while (endAng < startAng)
        endAng += kTwoPi;
    m_start = startAng;
    // More than one turn is cut to one: start 0 and end 3pi give [0, 2pi], while start 3pi/2 and
    // end pi/2 have become [3pi/2, 5pi/2] by now.
    m_end = std::min(endAng, startAng + kTwoPi);
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& startPoint, const AcGePoint2d& point,
                                  const AcGePoint2d& endPoint)
{
    const AcGeVector2d a = point - startPoint, b = endPoint - startPoint;
    // Twice the cross product of the two edges: positive when the points turn left, near zero when
    // they are collinear. From (1,0) through (0,1) to (-1,0), a is (-1,1), b is (-2,0) and d is 4,
    // giving c = (-1,0), centre (0,0) and radius 1.
    const double d = 2.0 * a.crossProduct(b);
    const double scale = std::max(a.lengthSqrd(), b.lengthSqrd());
    m_ref = AcGeVector2d::kXAxis;
    // The limit grows with the squared edge length, so the collinearity test does not depend on
    // the drawing's size.
    if (scale == 0.0 || std::fabs(d) <= 1.0e-14 * scale) {
        m_center = startPoint;
        m_radius = 0.0;
        m_clockwise = false;
        m_start = m_end = 0.0;
        return *this;
    }
    // Circumcentre relative to the start point.
    const double a2 = a.lengthSqrd(), b2 = b.lengthSqrd();
    const AcGeVector2d c((b.y * a2 - a.y * b2) / d, (a.x * b2 - b.x * a2) / d);
    m_center = startPoint + c;
    m_radius = c.length();
    // The sense and m_ref must be stored before the angles are measured, because angleOfDirection
    // reads both.
    m_clockwise = d < 0.0;
    const double s = angleOfDirection(startPoint - m_center);
    double e = angleOfDirection(endPoint - m_center);
    // Both angles come back in [0, 2pi), so an arc crossing the reference direction needs a turn
    // added: 3pi/2 to pi/2 ends at 5pi/2.
    if (e <= s)
        e += kTwoPi;
    m_start = s;
    m_end = e;
    return *this;
}

AcGeCircArc2d& AcGeCircArc2d::set(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint,
                                  double bulge, bool bulgeFlag)
{
    const AcGeVector2d chord = endPoint - startPoint;
    const double c = chord.length();
    // A zero chord or a flat bulge defines no circle, so three equal points are passed on to get
    // the zero-radius arc at the start point.
    if (c == 0.0 || bulge == 0.0 || !std::isfinite(bulge))
        return set(startPoint, startPoint, startPoint);
    const double half = 0.5 * c;
    // Both meanings of bulge become the ratio of middle height to half chord. For a chord of 4 and
    // a height of 1, b is 0.5, and b * half gives the height 1 back.
    const double b = bulgeFlag ? bulge / half : bulge;
    // The arc's middle lies b * half to the right of the chord for a counter-clockwise arc.
    const AcGeVector2d right(chord.y / c, -chord.x / c);
    const AcGePoint2d mid = startPoint + chord * 0.5 + right * (b * half);
    return set(startPoint, mid, endPoint);
}

// Only the direction counts, not its length. The result follows the arc's sense, since perp()
// does.
double AcGeCircArc2d::angleOfDirection(const AcGeVector2d& dir) const
{
    const double x = dir.dotProduct(m_ref);
    const double y = dir.dotProduct(perp());
    double a = std::atan2(y, x);
    if (a < 0.0)
        a += kTwoPi;
    // Adding a turn to a tiny negative angle can round to exactly 2pi, which would break the
    // half-open range.
    return a >= kTwoPi ? 0.0 : a;
}

AcGeCircArc2d& AcGeCircArc2d::setToComplement()
{
    // Reversing the sense and mirroring the angles keeps every point of the arc.
    const double s = m_start, e = m_end;
    m_clockwise = !m_clockwise;
    // Negating and swapping keeps start below end: [0, pi/2] becomes [-pi/2, 0], which now begins
    // where the arc used to end.
    m_start = -e;
    m_end = -s;
    return *this;
}

// Tests against the whole circle, whatever the angle range. A point within the tolerance of the
// circumference does not count as inside.
bool AcGeCircArc2d::isInside(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    return pnt.distanceTo(m_center) < m_radius - tol.equalPoint();
}

bool AcGeCircArc2d::isFullCircle() const
{
    // The small slack absorbs rounding when 2pi is added to a start angle and the start is
    // subtracted again.
    return m_end - m_start >= kTwoPi * (1.0 - 1.0e-15);
}

AcGeCircArc2d& AcGeCircArc2d::transformBy(const AcGeMatrix2d& xfm)
{
    // Only similarity transforms keep a circle a circle: the radius scales by the matrix's scale.
    const AcGeVector2d ex = AcGeVector2d(1.0, 0.0).transformBy(xfm);
    const AcGeVector2d ey = AcGeVector2d(0.0, 1.0).transformBy(xfm);
    // The cross product of the transformed axes is the matrix's determinant: its sign shows
    // mirroring and the root of its size is the scale.
    const bool mirrored = ex.crossProduct(ey) < 0.0;
    m_center.transformBy(xfm);
    m_radius *= std::sqrt(std::fabs(ex.crossProduct(ey)));
    AcGeVector2d r = m_ref;
    setRefVec(r.transformBy(xfm));
    // Turning the sense over lets the angles stay as they are. Mirrored in the X axis, the point
    // at pi/2 moves from (0,1) to (0,-1), which is pi/2 clockwise.
    if (mirrored)
        m_clockwise = !m_clockwise;
    return *this;
}

bool AcGeCircArc2d::setInterval(const AcGeInterval& intrvl)
{
    // A refused interval leaves the arc unchanged. The slack admits a full turn that rounding made
    // slightly too long, and the excess is cut off below.
    if (!intrvl.isBounded() || intrvl.length() > kTwoPi * (1.0 + 1.0e-12))
        return false;
    m_start = intrvl.lowerBound();
    m_end = std::min(intrvl.upperBound(), m_start + kTwoPi);
    return true;
}

double AcGeCircArc2d::length(double fromParam, double toParam, double) const
{
    return std::fabs(toParam - fromParam) * m_radius;
}

// The result is not limited to the arc's range. With radius 2, a length of pi moves the parameter
// by pi/2; a zero radius would divide by zero, so the datum is returned.
double AcGeCircArc2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    if (m_radius == 0.0)
        return datumParam;
    return posParamDir ? datumParam + len / m_radius : datumParam - len / m_radius;
}

double AcGeCircArc2d::paramOf(const AcGePoint2d& pnt, const AcGeTol&) const
{
    // The centre has no direction, so it maps to the start parameter.
    const AcGeVector2d v = pnt - m_center;
    if (v.lengthSqrd() == 0.0 || m_radius == 0.0)
        return m_start;
    // The angle's representative in [start, start + 2pi); beyond the end, the nearer end wins.
    double a = angleOfDirection(v);
    // The inner fmod can be negative, hence the added turn and second fmod. With start 3pi/2 and a
    // direction at pi/4, the offset -5pi/4 becomes 3pi/4 and the parameter 9pi/4.
    a = m_start + std::fmod(std::fmod(a - m_start, kTwoPi) + kTwoPi, kTwoPi);
    if (a > m_end) {
        const double toEnd = a - m_end, toStart = m_start + kTwoPi - a;
        return toEnd <= toStart ? m_end : m_start;
    }
    return a;
}

// The period is written even when the arc is not closed and the result is false.
bool AcGeCircArc2d::isPeriodic(double& period) const
{
    period = kTwoPi;
    return isFullCircle();
}

// t is not limited to the arc's range. derivs is left alone when numDeriv is 0, and the first
// derivative has the radius as its length.
void AcGeCircArc2d::evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const
{
    const double c = std::cos(t), s = std::sin(t);
    const AcGeVector2d n = perp();
    const AcGeVector2d u = m_ref * c + n * s;
    p = m_center + u * m_radius;
    if (numDeriv >= 1)
        derivs[0] = (m_ref * -s + n * c) * m_radius;
    if (numDeriv >= 2)
        derivs[1] = u * -m_radius;
}
