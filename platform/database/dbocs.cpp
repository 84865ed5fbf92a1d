/*
 * Converts points, directions and angles between world coordinates and the system that a normal
 * alone defines, and tidies angles and curve parameters. The conversions all build on axes, whose
 * unit, mutually perpendicular results let toOcs undo toWorld with plain dot products.
 */
#include "database/dbocs.h"

#include "geometry/gematrix.h"

#include <algorithm>
#include <cmath>

namespace dbocs {

// A zero normal becomes +Z, so axes never divides by its zero length.
AcGeVector3d unitNormal(const AcGeVector3d& normal)
{
    const double len = normal.length();
    return len > 0.0 ? normal / len : AcGeVector3d(0.0, 0.0, 1.0);
}

void axes(const AcGeVector3d& normalIn, AcGeVector3d& xAxis, AcGeVector3d& yAxis)
{
    const AcGeVector3d n = unitNormal(normalIn);
    const double limit = 1.0 / 64.0;
    // Near the Z axis a cross product with Z would vanish, so Y is used there. For (0,0,-1) this
    // gives x = (-1,0,0) and y = (0,1,0).
    if (std::fabs(n.x) < limit && std::fabs(n.y) < limit)
        xAxis = AcGeVector3d(0.0, 1.0, 0.0).crossProduct(n);
    else
        xAxis = AcGeVector3d(0.0, 0.0, 1.0).crossProduct(n);
    xAxis /= xAxis.length();
    yAxis = n.crossProduct(xAxis);
    yAxis /= yAxis.length();
}

AcGePoint3d toWorld(const AcGeVector3d& normal, const AcGePoint3d& p)
{
    AcGeVector3d ax, ay;
    axes(normal, ax, ay);
    const AcGeVector3d n = unitNormal(normal);
    return AcGePoint3d::kOrigin + ax * p.x + ay * p.y + n * p.z;
}

AcGePoint3d toOcs(const AcGeVector3d& normal, const AcGePoint3d& w)
{
    AcGeVector3d ax, ay;
    axes(normal, ax, ay);
    const AcGeVector3d n = unitNormal(normal);
    const AcGeVector3d v = w.asVector();
    return AcGePoint3d(v.dotProduct(ax), v.dotProduct(ay), v.dotProduct(n));
}

double angleInOcs(const AcGeVector3d& normal, const AcGeVector3d& dir)
{
    AcGeVector3d ax, ay;
    axes(normal, ax, ay);
    return dbmath::normalizeAngle(std::atan2(dir.dotProduct(ay), dir.dotProduct(ax)));
}

AcGeMatrix3d ocsToWorld(const AcGeVector3d& normal)
{
    AcGeVector3d ax, ay;
    axes(normal, ax, ay);
    AcGeMatrix3d m;
    m.setCoordSystem(AcGePoint3d::kOrigin, ax, ay, unitNormal(normal));
    return m;
}

}  // namespace dbocs

namespace dbmath {

double normalizeAngle(double a)
{
    if (!std::isfinite(a))
        return a;
    a = std::fmod(a, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    // Adding 2pi to a tiny negative remainder such as -1e-20 rounds to 2pi itself, which must
    // become 0.
    if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

std::vector<double> innerParams(std::vector<double> v, double lo, double hi, double tol)
{
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    // Each value is compared with the last one kept, which works only on sorted input. With bounds
    // 0 and 1, the values 0, 0.5, 0.5, 1 leave just 0.5.
    for (double x : v)
        if (x > lo + tol && x < hi - tol && (out.empty() || x - out.back() > tol))
            out.push_back(x);
    return out;
}

}  // namespace dbmath
