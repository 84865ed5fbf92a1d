// The members of AcGeNurbCurveBase, instantiated once per dimension by the curve's own source.
#pragma once

#include "geometry/genurbcurvebase.h"

#include <memory>

// Sets the dimension but no data, so the curve stays invalid and evaluates to NaN until set()
// fills it.
template <class Self, class D>
AcGeNurbCurveBase<Self, D>::AcGeNurbCurveBase()
{
    m_core.dim = D::kDim;
}

template <class Self, class D>
AcGeNurbCurveBase<Self, D>::AcGeNurbCurveBase(int degree, const AcGeKnotVector& knots,
                                              const PointArray& controlPoints, bool isPeriodic)
{
    set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
}

template <class Self, class D>
AcGeNurbCurveBase<Self, D>::AcGeNurbCurveBase(int degree, const AcGeKnotVector& knots,
                                              const PointArray& controlPoints,
                                              const AcGeDoubleArray& weights, bool isPeriodic)
{
    set(degree, knots, controlPoints, weights, isPeriodic);
}

// Builds a degree 1 curve with doubled end knots, so it starts and ends on the segment's end
// points and keeps its parameter range: an interval of [0, 5] gives the knots 0, 0, 5, 5.
template <class Self, class D>
AcGeNurbCurveBase<Self, D>::AcGeNurbCurveBase(const typename D::LineSeg& line)
{
    AcGeInterval i;
    line.getInterval(i);
    const double k[4] = {i.lowerBound(), i.lowerBound(), i.upperBound(), i.upperBound()};
    PointArray pts;
    pts.append(line.startPoint());
    pts.append(line.endPoint());
    set(1, AcGeKnotVector(4, k), pts, AcGeDoubleArray(), false);
}

// Bad data is not rejected here: it is stored, and isValid() then reports false.
template <class Self, class D>
Self& AcGeNurbCurveBase<Self, D>::set(int degree, const AcGeKnotVector& knots,
                                      const PointArray& controlPoints,
                                      const AcGeDoubleArray& weights, bool isPeriodic)
{
    // Start from a fresh core so that no weights or flags of the previous curve survive.
    m_core = genurbs_detail::NurbsCore();
    m_core.dim = D::kDim;
    m_core.degree = degree;
    m_core.periodic = isPeriodic;
    for (int i = 0; i < knots.length(); ++i)
        m_core.knots.push_back(knots[i]);
    m_core.cps.resize(static_cast<size_t>(D::kDim) * static_cast<size_t>(controlPoints.length()));
    for (int i = 0; i < controlPoints.length(); ++i)
        gedim_detail::toFlat<D>(controlPoints[i], &m_core.cps[static_cast<size_t>(D::kDim * i)]);
    // Weights given are kept, even all equal to one: the curve reports itself rational as it
    // was made.
    m_core.weights.assign(weights.begin(), weights.end());
    // The closed form has to be expanded before the validity check, which expects degree + 1 more
    // knots than control points. The refresh is still needed because unwrapPeriodic() returns
    // early for other input.
    m_core.unwrapPeriodic();
    m_core.refresh();
    return asSelf();
}

template <class Self, class D>
void AcGeNurbCurveBase<Self, D>::getDefinitionData(int& degree, bool& rational, bool& periodic,
                                                   AcGeKnotVector& knots, PointArray& controlPoints,
                                                   AcGeDoubleArray& weights) const
{
    degree = m_core.degree;
    rational = m_core.isRational();
    periodic = m_core.periodic;
    knots = this->knots();
    controlPoints.removeAll();
    for (int i = 0; i < m_core.numCtrl(); ++i)
        controlPoints.append(controlPointAt(i));
    weights.removeAll();
    for (double w : m_core.weights)
        weights.append(w);
}

template <class Self, class D>
typename D::Point AcGeNurbCurveBase<Self, D>::controlPointAt(int i) const
{
    return gedim_detail::fromFlat<D, Point>(&m_core.cps[static_cast<size_t>(D::kDim * i)]);
}

// The index is not checked and must lie in 0 to numControlPoints() - 1. Validity is recomputed
// because a coordinate that is not finite makes the curve invalid.
template <class Self, class D>
Self& AcGeNurbCurveBase<Self, D>::setControlPointAt(int i, const Point& pnt)
{
    gedim_detail::toFlat<D>(pnt, &m_core.cps[static_cast<size_t>(D::kDim * i)]);
    m_core.refresh();
    return asSelf();
}

