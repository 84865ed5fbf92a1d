// The parametric 3D curve: the measures every curve offers (see AcGeCurveBase), plus the plane
// of a flat curve and the orthogonal projection onto a plane.
#pragma once

#include "geometry/gecurvebase.h"

class AcGePlane;

class AcGeCurve3d : public AcGeCurveBase<AcGeCurve3d, gedim_detail::Dim3> {
public:
    AcGeCurve3d* copy() const override = 0;

    // True when the curve lies in one plane, which is returned (a line gives a plane through it).
    virtual bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const;

    // The curve's orthogonal projection onto the plane as a new curve owned by the caller: a line
    // stays a line, an arc becomes an elliptical arc (or an arc when seen face-on), an ellipse an
    // ellipse, a NURBS curve a NURBS curve; the parameters keep their meaning up to a shift of
    // angle for conics. Null when the projection collapses (a line along the normal, a circle
    // seen edge-on).
    virtual AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                                       const AcGeTol& tol = AcGeContext::gTol) const = 0;
};

extern template class AcGeCurveBase<AcGeCurve3d, gedim_detail::Dim3>;
