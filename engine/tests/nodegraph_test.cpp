/*
 * Exercises the node graph, from building it out of a list of drawing elements to copying it,
 * taking parts out of it and cancelling the build. Each node stands for a spot where element ends
 * meet and holds entries, and an entry names its element, the node at the element's far end and
 * which end that is. The fixture sets the tolerances and the cancel flag before each test; a test
 * then fills the element list, builds the graph from it and compares node counts, entry counts or
 * element ids. ExpectConsistent checks the links in both directions wherever a graph should be
 * whole. The last test stands apart and probes the even-odd point test on a plain ring of points.
 */
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nodegraph.h"
#include "engine/tests/graphtestsupport.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"

namespace {

using graphtest::OwnedElements;

class NodeGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must run before a test reads m_ElementalFuzz, since several tests place their points at
        // multiples of it.
        graphtest::DeriveTolerancesFor(1.8);
        // The flag is global, so it is lowered both before and after each test; the cancel test
        // leaves it raised for TearDown to clear.
        g_CancelFlag = false;
    }
    void TearDown() override { g_CancelFlag = false; }

    // Node id -> ids of the elements whose ends meet there.
    static std::map<int, std::set<int>> Describe(const NodeMap& map)
    {
        // Sets of ids drop the order of the entries within a node, so two descriptions are equal
        // when the same elements meet at the same node ids.
        std::map<int, std::set<int>> described;
        for (const auto& node : map)
            for (const CMrvBoundaryNode& entry : node.second)
                described[node.first].insert(entry.GetElement()->m_Id);
        return described;
    }

    // Checks that every element is recorded twice, once from each of its end nodes, and that the
    // two records agree. An ASSERT that fails here ends this helper but not the test that called
    // it.
    static void ExpectConsistent(const NodeMap& map)
    {
        for (const auto& node : map) {
            // An end that meets no other is pruned from the graph, so a node with a single entry
            // means the pruning stopped too early.
            EXPECT_GE(node.second.size(), 2u) << "node " << node.first;
            for (const CMrvBoundaryNode& entry : node.second) {
                EXPECT_EQ(entry.GetNodeId(), node.first);
                // An element with both ends in one node would be a loop of its own, and such
                // elements are kept out.
                EXPECT_NE(entry.m_FarNodeId, node.first);
                auto far = map.find(entry.m_FarNodeId);
                ASSERT_NE(far, map.end());
                // The far node is searched with this node's entry, so the two entries of one
                // element must compare as equal although their node and far end differ.
                auto back = far->second.find(entry);
                ASSERT_NE(back, far->second.end());
                EXPECT_EQ(back->m_FarNodeId, node.first);
                // Ends are numbered 0 and 1. If this entry says the far end is 1, its partner at
                // the far node must say 0.
                EXPECT_EQ(back->m_FarEnd, 1 - entry.m_FarEnd);
            }
        }
    }

    // Declared before the map so that it is destroyed after it: the entries in the map refer to
    // elements in this list.
    OwnedElements elements;
    NodeMap map;
};

TEST_F(NodeGraphTest, EmptyAndPointOnlyListsGiveEmptyGraphs)
{
    BuildNodeMap(map, elements.list);
    EXPECT_TRUE(IsNodeMapEmpty(map));
    elements.Add(new CMrvElement(AcGePoint2d(1, 1)));
    elements.Add(new CMrvElement(AcGePoint2d(2, 1)));
    // Builds into the same map a second time. A point has no two ends to join, so the list is no
    // longer empty but the graph still is.
    BuildNodeMap(map, elements.list);
    EXPECT_TRUE(IsNodeMapEmpty(map));
}

