// Messy drawings run end to end through the engine the way the boundary pipeline drives it:
// tolerances from the curve lengths, the partition into element sets, per set the cleaning
// stages, the closed elements set apart and the refinement, then the node graph, both tracing
// passes and the post-processing of the found areas.
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/sketchrun.h"

namespace {

const double kPi = 3.14159265358979323846;

using sketchrun::Drawing;
using sketchrun::Sketch;

// Runs the drawing end to end and returns the net areas of the faces found, ascending.
std::vector<double> FaceAreas(const Drawing& draw, double offset)
{
    islandtest::BoundaryRun run;
    EXPECT_TRUE(sketchrun::RunSketch(draw, offset, run));
    return run.NetAreas();
}

struct Row {
    std::string name;
    Drawing draw;
    std::vector<double> areas;  // ascending
    double offset = 0.0;
};

void ExpectFaces(const Row& row)
{
    SCOPED_TRACE(row.name);
    const std::vector<double> areas = FaceAreas(row.draw, row.offset);
    ASSERT_EQ(row.areas.size(), areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        // A face may be off by a band of the gap tolerance along its outline.
        const double outline = 4.0 * std::sqrt(row.areas[i]);
        EXPECT_NEAR(row.areas[i], areas[i], outline * m_MainFuzz) << "face " << i;
    }
}

// A 100 x 100 room, the tolerances of which give a gap tolerance of about 0.0556.
void Room(Sketch& s)
{
    s.Square(0, 0, 100);
}

// The 100 x 100 room with its floor drawn as two pieces that overlap from 40 to 60.
void RoomWithOverlappingFloor(Sketch& s)
{
    s.Line(0, 0, 60, 0);
    s.Line(40, 0, 100, 0);
    s.Line(100, 0, 100, 100);
    s.Line(100, 100, 0, 100);
    s.Line(0, 100, 0, 0);
}

// Corners of a square whose walls stop `gap` short of every corner (negative: run past it).
void RoomWithCornerGaps(Sketch& s, double gap)
{
    s.Line(gap, 0, 100 - gap, 0);
    s.Line(100, gap, 100, 100 - gap);
    s.Line(100 - gap, 100, gap, 100);
    s.Line(0, 100 - gap, 0, gap);
}

// Rows x columns rooms of 100 x 100, every wall of every room drawn on its own, each running
// `overshoot` past the room's corners.
void RoomGrid(Sketch& s, int rows, int columns, double overshoot)
{
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c)
            s.Line(c * 100.0 - overshoot, r * 100.0, (c + 1) * 100.0 + overshoot, r * 100.0);
    }
    for (int c = 0; c <= columns; ++c) {
        for (int r = 0; r < rows; ++r)
            s.Line(c * 100.0, r * 100.0 - overshoot, c * 100.0, (r + 1) * 100.0 + overshoot);
    }
}

// Rows x columns rooms of 100 x 100, each drawn on its own as four walls running
// counter-clockwise, so every shared wall lies twice, in opposite directions; every wall stops
// `gap` short of the room's corners (negative: runs past them).
void RoomsEachOnItsOwn(Sketch& s, int rows, int columns, double gap)
{
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double x = c * 100.0, y = r * 100.0;
            s.Line(x + gap, y, x + 100 - gap, y);
            s.Line(x + 100, y + gap, x + 100, y + 100 - gap);
            s.Line(x + 100 - gap, y + 100, x + gap, y + 100);
            s.Line(x, y + 100 - gap, x, y + gap);
        }
    }
}

// Area of the circular segment cut off by a chord that subtends `angle` at the centre.
double SegmentArea(double radius, double angle)
{
    return 0.5 * radius * radius * (angle - std::sin(angle));
}

