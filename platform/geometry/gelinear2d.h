// Straight 2D curves: the infinite line and the line segment, both P(t) = base + t * vector.
// A segment made from two points runs over [0, 1] from the first to the second point.
#pragma once

#include "geometry/gecurve2d.h"

#include <cmath>

class AcGeLine2d;

class AcGeLinearEnt2d : public AcGeCurve2d {
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLinearEnt2d || AcGeCurve2d::isKindOf(id);
    }

    AcGePoint2d pointOnLine() const { return m_base; }
    // Unit direction; the zero vector for a degenerate line.
    AcGeVector2d direction() const { return m_vec.normal(); }
    void getLine(AcGeLine2d& line) const;
    bool isParallelTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeLinearEnt2d& line,
                           const AcGeTol& tol = AcGeContext::gTol) const;
    // Both lie on one infinite line.
    bool isColinearTo(const AcGeLinearEnt2d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    // The crossing of the two carriers when it lies on both entities; false for parallel lines.
    bool intersectWith(const AcGeLinearEnt2d& line, AcGePoint2d& intPnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;

    double length(double fromParam, double toParam,
                  double /*tol*/ = AcGeContext::gTol.equalPoint()) const override
    {
        return std::fabs(toParam - fromParam) * m_vec.length();
    }
    double paramAtLength(double datumParam, double len, bool posParamDir = true,
                         double tol = AcGeContext::gTol.equalPoint()) const override;
    double paramOf(const AcGePoint2d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override;
    AcGeLinearEnt2d& transformBy(const AcGeMatrix2d& xfm) override;
    void evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const override
    {
        p = pointAt(t);
        if (numDeriv >= 1)
            derivs[0] = m_vec;
        if (numDeriv >= 2)
            derivs[1] = AcGeVector2d(0.0, 0.0);
    }
    int samplesPerSpan() const override { return 2; }

    // The parameter of the foot of the perpendicular from pnt on the infinite carrier.
    double carrierParamOf(const AcGePoint2d& pnt) const
    {
        const double l2 = m_vec.lengthSqrd();
        return l2 > 0.0 ? (pnt - m_base).dotProduct(m_vec) / l2 : 0.0;
    }
    const AcGeVector2d& vector() const { return m_vec; }
    // The point at t without the virtual call: for solvers that already know the curve's class.
    AcGePoint2d pointAt(double t) const { return m_base + m_vec * t; }

protected:
    AcGePoint2d m_base;
    AcGeVector2d m_vec{1.0, 0.0};
};

class AcGeLine2d : public AcGeLinearEnt2d {
public:
    static const AcGeLine2d kXAxis;
    static const AcGeLine2d kYAxis;

    AcGeLine2d() = default;
    AcGeLine2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) { set(pnt, vec); }
    AcGeLine2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) { set(pnt1, pnt2); }
    AcGeLine2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec);
    AcGeLine2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2);

    AcGe::EntityId type() const override { return AcGe::kLine2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLine2d || AcGeLinearEnt2d::isKindOf(id);
    }
    AcGeLine2d* copy() const override { return new AcGeLine2d(*this); }
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(); }
    // An infinite line has no ends to move.
    bool setInterval(const AcGeInterval&) override { return false; }
};

class AcGeLineSeg2d : public AcGeLinearEnt2d {
public:
    AcGeLineSeg2d() { m_vec.set(1.0, 0.0); }
    AcGeLineSeg2d(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2) { set(pnt1, pnt2); }
    // The segment from pnt to pnt + vec.
    AcGeLineSeg2d(const AcGePoint2d& pnt, const AcGeVector2d& vec) { set(pnt, vec); }
    AcGeLineSeg2d& set(const AcGePoint2d& pnt1, const AcGePoint2d& pnt2);
    AcGeLineSeg2d& set(const AcGePoint2d& pnt, const AcGeVector2d& vec);

    AcGe::EntityId type() const override { return AcGe::kLineSeg2d; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kLineSeg2d || AcGeLinearEnt2d::isKindOf(id);
    }
    AcGeLineSeg2d* copy() const override { return new AcGeLineSeg2d(*this); }
    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_lo, m_hi); }
    bool setInterval(const AcGeInterval& intrvl) override;

    AcGePoint2d startPoint() const { return evalPoint(m_lo); }
    AcGePoint2d endPoint() const { return evalPoint(m_hi); }
    AcGePoint2d midPoint() const { return evalPoint(0.5 * (m_lo + m_hi)); }
    using AcGeLinearEnt2d::length;
    double length() const { return startPoint().distanceTo(endPoint()); }
    AcGePoint2d closestPointTo(const AcGePoint2d& pnt,
                               const AcGeTol& tol = AcGeContext::gTol) const override;
    using AcGeCurve2d::closestPointTo;

private:
    double m_lo = 0.0, m_hi = 1.0;
};
