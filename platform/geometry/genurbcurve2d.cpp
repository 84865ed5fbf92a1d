/*
 * Instantiates the shared NURBS template for the plane and supplies the in-place transform, which
 * remaps the control points alone.
 */
#include "geometry/genurbcurve2d.h"

#include "geometry/gelinear2d.h"
#include "geometry/gematrix.h"
#include "geometry/genurbcurvebaseimpl.h"

template class AcGeNurbCurveBase<AcGeNurbCurve2d, gedim_detail::Dim2>;

AcGeNurbCurve2d& AcGeNurbCurve2d::transformBy(const AcGeMatrix2d& xfm)
{
    mapControlPoints([&](AcGePoint2d p) { return p.transformBy(xfm); });
    return *this;
}
