/*
 * Declares a straight curve held as two end points, a thickness and a normal. The protected
 * overrides give the curve its parameter range, points, derivatives and pieces, all measured in
 * length from the start point. Public setters change one field at a time and leave the others
 * alone.
 */
#pragma once

#include "database/dbcurve.h"

class AcDbLine : public AcDbCurve {
    ACDB_DECLARE_COPY(AcDbLine)
public:
    ACRX_DECLARE_MEMBERS(AcDbLine);
    AcDbLine() = default;
    /* The normal stays at Z whatever the direction, so it need not be perpendicular to the line;
       getPlane allows for that. */
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}

    AcGePoint3d startPoint() const { return m_start; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
    AcGePoint3d endPoint() const { return m_end; }
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);
    double thickness() const { return m_thickness; }
    Acad::ErrorStatus setThickness(double t);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbLine(const AcDbLine&) = default;
    double startParam() const override { return 0.0; }
    /* Computed from the points on each call, so moving an end point changes the parameter range at
       once and a parameter kept from before may fall outside it. */
    double endParam() const override { return m_start.distanceTo(m_end); }
    AcGePoint3d pointAt(double param) const override;
    AcGeVector3d derivAt(double param) const override;
    double lengthTo(double param) const override { return param - startParam(); }
    double closestParam(const AcGePoint3d& point) const override;
    AcDbCurve* piece(double from, double to) const override;

private:
    AcGePoint3d m_start, m_end;
    double m_thickness = 0.0;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
};
