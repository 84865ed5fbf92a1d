/*
 * Does the work for straight curves in space on a base point and an unnormalised vector, shared by
 * line and segment. Queries about direction look at the vector alone, while paramOf and
 * intersectWith also respect the entity's own extent. Projection and transformation change base
 * and vector and keep the parameter range.
 */
#include "geometry/gelinear3d.h"

#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>

bool AcGeLinearEnt3d::isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const
{
    return m_vec.isParallelTo(line.m_vec, tol);
}

bool AcGeLinearEnt3d::isPerpendicularTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const
{
    return m_vec.isPerpendicularTo(line.m_vec, tol);
}

bool AcGeLinearEnt3d::isColinearTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const
{
    if (!isParallelTo(line, tol))
        return false;
    // With a unit direction, the length of the cross product is the distance from the other base
    // to this line.
    return direction().crossProduct(line.m_base - m_base).length() <= tol.equalPoint();
}

bool AcGeLinearEnt3d::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& intPnt,
                                    const AcGeTol& tol) const
{
    if (isParallelTo(line, tol))
        return false;
    // Closest points of the two carriers; they meet when those coincide.
    const AcGeVector3d w = m_base - line.m_base;
    const double a = m_vec.dotProduct(m_vec), b = m_vec.dotProduct(line.m_vec),
                 c = line.m_vec.dotProduct(line.m_vec);
    const double d = m_vec.dotProduct(w), e = line.m_vec.dotProduct(w);
    const double den = a * c - b * b;
    if (den == 0.0)
        return false;
    // These s and t minimise the distance between the carriers. For base (0,0,0), vector (2,0,0)
    // and base (1,-1,0), vector (0,1,0), a is 4, b 0, c 1, d -2, e 1, so s is 0.5, t is 1 and both
    // points are (1,0,0).
    const double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
    const AcGePoint3d p = m_base + m_vec * s, q = line.m_base + line.m_vec * t;
    // Skew lines drop out here, since their closest points differ. intPnt is written on success
    // alone.
    if (!p.isEqualTo(q, tol) || !isOn(p, tol) || !line.isOn(q, tol))
        return false;
    intPnt = p;
    return true;
}

double AcGeLinearEnt3d::carrierParamOf(const AcGePoint3d& pnt) const
{
    const double l2 = m_vec.lengthSqrd();
    // A zero vector has no direction to project on; parameter 0, the base, is the answer then.
    return l2 > 0.0 ? (pnt - m_base).dotProduct(m_vec) / l2 : 0.0;
}

double AcGeLinearEnt3d::length(double fromParam, double toParam, double) const
{
    return std::fabs(toParam - fromParam) * m_vec.length();
}

double AcGeLinearEnt3d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    const double speed = m_vec.length();
    if (speed == 0.0)
        return datumParam;
    // The vector's length is the distance covered per unit of t, hence the division.
    return posParamDir ? datumParam + len / speed : datumParam - len / speed;
}

double AcGeLinearEnt3d::paramOf(const AcGePoint3d& pnt, const AcGeTol&) const
{
    AcGeInterval i;
    getInterval(i);
    double t = carrierParamOf(pnt);
    // Clamping applies to closed sides only: on a segment over [0, 1], a carrier parameter of 1.7
    // becomes 1, while an infinite line keeps it.
    if (i.isBoundedBelow())
        t = std::max(t, i.lowerBound());
    if (i.isBoundedAbove())
        t = std::min(t, i.upperBound());
    return t;
}

AcGeLinearEnt3d& AcGeLinearEnt3d::transformBy(const AcGeMatrix3d& xfm)
{
    m_base.transformBy(xfm);
    m_vec.transformBy(xfm);
    return *this;
}

AcGeEntity3d* AcGeLinearEnt3d::orthoProject(const AcGePlane& plane, const AcGeTol& tol) const
{
    const AcGeVector3d n = plane.normal();
    // Removes the part along the normal: with normal (0,0,1), the vector (3,0,4) becomes (3,0,0).
    const AcGeVector3d v = m_vec - n * m_vec.dotProduct(n);
    // A line perpendicular to the plane would shrink to a point, so null is returned and callers
    // must check for it.
    if (v.length() <= tol.equalPoint())
        return nullptr;
    // Copying first keeps the concrete class and a segment's range, so each t still names the
    // projection of the same point. The caller owns the result.
    AcGeLinearEnt3d* r = static_cast<AcGeLinearEnt3d*>(copy());
    r->m_base = plane.closestPointTo(m_base);
    r->m_vec = v;
    return r;
}

void AcGeLinearEnt3d::evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const
{
    p = m_base + m_vec * t;
    if (numDeriv >= 1)
        derivs[0] = m_vec;
    // Derivatives above the second are not written, whatever numDeriv asks for.
    if (numDeriv >= 2)
        derivs[1] = AcGeVector3d(0.0, 0.0, 0.0);
}

bool AcGeLineSeg3d::setInterval(const AcGeInterval& intrvl)
{
    if (!intrvl.isBounded())
        return false;
    m_lo = intrvl.lowerBound();
    m_hi = intrvl.upperBound();
    return true;
}
