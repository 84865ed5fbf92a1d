// The object coordinate system of planar entities: the arbitrary-axis rule of drawing files
// derives the x and y axes from the normal alone, so that (0,0,-1) mirrors x.
#pragma once

#include "geometry/gebasics.h"

#include <cmath>
#include <vector>

class AcGeMatrix3d;

namespace dbocs {

void axes(const AcGeVector3d& normal, AcGeVector3d& xAxis, AcGeVector3d& yAxis);
AcGePoint3d toWorld(const AcGeVector3d& normal, const AcGePoint3d& ocsPoint);
AcGePoint3d toOcs(const AcGeVector3d& normal, const AcGePoint3d& worldPoint);
AcGeVector3d unitNormal(const AcGeVector3d& normal);
// Angle of a world direction about the normal, measured from the normal's x axis, in [0, 2pi).
double angleInOcs(const AcGeVector3d& normal, const AcGeVector3d& worldDir);
// The matrix that maps object coordinates to world coordinates.
AcGeMatrix3d ocsToWorld(const AcGeVector3d& normal);

}  // namespace dbocs

namespace dbmath {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// An angle brought into [0, 2pi).
double normalizeAngle(double a);
// The length of a curve between two parameters from its speed, by adaptive Gauss-Legendre.
template <class Speed>
double integrate(const Speed& speed, double a, double b, double relTol = 1e-12, int depth = 0);
// The sorted, distinct split values strictly inside (lo, hi), with a relative tolerance.
std::vector<double> innerParams(std::vector<double> values, double lo, double hi, double tol);

template <class Speed>
double gauss7(const Speed& speed, double a, double b)
{
    static const double x[7] = {0.0,
                                0.4058451513773972,
                                -0.4058451513773972,
                                0.7415311855993945,
                                -0.7415311855993945,
                                0.9491079123427585,
                                -0.9491079123427585};
    static const double w[7] = {0.4179591836734694, 0.3818300505051189, 0.3818300505051189,
                                0.2797053914892766, 0.2797053914892766, 0.1294849661688697,
                                0.1294849661688697};
    const double m = 0.5 * (a + b), h = 0.5 * (b - a);
    double s = 0.0;
    for (int i = 0; i < 7; ++i)
        s += w[i] * speed(m + h * x[i]);
    return s * h;
}

namespace detail {

// The subintervals one integration may add. A speed that is rounding noise around zero (a
// piece of curve whose control points coincide) never meets a relative tolerance; without a
// budget every branch would be split down to the depth limit, 2^40 pieces.
constexpr int kIntegrationBudget = 1024;

template <class Speed>
double integrateAdaptive(const Speed& speed, double a, double b, double relTol, int depth,
                         int& budget)
{
    if (a == b)
        return 0.0;
    const double m = 0.5 * (a + b);
    const double whole = gauss7(speed, a, b);
    const double halves = gauss7(speed, a, m) + gauss7(speed, m, b);
    if (depth >= 40 || budget <= 0 ||
        std::fabs(whole - halves) <= relTol * std::fabs(halves) + 1e-300)
        return halves;
    budget -= 2;
    return integrateAdaptive(speed, a, m, relTol, depth + 1, budget) +
           integrateAdaptive(speed, m, b, relTol, depth + 1, budget);
}

}  // namespace detail

template <class Speed>
double integrate(const Speed& speed, double a, double b, double relTol, int depth)
{
    int budget = detail::kIntegrationBudget;
    return detail::integrateAdaptive(speed, a, b, relTol, depth, budget);
}

}  // namespace dbmath