template <class Self, class D>
double AcGeNurbCurveBase<Self, D>::weightAt(int i) const
{
    return m_core.weights.empty() ? 1.0 : m_core.weights[static_cast<size_t>(i)];
}

// The first weight set on a non-rational curve makes it rational: the others are filled with 1,
// which leaves the shape as it was before the new value goes in. A weight of zero or less makes
// the curve invalid.
template <class Self, class D>
Self& AcGeNurbCurveBase<Self, D>::setWeightAt(int i, double weight)
{
    if (m_core.weights.empty())
        m_core.weights.assign(static_cast<size_t>(m_core.numCtrl()), 1.0);
    m_core.weights[static_cast<size_t>(i)] = weight;
    m_core.refresh();
    return asSelf();
}

template <class Self, class D>
AcGeKnotVector AcGeNurbCurveBase<Self, D>::knots() const
{
    AcGeDoubleArray k;
    for (double v : m_core.knots)
        k.append(v);
    return AcGeKnotVector(k);
}

template <class Self, class D>
Self& AcGeNurbCurveBase<Self, D>::makeClosed(const AcGeTol& tol)
{
    m_core.makeClosed(tol.equalPoint());
    return asSelf();
}

// The result of trim() is dropped, so a refused range leaves the curve unchanged without notice;
// setInterval() reports it.
template <class Self, class D>
Self& AcGeNurbCurveBase<Self, D>::hardTrimByParams(double newStartParam, double newEndParam)
{
    m_core.trim(newStartParam, newEndParam);
    return asSelf();
}

// Knots at or beyond the ends of the domain are ignored, as is the call on an invalid curve,
// because the core indexes its arrays without checking.
template <class Self, class D>
Self& AcGeNurbCurveBase<Self, D>::insertKnot(double newKnot)
{
    if (m_core.isValid() && newKnot > m_core.lo() && newKnot < m_core.hi())
        m_core.insertKnot(newKnot, 1);
    return asSelf();
}

template <class Self, class D>
bool AcGeNurbCurveBase<Self, D>::setInterval(const AcGeInterval& intrvl)
{
    if (!intrvl.isBounded())
        return false;
    // Asking for the present domain succeeds without touching the data, so a periodic curve stays
    // periodic.
    if (intrvl.lowerBound() == m_core.lo() && intrvl.upperBound() == m_core.hi())
        return true;
    return m_core.trim(intrvl.lowerBound(), intrvl.upperBound());
}

// The period is written even when the answer is false; it is then just the length of the domain.
template <class Self, class D>
bool AcGeNurbCurveBase<Self, D>::isPeriodic(double& period) const
{
    period = m_core.hi() - m_core.lo();
    return m_core.periodic;
}

// derivs needs room for min(numDeriv, 2) vectors and is not touched when numDeriv is 0.
template <class Self, class D>
void AcGeNurbCurveBase<Self, D>::evaluate(double t, int numDeriv, Point& p, Vector* derivs) const
{
    // Room for the point and two derivatives, the most the core writes.
    double out[3 * D::kDim];
    m_core.evaluate(t, numDeriv, out);
    p = gedim_detail::fromFlat<D, Point>(out);
    for (int k = 1; k <= numDeriv && k <= 2; ++k)
        derivs[k - 1] = gedim_detail::fromFlat<D, Vector>(out + D::kDim * k);
}

// An invalid curve gives two null pieces. Otherwise splitWith() gets the domain, this curve and a
// callback that does the actual cut.
template <class Self, class D>
void AcGeNurbCurveBase<Self, D>::getSplitCurves(double param, typename D::Curve*& piece1,
                                                typename D::Curve*& piece2) const
{
    if (!m_core.isValid()) {
        piece1 = piece2 = nullptr;
        return;
    }
    this->splitWith(param, m_core.lo(), m_core.hi(), *this, piece1, piece2,
                    [&](typename D::Curve*& first, typename D::Curve*& second) {
                        // The halves are released to the caller only once the split has succeeded;
                        // on failure the smart pointers delete both.
                        std::unique_ptr<Self> a(new Self());
                        std::unique_ptr<Self> b(new Self());
                        if (m_core.split(param, a->m_core, b->m_core)) {
                            first = a.release();
                            second = b.release();
                        }
                    });
}
