/*
 * Evaluates B-spline curves, polynomial or rational, and edits them through knot insertion.
 * Evaluation finds the knot span of a parameter, builds the degree + 1 basis functions that act
 * there and divides the weighted sums. Splitting raises a knot's multiplicity to the degree and
 * cuts the arrays at it; trimming is up to two splits, and closing prepares the end the same way
 * before appending a span. Trimming and closing work on a copy and replace the curve only on
 * success. Validity is a cached flag, so edits end in refresh().
 */
#include "geometry/genurbscore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace genurbs_detail {

// The array sizes are tested first, so the later tests can index the knots by n and degree. A
// cubic with 5 control points needs 5 + 3 + 1 = 9 knots.
bool NurbsCore::checkValid() const
{
    const int n = numCtrl();
    if (degree < 1 || n < degree + 1 || static_cast<int>(knots.size()) != n + degree + 1)
        return false;
    if (static_cast<int>(cps.size()) != n * dim)
        return false;
    if (!weights.empty() && static_cast<int>(weights.size()) != n)
        return false;
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    }
    // Ascending knots may still all be equal between these two, which would leave an empty domain.
    if (!(knots[static_cast<size_t>(n)] > knots[static_cast<size_t>(degree)]))
        return false;
    for (double c : cps)
        if (!std::isfinite(c))
            return false;
    // Written as a negated comparison so that NaN is refused too. Positive weights keep the
    // denominator in evaluate() from vanishing inside the domain.
    for (double w : weights)
        if (!(w > 0.0) || !std::isfinite(w))
            return false;
    return true;
}

// Gives 0 when there are too few knots, so an empty curve can be asked for its domain; hi() does
// likewise.
double NurbsCore::lo() const
{
    return static_cast<int>(knots.size()) > degree ? knots[static_cast<size_t>(degree)] : 0.0;
}

double NurbsCore::hi() const
{
    const int n = numCtrl();
    return static_cast<int>(knots.size()) > n && n >= 0 ? knots[static_cast<size_t>(n)] : 0.0;
}

// With degree 2, 4 control points and knots 0 1 2 3 4 the period is 4. The knots become -2 -1 0 1
// 2 3 4 5 6 and the first 2 points are repeated, giving 6 points and 9 knots while the domain
// stays [0, 4].
void NurbsCore::unwrapPeriodic()
{
    const int n = numCtrl();
    // A full knot vector has n + degree + 1 entries, never n + 1 for degree 1 or more, so the
    // count tells the two forms apart.
    if (!periodic || degree < 1 || n < 2 || static_cast<int>(knots.size()) != n + 1)
        return;
    const double period = knots.back() - knots.front();
    std::vector<double> k;
    for (int i = n - degree; i < n; ++i)
        k.push_back(knots[static_cast<size_t>(std::max(i, 0))] - period);
    k.insert(k.end(), knots.begin(), knots.end());
    for (int i = 1; i <= degree; ++i)
        k.push_back(knots[static_cast<size_t>(std::min(i, n))] + period);
    knots = k;
    for (int i = 0; i < degree; ++i) {
        const int src = i % n;
        for (int d = 0; d < dim; ++d)
            cps.push_back(cps[static_cast<size_t>(src * dim + d)]);
        if (!weights.empty())
            weights.push_back(weights[static_cast<size_t>(src)]);
    }
    refresh();
}

// Needs a valid curve, since the knots are indexed unchecked. For degree 2 and knots 0 0 0 1 2 2
// 2, t = 0.5 gives span 2 and t = 1 gives span 3.
int NurbsCore::findSpan(double t) const
{
    const int n = numCtrl();
    // The end of the domain belongs to the last span; the search below would go one past the last
    // control point.
    if (t >= knots[static_cast<size_t>(n)])
        return n - 1;
    if (t <= knots[static_cast<size_t>(degree)])
        return degree;
    // knots[span] <= t < knots[span + 1]
    const auto it = std::upper_bound(knots.begin() + degree, knots.begin() + n + 1, t);
    return static_cast<int>(it - knots.begin()) - 1;
}

