// Curve maths of the geometry library on drawing-sized inputs: intersections among thousands
// of curves (the engine's main cost), closest points and lengths.
#include "geometry/acge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// A plan-like scatter of curves in a square: short lines, arcs, ellipses and splines whose
// sizes follow a drawing's (mostly small, some long), so that most pairs are apart and the
// boxes decide, as in the engine.
std::vector<std::unique_ptr<AcGeCurve2d>> makeDrawing(int count, unsigned seed, int kindMask)
{
    std::mt19937 rng(seed);
    // The side grows with the root of the count, which keeps the density at one curve per 1600
    // square units. For 4000 curves the side is about 2530.
    const double side = 40.0 * std::sqrt(static_cast<double>(count));
    std::uniform_real_distribution<double> pos(0.0, side), ang(0.0, 2 * kPi), unit(0.0, 1.0);
    std::vector<std::unique_ptr<AcGeCurve2d>> out;
    std::vector<int> kinds;
    // Bit k of the mask admits kind k: 0 lines, 1 arcs, 2 ellipses, 3 splines. At least one of
    // these four bits must be set, since the number of kinds is a divisor below.
    for (int k = 0; k < 4; ++k)
        if (kindMask & (1 << k))
            kinds.push_back(k);
    while (static_cast<int>(out.size()) < count) {
        // Kinds take turns by the number of curves made so far, so a mask of 0b1100 gives ellipse,
        // spline, ellipse and so on in equal shares.
        const int kind = kinds[static_cast<size_t>(out.size()) % kinds.size()];
        const AcGePoint2d c(pos(rng), pos(rng));
        // The product of two uniform numbers leans towards zero with a mean of 1/4, so sizes run
        // from 5 to 65 but average 20.
        const double size = 5.0 + 60.0 * unit(rng) * unit(rng);
        const double a = ang(rng);
        switch (kind) {
        case 0:
            out.push_back(std::make_unique<AcGeLineSeg2d>(
                c, c + AcGeVector2d(std::cos(a), std::sin(a)) * size * 2.0));
            break;
        case 1:
            // The sweep lies between 1 and 6 radians, short of a full turn, so the arc stays open.
            out.push_back(std::make_unique<AcGeCircArc2d>(c, size, a, a + 1.0 + 5.0 * unit(rng)));
            break;
        case 2:
            // The second axis is the first turned by a right angle, and its radius is 0.2 to 0.9
            // of the first, so the curve is never a circle.
            out.push_back(std::make_unique<AcGeEllipArc2d>(
                c, AcGeVector2d(std::cos(a), std::sin(a)), AcGeVector2d(-std::sin(a), std::cos(a)),
                size, size * (0.2 + 0.7 * unit(rng)), a, a + 1.0 + 5.0 * unit(rng)));
            break;
        default: {
            AcGePoint2dArray cps;
            AcGePoint2d p = c;
            for (int i = 0; i < 7; ++i) {
                cps.append(p);
                // Each step heads within 0.6 rad of the direction a, which makes the spline wander
                // without turning back. The cosine and the sine draw separate random numbers, so
                // the step length only comes close to 0.4 of the size.
                p += AcGeVector2d(std::cos(a + 1.2 * (unit(rng) - 0.5)),
                                  std::sin(a + 1.2 * (unit(rng) - 0.5))) *
                     (size * 0.4);
            }
            // Seven control points of degree 3 need 7 + 3 + 1 = 11 knots. The fourfold end knots
            // make the curve start at the first control point and end at the last.
            AcGeDoubleArray knots{0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
            out.push_back(std::make_unique<AcGeNurbCurve2d>(3, AcGeKnotVector(knots), cps));
        }
        }
    }
    return out;
}

struct Box {
    double x0, y0, x1, y1;
};

Box boxOf(const AcGeCurve2d& c)
{
    AcGePoint2dArray pts;
    c.getSamplePoints(33, pts);
    // The box starts inside out, so the first point sets all four sides.
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const AcGePoint2d& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    // Sampled boxes may miss a bulge between samples.
    const double grow = 0.05 * std::max(b.x1 - b.x0, b.y1 - b.y0);
    return {b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow};
}

// Pairs whose boxes overlap, by a sweep over x: the candidates an index would give the engine.
std::vector<std::pair<int, int>>
candidatePairs(const std::vector<std::unique_ptr<AcGeCurve2d>>& curves)
{
    std::vector<Box> boxes;
    for (const auto& c : curves)
        boxes.push_back(boxOf(*c));
    // Indices are sorted instead of the boxes, so that the pairs can name curves by their place in
    // the input.
    std::vector<int> order(curves.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return boxes[static_cast<size_t>(a)].x0 < boxes[static_cast<size_t>(b)].x0;
    });
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < order.size(); ++i) {
        const Box& a = boxes[static_cast<size_t>(order[i])];
        for (size_t j = i + 1; j < order.size(); ++j) {
            // The order guarantees that b starts no further left than a, so only b's left side
            // needs testing against a's right. If a ends at 10 and the next boxes start at 4, 12
            // and 15, the scan stops at 12, because all later ones start further right still.
            const Box& b = boxes[static_cast<size_t>(order[j])];
            if (b.x0 > a.x1)
                break;
            // Boxes that only touch count as overlapping. Each pair appears once, with the box
            // that starts further left first, so its first index may be the larger one.
            if (b.y0 <= a.y1 && a.y0 <= b.y1)
                pairs.push_back({order[i], order[j]});
        }
    }
    return pairs;
}

