// NURBS curve in the plane, rational or not, open or periodic, over its knot domain
// [knot(degree), knot(numControlPoints)].
#pragma once

#include "geometry/gecurve2d.h"
#include "geometry/geknotvector.h"
#include "geometry/genurbscore.h"

class AcGeLineSeg2d;

class AcGeSplineEnt2d : public AcGeCurve2d {
public:
    bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kSplineEnt2d || AcGeCurve2d::isKindOf(id); }
};

class AcGeNurbCurve2d : public AcGeSplineEnt2d {
public:
    AcGeNurbCurve2d();
    // A periodic curve may be given in closed form (one knot more than control points) or with
    // its first degree control points already repeated at the end.
    AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                    bool isPeriodic = false);
    AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                    const AcGeDoubleArray& weights, bool isPeriodic = false);
    explicit AcGeNurbCurve2d(const AcGeLineSeg2d& line);

    AcGeNurbCurve2d& set(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                         const AcGeDoubleArray& weights, bool isPeriodic = false);

    AcGe::EntityId type() const override { return AcGe::kNurbCurve2d; }
    bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kNurbCurve2d || AcGeSplineEnt2d::isKindOf(id); }
    AcGeNurbCurve2d* copy() const override { return new AcGeNurbCurve2d(*this); }
    AcGeNurbCurve2d& transformBy(const AcGeMatrix2d& xfm) override;

    // The data as stored: a periodic curve's control points come with the first degree ones
    // repeated at the end, and knots to match.
    void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                           AcGePoint2dArray& controlPoints, AcGeDoubleArray& weights) const;
    int degree() const { return m_core.degree; }
    int order() const { return m_core.degree + 1; }
    bool isRational() const { return m_core.isRational(); }
    bool isValid() const { return m_core.isValid(); }
    int numControlPoints() const { return m_core.numCtrl(); }
    AcGePoint2d controlPointAt(int i) const;
    AcGeNurbCurve2d& setControlPointAt(int i, const AcGePoint2d& pnt);
    int numWeights() const { return static_cast<int>(m_core.weights.size()); }
    double weightAt(int i) const;
    AcGeNurbCurve2d& setWeightAt(int i, double weight);
    int numKnots() const { return static_cast<int>(m_core.knots.size()); }
    double knotAt(int i) const { return m_core.knots[static_cast<size_t>(i)]; }
    AcGeKnotVector knots() const;
    double startParam() const { return m_core.lo(); }
    double endParam() const { return m_core.hi(); }
    AcGePoint2d startPoint() const { return evalPoint(startParam()); }
    AcGePoint2d endPoint() const { return evalPoint(endParam()); }

    // Closes an open curve with a straight span from its end back to its start; a curve that is
    // closed within the tolerance is left as it is.
    AcGeNurbCurve2d& makeClosed(const AcGeTol& tol = AcGeContext::gTol);
    AcGeNurbCurve2d& hardTrimByParams(double newStartParam, double newEndParam);
    AcGeNurbCurve2d& insertKnot(double newKnot);

    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_core.lo(), m_core.hi()); }
    // Trims the curve to a range inside its knot domain.
    bool setInterval(const AcGeInterval& intrvl) override;
    bool isPeriodic(double& period) const override;
    void evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const override;
    void getBreakParams(std::vector<double>& breaks) const override { m_core.breakParams(breaks); }
    int samplesPerSpan() const override { return 4; }
    void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const override;

private:
    genurbs_detail::NurbsCore m_core;
};
