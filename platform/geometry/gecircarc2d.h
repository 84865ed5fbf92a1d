// Circular arc in the plane. The parameter is the angle from the reference vector, measured
// counter-clockwise (clockwise for a clockwise arc), over [startAng, endAng]; the bounds may lie
// outside [0, 2pi) after setInterval, and endAng - startAng never exceeds 2pi.
#pragma once

#include "geometry/gecurve2d.h"

class AcGeCircArc2d : public AcGeCurve2d {
public:
    // The unit circle about the origin.
    AcGeCircArc2d();
    // The full circle.
    AcGeCircArc2d(const AcGePoint2d& cent, double radius);
    AcGeCircArc2d(const AcGePoint2d& cent, double radius, double startAng, double endAng,
                  const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
    // From the start point through a point to the end point; clockwise when the three turn so.
    AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& point,
                  const AcGePoint2d& endPoint);
    // From start to end. With bulgeFlag false, bulge is tan(included angle / 4) as in polylines;
    // with bulgeFlag true it is the arc's distance from the chord at its middle. Positive values
    // give a counter-clockwise arc, negative a clockwise one.
    AcGeCircArc2d(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                  bool bulgeFlag = true);

    AcGeCircArc2d& set(const AcGePoint2d& cent, double radius);
    AcGeCircArc2d& set(const AcGePoint2d& cent, double radius, double startAng, double endAng,
                       const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false);
    // Three collinear or coincident points give a zero-radius arc at the start point.
    AcGeCircArc2d& set(const AcGePoint2d& startPoint, const AcGePoint2d& point,
                       const AcGePoint2d& endPoint);
    AcGeCircArc2d& set(const AcGePoint2d& startPoint, const AcGePoint2d& endPoint, double bulge,
                       bool bulgeFlag = true);

    AcGe::EntityId type() const override { return AcGe::kCircArc2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kCircArc2d || AcGeCurve2d::isKindOf(id);
    }
    AcGeCircArc2d* copy() const override { return new AcGeCircArc2d(*this); }
    AcGeCircArc2d& transformBy(const AcGeMatrix2d& xfm) override;

    AcGePoint2d center() const { return m_center; }
    double radius() const { return m_radius; }
    double startAng() const { return m_start; }
    double endAng() const { return m_end; }
    bool isClockWise() const { return m_clockwise; }
    AcGeVector2d refVec() const { return m_ref; }
    AcGePoint2d startPoint() const { return evalPoint(m_start); }
    AcGePoint2d endPoint() const { return evalPoint(m_end); }
    AcGeCircArc2d& setCenter(const AcGePoint2d& cent)
    {
        m_center = cent;
        return *this;
    }
    AcGeCircArc2d& setRadius(double radius)
    {
        m_radius = radius;
        return *this;
    }
    AcGeCircArc2d& setAngles(double startAng, double endAng);
    AcGeCircArc2d& setRefVec(const AcGeVector2d& vec);
    // The same points, traversed the other way round.
    AcGeCircArc2d& setToComplement();
    // Strictly inside the circle.
    bool isInside(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isFullCircle() const;

    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_start, m_end); }
    bool setInterval(const AcGeInterval& intrvl) override;
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramAtLength(double datumParam, double len, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isPeriodic(double& period) const override;
    void evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const override;
    int samplesPerSpan() const override { return 4; }

    // The angle parameter of a direction from the centre, in [0, 2pi).
    double angleOfDirection(const AcGeVector2d& dir) const;

private:
    AcGeVector2d perp() const { return m_clockwise ? -m_ref.perpVector() : m_ref.perpVector(); }

    AcGePoint2d m_center;
    double m_radius = 1.0;
    AcGeVector2d m_ref{1.0, 0.0};
    bool m_clockwise = false;
    double m_start = 0.0;
    double m_end = 6.283185307179586476925286766559;
};
