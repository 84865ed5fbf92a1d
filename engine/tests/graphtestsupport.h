// Shared fixtures of the node graph, tracing and area object tests: a tolerance set for
// drawings of unit scale and elements built from plain coordinates.
#pragma once

#include <cmath>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "engine/element.h"
#include "engine/elementlist.h"
#include "engine/looptrace.h"
#include "engine/nodegraph.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"

namespace graphtest {

// Derives the run's tolerance set as a run whose longest curve has length `longest` would.
inline void DeriveTolerancesFor(double longest)
{
    CurveLengthStatistics record;
    DeriveTolerancesFromLengths(record, std::deque<double>{longest}, TOLERANCE_AUTOMATIC, 0.0);
}

// An element list that frees its elements with the test.
class OwnedElements {
public:
    OwnedElements() = default;
    OwnedElements(const OwnedElements&) = delete;
    OwnedElements& operator=(const OwnedElements&) = delete;
    ~OwnedElements() { FreeElementList(list); }

    CMrvElement* Line(double x0, double y0, double x1, double y1)
    {
        return Add(
            new CMrvElement(std::vector<AcGePoint2d>{AcGePoint2d(x0, y0), AcGePoint2d(x1, y1)}));
    }
    // Counter-clockwise arc of the circle (cx, cy, r) from angle a0 to angle a1 (a1 > a0).
    CMrvElement* Arc(double cx, double cy, double r, double a0, double a1)
    {
        return Add(new CMrvElement(new AcGeCircArc2d(AcGePoint2d(cx, cy), r, a0, a1), ELEMENT_ARC));
    }
    CMrvElement* Circle(double cx, double cy, double r)
    {
        return Add(new CMrvElement(new AcGeCircArc2d(AcGePoint2d(cx, cy), r), ELEMENT_CIRCLE));
    }
    // The two half arcs of a circle, as the boundary pipeline puts a circle into the graph.
    void HalfCircles(double cx, double cy, double r)
    {
        CMrvElement circle(new AcGeCircArc2d(AcGePoint2d(cx, cy), r), ELEMENT_CIRCLE);
        circle.SplitCircleIntoArcs(list);
    }
    // A closed polygon of lines through the points, in the given order.
    void Polygon(const std::vector<AcGePoint2d>& points)
    {
        for (size_t i = 0; i < points.size(); ++i) {
            const AcGePoint2d& a = points[i];
            const AcGePoint2d& b = points[(i + 1) % points.size()];
            Line(a.x, a.y, b.x, b.y);
        }
    }
    CMrvElement* Add(CMrvElement* element)
    {
        list.push_back(element);
        return element;
    }

    ElementList list;
};

// Builds the node graph of the elements into map and traces its first loop.
inline CTracedLoop TraceFirstLoop(NodeMap& map, ElementList& elements, int mode = TRACE_MODE_FACE)
{
    BuildNodeMap(map, elements);
    CTracedLoop loop;
    bool trimmed = false;
    CTraceCursor cursor;
    TraceLoop(map, loop, mode, trimmed, cursor);
    return loop;
}

}  // namespace graphtest
