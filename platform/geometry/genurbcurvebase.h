// NURBS curve of either dimension, rational or not, open or periodic, over its knot domain
// [knot(degree), knot(numControlPoints)]. AcGeNurbCurve2d and AcGeNurbCurve3d are this template
// with their own dimension; Self is the curve class itself, which adds what needs its own
// return type (copy, transformBy).
#pragma once

#include "geometry/gedimension.h"
#include "geometry/geknotvector.h"
#include "geometry/genurbscore.h"

template <class Self, class D>
class AcGeNurbCurveBase : public D::SplineEnt {
public:
    typedef typename D::Point Point;
    typedef typename D::Vector Vector;
    typedef typename D::PointArray PointArray;

    AcGeNurbCurveBase();
    // A periodic curve may be given in closed form (one knot more than control points) or with
    // its first degree control points already repeated at the end.
    AcGeNurbCurveBase(int degree, const AcGeKnotVector& knots, const PointArray& controlPoints,
                      bool isPeriodic = false);
    AcGeNurbCurveBase(int degree, const AcGeKnotVector& knots, const PointArray& controlPoints,
                      const AcGeDoubleArray& weights, bool isPeriodic = false);
    explicit AcGeNurbCurveBase(const typename D::LineSeg& line);

    Self& set(int degree, const AcGeKnotVector& knots, const PointArray& controlPoints,
              const AcGeDoubleArray& weights, bool isPeriodic = false);

    AcGe::EntityId type() const override { return D::kNurbCurveId; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == D::kNurbCurveId || D::SplineEnt::isKindOf(id);
    }

    // The data as stored: a periodic curve's control points come with the first degree ones
    // repeated at the end, and knots to match.
    void getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                           PointArray& controlPoints, AcGeDoubleArray& weights) const;
    int degree() const { return m_core.degree; }
    int order() const { return m_core.degree + 1; }
    bool isRational() const { return m_core.isRational(); }
    bool isValid() const { return m_core.isValid(); }
    int numControlPoints() const { return m_core.numCtrl(); }
    Point controlPointAt(int i) const;
    Self& setControlPointAt(int i, const Point& pnt);
    int numWeights() const { return static_cast<int>(m_core.weights.size()); }
    double weightAt(int i) const;
    Self& setWeightAt(int i, double weight);
    int numKnots() const { return static_cast<int>(m_core.knots.size()); }
    double knotAt(int i) const { return m_core.knots[static_cast<size_t>(i)]; }
    AcGeKnotVector knots() const;
    double startParam() const { return m_core.lo(); }
    double endParam() const { return m_core.hi(); }
    Point startPoint() const { return this->evalPoint(startParam()); }
    Point endPoint() const { return this->evalPoint(endParam()); }

    // Closes an open curve with a straight span from its end back to its start; a curve that is
    // closed within the tolerance is left as it is.
    Self& makeClosed(const AcGeTol& tol = AcGeContext::gTol);
    Self& hardTrimByParams(double newStartParam, double newEndParam);
    Self& insertKnot(double newKnot);

    void getInterval(AcGeInterval& intrvl) const override { intrvl.set(m_core.lo(), m_core.hi()); }
    // Trims the curve to a range inside its knot domain.
    bool setInterval(const AcGeInterval& intrvl) override;
    bool isPeriodic(double& period) const override;
    void evaluate(double t, int numDeriv, Point& p, Vector* derivs) const override;
    void getBreakParams(std::vector<double>& breaks) const override { m_core.breakParams(breaks); }
    int samplesPerSpan() const override { return 4; }
    void getSplitCurves(double param, typename D::Curve*& piece1,
                        typename D::Curve*& piece2) const override;

protected:
    // Replaces every control point p by map(p): exact for affine maps.
    template <class Map>
    void mapControlPoints(Map map)
    {
        m_core.mapControlPoints([&](double* c) {
            gedim_detail::toFlat<D>(map(gedim_detail::fromFlat<D, Point>(c)), c);
        });
    }

private:
    Self& asSelf() { return static_cast<Self&>(*this); }

    genurbs_detail::NurbsCore m_core;
};
