// NURBS curve in the plane (see AcGeNurbCurveBase for what it offers).
#pragma once

#include "geometry/gecurve2d.h"
#include "geometry/genurbcurvebase.h"

class AcGeSplineEnt2d : public AcGeCurve2d {
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        // An id that does not match goes up to the base, so the query also succeeds for ancestor
        // kinds.
        return id == AcGe::kSplineEnt2d || AcGeCurve2d::isKindOf(id);
    }
};

class AcGeNurbCurve2d : public AcGeNurbCurveBase<AcGeNurbCurve2d, gedim_detail::Dim2> {
public:
    using AcGeNurbCurveBase::AcGeNurbCurveBase;

    AcGeNurbCurve2d* copy() const override { return new AcGeNurbCurve2d(*this); }
    AcGeNurbCurve2d& transformBy(const AcGeMatrix2d& xfm) override;
};

// Keeps includers from instantiating the template, whose member bodies are in
// genurbcurvebaseimpl.h; genurbcurve2d.cpp holds the instantiation.
extern template class AcGeNurbCurveBase<AcGeNurbCurve2d, gedim_detail::Dim2>;
