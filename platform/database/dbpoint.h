/*
 * Declares the point entity, which keeps its position in world coordinates and can be moved,
 * measured and exchanged as DXF.
 */
#pragma once

#include "database/dbentity.h"

class AcDbPoint : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbPoint)
public:
    ACRX_DECLARE_MEMBERS(AcDbPoint);
    AcDbPoint() = default;
    explicit AcDbPoint(const AcGePoint3d& position) : m_position(position) {}

    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return m_thickness; }
    double ecsRotation() const { return m_rotation; }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbPoint(const AcDbPoint&) = default;

private:
    AcGePoint3d m_position;
    /* Holds unit length after setNormal, transformBy and DXF input; the default is the world Z
       axis, which the DXF writer leaves out. */
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_thickness = 0.0;
    /* In radians; DXF input and output convert from and to degrees. */
    double m_rotation = 0.0;
};
