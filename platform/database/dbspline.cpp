/*
 * Evaluates, measures, cuts, transforms and stores a NURBS curve kept as control points, knots and
 * optional weights. The evaluators first find the knot span of a parameter, then blend the degree
 * + 1 control points that act there, and lengths come from integrating the speed span by span.
 * Those lengths are cached in a table, so code that changes degree, points, knots or weights must
 * drop the table. Data enters through the checked setter, through interpolation of fit points or
 * through the DXF reader, and isNull is the gate that keeps the evaluators away from incomplete
 * definitions.
 */
#include "database/dbspline.h"

#include "database/dbocs.h"
#include "database/dbsplinefit.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbSpline, AcDbCurve, L"SPLINE");

namespace {
// This sizes the fixed stack arrays of the basis evaluation, so a larger degree in m_degree would
// write past their ends. The setter, the fit constructor and the DXF reader each hold the degree
// within it.
constexpr int kMaxDegree = 25;
}

// The status of the setter is dropped here: refused data leaves the members at their defaults,
// with no control points, and isNull then returns true.
AcDbSpline::AcDbSpline(int degree, bool rational, bool closed, bool periodic,
                       const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                       const AcGeDoubleArray& weights, double controlPtTol, double knotTol)
{
    setNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol,
                 knotTol);
}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int order, double fitTolerance)
{
    m_fit.assign(fitPoints.begin(), fitPoints.end());
    // Order is degree + 1, so the default order 4 gives a cubic. The interpolation takes m_degree
    // by reference and lowers it when there are too few points, for example to 1 for two points.
    m_degree = std::clamp(order - 1, 1, kMaxDegree);
    m_fitTol = fitTolerance > 0.0 ? fitTolerance : 1e-10;
    if (!interpolateFitPoints(m_fit, m_degree, m_ctrl, m_knots))
        m_ctrl.clear();
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, Adesk::Boolean& rational,
                                           Adesk::Boolean& closed, Adesk::Boolean& periodic,
                                           AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                           AcGeDoubleArray& weights, double& controlPtTol,
                                           double& knotTol) const
{
    // On a null spline the output arguments keep whatever the caller had in them.
    if (isNull())
        return Acad::eDegenerateGeometry;
    degree = m_degree;
    rational = m_rational;
    // This reports the geometric answer of isClosed, not the stored flag, so a curve whose ends
    // meet comes back closed even if it was set as open.
    closed = isClosed();
    periodic = m_periodic;
    controlPoints.removeAll();
    for (const AcGePoint3d& p : m_ctrl)
        controlPoints.append(p);
    knots.removeAll();
    for (double k : m_knots)
        knots.append(k);
    weights.removeAll();
    // A non-rational spline returns an empty weight array rather than a row of ones, which matches
    // what setNurbsData accepts when rational is false.
    if (m_rational)
        for (size_t i = 0; i < m_ctrl.size(); ++i)
            weights.append(weightAt(static_cast<int>(i)));
    controlPtTol = m_ctrlTol;
    knotTol = m_knotTol;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const AcGePoint3dArray& controlPoints,
                                           const AcGeDoubleArray& knots,
                                           const AcGeDoubleArray& weights, double controlPtTol,
                                           double knotTol)
{
    const int n = controlPoints.length();
    // A cubic with 5 control points needs 5 + 3 + 1 = 9 knots. All checks come before the first
    // assignment, so refused data leaves the spline as it was and not marked as changed.
    if (degree < 1 || degree > kMaxDegree || n < degree + 1 || knots.length() != n + degree + 1)
        return Acad::eInvalidInput;
    for (int i = 0; i + 1 < knots.length(); ++i)
        if (!std::isfinite(knots[i]) || knots[i + 1] < knots[i])
            return Acad::eInvalidInput;
    // The curve runs from knots[degree] to knots[n], so equal values there would leave a curve
    // without any parameter range.
    if (!(knots[n] > knots[degree]))
        return Acad::eInvalidInput;
    if (rational) {
        if (weights.length() != n)
            return Acad::eInvalidInput;
        // Writing the test as a negation also refuses NaN, which compares false with everything.
        // Positive weights keep the divisor in pointAt and derivAt above zero.
        for (double w : weights)
            if (!(w > 0.0))
                return Acad::eInvalidInput;
    }
    assertWriteEnabled();
    m_degree = degree;
    m_rational = rational;
    m_closed = closed;
    m_periodic = periodic;
    m_ctrl.assign(controlPoints.begin(), controlPoints.end());
    m_knots.assign(knots.begin(), knots.end());
    invalidateLengths();
    m_weights.clear();
    if (rational)
        m_weights.assign(weights.begin(), weights.end());
    m_ctrlTol = controlPtTol > 0.0 ? controlPtTol : 1e-10;
    m_knotTol = knotTol > 0.0 ? knotTol : 1e-10;
    // The fit points no longer describe the new control points, so keeping them would leave two
    // conflicting definitions in one object.
    m_fit.clear();
    return Acad::eOk;
}

