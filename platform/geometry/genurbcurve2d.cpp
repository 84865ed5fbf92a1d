#include "geometry/genurbcurve2d.h"

#include "geometry/gelinear2d.h"
#include "geometry/gematrix.h"

AcGeNurbCurve2d::AcGeNurbCurve2d()
{
    m_core.dim = 2;
}

AcGeNurbCurve2d::AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                                 bool isPeriodic)
{
    set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
}

AcGeNurbCurve2d::AcGeNurbCurve2d(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                                 const AcGeDoubleArray& weights, bool isPeriodic)
{
    set(degree, knots, controlPoints, weights, isPeriodic);
}

AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGeLineSeg2d& line)
{
    AcGeInterval i;
    line.getInterval(i);
    const double k[4] = {i.lowerBound(), i.lowerBound(), i.upperBound(), i.upperBound()};
    AcGePoint2dArray pts;
    pts.append(line.startPoint());
    pts.append(line.endPoint());
    set(1, AcGeKnotVector(4, k), pts, AcGeDoubleArray(), false);
}

AcGeNurbCurve2d& AcGeNurbCurve2d::set(int degree, const AcGeKnotVector& knots, const AcGePoint2dArray& controlPoints,
                                      const AcGeDoubleArray& weights, bool isPeriodic)
{
    m_core = genurbs_detail::NurbsCore();
    m_core.dim = 2;
    m_core.degree = degree;
    m_core.periodic = isPeriodic;
    for (int i = 0; i < knots.length(); ++i)
        m_core.knots.push_back(knots[i]);
    for (const AcGePoint2d& p : controlPoints) {
        m_core.cps.push_back(p.x);
        m_core.cps.push_back(p.y);
    }
    // Weights given are kept, even all equal to one: the curve reports itself rational as it
    // was made.
    m_core.weights.assign(weights.begin(), weights.end());
    m_core.unwrapPeriodic();
    m_core.refresh();
    return *this;
}

AcGeNurbCurve2d& AcGeNurbCurve2d::transformBy(const AcGeMatrix2d& xfm)
{
    m_core.mapControlPoints([&](double* c) {
        AcGePoint2d p(c[0], c[1]);
        p.transformBy(xfm);
        c[0] = p.x;
        c[1] = p.y;
    });
    return *this;
}

void AcGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                                        AcGePoint2dArray& controlPoints, AcGeDoubleArray& weights) const
{
    degree = m_core.degree;
    rational = m_core.isRational();
    periodic = m_core.periodic;
    AcGeDoubleArray k;
    for (double v : m_core.knots)
        k.append(v);
    knots = AcGeKnotVector(k);
    controlPoints.removeAll();
    for (int i = 0; i < m_core.numCtrl(); ++i)
        controlPoints.append(controlPointAt(i));
    weights.removeAll();
    for (double w : m_core.weights)
        weights.append(w);
}

AcGePoint2d AcGeNurbCurve2d::controlPointAt(int i) const
{
    return {m_core.cps[static_cast<size_t>(2 * i)], m_core.cps[static_cast<size_t>(2 * i + 1)]};
}

AcGeNurbCurve2d& AcGeNurbCurve2d::setControlPointAt(int i, const AcGePoint2d& pnt)
{
    m_core.cps[static_cast<size_t>(2 * i)] = pnt.x;
    m_core.cps[static_cast<size_t>(2 * i + 1)] = pnt.y;
    m_core.refresh();
    return *this;
}

double AcGeNurbCurve2d::weightAt(int i) const
{
    return m_core.weights.empty() ? 1.0 : m_core.weights[static_cast<size_t>(i)];
}

AcGeNurbCurve2d& AcGeNurbCurve2d::setWeightAt(int i, double weight)
{
    if (m_core.weights.empty())
        m_core.weights.assign(static_cast<size_t>(m_core.numCtrl()), 1.0);
    m_core.weights[static_cast<size_t>(i)] = weight;
    m_core.refresh();
    return *this;
}

AcGeKnotVector AcGeNurbCurve2d::knots() const
{
    AcGeDoubleArray k;
    for (double v : m_core.knots)
        k.append(v);
    return AcGeKnotVector(k);
}

AcGeNurbCurve2d& AcGeNurbCurve2d::makeClosed(const AcGeTol& tol)
{
    m_core.makeClosed(tol.equalPoint());
    return *this;
}

AcGeNurbCurve2d& AcGeNurbCurve2d::hardTrimByParams(double newStartParam, double newEndParam)
{
    m_core.trim(newStartParam, newEndParam);
    return *this;
}

AcGeNurbCurve2d& AcGeNurbCurve2d::insertKnot(double newKnot)
{
    if (m_core.isValid() && newKnot > m_core.lo() && newKnot < m_core.hi())
        m_core.insertKnot(newKnot, 1);
    return *this;
}

bool AcGeNurbCurve2d::setInterval(const AcGeInterval& intrvl)
{
    if (!intrvl.isBounded())
        return false;
    if (intrvl.lowerBound() == m_core.lo() && intrvl.upperBound() == m_core.hi())
        return true;
    return m_core.trim(intrvl.lowerBound(), intrvl.upperBound());
}

bool AcGeNurbCurve2d::isPeriodic(double& period) const
{
    period = m_core.hi() - m_core.lo();
    return m_core.periodic;
}

void AcGeNurbCurve2d::evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const
{
    double out[6];
    m_core.evaluate(t, numDeriv, out);
    p.set(out[0], out[1]);
    for (int k = 1; k <= numDeriv && k <= 2; ++k)
        derivs[k - 1].set(out[2 * k], out[2 * k + 1]);
}

void AcGeNurbCurve2d::getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const
{
    piece1 = piece2 = nullptr;
    const double lo = m_core.lo(), hi = m_core.hi();
    if (!m_core.isValid() || param < lo || param > hi)
        return;
    if (param <= lo) {
        piece2 = copy();
        return;
    }
    if (param >= hi) {
        piece1 = copy();
        return;
    }
    AcGeNurbCurve2d* a = new AcGeNurbCurve2d();
    AcGeNurbCurve2d* b = new AcGeNurbCurve2d();
    if (!m_core.split(param, a->m_core, b->m_core)) {
        delete a;
        delete b;
        return;
    }
    piece1 = a;
    piece2 = b;
}
