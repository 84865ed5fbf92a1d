/*
 * Implements the angle, rotation and direction tests of the 2D and 3D vectors and points, and
 * defines their shared constants. Angles come from atan2 of a cross and a dot product, which needs
 * no unit vectors. The parallel and perpendicular tests divide by both lengths, so their tolerance
 * measures direction and not size. Point rotations reuse the vector ones on the offset from the
 * fixed point.
 */
#include "geometry/gebasics.h"

#include <algorithm>

AcGeTol AcGeContext::gTol;

// kIdentity is the zero vector, the identity of addition. Static initialisers in other source
// files cannot count on these constants being set yet.
const AcGeVector2d AcGeVector2d::kIdentity(0.0, 0.0);
const AcGeVector2d AcGeVector2d::kXAxis(1.0, 0.0);
const AcGeVector2d AcGeVector2d::kYAxis(0.0, 1.0);
const AcGePoint2d AcGePoint2d::kOrigin(0.0, 0.0);
const AcGeVector3d AcGeVector3d::kIdentity(0.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kXAxis(1.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kYAxis(0.0, 1.0, 0.0);
const AcGeVector3d AcGeVector3d::kZAxis(0.0, 0.0, 1.0);
const AcGePoint3d AcGePoint3d::kOrigin(0.0, 0.0, 0.0);

namespace {
const double kTwoPi = 6.283185307179586476925286766559;
}

double AcGeVector2d::angle() const
{
    // atan2 answers from -pi to pi, so the lower half is shifted up: (0, -1) gives -pi/2 and then
    // 3pi/2.
    double a = std::atan2(y, x);
    if (a < 0.0)
        a += kTwoPi;
    // A tiny negative angle plus 2pi can round to 2pi itself, which must be 0 to keep the range
    // half-open.
    return a >= kTwoPi ? 0.0 : a;
}

double AcGeVector2d::angleTo(const AcGeVector2d& v) const
{
    return std::fabs(std::atan2(crossProduct(v), dotProduct(v)));
}

AcGeVector2d AcGeVector2d::normal(const AcGeTol& tol) const
{
    AcGeVector2d r(*this);
    return r.normalize(tol);
}

AcGeVector2d& AcGeVector2d::normalize(const AcGeTol& tol)
{
    const double len = length();
    // A vector no longer than the tolerance keeps its value, so the result is not certain to have
    // unit length. The second test prevents a division by zero if the tolerance is negative.
    if (len > tol.equalVector() && len > 0.0)
        *this /= len;
    return *this;
}

AcGeVector2d& AcGeVector2d::rotateBy(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    // Held back because the new y still needs the old x.
    const double nx = c * x - s * y;
    y = s * x + c * y;
    x = nx;
    return *this;
}

bool AcGeVector2d::isParallelTo(const AcGeVector2d& v, const AcGeTol& tol) const
{
    const double a = length(), b = v.length();
    if (a <= tol.equalVector() || b <= tol.equalVector())
        return false;
    // This is the sine of the angle, so opposite vectors count as parallel: (1, 0) and (-2, 0)
    // give 0. A vector within the tolerance of zero is parallel to nothing.
    return std::fabs(crossProduct(v)) / (a * b) <= tol.equalVector();
}

bool AcGeVector2d::isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol) const
{
    return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool AcGeVector2d::isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol) const
{
    const double a = length(), b = v.length();
    if (a <= tol.equalVector() || b <= tol.equalVector())
        return false;
    // The cosine of the angle, near 0 at a right angle.
    return std::fabs(dotProduct(v)) / (a * b) <= tol.equalVector();
}

AcGePoint2d& AcGePoint2d::rotateBy(double a, const AcGePoint2d& wrt)
{
    AcGeVector2d v = *this - wrt;
    v.rotateBy(a);
    *this = wrt + v;
    return *this;
}

double AcGeVector3d::angleTo(const AcGeVector3d& v) const
{
    // The cross product's length is not negative, so the result lies in [0, pi]. Unlike an arc
    // cosine it stays precise for nearly parallel vectors.
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double AcGeVector3d::angleTo(const AcGeVector3d& v, const AcGeVector3d& refVec) const
{
    const AcGeVector3d c = crossProduct(v);
    const double refLen = refVec.length();
    // The sign tells on which side of refVec the turn lies. From X to Y about -Z the cross product
    // is Z, s is -1 and the angle 3pi/2. A zero refVec falls back to the unsigned angle.
    const double s = refLen > 0.0 ? c.dotProduct(refVec) / refLen : c.length();
    double a = std::atan2(s, dotProduct(v));
    if (a < 0.0)
        a += kTwoPi;
    return a >= kTwoPi ? 0.0 : a;
}

AcGeVector3d& AcGeVector3d::rotateBy(double angle, const AcGeVector3d& axis)
{
    // Rodrigues' formula about the unit axis.
    const AcGeVector3d k = axis.normal();
    // The formula needs k to have unit length, so the axis must be longer than the tolerance;
    // normal() leaves a shorter one unscaled.
    const double c = std::cos(angle), s = std::sin(angle);
    *this = *this * c + k.crossProduct(*this) * s + k * (k.dotProduct(*this) * (1.0 - c));
    return *this;
}

AcGePoint3d& AcGePoint3d::rotateBy(double angle, const AcGeVector3d& axis, const AcGePoint3d& wrt)
{
    AcGeVector3d v = *this - wrt;
    v.rotateBy(angle, axis);
    *this = wrt + v;
    return *this;
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const
{
    AcGeVector3d r(*this);
    return r.normalize(tol);
}

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol)
{
    const double len = length();
    if (len > tol.equalVector() && len > 0.0)
        *this /= len;
    return *this;
}

AcGeVector3d AcGeVector3d::perpVector() const
{
    // Cross with the axis least aligned with this vector, so the result is never tiny.
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // For (1, 2, 3) the X axis is chosen and the result is (0, 3, -2). It is not scaled to unit
    // length, and a zero vector gives zero.
    const AcGeVector3d axis = (ax <= ay && ax <= az) ? kXAxis : (ay <= az ? kYAxis : kZAxis);
    return crossProduct(axis);
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const
{
    const double a = length(), b = v.length();
    if (a <= tol.equalVector() || b <= tol.equalVector())
        return false;
    // The length of the cross product stands in for the signed 2D value; the limits on short
    // vectors are the same.
    return crossProduct(v).length() / (a * b) <= tol.equalVector();
}

bool AcGeVector3d::isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol) const
{
    return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol) const
{
    const double a = length(), b = v.length();
    if (a <= tol.equalVector() || b <= tol.equalVector())
        return false;
    return std::fabs(dotProduct(v)) / (a * b) <= tol.equalVector();
}