// Tests the counts and the parameter range again instead of relying on the setter, because the DXF
// reader fills the arrays directly. Passing it means that findSpan and the evaluators can index
// knots and points by degree and count.
bool AcDbSpline::isNull() const
{
    const int n = static_cast<int>(m_ctrl.size());
    return n < m_degree + 1 || m_degree < 1 ||
           static_cast<int>(m_knots.size()) != n + m_degree + 1 ||
           !(m_knots[static_cast<size_t>(n)] > m_knots[static_cast<size_t>(m_degree)]);
}

Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const
{
    if (index < 0 || index >= numControlPoints())
        return Acad::eInvalidIndex;
    point = m_ctrl[static_cast<size_t>(index)];
    return Acad::eOk;
}

double AcDbSpline::weightAt(int index) const
{
    // The fallback of 1.0 lets evaluation and knot insertion use one rational formula for both
    // kinds of spline.
    if (!m_rational || index < 0 || index >= static_cast<int>(m_weights.size()))
        return 1.0;
    return m_weights[static_cast<size_t>(index)];
}

Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const
{
    if (index < 0 || index >= numFitPoints())
        return Acad::eInvalidIndex;
    point = m_fit[static_cast<size_t>(index)];
    return Acad::eOk;
}

bool AcDbSpline::isClosed() const
{
    if (isNull())
        return m_closed;
    // With the flag unset, the end points are evaluated and compared within the default tolerance.
    // A null spline can only answer with its flag, since it has no end points to evaluate.
    return m_closed || pointAt(startParam()).isEqualTo(pointAt(endParam()), AcGeTol());
}

double AcDbSpline::startParam() const
{
    return isNull() ? 0.0 : m_knots[static_cast<size_t>(m_degree)];
}

double AcDbSpline::endParam() const
{
    return isNull() ? 0.0 : m_knots[m_ctrl.size()];
}