TEST_F(NodeGraphTest, ElementsWithoutTwoFiniteEndsNeverEnterTheGraph)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    // A coordinate that is not a number marks the element invalid as it is created.
    CMrvElement* invalid = elements.Line(0, 0, std::nan(""), 1);
    EXPECT_TRUE(invalid->m_Invalid);
    CMrvElement* bare = elements.Line(0, 0, 1, 1);
    // Without its curve the element has no ends to evaluate. It was drawn between two corners of
    // the square, so letting it in would leave four nodes but raise the entry count from 8 to 10.
    bare->m_Curve.reset();
    BuildNodeMap(map, elements.list);
    EXPECT_EQ(map.size(), 4u);
    // Four sides with two ends each.
    EXPECT_EQ(CountNodeEntries(map), 8u);
    for (const auto& node : map)
        for (const CMrvBoundaryNode& entry : node.second)
            EXPECT_TRUE(entry.GetElement() != invalid && entry.GetElement() != bare);
    ExpectConsistent(map);
}

TEST_F(NodeGraphTest, SquareGivesFourNodesOrderedLeftThenLow)
{
    CMrvElement* bottom = elements.Line(0, 0, 1, 0);
    CMrvElement* right = elements.Line(1, 0, 1, 1);
    CMrvElement* top = elements.Line(1, 1, 0, 1);
    CMrvElement* left = elements.Line(0, 1, 0, 0);
    BuildNodeMap(map, elements.list);
    const auto described = Describe(map);
    // Ids follow x first and then y, so (0, 1) comes before (1, 0) although the sides were added
    // in another order.
    const std::map<int, std::set<int>> expected{
        {0, {bottom->m_Id, left->m_Id}},   // (0, 0)
        {1, {top->m_Id, left->m_Id}},      // (0, 1)
        {2, {bottom->m_Id, right->m_Id}},  // (1, 0)
        {3, {right->m_Id, top->m_Id}},     // (1, 1)
    };
    EXPECT_EQ(described, expected);
    ExpectConsistent(map);
    // The left side was added last, so the last list position refers to it. The far node id of -1
    // is a filler: the search has to find the entry by its element, and the entry found carries
    // the real far id.
    const CMrvBoundaryNode& leftAtOrigin =
        *map.at(0).find(CMrvBoundaryNode(map.find(0), -1, std::prev(elements.list.end()), 0));
    EXPECT_EQ(leftAtOrigin.m_FarNodeId, 1);
    EXPECT_EQ(leftAtOrigin.m_FarEnd, 0);  // the left side starts at (0, 1)
}

TEST_F(NodeGraphTest, EndsClusterTransitivelyWithinTheElementalFuzz)
{
    const double f = m_ElementalFuzz;
    // Two triangles whose corners at the origin are offset by 0.6 fuzz: they share a node.
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0.5), AcGePoint2d(1, -0.5)});
    elements.Polygon({AcGePoint2d(0.6 * f, 0), AcGePoint2d(-1, 0.5), AcGePoint2d(-1, -0.5)});
    BuildNodeMap(map, elements.list);
    // Six corners in all, of which the two near the origin fall together.
    EXPECT_EQ(map.size(), 5u);
    ExpectConsistent(map);

    // Ends at 0, 0.8 and 1.6 fuzz along a line: the first and the third are too far apart
    // for one another, but the middle one links them, and all three meet whichever of them is
    // seen first; an end 1.1 fuzz past the chain stays on its own.
    struct ChainCase {
        double third;
        size_t nodes;
        std::set<size_t> degrees;
    };
    // Nine corners in each case. At 1.6 the third corner is 0.8 from the middle one, so three
    // corners merge, giving 7 nodes and one with 3 * 2 = 6 entries. At 2.7 it is 1.9 from the
    // middle one and stays alone, giving 8 nodes and a joined one with 4 entries.
    const ChainCase cases[] = {{1.6, 7u, {2u, 6u}}, {2.7, 8u, {2u, 4u}}};
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.third);
        OwnedElements chain;
        chain.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 1), AcGePoint2d(1, -1)});
        chain.Polygon({AcGePoint2d(0.8 * f, 0), AcGePoint2d(-1, 1), AcGePoint2d(-1, -1)});
        chain.Polygon({AcGePoint2d(c.third * f, 0), AcGePoint2d(0.5, 3), AcGePoint2d(-0.5, 3)});
        NodeMap second;
        BuildNodeMap(second, chain.list);
        std::set<size_t> degrees;
        for (const auto& node : second)
            degrees.insert(node.second.size());
        EXPECT_EQ(second.size(), c.nodes);
        EXPECT_EQ(degrees, c.degrees);
        ExpectConsistent(second);
        // Emptied while chain still owns the elements that the entries refer to.
        ClearNodeMap(second);
    }
}

