/*
 * Computes the control points and knots of a spline that passes through given points. Parameters
 * follow the chord lengths between the points, the knots are averages of those parameters, and one
 * row of basis values per point gives a linear system that is solved for the control points.
 */
#include "database/dbsplinefit.h"

#include <algorithm>
#include <cmath>

namespace {

// Here n is the index of the last control point. No test for the start is needed, as the search
// begins at p and the knots made below have U[p] = 0, the smallest parameter.
int findSpan(const std::vector<double>& U, int n, int p, double u)
{
    if (u >= U[static_cast<size_t>(n + 1)])
        return n;
    int lo = p, hi = n + 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (u < U[static_cast<size_t>(mid)])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

void basis(const std::vector<double>& U, int span, double u, int p, std::vector<double>& N)
{
    std::vector<double> left(static_cast<size_t>(p + 1)), right(static_cast<size_t>(p + 1));
    N.assign(static_cast<size_t>(p + 1), 0.0);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[static_cast<size_t>(j)] = u - U[static_cast<size_t>(span + 1 - j)];
        right[static_cast<size_t>(j)] = U[static_cast<size_t>(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denom =
                right[static_cast<size_t>(r + 1)] + left[static_cast<size_t>(j - r)];
            const double temp = denom != 0.0 ? N[static_cast<size_t>(r)] / denom : 0.0;
            N[static_cast<size_t>(r)] = saved + right[static_cast<size_t>(r + 1)] * temp;
            saved = left[static_cast<size_t>(j - r)] * temp;
        }
        N[static_cast<size_t>(j)] = saved;
    }
}

}  // namespace

bool interpolateFitPoints(const std::vector<AcGePoint3d>& input, int& degree,
                          std::vector<AcGePoint3d>& ctrl, std::vector<double>& knots)
{
    // Repeated points carry no chord and would make the system singular.
    std::vector<AcGePoint3d> q;
    // Only neighbours at zero distance are merged, so a point may return later, as in a closed
    // curve whose last point equals its first.
    for (const AcGePoint3d& p : input)
        if (q.empty() || q.back().distanceTo(p) > 0.0)
            q.push_back(p);
    if (q.size() < 2)
        return false;
    const int n = static_cast<int>(q.size()) - 1;
    // A degree p needs p + 1 points, so three points asked for as a cubic give degree 2. The
    // caller's degree is changed to match the knots.
    const int p = std::max(1, std::min(degree, n));
    degree = p;
    std::vector<double> ub(q.size(), 0.0);
    for (size_t k = 1; k < q.size(); ++k)
        ub[k] = ub[k - 1] + q[k].distanceTo(q[k - 1]);
    knots.assign(static_cast<size_t>(n + p + 2), 0.0);
    for (int j = 0; j <= p; ++j)
        knots[static_cast<size_t>(n + 1 + j)] = ub.back();
    for (int j = 1; j <= n - p; ++j) {
        double sum = 0.0;
        // With five points at parameters 0 1 2 3 4 and degree 3, the one interior knot is (1 + 2 +
        // 3) / 3 = 2. Averaging places the knots among the parameters, which keeps the diagonal of
        // the matrix nonzero.
        for (int i = j; i <= j + p - 1; ++i)
            sum += ub[static_cast<size_t>(i)];
        knots[static_cast<size_t>(j + p)] = sum / p;
    }
    // The collocation matrix is banded; elimination without pivoting is stable for it.
    const size_t m = q.size();
    std::vector<std::vector<double>> A(m, std::vector<double>(m, 0.0));
    std::vector<double> N;
    for (size_t k = 0; k < m; ++k) {
        const int span = findSpan(knots, n, p, ub[k]);
        basis(knots, span, ub[k], p, N);
        for (int j = 0; j <= p; ++j)
            A[k][static_cast<size_t>(span - p + j)] = N[static_cast<size_t>(j)];
    }
    std::vector<AcGeVector3d> rhs(m);
    for (size_t k = 0; k < m; ++k)
        rhs[k] = q[k].asVector();
    for (size_t col = 0; col < m; ++col) {
        const double pivot = A[col][col];
        // On this failure degree and knots have already been overwritten, but ctrl is still
        // untouched.
        if (std::fabs(pivot) < 1e-300)
            return false;
        // Entries further than p below the diagonal are zero, so the rows after these need no
        // elimination.
        const size_t last = std::min(m, col + static_cast<size_t>(p) + 1);
        for (size_t row = col + 1; row < last; ++row) {
            const double f = A[row][col] / pivot;
            if (f == 0.0)
                continue;
            for (size_t c = col; c < std::min(m, col + 2 * static_cast<size_t>(p) + 1); ++c)
                A[row][c] -= f * A[col][c];
            rhs[row] -= rhs[col] * f;
        }
    }
    ctrl.assign(m, AcGePoint3d());
    // Back substitution runs from the last point to the first, because each row needs the control
    // points after it. The test before the decrement lets the unsigned index stop at 0 without
    // wrapping.
    for (size_t i = m; i-- > 0;) {
        AcGeVector3d v = rhs[i];
        for (size_t c = i + 1; c < std::min(m, i + 2 * static_cast<size_t>(p) + 1); ++c)
            v -= ctrl[c].asVector() * A[i][c];
        ctrl[i] = AcGePoint3d::kOrigin + v / A[i][i];
    }
    return true;
}
