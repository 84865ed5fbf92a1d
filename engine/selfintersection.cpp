#include "engine/selfintersection.h"

#include <cmath>
#include <list>
#include <memory>

#include "database/dbspline.h"
#include "geometry/geplane.h"
#include "engine/curveconversion.h"
#include "engine/debugoutput.h"
#include "engine/elementsplit.h"
#include "shell/mrvexception.h"

namespace {

// Crossings closer than this share of the coincidence distance (as length) are one cut, the
// same measure as an element's parameter tolerance.
constexpr double kParamToleranceShare = 0.45;

}  // namespace

int SplitSelfIntersectingSpline(const AcRxObject* object, CollectedCurveList& pieces,
                                double elementalFuzz)
{
    const AcDbSpline* spline = AcDbSpline::cast(object);
    if (!spline)
        return RESULT_DONE;
    // Crossings are found in the spline's own plane, so that a spline drawn in any plane is
    // seen as drawn, whether or not it was already moved into the working plane.
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    const bool planar =
        spline->getPlane(plane, planarity) == Acad::eOk && planarity == AcDb::kPlanar;
    std::unique_ptr<AcGeNurbCurve2d> curve =
        SplineToNurbs2dInPlane(spline, planar ? &plane : nullptr);
    if (!curve) {
        WriteDebugOutput(L"\n*** Null NURBS! ***");
        return RESULT_DONE;
    }
    std::unique_ptr<AcGeCurve2d> copy(curve->copy());
    AcGeCurveCurveInt2d intersection(*curve, *copy, AcGeContext::gTol);
    const int count = intersection.numIntPoints();
    if (count <= 0)
        return RESULT_DONE;
    std::list<double> params;
    for (int i = 0; i < count; ++i) {
        double first = 0.0, second = 0.0;
        intersection.getIntParams(i, first, second);
        params.push_back(first);
        params.push_back(second);
    }
    const AcGeInterval interval = CurveInterval(*curve);
    const double a = interval.lowerBound();
    const double b = interval.upperBound();
    const double length = curve->length(a, b, g_EngineTolerance.equalPoint());
    double tolerance = 0.0;
    if (length > 0.0 && std::isfinite(length) && elementalFuzz > 0.0)
        tolerance = elementalFuzz / length * (b - a) * kParamToleranceShare;
    ThinParameterList(params, tolerance);
    SplitDatabaseCurve(spline, params, pieces);
    return RESULT_DONE;
}