// Two ends near one another share a node whichever way the second lies from the first: in the
// same column of x, to the right and below or above it, or to the left.
TEST_F(NodeGraphTest, EndsWithinTheFuzzShareANodeInEveryDirection)
{
    const double f = m_ElementalFuzz;
    struct OffsetCase {
        const char* name;
        double dx, dy;  // of the second end from the first, in fuzz units
        bool shared;
    };
    // Closeness is measured along the straight line, not per axis: 0.75 and -0.75 are each within
    // one fuzz, but the distance is about 1.06. The offset 0.5, -0.6 comes to about 0.78 and is
    // shared.
    const OffsetCase cases[] = {
        {"above", 0.0, 0.7, true},
        {"below", 0.0, -0.7, true},
        {"right and below", 0.5, -0.6, true},
        {"right and above", 0.5, 0.6, true},
        {"left and below", -0.5, -0.6, true},
        {"diagonal too far", 0.75, -0.75, false},
        {"above too far", 0.0, 1.1, false},
        {"right too far", 1.1, 0.0, false},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedElements pair;
        pair.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0.5), AcGePoint2d(1, -0.5)});
        pair.Polygon(
            {AcGePoint2d(c.dx * f, c.dy * f), AcGePoint2d(-1, 0.5), AcGePoint2d(-1, -0.5)});
        NodeMap graph;
        BuildNodeMap(graph, pair.list);
        // Two triangles have six corners; a shared one leaves five nodes.
        EXPECT_EQ(graph.size(), c.shared ? 5u : 6u);
        ExpectConsistent(graph);
        ClearNodeMap(graph);
    }
}

TEST_F(NodeGraphTest, ClosedAndTinyElementsContributeNothing)
{
    elements.Circle(5, 5, 1);
    // Half a fuzz long, so both ends would land in one node and the entry would name its own node
    // as the far one.
    elements.Line(3, 3, 3 + 0.5 * m_ElementalFuzz, 3);
    BuildNodeMap(map, elements.list);
    EXPECT_TRUE(IsNodeMapEmpty(map));
}

TEST_F(NodeGraphTest, DeadEndsArePrunedUpToTheFirstBranch)
{
    // A square with a two-element tail hanging off (1, 1), and an isolated path far away.
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    elements.Line(1, 1, 2, 2);
    elements.Line(2, 2, 3, 2);
    elements.Line(10, 10, 11, 10);
    elements.Line(11, 10, 12, 11);
    BuildNodeMap(map, elements.list);
    // Pruning has to repeat: (3, 2) goes first, which leaves (2, 2) with one entry, so it goes
    // too. The corner (1, 1) still has its two sides and stops it. The isolated path vanishes from
    // both ends, and of nine spots four remain.
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(CountNodeEntries(map), 8u);
    ExpectConsistent(map);
}

TEST_F(NodeGraphTest, FigureEightKeepsItsSharedNode)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 2)});
    elements.Polygon({AcGePoint2d(1, 1), AcGePoint2d(2, 0), AcGePoint2d(2, 2)});
    BuildNodeMap(map, elements.list);
    EXPECT_EQ(map.size(), 5u);
    size_t fourWay = 0;
    for (const auto& node : map)
        fourWay += node.second.size() == 4 ? 1 : 0;
    // The corner at (1, 1) belongs to both triangles and has two sides from each; the other four
    // nodes have two entries.
    EXPECT_EQ(fourWay, 1u);
    ExpectConsistent(map);
}