TEST(MessyDrawings, EachGivesTheFacesAPersonSees)
{
    const double halfDisc = 0.5 * kPi * 50.0 * 50.0;
    // The lower arc of the circle round (50, 40) of radius r, from 200 to 340 degrees, closed
    // by its chord: its lowest point lies 40 - r above the floor.
    const auto bowl = [](Sketch& s, double r) {
        const double a0 = 200.0 * kPi / 180.0, a1 = 340.0 * kPi / 180.0;
        s.ArcOfCircle(50, 40, r, a0, a1);
        s.Line(50 + r * std::cos(a1), 40 + r * std::sin(a1), 50 + r * std::cos(a0),
               40 + r * std::sin(a0));
    };
    const double bowlAngle = 140.0 * kPi / 180.0;

    const std::vector<Row> rows = {
        {"clean room", Room, {10000.0}},
        {"overshoot at every corner", [](Sketch& s) { RoomWithCornerGaps(s, -0.03); }, {10000.0}},
        {"undershoot at every corner", [](Sketch& s) { RoomWithCornerGaps(s, 0.03); }, {10000.0}},
        {"long overshoots cross", [](Sketch& s) { RoomWithCornerGaps(s, -10.0); }, {10000.0}},
        {"T-joint exactly on a wall",
         [](Sketch& s) {
             Room(s);
             s.Line(50, 0, 50, 100);
         },
         {5000.0, 5000.0}},
        {"T-joint overshooting a wall by less than the gap",
         [](Sketch& s) {
             Room(s);
             s.Line(50, -0.03, 50, 100.03);
         },
         {5000.0, 5000.0}},
        {"T-joint undershooting a wall by less than the gap",
         [](Sketch& s) {
             Room(s);
             s.Line(50, 0.03, 50, 99.97);
         },
         {5000.0, 5000.0}},
        {"crossing walls",
         [](Sketch& s) {
             Room(s);
             s.Line(50, 0, 50, 100);
             s.Line(0, 50, 100, 50);
         },
         {2500.0, 2500.0, 2500.0, 2500.0}},
        {"duplicated wall",
         [](Sketch& s) {
             Room(s);
             s.Line(0, 0, 100, 0);
         },
         {10000.0}},
        {"wall drawn twice in opposite directions",
         [](Sketch& s) {
             Room(s);
             s.Line(100, 0, 0, 0);
         },
         {10000.0}},
        {"wall overlapping another collinearly", RoomWithOverlappingFloor, {10000.0}},
        {"wall lying inside another collinearly",
         [](Sketch& s) {
             Room(s);
             s.Line(30, 0, 70, 0);
         },
         {10000.0}},
        {"zero-length lines",
         [](Sketch& s) {
             Room(s);
             s.Line(30, 30, 30, 30);
             s.Line(100, 100, 100, 100);
         },
         {10000.0}},
        {"points on walls and in the room",
         [](Sketch& s) {
             Room(s);
             s.Point(50, 0);
             s.Point(100, 100);
             s.Point(0, 30.01);
             s.Point(40, 40);
         },
         {10000.0}},
        {"far from the origin",
         [](Sketch& s) {
             Room(s);
             s.Line(50, -0.03, 50, 100.03);
         },
         {5000.0, 5000.0},
         1e6},
        {"room with corner gaps far from the origin",
         [](Sketch& s) { RoomWithCornerGaps(s, 0.03); },
         {10000.0},
         1e6},
        {"overshoot at every corner of a room grid", [](Sketch& s) { RoomGrid(s, 2, 3, 0.03); },
         std::vector<double>(6, 10000.0)},
        {"duplicated wall in a grid of rooms",
         [](Sketch& s) {
             RoomGrid(s, 2, 2, 0.0);
             s.Line(100, 0, 100, 100);
         },
         std::vector<double>(4, 10000.0)},
        {"collinear overlap spanning a T-joint",
         [](Sketch& s) {
             RoomWithOverlappingFloor(s);
             s.Line(50, 0, 50, 100);
         },
         {5000.0, 5000.0}},
        {"two identical arcs",
         [](Sketch& s) {
             s.Line(0, 0, 100, 0);
             s.ArcOfCircle(50, 0, 50, 0, kPi);
             s.ArcOfCircle(50, 0, 50, 0, kPi);
         },
         {halfDisc}},
        {"an arc drawn over a wall",
         [](Sketch& s) {
             Room(s);
             s.Arc(0, 0, 50, -0.001, 100, 0);
         },
         {10000.0}},
        {"a bowl nearly touching the floor",
         [bowl](Sketch& s) {
             Room(s);
             bowl(s, 39.98);
         },
         {SegmentArea(39.98, bowlAngle), 10000.0 - SegmentArea(39.98, bowlAngle)}},
        {"a bowl touching the floor",
         [bowl](Sketch& s) {
             Room(s);
             bowl(s, 40.0);
         },
         {SegmentArea(40.0, bowlAngle), 10000.0 - SegmentArea(40.0, bowlAngle)}},
        {"circle in a room",
         [](Sketch& s) {
             Room(s);
             s.Circle(50, 50, 20);
         },
         {kPi * 400.0, 10000.0 - kPi * 400.0}},
        {"circle drawn twice in a room",
         [](Sketch& s) {
             Room(s);
             s.Circle(50, 50, 20);
             s.Circle(50, 50, 20);
         },
         {kPi * 400.0, 10000.0 - kPi * 400.0}},
        {"circle touching a wall",
         [](Sketch& s) {
             Room(s);
             s.Circle(50, 20, 20);
         },
         {kPi * 400.0, 10000.0 - kPi * 400.0}},
        {"circle nearly touching a wall",
         [](Sketch& s) {
             Room(s);
             s.Circle(50, 20.02, 20);
         },
         {kPi * 400.0, 10000.0 - kPi * 400.0}},
        {"rooms each drawn on its own", [](Sketch& s) { RoomsEachOnItsOwn(s, 2, 3, 0.0); },
         std::vector<double>(6, 10000.0)},
        {"rooms each drawn on its own, short of every corner",
         [](Sketch& s) { RoomsEachOnItsOwn(s, 2, 3, 0.03); }, std::vector<double>(6, 10000.0)},
        {"rooms each drawn on its own, past every corner",
         [](Sketch& s) { RoomsEachOnItsOwn(s, 2, 3, -0.03); }, std::vector<double>(6, 10000.0)},
        {"rooms each drawn on its own far from the origin",
         [](Sketch& s) { RoomsEachOnItsOwn(s, 2, 3, 0.03); }, std::vector<double>(6, 10000.0), 1e6},
        {"room grid far from the origin", [](Sketch& s) { RoomGrid(s, 2, 3, 0.03); },
         std::vector<double>(6, 10000.0), 1e6},
        {"corner gaps just below the gap tolerance",
         [](Sketch& s) { RoomWithCornerGaps(s, 0.035); },
         {10000.0}},
        {"T-joint undershooting by just below the gap tolerance",
         [](Sketch& s) {
             Room(s);
             s.Line(50, 0.05, 50, 99.95);
         },
         {5000.0, 5000.0}},
        {"wall redrawn a hair off",
         [](Sketch& s) {
             Room(s);
             s.Line(0, 0.001, 100, 0.001);
         },
         {10000.0}},
        {"every wall three times",
         [](Sketch& s) {
             Room(s);
             Room(s);
             s.Line(100, 0, 0, 0);
             s.Line(100, 100, 100, 0);
             s.Line(0, 100, 100, 100);
             s.Line(0, 0, 0, 100);
         },
         {10000.0}},
        {"T-joint on a collinear overlap, undershooting both walls",
         [](Sketch& s) {
             RoomWithOverlappingFloor(s);
             s.Line(50, 0.03, 50, 99.97);
         },
         {5000.0, 5000.0}},
        {"arc drawn back over another",
         [](Sketch& s) {
             s.Line(0, 0, 100, 0);
             s.ArcOfCircle(50, 0, 50, 0, kPi);
             s.Arc(0, 0, 50, 50, 100, 0);
         },
         {halfDisc}},
        {"points in a corner gap",
         [](Sketch& s) {
             RoomWithCornerGaps(s, 0.03);
             s.Point(0.01, 0.0);
             s.Point(0, 0);
             s.Point(100, 99.99);
         },
         {10000.0}},
        {"rounded corners short of the walls",
         [](Sketch& s) {
             const double g = 0.03;
             s.Line(5 + g, 0, 95 - g, 0);
             s.Line(100, 5 + g, 100, 95 - g);
             s.Line(95 - g, 100, 5 + g, 100);
             s.Line(0, 95 - g, 0, 5 + g);
             s.ArcOfCircle(95, 5, 5, 1.5 * kPi, 2 * kPi);
             s.ArcOfCircle(95, 95, 5, 0, 0.5 * kPi);
             s.ArcOfCircle(5, 95, 5, 0.5 * kPi, kPi);
             s.ArcOfCircle(5, 5, 5, kPi, 1.5 * kPi);
         },
         {10000.0 - 100.0 + 25.0 * kPi}},
        // Copies of a wall between the flattening and the gap tolerance apart: gap closing
        // joins their ends, and the sliver between them is no room.
        {"floor drawn twice, half the gap tolerance apart",
         [](Sketch& s) {
             s.Square(0, 0, 100);
             s.Line(0, 0.03, 100, 0.03);
         },
         {10000.0}},
        {"rooms drawn each on its own, their shared wall half the gap tolerance apart",
         [](Sketch& s) {
             s.Square(0, 0, 100);
             s.Square(100.03, 0, 100);
         },
         {10000.0, 10000.0}},
        // Wall ends of a drawing messed up at random, kept because they once lost a room: a T
        // whose lower wall stops a rounding error short of the outline that closes the gaps...
        {"wall ending a rounding error short of a gap outline",
         [](Sketch& s) {
             s.Line(100.02087990497849, 0.0, 160.00440790025684, 0.0);
             s.Line(140.00440790025684, 0.0, 199.98793589553517, 0.0);
             s.Line(300.0147423634646, 0.0, 200.03668674368888, 0.0);
             s.Line(100.00961063148598, 100.0, 199.96618277407282, 100.0);
             s.Line(299.9996809180225, 100.0, 200.0229810168775, 100.0);
             s.Line(100.0, -0.016031791920716944, 100.0, 100.03700994651531);
             s.Line(200.0, -0.03720022429923125, 200.0, 100.00649214893689);
             s.Line(300.0, -0.016579895797115787, 300.0, 99.9891499599834);
         },
         {10000.0, 10000.0}},
        // ...and wall ends around a crossing whose gap outline, drawn as a line, ran back over
        // itself (the room right of the crossing has no wall between its halves).
        {"wall ends around a crossing far from the origin",
         [](Sketch& s) {
             s.Line(0.018465847126208246, 0.0, 100.02629506774247, 0.0);
             s.Line(99.97351503290702, 0.0, 149.98334000713658, 0.0);
             s.Line(149.98334000713658, 0.0, 199.99316498148255, 0.0);
             s.Line(199.98719444754533, 0.0, 300.01916759100277, 0.0);
             s.Line(0.02955609781201929, 100.0, 99.99962747842073, 100.0);
             s.Line(200.0266971734818, 100.0, 100.00023404497188, 100.0);
             s.Line(299.9987876958912, 100.0, 200.00981584424153, 100.0);
             s.Line(100.01695858885068, 200.0, 199.9962185235927, 200.0);
             s.Line(0.0, 0.014781415811739862, 0.0, 50.00209775962867);
             s.Line(0.0, 50.00209775962867, 0.0, 99.98941410332918);
             s.Line(100.0, 0.027842634008266032, 100.0, 100.00605681887828);
             s.Line(100.0, 99.99224512092769, 100.0, 199.98062735924032);
             s.Line(200.0, 199.97914125898387, 200.0, 99.97107135120314);
             s.Line(300.0, 0.005190080846659839, 300.0, 60.01189368427731);
             s.Line(300.0, 40.01189368427731, 300.0, 100.01859728782438);
         },
         {10000.0, 10000.0, 20000.0},
         1e6},
    };
    for (const Row& row : rows)
        ExpectFaces(row);
}

