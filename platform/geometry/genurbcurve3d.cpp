/*
 * Instantiates the shared NURBS template for space and adds the transform, done in place, and the
 * projection onto a plane, done on a copy.
 */
#include "geometry/genurbcurve3d.h"

#include "geometry/gelinear3d.h"
#include "geometry/gematrix.h"
#include "geometry/genurbcurvebaseimpl.h"
#include "geometry/geplane.h"

template class AcGeNurbCurveBase<AcGeNurbCurve3d, gedim_detail::Dim3>;

AcGeNurbCurve3d& AcGeNurbCurve3d::transformBy(const AcGeMatrix3d& xfm)
{
    mapControlPoints([&](AcGePoint3d p) { return p.transformBy(xfm); });
    return *this;
}

// Knots and weights are kept, so a parameter on the result matches the same parameter here. The
// caller owns the returned curve.
AcGeEntity3d* AcGeNurbCurve3d::orthoProject(const AcGePlane& plane, const AcGeTol&) const
{
    // Projection is affine, so projecting the control points projects the curve exactly.
    AcGeNurbCurve3d* r = new AcGeNurbCurve3d(*this);
    r->mapControlPoints([&](const AcGePoint3d& p) { return plane.closestPointTo(p); });
    return r;
}
