/*
 * Checks the tracing of closed loops through a graph of nodes and curve ends. A test draws curves,
 * builds the node map from them and either calls TraceLoop for a single loop or runs the outline
 * or face pass, which hand each traced loop to a callback. The fixture turns those loops into
 * areas to compare. The face pass uses the map up, so where both passes are checked the outline
 * pass goes first, on a view that leaves the map whole. Broken graphs and a cancel are tried at
 * the end.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/closedloop.h"
#include "engine/looptrace.h"
#include "engine/tests/graphtestsupport.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"

namespace {

using graphtest::OwnedElements;

const double kPi = 3.14159265358979323846;

class LoopTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphtest::DeriveTolerancesFor(1.8);
        g_CancelFlag = false;
    }

    // The loop's elements in walking order, with the node each is walked from.
    struct Step {
        CMrvElement* element;
        AcGePoint2d from;
        AcGePoint2d to;
    };
    // The order of the steps is that of the loop's right-hand view. Each entry knows the end of
    // its element at the node it is left from and the far end it leads to, so from and to follow
    // the walk and not the direction the curve was drawn in.
    static std::vector<Step> Walk(const CTracedLoop& loop)
    {
        std::vector<Step> steps;
        for (const auto& item : loop.right) {
            const CMrvBoundaryNode& e = item.second;
            const AcGePoint3d a = e.GetElementEndPoint(e.NearEnd());
            const AcGePoint3d b = e.GetElementEndPoint(e.m_FarEnd);
            steps.push_back(Step{e.GetElement(), AcGePoint2d(a.x, a.y), AcGePoint2d(b.x, b.y)});
        }
        return steps;
    }

    // The areas of all faces of the face pass, as the boundary pipeline keeps them.
    std::vector<double> FaceAreas()
    {
        std::vector<double> areas;
        // Empties the map, so a test gets the faces once per BuildNodeMap.
        RunFacePass(map, [&areas](CTracedLoop& loop) {
            CMrvClosedLoop face(loop);
            // Loops with a negative or zero signed area are not faces and are left out.
            if (face.GetSignedArea() > 0.0)
                areas.push_back(face.GetArea());
        });
        // Tests index the areas smallest first, whatever order the pass found them in.
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    // The outline pass as the pipeline runs it, on a view that keeps the graph for the face
    // pass: the areas of its outlines; the graph must come out as it went in.
    std::vector<double> OutlineAreasLeavingTheGraphWhole()
    {
        const std::vector<std::pair<int, int>> before = Ends(map);
        std::vector<double> outlines;
        // With Kept, the nodes the pass takes disappear from this view but stay in the map. Hence
        // the view has to be empty at the end while the map's entries match the snapshot.
        CLiveNodeGraph graph(map, TakenNodes::Kept);
        RunOutlinePass(graph, [&outlines](CTracedLoop& loop) {
            // Two elements are enough for an area, as the two halves of a circle show; a loop of
            // fewer is skipped.
            if (loop.size() >= 2)
                outlines.push_back(CMrvClosedLoop(loop).GetArea());
        });
        EXPECT_TRUE(graph.empty());
        EXPECT_EQ(Ends(map), before);
        return outlines;
    }

    // Every entry of the graph as (node, element id).
    static std::vector<std::pair<int, int>> Ends(const NodeMap& graph)
    {
        // Listed in map order, so comparing two snapshots also notices entries that changed
        // places.
        std::vector<std::pair<int, int>> ends;
        for (const auto& node : graph)
            for (const CMrvBoundaryNode& entry : node.second)
                ends.emplace_back(node.first, entry.m_ElementId);
        return ends;
    }

    // Declared before the map so that the elements are destroyed after the graph that refers to
    // them.
    OwnedElements elements;
    NodeMap map;
};

TEST_F(LoopTraceTest, UnitSquareGivesTheSameLoopInBothModes)
{
    CMrvElement* bottom = elements.Line(0, 0, 1, 0);
    CMrvElement* right = elements.Line(1, 0, 1, 1);
    CMrvElement* top = elements.Line(1, 1, 0, 1);
    CMrvElement* left = elements.Line(0, 1, 0, 0);
    for (int mode : {TRACE_MODE_OUTLINE, TRACE_MODE_FACE}) {
        SCOPED_TRACE(mode);
        BuildNodeMap(map, elements.list);
        CTracedLoop loop;
        // Starts as true so that the check for false proves that TraceLoop sets it.
        bool trimmed = true;
        CTraceCursor cursor;
        TraceLoop(map, loop, mode, trimmed, cursor);
        EXPECT_FALSE(trimmed);
        const std::vector<Step> walk = Walk(loop);
        ASSERT_EQ(walk.size(), 4u);
        // The square was drawn the other way round: bottom was drawn from (0, 0) to (1, 0) and is
        // walked from (1, 0) to (0, 0). The walk goes on over (0, 1) and (1, 1) and closes at (1,
        // 0), where it began.
        EXPECT_EQ(walk[0].element, bottom);
        EXPECT_EQ(walk[0].from, AcGePoint2d(1, 0));
        EXPECT_EQ(walk[0].to, AcGePoint2d(0, 0));
        EXPECT_EQ(walk[1].element, left);
        EXPECT_EQ(walk[1].to, AcGePoint2d(0, 1));
        EXPECT_EQ(walk[2].element, top);
        EXPECT_EQ(walk[2].to, AcGePoint2d(1, 1));
        EXPECT_EQ(walk[3].element, right);
        EXPECT_EQ(walk[3].to, AcGePoint2d(1, 0));
    }
}

TEST_F(LoopTraceTest, SharedSideOutlineTakesOuterSidesFaceTakesLeftSquare)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    elements.Line(1, 0, 2, 0);
    elements.Line(2, 0, 2, 1);
    elements.Line(2, 1, 1, 1);
    BuildNodeMap(map, elements.list);
    CTracedLoop loop;
    bool trimmed = false;
    CTraceCursor cursor;
    int mode = TRACE_MODE_OUTLINE;
    TraceLoop(map, loop, mode, trimmed, cursor);
    // Seven lines are drawn, and the wall x = 1 between the squares is not part of the outline.
    EXPECT_EQ(loop.size(), 6u);
    EXPECT_NEAR(CMrvClosedLoop(loop).GetArea(), 2.0, 1e-12);

    mode = TRACE_MODE_FACE;
    // Uses the same map and loop again: tracing alone takes nothing from this graph, and the six
    // elements of the first trace must not remain in the loop.
    TraceLoop(map, loop, mode, trimmed, cursor);
    ASSERT_EQ(loop.size(), 4u);
    for (const Step& step : Walk(loop))
        EXPECT_LE(std::max(step.from.x, step.to.x), 1.0);

    EXPECT_EQ(FaceAreas(), (std::vector<double>{1.0, 1.0}));
}

TEST_F(LoopTraceTest, BridgeTrimsTheOutlineAndTheFacePassFindsBothSquares)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    elements.Polygon({AcGePoint2d(3, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 1), AcGePoint2d(3, 1)});
    CMrvElement* bridge = elements.Line(1, 0.5, 3, 0.5);
    // The bridge ends on the squares' sides, which therefore come in two pieces each.
    elements.list.remove_if([](CMrvElement* e) {
        AcGePoint2d a = e->m_Curve->evalPoint(CurveInterval(*e->m_Curve).lowerBound());
        AcGePoint2d b = e->m_Curve->evalPoint(CurveInterval(*e->m_Curve).upperBound());
        // Matches the two whole sides at x = 1 and x = 3. The bridge runs from 1 to 3 and is kept.
        // Comparing exactly works because the coordinates are whole numbers.
        const bool split = (a.x == 1 && b.x == 1) || (a.x == 3 && b.x == 3);
        // The list holds plain pointers, so the element is deleted here, after its ends have been
        // read; remove_if just unlinks the entry and calls the predicate once per element.
        if (split)
            delete e;
        return split;
    });
    // The halves meet the bridge at (1, 0.5) and (3, 0.5), which gives the graph nodes there.
    elements.Line(1, 0, 1, 0.5);
    elements.Line(1, 0.5, 1, 1);
    elements.Line(3, 1, 3, 0.5);
    elements.Line(3, 0.5, 3, 0);

    BuildNodeMap(map, elements.list);
    NodeMap work;
    // The trace gets a copy, so whatever trimming takes out of it, the face pass below still
    // starts from the whole graph.
    CopyNodeMap(work, map);
    CTracedLoop loop;
    bool trimmed = false;
    CTraceCursor cursor;
    int mode = TRACE_MODE_OUTLINE;
    TraceLoop(work, loop, mode, trimmed, cursor);
    EXPECT_TRUE(trimmed);
    EXPECT_EQ(cursor.GetElement(), bridge);
    // What is left is the right square: bottom, right side, top and the two halves of the side at
    // x = 3.
    ASSERT_EQ(loop.size(), 5u);
    for (const Step& step : Walk(loop))
        EXPECT_GE(std::min(step.from.x, step.to.x), 3.0);
    ClearNodeMap(work);

    EXPECT_EQ(FaceAreas(), (std::vector<double>{1.0, 1.0}));
}

TEST_F(LoopTraceTest, InternallyTangentCirclesGiveDiscAndCrescent)
{
    // The circles touch at (-2, 0), where both run vertically, so direction alone cannot tell the
    // arcs apart. The small disc has the area pi, the crescent 4 pi - pi = 3 pi.
    elements.HalfCircles(0, 0, 2);
    elements.HalfCircles(-1, 0, 1);
    BuildNodeMap(map, elements.list);
    const std::vector<double> areas = FaceAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], kPi, 1e-9);
    EXPECT_NEAR(areas[1], 3 * kPi, 1e-9);
}

TEST_F(LoopTraceTest, ExternallyTangentCirclesHaveOneOutlineAndTwoFaces)
{
    elements.HalfCircles(0, 0, 1);
    elements.HalfCircles(3, 0, 2);
    BuildNodeMap(map, elements.list);
    // The circles touch at (1, 0). One outline goes round both, pi + 4 pi = 5 pi. This has to run
    // before FaceAreas, which uses up the map.
    const std::vector<double> outlines = OutlineAreasLeavingTheGraphWhole();
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(outlines[0], 5 * kPi, 1e-9);
    const std::vector<double> faces = FaceAreas();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NEAR(faces[0], kPi, 1e-9);
    EXPECT_NEAR(faces[1], 4 * kPi, 1e-9);
}

TEST_F(LoopTraceTest, TangentArcsMeetingALineAtOneNode)
{
    // Two half discs on the x axis, internally tangent at the origin where both arcs arrive
    // vertically: the small half disc and the rest of the big one.
    elements.Line(0, 0, 2, 0);
    elements.Line(2, 0, 4, 0);
    elements.Arc(2, 0, 2, 0, kPi);
    // Ends at (2, 0), which is why the base line is drawn in two pieces. The areas are pi / 2 and
    // 2 pi - pi / 2 = 1.5 pi.
    elements.Arc(1, 0, 1, 0, kPi);
    BuildNodeMap(map, elements.list);
    const std::vector<double> areas = FaceAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], kPi / 2, 1e-9);
    EXPECT_NEAR(areas[1], 1.5 * kPi, 1e-9);
}

TEST_F(LoopTraceTest, ArcBulgingLeftOfEveryNodeStartsTheTrace)
{
    // A half disc on the left of a 2 by 2 square: the arc reaches further left than any node,
    // so the lowest-left node (0, -1) lies on the wall between the two faces.
    elements.Arc(0, 0, 1, kPi / 2, 1.5 * kPi);
    elements.Line(0, -1, 0, 1);
    elements.Line(0, 1, 2, 1);
    elements.Line(2, 1, 2, -1);
    elements.Line(2, -1, 0, -1);
    BuildNodeMap(map, elements.list);
    const std::vector<double> outlines = OutlineAreasLeavingTheGraphWhole();
    ASSERT_EQ(outlines.size(), 1u);
    // The wall at x = 0 is left out, so the outline holds the 2 by 2 square and the half disc of
    // radius 1.
    EXPECT_NEAR(outlines[0], 4 + kPi / 2, 1e-9);
    const std::vector<double> faces = FaceAreas();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NEAR(faces[0], kPi / 2, 1e-9);
    EXPECT_NEAR(faces[1], 4.0, 1e-9);
}

TEST_F(LoopTraceTest, FacePassEndsOnAGraphThatTracesNothing)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    BuildNodeMap(map, elements.list);
    // Break the graph: the first node's far ends point to a node that is gone.
    map.erase(std::prev(map.end()));
    std::vector<double> areas;
    RunFacePass(map,
                [&areas](CTracedLoop& loop) { areas.push_back(CMrvClosedLoop(loop).GetArea()); });
    // The areas are not compared, since a broken graph promises none. What matters is that the
    // pass returns and has used up the nodes it could not trace.
    EXPECT_TRUE(IsNodeMapEmpty(map));
}

TEST_F(LoopTraceTest, OutlinePassEndsOnAGraphThatTracesNothing)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    BuildNodeMap(map, elements.list);
    // Removes one entry of the first node, so that element can still be met from its other end but
    // no longer from here.
    map.begin()->second.erase(map.begin()->second.begin());
    // The pass also runs without a callback. Given the map itself and not a view, it takes the
    // nodes out of the map.
    RunOutlinePass(map, nullptr);
    EXPECT_TRUE(IsNodeMapEmpty(map));
}

TEST_F(LoopTraceTest, CancelEmptiesTheLoop)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    BuildNodeMap(map, elements.list);
    g_CancelFlag = true;
    CTracedLoop loop;
    bool trimmed = false;
    CTraceCursor cursor;
    int mode = TRACE_MODE_FACE;
    EXPECT_THROW(TraceLoop(map, loop, mode, trimmed, cursor), mrv_exception);
    // A cancelled trace must not leave the caller with part of a loop.
    EXPECT_TRUE(loop.empty());
    // The fixture clears the flag just in SetUp, so it is reset here for tests of other fixtures.
    g_CancelFlag = false;
}

}  // namespace
