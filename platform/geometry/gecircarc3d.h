// Circular arc in space: P(t) = centre + r (cos t refVec + sin t (normal x refVec)), the angle
// measured counter-clockwise about the normal over [startAng, endAng].
#pragma once

#include "geometry/gecurve3d.h"

// Holds a circular arc in space as a centre, a normal, an in-plane reference vector, a radius and
// an angle range. Arcs built from points or from axes end up in this one form, and the curve
// queries read it directly. There is no clockwise flag: the opposite sense is expressed by turning
// the normal over. The setters for centre and radius replace one value and leave the rest, while
// axes and angles go through functions that normalise them.
class AcGeCircArc3d : public AcGeCurve3d {
public:
    // The member initialisers give a full circle of radius 1 with the Z axis as normal and the
    // angle measured from the X axis.
    AcGeCircArc3d() = default;
    AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius);
    AcGeCircArc3d(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec,
                  double radius, double startAngle = 0.0,
                  double endAngle = 6.283185307179586476925286766559);
    AcGeCircArc3d(const AcGePoint3d& startPoint, const AcGePoint3d& pnt,
                  const AcGePoint3d& endPoint);

    AcGeCircArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& nrm, double radius);
    // refVec is made perpendicular to the normal.
    AcGeCircArc3d& set(const AcGePoint3d& cent, const AcGeVector3d& nrm, const AcGeVector3d& refVec,
                       double radius, double startAngle, double endAngle);
    // Collinear points give a zero-radius arc at the start point.
    AcGeCircArc3d& set(const AcGePoint3d& startPoint, const AcGePoint3d& pnt,
                       const AcGePoint3d& endPoint);

    AcGe::EntityId type() const override { return AcGe::kCircArc3d; }
    // Answers true for this class's own id and for whatever the base class accepts.
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kCircArc3d || AcGeCurve3d::isKindOf(id);
    }
    // The caller owns the new object.
    AcGeCircArc3d* copy() const override { return new AcGeCircArc3d(*this); }
    // Keeps a circle a circle under rotations, translations, uniform scalings and mirrorings; a
    // mirrored arc keeps its points, its normal turning over.
    AcGeCircArc3d& transformBy(const AcGeMatrix3d& xfm) override;
    // Returns a new object that the caller owns: a circular arc if the projection is still
    // circular, otherwise an elliptical one. The result is null when the circle is seen edge-on
    // and collapses to a line.
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;

    AcGePoint3d center() const { return m_center; }
    AcGeVector3d normal() const { return m_normal; }
    AcGeVector3d refVec() const { return m_ref; }
    double radius() const { return m_radius; }
    double startAng() const { return m_start; }
    double endAng() const { return m_end; }
    AcGePoint3d startPoint() const { return evalPoint(m_start); }
    AcGePoint3d endPoint() const { return evalPoint(m_end); }
    AcGeCircArc3d& setCenter(const AcGePoint3d& cent)
    {
        m_center = cent;
        return *this;
    }
    // The radius is stored as given, without a check; angles stay the same, so the arc's length
    // changes in proportion.
    AcGeCircArc3d& setRadius(double r)
    {
        m_radius = r;
        return *this;
    }
    // Changes the plane and the zero direction together, so the stored angles then refer to the
    // new axes.
    AcGeCircArc3d& setAxes(const AcGeVector3d& nrm, const AcGeVector3d& refVec);
    AcGeCircArc3d& setAngles(double startAngle, double endAngle);
    bool isFullCircle() const;

    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_start, m_end); }
    // Returns false and changes nothing for an unbounded interval or one longer than a full turn.
    bool setInterval(const AcGeInterval& intrvl) override;
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramAtLength(double datumParam, double len, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    bool isPeriodic(double& period) const override;
    bool isPlanar(AcGePlane& plane, const AcGeTol& tol = AcGeContext::gTol) const override;
    void evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const override;
    int samplesPerSpan() const override { return 4; }

private:
    AcGePoint3d m_center;
    // m_normal and m_ref must stay unit length and perpendicular, since their cross product serves
    // as the second axis without being normalised.
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    AcGeVector3d m_ref{1.0, 0.0, 0.0};
    double m_radius = 1.0;
    // setAngles keeps m_end between m_start and one full turn beyond it. Neither bound has to lie
    // in [0, 2pi).
    double m_start = 0.0;
    double m_end = 6.283185307179586476925286766559;
};
