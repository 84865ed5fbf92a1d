#include "geometry/gecurvecurveint2d.h"

#include "geometry/gecircarc2d.h"
#include "geometry/gecurvealgo.h"
#include "geometry/gelinear2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace {

using IntPoint = AcGeCurveCurveInt2d::IntPoint;
using Overlap = AcGeCurveCurveInt2d::Overlap;

const double kTwoPi = 6.283185307179586476925286766559;
// Sine of the angle below which two tangents count as one direction (tangential contact).
const double kTangentSine = 1.0e-6;
// Sine above which a contact is certainly transversal, so no overlap can start there.
const double kTransversalSine = 1.0e-3;
// Largest turn of the tangent within one flat piece of the subdivision.
const double kMaxPieceTurn = 0.2;
const int kMaxPieceDepth = 16;

double lowerOf(const AcGeInterval& i)
{
    return i.isBoundedBelow() ? i.lowerBound() : -std::numeric_limits<double>::infinity();
}
double upperOf(const AcGeInterval& i)
{
    return i.isBoundedAbove() ? i.upperBound() : std::numeric_limits<double>::infinity();
}
double clampTo(double v, const AcGeInterval& i)
{
    return std::min(std::max(v, lowerOf(i)), upperOf(i));
}

template <class Curve>
AcGeVector2d tangentAt(const Curve& c, double t)
{
    AcGePoint2d p;
    AcGeVector2d d[1];
    c.evaluate(t, 1, p, d);
    return d[0];
}

double sineBetween(const AcGeVector2d& a, const AcGeVector2d& b)
{
    const double la = a.length(), lb = b.length();
    if (la == 0.0 || lb == 0.0)
        return 1.0;
    return std::fabs(a.crossProduct(b)) / (la * lb);
}

// A line segment seen through its class, not its virtual calls: most pairs of a drawing are two
// segments, and through the curve every point, parameter and length would be a virtual call.
// Each member is the segment's own arithmetic, so both ways give the same bits. The end points
// and the speed are worked out once: a pair asks for them a dozen times, each time alike.
class SegmentView {
public:
    explicit SegmentView(const AcGeLineSeg2d& segment) : m_segment(segment)
    {
        segment.getInterval(m_interval);
        m_ends[0] = segment.pointAt(m_interval.lowerBound());
        m_ends[1] = segment.pointAt(m_interval.upperBound());
        m_speed = segment.vector().length();
    }

    const AcGeCurve2d& curve() const { return m_segment; }
    AcGePoint2d pointOnLine() const { return m_segment.pointOnLine(); }
    const AcGeVector2d& vector() const { return m_segment.vector(); }
    void getInterval(AcGeInterval& interval) const
    {
        interval.set(m_interval.lowerBound(), m_interval.upperBound());
    }
    AcGePoint2d evalPoint(double t) const { return m_segment.pointAt(t); }
    void evaluate(double t, int numDeriv, AcGePoint2d& p, AcGeVector2d* derivs) const
    {
        m_segment.AcGeLinearEnt2d::evaluate(t, numDeriv, p, derivs);
    }
    double carrierParamOf(const AcGePoint2d& pnt) const { return m_segment.carrierParamOf(pnt); }
    double paramOf(const AcGePoint2d& pnt) const
    {
        return std::min(std::max(carrierParamOf(pnt), m_interval.lowerBound()),
                        m_interval.upperBound());
    }
    double length(double fromParam, double toParam) const
    {
        return std::fabs(toParam - fromParam) * m_speed;
    }
    // The length of vector().
    double speed() const { return m_speed; }
    // The point at the lower (0) or upper (1) bound of the interval.
    const AcGePoint2d& endPoint(int which) const { return m_ends[which]; }
    bool isClosed(const AcGeTol& tol) const { return m_ends[0].isEqualTo(m_ends[1], tol); }

private:
    const AcGeLineSeg2d& m_segment;
    AcGeInterval m_interval;
    AcGePoint2d m_ends[2];
    double m_speed = 0.0;
};

// The point at the lower (0) or upper (1) bound of `interval`, the curve's own.
template <class Curve>
AcGePoint2d endPointOf(const Curve& c, const AcGeInterval& interval, int which)
{
    return c.evalPoint(which == 0 ? lowerOf(interval) : upperOf(interval));
}
const AcGePoint2d& endPointOf(const SegmentView& c, const AcGeInterval&, int which)
{
    return c.endPoint(which);
}

// The sine of the angle between the two curves' tangents at t1 and t2. A segment's tangent is
// its vector, whose length the view keeps.
template <class C1, class C2>
double tangentSine(const C1& c1, double t1, const C2& c2, double t2)
{
    return sineBetween(tangentAt(c1, t1), tangentAt(c2, t2));
}
double tangentSine(const SegmentView& c1, double, const SegmentView& c2, double)
{
    const double la = c1.speed(), lb = c2.speed();
    if (la == 0.0 || lb == 0.0)
        return 1.0;
    return std::fabs(c1.vector().crossProduct(c2.vector())) / (la * lb);
}

double speedOf(const AcGeLinearEnt2d& line)
{
    return line.vector().length();
}
double speedOf(const SegmentView& segment)
{
    return segment.speed();
}

// The curve itself, for the rare searches that only the curve offers.
const AcGeCurve2d& curveOf(const AcGeCurve2d& c)
{
    return c;
}
const AcGeCurve2d& curveOf(const SegmentView& c)
{
    return c.curve();
}

// The state of one intersection run. The pair (A, B) handed to the closed-form solvers may be
// the two curves in either order; add() puts the parameters back in the caller's order.
template <class C1, class C2>
struct RunOf {
    const C1& c1;
    const C2& c2;
    double tol;
    AcGeInterval i1, i2;
    std::vector<IntPoint> hits;
    std::vector<Overlap> overlaps;
    bool swapped = false;
    double scale = 1.0;
    double length1 = 0.0, length2 = 0.0;  // measured by the subdivision

    RunOf(const C1& a, const C2& b, double t) : c1(a), c2(b), tol(t)
    {
        c1.getInterval(i1);
        c2.getInterval(i2);
    }

    void add(double paramA, double paramB)
    {
        IntPoint h;
        h.param1 = swapped ? paramB : paramA;
        h.param2 = swapped ? paramA : paramB;
        hits.push_back(h);
    }

    void addOverlap(const AcGeInterval& rangeA, const AcGeInterval& rangeB)
    {
        Overlap o;
        o.range1 = swapped ? rangeB : rangeA;
        o.range2 = swapped ? rangeA : rangeB;
        overlaps.push_back(o);
    }
};
using Run = RunOf<AcGeCurve2d, AcGeCurve2d>;

