// The face pass against an independent reference: random arrangements of lines and circular
// arcs that cross properly are split at their crossings, and the faces the engine traces must
// be the bounded faces of the planar arrangement, found here by walking half-edges.
#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/closedloop.h"
#include "engine/looptrace.h"
#include "engine/tests/graphtestsupport.h"
#include "run/runflags.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kTwoPi = 2.0 * kPi;
// Every feature of a generated arrangement (distance between crossings, from a crossing to a
// curve end, from a curve end to another curve, crossing angle) is at least this far from
// degenerate, far above the engine's tolerances.
const double kFeature = 0.05;
const double kMinCrossingAngle = 0.1;

struct Pt {
    double x = 0.0, y = 0.0;
};

Pt operator-(const Pt& a, const Pt& b)
{
    return Pt{a.x - b.x, a.y - b.y};
}
double Cross(const Pt& a, const Pt& b)
{
    return a.x * b.y - a.y * b.x;
}
double Dot(const Pt& a, const Pt& b)
{
    return a.x * b.x + a.y * b.y;
}
double Dist(const Pt& a, const Pt& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double NormalizeFrom(double angle, double base)
{
    while (angle < base)
        angle += kTwoPi;
    while (angle >= base + kTwoPi)
        angle -= kTwoPi;
    return angle;
}

// A line segment (t in [0, 1]) or a counter-clockwise arc (angle in [a0, a1]).
struct Curve {
    bool arc = false;
    Pt a, b;
    Pt c;
    double r = 0.0, a0 = 0.0, a1 = 0.0;

    double Lower() const { return arc ? a0 : 0.0; }
    double Upper() const { return arc ? a1 : 1.0; }
    Pt At(double t) const
    {
        if (arc)
            return Pt{c.x + r * std::cos(t), c.y + r * std::sin(t)};
        return Pt{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    // Unit tangent in the direction of growing parameter.
    Pt Tangent(double t) const
    {
        if (arc)
            return Pt{-std::sin(t), std::cos(t)};
        const double l = Dist(a, b);
        return Pt{(b.x - a.x) / l, (b.y - a.y) / l};
    }
    double Speed() const { return arc ? r : Dist(a, b); }
    // The parameter of a point known to lie on the curve's carrier, if it lies on the curve.
    bool ParamOf(const Pt& p, double& t) const
    {
        if (arc) {
            t = NormalizeFrom(std::atan2(p.y - c.y, p.x - c.x), a0);
            return t <= a1;
        }
        const Pt d = b - a;
        t = Dot(p - a, d) / Dot(d, d);
        return t >= 0.0 && t <= 1.0;
    }
    double DistanceTo(const Pt& p) const
    {
        if (arc) {
            double t = 0.0;
            if (ParamOf(Pt{c.x + (p.x - c.x), c.y + (p.y - c.y)}, t))
                return std::fabs(Dist(p, c) - r);
            return std::min(Dist(p, At(a0)), Dist(p, At(a1)));
        }
        const Pt d = b - a;
        const double t = std::clamp(Dot(p - a, d) / Dot(d, d), 0.0, 1.0);
        return Dist(p, At(t));
    }
};

struct Crossing {
    Pt p;
    int curve[2];
    double param[2];
};

// Points where the carriers of two curves meet; false when the carriers come too near to
// touching or overlapping to count as proper crossings.
bool CarrierPoints(const Curve& u, const Curve& v, std::vector<Pt>& points)
{
    if (!u.arc && !v.arc) {
        const Pt d1 = u.b - u.a, d2 = v.b - v.a;
        const double den = Cross(d1, d2);
        if (std::fabs(den) < 1e-3 * Dist(u.a, u.b) * Dist(v.a, v.b))
            return std::fabs(Cross(d1, v.a - u.a)) > kFeature * Dist(u.a, u.b);
        const double t = Cross(v.a - u.a, d2) / den;
        points.push_back(u.At(t));
        return true;
    }
    if (u.arc != v.arc) {
        const Curve& line = u.arc ? v : u;
        const Curve& circle = u.arc ? u : v;
        const Pt d = line.b - line.a;
        const double l = Dist(line.a, line.b);
        const double h = Cross(d, circle.c - line.a) / l;
        if (std::fabs(std::fabs(h) - circle.r) < kFeature)
            return false;
        if (std::fabs(h) > circle.r)
            return true;
        const double foot = Dot(circle.c - line.a, d) / l;
        const double half = std::sqrt(circle.r * circle.r - h * h);
        for (double s : {foot - half, foot + half})
            points.push_back(Pt{line.a.x + d.x * s / l, line.a.y + d.y * s / l});
        return true;
    }
    const double d = Dist(u.c, v.c);
    if (std::fabs(d - (u.r + v.r)) < kFeature || std::fabs(d - std::fabs(u.r - v.r)) < kFeature)
        return false;
    if (d > u.r + v.r || d < std::fabs(u.r - v.r))
        return true;
    const double along = (d * d + u.r * u.r - v.r * v.r) / (2 * d);
    const double half = std::sqrt(std::max(0.0, u.r * u.r - along * along));
    const Pt e{(v.c.x - u.c.x) / d, (v.c.y - u.c.y) / d};
    const Pt m{u.c.x + e.x * along, u.c.y + e.y * along};
    points.push_back(Pt{m.x - e.y * half, m.y + e.x * half});
    points.push_back(Pt{m.x + e.y * half, m.y - e.x * half});
    return true;
}

// Random curves whose crossings are all proper; false when this draw is degenerate.
bool DrawArrangement(std::mt19937& random, std::vector<Curve>& curves,
                     std::vector<Crossing>& crossings)
{
    std::uniform_real_distribution<double> coordinate(0.0, 10.0);
    std::uniform_real_distribution<double> centre(2.0, 8.0);
    std::uniform_real_distribution<double> radius(1.0, 4.0);
    std::uniform_real_distribution<double> angle(0.0, kTwoPi);
    std::uniform_real_distribution<double> sweep(kPi / 3.0, 1.8 * kPi);
    curves.clear();
    crossings.clear();
    for (int i = 0; i < 5; ++i) {
        Curve line;
        line.a = Pt{coordinate(random), coordinate(random)};
        line.b = Pt{coordinate(random), coordinate(random)};
        if (Dist(line.a, line.b) < 3.0)
            return false;
        curves.push_back(line);
    }
    for (int i = 0; i < 3; ++i) {
        Curve arc;
        arc.arc = true;
        arc.c = Pt{centre(random), centre(random)};
        arc.r = radius(random);
        arc.a0 = angle(random);
        arc.a1 = arc.a0 + sweep(random);
        curves.push_back(arc);
    }
    for (size_t i = 0; i < curves.size(); ++i) {
        for (size_t j = i + 1; j < curves.size(); ++j) {
            std::vector<Pt> points;
            if (!CarrierPoints(curves[i], curves[j], points))
                return false;
            for (const Pt& p : points) {
                double ti = 0.0, tj = 0.0;
                const bool onI = curves[i].ParamOf(p, ti);
                const bool onJ = curves[j].ParamOf(p, tj);
                // A carrier point near a curve's end is a near miss or a touch: degenerate.
                for (const auto& [curve, t, on] :
                     {std::make_tuple(&curves[i], ti, onI), std::make_tuple(&curves[j], tj, onJ)}) {
                    const double fromEnds =
                        std::min(std::fabs(t - curve->Lower()), std::fabs(curve->Upper() - t)) *
                        curve->Speed();
                    if (fromEnds < kFeature)
                        return false;
                    if (!on && curve->arc) {
                        const double back =
                            std::fabs(NormalizeFrom(t, curve->a0) - kTwoPi - curve->a0) * curve->r;
                        if (back < kFeature)
                            return false;
                    }
                }
                if (!onI || !onJ)
                    continue;
                const double crossingAngle =
                    std::fabs(Cross(curves[i].Tangent(ti), curves[j].Tangent(tj)));
                if (crossingAngle < std::sin(kMinCrossingAngle))
                    return false;
                crossings.push_back(Crossing{p, {int(i), int(j)}, {ti, tj}});
            }
        }
    }
    for (size_t i = 0; i < crossings.size(); ++i)
        for (size_t j = i + 1; j < crossings.size(); ++j)
            if (Dist(crossings[i].p, crossings[j].p) < kFeature)
                return false;
    for (size_t i = 0; i < curves.size(); ++i)
        for (const Pt& end : {curves[i].At(curves[i].Lower()), curves[i].At(curves[i].Upper())})
            for (size_t j = 0; j < curves.size(); ++j)
                if (j != i && curves[j].DistanceTo(end) < kFeature)
                    return false;
    return crossings.size() >= 6;
}

// One piece of a split curve, between two vertices of the arrangement.
struct Piece {
    int curve;
    double t0, t1;
    int v0, v1;
};

struct HalfEdge {
    int piece;
    bool forward;
    int from, to;
    double angle;  // direction leaving `from`
};

// Drops, again and again, the pieces that end at a vertex no other piece reaches.
void PruneDanglingPieces(std::vector<Piece>& pieces, size_t vertexCount)
{
    bool pruned = true;
    while (pruned) {
        std::vector<int> degree(vertexCount, 0);
        for (const Piece& piece : pieces) {
            ++degree[piece.v0];
            ++degree[piece.v1];
        }
        const size_t before = pieces.size();
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [&degree](const Piece& p) {
                                        return degree[p.v0] < 2 || degree[p.v1] < 2;
                                    }),
                     pieces.end());
        pruned = pieces.size() < before;
    }
}

// The areas of the bounded faces of the arrangement by walking its half-edges, faces on the
// left; each face by its outer boundary, as the face pass reports it (holes are found later,
// as islands). False when a piece has the same face on both sides (a bridge between two parts
// of the drawing): the face pass takes such a piece out on its own, so the faces are compared
// only on drawings without one.
bool ReferenceFaceAreas(const std::vector<Curve>& curves, const std::vector<Crossing>& crossings,
                        std::vector<Piece>& pieces, std::vector<Pt>& vertices,
                        std::vector<double>& areas)
{
    vertices.clear();
    pieces.clear();
    for (const Crossing& c : crossings)
        vertices.push_back(c.p);
    for (size_t i = 0; i < curves.size(); ++i) {
        std::vector<std::pair<double, int>> stops;
        stops.push_back({curves[i].Lower(), int(vertices.size())});
        vertices.push_back(curves[i].At(curves[i].Lower()));
        stops.push_back({curves[i].Upper(), int(vertices.size())});
        vertices.push_back(curves[i].At(curves[i].Upper()));
        for (size_t k = 0; k < crossings.size(); ++k)
            for (int side = 0; side < 2; ++side)
                if (crossings[k].curve[side] == int(i))
                    stops.push_back({crossings[k].param[side], int(k)});
        std::sort(stops.begin(), stops.end());
        for (size_t s = 0; s + 1 < stops.size(); ++s)
            pieces.push_back(Piece{int(i), stops[s].first, stops[s + 1].first, stops[s].second,
                                   stops[s + 1].second});
    }
    std::vector<Piece> live = pieces;
    PruneDanglingPieces(live, vertices.size());

    std::vector<HalfEdge> edges;
    std::vector<std::vector<int>> outgoing(vertices.size());
    for (size_t p = 0; p < live.size(); ++p) {
        const Piece& piece = live[p];
        const Curve& curve = curves[piece.curve];
        const Pt ahead = curve.Tangent(piece.t0);
        const Pt behind = curve.Tangent(piece.t1);
        for (bool forward : {true, false}) {
            HalfEdge e;
            e.piece = int(p);
            e.forward = forward;
            e.from = forward ? piece.v0 : piece.v1;
            e.to = forward ? piece.v1 : piece.v0;
            e.angle = forward ? std::atan2(ahead.y, ahead.x) : std::atan2(-behind.y, -behind.x);
            outgoing[e.from].push_back(int(edges.size()));
            edges.push_back(e);
        }
    }
    for (auto& around : outgoing)
        std::sort(around.begin(), around.end(),
                  [&edges](int a, int b) { return edges[a].angle < edges[b].angle; });

    // The next edge of a face keeps the face on its left: at the end vertex, the outgoing edge
    // just clockwise of the way back.
    auto next = [&](int e) {
        const int twin = e ^ 1;
        const std::vector<int>& around = outgoing[edges[e].to];
        const size_t at = std::find(around.begin(), around.end(), twin) - around.begin();
        return around[(at + around.size() - 1) % around.size()];
    };
    auto signedArea = [&](int e) {
        const HalfEdge& edge = edges[e];
        const Pt& p = vertices[edge.from];
        const Pt& q = vertices[edge.to];
        double area = (p.x * q.y - q.x * p.y) / 2.0;
        const Piece& piece = live[edge.piece];
        const Curve& curve = curves[piece.curve];
        if (curve.arc) {
            const double s = piece.t1 - piece.t0;
            const double segment = curve.r * curve.r * (s - std::sin(s)) / 2.0;
            area += edge.forward ? segment : -segment;
        }
        return area;
    };

    areas.clear();
    std::vector<int> cycleOf(edges.size(), -1);
    int cycles = 0;
    for (size_t start = 0; start < edges.size(); ++start) {
        if (cycleOf[start] != -1)
            continue;
        double area = 0.0;
        int e = int(start);
        do {
            cycleOf[e] = cycles;
            area += signedArea(e);
            e = next(e);
        } while (e != int(start));
        ++cycles;
        if (area > 0.0)
            areas.push_back(area);
    }
    for (size_t e = 0; e < edges.size(); e += 2)
        if (cycleOf[e] == cycleOf[e + 1])
            return false;
    std::sort(areas.begin(), areas.end());
    return true;
}

// The areas of the faces the face pass finds, as the boundary pipeline keeps them.
std::vector<double> TracedFaceAreas(ElementList& elements)
{
    NodeMap map;
    BuildNodeMap(map, elements);
    std::vector<double> traced;
    RunFacePass(map, [&traced](CTracedLoop& loop) {
        CMrvClosedLoop face(loop);
        if (face.GetSignedArea() > 0.0)
            traced.push_back(face.GetArea());
    });
    std::sort(traced.begin(), traced.end());
    return traced;
}

// A rigid motion, optionally mirrored at the x axis first, that rebuilds pieces elsewhere.
struct Placement {
    AcGeVector2d shift;
    double turn;
    bool mirror;

    AcGePoint2d Map(const Pt& p) const
    {
        const double y = mirror ? -p.y : p.y;
        return AcGePoint2d(p.x * std::cos(turn) - y * std::sin(turn) + shift.x,
                           p.x * std::sin(turn) + y * std::cos(turn) + shift.y);
    }
    void Line(graphtest::OwnedElements& elements, const Pt& a, const Pt& b) const
    {
        const AcGePoint2d p = Map(a), q = Map(b);
        elements.Line(p.x, p.y, q.x, q.y);
    }
    // A mirrored counter-clockwise arc runs clockwise; it is rebuilt counter-clockwise over the
    // mirrored angles.
    void Arc(graphtest::OwnedElements& elements, const Curve& curve, double t0, double t1) const
    {
        const AcGePoint2d c = Map(curve.c);
        if (mirror)
            elements.Arc(c.x, c.y, curve.r, turn - t1, turn - t0);
        else
            elements.Arc(c.x, c.y, curve.r, t0 + turn, t1 + turn);
    }
};

// The curves of a draw, so that a failing arrangement can be rebuilt.
std::string Describe(int draw, const std::vector<Curve>& curves)
{
    std::ostringstream text;
    text.precision(17);
    text << "draw " << draw;
    for (const Curve& c : curves) {
        if (c.arc)
            text << "\n  arc centre (" << c.c.x << ", " << c.c.y << ") radius " << c.r << " angles "
                 << c.a0 << " to " << c.a1;
        else
            text << "\n  line (" << c.a.x << ", " << c.a.y << ") to (" << c.b.x << ", " << c.b.y
                 << ")";
    }
    return text.str();
}

TEST(ArrangementProperty, TracedFacesAreTheBoundedFacesOfTheArrangement)
{
    graphtest::DeriveTolerancesFor(18.0);
    g_CancelFlag = false;
    std::mt19937 random(20261216);
    int checked = 0;
    for (int draw = 0; checked < 300 && draw < 200000; ++draw) {
        std::vector<Curve> curves;
        std::vector<Crossing> crossings;
        if (!DrawArrangement(random, curves, crossings))
            continue;
        std::vector<Piece> pieces;
        std::vector<Pt> vertices;
        std::vector<double> expected;
        if (!ReferenceFaceAreas(curves, crossings, pieces, vertices, expected))
            continue;
        ++checked;
        SCOPED_TRACE(Describe(draw, curves));

        graphtest::OwnedElements elements;
        for (const Piece& piece : pieces) {
            const Curve& curve = curves[piece.curve];
            if (curve.arc)
                elements.Arc(curve.c.x, curve.c.y, curve.r, piece.t0, piece.t1);
            else
                elements.Line(vertices[piece.v0].x, vertices[piece.v0].y, vertices[piece.v1].x,
                              vertices[piece.v1].y);
        }
        const std::vector<double> traced = TracedFaceAreas(elements.list);
        ASSERT_EQ(traced.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(traced[i], expected[i], 1e-9 * expected[i]) << "face " << i;

        // The same drawing moved far from the origin, turned and mirrored has the same faces.
        if (checked % 10 == 0) {
            graphtest::OwnedElements moved;
            const Placement place{AcGeVector2d(4e5, -7e5), 0.7, checked % 20 == 0};
            for (const Piece& piece : pieces) {
                const Curve& curve = curves[piece.curve];
                if (curve.arc)
                    place.Arc(moved, curve, piece.t0, piece.t1);
                else
                    place.Line(moved, vertices[piece.v0], vertices[piece.v1]);
            }
            const std::vector<double> placed = TracedFaceAreas(moved.list);
            ASSERT_EQ(placed.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(placed[i], expected[i], 1e-7 * expected[i]) << "moved face " << i;
        }
    }
    EXPECT_EQ(checked, 300);
}

}  // namespace