namespace {
// Basis functions and their derivatives up to order nd at t in the given span (after the
// NURBS Book, algorithm A2.3). ders[k][j] is the k-th derivative of N_{span-p+j}.
void basisDerivs(const std::vector<double>& U, int span, double t, int p, int nd,
                 double ders[3][16])
{
    // Sixteen entries suffice up to degree 15; evaluate() turns higher degrees away before
    // calling.
    double ndu[16][16], left[16], right[16], a[2][16];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[static_cast<size_t>(span + 1 - j)];
        right[j] = U[static_cast<size_t>(span + j)] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The lower triangle of ndu keeps knot differences and the upper one basis values; the
            // derivative pass reads both. Repeated knots can make a difference zero, and the
            // quotient then counts as 0.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double tmp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * tmp;
            saved = left[j - r] * tmp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    for (int r = 0; r <= p; ++r) {
        // The two rows of a take turns: the coefficients for order k are built in s2 from those
        // for order k - 1 in s1.
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= nd; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
                d = a[s2][0] * ndu[rk][pk];
            }
            // These limits keep j to basis functions that exist. For degree 1 and k = 2 no term is
            // left, so the second derivative is 0.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] != 0.0
                               ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j]
                               : 0.0;
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = ndu[pk + 1][r] != 0.0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0.0;
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The factor is p for the first derivative and p(p - 1) for the second: 3 and 6 for a cubic.
    double f = p;
    for (int k = 1; k <= nd; ++k) {
        for (int j = 0; j <= p; ++j)
            ders[k][j] *= f;
        f *= (p - k);
    }
}
}  // namespace

