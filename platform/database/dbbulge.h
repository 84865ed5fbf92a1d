// One segment of a polyline in its own plane: straight, or a circular arc given by its bulge,
// the tangent of a quarter of its included angle (positive counter-clockwise).
#pragma once

#include "geometry/gebasics.h"

#include <cmath>

struct BulgeSegment {
    AcGePoint2d p0, p1;
    double bulge = 0.0;

    BulgeSegment() = default;
    BulgeSegment(const AcGePoint2d& a, const AcGePoint2d& b, double bulgeValue)
        : p0(a), p1(b), bulge(bulgeValue)
    {}

    bool isArc() const { return bulge != 0.0 && std::isfinite(bulge) && p0.distanceTo(p1) > 0.0; }
    double chord() const { return p0.distanceTo(p1); }
    // Signed included angle.
    double sweep() const { return 4.0 * std::atan(bulge); }
    double radius() const;
    AcGePoint2d center() const;
    double length() const;
    // The point and the derivative at a fraction of the segment (by angle on arcs, by length on lines).
    AcGePoint2d pointAt(double f) const;
    AcGeVector2d derivAt(double f) const;
    // The fraction nearest to a point.
    double closestFraction(const AcGePoint2d& p) const;
    // Twice the signed area between the segment and the origin (shoelace term plus arc cap).
    double twiceSignedArea() const;
    // The bulge of the part between two fractions.
    double bulgeBetween(double f0, double f1) const { return std::tan(sweep() * (f1 - f0) / 4.0); }
    void extents(AcGePoint2d& lo, AcGePoint2d& hi) const;
};
