// The parametric 2D curve: evaluation over a parameter interval and the measures every curve
// offers (length, parameter at a length, closest point, parameter of a point, splitting).
#pragma once

#include "geometry/gearrays.h"
#include "geometry/geentity.h"
#include "geometry/geinterval.h"

#include <vector>

class AcGeCurve2d : public AcGeEntity2d {
public:
    bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kCurve2d || AcGeEntity2d::isKindOf(id); }
    AcGeCurve2d* copy() const override = 0;

    virtual void getInterval(AcGeInterval& intrvl) const = 0;
    void getInterval(AcGeInterval& intrvl, AcGePoint2d& startPoint, AcGePoint2d& endPoint) const;
    // Moves the curve's ends to the given parameters of its own parameterisation; false when the
    // curve cannot cover that range (a NURBS curve beyond its knots, an arc beyond a full turn).
    virtual bool setInterval(const AcGeInterval& intrvl) = 0;

    AcGePoint2d evalPoint(double param) const;
    // The point and its first numDeriv derivatives (at most 2) in derivArray.
    AcGePoint2d evalPoint(double param, int numDeriv, AcGeVector2dArray& derivArray) const;
    bool hasStartPoint(AcGePoint2d& startPoint) const;
    bool hasEndPoint(AcGePoint2d& endPoint) const;

    // Arc length between two parameters, always non-negative. tol is the accuracy the caller
    // needs; the library integrates far more accurately than any drawing tolerance.
    virtual double length(double fromParam, double toParam, double tol = AcGeContext::gTol.equalPoint()) const;
    // The parameter at arc length len from datumParam, forwards or backwards.
    virtual double paramAtLength(double datumParam, double len, bool posParamDir = true,
                                 double tol = AcGeContext::gTol.equalPoint()) const;

    // Closest point of the curve over its interval.
    virtual AcGePoint2d closestPointTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    // The closest pair of points between this curve and another: returns the point on this one.
    AcGePoint2d closestPointTo(const AcGeCurve2d& other, AcGePoint2d& pntOnOtherCrv,
                               const AcGeTol& tol = AcGeContext::gTol) const;
    double distanceTo(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const AcGePoint2d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
    // True when the parameter lies in the curve's interval.
    bool isOn(double param, const AcGeTol& tol = AcGeContext::gTol) const;
    // The parameter, inside the curve's interval, of the curve point closest to pnt.
    virtual double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;

    // Start and end point coincide within the tolerance.
    virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
    virtual bool isPeriodic(double& period) const;
    bool isLinear(const AcGeTol& tol = AcGeContext::gTol) const;

    // Cuts the curve at param. Both pieces keep the curve's parameterisation: the first covers
    // [lower, param], the second [param, upper]. param at or below the lower bound gives no first
    // piece and a copy as the second; at or above the upper bound a copy as the first piece and
    // no second; outside the interval no pieces at all. The caller owns the pieces.
    virtual void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const;
    // numSample points at equal parameter steps over the interval, both ends included.
    void getSamplePoints(int numSample, AcGePoint2dArray& pointArray) const;

    // The point and up to two derivatives at t; t may lie outside the interval where the
    // curve's formula extends (lines, arcs, ellipses, the end spans of a NURBS curve).
    virtual void evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const = 0;
    // Parameters inside the interval where derivatives may jump (knots); ascending.
    virtual void getBreakParams(std::vector<double>& breaks) const;
    // How many samples a span between breaks needs for sampling-based searches.
    virtual int samplesPerSpan() const { return 8; }
};
