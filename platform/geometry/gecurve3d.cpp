#include "geometry/gecurve3d.h"

#include "geometry/gecurvealgo.h"
#include "geometry/geplane.h"

#include <algorithm>

namespace {
using gecurve_detail::ClosestResult;
}

void AcGeCurve3d::getInterval(AcGeInterval& intrvl, AcGePoint3d& startPoint, AcGePoint3d& endPoint) const
{
    getInterval(intrvl);
    startPoint = evalPoint(intrvl.lowerBound());
    endPoint = evalPoint(intrvl.upperBound());
}

AcGePoint3d AcGeCurve3d::evalPoint(double param) const
{
    AcGePoint3d p;
    evaluate(param, 0, p, nullptr);
    return p;
}

AcGePoint3d AcGeCurve3d::evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const
{
    const int n = std::min(std::max(numDeriv, 0), 2);
    AcGePoint3d p;
    AcGeVector3d d[2];
    evaluate(param, n, p, d);
    derivArray.removeAll();
    for (int i = 0; i < n; ++i)
        derivArray.append(d[i]);
    return p;
}

bool AcGeCurve3d::hasStartPoint(AcGePoint3d& startPoint) const
{
    AcGeInterval i;
    getInterval(i);
    if (!i.isBoundedBelow())
        return false;
    startPoint = evalPoint(i.lowerBound());
    return true;
}

bool AcGeCurve3d::hasEndPoint(AcGePoint3d& endPoint) const
{
    AcGeInterval i;
    getInterval(i);
    if (!i.isBoundedAbove())
        return false;
    endPoint = evalPoint(i.upperBound());
    return true;
}

void AcGeCurve3d::getBreakParams(std::vector<double>& breaks) const
{
    breaks.clear();
}

double AcGeCurve3d::length(double fromParam, double toParam, double) const
{
    std::vector<double> breaks;
    getBreakParams(breaks);
    return gecurve_detail::curveLength<AcGeCurve3d, AcGePoint3d, AcGeVector3d>(*this, breaks, fromParam, toParam);
}

double AcGeCurve3d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    AcGeInterval i;
    getInterval(i);
    std::vector<double> breaks;
    getBreakParams(breaks);
    return gecurve_detail::paramAtLength<AcGeCurve3d, AcGePoint3d, AcGeVector3d>(
        *this, breaks, i.lowerBound(), i.upperBound(), datumParam, len, posParamDir);
}

AcGePoint3d AcGeCurve3d::closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    return evalPoint(paramOf(pnt, tol));
}

double AcGeCurve3d::paramOf(const AcGePoint3d& pnt, const AcGeTol&) const
{
    AcGeInterval i;
    getInterval(i);
    std::vector<double> breaks;
    getBreakParams(breaks);
    const ClosestResult<AcGePoint3d, AcGeVector3d> r = gecurve_detail::closestPoint<AcGeCurve3d, AcGePoint3d, AcGeVector3d>(
        *this, breaks, i.lowerBound(), i.upperBound(), pnt, samplesPerSpan());
    return r.param;
}

double AcGeCurve3d::distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    return closestPointTo(pnt, tol).distanceTo(pnt);
}

bool AcGeCurve3d::isOn(const AcGePoint3d& pnt, const AcGeTol& tol) const
{
    double param = 0.0;
    return isOn(pnt, param, tol);
}

bool AcGeCurve3d::isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol) const
{
    const double t = paramOf(pnt, tol);
    if (evalPoint(t).distanceTo(pnt) > tol.equalPoint())
        return false;
    param = t;
    return true;
}

bool AcGeCurve3d::isOn(double param, const AcGeTol& tol) const
{
    AcGeInterval i;
    getInterval(i);
    i.setTolerance(tol.equalPoint());
    return i.contains(param);
}

bool AcGeCurve3d::isClosed(const AcGeTol& tol) const
{
    AcGePoint3d s, e;
    if (!hasStartPoint(s) || !hasEndPoint(e))
        return false;
    return s.isEqualTo(e, tol);
}

bool AcGeCurve3d::isPeriodic(double&) const
{
    return false;
}

bool AcGeCurve3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const
{
    // The plane through the start point spanned by the chord and the sample farthest from it.
    AcGePoint3dArray pts;
    getSamplePoints(65, pts);
    AcGePoint3d far = pts.first();
    double best = 0.0;
    for (const AcGePoint3d& p : pts) {
        const double d = p.distanceTo(pts.first());
        if (d > best) {
            best = d;
            far = p;
        }
    }
    const AcGeVector3d u = far - pts.first();
    if (u.length() <= tol.equalPoint())
        return false;
    AcGeVector3d n;
    double bestN = 0.0;
    for (const AcGePoint3d& p : pts) {
        const AcGeVector3d c = u.crossProduct(p - pts.first());
        if (c.length() > bestN) {
            bestN = c.length();
            n = c;
        }
    }
    if (bestN / u.length() <= tol.equalPoint()) {
        // Straight: any plane through it; the one nearest to horizontal.
        AcGeVector3d nn = u.crossProduct(AcGeVector3d::kZAxis.crossProduct(u));
        if (nn.isZeroLength())
            nn = u.perpVector();
        if (nn.z < 0.0)
            nn = -nn;
        plane.set(pts.first(), nn);
        return true;
    }
    plane.set(pts.first(), n);
    for (const AcGePoint3d& p : pts)
        if (!plane.isOn(p, tol))
            return false;
    return true;
}

void AcGeCurve3d::getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const
{
    piece1 = piece2 = nullptr;
    AcGeInterval i;
    getInterval(i);
    const double lo = i.lowerBound(), hi = i.upperBound();
    if (param < lo || param > hi)
        return;
    if (param <= lo) {
        piece2 = copy();
        return;
    }
    if (param >= hi) {
        piece1 = copy();
        return;
    }
    AcGeCurve3d* a = copy();
    AcGeCurve3d* b = copy();
    if (!a->setInterval(AcGeInterval(lo, param)) || !b->setInterval(AcGeInterval(param, hi))) {
        delete a;
        delete b;
        return;
    }
    piece1 = a;
    piece2 = b;
}

void AcGeCurve3d::getSamplePoints(int numSample, AcGePoint3dArray& pointArray) const
{
    pointArray.removeAll();
    AcGeInterval i;
    getInterval(i);
    const int n = std::max(numSample, 2);
    for (int k = 0; k < n; ++k) {
        const double t = k + 1 == n ? i.upperBound() : i.lowerBound() + (i.upperBound() - i.lowerBound()) * k / (n - 1);
        pointArray.append(evalPoint(t));
    }
}
