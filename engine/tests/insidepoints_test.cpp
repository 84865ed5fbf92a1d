// The inside point of every area found lies strictly inside its net area, at every drawing
// scale: checked against the exact curves of seeded random room grids whose long walls make
// the polygon step of the rings coarse beside their round columns and half-round columns.
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/sketchrun.h"

namespace {

const double kPi = 3.14159265358979323846;

// A column of the exact drawing: a full circle, or the half disc left of the chord from
// angle `start` to `start` + pi.
struct Column {
    double cx, cy, r;
    bool half;
    double start;

    // Signed distance from the column's outline, positive inside.
    double Inside(double x, double y) const
    {
        const double fromCircle = r - std::hypot(x - cx, y - cy);
        if (!half)
            return fromCircle;
        // The chord runs along the direction `start`; the half disc lies on its left.
        const double fromChord = -(x - cx) * std::sin(start) + (y - cy) * std::cos(start);
        return std::min(fromCircle, fromChord);
    }
    double Area() const { return half ? 0.5 * kPi * r * r : kPi * r * r; }
};

struct RoomGrid {
    int columns = 6, rows = 4;
    double width = 0.0, height = 0.0;  // of one room
    std::vector<Column> columnsOf;     // all columns, each inside one room
};

RoomGrid MakeGrid(double extent, unsigned seed)
{
    RoomGrid grid;
    grid.width = extent / grid.columns;
    grid.height = 0.7 * extent / grid.rows;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Columns of a 0.2 % to 2 % of the plan's width, as real columns are beside long walls.
    const auto radius = [&] { return extent * (0.002 + 0.018 * unit(random)); };
    for (int j = 0; j < grid.rows; ++j) {
        for (int i = 0; i < grid.columns; ++i) {
            const double x0 = i * grid.width, y0 = j * grid.height;
            // A round column in the room's left half, a half-round one in its right half.
            if (unit(random) < 0.7) {
                const double r = radius();
                grid.columnsOf.push_back(Column{x0 + grid.width * (0.2 + 0.1 * unit(random)),
                                                y0 + grid.height * (0.3 + 0.4 * unit(random)), r,
                                                false, 0.0});
            }
            if (unit(random) < 0.5) {
                const double r = radius();
                grid.columnsOf.push_back(Column{x0 + grid.width * (0.7 + 0.1 * unit(random)),
                                                y0 + grid.height * (0.3 + 0.4 * unit(random)), r,
                                                true, 2.0 * kPi * unit(random)});
            }
        }
    }
    return grid;
}

// Long walls across the whole plan, as real plans draw them; the columns inside the rooms.
void DrawGrid(const RoomGrid& grid, sketchrun::Sketch& s)
{
    const double w = grid.columns * grid.width, h = grid.rows * grid.height;
    for (int j = 0; j <= grid.rows; ++j)
        s.Line(0.0, j * grid.height, w, j * grid.height);
    for (int i = 0; i <= grid.columns; ++i)
        s.Line(i * grid.width, 0.0, i * grid.width, h);
    for (const Column& c : grid.columnsOf) {
        if (!c.half) {
            s.Circle(c.cx, c.cy, c.r);
            continue;
        }
        s.ArcOfCircle(c.cx, c.cy, c.r, c.start, c.start + kPi);
        s.Line(c.cx - c.r * std::cos(c.start), c.cy - c.r * std::sin(c.start),
               c.cx + c.r * std::cos(c.start), c.cy + c.r * std::sin(c.start));
    }
}

// An arc piece no longer than about twice the gap tolerance (left where a column's arc is cut at
// its leftmost point) is closed by chords, as every gap of that size is: within the square of
// the gap tolerance.
double AreaTolerance(double area)
{
    return 1e-9 * area + m_MainFuzz * m_MainFuzz;
}

class InsidePointTest : public ::testing::TestWithParam<double> {};

TEST_P(InsidePointTest, EveryInsidePointLiesStrictlyInsideItsNetArea)
{
    const double extent = GetParam();
    islandtest::IslandDetectionSetting islands(true);
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const RoomGrid grid = MakeGrid(extent, seed);
        islandtest::BoundaryRun run;
        ASSERT_TRUE(
            sketchrun::RunSketch([&grid](sketchrun::Sketch& s) { DrawGrid(grid, s); }, 0.0, run));
        ASSERT_EQ(static_cast<size_t>(grid.columns * grid.rows) + grid.columnsOf.size(),
                  run.found.size());
        std::set<int> rooms, columns;
        for (CMrvClosedLoop& area : run.found) {
            const double x = area.m_Centroid.x(), y = area.m_Centroid.y();
            const double netArea = area.GetArea();
            SCOPED_TRACE("inside point (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            // In a column: the column's own area. Outside all: a room, strictly inside its
            // walls, whose net area leaves out its columns.
            int column = -1;
            for (size_t k = 0; k < grid.columnsOf.size(); ++k)
                if (grid.columnsOf[k].Inside(x, y) >= 0.0)
                    column = static_cast<int>(k);
            if (column >= 0) {
                const Column& c = grid.columnsOf[column];
                EXPECT_GT(c.Inside(x, y), 0.0) << "on the column's outline";
                EXPECT_NEAR(c.Area(), netArea, AreaTolerance(c.Area()));
                EXPECT_TRUE(columns.insert(column).second) << "column found twice";
                continue;
            }
            const double u = x / grid.width, v = y / grid.height;
            const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
            ASSERT_TRUE(i >= 0 && i < grid.columns && j >= 0 && j < grid.rows) << "off the plan";
            EXPECT_GT(u - i, 0.0) << "on a wall";
            EXPECT_GT(v - j, 0.0) << "on a wall";
            double expected = grid.width * grid.height;
            for (const Column& c : grid.columnsOf)
                if (std::floor(c.cx / grid.width) == i && std::floor(c.cy / grid.height) == j)
                    expected -= c.Area();
            EXPECT_NEAR(expected, netArea, AreaTolerance(grid.width * grid.height));
            EXPECT_TRUE(rooms.insert(j * grid.columns + i).second) << "room found twice";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Extents, InsidePointTest, ::testing::Values(10.0, 1e3, 1e5, 1e6),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "Extent" + std::to_string(static_cast<long long>(info.param));
                         });

}  // namespace
