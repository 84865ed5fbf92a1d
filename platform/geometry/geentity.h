// Root classes of the geometry library's objects and their type codes.
#pragma once

#include "geometry/gebasics.h"

class AcGeMatrix2d;
class AcGeMatrix3d;

namespace AcGe {
enum EntityId {
    kEntity2d,
    kEntity3d,
    kCurve2d,
    kCurve3d,
    kLinearEnt2d,
    kLine2d,
    kLineSeg2d,
    kCircArc2d,
    kEllipArc2d,
    kSplineEnt2d,
    kNurbCurve2d,
    kLinearEnt3d,
    kLine3d,
    kLineSeg3d,
    kCircArc3d,
    kEllipArc3d,
    kSplineEnt3d,
    kNurbCurve3d,
    kSurface,
    kPlanarEnt,
    kPlane,
};
}  // namespace AcGe

class AcGeEntity2d {
public:
    virtual ~AcGeEntity2d() = default;
    virtual AcGe::EntityId type() const = 0;
    virtual bool isKindOf(AcGe::EntityId id) const { return id == AcGe::kEntity2d; }
    // A new object of the same class; the caller owns it.
    virtual AcGeEntity2d* copy() const = 0;
    virtual AcGeEntity2d& transformBy(const AcGeMatrix2d& xfm) = 0;
};

class AcGeEntity3d {
public:
    virtual ~AcGeEntity3d() = default;
    virtual AcGe::EntityId type() const = 0;
    virtual bool isKindOf(AcGe::EntityId id) const { return id == AcGe::kEntity3d; }
    virtual AcGeEntity3d* copy() const = 0;
    virtual AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) = 0;
};
