// Drawings sketched in code and run end to end through the engine the way the boundary
// pipeline drives it: tolerances from the curve lengths, the partition into element sets, per
// set the cleaning stages, the closed elements set apart and the refinement, then the node
// graph, both tracing passes and the post-processing of the found areas.
#pragma once

#include <deque>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/elementlist.h"
#include "engine/hullregistry.h"
#include "engine/setsequence.h"
#include "engine/tests/islandtestsupport.h"
#include "run/runflags.h"

namespace sketchrun {

// A drawing is a function that adds its curves to a sketch; it is drawn twice, once to measure
// the curve lengths the tolerances come from, once to be run with them.
class Sketch {
public:
    explicit Sketch(double offset) : m_Offset(offset) {}
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;
    ~Sketch() { FreeElementList(m_List); }

    void Line(double x0, double y0, double x1, double y1)
    {
        m_List.push_back(new CMrvElement(std::vector<AcGePoint2d>{At(x0, y0), At(x1, y1)}));
    }
    // Arc from the first point through the second to the third.
    void Arc(double x0, double y0, double xm, double ym, double x1, double y1)
    {
        m_List.push_back(
            new CMrvElement(std::vector<AcGePoint2d>{At(x0, y0), At(xm, ym), At(x1, y1)}));
    }
    // Counter-clockwise arc of the circle (cx, cy, r) from angle a0 to angle a1.
    void ArcOfCircle(double cx, double cy, double r, double a0, double a1)
    {
        m_List.push_back(new CMrvElement(new AcGeCircArc2d(At(cx, cy), r, a0, a1), ELEMENT_ARC));
    }
    void Circle(double cx, double cy, double r)
    {
        m_List.push_back(new CMrvElement(new AcGeCircArc2d(At(cx, cy), r), ELEMENT_CIRCLE));
    }
    void Point(double x, double y) { m_List.push_back(new CMrvElement(At(x, y))); }
    void Square(double x0, double y0, double side)
    {
        Line(x0, y0, x0 + side, y0);
        Line(x0 + side, y0, x0 + side, y0 + side);
        Line(x0 + side, y0 + side, x0, y0 + side);
        Line(x0, y0 + side, x0, y0);
    }

    ElementList m_List;

private:
    AcGePoint2d At(double x, double y) const { return AcGePoint2d(x + m_Offset, y + m_Offset); }

    double m_Offset;
};

typedef std::function<void(Sketch&)> Drawing;

// Runs the drawing end to end into `run`, whose found areas are then the result; false when a
// set left a hull behind in the thread's registry.
inline bool RunSketch(const Drawing& draw, double offset, islandtest::BoundaryRun& run,
                      bool islandDetection = true)
{
    {
        Sketch measured(offset);
        draw(measured);
        std::deque<double> lengths;
        for (const CMrvElement* element : measured.m_List)
            lengths.push_back(element->m_Length);
        CurveLengthStatistics record;
        DeriveTolerancesFromLengths(record, lengths, TOLERANCE_AUTOMATIC, 0.0);
    }
    Sketch sketch(offset);
    draw(sketch);
    ElementList& main = sketch.m_List;
    ElementSetList sets;
    ElementList closed;
    ElementListGuard closedGuard(closed);
    RunElementSets(main, sets, closed);
    const bool hullsFreed = ThreadHullCount() == 0;
    SplitClosedCurves(main, closed);
    run.open.list.splice(run.open.list.end(), main);
    run.closed.list.splice(run.closed.list.end(), closed);
    run.Run(islandDetection);
    return hullsFreed;
}

// Grids of 3 x 3 rooms of 100 x 100 whose every wall is messed up at random: ends short of or
// past the corners by less than the gap tolerance allows at a corner, walls drawn backwards,
// twice, in two overlapping pieces, through a zero-length piece, with points on them. With a
// tilt, every piece of a wall is also turned about the wall's middle by up to that angle, so
// that the ends at a corner meet nowhere exactly. Every grid keeps its nine rooms of 10,000.
inline void MessedRoomGrid(unsigned seed, double tilt, Sketch& s)
{
    std::mt19937 random(seed);
    // Two ends that both stop short of a corner stay closer than the gap tolerance.
    std::uniform_real_distribution<double> along(-0.038, 0.038);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<double> turn(-tilt, tilt);
    const auto wall = [&](double x0, double y0, double x1, double y1) {
        const bool horizontal = y0 == y1;
        // A turned wall's ends also move across it, by up to half its length times the tilt:
        // its ends then keep to a shorter stretch, so that a corner's gap stays closable.
        const double reach = tilt > 0.0 ? 0.85 : 1.0;
        const double before = reach * along(random), after = reach * along(random);
        const double ax = horizontal ? x0 - before : x0, ay = horizontal ? y0 : y0 - before;
        const double bx = horizontal ? x1 + after : x1, by = horizontal ? y1 : y1 + after;
        const double mx = 0.5 * (ax + bx), my = 0.5 * (ay + by);
        const double dx = horizontal ? 10.0 : 0.0, dy = horizontal ? 0.0 : 10.0;
        // Every piece of the wall is turned about the wall's middle by its own angle, so that
        // pieces drawn over one another cross at a small angle; no draw at all without a tilt,
        // so that the drawings without one stay what they were.
        const auto turned = [&](double px, double py, double angle) {
            const double c = std::cos(angle), n = std::sin(angle);
            return AcGePoint2d(mx + c * (px - mx) - n * (py - my),
                               my + n * (px - mx) + c * (py - my));
        };
        const auto line = [&](double px, double py, double qx, double qy) {
            if (!(tilt > 0.0))
                return s.Line(px, py, qx, qy);
            const double angle = turn(random);
            const AcGePoint2d p = turned(px, py, angle), q = turned(qx, qy, angle);
            s.Line(p.x, p.y, q.x, q.y);
        };
        const auto point = [&](double px, double py) {
            if (!(tilt > 0.0))
                return s.Point(px, py);
            const AcGePoint2d p = turned(px, py, turn(random));
            s.Point(p.x, p.y);
        };
        switch (kind(random)) {
        case 0:
            line(bx, by, ax, ay);
            break;
        case 1:
            line(ax, ay, bx, by);
            line(ax, ay, bx, by);
            break;
        case 2:
            line(ax, ay, bx, by);
            line(bx, by, ax, ay);
            break;
        case 3:
            line(ax, ay, mx + dx, my + dy);
            line(mx - dx, my - dy, bx, by);
            break;
        case 4:
            line(ax, ay, bx, by);
            point(mx, my);
            point(ax, ay);
            break;
        case 5:
            line(ax, ay, mx, my);
            line(mx, my, mx, my);
            line(mx, my, bx, by);
            break;
        default:
            line(ax, ay, bx, by);
        }
    };
    for (int r = 0; r <= 3; ++r) {
        for (int c = 0; c < 3; ++c)
            wall(c * 100.0, r * 100.0, (c + 1) * 100.0, r * 100.0);
    }
    for (int c = 0; c <= 3; ++c) {
        for (int r = 0; r < 3; ++r)
            wall(c * 100.0, r * 100.0, c * 100.0, (r + 1) * 100.0);
    }
}

}  // namespace sketchrun
