/*
 * Implements the line and segment on a shared base point and vector, which the common class
 * handles as an infinite carrier. A segment differs by its parameter range, which paramOf fetches
 * through getInterval to clamp the carrier's answer. Intersection first solves for the carriers
 * and then asks each entity whether the point is on it. The vector is not normalised, so
 * parameters are multiples of its length and not distances.
 */
#include "geometry/gelinear2d.h"

#include "geometry/gematrix.h"

#include <algorithm>

// Literal values: the library's other constants may not be constructed yet.
const AcGeLine2d AcGeLine2d::kXAxis(AcGePoint2d(0, 0), AcGeVector2d(1, 0));
const AcGeLine2d AcGeLine2d::kYAxis(AcGePoint2d(0, 0), AcGeVector2d(0, 1));

void AcGeLinearEnt2d::getLine(AcGeLine2d& line) const
{
    // Hands over the carrier alone; a segment's limits are dropped.
    line.set(m_base, m_vec);
}

bool AcGeLinearEnt2d::isParallelTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const
{
    return m_vec.isParallelTo(line.m_vec, tol);
}

bool AcGeLinearEnt2d::isPerpendicularTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const
{
    return m_vec.isPerpendicularTo(line.m_vec, tol);
}

bool AcGeLinearEnt2d::isColinearTo(const AcGeLinearEnt2d& line, const AcGeTol& tol) const
{
    if (!isParallelTo(line, tol))
        return false;
    const AcGeVector2d d = direction();
    // The direction has unit length, so the cross product is the distance of the other base from
    // this line.
    return std::fabs(d.crossProduct(line.m_base - m_base)) <= tol.equalPoint();
}

bool AcGeLinearEnt2d::intersectWith(const AcGeLinearEnt2d& line, AcGePoint2d& intPnt,
                                    const AcGeTol& tol) const
{
    const double den = m_vec.crossProduct(line.m_vec);
    if (isParallelTo(line, tol) || den == 0.0)
        return false;
    // Crossing both line equations with the other vector removes its unknown parameter. For base
    // (0,0), vector (2,0) against base (1,-1), vector (0,1), t is 1 / 2 and the point is (1,0).
    const double t = (line.m_base - m_base).crossProduct(line.m_vec) / den;
    const AcGePoint2d p = m_base + m_vec * t;
    if (!isOn(p, tol) || !line.isOn(p, tol))
        return false;
    intPnt = p;
    return true;
}

double AcGeLinearEnt2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    const double speed = m_vec.length();
    if (speed == 0.0)
        return datumParam;
    // Divides by the speed to turn distance into parameter: with a vector of length 4, a distance
    // of 2 moves t by 0.5. The result is not clamped to a segment's range.
    return posParamDir ? datumParam + len / speed : datumParam - len / speed;
}

double AcGeLinearEnt2d::paramOf(const AcGePoint2d& pnt, const AcGeTol&) const
{
    AcGeInterval i;
    getInterval(i);
    double t = carrierParamOf(pnt);
    if (i.isBoundedBelow())
        t = std::max(t, i.lowerBound());
    if (i.isBoundedAbove())
        t = std::min(t, i.upperBound());
    return t;
}

AcGeLinearEnt2d& AcGeLinearEnt2d::transformBy(const AcGeMatrix2d& xfm)
{
    m_base.transformBy(xfm);
    m_vec.transformBy(xfm);
    return *this;
}

AcGeLine2d& AcGeLine2d::set(const AcGePoint2d& pnt, const AcGeVector2d& vec)
{
    m_base = pnt;
    m_vec = vec;
    return *this;
}

AcGeLine2d& AcGeLine2d::set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2)
{
    return set(pnt1, pnt2 - pnt1);
}

AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2)
{
    return set(pnt1, pnt2 - pnt1);
}

AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& pnt, const AcGeVector2d& vec)
{
    m_base = pnt;
    m_vec = vec;
    // The range starts over at [0, 1], discarding one given earlier by setInterval.
    m_lo = 0.0;
    m_hi = 1.0;
    return *this;
}

bool AcGeLineSeg2d::setInterval(const AcGeInterval& intrvl)
{
    if (!intrvl.isBounded())
        return false;
    // Base and vector stay, so the ends slide along the carrier: a segment from (0,0) to (4,0) set
    // to [0.25, 0.5] runs from (1,0) to (2,0). Values outside [0, 1] extend it.
    m_lo = intrvl.lowerBound();
    m_hi = intrvl.upperBound();
    return true;
}

AcGePoint2d AcGeLineSeg2d::closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    // paramOf has already clamped the parameter, so a point beyond an end yields that end.
    return evalPoint(paramOf(pnt, tol));
}
