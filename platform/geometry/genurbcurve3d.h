// NURBS curve in space (see AcGeNurbCurveBase for what it offers).
#pragma once

#include "geometry/gecurve3d.h"
#include "geometry/genurbcurvebase.h"

class AcGeSplineEnt3d : public AcGeCurve3d {
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        // An id that does not match goes up to the base, so the query also succeeds for ancestor
        // kinds.
        return id == AcGe::kSplineEnt3d || AcGeCurve3d::isKindOf(id);
    }
};

class AcGeNurbCurve3d : public AcGeNurbCurveBase<AcGeNurbCurve3d, gedim_detail::Dim3> {
public:
    using AcGeNurbCurveBase::AcGeNurbCurveBase;

    // The caller owns the copy.
    AcGeNurbCurve3d* copy() const override { return new AcGeNurbCurve3d(*this); }
    AcGeNurbCurve3d& transformBy(const AcGeMatrix3d& xfm) override;
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
};

// Keeps includers from instantiating the template; genurbcurve3d.cpp does it once, with the bodies
// from genurbcurvebaseimpl.h.
extern template class AcGeNurbCurveBase<AcGeNurbCurve3d, gedim_detail::Dim3>;
