// Elliptical arc in the plane: P(t) = centre + a cos(t) majorAxis + b sin(t) minorAxis, t the
// eccentric anomaly over [startAng, endAng]. The minor axis may point either way from the major
// axis: the arc runs counter-clockwise when it lies counter-clockwise of the major axis.
#pragma once

#include "geometry/gecurve2d.h"

class AcGeCircArc2d;

class AcGeEllipArc2d : public AcGeCurve2d {
public:
    AcGeEllipArc2d();
    explicit AcGeEllipArc2d(const AcGeCircArc2d& arc);
    AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                   const AcGeVector2d& minorAxis, double majorRadius, double minorRadius);
    AcGeEllipArc2d(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                   const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                   double startAngle, double endAngle);

    AcGeEllipArc2d& set(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                        const AcGeVector2d& minorAxis, double majorRadius, double minorRadius);
    // The axis vectors are normalised; the angles follow the rules of the circular arc.
    AcGeEllipArc2d& set(const AcGePoint2d& cent, const AcGeVector2d& majorAxis,
                        const AcGeVector2d& minorAxis, double majorRadius, double minorRadius,
                        double startAngle, double endAngle);
    AcGeEllipArc2d& set(const AcGeCircArc2d& arc);

    AcGe::EntityId type() const override { return AcGe::kEllipArc2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kEllipArc2d || AcGeCurve2d::isKindOf(id);
    }
    AcGeEllipArc2d* copy() const override { return new AcGeEllipArc2d(*this); }
    // Any affine map: the axes are recomputed and the interval shifted so that every point keeps
    // its place on the curve.
    AcGeEllipArc2d& transformBy(const AcGeMatrix2d& xfm) override;

    AcGePoint2d center() const { return m_center; }
    double majorRadius() const { return m_majorRadius; }
    double minorRadius() const { return m_minorRadius; }
    AcGeVector2d majorAxis() const { return m_major; }
    AcGeVector2d minorAxis() const { return m_minor; }
    double startAng() const { return m_start; }
    double endAng() const { return m_end; }
    AcGePoint2d startPoint() const { return evalPoint(m_start); }
    AcGePoint2d endPoint() const { return evalPoint(m_end); }
    bool isClockWise() const { return m_major.crossProduct(m_minor) < 0.0; }
    bool isCircular(const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeEllipArc2d& setCenter(const AcGePoint2d& cent)
    {
        m_center = cent;
        return *this;
    }
    AcGeEllipArc2d& setMajorRadius(double r)
    {
        m_majorRadius = r;
        return *this;
    }
    AcGeEllipArc2d& setMinorRadius(double r)
    {
        m_minorRadius = r;
        return *this;
    }
    AcGeEllipArc2d& setAxes(const AcGeVector2d& majorAxis, const AcGeVector2d& minorAxis);
    AcGeEllipArc2d& setAngles(double startAngle, double endAngle);

    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_start, m_end); }
    bool setInterval(const AcGeInterval& intrvl) override;
    bool isPeriodic(double& period) const override;
    void evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const override;
    // Quarter turns keep every span smooth and nearly uniform for the quadrature.
    void getBreakParams(std::vector<double>& breaks) const override;
    int samplesPerSpan() const override { return 4; }

private:
    AcGePoint2d m_center;
    AcGeVector2d m_major{1.0, 0.0};
    AcGeVector2d m_minor{0.0, 1.0};
    double m_majorRadius = 1.0;
    double m_minorRadius = 1.0;
    double m_start = 0.0;
    double m_end = 6.283185307179586476925286766559;
};