// Randomly messed-up room grids; every third drawing far from the origin. Each keeps its nine
// rooms. Tilted grids whose ends once fell into two nodes at a corner are kept as their seeds.
TEST(MessyDrawings, RandomlyMessedRoomGridsKeepTheirRooms)
{
    struct GridCase {
        unsigned seed;
        double tilt;
    };
    std::vector<GridCase> cases;
    for (unsigned seed = 1; seed <= 150; ++seed)
        cases.push_back(GridCase{seed, 0.0});
    // Far from the origin, wall pieces that crossed at a small angle were once left uncut, and
    // these grids lost a room.
    for (unsigned seed : {333u,  750u,  792u,  831u,  951u,  990u,  1101u, 1173u, 1215u, 1221u,
                          1251u, 1323u, 1329u, 1395u, 1458u, 1542u, 1614u, 1680u, 1710u, 1842u,
                          1884u, 1974u, 2046u, 2151u, 2172u, 2229u, 2277u, 2409u, 2667u, 2778u})
        cases.push_back(GridCase{seed, 1e-4});
    for (const GridCase& c : cases) {
        const auto draw = [c](Sketch& s) { sketchrun::MessedRoomGrid(c.seed, c.tilt, s); };
        ExpectFaces(Row{"seed " + std::to_string(c.seed) + " tilt " + std::to_string(c.tilt), draw,
                        std::vector<double>(9, 10000.0), c.seed % 3 == 0 ? 1e6 : 0.0});
    }
}

}  // namespace
