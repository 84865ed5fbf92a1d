// A ring's edge columns must answer every point as the winding test of the whole ring does:
// inside, on the boundary (vertices, edges, vertical edges) and outside, at any offset of the
// drawing from the origin, on rings whose long edges cross many columns.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <gtest/gtest.h>

#include "engine/ringgeometry.h"

namespace {

namespace bg = boost::geometry;

const double kPi = 3.14159265358979323846;

// Counter-clockwise, closed, as the area objects keep their rings.
LoopRing Closed(std::vector<LoopPoint> points)
{
    LoopRing ring(points.begin(), points.end());
    if (!ring.empty())
        ring.push_back(ring.front());
    if (bg::area(ring) < 0.0)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

// A star of `tips` spikes with seeded radii: many short edges at every x.
LoopRing Star(int tips, double offset)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> radius(0.3, 1.0);
    std::vector<LoopPoint> points;
    for (int i = 0; i < 2 * tips; ++i) {
        const double angle = kPi * i / tips;
        const double r = i % 2 == 0 ? 10.0 * radius(random) : 2.0;
        points.emplace_back(offset + r * std::cos(angle), offset + r * std::sin(angle));
    }
    return Closed(points);
}

// A comb of vertical teeth: vertical edges at many x and vertices sharing one x.
LoopRing Comb(int teeth)
{
    std::vector<LoopPoint> points{{0.0, 0.0}, {2.0 * teeth, 0.0}};
    for (int i = teeth; i-- > 0;) {
        points.emplace_back(2.0 * i + 2.0, 5.0);
        points.emplace_back(2.0 * i + 1.0, 5.0);
        points.emplace_back(2.0 * i + 1.0, 1.0);
        points.emplace_back(2.0 * i, 1.0);
    }
    return Closed(points);
}

// A long thin room whose two long walls cross every column, with a wavy short side.
LoopRing Corridor(double offset)
{
    std::vector<LoopPoint> points{{offset, offset}, {offset + 1000.0, offset}};
    for (int i = 0; i <= 60; ++i)
        points.emplace_back(offset + 1000.0 + std::sin(i * 0.3), offset + i * 0.05);
    points.emplace_back(offset, offset + 3.0);
    return Closed(points);
}

// The same corner point twice and a spike back along an edge.
LoopRing RepeatedPoints()
{
    std::vector<LoopPoint> points;
    for (int i = 0; i < 40; ++i)
        points.emplace_back(i, 0.0);
    points.emplace_back(40.0, 0.0);
    points.emplace_back(40.0, 0.0);
    points.emplace_back(40.0, 20.0);
    points.emplace_back(20.0, 20.0);
    points.emplace_back(20.0, 30.0);
    points.emplace_back(20.0, 20.0);
    points.emplace_back(0.0, 20.0);
    return Closed(points);
}

struct RingCase {
    std::string name;
    LoopRing ring;
};

// The winding test of the whole ring: 1 inside, 0 on the boundary, -1 outside.
int WholeRingAnswer(const LoopRing& ring, const LoopPoint& p)
{
    return bg::within(p, ring) ? 1 : bg::covered_by(p, ring) ? 0 : -1;
}

// Vertices, edge middles and ends moved by a rounding step, points at the vertices' x above
// and below them, and seeded points over the ring's box and beyond.
std::vector<LoopPoint> QueryPoints(const LoopRing& ring)
{
    std::vector<LoopPoint> points;
    if (ring.empty())
        return {LoopPoint(0.0, 0.0)};
    bg::model::box<LoopPoint> box;
    bg::envelope(ring, box);
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const LoopPoint& a = ring[i];
        const LoopPoint& b = ring[i + 1];
        points.push_back(a);
        points.emplace_back((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0);
        points.emplace_back(std::nextafter(a.x(), 1e300), a.y());
        points.emplace_back(std::nextafter(a.x(), -1e300), a.y());
        points.emplace_back(a.x(), a.y() + 0.25);
        points.emplace_back(a.x(), a.y() - 0.25);
    }
    std::mt19937 random(11);
    const double w = box.max_corner().x() - box.min_corner().x();
    const double h = box.max_corner().y() - box.min_corner().y();
    std::uniform_real_distribution<double> x(box.min_corner().x() - 0.1 * w - 1.0,
                                             box.max_corner().x() + 0.1 * w + 1.0);
    std::uniform_real_distribution<double> y(box.min_corner().y() - 0.1 * h - 1.0,
                                             box.max_corner().y() + 0.1 * h + 1.0);
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(x(random), y(random));
    points.emplace_back(std::nan(""), box.min_corner().y());
    points.emplace_back(-1e300, 0.0);
    points.emplace_back(1e300, 0.0);
    return points;
}

class RingEdgeColumnsTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingEdgeColumnsTest, AnswersEveryPointAsTheWholeRing)
{
    const LoopRing& ring = GetParam().ring;
    const RingEdgeColumns columns(ring);
    int inside = 0, boundary = 0;
    for (const LoopPoint& p : QueryPoints(ring)) {
        const int expected = WholeRingAnswer(ring, p);
        ASSERT_EQ(columns.Locate(p), expected) << "at (" << p.x() << ", " << p.y() << ")";
        inside += expected == 1;
        boundary += expected == 0;
    }
    // The cases reach both sides of the boundary and the boundary itself.
    if (ring.size() >= 4) {
        EXPECT_GT(inside, 0);
        EXPECT_GT(boundary, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rings, RingEdgeColumnsTest,
    ::testing::Values(RingCase{"Star", Star(200, 0.0)}, RingCase{"FarStar", Star(150, 3.5e6)},
                      RingCase{"Comb", Comb(40)}, RingCase{"Corridor", Corridor(0.0)},
                      RingCase{"FarCorridor", Corridor(-2.0e5)},
                      RingCase{"RepeatedPoints", RepeatedPoints()},
                      RingCase{"Triangle", Closed({{0, 0}, {4, 0}, {0, 3}})},
                      RingCase{"TooShort", LoopRing{{0, 0}, {1, 1}, {0, 0}}},
                      RingCase{"Empty", LoopRing{}}),
    [](const ::testing::TestParamInfo<RingCase>& info) { return info.param.name; });

}  // namespace