TEST_F(NodeGraphTest, CoincidentElementsWithDistinctIdsBothStay)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(0, 1)});
    // Repeats the triangle's first side exactly, so both entries at a node lead to the same far
    // node. Four elements with two entries each give 8, which shows that entries are told apart by
    // element and not by where they lead.
    elements.Line(0, 0, 1, 0);
    BuildNodeMap(map, elements.list);
    EXPECT_EQ(CountNodeEntries(map), 8u);
    ExpectConsistent(map);
}

// The graph keeps each end's point and each line's heading in its entries; they must be the
// bits the element's curve gives, or outlines and turn orders would drift from the curves.
TEST_F(NodeGraphTest, EntriesKeepTheEndPointsAndHeadingsTheirCurvesGive)
{
    // A lens of an arc and a slanted line, and a triangle with edges drawn either way round.
    const CMrvElement* arc = elements.Arc(0.3, -0.1, 1.7, 0.4, 2.6);
    ElementEnds arcEnds;
    ASSERT_EQ(arc->GetEndPoints(arcEnds), RESULT_DONE);
    // Takes its ends from the arc itself, so the two elements close the lens without rounding.
    elements.Line(arcEnds.back().x, arcEnds.back().y, arcEnds.front().x, arcEnds.front().y);
    elements.Line(5.1, 0.3, 7.7, 1.9);
    elements.Line(5.1, 0.3, 6.2, 4.3);
    elements.Line(6.2, 4.3, 7.7, 1.9);
    BuildNodeMap(map, elements.list);
    ASSERT_EQ(CountNodeEntries(map), 10u);
    for (auto node = map.begin(); node != map.end(); ++node)
        for (const CMrvBoundaryNode& entry : node->second) {
            // An entry made by hand carries no kept point, so its getters have to evaluate the
            // curve. That gives the values to hold the built entry against, and the comparison
            // below is exact, with no tolerance.
            const CMrvBoundaryNode fresh(node, entry.m_FarNodeId, entry.m_ElementRef,
                                         entry.m_FarEnd);
            EXPECT_TRUE(entry.m_HasNearPoint);
            EXPECT_FALSE(fresh.m_HasNearPoint);
            for (short end = 0; end < 2; ++end) {
                const AcGePoint3d kept = entry.GetElementEndPoint(end);
                const AcGePoint3d evaluated = fresh.GetElementEndPoint(end);
                EXPECT_EQ(kept.x, evaluated.x);
                EXPECT_EQ(kept.y, evaluated.y);
            }
            const bool isLine = entry.GetElement()->m_Type == ELEMENT_LINE;
            // Headings are kept for lines only; an arc's entry has none, but its heading can still
            // be evaluated from the curve, as the next check requires.
            EXPECT_EQ(entry.m_HasNearHeading, isLine);
            EndHeading evaluated;
            ASSERT_TRUE(fresh.GetElementEndHeading(fresh.NearEnd(), evaluated));
            if (isLine) {
                EXPECT_EQ(entry.m_NearHeading.tangent.x, evaluated.tangent.x);
                EXPECT_EQ(entry.m_NearHeading.tangent.y, evaluated.tangent.y);
                EXPECT_EQ(entry.m_NearHeading.curvature, evaluated.curvature);
            }
        }
    // A default entry belongs to no node, and its id reads -1 instead of failing.
    const CMrvBoundaryNode unlinked;
    EXPECT_FALSE(unlinked.GetNodeLink().has_value());
    EXPECT_EQ(unlinked.GetNodeId(), -1);
}

TEST_F(NodeGraphTest, CopyIsIndependentOfItsSource)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    BuildNodeMap(map, elements.list);
    NodeMap copy;
    CopyNodeMap(copy, map);
    EXPECT_EQ(Describe(copy), Describe(map));
    for (const auto& node : copy)
        for (const CMrvBoundaryNode& entry : node.second) {
            NodeMap::iterator linked;
            ASSERT_TRUE(entry.GetNode(linked));
            // The entry must be linked to the node in the copy and not to the source's node of the
            // same id. Addresses are compared because iterators of two different maps may not be.
            EXPECT_EQ(&*linked, &*copy.find(node.first));
        }
    // The square is a single connected group, so one removal empties the copy while the source
    // keeps its four nodes.
    EXPECT_TRUE(RemoveFirstNodeGroup(copy));
    EXPECT_TRUE(IsNodeMapEmpty(copy));
    EXPECT_EQ(map.size(), 4u);
    ExpectConsistent(map);
}

