// Numerical algorithms shared by the 2D and the 3D curves: arc length by adaptive
// Gauss-Kronrod quadrature, the inverse of arc length, and the closest point. Internal to the
// geometry library; the curve classes call them through their public members.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace gecurve_detail {

// The relative accuracy of every numerically integrated length: far below what drawings need,
// so that lengths agree with closed forms to double precision where those exist.
constexpr double kLengthRelTol = 1.0e-13;
constexpr int kMaxQuadDepth = 40;

// Eval must offer: void evaluate(double t, int numDeriv, P& p, V* derivs) const
template <class Eval, class P, class V>
double speedAt(const Eval& ev, double t)
{
    P p;
    V d[1];
    ev.evaluate(t, 1, p, d);
    return d[0].length();
}

template <class Eval, class P, class V>
void gaussKronrod15(const Eval& ev, double a, double b, double& kronrod, double& gauss)
{
    static const double xk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                 0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                 0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                 0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
    static const double wk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                 0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                 0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                 0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
    static const double wg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                 0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
    const double c = 0.5 * (a + b), h = 0.5 * (b - a);
    const double fc = speedAt<Eval, P, V>(ev, c);
    kronrod = wk[7] * fc;
    gauss = wg[3] * fc;
    for (int j = 0; j < 7; ++j) {
        const double f1 = speedAt<Eval, P, V>(ev, c - h * xk[j]);
        const double f2 = speedAt<Eval, P, V>(ev, c + h * xk[j]);
        kronrod += wk[j] * (f1 + f2);
        if (j % 2 == 1)
            gauss += wg[j / 2] * (f1 + f2);
    }
    kronrod *= h;
    gauss *= h;
}

template <class Eval, class P, class V>
double adaptiveLength(const Eval& ev, double a, double b, double absTol, int depth)
{
    double k = 0.0, g = 0.0;
    gaussKronrod15<Eval, P, V>(ev, a, b, k, g);
    if (std::fabs(k - g) <= absTol || depth >= kMaxQuadDepth || b - a <= 1.0e-15 * std::max(1.0, std::fabs(a)))
        return k;
    const double m = 0.5 * (a + b);
    return adaptiveLength<Eval, P, V>(ev, a, m, 0.5 * absTol, depth + 1)
        + adaptiveLength<Eval, P, V>(ev, m, b, 0.5 * absTol, depth + 1);
}

// Length between two parameters; breaks are the parameters where the curve may lose smoothness
// (knots), over which the quadrature is split. from > to gives the same positive length.
template <class Eval, class P, class V>
double curveLength(const Eval& ev, const std::vector<double>& breaks, double from, double to)
{
    if (from > to)
        std::swap(from, to);
    if (!(to > from))
        return 0.0;
    std::vector<double> cuts{from};
    for (double b : breaks)
        if (b > from && b < to)
            cuts.push_back(b);
    cuts.push_back(to);
    // A first coarse pass fixes the scale of the absolute error target.
    double coarse = 0.0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        double k = 0.0, g = 0.0;
        gaussKronrod15<Eval, P, V>(ev, cuts[i], cuts[i + 1], k, g);
        coarse += k;
    }
    const double absTol = std::max(coarse, 1.0e-300) * kLengthRelTol;
    double total = 0.0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double share = absTol * (cuts[i + 1] - cuts[i]) / (to - from);
        total += adaptiveLength<Eval, P, V>(ev, cuts[i], cuts[i + 1], share, 0);
    }
    return total;
}

