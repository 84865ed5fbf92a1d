// Numerical algorithms shared by the 2D and the 3D curves: arc length by adaptive
// Gauss-Kronrod quadrature, the inverse of arc length, and the closest point. Internal to the
// geometry library; the curve classes call them through their public members.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace gecurve_detail {

// The parameter of sample k of n (n >= 2) at equal steps over [lo, hi]; the last one is hi
// itself, not a sum that may fall short of it.
inline double sampleParam(double lo, double hi, int k, int n)
{
    return k + 1 == n ? hi : lo + (hi - lo) * k / (n - 1);
}

// The relative accuracy of every numerically integrated length: far below what drawings need,
// so that lengths agree with closed forms to double precision where those exist.
constexpr double kLengthRelTol = 1.0e-13;
constexpr int kMaxQuadDepth = 40;
// The most subintervals one length may add by splitting. Far from the origin a curve's speed
// carries rounding noise above the relative target, so without a budget every branch would be
// split down to the depth limit; ordinary curves need a few dozen.
constexpr int kMaxQuadSplits = 1024;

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
    static const double xk[8] = {
        0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
        0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
        0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
        0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
    static const double wk[8] = {
        0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
        0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
        0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
        0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
    static const double wg[4] = {
        0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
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
double adaptiveLength(const Eval& ev, double a, double b, double absTol, int depth, int& splitsLeft)
{
    double k = 0.0, g = 0.0;
    gaussKronrod15<Eval, P, V>(ev, a, b, k, g);
    if (std::fabs(k - g) <= absTol || depth >= kMaxQuadDepth || splitsLeft <= 0 ||
        b - a <= 1.0e-15 * std::max(1.0, std::fabs(a)))
        return k;
    --splitsLeft;
    const double m = 0.5 * (a + b);
    return adaptiveLength<Eval, P, V>(ev, a, m, 0.5 * absTol, depth + 1, splitsLeft) +
           adaptiveLength<Eval, P, V>(ev, m, b, 0.5 * absTol, depth + 1, splitsLeft);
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
    int splitsLeft = kMaxQuadSplits;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double share = absTol * (cuts[i + 1] - cuts[i]) / (to - from);
        total += adaptiveLength<Eval, P, V>(ev, cuts[i], cuts[i + 1], share, 0, splitsLeft);
    }
    return total;
}

// The parameter at arc length len from datum, forwards or backwards, within [lo, hi];
// beyond the curve's ends the end speed is extrapolated.
template <class Eval, class P, class V>
double paramAtLength(const Eval& ev, const std::vector<double>& breaks, double lo, double hi,
                     double datum, double len, bool forward)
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

// Closest point over [lo, hi] by branch and bound over flat pieces of the curve: the curve is
// cut (per smooth span, then wherever its tangent turns by more than kMaxTurn) into pieces that
// stray from their chords by a bounded amount; every piece whose chord, less that bound, could
// hold a closer point than the best found so far is searched by Newton's method. Tight loops
// and cusps, which uniform sampling misses, are cut finely by the turn test.
constexpr double kMaxTurn = 0.35;
constexpr int kMaxTurnDepth = 10;

template <class P, class V>
double distanceToSegment(const P& q, const P& a, const P& b, double& frac)
{
    const V ab = b - a;
    const double l2 = ab.lengthSqrd();
    frac = l2 > 0.0 ? std::min(std::max((q - a).dotProduct(ab) / l2, 0.0), 1.0) : 0.0;
    return (q - (a + ab * frac)).length();
}

template <class P, class V>
struct FlatPiece {
    double ta, tb;
    P pa, pb;
    double deviation;
};

template <class Eval, class P, class V>
void cutByTurn(const Eval& ev, double ta, double tb, const P& pa, const P& pb, const V& da,
               const V& db, int depth, std::vector<FlatPiece<P, V>>& out)
{
    const double tm = 0.5 * (ta + tb);
    P pm;
    V dm[1];
    ev.evaluate(tm, 1, pm, dm);
    // Turn above kMaxTurn on either half, by cosines: cheaper than angles, and this runs for
    // every piece of every search.
    const double la = da.length(), lb = db.length(), lm = dm[0].length();
    const double cosMax = std::cos(kMaxTurn);
    const bool turning =
        la > 0.0 && lb > 0.0 && lm > 0.0 &&
        (da.dotProduct(dm[0]) < cosMax * la * lm || dm[0].dotProduct(db) < cosMax * lm * lb);
    if (turning && depth < kMaxTurnDepth) {
        cutByTurn<Eval, P, V>(ev, ta, tm, pa, pm, da, dm[0], depth + 1, out);
        cutByTurn<Eval, P, V>(ev, tm, tb, pm, pb, dm[0], db, depth + 1, out);
        return;
    }
    double f = 0.0;
    const double chord = (pb - pa).length();
    const double mid = distanceToSegment<P, V>(pm, pa, pb, f);
    const double turn =
        (da.length() > 0.0 && db.length() > 0.0) ? std::min(da.angleTo(db), 1.5) : 1.5;
    // A piece that turns by at most kMaxTurn on each half strays from its chord by at most
    // about half the chord times the tangent of its turn; the middle sample backs that up.
    const double bound = std::max(2.0 * mid, 0.5 * chord * std::tan(0.5 * turn) + mid);
    out.push_back({ta, tb, pa, pb, 1.5 * bound});
}

template <class Eval, class P, class V>
ClosestResult<P, V> closestPoint(const Eval& ev, const std::vector<double>& breaks, double lo,
                                 double hi, const P& q, int samplesPerSpan)
{
    std::vector<double> cuts{lo};
    for (double b : breaks)
        if (b > lo && b < hi)
            cuts.push_back(b);
    cuts.push_back(hi);
    std::vector<FlatPiece<P, V>> pieces;
    P pPrev;
    V dPrev[1];
    ev.evaluate(lo, 1, pPrev, dPrev);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        for (int k = 0; k < samplesPerSpan; ++k) {
            const double ta = cuts[i] + (cuts[i + 1] - cuts[i]) * k / samplesPerSpan;
            const double tb = k + 1 == samplesPerSpan
                                  ? cuts[i + 1]
                                  : cuts[i] + (cuts[i + 1] - cuts[i]) * (k + 1) / samplesPerSpan;
            P pb;
            V db[1];
            ev.evaluate(tb, 1, pb, db);
            cutByTurn<Eval, P, V>(ev, ta, tb, pPrev, pb, dPrev[0], db[0], 0, pieces);
            pPrev = pb;
            dPrev[0] = db[0];
        }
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
    std::vector<std::pair<double, size_t>> order;
    std::vector<double> fracs(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double d = distanceToSegment<P, V>(q, pieces[i].pa, pieces[i].pb, fracs[i]);
        const double dd = (pieces[i].pb - q).lengthSqrd();
        if (dd < best.dist2) {
            best.dist2 = dd;
            best.param = pieces[i].tb;
            best.point = pieces[i].pb;
        }
        order.push_back({d - pieces[i].deviation, i});
    }
    std::sort(order.begin(), order.end());
    for (const auto& entry : order) {
        if (entry.first > 0.0 && entry.first * entry.first > best.dist2)
            break;
        const FlatPiece<P, V>& pc = pieces[entry.second];
        const double start = pc.ta + (pc.tb - pc.ta) * fracs[entry.second];
        consider(refineClosest<Eval, P, V>(ev, q, start, pc.ta, pc.tb));
    }
    return best;
}

}  // namespace gecurve_detail