TEST_F(NodeGraphTest, RemoveNodeGroupTakesOnlyTheConnectedPart)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    elements.Polygon({AcGePoint2d(5, 0), AcGePoint2d(6, 0), AcGePoint2d(6, 1)});
    BuildNodeMap(map, elements.list);
    ASSERT_EQ(map.size(), 7u);
    // The group removed is the one holding the first node, here the square with ids 0 to 3.
    EXPECT_TRUE(RemoveFirstNodeGroup(map));
    EXPECT_EQ(map.size(), 3u);
    // An id that is not in the map reports false and changes nothing.
    EXPECT_FALSE(RemoveNodeGroup(map, 999));
    EXPECT_EQ(map.size(), 3u);
}

TEST_F(NodeGraphTest, ViewHidesWhatItTookOutAndCommitErasesIt)
{
    // Square 0 (0,0) 1 (0,1) 2 (1,0) 3 (1,1), and a triangle 4 (5,0) 5 (6,0) 6 (6,1).
    CMrvElement* bottom = elements.Line(0, 0, 1, 0);
    CMrvElement* right = elements.Line(1, 0, 1, 1);
    CMrvElement* top = elements.Line(1, 1, 0, 1);
    CMrvElement* left = elements.Line(0, 1, 0, 0);
    elements.Polygon({AcGePoint2d(5, 0), AcGePoint2d(6, 0), AcGePoint2d(6, 1)});
    const struct {
        const char* name;
        TakenNodes taken;
    } cases[] = {{"kept", TakenNodes::Kept}, {"erased", TakenNodes::Erased}};
    // Both modes run the same steps on a freshly built graph and must show the same things through
    // the view.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildNodeMap(map, elements.list);
        const auto whole = Describe(map);
        CLiveNodeGraph graph(map, c.taken);
        ASSERT_EQ(graph.size(), 7u);

        // The bottom side out of the origin: the node keeps the left side only.
        const NodeMap::iterator origin = graph.Find(0);
        const CMrvBoundaryNode* atOrigin = graph.FindEntry(origin, *origin->second.begin());
        ASSERT_NE(atOrigin, nullptr);
        EXPECT_EQ(atOrigin->GetElement(), bottom);
        // Takes the entry out of this node only. The pointer is used again right below, so in both
        // modes the entry must stay readable after it is taken.
        graph.TakeEntry(origin, *atOrigin);
        EXPECT_EQ(graph.EntryCount(origin), 1u);
        EXPECT_EQ(graph.FindEntry(origin, *atOrigin), nullptr);
        EXPECT_EQ(graph.FirstEntry(origin)->GetElement(), left);
        std::vector<int> seen;
        graph.ForEachEntry(origin,
                           [&](const CMrvBoundaryNode& e) { seen.push_back(e.m_ElementId); });
        EXPECT_EQ(seen, std::vector<int>{left->m_Id});

        // The first node out with what it holds: the next one leads, the id finds nothing.
        graph.TakeNode(origin);
        EXPECT_EQ(graph.size(), 6u);
        EXPECT_EQ(graph.First()->first, 1);
        // A node taken out, a negative id and an id past the last one, 6, all end the search the
        // same way.
        EXPECT_EQ(graph.Find(0), graph.End());
        EXPECT_EQ(graph.Find(-1), graph.End());
        EXPECT_EQ(graph.Find(7), graph.End());
        // In this mode the map itself must stay as built until Commit, whatever the view hides.
        if (c.taken == TakenNodes::Kept) {
            EXPECT_EQ(Describe(map), whole);
        }

        // The rest of the square goes as one group; the triangle stays.
        EXPECT_TRUE(RemoveFirstNodeGroup(graph));
        EXPECT_EQ(graph.size(), 3u);
        EXPECT_EQ(graph.First()->first, 4);
        // Only now must the map agree with the view in both modes.
        graph.Commit();
        EXPECT_EQ(map.size(), 3u);
        EXPECT_EQ(map.begin()->first, 4);
        ExpectConsistent(map);
        for (const auto& node : map)
            for (const CMrvBoundaryNode& entry : node.second)
                EXPECT_TRUE(entry.GetElement() != right && entry.GetElement() != top);
        ClearNodeMap(map);
    }
}

