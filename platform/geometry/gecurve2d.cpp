#include "geometry/gecurve2d.h"

#include "geometry/gecurvealgo.h"

#include <algorithm>

namespace {
using gecurve_detail::ClosestResult;
}

void AcGeCurve2d::getInterval(AcGeInterval& intrvl, AcGePoint2d& startPoint, AcGePoint2d& endPoint) const
{
    getInterval(intrvl);
    startPoint = evalPoint(intrvl.lowerBound());
    endPoint = evalPoint(intrvl.upperBound());
}

AcGePoint2d AcGeCurve2d::evalPoint(double param) const
{
    AcGePoint2d p;
    evaluate(param, 0, p, nullptr);
    return p;
}

AcGePoint2d AcGeCurve2d::evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const
{
    const int n = std::min(std::max(numDeriv, 0), 2);
    AcGePoint2d p;
    AcGeVector2d d[2];
    evaluate(param, n, p, d);
    derivArray.removeAll();
    for (int i = 0; i < n; ++i)
        derivArray.append(d[i]);
    return p;
}

bool AcGeCurve2d::hasStartPoint(AcGePoint2d& startPoint) const
{
    AcGeInterval i;
    getInterval(i);
    if (!i.isBoundedBelow())
        return false;
    startPoint = evalPoint(i.lowerBound());
    return true;
}

bool AcGeCurve2d::hasEndPoint(AcGePoint2d& endPoint) const
{
    AcGeInterval i;
    getInterval(i);
    if (!i.isBoundedAbove())
        return false;
    endPoint = evalPoint(i.upperBound());
    return true;
}

void AcGeCurve2d::getBreakParams(std::vector<double>& breaks) const
{
    breaks.clear();
}

double AcGeCurve2d::length(double fromParam, double toParam, double) const
{
    std::vector<double> breaks;
    getBreakParams(breaks);
    return gecurve_detail::curveLength<AcGeCurve2d, AcGePoint2d, AcGeVector2d>(*this, breaks, fromParam, toParam);
}

double AcGeCurve2d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    AcGeInterval i;
    getInterval(i);
    std::vector<double> breaks;
    getBreakParams(breaks);
    return gecurve_detail::paramAtLength<AcGeCurve2d, AcGePoint2d, AcGeVector2d>(
        *this, breaks, i.lowerBound(), i.upperBound(), datumParam, len, posParamDir);
}

AcGePoint2d AcGeCurve2d::closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    return evalPoint(paramOf(pnt, tol));
}

double AcGeCurve2d::paramOf(const AcGePoint2d& pnt, const AcGeTol&) const
{
    AcGeInterval i;
    getInterval(i);
    std::vector<double> breaks;
    getBreakParams(breaks);
    const ClosestResult<AcGePoint2d, AcGeVector2d> r = gecurve_detail::closestPoint<AcGeCurve2d, AcGePoint2d, AcGeVector2d>(
        *this, breaks, i.lowerBound(), i.upperBound(), pnt, samplesPerSpan());
    return r.param;
}

AcGePoint2d AcGeCurve2d::closestPointTo(const AcGeCurve2d& other, AcGePoint2d& pntOnOtherCrv, const AcGeTol& tol) const
{
    // Alternating projection from the best of a coarse grid of sample pairs; each projection is
    // a global closest-point search, so the pair can only get closer.
    AcGePoint2dArray mine, theirs;
    getSamplePoints(65, mine);
    other.getSamplePoints(65, theirs);
    double best = -1.0;
    AcGePoint2d a, b;
    for (const AcGePoint2d& p : mine) {
        const AcGePoint2d q = other.closestPointTo(p, tol);
        const double d = p.distanceTo(q);
        if (best < 0.0 || d < best) {
            best = d;
            a = p;
            b = q;
        }
    }
    for (const AcGePoint2d& q : theirs) {
        const AcGePoint2d p = closestPointTo(q, tol);
        const double d = p.distanceTo(q);
        if (d < best) {
            best = d;
            a = p;
            b = q;
        }
    }
    for (int it = 0; it < 100; ++it) {
        const AcGePoint2d na = closestPointTo(b, tol);
        const AcGePoint2d nb = other.closestPointTo(na, tol);
        const double d = na.distanceTo(nb);
        if (d >= best - 1.0e-15 * std::max(1.0, best)) {
            if (d < best) {
                a = na;
                b = nb;
            }
            break;
        }
        best = d;
        a = na;
        b = nb;
    }
    pntOnOtherCrv = b;
    return a;
}

double AcGeCurve2d::distanceTo(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    return closestPointTo(pnt, tol).distanceTo(pnt);
}

bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, const AcGeTol& tol) const
{
    double param = 0.0;
    return isOn(pnt, param, tol);
}

bool AcGeCurve2d::isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol) const
{
    const double t = paramOf(pnt, tol);
    if (evalPoint(t).distanceTo(pnt) > tol.equalPoint())
        return false;
    param = t;
    return true;
}

bool AcGeCurve2d::isOn(double param, const AcGeTol& tol) const
{
    AcGeInterval i;
    getInterval(i);
    i.setTolerance(tol.equalPoint());
    return i.contains(param);
}

bool AcGeCurve2d::isClosed(const AcGeTol& tol) const
{
    AcGePoint2d s, e;
    if (!hasStartPoint(s) || !hasEndPoint(e))
        return false;
    return s.isEqualTo(e, tol);
}

bool AcGeCurve2d::isPeriodic(double&) const
{
    return false;
}

bool AcGeCurve2d::isLinear(const AcGeTol& tol) const
{
    AcGePoint2dArray pts;
    getSamplePoints(33, pts);
    const AcGeVector2d chord = pts.last() - pts.first();
    const double len = chord.length();
    if (len <= tol.equalPoint())
        return false;
    for (const AcGePoint2d& p : pts)
        if (std::fabs(chord.crossProduct(p - pts.first())) / len > tol.equalPoint())
            return false;
    return true;
}

void AcGeCurve2d::getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const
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
    AcGeCurve2d* a = copy();
    AcGeCurve2d* b = copy();
    if (!a->setInterval(AcGeInterval(lo, param)) || !b->setInterval(AcGeInterval(param, hi))) {
        delete a;
        delete b;
        return;
    }
    piece1 = a;
    piece2 = b;
}

void AcGeCurve2d::getSamplePoints(int numSample, AcGePoint2dArray& pointArray) const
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