// ---------------------------------------------------------------------------------------------
// Closed forms

// How two lines lie to each other, worked out in one place: a caller asking only whether two
// segments lie along each other then gets the very answer the closed form goes by.
struct LinePairShape {
    AcGeVector2d da, db;
    double la = 0.0, lb = 0.0;
    AcGePoint2d a0, bs, be;
    double dbs = 0.0, dbe = 0.0, den = 0.0;
    bool degenerate = false;
    bool parallel = false;
};

template <class Line>
LinePairShape shapeOf(const Line& a, const Line& b, const AcGeInterval& ib, double tol)
{
    LinePairShape shape;
    shape.da = a.vector();
    shape.db = b.vector();
    shape.la = speedOf(a);
    shape.lb = speedOf(b);
    shape.degenerate = shape.la == 0.0 || shape.lb == 0.0;
    if (shape.degenerate)
        return shape;
    const AcGeVector2d& da = shape.da;
    const double la = shape.la;
    shape.a0 = a.pointOnLine();
    shape.bs = endPointOf(b, ib, 0);
    shape.be = endPointOf(b, ib, 1);
    shape.dbs = std::fabs(da.crossProduct(shape.bs - shape.a0)) / la;
    shape.dbe = std::fabs(da.crossProduct(shape.be - shape.a0)) / la;
    shape.den = da.crossProduct(shape.db);
    shape.parallel =
        std::fabs(shape.den) <= 1.0e-12 * la * shape.lb || (shape.dbs <= tol && shape.dbe <= tol);
    return shape;
}

template <class Line, class R>
void intersectLineLine(const Line& a, const Line& b, R& run)
{
    AcGeInterval ia, ib;
    a.getInterval(ia);
    b.getInterval(ib);
    const double tol = run.tol;
    const LinePairShape shape = shapeOf(a, b, ib, tol);
    if (shape.degenerate)
        return;
    const AcGeVector2d &da = shape.da, &db = shape.db;
    const double la = shape.la, lb = shape.lb;
    const AcGePoint2d &a0 = shape.a0, b0 = b.pointOnLine();
    const AcGePoint2d &bs = shape.bs, &be = shape.be;
    const double dbs = shape.dbs, dbe = shape.dbe, den = shape.den;
    if (!shape.parallel) {
        const AcGeVector2d w = b0 - a0;
        const double s = w.crossProduct(db) / den, t = w.crossProduct(da) / den;
        if (s < lowerOf(ia) - tol / la || s > upperOf(ia) + tol / la ||
            t < lowerOf(ib) - tol / lb || t > upperOf(ib) + tol / lb)
            return;
        const double sc = clampTo(s, ia), tc = clampTo(t, ib);
        if (a.evalPoint(sc).distanceTo(b.evalPoint(tc)) <= tol)
            run.add(sc, tc);
        return;
    }
    if (std::fabs(da.crossProduct(b0 - a0)) / la > tol && !(dbs <= tol && dbe <= tol))
        return;
    // Collinear: the common stretch, if longer than the tolerance, is an overlap; a shorter one
    // is a touching of ends, which the end pass reports.
    const double u0 = (bs - a0).dotProduct(da) / (la * la),
                 u1 = (be - a0).dotProduct(da) / (la * la);
    const double lo = std::max(lowerOf(ia), std::min(u0, u1)),
                 hi = std::min(upperOf(ia), std::max(u0, u1));
    if ((hi - lo) * la <= tol)
        return;
    const double t0 = b.carrierParamOf(a.evalPoint(lo)), t1 = b.carrierParamOf(a.evalPoint(hi));
    run.addOverlap(AcGeInterval(lo, hi),
                   AcGeInterval(clampTo(std::min(t0, t1), ib), clampTo(std::max(t0, t1), ib)));
}

void intersectLineArc(const AcGeLinearEnt2d& a, const AcGeCircArc2d& arc, Run& run)
{
    AcGeInterval ia;
    a.getInterval(ia);
    const AcGeVector2d da = a.vector();
    const double la = da.length();
    if (la == 0.0)
        return;
    const double tol = run.tol;
    const AcGePoint2d c = arc.center();
    const double r = arc.radius();
    const AcGeVector2d f = a.pointOnLine() - c;
    const double sFoot = -f.dotProduct(da) / (la * la);
    const double d = (a.evalPoint(sFoot) - c).length();
    if (d > r + tol)
        return;
    // One root where the line touches the circle, else the two crossings.
    double roots[2] = {sFoot, sFoot};
    int rootCount = 1;
    if (std::fabs(d - r) > tol) {
        const double h = std::sqrt(std::max(r * r - d * d, 0.0)) / la;
        roots[0] = sFoot - h;
        roots[1] = sFoot + h;
        rootCount = 2;
    }
    for (int k = 0; k < rootCount; ++k) {
        const double s = roots[k];
        if (s < lowerOf(ia) - tol / la || s > upperOf(ia) + tol / la)
            continue;
        const double sc = clampTo(s, ia);
        const AcGePoint2d p = a.evalPoint(sc);
        const double theta = arc.paramOf(p);
        if (arc.evalPoint(theta).distanceTo(p) <= tol)
            run.add(sc, theta);
    }
}

// Two arcs of one circle: the angular ranges they share.
void overlapSameCircle(const AcGeCircArc2d& a, const AcGeCircArc2d& b, Run& run)
{
    const double r = a.radius();
    const double sb = b.startAng(), eb = b.endAng(), spanB = eb - sb;
    const bool sameSense = a.isClockWise() == b.isClockWise();
    // Where b's range begins, as an angle of a.
    const double begin =
        a.angleOfDirection((sameSense ? b.startPoint() : b.endPoint()) - a.center());
    for (int k = -2; k <= 2; ++k) {
        const double from = begin + kTwoPi * k;
        const double lo = std::max(a.startAng(), from), hi = std::min(a.endAng(), from + spanB);
        if ((hi - lo) * r <= run.tol)
            continue;
        const double tLo = sameSense ? sb + (lo - from) : eb - (lo - from);
        const double tHi = sameSense ? sb + (hi - from) : eb - (hi - from);
        run.addOverlap(AcGeInterval(lo, hi), AcGeInterval(std::min(tLo, tHi), std::max(tLo, tHi)));
    }
}