TEST_F(NodeGraphTest, CommitKeepsTheEntriesLeftInTheirOrder)
{
    // Four sides meeting at the origin, one taken out of the middle of the node's entries.
    for (int i = 0; i < 4; ++i) {
        const double x = i % 2 == 0 ? (i == 0 ? 1 : -1) : 0;
        const double y = i % 2 == 1 ? (i == 1 ? 1 : -1) : 0;
        // The third corner turns with the second, so the triangles share nothing but the origin,
        // where each puts two entries.
        elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(x, y), AcGePoint2d(x + y, y - x)});
    }
    BuildNodeMap(map, elements.list);
    // The origin is not the first node, because corners at x = -1 come before it, so it is found
    // as the node with the most entries.
    NodeMap::iterator centre = map.find(map.begin()->first);
    for (NodeMap::iterator node = map.begin(); node != map.end(); ++node)
        if (node->second.size() > centre->second.size())
            centre = node;
    ASSERT_EQ(centre->second.size(), 8u);
    std::vector<int> expected;
    for (const CMrvBoundaryNode& entry : centre->second)
        expected.push_back(entry.m_ElementId);
    CLiveNodeGraph graph(map, TakenNodes::Erased);
    graph.TakeEntry(centre, centre->second.begin()[3]);
    // Index 4 still means the fifth of the original entries, since taking the fourth does not move
    // the others up before Commit. That is why positions 3 and 4 are dropped from the expected
    // ids.
    graph.TakeEntry(centre, centre->second.begin()[4]);
    expected.erase(expected.begin() + 3, expected.begin() + 5);
    graph.Commit();
    std::vector<int> left;
    for (const CMrvBoundaryNode& entry : centre->second)
        left.push_back(entry.m_ElementId);
    EXPECT_EQ(left, expected);
}

TEST_F(NodeGraphTest, CancelEmptiesTheGraph)
{
    elements.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    g_CancelFlag = true;
    // The flag is up before the build starts; the build must throw and leave no half-made graph
    // behind.
    EXPECT_THROW(BuildNodeMap(map, elements.list), mrv_exception);
    EXPECT_TRUE(IsNodeMapEmpty(map));
}

TEST(PointInRing, EvenOddWithStrictComparisons)
{
    // The keys give the order in which the corners are joined.
    std::map<int, AcGePoint3d> square{{0, AcGePoint3d(0, 0, 0)},
                                      {1, AcGePoint3d(2, 0, 0)},
                                      {2, AcGePoint3d(2, 2, 0)},
                                      {3, AcGePoint3d(0, 2, 0)}};
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {1, 1, true},  {3, 1, false}, {-1, 1, false},
        {1, 3, false}, {1, 0, true},  // on the bottom edge: the edge's ends are not above the point
        {1, 2, false},                // on the top edge
        {0, 1, true},                 // on the left edge: the crossing lies not left of the point
        {2, 1, false},                // on the right edge
    };
    // The left and bottom edges count as inside, the right and top ones as outside. For squares
    // set side by side, a point on the common edge therefore lies in just one of them.
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInRing(square, AcGePoint2d(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    EXPECT_FALSE(IsPointInRing(std::map<int, AcGePoint3d>(), AcGePoint2d(0, 0)));
}

}  // namespace
