// The parametric 3D curve: the same measures as the 2D curve, plus transformation and the
// orthogonal projection onto a plane.
#pragma once

#include "geometry/gearrays.h"
#include "geometry/geentity.h"
#include "geometry/geinterval.h"

#include <vector>

class AcGePlane;

class AcGeCurve3d : public AcGeEntity3d {
public:
    bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kCurve3d || AcGeEntity3d::isKindOf(id); }
    AcGeCurve3d* copy() const override = 0;

    virtual void getInterval(AcGeInterval& intrvl) const = 0;
    void getInterval(AcGeInterval& intrvl, AcGePoint3d& startPoint, AcGePoint3d& endPoint) const;
    virtual bool setInterval(const AcGeInterval& intrvl) = 0;

    AcGePoint3d evalPoint(double param) const;
    AcGePoint3d evalPoint(double param, int numDeriv, AcGeVector3dArray& derivArray) const;
    bool hasStartPoint(AcGePoint3d& startPoint) const;
    bool hasEndPoint(AcGePoint3d& endPoint) const;

    virtual double length(double fromParam, double toParam, double tol = AcGeContext::gTol.equalPoint()) const;
    virtual double paramAtLength(double datumParam, double len, bool posParamDir = true,
                                 double tol = AcGeContext::gTol.equalPoint()) const;
    virtual AcGePoint3d closestPointTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    double distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(const AcGePoint3d& pnt, double& param, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isOn(double param, const AcGeTol& tol = AcGeContext::gTol) const;
    virtual double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    virtual bool isClosed(const AcGeTol& tol = AcGeContext::gTol) const;
    virtual bool isPeriodic(double& period) const;
    // True when the curve lies in one plane, which is returned (a line gives a plane through it).
    virtual bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const;

    // The same rules as for 2D curves.
    virtual void getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const;
    void getSamplePoints(int numSample, AcGePoint3dArray& pointArray) const;

    // The curve's orthogonal projection onto the plane as a new curve owned by the caller: a line
    // stays a line, an arc becomes an elliptical arc (or an arc when seen face-on), an ellipse an
    // ellipse, a NURBS curve a NURBS curve; the parameters keep their meaning up to a shift of
    // angle for conics. Null when the projection collapses (a line along the normal, a circle
    // seen edge-on).
    virtual AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane, const AcGeTol& tol = AcGeContext::gTol) const = 0;

    virtual void evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const = 0;
    virtual void getBreakParams(std::vector<double>& breaks) const;
    virtual int samplesPerSpan() const { return 8; }
};
