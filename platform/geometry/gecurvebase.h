// The parametric curve of either dimension: evaluation over a parameter interval and the
// measures every curve offers (length, parameter at a length, closest point, parameter of a
// point, splitting). AcGeCurve2d and AcGeCurve3d are this template with their own dimension;
// Self is the curve class itself, which declares copy() with its own return type.
#pragma once

#include "geometry/gedimension.h"
#include "geometry/geinterval.h"

#include <vector>

template <class Self, class D>
class AcGeCurveBase : public D::Entity {
public:
    typedef typename D::Point Point;
    typedef typename D::Vector Vector;
    typedef typename D::PointArray PointArray;
    typedef typename D::VectorArray VectorArray;

    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == D::kCurveId || D::Entity::isKindOf(id);
    }

    virtual void getInterval(AcGeInterval& intrvl) const = 0;
    void getInterval(AcGeInterval& intrvl, Point& startPoint, Point& endPoint) const;
    // Moves the curve's ends to the given parameters of its own parameterisation; false when the
    // curve cannot cover that range (a NURBS curve beyond its knots, an arc beyond a full turn).
    virtual bool setInterval(const AcGeInterval& intrvl) = 0;

    Point evalPoint(double param) const;
    // The point and its first numDeriv derivatives (at most 2) in derivArray.
    Point evalPoint(double param, int numDeriv, VectorArray& derivArray) const;
    bool hasStartPoint(Point& startPoint) const;
    bool hasEndPoint(Point& endPoint) const;

    // Arc length between two parameters, always non-negative. tol is the accuracy the caller
    // needs; the library integrates far more accurately than any drawing tolerance.
    virtual double length(double fromParam, double toParam,
                          double tol = AcGeContext::gTol.equalPoint()) const;
    // The parameter at arc length len from datumParam, forwards or backwards.
    virtual double paramAtLength(double datumParam, double len, bool posParamDir = true,
                                 double tol = AcGeContext::gTol.equalPoint()) const;

    // Closest point of the curve over its interval.
    virtual Point closestPointTo(const Point& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    double distanceTo(const Point& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const Point& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const Point& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
    // True when the parameter lies in the curve's interval.
    bool isOn(double param, const AcGeTol& tol = AcGeContext::gTol) const;
    // The parameter, inside the curve's interval, of the curve point closest to pnt.
    virtual double paramOf(const Point& pnt, const AcGeTol& tol = AcGeContext::gTol) const;

    // Start and end point coincide within the tolerance.
    virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
    virtual bool isPeriodic(double& period) const;

    // Cuts the curve at param. Both pieces keep the curve's parameterisation: the first covers
    // [lower, param], the second [param, upper]. param at or below the lower bound gives no first
    // piece and a copy as the second; at or above the upper bound a copy as the first piece and
    // no second; outside the interval no pieces at all. The caller owns the pieces.
    virtual void getSplitCurves(double param, Self*& piece1, Self*& piece2) const;
    // numSample points at equal parameter steps over the interval, both ends included.
    void getSamplePoints(int numSample, PointArray& pointArray) const;

    // The point and up to two derivatives at t; t may lie outside the interval where the
    // curve's formula extends (lines, arcs, ellipses, the end spans of a NURBS curve).
    virtual void evaluate(double t, int numDeriv, Point& p, Vector* derivs) const = 0;
    // Parameters inside the interval where derivatives may jump (knots); ascending.
    virtual void getBreakParams(std::vector<double>& breaks) const;
    // How many samples a span between breaks needs for sampling-based searches.
    virtual int samplesPerSpan() const { return 8; }

protected:
    const Self& self() const { return static_cast<const Self&>(*this); }
    // The point at the lower or the upper bound of the interval, when the interval has that bound.
    bool hasEndOfInterval(bool lower, Point& point) const;

    // The pieces of getSplitCurves once param is known to lie inside the interval (lo, hi):
    // the caller's own way of cutting is asked only for the interior case.
    template <class Cut>
    static void splitWith(double param, double lo, double hi, const Self& whole, Self*& piece1,
                          Self*& piece2, Cut cut);
};

template <class Self, class D>
template <class Cut>
void AcGeCurveBase<Self, D>::splitWith(double param, double lo, double hi, const Self& whole,
                                       Self*& piece1, Self*& piece2, Cut cut)
{
    piece1 = piece2 = nullptr;
    if (param < lo || param > hi)
        return;
    if (param <= lo) {
        piece2 = whole.copy();
        return;
    }
    if (param >= hi) {
        piece1 = whole.copy();
        return;
    }
    cut(piece1, piece2);
}