void NurbsCore::evaluate(double t, int numDeriv, double* out) const
{
    // At most two derivatives are computed, so out is filled for min(numDeriv, 2) only.
    const int nd = std::min(std::max(numDeriv, 0), 2);
    if (!isValid() || degree > 15) {
        for (int i = 0; i < (nd + 1) * dim; ++i)
            out[i] = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // The span is limited to the domain but t is not, so a parameter outside it continues the
    // polynomial of the end span.
    const int span = findSpan(t);
    double N[3][16];
    basisDerivs(knots, span, t, degree, nd, N);
    // Homogeneous sums A^(k) and w^(k).
    double A[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double W[3] = {0, 0, 0};
    for (int j = 0; j <= degree; ++j) {
        const int i = span - degree + j;
        const double w = weights.empty() ? 1.0 : weights[static_cast<size_t>(i)];
        for (int k = 0; k <= nd; ++k) {
            const double nw = N[k][j] * w;
            W[k] += nw;
            for (int d = 0; d < dim; ++d)
                A[k][d] += nw * cps[static_cast<size_t>(i * dim + d)];
        }
    }
    double C[3][3];
    for (int d = 0; d < dim; ++d) {
        // Quotient rule on C = A / w. Each derivative uses the lower ones, so the order of these
        // steps matters.
        C[0][d] = A[0][d] / W[0];
        if (nd >= 1)
            C[1][d] = (A[1][d] - W[1] * C[0][d]) / W[0];
        if (nd >= 2)
            C[2][d] = (A[2][d] - 2.0 * W[1] * C[1][d] - W[2] * C[0][d]) / W[0];
    }
    for (int k = 0; k <= nd; ++k)
        for (int d = 0; d < dim; ++d)
            out[k * dim + d] = C[k][d];
}

void NurbsCore::breakParams(std::vector<double>& out) const
{
    out.clear();
    const int n = numCtrl();
    for (int i = degree + 1; i < n; ++i) {
        const double k = knots[static_cast<size_t>(i)];
        // Comparing with the last entry is enough to drop repeated knots, because the knots
        // ascend.
        if (k > lo() && k < hi() && (out.empty() || k > out.back()))
            out.push_back(k);
    }
}

// The shape is unchanged. For degree 2, knots 0 0 0 1 1 1 and u = 0.5, points P0 P1 P2 become P0,
// (P0 + P1) / 2, (P1 + P2) / 2, P2. The caller must make sure that the curve is valid and u lies
// in its domain.
void NurbsCore::insertKnot(double u, int times)
{
    // Boehm's insertion on homogeneous points, one knot at a time.
    for (int r = 0; r < times; ++r) {
        const int n = numCtrl();
        const int k = findSpan(u);
        const int p = degree;
        // Each entry is the point times its weight, then the weight; blending plain coordinates
        // would bend a rational curve.
        std::vector<double> hw(static_cast<size_t>(n * (dim + 1)));
        for (int i = 0; i < n; ++i) {
            const double w = weights.empty() ? 1.0 : weights[static_cast<size_t>(i)];
            for (int d = 0; d < dim; ++d)
                hw[static_cast<size_t>(i * (dim + 1) + d)] =
                    cps[static_cast<size_t>(i * dim + d)] * w;
            hw[static_cast<size_t>(i * (dim + 1) + dim)] = w;
        }
        std::vector<double> q(static_cast<size_t>((n + 1) * (dim + 1)));
        for (int i = 0; i <= n; ++i) {
            for (int d = 0; d <= dim; ++d) {
                double v;
                if (i <= k - p)
                    v = hw[static_cast<size_t>(i * (dim + 1) + d)];
                else if (i >= k + 1)
                    v = hw[static_cast<size_t>((i - 1) * (dim + 1) + d)];
                else {
                    const double ti = knots[static_cast<size_t>(i)],
                                 tip = knots[static_cast<size_t>(i + p)];
                    const double alpha = tip > ti ? (u - ti) / (tip - ti) : 0.0;
                    v = alpha * hw[static_cast<size_t>(i * (dim + 1) + d)] +
                        (1.0 - alpha) * hw[static_cast<size_t>((i - 1) * (dim + 1) + d)];
                }
                q[static_cast<size_t>(i * (dim + 1) + d)] = v;
            }
        }
        // The knot goes in only after the blending, which needs the old knots for its ratios.
        knots.insert(knots.begin() + k + 1, u);
        cps.assign(static_cast<size_t>((n + 1) * dim), 0.0);
        const bool rational = !weights.empty();
        if (rational)
            weights.assign(static_cast<size_t>(n + 1), 1.0);
        for (int i = 0; i <= n; ++i) {
            const double w = q[static_cast<size_t>(i * (dim + 1) + dim)];
            for (int d = 0; d < dim; ++d)
                cps[static_cast<size_t>(i * dim + d)] =
                    q[static_cast<size_t>(i * (dim + 1) + d)] / w;
            if (rational)
                weights[static_cast<size_t>(i)] = w;
        }
    }
    refresh();
}

// Degree 2 with knots 0 0 0 1 1 1 split at 0.5 first becomes 0 0 0 0.5 0.5 1 1 1 with 5 points.
// Here cut is 3, so the left half takes points 0 to 2 and the right half points 2 to 4, sharing
// the one on the curve.
bool NurbsCore::split(double u, NurbsCore& left, NurbsCore& right) const
{
    if (!isValid() || !(u > lo()) || !(u < hi()))
        return false;
    NurbsCore c = *this;
    // A piece of a periodic curve is open.
    c.periodic = false;
    int mult = 0;
    for (double k : c.knots)
        if (k == u)
            ++mult;
    // With degree copies of u the curve touches a control point there, which is what allows the
    // arrays to be cut.
    if (mult < c.degree)
        c.insertKnot(u, c.degree - mult);
    // The last degree copies of u begin at cut; the curve passes through control point cut - 1.
    const int firstCopy =
        static_cast<int>(std::lower_bound(c.knots.begin(), c.knots.end(), u) - c.knots.begin());
    const int p = c.degree;
    const int cut = firstCopy + std::max(0, mult - p);
    left = c;
    right = c;
    left.knots.assign(c.knots.begin(), c.knots.begin() + cut + p);
    // Each half gets one more copy of u, making degree + 1, so that it is clamped at the cut.
    left.knots.push_back(u);
    left.cps.assign(c.cps.begin(), c.cps.begin() + cut * dim);
    right.knots.assign(1, u);
    right.knots.insert(right.knots.end(), c.knots.begin() + cut, c.knots.end());
    right.cps.assign(c.cps.begin() + (cut - 1) * dim, c.cps.end());
    if (c.isRational()) {
        left.weights.assign(c.weights.begin(), c.weights.begin() + cut);
        right.weights.assign(c.weights.begin() + (cut - 1), c.weights.end());
    }
    left.refresh();
    right.refresh();
    return left.isValid() && right.isValid();
}

bool NurbsCore::trim(double a, double b)
{
    // The range may overshoot the domain by a rounding error. Such an end is not cut, as the
    // splits below run only for values strictly inside.
    if (!isValid() || a >= b || a < lo() - 1.0e-12 * std::max(1.0, std::fabs(lo())) ||
        b > hi() + 1.0e-12 * std::max(1.0, std::fabs(hi())))
        return false;
    NurbsCore work = *this;
    NurbsCore l, r;
    if (a > work.lo()) {
        if (!work.split(a, l, r))
            return false;
        work = r;
    }
    // The second cut works on what the first one left; this is possible because split() keeps the
    // parameterisation.
    if (b < work.hi()) {
        if (!work.split(b, l, r))
            return false;
        work = l;
    }
    *this = work;
    return true;
}

void NurbsCore::makeClosed(double tol)
{
    if (!isValid())
        return;
    double start[3], end[3];
    evaluate(lo(), 0, start);
    evaluate(hi(), 0, end);
    double gap = 0.0;
    for (int d = 0; d < dim; ++d)
        gap += (start[d] - end[d]) * (start[d] - end[d]);
    if (std::sqrt(gap) <= tol)
        return;
    // Clamp the end, then add a straight span of degree segments back to the start point.
    NurbsCore c = *this;
    c.periodic = false;
    const double h = c.hi();
    int mult = 0;
    for (double k : c.knots)
        if (k == h)
            ++mult;
    // An end without enough copies of h need not pass through a control point, so the straight
    // span would have nothing to start from.
    if (mult < c.degree)
        c.insertKnot(h, c.degree - mult);
    const int p = c.degree;
    const int endIdx =
        static_cast<int>(std::lower_bound(c.knots.begin(), c.knots.end(), h) - c.knots.begin());
    // Keep the control points up to the one at h, and the knots up to the p copies of h.
    c.knots.resize(static_cast<size_t>(endIdx + p));
    c.cps.resize(static_cast<size_t>(endIdx * dim));
    if (c.isRational())
        c.weights.resize(static_cast<size_t>(endIdx));
    // The new span is about as long as an average one, and earlier parameters keep their points.
    // For degree 2 and knots 0 0 0 1 1 1 it is 1 / 2, so the knots become 0 0 0 1 1 1.5 1.5 1.5.
    const double span = std::max(h - c.lo(), 1.0) / std::max(1, endIdx - 1);
    for (int i = 0; i <= p; ++i)
        c.knots.push_back(h + span);
    double last[3];
    for (int d = 0; d < dim; ++d)
        last[d] = c.cps[static_cast<size_t>((endIdx - 1) * dim + d)];
    // Evenly spaced points on the segment; the last one, with f = 1, lands on the start point.
    for (int i = 1; i <= p; ++i) {
        const double f = static_cast<double>(i) / p;
        for (int d = 0; d < dim; ++d)
            c.cps.push_back(last[d] + (start[d] - last[d]) * f);
        if (c.isRational())
            c.weights.push_back(1.0);
    }
    c.refresh();
    if (c.isValid())
        *this = c;
}

}  // namespace genurbs_detail
