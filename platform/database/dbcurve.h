// Curves: entities with a parameter. Parameters are those of the matching geometry curves:
// a line's is the distance from its start, an arc's and a circle's the angle about the normal
// from the object x axis, an ellipse's the eccentric anomaly, a spline's the knot value, a
// polyline's the vertex index (fractions along a segment by its length).
#pragma once

#include "database/dbentity.h"

class AcDbCurve : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbCurve);

    virtual bool isClosed() const { return false; }
    virtual bool isPeriodic() const { return false; }
    virtual Acad::ErrorStatus getStartParam(double& param) const;
    virtual Acad::ErrorStatus getEndParam(double& param) const;
    virtual Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const;
    // The parameter of a point on the curve; eInvalidInput when the point is not on it.
    virtual Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const;
    // Distance along the curve from its start.
    virtual Acad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Acad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Acad::ErrorStatus getDistAtPoint(const AcGePoint3d& point, double& dist) const;
    virtual Acad::ErrorStatus getPointAtDist(double dist, AcGePoint3d& point) const;
    virtual Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getFirstDeriv(const AcGePoint3d& point,
                                            AcGeVector3d& firstDeriv) const;
    virtual Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint,
                                                AcGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    // Pieces between the given parameters (those strictly inside the curve's range): n inner
    // parameters give n + 1 new curves outside any database, closed curves included.
    virtual Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params,
                                             AcDbVoidPtrArray& curveSegments) const;
    virtual Acad::ErrorStatus getSplitCurves(const AcGePoint3dArray& points,
                                             AcDbVoidPtrArray& curveSegments) const;
    // The curve projected along the plane's normal onto the plane; a new curve.
    virtual Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane,
                                                     AcDbCurve*& projCurve) const;
    // The area enclosed by the curve and the chord from its end to its start.
    virtual Acad::ErrorStatus getArea(double& area) const;

protected:
    AcDbCurve() = default;
    AcDbCurve(const AcDbCurve&) = default;

    // What every curve provides; the public calls above are built on these.
    virtual double startParam() const = 0;
    virtual double endParam() const = 0;
    virtual AcGePoint3d pointAt(double param) const = 0;
    virtual AcGeVector3d derivAt(double param) const = 0;
    // Length from the start parameter to param.
    virtual double lengthTo(double param) const;
    // The parameter nearest to a point, within the curve's range.
    virtual double closestParam(const AcGePoint3d& point) const;
    // How many samples the nearest-point search starts from.
    virtual int closestSamples() const { return 256; }
    // A new curve of the same kind over [from, to] (to > from), outside any database.
    virtual AcDbCurve* piece(double /*from*/, double /*to*/) const { return nullptr; }
    // A tolerance for "on the curve" that follows the curve's size.
    double pointTolerance() const;
    bool paramInRange(double param) const;
};
