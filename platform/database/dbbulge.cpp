/*
 * Works out the arc geometry of one bulged polyline segment, with straight-line formulas where
 * isArc() is false. radius() and center() have no such branch and divide by the bulge, so isArc()
 * must hold before they are called. pointAt(), derivAt() and closestFraction() take the start
 * angle about the centre and advance by the signed sweep, and extents() builds on them.
 */
#include "database/dbbulge.h"

#include <algorithm>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double BulgeSegment::radius() const
{
    const double c = chord();
    const double b = std::fabs(bulge);
    return c * (1.0 + b * b) / (4.0 * b);
}

AcGePoint2d BulgeSegment::center() const
{
    const AcGeVector2d d = p1 - p0;
    const double c = d.length();
    const AcGeVector2d left = AcGeVector2d(-d.y, d.x) / c;
    // Signed along the left normal: positive for a counter-clockwise arc under a half circle, zero
    // at bulge 1, negative beyond. From (0,0) to (2,0) with bulge 1 the centre is (1,0) and the
    // radius 1.
    const double offset = c * (1.0 - bulge * bulge) / (4.0 * bulge);
    const AcGePoint2d mid(0.5 * (p0.x + p1.x), 0.5 * (p0.y + p1.y));
    return mid + left * offset;
}

double BulgeSegment::length() const
{
    return isArc() ? radius() * std::fabs(sweep()) : chord();
}

AcGePoint2d BulgeSegment::pointAt(double f) const
{
    if (!isArc())
        return p0 + (p1 - p0) * f;
    // Arc fractions are clamped, giving the exact end points without trigonometric rounding;
    // straight segments extrapolate.
    if (f <= 0.0)
        return p0;
    if (f >= 1.0)
        return p1;
    const AcGePoint2d c = center();
    const double r = radius();
    const double a0 = std::atan2(p0.y - c.y, p0.x - c.x);
    const double a = a0 + sweep() * f;
    return AcGePoint2d(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

AcGeVector2d BulgeSegment::derivAt(double f) const
{
    if (!isArc())
        return p1 - p0;
    const AcGePoint2d c = center();
    const double r = radius();
    const double s = sweep();
    const double a = std::atan2(p0.y - c.y, p0.x - c.x) + s * f;
    return AcGeVector2d(-r * std::sin(a) * s, r * std::cos(a) * s);
}

double BulgeSegment::closestFraction(const AcGePoint2d& p) const
{
    if (!isArc()) {
        const AcGeVector2d d = p1 - p0;
        const double len2 = d.lengthSqrd();
        return len2 > 0.0 ? std::clamp((p - p0).dotProduct(d) / len2, 0.0, 1.0) : 0.0;
    }
    const AcGePoint2d c = center();
    const double s = sweep();
    const double a0 = std::atan2(p0.y - c.y, p0.x - c.x);
    // Every point of the arc is equally near to its centre, so the start is as good an answer as
    // any.
    if (p.distanceTo(c) == 0.0)
        return 0.0;
    double rel = std::atan2(p.y - c.y, p.x - c.x) - a0;
    // Measure in the direction of travel.
    if (s < 0.0)
        rel = -rel;
    // Brings the angle into one turn. With start angle 0, sweep -pi/2 and a point at -pi/4, rel
    // becomes pi/4 and the fraction 0.5.
    rel = std::fmod(rel, 2.0 * kPi);
    if (rel < 0.0)
        rel += 2.0 * kPi;
    const double f = rel / std::fabs(s);
    if (f <= 1.0)
        return f;
    return p.distanceTo(p0) <= p.distanceTo(p1) ? 0.0 : 1.0;
}

double BulgeSegment::twiceSignedArea() const
{
    double a = p0.x * p1.y - p1.x * p0.y;
    if (isArc()) {
        const double r = radius();
        const double s = sweep();
        // A counter-clockwise half circle of radius 1 adds pi, twice its area; a clockwise one
        // subtracts it.
        a += r * r * (s - std::sin(s));
    }
    return a;
}

// Only widens lo and hi, so the caller must initialise them.
void BulgeSegment::extents(AcGePoint2d& lo, AcGePoint2d& hi) const
{
    auto add = [&](const AcGePoint2d& p) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    };
    add(p0);
    add(p1);
    if (!isArc())
        return;
    const AcGePoint2d c = center();
    const double r = radius();
    for (int k = 0; k < 4; ++k) {
        const AcGePoint2d q(c.x + r * std::cos(k * kPi / 2), c.y + r * std::sin(k * kPi / 2));
        const double f = closestFraction(q);
        // Axis extremes off the arc come back as fraction 0 or 1 and are dropped.
        if (f > 0.0 && f < 1.0 && pointAt(f).distanceTo(q) <= 1e-9 * std::max(1.0, r))
            add(q);
    }
}
