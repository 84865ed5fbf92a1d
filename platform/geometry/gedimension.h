// The types that make up the geometry of one dimension: the shared templates behind the 2D and
// the 3D curves take one of these and are otherwise written once.
#pragma once

#include "geometry/gearrays.h"
#include "geometry/geentity.h"

class AcGeCurve2d;
class AcGeCurve3d;
class AcGeSplineEnt2d;
class AcGeSplineEnt3d;
class AcGeLineSeg2d;
class AcGeLineSeg3d;

namespace gedim_detail {

struct Dim2 {
    static constexpr int kDim = 2;
    typedef AcGePoint2d Point;
    typedef AcGeVector2d Vector;
    typedef AcGePoint2dArray PointArray;
    typedef AcGeVector2dArray VectorArray;
    typedef AcGeMatrix2d Matrix;
    typedef AcGeEntity2d Entity;
    typedef AcGeCurve2d Curve;
    typedef AcGeSplineEnt2d SplineEnt;
    typedef AcGeLineSeg2d LineSeg;
    static constexpr AcGe::EntityId kCurveId = AcGe::kCurve2d;
    static constexpr AcGe::EntityId kNurbCurveId = AcGe::kNurbCurve2d;
};

struct Dim3 {
    static constexpr int kDim = 3;
    typedef AcGePoint3d Point;
    typedef AcGeVector3d Vector;
    typedef AcGePoint3dArray PointArray;
    typedef AcGeVector3dArray VectorArray;
    typedef AcGeMatrix3d Matrix;
    typedef AcGeEntity3d Entity;
    typedef AcGeCurve3d Curve;
    typedef AcGeSplineEnt3d SplineEnt;
    typedef AcGeLineSeg3d LineSeg;
    static constexpr AcGe::EntityId kCurveId = AcGe::kCurve3d;
    static constexpr AcGe::EntityId kNurbCurveId = AcGe::kNurbCurve3d;
};

// Points and vectors to and from kDim consecutive numbers.
template <class D, class T>
T fromFlat(const double* c)
{
    T t;
    for (unsigned k = 0; k < static_cast<unsigned>(D::kDim); ++k)
        t[k] = c[k];
    return t;
}

template <class D, class T>
void toFlat(const T& t, double* c)
{
    for (unsigned k = 0; k < static_cast<unsigned>(D::kDim); ++k)
        c[k] = t[k];
}

}  // namespace gedim_detail
