// The B-spline machinery behind the 2D and 3D NURBS curves, on control points of either
// dimension stored flat: evaluation with derivatives, knot insertion, splitting and trimming.
// Internal to the geometry library.
#pragma once

#include <cstddef>
#include <vector>

namespace genurbs_detail {

class NurbsCore {
public:
    int dim = 2;
    int degree = 1;
    bool periodic = false;
    std::vector<double> knots;
    std::vector<double> cps;      // dim values per control point
    std::vector<double> weights;  // empty for a non-rational curve

    int numCtrl() const { return dim > 0 ? static_cast<int>(cps.size()) / dim : 0; }
    bool isRational() const { return !weights.empty(); }
    // Degree at least 1, enough control points, knots ascending and as many as the control
    // points need, positive weights, finite numbers. Evaluation asks on every call, so the
    // answer is kept: whoever changes the data above calls refresh().
    bool isValid() const { return m_valid; }
    void refresh() { m_valid = checkValid(); }
    double lo() const;
    double hi() const;

    // A periodic curve given with one knot per control point plus one (the closed form) gets
    // its first degree control points repeated at the end and its knots continued by the period.
    void unwrapPeriodic();
    // out receives (numDeriv + 1) * dim values: the point, then each derivative.
    // An invalid curve evaluates to NaN.
    void evaluate(double t, int numDeriv, double* out) const;
    // Interior knots, distinct, ascending.
    void breakParams(std::vector<double>& out) const;

    void insertKnot(double u, int times);
    // Splits at u inside (lo, hi); both halves keep the parameterisation.
    bool split(double u, NurbsCore& left, NurbsCore& right) const;
    // Restricts the curve to [a, b] inside its domain.
    bool trim(double a, double b);
    // Joins the end back to the start with a straight span when they differ by more than tol.
    void makeClosed(double tol);
    // Applies f(point in, point out) to every control point: exact for affine maps.
    template <class F>
    void mapControlPoints(F f)
    {
        for (int i = 0; i < numCtrl(); ++i)
            f(&cps[static_cast<std::size_t>(i * dim)]);
        refresh();
    }

private:
    bool checkValid() const;
    int findSpan(double t) const;

    bool m_valid = false;
};

}  // namespace genurbs_detail
