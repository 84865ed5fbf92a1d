/*
 * Implements the general curve queries (points, parameters, distances, tangents, splitting,
 * projection, area) on top of what a concrete curve supplies: its parameter range, the point at a
 * parameter and the derivative there. Queries by parameter check the range and clamp before
 * evaluating. Queries by point go through closestParam, mostly by way of getParamAtPoint, and
 * queries by distance go through getParamAtDist, which inverts lengthTo. Nothing is cached here,
 * so the cost lies in repeated calls of pointAt and derivAt.
 */
#include "database/dbcurve.h"

#include "database/dbocs.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cmath>

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbCurve, AcDbEntity);

Acad::ErrorStatus AcDbCurve::getStartParam(double& param) const
{
    param = startParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getEndParam(double& param) const
{
    param = endParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const
{
    point = pointAt(startParam());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const
{
    point = pointAt(endParam());
    return Acad::eOk;
}

// Allows a small overshoot at both ends so that rounding does not reject an end parameter; NaN and
// infinities fail. The slack grows with the range: for 0 to 100 it is 1e-10 * 100 = 1e-8, and for
// ranges shorter than 1 it stays 1e-10.
bool AcDbCurve::paramInRange(double param) const
{
    const double lo = startParam(), hi = endParam();
    const double tol = 1e-10 * std::max(1.0, std::fabs(hi - lo));
    return std::isfinite(param) && param >= lo - tol && param <= hi + tol;
}

Acad::ErrorStatus AcDbCurve::getPointAtParam(double param, AcGePoint3d& point) const
{
    if (!paramInRange(param))
        return Acad::eInvalidInput;
    // The clamp pulls a parameter accepted within the tolerance back to the exact end, so pointAt
    // is not asked for a value outside the range.
    point = pointAt(std::clamp(param, startParam(), endParam()));
    return Acad::eOk;
}

// Scales with the diagonal of the extents, with 1 as the smallest size: a diagonal of 500 gives
// 5e-6, one of 0.2 gives 1e-8. Failed or empty extents also give 1e-8.
double AcDbCurve::pointTolerance() const
{
    AcDbExtents ext;
    double size = 1.0;
    if (getGeomExtents(ext) == Acad::eOk && !ext.isEmpty())
        size = std::max(size, (ext.maxPoint() - ext.minPoint()).length());
    return 1e-8 * size;
}

double AcDbCurve::closestParam(const AcGePoint3d& point) const
{
    // Dense sampling, then Newton on the squared distance.
    const double lo = startParam(), hi = endParam();
    const int n = std::max(8, closestSamples());
    double best = lo, bestD = 1e300;
    for (int i = 0; i <= n; ++i) {
        const double t = lo + (hi - lo) * i / n;
        const double d = (pointAt(t) - point).lengthSqrd();
        // The strict comparison keeps the earliest of equally near samples, so where start and end
        // coincide exactly the start parameter wins.
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    double t = best;
    double step = (hi - lo) / n;
    for (int it = 0; it < 60; ++it) {
        const AcGeVector3d d1 = derivAt(t);
        const AcGeVector3d diff = pointAt(t) - point;
        const double h = 1e-7 * std::max(1.0, std::fabs(hi - lo));
        // Central difference of derivAt. Near an end the clamped stencil becomes one-sided, and
        // the divisor uses the same clamped ends to match.
        const AcGeVector3d d2 = (derivAt(std::min(hi, t + h)) - derivAt(std::max(lo, t - h))) /
                                (std::min(hi, t + h) - std::max(lo, t - h));
        // g and gp are half the first and second derivatives of the squared distance. Where gp is
        // not positive, Newton would head for a maximum, so the search moves a whole step against
        // the sign of g instead.
        const double g = diff.dotProduct(d1);
        const double gp = d1.dotProduct(d1) + diff.dotProduct(d2);
        double next = gp > 0.0 ? t - g / gp : t - std::copysign(step, g);
        // A move is limited to step, at first one sample spacing, which keeps the search near the
        // best sample instead of jumping to another local minimum.
        next = std::clamp(next, std::max(lo, t - step), std::min(hi, t + step));
        if (std::fabs(next - t) <= 1e-15 * std::max(1.0, std::fabs(t)))
            break;
        // A move that increases the distance is dropped and the reach halved, so t never ends up
        // farther away than the best sample.
        if ((pointAt(next) - point).lengthSqrd() > (pointAt(t) - point).lengthSqrd())
            step *= 0.5;
        else
            t = next;
    }
    return t;
}

Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const double t = closestParam(point);
    // closestParam gives a parameter even for a distant point; this test decides whether the point
    // counts as on the curve.
    if (pointAt(t).distanceTo(point) > pointTolerance())
        return Acad::eInvalidInput;
    param = t;
    // On a closed curve the end is reported as the start, so the shared point has one parameter
    // and getDistAtPoint measures from zero there.
    if (isClosed() && std::fabs(param - endParam()) < 1e-12 * std::max(1.0, std::fabs(endParam())))
        param = startParam();
    return Acad::eOk;
}

// Arc length as the integral of speed. getParamAtDist relies on the result not decreasing as param
// grows, so an override must keep that.
double AcDbCurve::lengthTo(double param) const
{
    auto speed = [this](double t) { return derivAt(t).length(); };
    return dbmath::integrate(speed, startParam(), param);
}

Acad::ErrorStatus AcDbCurve::getDistAtParam(double param, double& dist) const
{
    if (!paramInRange(param))
        return Acad::eInvalidInput;
    dist = lengthTo(std::clamp(param, startParam(), endParam()));
    return Acad::eOk;
}

// The first guess assumes constant speed: over 0 to 4 with a total length of 100, a distance of 25
// starts at t = 1. A curve of zero length starts at lo.
Acad::ErrorStatus AcDbCurve::getParamAtDist(double dist, double& param) const
{
    const double lo = startParam(), hi = endParam();
    const double total = lengthTo(hi);
    const double tol = 1e-10 * std::max(1.0, total);
    if (!std::isfinite(dist) || dist < -tol || dist > total + tol)
        return Acad::eInvalidInput;
    dist = std::clamp(dist, 0.0, total);
    // Bisection guarded Newton on the monotone length function.
    double a = lo, b = hi, t = total > 0.0 ? lo + (hi - lo) * dist / total : lo;
    for (int it = 0; it < 100; ++it) {
        const double f = lengthTo(t) - dist;
        if (std::fabs(f) <= 1e-13 * std::max(1.0, total))
            break;
        // The root stays between a and b: a length that is too long makes t the upper bound,
        // otherwise t becomes the lower one.
        if (f > 0.0)
            b = t;
        else
            a = t;
        const double speed = derivAt(t).length();
        // Speed is the derivative of length, so f / speed is the Newton step. Zero speed, or a
        // step that leaves the bracket, falls back to the midpoint.
        double next = speed > 0.0 ? t - f / speed : 0.5 * (a + b);
        if (!(next > a && next < b))
            next = 0.5 * (a + b);
        if (std::fabs(next - t) <= 1e-15 * std::max(1.0, std::fabs(t)))
            break;
        t = next;
    }
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const
{
    double param;
    Acad::ErrorStatus es = getParamAtPoint(point, param);
    if (es != Acad::eOk)
        return es;
    return getDistAtParam(param, dist);
}

Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const
{
    double param;
    Acad::ErrorStatus es = getParamAtDist(dist, param);
    if (es != Acad::eOk)
        return es;
    point = pointAt(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const
{
    if (!paramInRange(param))
        return Acad::eInvalidInput;
    firstDeriv = derivAt(std::clamp(param, startParam(), endParam()));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const
{
    double param;
    Acad::ErrorStatus es = getParamAtPoint(point, param);
    if (es != Acad::eOk)
        return es;
    firstDeriv = derivAt(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d& givenPoint,
                                               AcGePoint3d& pointOnCurve, bool) const
{
    pointOnCurve = pointAt(closestParam(givenPoint));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGeDoubleArray& params,
                                            AcDbVoidPtrArray& curveSegments) const
{
    const double lo = startParam(), hi = endParam();
    std::vector<double> values;
    for (double p : params) {
        if (!std::isfinite(p))
            return Acad::eInvalidInput;
        values.push_back(p);
    }
    const double tol = 1e-12 * std::max(1.0, std::fabs(hi) + std::fabs(lo));
    std::vector<double> cuts = dbmath::innerParams(values, lo, hi, tol);
    if (cuts.empty())
        return Acad::eInvalidInput;
    // With both ends added, neighbouring values bound the pieces: a range of 0 to 10 cut at 3 and
    // 7 gives 0-3, 3-7 and 7-10.
    cuts.insert(cuts.begin(), lo);
    cuts.push_back(hi);
    // Pieces collect here first, so a failure midway can delete them and leave curveSegments
    // untouched. On success the caller receives them through that array.
    AcDbVoidPtrArray made;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        AcDbCurve* p = piece(cuts[i], cuts[i + 1]);
        if (!p) {
            for (void* m : made)
                delete static_cast<AcDbCurve*>(m);
            return Acad::eNotApplicable;
        }
        p->setPropertiesFrom(this);
        made.append(p);
    }
    curveSegments.append(made);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGePoint3dArray& points,
                                            AcDbVoidPtrArray& curveSegments) const
{
    AcGeDoubleArray params;
    for (const AcGePoint3d& p : points) {
        double t;
        // A single point off the curve fails the whole call before anything is split.
        if (getParamAtPoint(p, t) != Acad::eOk)
            return Acad::eInvalidInput;
        params.append(t);
    }
    return getSplitCurves(params, curveSegments);
}

Acad::ErrorStatus AcDbCurve::getOrthoProjectedCurve(const AcGePlane& plane,
                                                    AcDbCurve*& projCurve) const
{
    projCurve = nullptr;
    AcDbEntity* copy = nullptr;
    AcGeMatrix3d m = AcGeMatrix3d::projection(plane, plane.normal());
    Acad::ErrorStatus es = getTransformedCopy(m, copy);
    if (es != Acad::eOk)
        return es;
    projCurve = AcDbCurve::cast(copy);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getArea(double& area) const
{
    // Shoelace over a fine polygon in the curve's plane.
    AcGePlane plane;
    AcDb::Planarity planarity;
    // A curve without a plane reports zero area together with eOk.
    if (getPlane(plane, planarity) != Acad::eOk || planarity == AcDb::kNonPlanar) {
        area = 0.0;
        return Acad::eOk;
    }
    const AcGeVector3d n = plane.normal();
    const double lo = startParam(), hi = endParam();
    // The chords of a full circle enclose slightly less than the circle: with 4096 of them the
    // area falls short by about 4 parts in 10 million.
    const int steps = 4096;
    AcGeVector3d sum;
    AcGePoint3d first = pointAt(lo), prev = first;
    for (int i = 1; i <= steps; ++i) {
        AcGePoint3d p = pointAt(lo + (hi - lo) * i / steps);
        // Adds the triangle from the first point to each chord, so the closing chord needs no term
        // of its own. The terms are signed, so lobes traced in opposite directions cancel.
        sum += (prev - first).crossProduct(p - first);
        prev = p;
    }
    area = std::fabs(0.5 * sum.dotProduct(n));
    return Acad::eOk;
}
