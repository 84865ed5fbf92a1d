// Principal axes of an ellipse given by two conjugate semi-diameters, shared by the 2D and 3D
// elliptical arcs: P(t) = A cos t + B sin t equals U cos(t - t0) + V sin(t - t0) with U the
// major and V the minor semi-axis vector (perpendicular, |U| >= |V|).
#pragma once

#include <cmath>

namespace geconic_detail {

template <class Vec>
void principalAxes(const Vec& a, const Vec& b, Vec& u, Vec& v, double& t0)
{
    const double aa = a.dotProduct(a), bb = b.dotProduct(b), ab = a.dotProduct(b);
    t0 = 0.5 * std::atan2(2.0 * ab, aa - bb);
    const double c = std::cos(t0), s = std::sin(t0);
    u = a * c + b * s;
    v = a * -s + b * c;
}

}  // namespace geconic_detail