void intersectAll(benchmark::State& state, int kindMask)
{
    const auto curves = makeDrawing(static_cast<int>(state.range(0)), 17, kindMask);
    // The pairs are found once, before the timed loop, so the time is that of the curve
    // intersections alone.
    const auto pairs = candidatePairs(curves);
    long points = 0;
    for (auto _ : state) {
        // Starting again from zero makes the counter show the points of one pass, whatever the
        // number of iterations.
        points = 0;
        for (const auto& [a, b] : pairs) {
            const AcGeCurveCurveInt2d x(*curves[static_cast<size_t>(a)],
                                        *curves[static_cast<size_t>(b)]);
            points += x.numIntPoints();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
    state.counters["points"] = static_cast<double>(points);
    // This kind of counter is multiplied by the iterations and divided by the time: 5000 pairs, 10
    // iterations and 2 seconds give 25000 pairs per second.
    state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(pairs.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IntersectLinesAndArcs(benchmark::State& state)
{
    intersectAll(state, 0b0011);
}
void BM_IntersectEllipsesAndSplines(benchmark::State& state)
{
    intersectAll(state, 0b1100);
}
void BM_IntersectMixedDrawing(benchmark::State& state)
{
    intersectAll(state, 0b1111);
}

void BM_SelfIntersectSpline(benchmark::State& state)
{
    // A long wandering spline with many control points against its own copy, as the engine
    // tests every spline of a drawing.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = static_cast<int>(state.range(0));
    AcGePoint2dArray cps;
    AcGePoint2d p(0, 0);
    for (int i = 0; i < n; ++i) {
        cps.append(p);
        // The x step lies between 0 and 2 and so never goes back, while y moves up to 3 either
        // way.
        p += AcGeVector2d(1.0 + u(rng), 3.0 * u(rng));
    }
    AcGeDoubleArray knots;
    for (int i = 0; i < 4; ++i)
        knots.append(0.0);
    // The inner knots run from 1 to n - 4. With four at each end that makes n + 4, as degree 3
    // needs: 54 for 50 control points. n must be at least 4.
    for (int i = 1; i < n - 3; ++i)
        knots.append(i);
    for (int i = 0; i < 4; ++i)
        knots.append(n - 3);
    const AcGeNurbCurve2d spline(3, AcGeKnotVector(knots), cps);
    std::unique_ptr<AcGeCurve2d> copy(spline.copy());
    int points = 0;
    for (auto _ : state) {
        const AcGeCurveCurveInt2d x(spline, *copy);
        points = x.numIntPoints();
        benchmark::DoNotOptimize(points);
    }
    state.counters["crossings"] = points;
}

void BM_ClosestPoint(benchmark::State& state)
{
    // The argument is a kind number, which the shift turns into a mask of that kind alone: 2 gives
    // 0b0100, ellipses.
    const auto curves = makeDrawing(64, 3, 1 << static_cast<int>(state.range(0)));
    std::mt19937 rng(9);
    // The 64 curves start in a square of side 320, so queries from 0 to 300 fall among them.
    std::uniform_real_distribution<double> u(0.0, 300.0);
    std::vector<AcGePoint2d> queries;
    for (int i = 0; i < 256; ++i)
        queries.emplace_back(u(rng), u(rng));
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& c : curves)
            for (const AcGePoint2d& q : queries)
                sum += c->closestPointTo(q).x;
        // The sum gives the results a use, without which the compiler could drop the calls.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(curves.size() * queries.size()));
}

void BM_Length(benchmark::State& state)
{
    const auto curves = makeDrawing(256, 4, 1 << static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& c : curves) {
            AcGeInterval i;
            c->getInterval(i);
            // The length is taken over the curve's whole parameter range, and reading that range
            // is part of the measured time.
            sum += c->length(i.lowerBound(), i.upperBound());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves.size()));
}

}  // namespace

BENCHMARK(BM_IntersectLinesAndArcs)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectEllipsesAndSplines)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectMixedDrawing)->Arg(4000)->Unit(benchmark::kMillisecond);
// The argument here is the number of control points, not of curves.
BENCHMARK(BM_SelfIntersectSpline)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);
// Argument: 2 ellipses, 3 splines.
BENCHMARK(BM_ClosestPoint)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Length)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
