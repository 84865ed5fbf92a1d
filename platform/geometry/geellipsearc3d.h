// Elliptical arc in space: P(t) = centre + a cos(t) majorAxis + b sin(t) minorAxis, t the
// eccentric anomaly over [startAng, endAng]; its normal is majorAxis x minorAxis.
#pragma once

#include "geometry/gecurve3d.h"

class AcGeCircArc3d;

class AcGeEllipArc3d : public AcGeCurve3d {
public:
    AcGeEllipArc3d() = default;
    explicit AcGeEllipArc3d(const AcGeCircArc3d& arc);
    AcGeEllipArc3d(const AcGePoint3d& cent, const AcGeVector3d& majorAxis,
                   const AcGeVector3d& minorAxis, double majorRadius, double minorRadius,
                   double startAngle = 0.0, double endAngle = 6.283185307179586476925286766559);

    AcGeEllipArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& majorAxis,
                        const AcGeVector3d& minorAxis, double majorRadius, double minorRadius,
                        double startAngle = 0.0,
                        double endAngle = 6.283185307179586476925286766559);
    AcGeEllipArc3d& set(const AcGeCircArc3d& arc);

    AcGe::EntityId type() const override { return AcGe::kEllipArc3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kEllipArc3d || AcGeCurve3d::isKindOf(id);
    }
    AcGeEllipArc3d* copy() const override { return new AcGeEllipArc3d(*this); }
    // Any affine map; the axes are recomputed and the interval shifted to keep every point.
    AcGeEllipArc3d& transformBy(const AcGeMatrix3d& xfm) override;
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;

    AcGePoint3d center() const { return m_center; }
    AcGeVector3d majorAxis() const { return m_major; }
    AcGeVector3d minorAxis() const { return m_minor; }
    double majorRadius() const { return m_majorRadius; }
    double minorRadius() const { return m_minorRadius; }
    AcGeVector3d normal() const { return m_major.crossProduct(m_minor).normal(); }
    double startAng() const { return m_start; }
    double endAng() const { return m_end; }
    AcGePoint3d startPoint() const { return evalPoint(m_start); }
    AcGePoint3d endPoint() const { return evalPoint(m_end); }
    bool isCircular(const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeEllipArc3d& setAngles(double startAngle, double endAngle);

    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_start, m_end); }
    bool setInterval(const AcGeInterval& intrvl) override;
    bool isPeriodic(double& period) const override;
    bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
    void evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const override;
    void getBreakParams(std::vector<double>& breaks) const override;
    int samplesPerSpan() const override { return 4; }

    // The ellipse P(t) = centre + A cos t + B sin t over [start, end] for any two conjugate
    // semi-diameters A and B, put into principal form.
    static AcGeEllipArc3d fromConjugate(const AcGePoint3d& cent, const AcGeVector3d& a,
                                        const AcGeVector3d& b, double startAngle, double endAngle);

private:
    AcGePoint3d m_center;
    AcGeVector3d m_major{1.0, 0.0, 0.0};
    AcGeVector3d m_minor{0.0, 1.0, 0.0};
    double m_majorRadius = 1.0;
    double m_minorRadius = 1.0;
    double m_start = 0.0;
    double m_end = 6.283185307179586476925286766559;
};
