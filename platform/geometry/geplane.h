// Planes: an origin and an orthonormal pair of axes whose cross product is the unit normal.
// A plane made from an origin and a normal takes its axes by the arbitrary-axis rule of
// drawings, so the XY plane keeps +X and +Y.
#pragma once

#include "geometry/geentity.h"

class AcGeLinearEnt3d;

class AcGeSurface : public AcGeEntity3d {
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kSurface || AcGeEntity3d::isKindOf(id);
    }
    virtual AcGePoint3d closestPointTo(const AcGePoint3d& pnt,
                                       const AcGeTol& tol = AcGeContext::gTol) const = 0;
    double distanceTo(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return closestPointTo(pnt, tol).distanceTo(pnt);
    }
    bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return distanceTo(pnt, tol) <= tol.equalPoint();
    }
};

class AcGePlanarEnt : public AcGeSurface {
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kPlanarEnt || AcGeSurface::isKindOf(id);
    }

    AcGePoint3d pointOnPlane() const { return m_origin; }
    AcGeVector3d normal() const { return m_normal; }
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& axis1, AcGeVector3d& axis2) const;
    bool isParallelTo(const AcGePlanarEnt& plane, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGePlanarEnt& plane,
                           const AcGeTol& tol = AcGeContext::gTol) const;
    bool isCoplanarTo(const AcGePlanarEnt& plane, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePoint3d closestPointTo(const AcGePoint3d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
    // The point moved along projDir onto the plane; false when projDir is parallel to it.
    bool project(const AcGePoint3d& pnt, const AcGeVector3d& projDir, AcGePoint3d& projPnt,
                 const AcGeTol& tol = AcGeContext::gTol) const;

protected:
    void setFrame(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& normal);

    AcGePoint3d m_origin;
    AcGeVector3d m_uAxis{1.0, 0.0, 0.0};
    AcGeVector3d m_vAxis{0.0, 1.0, 0.0};
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
};

class AcGePlane : public AcGePlanarEnt {
public:
    static const AcGePlane kXYPlane;
    static const AcGePlane kYZPlane;
    static const AcGePlane kZXPlane;

    // The XY plane.
    AcGePlane() = default;
    // A zero normal gives the plane parallel to XY through the origin point.
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) { set(origin, normal); }
    // Through three points, org being the origin; the normal is (pntU - org) x (pntV - org).
    AcGePlane(const AcGePoint3d& pntU, const AcGePoint3d& org, const AcGePoint3d& pntV)
    {
        set(pntU, org, pntV);
    }
    AcGePlane(const AcGePoint3d& org, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
    {
        set(org, uAxis, vAxis);
    }
    // a x + b y + c z + d = 0
    AcGePlane(double a, double b, double c, double d) { set(a, b, c, d); }

    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& normal);
    AcGePlane& set(const AcGePoint3d& pntU, const AcGePoint3d& org, const AcGePoint3d& pntV);
    AcGePlane& set(const AcGePoint3d& org, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);
    AcGePlane& set(double a, double b, double c, double d);

    AcGe::EntityId type() const override { return AcGe::kPlane; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kPlane || AcGePlanarEnt::isKindOf(id);
    }
    AcGePlane* copy() const override { return new AcGePlane(*this); }
    AcGePlane& transformBy(const AcGeMatrix3d& xfm) override;

    double signedDistanceTo(const AcGePoint3d& pnt) const
    {
        return (pnt - m_origin).dotProduct(m_normal);
    }
    void getCoefficients(double& a, double& b, double& c, double& d) const;
    // The point where the line (or segment, ray) meets the plane.
    bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& pnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePlane& reverseNormal();
    bool isEqualTo(const AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const;
};
