// Independent evaluation for the curve tests: textbook formulas written apart from the library
// (Cox-de Boor recursion, Simpson and Richardson-extrapolated polylines, the AGM perimeter).
#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace ref {

const double kPi = 3.14159265358979323846;

struct P2 {
    double x, y;
};

// The B-spline basis function N_{i,p}(t) by the recursive definition; the last span is closed
// on the right so that the curve's end parameter evaluates.
inline double basis(const std::vector<double>& U, int i, int p, double t)
{
    if (p == 0) {
        const bool lastSpan = t == U.back() && U[i] < U[i + 1] && U[i + 1] == U.back();
        return ((U[i] <= t && t < U[i + 1]) || lastSpan) ? 1.0 : 0.0;
    }
    double a = 0.0, b = 0.0;
    if (U[i + p] > U[i])
        a = (t - U[i]) / (U[i + p] - U[i]) * basis(U, i, p - 1, t);
    if (U[i + p + 1] > U[i + 1])
        b = (U[i + p + 1] - t) / (U[i + p + 1] - U[i + 1]) * basis(U, i + 1, p - 1, t);
    return a + b;
}

inline P2 nurbs(int p, const std::vector<double>& U, const std::vector<P2>& cps,
                const std::vector<double>& w, double t)
{
    double x = 0, y = 0, ws = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        const double n = basis(U, static_cast<int>(i), p, t) * (w.empty() ? 1.0 : w[i]);
        x += n * cps[i].x;
        y += n * cps[i].y;
        ws += n;
    }
    return {x / ws, y / ws};
}

// Polyline length with Richardson extrapolation over n and 2n chords: error O(n^-4).
inline double polylineLength(const std::function<P2(double)>& f, double a, double b, int n)
{
    auto poly = [&](int m) {
        double s = 0.0;
        P2 prev = f(a);
        for (int k = 1; k <= m; ++k) {
            const P2 q = f(a + (b - a) * k / m);
            s += std::hypot(q.x - prev.x, q.y - prev.y);
            prev = q;
        }
        return s;
    };
    const double l1 = poly(n), l2 = poly(2 * n);
    return (4.0 * l2 - l1) / 3.0;
}

inline double simpson(const std::function<double(double)>& f, double a, double b, int n)
{
    if (n % 2)
        ++n;
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int k = 1; k < n; ++k)
        s += f(a + h * k) * (k % 2 ? 4.0 : 2.0);
    return s * h / 3.0;
}

// Perimeter of the ellipse with semi-axes a >= b by the arithmetic-geometric mean.
inline double ellipsePerimeter(double a, double b)
{
    double an = 1.0, bn = b / a, cn = std::sqrt(1.0 - (b / a) * (b / a));
    double sum = 0.5 * cn * cn, pow2 = 0.5;
    for (int i = 0; i < 40 && cn > 1e-17; ++i) {
        const double na = 0.5 * (an + bn), nb = std::sqrt(an * bn);
        cn = 0.5 * (an - bn);
        an = na;
        bn = nb;
        pow2 *= 2.0;
        sum += pow2 * cn * cn;
    }
    const double K = kPi / (2.0 * an);
    return 4.0 * a * K * (1.0 - sum);
}

}  // namespace ref
