#include "geometry/genurbcurve3d.h"

#include "geometry/gelinear3d.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

AcGeNurbCurve3d::AcGeNurbCurve3d()
{
    m_core.dim = 3;
}

AcGeNurbCurve3d::AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                                 bool isPeriodic)
{
    set(degree, knots, controlPoints, AcGeDoubleArray(), isPeriodic);
}

AcGeNurbCurve3d::AcGeNurbCurve3d(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                                 const AcGeDoubleArray& weights, bool isPeriodic)
{
    set(degree, knots, controlPoints, weights, isPeriodic);
}

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGeLineSeg3d& line)
{
    AcGeInterval i;
    line.getInterval(i);
    const double k[4] = {i.lowerBound(), i.lowerBound(), i.upperBound(), i.upperBound()};
    AcGePoint3dArray pts;
    pts.append(line.startPoint());
    pts.append(line.endPoint());
    set(1, AcGeKnotVector(4, k), pts, AcGeDoubleArray(), false);
}

AcGeNurbCurve3d& AcGeNurbCurve3d::set(int degree, const AcGeKnotVector& knots, const AcGePoint3dArray& controlPoints,
                                      const AcGeDoubleArray& weights, bool isPeriodic)
{
    m_core = genurbs_detail::NurbsCore();
    m_core.dim = 3;
    m_core.degree = degree;
    m_core.periodic = isPeriodic;
    for (int i = 0; i < knots.length(); ++i)
        m_core.knots.push_back(knots[i]);
    for (const AcGePoint3d& p : controlPoints) {
        m_core.cps.push_back(p.x);
        m_core.cps.push_back(p.y);
        m_core.cps.push_back(p.z);
    }
    // Weights given are kept, even all equal to one: the curve reports itself rational as it
    // was made.
    m_core.weights.assign(weights.begin(), weights.end());
    m_core.unwrapPeriodic();
    m_core.refresh();
    return *this;
}

AcGeNurbCurve3d& AcGeNurbCurve3d::transformBy(const AcGeMatrix3d& xfm)
{
    m_core.mapControlPoints([&](double* c) {
        AcGePoint3d p(c[0], c[1], c[2]);
        p.transformBy(xfm);
        c[0] = p.x;
        c[1] = p.y;
        c[2] = p.z;
    });
    return *this;
}

AcGeEntity3d* AcGeNurbCurve3d::orthoProject(const AcGePlane& plane, const AcGeTol&) const
{
    // Projection is affine, so projecting the control points projects the curve exactly.
    AcGeNurbCurve3d* r = new AcGeNurbCurve3d(*this);
    r->m_core.mapControlPoints([&](double* c) {
        const AcGePoint3d p = plane.closestPointTo(AcGePoint3d(c[0], c[1], c[2]));
        c[0] = p.x;
        c[1] = p.y;
        c[2] = p.z;
    });
    return r;
}

void AcGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic, AcGeKnotVector& knots,
                                        AcGePoint3dArray& controlPoints, AcGeDoubleArray& weights) const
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

AcGePoint3d AcGeNurbCurve3d::controlPointAt(int i) const
{
    return {m_core.cps[static_cast<size_t>(3 * i)], m_core.cps[static_cast<size_t>(3 * i + 1)],
            m_core.cps[static_cast<size_t>(3 * i + 2)]};
}

AcGeNurbCurve3d& AcGeNurbCurve3d::setControlPointAt(int i, const AcGePoint3d& pnt)
{
    m_core.cps[static_cast<size_t>(3 * i)] = pnt.x;
    m_core.cps[static_cast<size_t>(3 * i + 1)] = pnt.y;
    m_core.cps[static_cast<size_t>(3 * i + 2)] = pnt.z;
    m_core.refresh();
    return *this;
}

double AcGeNurbCurve3d::weightAt(int i) const
{
    return m_core.weights.empty() ? 1.0 : m_core.weights[static_cast<size_t>(i)];
}

AcGeNurbCurve3d& AcGeNurbCurve3d::setWeightAt(int i, double weight)
{
    if (m_core.weights.empty())
        m_core.weights.assign(static_cast<size_t>(m_core.numCtrl()), 1.0);
    m_core.weights[static_cast<size_t>(i)] = weight;
    m_core.refresh();
    return *this;
}

AcGeKnotVector AcGeNurbCurve3d::knots() const
{
    AcGeDoubleArray k;
    for (double v : m_core.knots)
        k.append(v);
    return AcGeKnotVector(k);
}

AcGeNurbCurve3d& AcGeNurbCurve3d::makeClosed(const AcGeTol& tol)
{
    m_core.makeClosed(tol.equalPoint());
    return *this;
}

AcGeNurbCurve3d& AcGeNurbCurve3d::hardTrimByParams(double newStartParam, double newEndParam)
{
    m_core.trim(newStartParam, newEndParam);
    return *this;
}

AcGeNurbCurve3d& AcGeNurbCurve3d::insertKnot(double newKnot)
{
    if (m_core.isValid() && newKnot > m_core.lo() && newKnot < m_core.hi())
        m_core.insertKnot(newKnot, 1);
    return *this;
}

bool AcGeNurbCurve3d::setInterval(const AcGeInterval& intrvl)
{
    if (!intrvl.isBounded())
        return false;
    if (intrvl.lowerBound() == m_core.lo() && intrvl.upperBound() == m_core.hi())
        return true;
    return m_core.trim(intrvl.lowerBound(), intrvl.upperBound());
}

bool AcGeNurbCurve3d::isPeriodic(double& period) const
{
    period = m_core.hi() - m_core.lo();
    return m_core.periodic;
}

void AcGeNurbCurve3d::evaluate(double t, int numDeriv, AcGePoint3d& p, AcGeVector3d* derivs) const
{
    double out[9];
    m_core.evaluate(t, numDeriv, out);
    p.set(out[0], out[1], out[2]);
    for (int k = 1; k <= numDeriv && k <= 2; ++k)
        derivs[k - 1].set(out[3 * k], out[3 * k + 1], out[3 * k + 2]);
}

void AcGeNurbCurve3d::getSplitCurves(double param, AcGeCurve3d*& piece1, AcGeCurve3d*& piece2) const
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
    AcGeNurbCurve3d* a = new AcGeNurbCurve3d();
    AcGeNurbCurve3d* b = new AcGeNurbCurve3d();
    if (!m_core.split(param, a->m_core, b->m_core)) {
        delete a;
        delete b;
        return;
    }
    piece1 = a;
    piece2 = b;
}