void intersectArcArc(const AcGeCircArc2d& a, const AcGeCircArc2d& b, Run& run)
{
    const double tol = run.tol;
    const double r1 = a.radius(), r2 = b.radius();
    const AcGeVector2d v = b.center() - a.center();
    const double d = v.length();
    if (d <= tol && std::fabs(r1 - r2) <= tol) {
        overlapSameCircle(a, b, run);
        return;
    }
    if (d == 0.0 || d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol)
        return;
    const AcGeVector2d u = v / d;
    std::vector<AcGePoint2d> pts;
    if (std::fabs(d - (r1 + r2)) <= tol) {
        pts.push_back(a.center() + u * (r1 + 0.5 * (d - r1 - r2)));
    } else if (std::fabs(d - std::fabs(r1 - r2)) <= tol) {
        pts.push_back(r1 >= r2 ? a.center() + u * r1 : a.center() - u * r1);
    } else {
        const double x = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
        const double h = std::sqrt(std::max(r1 * r1 - x * x, 0.0));
        pts.push_back(a.center() + u * x + u.perpVector() * h);
        pts.push_back(a.center() + u * x - u.perpVector() * h);
    }
    for (const AcGePoint2d& p : pts) {
        const double ta = a.paramOf(p), tb = b.paramOf(p);
        const AcGePoint2d qa = a.evalPoint(ta), qb = b.evalPoint(tb);
        if (qa.distanceTo(p) <= tol && qb.distanceTo(p) <= tol && qa.distanceTo(qb) <= tol)
            run.add(ta, tb);
    }
}

