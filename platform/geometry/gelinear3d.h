// Straight 3D curves: the infinite line and the segment, P(t) = base + t * vector; a segment
// made from two points runs over [0, 1].
#pragma once

#include "geometry/gecurve3d.h"

// Common base of line and segment, holding the carrier P(t) and the operations that need only it.
// What differs between the two is the range reported by getInterval, so shared code such as
// paramOf adapts without knowing the class.
class AcGeLinearEnt3d : public AcGeCurve3d {
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        // Each level checks its own code and passes the rest up, so a segment answers true for the
        // linear and curve codes too.
        return id == AcGe::kLinearEnt3d || AcGeCurve3d::isKindOf(id);
    }

    AcGePoint3d pointOnLine() const { return m_base; }
    AcGeVector3d direction() const { return m_vec.normal(); }
    // Unlike direction(), keeps the length, which is the scale between parameter and distance.
    const AcGeVector3d& vector() const { return m_vec; }
    bool isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeLinearEnt3d& line,
                           const AcGeTol& tol = AcGeContext::gTol) const;
    bool isColinearTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    // The meeting point of two coplanar, non-parallel entities when it lies on both.
    bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& intPnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    // Ignores a segment's ends and may return a value outside its range; paramOf is the clamped
    // form.
    double carrierParamOf(const AcGePoint3d& pnt) const;

    // The order of the two parameters does not matter, and neither is clamped to the entity's
    // range.
    double length(double fromParam, double toParam,
                  double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramAtLength(double datumParam, double len, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramOf(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeLinearEnt3d& transformBy(const AcGeMatrix3d& xfm) override;
    // Returns a new object owned by the caller, or null when the entity is perpendicular to the
    // plane within the tolerance.
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
    void evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const override;
    int samplesPerSpan() const override { return 2; }

protected:
    // The point at t = 0. On a segment whose interval was changed, it need not be an end or even
    // lie on the segment.
    AcGePoint3d m_base;
    AcGeVector3d m_vec{1.0, 0.0, 0.0};
};

// The unbounded form: it adds no data to the base class, just an open range.
class AcGeLine3d : public AcGeLinearEnt3d {
public:
    AcGeLine3d() = default;
    AcGeLine3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) { set(pnt, vec); }
    AcGeLine3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) { set(pnt1, pnt2); }
    AcGeLine3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec)
    {
        m_base = pnt;
        m_vec = vec;
        return *this;
    }
    AcGeLine3d& set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2)
    {
        // Puts t = 0 at pnt1 and t = 1 at pnt2, so the vector's length is their distance.
        return set(pnt1, pnt2 - pnt1);
    }

    AcGe::EntityId type() const override { return AcGe::kLine3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLine3d || AcGeLinearEnt3d::isKindOf(id);
    }
    AcGeLine3d* copy() const override { return new AcGeLine3d(*this); }
    // Leaves both sides open, so paramOf clamps nothing.
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(); }
    // Refuses every interval, even an unbounded one, and changes nothing.
    bool setInterval(const AcGeInterval&) override { return false; }
};

// A carrier cut to [m_lo, m_hi]. Both set() forms return the range to [0, 1], and setInterval
// moves the ends without touching base or vector.
class AcGeLineSeg3d : public AcGeLinearEnt3d {
public:
    AcGeLineSeg3d() = default;
    AcGeLineSeg3d(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2) { set(pnt1, pnt2); }
    AcGeLineSeg3d(const AcGePoint3d& pnt, const AcGeVector3d& vec) { set(pnt, vec); }
    AcGeLineSeg3d& set(const AcGePoint3d& pnt1, const AcGePoint3d& pnt2)
    {
        return set(pnt1, pnt2 - pnt1);
    }
    AcGeLineSeg3d& set(const AcGePoint3d& pnt, const AcGeVector3d& vec)
    {
        m_base = pnt;
        m_vec = vec;
        // Without this reset, a range left by setInterval would cut the new segment short or
        // stretch it.
        m_lo = 0.0;
        m_hi = 1.0;
        return *this;
    }

    AcGe::EntityId type() const override { return AcGe::kLineSeg3d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLineSeg3d || AcGeLinearEnt3d::isKindOf(id);
    }
    AcGeLineSeg3d* copy() const override { return new AcGeLineSeg3d(*this); }
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_lo, m_hi); }
    // Accepts only an interval bounded on both sides; otherwise returns false and keeps the old
    // range.
    bool setInterval(const AcGeInterval& intrvl) override;

    // Evaluated at m_lo rather than read from the base point, because the two part once the
    // interval changes.
    AcGePoint3d startPoint() const { return evalPoint(m_lo); }
    AcGePoint3d endPoint() const { return evalPoint(m_hi); }
    // Halfway in t is halfway in distance since the speed is constant: over [0.5, 1] it is the
    // point at 0.75.
    AcGePoint3d midPoint() const { return evalPoint(0.5 * (m_lo + m_hi)); }
    using AcGeLinearEnt3d::length;
    // Declaring this overload would hide the two-parameter one, which the using line above keeps
    // callable.
    double length() const { return startPoint().distanceTo(endPoint()); }

private:
    // Parameters and not distances, so transformBy can leave them as they are while the vector
    // takes up the scaling.
    double m_lo = 0.0, m_hi = 1.0;
};