Acad::ErrorStatus AcDbSpline::getStartParam(double& param) const
{
    if (isNull())
        return Acad::eDegenerateGeometry;
    param = startParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndParam(double& param) const
{
    if (isNull())
        return Acad::eDegenerateGeometry;
    param = endParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const
{
    // The null check is needed here because startParam and endParam both return 0.0 for a null
    // spline, which would otherwise look like a valid parameter.
    if (isNull())
        return Acad::eDegenerateGeometry;
    return AcDbCurve::getPointAtParam(param, point);
}

Acad::ErrorStatus AcDbSpline::getDistAtParam(double param, double& dist) const
{
    if (isNull())
        return Acad::eDegenerateGeometry;
    return AcDbCurve::getDistAtParam(param, dist);
}

// Finds the index i with knot[i] <= u < knot[i + 1] by bisection. With cubic knots 0 0 0 0 1 2 2 2
// 2, u = 1 gives 4. The end value u = 2 has no half-open span of its own and is given the last
// one, also 4. The spline must not be null.
int AcDbSpline::findSpan(double u) const
{
    const int n = static_cast<int>(m_ctrl.size()) - 1;
    const int p = m_degree;
    if (u >= m_knots[static_cast<size_t>(n + 1)])
        return n;
    if (u <= m_knots[static_cast<size_t>(p)])
        return p;
    int lo = p, hi = n + 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (u < m_knots[static_cast<size_t>(mid)])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

namespace {

// Basis functions and their first derivatives at u in the given span.
void basisWithDerivs(const std::vector<double>& U, int span, double u, int p, double* N, double* dN)
{
    double left[kMaxDegree + 1], right[kMaxDegree + 1];
    // One table serves two purposes: ndu[r][j] with r <= j holds the basis values of degree j, and
    // ndu[j][r] with r < j holds the knot differences that divided them. The derivatives below
    // need both.
    double ndu[kMaxDegree + 1][kMaxDegree + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[static_cast<size_t>(span + 1 - j)];
        right[j] = U[static_cast<size_t>(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            // Repeated knots can make a difference zero; the term then counts as zero by the usual
            // convention for B-splines instead of dividing by it.
            const double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        N[j] = ndu[j][p];
    // First derivatives: p * (N_{r,p-1}/(u_{i+p}-u_i) - N_{r+1,p-1}/(u_{i+p+1}-u_{i+1})).
    for (int r = 0; r <= p; ++r) {
        double d = 0.0;
        if (r >= 1 && ndu[p][r - 1] != 0.0)
            d += ndu[r - 1][p - 1] / ndu[p][r - 1];
        if (r <= p - 1 && ndu[p][r] != 0.0)
            d -= ndu[r][p - 1] / ndu[p][r];
        // For degree 1 on the span 0 to 1 at u = 0.25, the values are 0.75 and 0.25 and the
        // derivatives are -1 and 1. The derivatives of a span sum to zero, just as the values sum
        // to one.
        dN[r] = p * d;
    }
}

}  // namespace

AcGePoint3d AcDbSpline::pointAt(double u) const
{
    if (isNull())
        return m_ctrl.empty() ? AcGePoint3d() : m_ctrl.front();
    // Parameters beyond the ends are pulled to the nearest end, so the curve is never
    // extrapolated.
    u = std::clamp(u, startParam(), endParam());
    const int span = findSpan(u);
    double N[kMaxDegree + 1], dN[kMaxDegree + 1];
    basisWithDerivs(m_knots, span, u, m_degree, N, dN);
    AcGeVector3d acc;
    double w = 0.0;
    for (int j = 0; j <= m_degree; ++j) {
        // Only the control points span - degree to span have a nonzero basis function in this
        // span; N[j] belongs to point span - degree + j.
        const int i = span - m_degree + j;
        const double wi = weightAt(i) * N[j];
        acc += m_ctrl[static_cast<size_t>(i)].asVector() * wi;
        w += wi;
    }
    // The sum is built in homogeneous form, so dividing by the summed weight gives the point.
    // Without weights the divisor is 1 up to rounding.
    return AcGePoint3d::kOrigin + acc / w;
}

AcGeVector3d AcDbSpline::derivAt(double u) const
{
    if (isNull())
        return AcGeVector3d();
    u = std::clamp(u, startParam(), endParam());
    const int span = findSpan(u);
    double N[kMaxDegree + 1], dN[kMaxDegree + 1];
    basisWithDerivs(m_knots, span, u, m_degree, N, dN);
    AcGeVector3d A, dA;
    double w = 0.0, dw = 0.0;
    for (int j = 0; j <= m_degree; ++j) {
        const int i = span - m_degree + j;
        const double wi = weightAt(i);
        const AcGeVector3d P = m_ctrl[static_cast<size_t>(i)].asVector();
        A += P * (wi * N[j]);
        dA += P * (wi * dN[j]);
        w += wi * N[j];
        dw += wi * dN[j];
    }
    // This is the quotient rule for C = A / w, giving C' = (A' - C w') / w. For a non-rational
    // spline w is 1 and dw is 0 up to rounding, which leaves dA.
    return (dA - (A / w) * dw) / w;
}

double AcDbSpline::integrateSpan(double from, double to) const
{
    auto speed = [this](double t) { return derivAt(t).length(); };
    return dbmath::integrate(speed, from, to);
}

std::shared_ptr<const AcDbSpline::LengthTable> AcDbSpline::lengthTable() const
{
    // The table is built on first use inside const calls, hence the atomic load and store. Two
    // threads may both build one; they compute it from the same data, so it does not matter whose
    // store comes last.
    std::shared_ptr<const LengthTable> table = std::atomic_load(&m_lengthTable);
    if (table)
        return table;
    auto fresh = std::make_shared<LengthTable>();
    const double a = startParam(), b = endParam();
    fresh->knots.push_back(a);
    fresh->lengths.push_back(0.0);
    for (size_t k = static_cast<size_t>(m_degree) + 1; k <= m_ctrl.size(); ++k) {
        const double to = std::min(m_knots[k], b);
        // Repeated knots span no length and are skipped, which keeps the table strictly
        // increasing. Knots 0 0 0 0 1 2 2 2 2 of a cubic give the entries 0, 1 and 2.
        if (to <= fresh->knots.back())
            continue;
        fresh->lengths.push_back(fresh->lengths.back() + integrateSpan(fresh->knots.back(), to));
        fresh->knots.push_back(to);
    }
    std::atomic_store(&m_lengthTable, std::shared_ptr<const LengthTable>(fresh));
    return fresh;
}

double AcDbSpline::lengthTo(double param) const
{
    if (isNull())
        return 0.0;
    const std::shared_ptr<const LengthTable> table = lengthTable();
    param = std::clamp(param, startParam(), endParam());
    // upper_bound finds the first entry beyond the parameter, so the entry before it starts the
    // span. With entries 0, 1 and 2, the parameter 1.5 takes the stored length at 1 and integrates
    // only from 1 to 1.5.
    const auto it = std::upper_bound(table->knots.begin(), table->knots.end(), param);
    const size_t k =
        it == table->knots.begin() ? 0 : static_cast<size_t>(it - table->knots.begin()) - 1;
    const double from = table->knots[k];
    return table->lengths[k] + (param > from ? integrateSpan(from, param) : 0.0);
}

double AcDbSpline::knotTolerance() const
{
    // The relative part keeps the tolerance above rounding noise for large knot values: an end
    // parameter of 1e6 with start 0 gives 1e-6, where the default 1e-10 would be too near the
    // precision of a double.
    return std::max(m_knotTol,
                    1e-12 * std::max(1.0, std::fabs(endParam()) + std::fabs(startParam())));
}

void AcDbSpline::insertKnot(double u)
{
    const int p = m_degree;
    const int k = findSpan(u);
    std::vector<AcGePoint3d> P(m_ctrl.size() + 1);
    std::vector<double> W(m_ctrl.size() + 1);
    for (size_t i = 0; i < P.size(); ++i) {
        const int ii = static_cast<int>(i);
        if (ii <= k - p) {
            P[i] = m_ctrl[i];
            W[i] = weightAt(ii);
        } else if (ii >= k + 1) {
            P[i] = m_ctrl[i - 1];
            W[i] = weightAt(ii - 1);
        } else {
            const double alpha =
                (u - m_knots[i]) / (m_knots[i + static_cast<size_t>(p)] - m_knots[i]);
            const double w0 = weightAt(ii - 1), w1 = weightAt(ii);
            // Weights and weighted points are blended first and divided afterwards; blending the
            // plain points would bend a rational curve away from its shape.
            const double w = alpha * w1 + (1.0 - alpha) * w0;
            const AcGeVector3d h = m_ctrl[i].asVector() * (alpha * w1) +
                                   m_ctrl[i - 1].asVector() * ((1.0 - alpha) * w0);
            P[i] = AcGePoint3d::kOrigin + h / w;
            W[i] = w;
        }
    }
    // The old points, weights and knots are read throughout the loop, so they are replaced only
    // after it. The weights follow only for a rational spline, as weightAt ignores them otherwise.
    m_ctrl = P;
    if (m_rational)
        m_weights = W;
    m_knots.insert(m_knots.begin() + k + 1, u);
    invalidateLengths();
}

// Cuts out the part between two parameters by raising each of them to a knot of multiplicity p,
// where the curve passes through a control point, and then copying the points between. All
// insertion happens in a copy, so this spline stays unchanged. The result is allocated with new
// and belongs to the caller, or is null when no part can be cut.
AcDbCurve* AcDbSpline::piece(double from, double to) const
{
    if (isNull())
        return nullptr;
    AcDbSpline work(*this);
    const int p = m_degree;
    const double tol = knotTolerance();
    auto multiplicity = [&](double u) {
        int m = 0;
        for (double k : work.m_knots)
            if (std::fabs(k - u) <= tol)
                ++m;
        return m;
    };
    for (double u : {from, to}) {
        // Snap to an existing knot so that equal values stay equal.
        for (double k : work.m_knots)
            if (std::fabs(k - u) <= tol)
                u = k;
        while (multiplicity(u) < p)
            work.insertKnot(u);
    }
    // kEnd is the last knot equal to the start and kFirst the first knot equal to the end. Cutting
    // a cubic on 0 0 0 0 1 1 1 1 from 0 to 0.5 inserts 0.5 three times; kEnd is then 3 and kFirst
    // 4, so points 0 to 3 are taken.
    int kEnd = -1, kFirst = -1;
    for (int i = 0; i < static_cast<int>(work.m_knots.size()); ++i) {
        if (std::fabs(work.m_knots[static_cast<size_t>(i)] - from) <= tol)
            kEnd = i;
        if (kFirst < 0 && std::fabs(work.m_knots[static_cast<size_t>(i)] - to) <= tol)
            kFirst = i;
    }
    if (kEnd < p || kFirst < 1 || kFirst - 1 < kEnd - p)
        return nullptr;
    // The closed and periodic flags, the fit points and the end tangents are not carried over,
    // since they describe the whole curve and not a part of it.
    auto* out = new AcDbSpline;
    out->setPropertiesFrom(this);
    out->m_degree = p;
    out->m_rational = m_rational;
    out->m_normal = m_normal;
    out->m_knotTol = m_knotTol;
    out->m_ctrlTol = m_ctrlTol;
    for (int i = kEnd - p; i <= kFirst - 1; ++i) {
        out->m_ctrl.push_back(work.m_ctrl[static_cast<size_t>(i)]);
        if (m_rational)
            out->m_weights.push_back(work.weightAt(i));
    }
    // Both ends get p + 1 equal knots, so the piece starts and ends exactly on its outer control
    // points. The interior knots between kEnd and kFirst bring the count to points + p + 1.
    out->m_knots.assign(static_cast<size_t>(p + 1), from);
    for (int i = kEnd + 1; i <= kFirst - 1; ++i)
        out->m_knots.push_back(work.m_knots[static_cast<size_t>(i)]);
    out->m_knots.insert(out->m_knots.end(), static_cast<size_t>(p + 1), to);
    return out;
}

Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& xform)
{
    assertWriteEnabled();
    invalidateLengths();
    for (AcGePoint3d& p : m_ctrl)
        p.transformBy(xform);
    for (AcGePoint3d& p : m_fit)
        p.transformBy(xform);
    m_startTangent.transformBy(xform);
    m_endTangent.transformBy(xform);
    // The normal is derived again from the moved points, because a non-uniform scale does not
    // carry a normal to a normal. It is cleared when the points no longer define one plane.
    if (!m_normal.isZeroLength()) {
        AcGePlane plane;
        AcDb::Planarity planarity;
        getPlane(plane, planarity);
        m_normal = planarity == AcDb::kPlanar ? plane.normal() : AcGeVector3d();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    if (isNull()) {
        // Without a usable curve the fit points are all there is to give a box, and with none of
        // them the call fails.
        for (const AcGePoint3d& p : m_fit)
            extents.addPoint(p);
        return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
    }
    const double a = startParam();
    for (size_t k = static_cast<size_t>(m_degree) + 1; k <= m_ctrl.size(); ++k) {
        const double from = std::max(a, m_knots[k - 1]), to = m_knots[k];
        if (to <= from)
            continue;
        // Each span is sampled at 33 parameters including both ends, so points at knots, where
        // corners can occur, are always among the samples.
        for (int s = 0; s <= 32; ++s)
            extents.addPoint(pointAt(from + (to - from) * s / 32.0));
    }
    return Acad::eOk;
}

// Judges planarity from the control points, since the curve lies in any plane that holds them all,
// or from the fit points when there are none. The call returns eOk for a non-planar spline too, so
// callers must look at planarity and not only at the status.
Acad::ErrorStatus AcDbSpline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const std::vector<AcGePoint3d>& pts = m_ctrl.empty() ? m_fit : m_ctrl;
    planarity = AcDb::kNonPlanar;
    if (pts.empty())
        return Acad::eDegenerateGeometry;
    double size = 0.0;
    for (const AcGePoint3d& p : pts)
        size = std::max(size, p.distanceTo(pts.front()));
    // The normal of the widest triangle from the first point.
    AcGeVector3d best;
    for (size_t i = 1; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j) {
            AcGeVector3d n = (pts[i] - pts[0]).crossProduct(pts[j] - pts[0]);
            if (n.length() > best.length())
                best = n;
        }
    // The cross product grows with the square of the size, and so does the limit: a size of 10
    // gives 1e-10. Below it the points count as collinear, and any perpendicular serves as normal.
    if (best.length() <= 1e-12 * std::max(1.0, size * size)) {
        const AcGeVector3d d = pts.back() - pts.front();
        plane.set(pts.front(), d.isZeroLength() ? AcGeVector3d::kZAxis : d.perpVector());
        planarity = AcDb::kLinear;
        return Acad::eOk;
    }
    AcGeVector3d n = best.normal();
    // A plane has two normals; the stored one decides the side, and without it the one that does
    // not point down in z is taken, so that repeated calls agree.
    if (!m_normal.isZeroLength() && n.dotProduct(m_normal) < 0.0)
        n = -n;
    else if (m_normal.isZeroLength() && n.z < 0.0)
        n = -n;
    plane.set(pts.front(), n);
    const double tol = std::max(m_ctrlTol, 1e-10 * std::max(1.0, size));
    for (const AcGePoint3d& p : pts)
        if (std::fabs((p - pts.front()).dotProduct(n)) > tol)
            return Acad::eOk;
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

bool AcDbSpline::isPlanar() const
{
    AcGePlane plane;
    AcDb::Planarity planarity;
    getPlane(plane, planarity);
    // A straight spline counts as planar. An empty one does not, because getPlane sets kNonPlanar
    // before it gives up.
    return planarity != AcDb::kNonPlanar;
}

Acad::ErrorStatus AcDbSpline::explode(AcDbVoidPtrArray&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbSpline::dxfInClassFields(DxfInFiler& filer)
{
    m_ctrl.clear();
    m_knots.clear();
    m_weights.clear();
    m_fit.clear();
    invalidateLengths();
    int flags = 0;
    // Groups may come in any order, so the loop only collects them, and everything that depends on
    // several of them is settled after it.
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_normal = AcGeVector3d(p.x, p.y, p.z);
            break;
        }
        case 70:
            flags = DxfInFiler::asInt(g);
            break;
        case 71:
            m_degree = DxfInFiler::asInt(g);
            break;
        case 42:
            m_knotTol = DxfInFiler::asDouble(g);
            break;
        case 43:
            m_ctrlTol = DxfInFiler::asDouble(g);
            break;
        case 44:
            m_fitTol = DxfInFiler::asDouble(g);
            break;
        case 12: {
            AcGePoint3d p = filer.readPoint(g);
            m_startTangent = AcGeVector3d(p.x, p.y, p.z);
            break;
        }
        case 13: {
            AcGePoint3d p = filer.readPoint(g);
            m_endTangent = AcGeVector3d(p.x, p.y, p.z);
            break;
        }
        case 40:
            m_knots.push_back(DxfInFiler::asDouble(g));
            break;
        case 41:
            m_weights.push_back(DxfInFiler::asDouble(g));
            break;
        case 10:
            m_ctrl.push_back(filer.readPoint(g));
            break;
        case 11:
            m_fit.push_back(filer.readPoint(g));
            break;
        default:
            break;
        }
    }
    m_closed = (flags & 1) != 0;
    m_periodic = (flags & 2) != 0;
    // A full set of weights makes the spline rational even if bit 4 is missing. If the bit is set
    // but the count does not match, all weights become 1, which leaves the shape to points and
    // knots alone.
    m_rational = (flags & 4) != 0 || (!m_weights.empty() && m_weights.size() == m_ctrl.size());
    if (m_rational && m_weights.size() != m_ctrl.size())
        m_weights.assign(m_ctrl.size(), 1.0);
    // The file's value is unchecked until here, and the evaluators' arrays hold only kMaxDegree +
    // 1 entries.
    if (m_degree < 1 || m_degree > kMaxDegree)
        m_degree = 3;
    if (m_ctrl.empty() && m_fit.size() >= 2) {
        // Written with fit points only: the curve through them.
        m_knots.clear();
        // Interpolation produces plain control points, so a rational flag from the file has to go
        // with its weights.
        m_weights.clear();
        m_rational = false;
        interpolateFitPoints(m_fit, m_degree, m_ctrl, m_knots);
    }
    return Acad::eOk;
}

void AcDbSpline::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbSpline");
    const bool planar = isPlanar();
    AcGeVector3d n = m_normal;
    // A straight or planar spline without a stored normal is written with a derived one; the
    // member itself is not changed.
    if (planar && n.isZeroLength()) {
        AcGePlane plane;
        AcDb::Planarity planarity;
        getPlane(plane, planarity);
        n = plane.normal();
    }
    if (planar && !n.isZeroLength())
        filer.writeVector3d(210, n);
    // Planarity is worked out at the time of writing rather than stored. A closed, rational,
    // planar spline of degree 2 gives 1 + 4 + 8 = 13.
    const int flags = (m_closed ? 1 : 0) | (m_periodic ? 2 : 0) | (m_rational ? 4 : 0) |
                      (planar ? 8 : 0) | (m_degree == 1 ? 16 : 0);
    filer.writeInt(70, flags);
    filer.writeInt(71, m_degree);
    filer.writeInt(72, static_cast<long long>(m_knots.size()));
    filer.writeInt(73, static_cast<long long>(m_ctrl.size()));
    filer.writeInt(74, static_cast<long long>(m_fit.size()));
    filer.writeDouble(42, m_knotTol);
    filer.writeDouble(43, m_ctrlTol);
    filer.writeDouble(44, m_fitTol);
    if (!m_startTangent.isZeroLength())
        filer.writeVector3d(12, m_startTangent);
    if (!m_endTangent.isZeroLength())
        filer.writeVector3d(13, m_endTangent);
    for (double k : m_knots)
        filer.writeDouble(40, k);
    if (m_rational)
        for (double w : m_weights)
            filer.writeDouble(41, w);
    for (const AcGePoint3d& p : m_ctrl)
        filer.writePoint3d(10, p);
    for (const AcGePoint3d& p : m_fit)
        filer.writePoint3d(11, p);
}
