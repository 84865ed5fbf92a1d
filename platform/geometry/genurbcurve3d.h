// NURBS curve in space, rational or not, open or periodic, over its knot domain
// [knot(degree), knot(numControlPoints)].
#pragma once

#include "geometry/gecurve3d.h"
#include "geometry/geknotvector.h"
#include "geometry/genurbscore.h"

class AcGeLineSeg3d;

class AcGeSplineEnt3d : public AcGeCurve3d {
public:
    bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kSplineEnt3d || AcGeCurve3d::isKindOf(id); }
};

class AcGeNurbCurve3d : public AcGeSplineEnt3d {
public:
    AcGeNurbCurve3d();
    // A periodic curve may be given in closed form (one knot more than control points) or with
    // its first degree control points already repeated at the end.
    AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                    bool isPeriodic = false);
    AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                    const AcGeDoubleArray& weights, bool isPeriodic = false);
    explicit AcGeNurbCurve3d(const AcGeLineSeg3d& line);

    AcGeNurbCurve3d& set(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                         const AcGeDoubleArray& weights, bool isPeriodic = false);

    AcGe::EntityId type() const override { return AcGe::kNurbCurve3d; }
    bool isKindOf(AcGe::EntityId id) const override { return id == AcGe::kNurbCurve3d || AcGeSplineEnt3d::isKindOf(id); }
    AcGeNurbCurve3d* copy() const override { return new AcGeNurbCurve3d(*this); }
    AcGeNurbCurve3d& transformBy(const AcGeMatrix3d& xfm) override;
    AcGeEntity3d* orthoProject(const AcGePlane& projectionPlane, const AcGeTol& tol = AcGeContext::gTol) const override;

    // The data as stored: a periodic curve's control points come with the first degree ones
    // repeated at the end, and knots to match.
    void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                           AcGePoint3dArray& controlPoints, AcGeDoubleArray& weights) const;
    int degree() const { return m_core.degree; }
    int order() const { return m_core.degree + 1; }
    bool isRational() const { return m_core.isRational(); }
    bool isValid() const { return m_core.isValid(); }
    int numControlPoints() const { return m_core.numCtrl(); }
    AcGePoint3d controlPointAt(int i) const;
    AcGeNurbCurve3d& setControlPointAt(int i, const AcGePoint3d& pnt);
    int numWeights() const { return static_cast<int>(m_core.weights.size()); }
    double weightAt(int i) const;
    AcGeNurbCurve3d& setWeightAt(int i, double weight);
    int numKnots() const { return static_cast<int>(m_core.knots.size()); }
    double knotAt(int i) const { return m_core.knots[static_cast<size_t>(i)]; }
    AcGeKnotVector knots() const;
    double startParam() const { return m_core.lo(); }
    double endParam() const { return m_core.hi(); }
    AcGePoint3d startPoint() const { return evalPoint(startParam()); }
    AcGePoint3d endPoint() const { return evalPoint(endParam()); }

    // Closes an open curve with a straight span from its end back to its start; a curve that is
    // closed within the tolerance is left as it is.
    AcGeNurbCurve3d& makeClosed(const AcGeTol& tol = AcGeContext::gTol);
    AcGeNurbCurve3d& hardTrimByParams(double newStartParam, double newEndParam);
    AcGeNurbCurve3d& insertKnot(double newKnot);

    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_core.lo(), m_core.hi()); }
    // Trims the curve to a range inside its knot domain.
    bool setInterval(const AcGeInterval& intrvl) override;
    bool isPeriodic(double& period) const override;
    void evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const override;
    void getBreakParams(std::vector<double>& breaks) const override { m_core.breakParams(breaks); }
    int samplesPerSpan() const override { return 4; }
    void getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const override;

private:
    genurbs_detail::NurbsCore m_core;
};
