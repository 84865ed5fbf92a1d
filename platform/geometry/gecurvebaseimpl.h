// The members of AcGeCurveBase, instantiated once per dimension by the curve's own source.
#pragma once

#include "geometry/gecurvealgo.h"
#include "geometry/gecurvebase.h"

#include <algorithm>
#include <memory>

template <class Self, class D>
void AcGeCurveBase<Self, D>::getInterval(AcGeInterval& intrvl, Point& startPoint,
                                         Point& endPoint) const
{
    getInterval(intrvl);
    startPoint = evalPoint(intrvl.lowerBound());
    endPoint = evalPoint(intrvl.upperBound());
}

template <class Self, class D>
typename D::Point AcGeCurveBase<Self, D>::evalPoint(double param) const
{
    Point p;
    evaluate(param, 0, p, nullptr);
    return p;
}

template <class Self, class D>
typename D::Point AcGeCurveBase<Self, D>::evalPoint(double param, int numDeriv,
                                                    VectorArray& derivArray) const
{
    // Clamping keeps the count within the two slots of d; a request for 5 derivatives yields 2,
    // and the length of derivArray tells the caller how many came back.
    const int n = std::min(std::max(numDeriv, 0), 2);
    Point p;
    Vector d[2];
    evaluate(param, n, p, d);
    derivArray.removeAll();
    for (int i = 0; i < n; ++i)
        derivArray.append(d[i]);
    return p;
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::hasStartPoint(Point& startPoint) const
{
    return hasEndOfInterval(true, startPoint);
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::hasEndPoint(Point& endPoint) const
{
    return hasEndOfInterval(false, endPoint);
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::hasEndOfInterval(bool lower, Point& point) const
{
    AcGeInterval i;
    getInterval(i);
    // At an unbounded end, point is left untouched.
    if (lower ? !i.isBoundedBelow() : !i.isBoundedAbove())
        return false;
    point = evalPoint(lower ? i.lowerBound() : i.upperBound());
    return true;
}

template <class Self, class D>
void AcGeCurveBase<Self, D>::getBreakParams(std::vector<double>& breaks) const
{
    // With no breaks the whole interval counts as one smooth span. A curve whose derivatives jump
    // has to override this, because both the length quadrature and the closest-point search split
    // at these parameters.
    breaks.clear();
}

// The tolerance argument is ignored: the quadrature works to its own fixed relative target.
// Swapped parameters give the same positive length.
template <class Self, class D>
double AcGeCurveBase<Self, D>::length(double fromParam, double toParam, double) const
{
    std::vector<double> breaks;
    getBreakParams(breaks);
    return gecurve_detail::curveLength<Self, Point, Vector>(self(), breaks, fromParam, toParam);
}

template <class Self, class D>
double AcGeCurveBase<Self, D>::paramAtLength(double datumParam, double len, bool posParamDir,
                                             double) const
{
    AcGeInterval i;
    getInterval(i);
    std::vector<double> breaks;
    getBreakParams(breaks);
    // The result can leave the interval, since a length beyond the end is extrapolated at the end
    // speed: with the end at 10, speed 2 and 3 units left over, it is 11.5. A zero or negative len
    // returns datumParam.
    return gecurve_detail::paramAtLength<Self, Point, Vector>(
        self(), breaks, i.lowerBound(), i.upperBound(), datumParam, len, posParamDir);
}

template <class Self, class D>
typename D::Point AcGeCurveBase<Self, D>::closestPointTo(const Point& pnt, const AcGeTol& tol) const
{
    // Goes through the virtual paramOf, so a curve that overrides paramOf changes this default and
    // the isOn tests for points as well.
    return evalPoint(paramOf(pnt, tol));
}

template <class Self, class D>
double AcGeCurveBase<Self, D>::paramOf(const Point& pnt, const AcGeTol&) const
{
    AcGeInterval i;
    getInterval(i);
    std::vector<double> breaks;
    getBreakParams(breaks);
    // Each span between breaks starts with samplesPerSpan() pieces, which are cut further where
    // the tangent turns: 3 interior breaks and the default of 8 give 32 pieces to begin with. The
    // interval's two ends are always candidates, so the parameter stays inside it.
    return gecurve_detail::closestPoint<Self, Point, Vector>(self(), breaks, i.lowerBound(),
                                                             i.upperBound(), pnt, samplesPerSpan())
        .param;
}

template <class Self, class D>
double AcGeCurveBase<Self, D>::distanceTo(const Point& pnt, const AcGeTol& tol) const
{
    return closestPointTo(pnt, tol).distanceTo(pnt);
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::isOn(const Point& pnt, const AcGeTol& tol) const
{
    double param = 0.0;
    return isOn(pnt, param, tol);
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::isOn(const Point& pnt, double& param, const AcGeTol& tol) const
{
    // Uses paramOf rather than closestPointTo, because the caller wants the parameter too. An
    // override of closestPointTo alone therefore does not affect this test.
    const double t = paramOf(pnt, tol);
    if (evalPoint(t).distanceTo(pnt) > tol.equalPoint())
        return false;
    // Written only on success; a miss leaves the caller's param as it was.
    param = t;
    return true;
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::isOn(double param, const AcGeTol& tol) const
{
    AcGeInterval i;
    getInterval(i);
    // The point tolerance is applied here to parameter values, not to distances.
    i.setTolerance(tol.equalPoint());
    return i.contains(param);
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::isClosed(const AcGeTol& tol) const
{
    Point s, e;
    // A curve unbounded at either end is never closed, and s and e are compared only when both
    // were filled.
    if (!hasStartPoint(s) || !hasEndPoint(e))
        return false;
    return s.isEqualTo(e, tol);
}

template <class Self, class D>
bool AcGeCurveBase<Self, D>::isPeriodic(double&) const
{
    // The period argument is not written, so callers may read it only after a true result from an
    // override.
    return false;
}

template <class Self, class D>
void AcGeCurveBase<Self, D>::getSplitCurves(double param, Self*& piece1, Self*& piece2) const
{
    AcGeInterval i;
    getInterval(i);
    const double lo = i.lowerBound(), hi = i.upperBound();
    // The lambda runs only for lo < param < hi; splitWith handles the bounds and outside values
    // itself, and nulls both pieces first. Cutting [0, 10] at 4 gives [0, 4] and [4, 10].
    splitWith(param, lo, hi, self(), piece1, piece2, [&](Self*& first, Self*& second) {
        std::unique_ptr<Self> a(self().copy());
        std::unique_ptr<Self> b(self().copy());
        // Ownership passes to the caller only when both copies accept their range. If either
        // refuses, the unique_ptrs delete both copies and the two pieces stay null, so the caller
        // never gets half a split.
        if (a->setInterval(AcGeInterval(lo, param)) && b->setInterval(AcGeInterval(param, hi))) {
            first = a.release();
            second = b.release();
        }
    });
}

template <class Self, class D>
void AcGeCurveBase<Self, D>::getSamplePoints(int numSample, PointArray& pointArray) const
{
    pointArray.removeAll();
    AcGeInterval i;
    getInterval(i);
    // At least two samples are taken, as sampleParam divides by n - 1. Five samples over [0, 8]
    // fall at 0, 2, 4, 6 and 8, the last being exactly the upper bound.
    const int n = std::max(numSample, 2);
    for (int k = 0; k < n; ++k)
        pointArray.append(
            evalPoint(gecurve_detail::sampleParam(i.lowerBound(), i.upperBound(), k, n)));
}
