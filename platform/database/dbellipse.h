// Ellipses and elliptical arcs. The parameter is the eccentric anomaly measured from the major
// axis towards the minor axis (the normal crossed with the major axis).
#pragma once

#include "database/dbcurve.h"

class AcDbEllipse : public AcDbCurve {
    ACDB_DECLARE_COPY(AcDbEllipse)
public:
    ACRX_DECLARE_MEMBERS(AcDbEllipse);
    AcDbEllipse() = default;
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                const AcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                double endAngle = 6.28318530717958647692);

    AcGePoint3d center() const { return m_center; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& c);
    AcGeVector3d normal() const { return m_normal; }
    AcGeVector3d majorAxis() const { return m_major; }
    AcGeVector3d minorAxis() const;
    double radiusRatio() const { return m_ratio; }
    Acad::ErrorStatus setRadiusRatio(double ratio);
    double majorRadius() const { return m_major.length(); }
    double minorRadius() const { return m_major.length() * m_ratio; }
    // Angles are geometric (from the major axis); parameters are eccentric anomalies.
    double startAngle() const { return angleAtParam(m_startParam); }
    double endAngle() const { return angleAtParam(m_endParam); }
    Acad::ErrorStatus setStartAngle(double angle);
    Acad::ErrorStatus setEndAngle(double angle);
    Acad::ErrorStatus setStartParam(double param);
    Acad::ErrorStatus setEndParam(double param);
    double paramAtAngle(double angle) const;
    double angleAtParam(double param) const;
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                          const AcGeVector3d& majorAxis, double radiusRatio,
                          double startAngle = 0.0, double endAngle = 6.28318530717958647692);
    // Sets the range by parameters, as drawing files carry it.
    Acad::ErrorStatus setByParams(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                  const AcGeVector3d& majorAxis, double radiusRatio,
                                  double startParam, double endParam);
    bool isNull() const { return m_major.isZeroLength() || !(m_ratio > 0.0); }

    bool isClosed() const override;
    bool isPeriodic() const override { return isClosed(); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane,
                                             AcDbCurve*& projCurve) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

    // An ellipse (or a line when the projection is flat) through the points
    // center + u cos t + v sin t for t in [from, to]; used for projections of circles too.
    static AcDbCurve* fromConjugateAxes(const AcGePoint3d& center, const AcGeVector3d& u,
                                        const AcGeVector3d& v, double from, double to, bool full);

protected:
    AcDbEllipse(const AcDbEllipse&) = default;
    double startParam() const override { return m_startParam; }
    double endParam() const override { return m_endParam; }
    AcGePoint3d pointAt(double param) const override;
    AcGeVector3d derivAt(double param) const override;
    AcDbCurve* piece(double from, double to) const override;

private:
    AcGePoint3d m_center;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    AcGeVector3d m_major{1.0, 0.0, 0.0};
    double m_ratio = 1.0;
    double m_startParam = 0.0;
    double m_endParam = 6.28318530717958647692;
};
