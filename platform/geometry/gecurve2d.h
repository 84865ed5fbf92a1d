// The parametric 2D curve: the measures every curve offers (see AcGeCurveBase), plus the
// closest pair of points between two curves and the straightness test.
#pragma once

#include "geometry/gecurvebase.h"

class AcGeCurve2d : public AcGeCurveBase<AcGeCurve2d, gedim_detail::Dim2> {
public:
    AcGeCurve2d* copy() const override = 0;

    using AcGeCurveBase::closestPointTo;
    // The closest pair of points between this curve and another: returns the point on this one.
    AcGePoint2d closestPointTo(const AcGeCurve2d& other, AcGePoint2d& pntOnOtherCrv,
                               const AcGeTol& tol = AcGeContext::gTol) const;
    bool isLinear(const AcGeTol& tol = AcGeContext::gTol) const;
};

extern template class AcGeCurveBase<AcGeCurve2d, gedim_detail::Dim2>;
