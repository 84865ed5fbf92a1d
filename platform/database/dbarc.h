// Circles and circular arcs. The centre is kept in world coordinates; the file carries it in
// the object coordinate system of the normal, and the angles are measured there.
#pragma once

#include "database/dbcurve.h"

struct DxfGroup;

// What circles and arcs share: the centre, radius, normal and thickness, the curve they trace
// and the fields they write. Each adds its own range of angles.
class AcDbCircularCurve : public AcDbCurve {
public:
    AcGePoint3d center() const { return m_center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& c);
    double radius() const { return m_radius; }
    Acad::ErrorStatus setRadius(double r);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return m_thickness; }
    Acad::ErrorStatus setThickness(double t);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane,
                                             AcDbCurve*& projCurve) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbCircularCurve() = default;
    AcDbCircularCurve(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    AcDbCircularCurve(const AcDbCircularCurve&) = default;

    AcGePoint3d pointAt(double param) const override;
    AcGeVector3d derivAt(double param) const override;
    double lengthTo(double param) const override { return m_radius * (param - startParam()); }

    // Called by transformBy once the transform is known to be allowed and before the centre,
    // normal and radius change, with their new values.
    virtual void transformAngles(const AcGeMatrix3d& xform, const AcGePoint3d& newCenter,
                                 const AcGeVector3d& newNormal);
    // A group of the file that only the subclass knows; false when it is not one of its own.
    virtual bool readOwnGroup(const DxfGroup& group);

    AcGePoint3d m_center;
    double m_radius = 0.0;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_thickness = 0.0;
};

class AcDbCircle : public AcDbCircularCurve {
    ACDB_DECLARE_COPY(AcDbCircle)
public:
    ACRX_DECLARE_MEMBERS(AcDbCircle);
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);

    double circumference() const;
    double diameter() const { return 2.0 * m_radius; }

    bool isClosed() const override { return true; }
    bool isPeriodic() const override { return true; }
    Acad::ErrorStatus getArea(double& area) const override;

protected:
    AcDbCircle(const AcDbCircle&) = default;
    double startParam() const override { return 0.0; }
    double endParam() const override;
    double closestParam(const AcGePoint3d& point) const override;
    AcDbCurve* piece(double from, double to) const override;
};

class AcDbArc : public AcDbCircularCurve {
    ACDB_DECLARE_COPY(AcDbArc)
public:
    ACRX_DECLARE_MEMBERS(AcDbArc);
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);

    // Angles about the normal from the object x axis, in [0, 2pi).
    double startAngle() const { return m_startAngle; }
    Acad::ErrorStatus setStartAngle(double a);
    double endAngle() const { return m_endAngle; }
    Acad::ErrorStatus setEndAngle(double a);
    double totalAngle() const;
    double length() const { return m_radius * totalAngle(); }

    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbArc(const AcDbArc&) = default;
    double startParam() const override { return m_startAngle; }
    double endParam() const override { return m_startAngle + totalAngle(); }
    double closestParam(const AcGePoint3d& point) const override;
    AcDbCurve* piece(double from, double to) const override;
    void transformAngles(const AcGeMatrix3d& xform, const AcGePoint3d& newCenter,
                         const AcGeVector3d& newNormal) override;
    bool readOwnGroup(const DxfGroup& group) override;

private:
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
};