// True when the pair was solved in closed form.
bool intersectAnalytic(Run& run)
{
    const AcGeCurve2d& c1 = run.c1;
    const AcGeCurve2d& c2 = run.c2;
    const bool line1 = c1.isKindOf(AcGe::kLinearEnt2d), line2 = c2.isKindOf(AcGe::kLinearEnt2d);
    const bool arc1 = c1.type() == AcGe::kCircArc2d, arc2 = c2.type() == AcGe::kCircArc2d;
    if (line1 && line2) {
        intersectLineLine(static_cast<const AcGeLinearEnt2d&>(c1),
                          static_cast<const AcGeLinearEnt2d&>(c2), run);
    } else if (line1 && arc2) {
        intersectLineArc(static_cast<const AcGeLinearEnt2d&>(c1),
                         static_cast<const AcGeCircArc2d&>(c2), run);
    } else if (arc1 && line2) {
        run.swapped = true;
        intersectLineArc(static_cast<const AcGeLinearEnt2d&>(c2),
                         static_cast<const AcGeCircArc2d&>(c1), run);
        run.swapped = false;
    } else if (arc1 && arc2) {
        intersectArcArc(static_cast<const AcGeCircArc2d&>(c1),
                        static_cast<const AcGeCircArc2d&>(c2), run);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Subdivision for ellipses and NURBS curves

struct Pieces {
    std::vector<double> t;          // piece i runs from t[i] to t[i + 1]
    std::vector<AcGePoint2d> p;     // the curve points at t
    std::vector<double> deviation;  // how far the curve may stray from the chord of piece i
};

double distanceToChord(const AcGePoint2d& q, const AcGePoint2d& a, const AcGePoint2d& b)
{
    const AcGeVector2d ab = b - a;
    const double l2 = ab.lengthSqrd();
    if (l2 == 0.0)
        return q.distanceTo(a);
    const double u = std::min(std::max((q - a).dotProduct(ab) / l2, 0.0), 1.0);
    return q.distanceTo(a + ab * u);
}

void subdividePiece(const AcGeCurve2d& c, double ta, double tb, const AcGePoint2d& pa,
                    const AcGePoint2d& pb, int depth, Pieces& out)
{
    const AcGeVector2d da = tangentAt(c, ta), db = tangentAt(c, tb);
    const double turn = (da.length() > 0.0 && db.length() > 0.0) ? da.angleTo(db) : 0.0;
    double measured = 0.0;
    AcGePoint2d mid;
    for (double f : {0.25, 0.5, 0.75}) {
        const AcGePoint2d q = c.evalPoint(ta + (tb - ta) * f);
        if (f == 0.5)
            mid = q;
        measured = std::max(measured, distanceToChord(q, pa, pb));
    }
    const double chord = pa.distanceTo(pb);
    const bool flat = turn <= kMaxPieceTurn && measured <= 0.25 * std::max(chord, 1.0e-300);
    if (!flat && depth < kMaxPieceDepth) {
        const double tm = 0.5 * (ta + tb);
        subdividePiece(c, ta, tm, pa, mid, depth + 1, out);
        subdividePiece(c, tm, tb, mid, pb, depth + 1, out);
        return;
    }
    out.t.push_back(tb);
    out.p.push_back(pb);
    // Bound the stray by the measured samples and by what the tangent turn allows.
    out.deviation.push_back(
        std::max(1.5 * measured, 0.5 * chord * std::tan(0.5 * std::min(turn, 1.5))));
}

Pieces flatten(const AcGeCurve2d& c, const AcGeInterval& range)
{
    std::vector<double> cuts{range.lowerBound()};
    std::vector<double> breaks;
    c.getBreakParams(breaks);
    for (double b : breaks)
        if (b > range.lowerBound() && b < range.upperBound())
            cuts.push_back(b);
    cuts.push_back(range.upperBound());
    Pieces out;
    out.t.push_back(range.lowerBound());
    out.p.push_back(c.evalPoint(range.lowerBound()));
    const int initial = std::max(2, c.samplesPerSpan() / 2);
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        for (int j = 0; j < initial; ++j) {
            const double ta = cuts[k] + (cuts[k + 1] - cuts[k]) * j / initial;
            const double tb = j + 1 == initial
                                  ? cuts[k + 1]
                                  : cuts[k] + (cuts[k + 1] - cuts[k]) * (j + 1) / initial;
            subdividePiece(c, ta, tb, out.p.back(), c.evalPoint(tb), 0, out);
        }
    }
    return out;
}

struct Box {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
    void add(const AcGePoint2d& p, double grow)
    {
        x0 = std::min(x0, p.x - grow);
        y0 = std::min(y0, p.y - grow);
        x1 = std::max(x1, p.x + grow);
        y1 = std::max(y1, p.y + grow);
    }
    void add(const Box& b)
    {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
    bool meets(const Box& b, double gap) const
    {
        return x0 <= b.x1 + gap && b.x0 <= x1 + gap && y0 <= b.y1 + gap && b.y0 <= y1 + gap;
    }
};

// A bounding-box hierarchy over the pieces, split in curve order.
struct PieceTree {
    struct Node {
        Box box;
        int first = 0, count = 0;
        int left = -1, right = -1;
    };
    std::vector<Node> nodes;

    int build(const Pieces& pc, int first, int count)
    {
        Node n;
        n.first = first;
        n.count = count;
        for (int i = first; i < first + count; ++i) {
            n.box.add(pc.p[static_cast<size_t>(i)], pc.deviation[static_cast<size_t>(i)]);
            n.box.add(pc.p[static_cast<size_t>(i + 1)], pc.deviation[static_cast<size_t>(i)]);
        }
        const int idx = static_cast<int>(nodes.size());
        nodes.push_back(n);
        if (count > 4) {
            const int half = count / 2;
            const int l = build(pc, first, half);
            const int r = build(pc, first + half, count - half);
            nodes[static_cast<size_t>(idx)].left = l;
            nodes[static_cast<size_t>(idx)].right = r;
        }
        return idx;
    }
};

// Closest points of two segments as fractions along them, and their distance.
double segmentDistance(const AcGePoint2d& a0, const AcGePoint2d& a1, const AcGePoint2d& b0,
                       const AcGePoint2d& b1, double& u, double& v)
{
    const AcGeVector2d da = a1 - a0, db = b1 - b0, w = b0 - a0;
    const double den = da.crossProduct(db);
    if (den != 0.0) {
        const double s = w.crossProduct(db) / den, t = w.crossProduct(da) / den;
        if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) {
            u = s;
            v = t;
            return 0.0;
        }
    }
    double best = std::numeric_limits<double>::infinity();
    auto tryPoint = [&](const AcGePoint2d& q, const AcGePoint2d& s0, const AcGeVector2d& d,
                        bool onA, double fixed) {
        const double l2 = d.lengthSqrd();
        const double f = l2 > 0.0 ? std::min(std::max((q - s0).dotProduct(d) / l2, 0.0), 1.0) : 0.0;
        const double dist = q.distanceTo(s0 + d * f);
        if (dist < best) {
            best = dist;
            u = onA ? f : fixed;
            v = onA ? fixed : f;
        }
    };
    tryPoint(b0, a0, da, true, 0.0);
    tryPoint(b1, a0, da, true, 1.0);
    tryPoint(a0, b0, db, false, 0.0);
    tryPoint(a1, b0, db, false, 1.0);
    return best;
}

// Damped Gauss-Newton on C1(s) - C2(t) = 0 inside both intervals: Newton's quadratic
// convergence at transversal crossings, and still convergent at tangential ones, where it ends
// at the closest approach. Returns the final distance.
double refinePair(const AcGeCurve2d& c1, const AcGeCurve2d& c2, const AcGeInterval& i1,
                  const AcGeInterval& i2, double& s, double& t)
{
    auto eval = [&](double ss, double tt, AcGeVector2d& f, AcGeVector2d& d1, AcGeVector2d& d2) {
        AcGePoint2d p1, p2;
        AcGeVector2d g1[1], g2[1];
        c1.evaluate(ss, 1, p1, g1);
        c2.evaluate(tt, 1, p2, g2);
        f = p1 - p2;
        d1 = g1[0];
        d2 = g2[0];
    };
    AcGeVector2d f, d1, d2;
    eval(s, t, f, d1, d2);
    double err = f.length();
    // Pure Gauss-Newton while it makes progress: damping slows the halving steps that lead into
    // a tangential contact.
    double lambda = 0.0;
    for (int it = 0; it < 100 && err > 0.0; ++it) {
        const double a11 = d1.dotProduct(d1), a12 = -d1.dotProduct(d2), a22 = d2.dotProduct(d2);
        const double g1 = d1.dotProduct(f), g2 = -d2.dotProduct(f);
        const double m11 = a11 * (1.0 + lambda), m22 = a22 * (1.0 + lambda);
        const double det = m11 * m22 - a12 * a12;
        if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
            break;
        const double ds = -(m22 * g1 - a12 * g2) / det, dt = -(m11 * g2 - a12 * g1) / det;
        const double ns = clampTo(s + ds, i1), nt = clampTo(t + dt, i2);
        AcGeVector2d nf, nd1, nd2;
        eval(ns, nt, nf, nd1, nd2);
        const double nerr = nf.length();
        if (nerr < err) {
            const bool tiny = std::fabs(ns - s) <= 1.0e-15 * std::max(1.0, std::fabs(s)) &&
                              std::fabs(nt - t) <= 1.0e-15 * std::max(1.0, std::fabs(t));
            s = ns;
            t = nt;
            f = nf;
            d1 = nd1;
            d2 = nd2;
            err = nerr;
            lambda = lambda * 0.1 < 1.0e-12 ? 0.0 : lambda * 0.1;
            if (tiny)
                break;
        } else {
            lambda = std::max(lambda * 10.0, 1.0e-9);
            if (lambda > 1.0e12)
                break;
        }
    }
    return err;
}

// Newton on the conditions of a tangential contact: the first curve's point lies on the
// second curve's normal, and the tangents are parallel. Unlike the distance itself, these
// conditions have a simple root at a touching point, so the search converges quadratically to
// the point of closest approach of two curves that run side by side. Returns the distance there.
double refineTangency(const AcGeCurve2d& c1, const AcGeCurve2d& c2, const AcGeInterval& i1,
                      const AcGeInterval& i2, double& s, double& t)
{
    for (int it = 0; it < 40; ++it) {
        AcGePoint2d p1, p2;
        AcGeVector2d a[2], b[2];
        c1.evaluate(s, 2, p1, a);
        c2.evaluate(t, 2, p2, b);
        const AcGeVector2d f = p1 - p2;
        // g1: the offset is along the second curve's normal; g2: the tangents are parallel.
        const double g1 = f.dotProduct(b[0]), g2 = a[0].crossProduct(b[0]);
        const double j11 = a[0].dotProduct(b[0]), j12 = f.dotProduct(b[1]) - b[0].dotProduct(b[0]);
        const double j21 = a[1].crossProduct(b[0]), j22 = a[0].crossProduct(b[1]);
        const double det = j11 * j22 - j12 * j21;
        if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
            break;
        const double ns = clampTo(s - (j22 * g1 - j12 * g2) / det, i1);
        const double nt = clampTo(t - (j11 * g2 - j21 * g1) / det, i2);
        const bool tiny = std::fabs(ns - s) <= 1.0e-15 * std::max(1.0, std::fabs(s)) &&
                          std::fabs(nt - t) <= 1.0e-15 * std::max(1.0, std::fabs(t));
        s = ns;
        t = nt;
        if (tiny)
            break;
    }
    return c1.evalPoint(s).distanceTo(c2.evalPoint(t));
}

// One stretch of a curve during the pair search: its chord, how far the curve may stray from
// that chord, and how much its tangent turns.
struct Span {
    double ta = 0.0, tb = 0.0;
    AcGePoint2d pa, pb;
    double deviation = 0.0;
    double turn = 0.0;
};

Span makeSpan(const AcGeCurve2d& c, double ta, double tb, const AcGePoint2d& pa,
              const AcGePoint2d& pb)
{
    Span s;
    s.ta = ta;
    s.tb = tb;
    s.pa = pa;
    s.pb = pb;
    // The turn through the middle as well: the end tangents of an S-shaped span may agree.
    const AcGeVector2d da = tangentAt(c, ta), dm = tangentAt(c, 0.5 * (ta + tb)),
                       db = tangentAt(c, tb);
    const bool regular = da.length() > 0.0 && dm.length() > 0.0 && db.length() > 0.0;
    s.turn = regular ? da.angleTo(dm) + dm.angleTo(db) : 1.5;
    double measured = 0.0;
    for (double f : {0.25, 0.5, 0.75})
        measured = std::max(measured, distanceToChord(c.evalPoint(ta + (tb - ta) * f), pa, pb));
    s.deviation =
        std::max(1.5 * measured, 0.5 * pa.distanceTo(pb) * std::tan(0.5 * std::min(s.turn, 1.5)));
    return s;
}

// The parameter range of a span widened by half its length on each side, within the interval.
AcGeInterval nearSpan(const Span& s, const AcGeInterval& whole)
{
    const double grow = 0.5 * (s.tb - s.ta);
    return AcGeInterval(std::max(s.ta - grow, whole.lowerBound()),
                        std::min(s.tb + grow, whole.upperBound()));
}

// Adds a contact found by the distance search. Into a tangential contact that search creeps
// only linearly and may stop anywhere inside the tolerance; the tangency conditions then put
// the contact where the curves actually touch.
void addPolished(Run& run, const Span& a, const Span& b, double s, double t)
{
    if (sineBetween(tangentAt(run.c1, s), tangentAt(run.c2, t)) <= kTransversalSine) {
        double ps = s, pt = t;
        if (refineTangency(run.c1, run.c2, nearSpan(a, run.i1), nearSpan(b, run.i2), ps, pt) <=
            run.tol) {
            s = ps;
            t = pt;
        }
    }
    run.add(s, t);
}

// Refines the seed at fractions u, v of the two chords into a contact, if there is one.
void seedContact(Run& run, const Span& a, const Span& b, double u, double v)
{
    const double s0 = a.ta + (a.tb - a.ta) * u, t0 = b.ta + (b.tb - b.ta) * v;
    // First near the two spans, so that the search cannot run off to another meeting (which
    // its own spans find) and miss a tangential one here; then by the tangency conditions near
    // the spans; last over the whole curves, for a seed that the bounds held back.
    double s = s0, t = t0;
    if (refinePair(run.c1, run.c2, nearSpan(a, run.i1), nearSpan(b, run.i2), s, t) <= run.tol) {
        addPolished(run, a, b, s, t);
        return;
    }
    s = s0;
    t = t0;
    if (refineTangency(run.c1, run.c2, nearSpan(a, run.i1), nearSpan(b, run.i2), s, t) <= run.tol) {
        run.add(s, t);
        return;
    }
    s = s0;
    t = t0;
    if (refinePair(run.c1, run.c2, run.i1, run.i2, s, t) <= run.tol)
        addPolished(run, a, b, s, t);
}

// The first span lies on the second curve near the second span: each of three of its points
// projects (by Newton's method from the matching place of the second span) within the
// tolerance. A failed projection only means the pair is split further.
bool spansCoincide(const Run& run, const Span& a, const Span& b, bool reversed)
{
    const AcGeInterval near = nearSpan(b, run.i2);
    for (double f : {0.25, 0.5, 0.75}) {
        const AcGePoint2d q = run.c1.evalPoint(a.ta + (a.tb - a.ta) * f);
        const double guess = b.ta + (b.tb - b.ta) * (reversed ? 1.0 - f : f);
        const double t = gecurve_detail::refineClosest<AcGeCurve2d, AcGePoint2d, AcGeVector2d>(
            run.c2, q, guess, near.lowerBound(), near.upperBound());
        if (run.c2.evalPoint(t).distanceTo(q) > run.tol)
            return false;
    }
    return true;
}

// The distance from a contact at which the overlap test looks for the curves still together.
template <class R>
double overlapProbe(const R& run)
{
    return 0.01 * std::min(run.length1, run.length2);
}

const int kMaxPairDepth = 24;
// Margin by which the chords' angle must exceed the spans' turns for the pair to be taken as
// a single transversal crossing.
const double kTransversalMargin = 0.05;

// Splits a pair of spans that may meet until each part either certainly holds at most one
// transversal crossing, or lies on the other curve, or is too small to split: then Newton
// takes over from the chords' closest points. Near-parallel pairs, where tangential contacts
// and close crossings hide, are thus searched finely.
void solvePair(Run& run, const Span& a, const Span& b, int depth)
{
    double u = 0.0, v = 0.0;
    const double d = segmentDistance(a.pa, a.pb, b.pa, b.pb, u, v);
    if (d > run.tol + a.deviation + b.deviation)
        return;
    const AcGeVector2d ca = a.pb - a.pa, cb = b.pb - b.pa;
    const double lineAngle = std::asin(std::min(sineBetween(ca, cb), 1.0));
    const double size = std::max(ca.length(), cb.length());
    if (lineAngle > a.turn + b.turn + kTransversalMargin || depth >= kMaxPairDepth ||
        size <= 1.0e-9 * run.scale) {
        seedContact(run, a, b, u, v);
        return;
    }
    // Nearly collinear spans that meet only end to end (a curve's consecutive pieces against its
    // copy, a polyline's joint) can only touch there: splitting would find that point again at
    // every depth.
    if (lineAngle <= a.turn + b.turn + kTransversalMargin && (u == 0.0 || u == 1.0) &&
        (v == 0.0 || v == 1.0)) {
        const AcGeVector2d dir = ca.normal();
        const double a0 = 0.0, a1 = ca.length();
        const double b0 = (b.pa - a.pa).dotProduct(dir), b1 = (b.pb - a.pa).dotProduct(dir);
        const double shared = std::min(a1, std::max(b0, b1)) - std::max(a0, std::min(b0, b1));
        if (shared <= run.tol + 1.0e-12 * size) {
            seedContact(run, a, b, u, v);
            return;
        }
    }
    // Spans that lie on each other over a stretch as long as the overlap test's probe belong to
    // an overlap, which gives no contact points; shorter ones may hold a tangential contact,
    // which one search finds (splitting them further would only multiply the same contact).
    if (lineAngle <= kTransversalSine + a.turn + b.turn &&
        spansCoincide(run, a, b, ca.dotProduct(cb) < 0.0)) {
        if (std::min(ca.length(), cb.length()) < overlapProbe(run))
            seedContact(run, a, b, u, v);
        return;
    }
    const bool splitA = ca.length() >= cb.length();
    const AcGeCurve2d& c = splitA ? run.c1 : run.c2;
    const Span& s = splitA ? a : b;
    const double tm = 0.5 * (s.ta + s.tb);
    const AcGePoint2d pm = c.evalPoint(tm);
    const Span left = makeSpan(c, s.ta, tm, s.pa, pm), right = makeSpan(c, tm, s.tb, pm, s.pb);
    if (splitA) {
        solvePair(run, left, b, depth + 1);
        solvePair(run, right, b, depth + 1);
    } else {
        solvePair(run, a, left, depth + 1);
        solvePair(run, a, right, depth + 1);
    }
}

double chordLength(const Pieces& pc)
{
    double sum = 0.0;
    for (size_t i = 0; i + 1 < pc.p.size(); ++i)
        sum += pc.p[i].distanceTo(pc.p[i + 1]);
    return sum;
}

void intersectBySubdivision(Run& run, Pieces& p1, Pieces& p2)
{
    p1 = flatten(run.c1, run.i1);
    p2 = flatten(run.c2, run.i2);
    // The lengths only size the overlap probe: the flat pieces' chords measure them closely
    // enough, at no cost.
    run.length1 = chordLength(p1);
    run.length2 = chordLength(p2);
    PieceTree t1, t2;
    t1.build(p1, 0, static_cast<int>(p1.deviation.size()));
    t2.build(p2, 0, static_cast<int>(p2.deviation.size()));
    const double tol = run.tol;
    std::vector<std::pair<int, int>> stack{{0, 0}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const PieceTree::Node& na = t1.nodes[static_cast<size_t>(a)];
        const PieceTree::Node& nb = t2.nodes[static_cast<size_t>(b)];
        if (!na.box.meets(nb.box, tol))
            continue;
        const bool leafA = na.left < 0, leafB = nb.left < 0;
        if (!leafA && (leafB || na.count >= nb.count)) {
            stack.push_back({na.left, b});
            stack.push_back({na.right, b});
            continue;
        }
        if (!leafB) {
            stack.push_back({a, nb.left});
            stack.push_back({a, nb.right});
            continue;
        }
        for (int i = na.first; i < na.first + na.count; ++i) {
            for (int j = nb.first; j < nb.first + nb.count; ++j) {
                const size_t ii = static_cast<size_t>(i), jj = static_cast<size_t>(j);
                solvePair(run, makeSpan(run.c1, p1.t[ii], p1.t[ii + 1], p1.p[ii], p1.p[ii + 1]),
                          makeSpan(run.c2, p2.t[jj], p2.t[jj + 1], p2.p[jj], p2.p[jj + 1]), 0);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Steps shared by every pair

// Whether a point may lie within the tolerance of a curve, judged by its flat pieces.
bool mayTouch(const Pieces* pieces, const AcGePoint2d& q, double tol)
{
    if (!pieces)
        return true;
    for (size_t i = 0; i < pieces->deviation.size(); ++i)
        if (distanceToChord(q, pieces->p[i], pieces->p[i + 1]) <= tol + pieces->deviation[i])
            return true;
    return false;
}

// An end of one curve within the tolerance of the other: touching ends and T-junctions. The
// pieces of the subdivision, when there are some, spare the search for ends far from the other
// curve.
template <class R>
void addEndContacts(R& run, const Pieces* pieces1, const Pieces* pieces2)
{
    const double ends1[2] = {lowerOf(run.i1), upperOf(run.i1)};
    for (int k = 0; k < 2; ++k) {
        const double e = ends1[k];
        if (!std::isfinite(e))
            continue;
        const AcGePoint2d p = endPointOf(run.c1, run.i1, k);
        if (!mayTouch(pieces2, p, run.tol))
            continue;
        const double t = run.c2.paramOf(p);
        if (run.c2.evalPoint(t).distanceTo(p) <= run.tol)
            run.add(e, t);
    }
    const double ends2[2] = {lowerOf(run.i2), upperOf(run.i2)};
    for (int k = 0; k < 2; ++k) {
        const double e = ends2[k];
        if (!std::isfinite(e))
            continue;
        const AcGePoint2d p = endPointOf(run.c2, run.i2, k);
        if (!mayTouch(pieces1, p, run.tol))
            continue;
        const double s = run.c1.paramOf(p);
        if (run.c1.evalPoint(s).distanceTo(p) <= run.tol)
            run.add(s, e);
    }
}

// A closed curve's end parameter names the same point as its start: keep the start.
template <class R>
void foldClosedSeams(R& run)
{
    if (run.hits.empty())
        return;
    const bool closed1 = run.i1.isBounded() && run.c1.isClosed(AcGeContext::gTol);
    const bool closed2 = run.i2.isBounded() && run.c2.isClosed(AcGeContext::gTol);
    for (IntPoint& h : run.hits) {
        if (closed1 && h.param1 == run.i1.upperBound())
            h.param1 = run.i1.lowerBound();
        if (closed2 && h.param2 == run.i2.upperBound())
            h.param2 = run.i2.lowerBound();
    }
}

// The closest point of the curve to q over [lo, hi], searched span by span of the curve.
gecurve_detail::ClosestResult<AcGePoint2d, AcGeVector2d>
closestWithin(const AcGeCurve2d& c, double lo, double hi, const AcGePoint2d& q)
{
    std::vector<double> breaks;
    c.getBreakParams(breaks);
    return gecurve_detail::closestPoint<AcGeCurve2d, AcGePoint2d, AcGeVector2d>(
        c, breaks, lo, hi, q, c.samplesPerSpan());
}

// A contact within the tolerance of a curve's end is at that end: callers compare end
// parameters exactly.
template <class R>
void snapToEnds(R& run)
{
    for (IntPoint& h : run.hits) {
        // The chord never exceeds the length along the curve: a cheap first test.
        const AcGePoint2d p1 = run.c1.evalPoint(h.param1), p2 = run.c2.evalPoint(h.param2);
        for (int k = 0; k < 2; ++k) {
            const double e = k == 0 ? lowerOf(run.i1) : upperOf(run.i1);
            if (std::isfinite(e) && h.param1 != e &&
                p1.distanceTo(endPointOf(run.c1, run.i1, k)) <= run.tol &&
                run.c1.length(h.param1, e) <= run.tol)
                h.param1 = e;
        }
        for (int k = 0; k < 2; ++k) {
            const double e = k == 0 ? lowerOf(run.i2) : upperOf(run.i2);
            if (std::isfinite(e) && h.param2 != e &&
                p2.distanceTo(endPointOf(run.c2, run.i2, k)) <= run.tol &&
                run.c2.length(h.param2, e) <= run.tol)
                h.param2 = e;
        }
    }
}

template <class R>
bool insideOverlap(const R& run, const IntPoint& h)
{
    for (const Overlap& o : run.overlaps) {
        const bool in1 = run.c1.length(clampTo(h.param1, o.range1), h.param1) <= run.tol;
        const bool in2 = run.c2.length(clampTo(h.param2, o.range2), h.param2) <= run.tol;
        if (in1 && in2)
            return true;
    }
    return false;
}

// Whether the curves coincide on a stretch next to the contact: on either side of it, a point
// of the first curve a piece further on still lies on the second curve near the contact.
template <class R>
bool startsOverlap(const R& run, const IntPoint& h)
{
    const AcGeVector2d d1 = tangentAt(run.c1, h.param1), d2 = tangentAt(run.c2, h.param2);
    if (sineBetween(d1, d2) > kTransversalSine)
        return false;
    const double v1 = d1.length(), v2 = d2.length();
    if (v1 == 0.0 || v2 == 0.0)
        return false;
    // A step of about a hundredth of the shorter curve, where two curves that only touch have
    // parted far more than any tolerance.
    const double step = overlapProbe(run);
    if (!(step > run.tol))
        return false;
    const double dir = d1.dotProduct(d2) >= 0.0 ? 1.0 : -1.0;
    for (double side : {-1.0, 1.0}) {
        if ((side < 0.0 && h.param1 <= run.i1.lowerBound()) ||
            (side > 0.0 && h.param1 >= run.i1.upperBound()))
            continue;
        bool coincide = true;
        int probes = 0;
        // A tangential touch parts from the other curve with the square of the distance; a
        // shared stretch stays on it. Two probes, one and three steps away, tell them apart.
        for (double reach : {1.0, 3.0}) {
            const double sr = h.param1 + side * reach * step / v1;
            if (sr < run.i1.lowerBound() || sr > run.i1.upperBound())
                break;
            const AcGePoint2d q = run.c1.evalPoint(sr);
            // About the same distance along the second curve; on a shared stretch the first
            // curve's point is near there, and Newton's method from there confirms it.
            const double guess = clampTo(h.param2 + side * dir * reach * step / v2, run.i2);
            const double t = gecurve_detail::refineClosest<AcGeCurve2d, AcGePoint2d, AcGeVector2d>(
                curveOf(run.c2), q, guess, run.i2.lowerBound(), run.i2.upperBound());
            coincide = coincide && run.c2.evalPoint(t).distanceTo(q) <= run.tol;
            ++probes;
        }
        if (coincide && probes > 0)
            return true;
    }
    return false;
}

template <class R>
void dropOverlapContacts(R& run, bool analytic)
{
    // Without overlaps a closed form's contacts all stay: most pairs end here.
    if (analytic && run.overlaps.empty())
        return;
    // Kept in place: a second list would cost an allocation for every pair that meets.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < run.hits.size(); ++i) {
        const IntPoint& h = run.hits[i];
        if (insideOverlap(run, h))
            continue;
        if (!analytic && startsOverlap(run, h))
            continue;
        run.hits[kept++] = h;
    }
    run.hits.resize(kept);
}

template <class R>
void measureHits(R& run)
{
    for (IntPoint& h : run.hits) {
        h.point = run.c1.evalPoint(h.param1);
        h.gap = h.point.distanceTo(run.c2.evalPoint(h.param2));
        h.tangential = tangentSine(run.c1, h.param1, run.c2, h.param2) <= kTangentSine;
    }
}

// The distance between two parameters along the curve, the short way round a closed one.
template <class Curve>
double alongCurve(const Curve& c, const AcGeInterval& i, bool closed, double a, double b)
{
    const double d = c.length(a, b);
    if (!closed)
        return d;
    return std::min(d, c.length(i.lowerBound(), i.upperBound()) - d);
}

template <class R>
bool nearlyParallelAt(const R& run, const IntPoint& h)
{
    return tangentSine(run.c1, h.param1, run.c2, h.param2) <= kTransversalSine;
}

// Two contacts are one when they lie close together on both curves, measured along each
// curve, so that a self-crossing's two contacts (a, b) and (b, a) stay apart. Where the curves
// run side by side within the tolerance, a tangential contact may be found anywhere along that
// stretch: such contacts are one when the curves stay within the tolerance between them.
template <class R>
bool sameContact(const R& run, const IntPoint& h, const IntPoint& k, bool closed1, bool closed2)
{
    const double near = std::max(run.tol, 1.0e-7 * run.scale);
    const double local = 0.05 * run.scale;
    // Chords are never longer than the lengths along the curves.
    if (!closed1 &&
        run.c1.evalPoint(h.param1).distanceTo(run.c1.evalPoint(k.param1)) > std::max(near, local))
        return false;
    if (!closed2 &&
        run.c2.evalPoint(h.param2).distanceTo(run.c2.evalPoint(k.param2)) > std::max(near, local))
        return false;
    const double along1 = alongCurve(run.c1, run.i1, closed1, h.param1, k.param1);
    const double along2 = alongCurve(run.c2, run.i2, closed2, h.param2, k.param2);
    if (along1 <= near && along2 <= near)
        return true;
    if (along1 > local || along2 > local || !nearlyParallelAt(run, h) || !nearlyParallelAt(run, k))
        return false;
    const AcGePoint2d mid = run.c1.evalPoint(0.5 * (h.param1 + k.param1));
    const double w = 0.5 * std::fabs(k.param2 - h.param2);
    const double lo = std::max(run.i2.lowerBound(), std::min(h.param2, k.param2) - w);
    const double hi = std::min(run.i2.upperBound(), std::max(h.param2, k.param2) + w);
    const auto r = closestWithin(curveOf(run.c2), lo, hi, mid);
    return std::sqrt(r.dist2) <= run.tol;
}

template <class R>
void mergeDuplicates(R& run)
{
    if (run.hits.size() < 2)
        return;
    const bool closed1 = run.i1.isBounded() && run.c1.isClosed(AcGeContext::gTol);
    const bool closed2 = run.i2.isBounded() && run.c2.isClosed(AcGeContext::gTol);
    // The kept contacts gather at the front of the list itself, never past the one read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < run.hits.size(); ++i) {
        const IntPoint h = run.hits[i];
        bool merged = false;
        for (std::size_t j = 0; j < kept; ++j) {
            IntPoint& k = run.hits[j];
            if (sameContact(run, h, k, closed1, closed2)) {
                if (h.gap < k.gap)
                    k = h;
                merged = true;
                break;
            }
        }
        if (!merged)
            run.hits[kept++] = h;
    }
    run.hits.resize(kept);
    std::sort(run.hits.begin(), run.hits.end(), [](const IntPoint& a, const IntPoint& b) {
        return a.param1 < b.param1 || (a.param1 == b.param1 && a.param2 < b.param2);
    });
}

const int kSizeSamples = 9;

void addSamples(const AcGeCurve2d& c, Box& b)
{
    AcGePoint2dArray pts;
    c.getSamplePoints(kSizeSamples, pts);
    for (const AcGePoint2d& p : pts)
        b.add(p, 0.0);
}

// The box of the segment's own samples, from its two end samples: each coordinate of
// base + vector * t is rounded monotonically in t, and the sample parameters rise from the lower
// bound to the upper one, so no sample between the ends reaches past them.
void addSamples(const SegmentView& c, Box& b)
{
    AcGeInterval i;
    c.getInterval(i);
    const double lo = i.lowerBound(), hi = i.upperBound();
    b.add(c.evalPoint(gecurve_detail::sampleParam(lo, hi, 0, kSizeSamples)), 0.0);
    b.add(c.evalPoint(gecurve_detail::sampleParam(lo, hi, kSizeSamples - 1, kSizeSamples)), 0.0);
}

template <class R>
double sizeOf(const R& run)
{
    Box b;
    addSamples(run.c1, b);
    addSamples(run.c2, b);
    return std::hypot(b.x1 - b.x0, b.y1 - b.y0);
}

// The steps after the search, the same for every pair.
template <class R>
void finishContacts(R& run, bool analytic, const Pieces* pieces1, const Pieces* pieces2)
{
    addEndContacts(run, pieces1, pieces2);
    snapToEnds(run);
    foldClosedSeams(run);
    dropOverlapContacts(run, analytic);
    measureHits(run);
    // The closed forms need the size only to merge contacts; most pairs have one or none, and
    // sampling both curves for every pair of a large drawing costs more than solving them.
    if (analytic && run.hits.size() > 1)
        run.scale = sizeOf(run);
    mergeDuplicates(run);
}

}  // namespace

AcGeCurveCurveInt2d::AcGeCurveCurveInt2d(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                                         const AcGeTol& tol)
{
    set(curve1, curve2, tol);
}

AcGeCurveCurveInt2d& AcGeCurveCurveInt2d::set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                                              const AcGeTol& tol)
{
    m_curve1 = &curve1;
    m_curve2 = &curve2;
    m_tol = tol;
    m_points.clear();
    m_overlaps.clear();
    const double distance = std::max(tol.equalPoint(), 0.0);
    // The run fills the lists this object held before: a caller that sets one object again
    // and again allocates nothing once they have grown.
    auto solve = [&](auto& run, auto&& search) {
        run.hits.swap(m_points);
        run.overlaps.swap(m_overlaps);
        search(run);
        m_points = std::move(run.hits);
        m_overlaps = std::move(run.overlaps);
    };
    if (typeid(curve1) == typeid(AcGeLineSeg2d) && typeid(curve2) == typeid(AcGeLineSeg2d)) {
        const SegmentView a(static_cast<const AcGeLineSeg2d&>(curve1));
        const SegmentView b(static_cast<const AcGeLineSeg2d&>(curve2));
        RunOf<SegmentView, SegmentView> run(a, b, distance);
        solve(run, [&](RunOf<SegmentView, SegmentView>& r) {
            intersectLineLine(a, b, r);
            finishContacts(r, true, nullptr, nullptr);
        });
        return *this;
    }
    Run run(curve1, curve2, distance);
    solve(run, [](Run& r) {
        // Unbounded lines have no ends to subdivide; only the closed forms take them.
        const bool bounded = r.i1.isBounded() && r.i2.isBounded();
        const bool analytic = intersectAnalytic(r);
        Pieces pieces1, pieces2;
        if (!analytic) {
            if (!bounded)
                return;
            r.scale = sizeOf(r);
            intersectBySubdivision(r, pieces1, pieces2);
        }
        finishContacts(r, analytic, analytic ? nullptr : &pieces1, analytic ? nullptr : &pieces2);
    });
    return *this;
}

bool acgeSegmentsLieAlong(const AcGeLineSeg2d& a, const AcGeLineSeg2d& b, const AcGeTol& tol)
{
    const SegmentView first(a), second(b);
    AcGeInterval ib;
    second.getInterval(ib);
    const LinePairShape shape = shapeOf(first, second, ib, std::max(tol.equalPoint(), 0.0));
    return shape.degenerate || shape.parallel;
}

AcGePoint2d AcGeCurveCurveInt2d::intPointAt(int intNum) const
{
    return m_points.at(static_cast<size_t>(intNum)).point;
}

void AcGeCurveCurveInt2d::getIntParams(int intNum, double& param1, double& param2) const
{
    const IntPoint& h = m_points.at(static_cast<size_t>(intNum));
    param1 = h.param1;
    param2 = h.param2;
}

bool AcGeCurveCurveInt2d::isTangential(int intNum) const
{
    return m_points.at(static_cast<size_t>(intNum)).tangential;
}

double AcGeCurveCurveInt2d::intPointTol(int intNum) const
{
    return m_points.at(static_cast<size_t>(intNum)).gap;
}

void AcGeCurveCurveInt2d::getOverlapRanges(int overlapNum, AcGeInterval& range1,
                                           AcGeInterval& range2) const
{
    const Overlap& o = m_overlaps.at(static_cast<size_t>(overlapNum));
    range1 = o.range1;
    range2 = o.range2;
}

AcGeCurveCurveInt2d& AcGeCurveCurveInt2d::changeCurveOrder()
{
    std::swap(m_curve1, m_curve2);
    for (IntPoint& h : m_points) {
        std::swap(h.param1, h.param2);
        if (m_curve1)
            h.point = m_curve1->evalPoint(h.param1);
    }
    for (Overlap& o : m_overlaps)
        std::swap(o.range1, o.range2);
    std::sort(m_points.begin(), m_points.end(),
              [](const IntPoint& a, const IntPoint& b) { return a.param1 < b.param1; });
    return *this;
}