// The parameter at arc length len from datum, forwards or backwards, within [lo, hi];
// beyond the curve's ends the end speed is extrapolated.
template <class Eval, class P, class V>
double paramAtLength(const Eval& ev, const std::vector<double>& breaks, double lo, double hi, double datum,
                     double len, bool forward)
{
    if (len <= 0.0)
        return datum;
    const double end = forward ? hi : lo;
    const double total = curveLength<Eval, P, V>(ev, breaks, datum, end);
    if (len >= total) {
        const double sp = speedAt<Eval, P, V>(ev, end);
        const double extra = sp > 0.0 ? (len - total) / sp : 0.0;
        return forward ? end + extra : end - extra;
    }
    // Safeguarded Newton on s(t) - len, with the bracket [a, b] in the walking direction.
    double a = datum, b = end;
    double t = datum + (end - datum) * (len / total);
    for (int it = 0; it < 100; ++it) {
        const double s = curveLength<Eval, P, V>(ev, breaks, datum, t);
        const double f = s - len;
        if (std::fabs(f) <= kLengthRelTol * std::max(total, 1.0e-300) * 4.0)
            return t;
        if (f > 0.0)
            b = t;
        else
            a = t;
        const double sp = speedAt<Eval, P, V>(ev, t);
        double next = sp > 0.0 ? (forward ? t - f / sp : t + f / sp) : 0.5 * (a + b);
        const bool inside = forward ? (next > std::min(a, b) && next < std::max(a, b))
                                    : (next > std::min(a, b) && next < std::max(a, b));
        if (!inside)
            next = 0.5 * (a + b);
        if (next == t)
            return t;
        t = next;
    }
    return t;
}

template <class P, class V>
struct ClosestResult {
    double param = 0.0;
    double dist2 = 0.0;
    P point;
};

// Newton on g(t) = C'(t).(C(t) - q) inside [a, b], starting at t.
template <class Eval, class P, class V>
double refineClosest(const Eval& ev, const P& q, double t, double a, double b)
{
    for (int it = 0; it < 50; ++it) {
        P p;
        V d[2];
        ev.evaluate(t, 2, p, d);
        const V r = p - q;
        const double g = d[0].dotProduct(r);
        const double gp = d[1].dotProduct(r) + d[0].dotProduct(d[0]);
        double next;
        if (gp > 0.0)
            next = t - g / gp;
        else
            next = g > 0.0 ? a : b;
        next = std::min(std::max(next, a), b);
        if (std::fabs(next - t) <= 1.0e-15 * std::max(1.0, std::fabs(t)))
            return next;
        t = next;
    }
    return t;
}

// Closest point over [lo, hi] by dense sampling per smooth span, then Newton from every local
// minimum of the samples, so that a far local minimum never hides the global one.
template <class Eval, class P, class V>
ClosestResult<P, V> closestPoint(const Eval& ev, const std::vector<double>& breaks, double lo, double hi,
                                 const P& q, int samplesPerSpan)
{
    std::vector<double> cuts{lo};
    for (double b : breaks)
        if (b > lo && b < hi)
            cuts.push_back(b);
    cuts.push_back(hi);
    std::vector<double> ts;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        for (int k = 0; k < samplesPerSpan; ++k)
            ts.push_back(cuts[i] + (cuts[i + 1] - cuts[i]) * k / samplesPerSpan);
    ts.push_back(hi);
    std::vector<double> d2(ts.size());
    for (size_t i = 0; i < ts.size(); ++i) {
        P p;
        ev.evaluate(ts[i], 0, p, nullptr);
        d2[i] = (p - q).lengthSqrd();
    }
    ClosestResult<P, V> best;
    best.dist2 = -1.0;
    auto consider = [&](double t) {
        P p;
        ev.evaluate(t, 0, p, nullptr);
        const double dd = (p - q).lengthSqrd();
        if (best.dist2 < 0.0 || dd < best.dist2) {
            best.dist2 = dd;
            best.param = t;
            best.point = p;
        }
    };
    consider(lo);
    consider(hi);
    for (size_t i = 0; i < ts.size(); ++i) {
        const bool leftOk = i == 0 || d2[i] <= d2[i - 1];
        const bool rightOk = i + 1 == ts.size() || d2[i] <= d2[i + 1];
        if (!(leftOk && rightOk))
            continue;
        const double a = i == 0 ? ts[0] : ts[i - 1];
        const double b = i + 1 == ts.size() ? ts[i] : ts[i + 1];
        consider(refineClosest<Eval, P, V>(ev, q, ts[i], a, b));
    }
    return best;
}

}  // namespace gecurve_detail
