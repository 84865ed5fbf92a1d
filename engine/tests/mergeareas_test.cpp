/*
 * Merges neighbouring areas found in small drawings and checks the result against areas and
 * perimeters that can be worked out by hand. Each merge test sets the tolerances first, draws into
 * `run`, traces the drawing there, picks found areas by a point inside them and passes them to
 * TraceMergedBoundary. That call fills a list of merged areas and a list of new elements, and it
 * may also shorten the selection, so the tests check all three. The cancel flag is global, so the
 * fixture resets it around each test. A separate test at the end covers RemoveRepeatedElements on
 * a hand-made list.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/within.hpp>

#include "engine/mergeareas.h"
#include "engine/tests/islandtestsupport.h"

namespace {

using islandtest::BoundaryRun;
using islandtest::IslandDetectionSetting;
using islandtest::IslandSettingName;
using islandtest::Rectangle;

const double kPi = 3.14159265358979323846;

// Cells of `size` in `columns` by `rows`, every wall drawn once.
void Grid(graphtest::OwnedElements& elements, double x0, double y0, int columns, int rows,
          double size)
{
    // Walls are cut at every grid corner, so two neighbouring cells share exactly one element. A 2
    // by 1 grid gives 4 horizontal and 3 vertical pieces, 7 in all, of which one is shared.
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < columns; ++i)
            elements.Line(x0 + i * size, y0 + j * size, x0 + (i + 1) * size, y0 + j * size);
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j < rows; ++j)
            elements.Line(x0 + i * size, y0 + j * size, x0 + i * size, y0 + (j + 1) * size);
}

// Holds the source drawing with its found areas in `run`, and the two outputs of a merge in
// `newElements` and `merged`. Selections are iterators into `run.found`, so that list must stay as
// it is while a selection is in use.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override { g_CancelFlag = false; }
    void TearDown() override
    {
        // One test raises this flag on purpose; left set, it would reach whatever runs next in the
        // same process.
        g_CancelFlag = false;
        // The merged areas go before the elements traced for them, so no area outlives its outline
        // elements.
        merged.clear();
        FreeElementList(newElements);
    }

    // The found areas under the given points.
    LoopPositionDeque Select(const std::vector<AcGePoint2d>& points)
    {
        // Keeps the order of the points. A point with no area under it records a failure but is
        // left out, so the selection can be shorter than the list of points; tests that index into
        // it assert the size first.
        LoopPositionDeque selection;
        for (const AcGePoint2d& p : points) {
            const ClosedLoopList::iterator area = run.AreaAt(p.x, p.y);
            EXPECT_NE(area, run.found.end()) << p.x << ", " << p.y;
            if (area != run.found.end())
                selection.push_back(area);
        }
        return selection;
    }

    // Takes the selection by reference because the merge drops from it the areas it could not
    // merge.
    int Merge(LoopPositionDeque& selection)
    {
        return TraceMergedBoundary(selection, newElements, merged);
    }

    // A merged area and its islands arrive in the same list; the removal mark tells them apart.
    // The pointers are good only until `merged` is cleared.
    std::vector<CMrvClosedLoop*> MergedAreas(bool islands)
    {
        std::vector<CMrvClosedLoop*> areas;
        for (CMrvClosedLoop& area : merged)
            if (area.IsRemovalMarked() == islands)
                areas.push_back(&area);
        return areas;
    }

    BoundaryRun run;
    ElementList newElements;
    ClosedLoopList merged;
};

TEST_F(MergeTest, TwoSquaresSharingASideBecomeOneRectangle)
{
    IslandDetectionSetting detection(true);
    graphtest::DeriveTolerancesFor(1.0);
    Grid(run.open, 0, 0, 2, 1, 1.0);
    run.Run(true);
    LoopPositionDeque selection = Select({AcGePoint2d(0.5, 0.5), AcGePoint2d(1.5, 0.5)});

    Merge(selection);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_NEAR(merged.front().GetArea(), 2.0, 1e-9);
    // The union is 2 by 1, so the perimeter is 2 * (2 + 1) = 6; the shared wall counts for neither
    // square.
    EXPECT_NEAR(merged.front().GetPerimeter(), 6.0, 1e-9);
    EXPECT_EQ(selection.size(), 2u);
    // The six outer sides, as new elements carrying the ids of the ones they replace.
    std::set<int> originalIds;
    for (const CMrvElement* element : run.open.list)
        originalIds.insert(element->m_Id);
    // Seven walls were drawn and the shared one drops out. Collinear neighbours are not joined,
    // otherwise the rectangle would have four sides.
    ASSERT_EQ(newElements.size(), 6u);
    for (const CMrvElement* element : newElements) {
        EXPECT_EQ(originalIds.count(element->m_Id), 1u);
        // The new elements must be separate objects: TearDown frees them, while the originals
        // still belong to the drawing.
        EXPECT_TRUE(std::find(run.open.list.begin(), run.open.list.end(), element) ==
                    run.open.list.end());
    }
}

TEST_F(MergeTest, ThreeSquaresInARow)
{
    IslandDetectionSetting detection(true);
    graphtest::DeriveTolerancesFor(1.0);
    Grid(run.open, 0, 0, 3, 1, 1.0);
    run.Run(true);

    // The outer two do not touch: nothing merged, nothing lost.
    LoopPositionDeque outer = Select({AcGePoint2d(0.5, 0.5), AcGePoint2d(2.5, 0.5)});
    // Copied first, since the merge may change the selection it is given.
    const LoopPositionDeque before = outer;
    Merge(outer);
    EXPECT_TRUE(merged.empty());
    EXPECT_TRUE(newElements.empty());
    EXPECT_EQ(outer, before);

    LoopPositionDeque all =
        Select({AcGePoint2d(0.5, 0.5), AcGePoint2d(1.5, 0.5), AcGePoint2d(2.5, 0.5)});
    Merge(all);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_NEAR(merged.front().GetArea(), 3.0, 1e-9);
    EXPECT_NEAR(merged.front().GetPerimeter(), 8.0, 1e-9);
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(MergeTest, MergedAreaMergesAgainWithItsNeighbour)
{
    IslandDetectionSetting detection(true);
    graphtest::DeriveTolerancesFor(1.0);
    Grid(run.open, 0, 0, 3, 1, 1.0);
    run.Run(true);
    LoopPositionDeque firstTwo = Select({AcGePoint2d(0.5, 0.5), AcGePoint2d(1.5, 0.5)});
    Merge(firstTwo);
    ASSERT_EQ(merged.size(), 1u);

    // The merged area's walls carry the ids of the walls they replace, so it still shares
    // the wall of the third square.
    LoopPositionDeque next;
    // The selection mixes iterators from two lists, the earlier merge result and the found areas.
    next.push_back(merged.begin());
    next.push_back(run.AreaAt(2.5, 0.5));
    // The outputs go into fresh lists because `merged` holds one of the inputs.
    ClosedLoopList again;
    ElementList againElements;
    ElementListGuard guard(againElements);
    TraceMergedBoundary(next, againElements, again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NEAR(again.front().GetArea(), 3.0, 1e-9);
    EXPECT_EQ(next.size(), 2u);
    // Locals are destroyed in reverse order, so the guard on the elements ends before `again`
    // does. Clearing here keeps the areas from outliving their elements.
    again.clear();
}

// A container at [0, 10] with one island, merged with its neighbour at [10, 20].
struct IslandCase {
    const char* name;
    enum Kind { SQUARE, CIRCLE, ELLIPSE } kind;
    double islandArea;
    double tolerance;  // of the measured areas; an ellipse outline is its sample polygon
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failure messages then show the case name instead of raw bytes.
void PrintTo(const IslandCase& c, std::ostream* out)
{
    *out << c.name;
}

class MergeIslandTest : public MergeTest, public ::testing::WithParamInterface<IslandCase> {};

TEST_P(MergeIslandTest, IslandOfAMergedAreaStaysAHole)
{
    IslandDetectionSetting detection(true);
    graphtest::DeriveTolerancesFor(20.0);
    Grid(run.open, 0, 0, 2, 1, 10.0);
    switch (GetParam().kind) {
    case IslandCase::SQUARE:
        run.open.Polygon(Rectangle(4, 4, 6, 6));
        break;
    case IslandCase::CIRCLE:
        run.open.HalfCircles(5, 5, 2);
        break;
    case IslandCase::ELLIPSE:
        // The ellipse is closed by itself, so it goes in with the closed elements, while the
        // square and the half circles are open pieces that have to be traced.
        run.closed.Add(new CMrvElement(
            new AcGeEllipArc2d(AcGePoint2d(5, 5), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 3, 1),
            ELEMENT_ELLIPSE));
        break;
    }
    run.Run(true);
    // Without a found island the checks after the merge would say nothing about holes.
    ASSERT_EQ(run.AreaAt(1, 1)->m_Islands.size(), 1u);
    // The container is picked near its corner because its centre (5, 5) lies inside the island.
    LoopPositionDeque selection = Select({AcGePoint2d(1, 1), AcGePoint2d(15, 5)});

    Merge(selection);
    const std::vector<CMrvClosedLoop*> areas = MergedAreas(false);
    const std::vector<CMrvClosedLoop*> islands = MergedAreas(true);
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(islands.size(), 1u);
    EXPECT_EQ(areas.front()->m_IslandOutlines.size(), 1u);
    // Two cells of 100 less the hole: 196 for the square. The perimeter below is 2 * (20 + 10) =
    // 60, the outer outline alone.
    EXPECT_NEAR(areas.front()->GetArea(), 200.0 - GetParam().islandArea, GetParam().tolerance);
    EXPECT_NEAR(areas.front()->GetPerimeter(), 60.0, 1e-9);
    EXPECT_NEAR(islands.front()->GetArea(), GetParam().islandArea, GetParam().tolerance);
    // The label point of the merged area lies outside its hole.
    EXPECT_FALSE(boost::geometry::within(areas.front()->m_Centroid, islands.front()->m_Polygon));
    EXPECT_EQ(selection.size(), 2u);
}

// The circle has radius 2, giving 4 pi, and the ellipse half-axes 3 and 1, giving 3 pi.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MergeIslandTest,
    ::testing::Values(IslandCase{"TracedSquare", IslandCase::SQUARE, 4.0, 1e-9},
                      IslandCase{"Circle", IslandCase::CIRCLE, 4.0 * kPi, 1e-9},
                      IslandCase{"ClosedEllipse", IslandCase::ELLIPSE, 3.0 * kPi, 0.1}),
    [](const ::testing::TestParamInfo<IslandCase>& info) { return std::string(info.param.name); });

struct OwnIslandCase {
    const char* name;
    bool ellipseContainer;  // else a traced square [0, 10]
    bool ellipseIsland;     // else a traced square [4, 6]
    // The whole container, since the selected island fills its own hole: 100 - 4 + 4 = 100 for
    // square in square, and pi * 8 * 6 for the ellipse.
    double area;
    double tolerance;  // of the measured area; an ellipse outline is its sample polygon
};

void PrintTo(const OwnIslandCase& c, std::ostream* out)
{
    *out << c.name;
}

class MergeOwnIslandTest : public MergeTest, public ::testing::WithParamInterface<OwnIslandCase> {};

TEST_P(MergeOwnIslandTest, AreaMergedWithItsOwnIslandHasNoHoleThere)
{
    IslandDetectionSetting detection(true);
    graphtest::DeriveTolerancesFor(10.0);
    auto ellipse = [&](double a, double b) {
        run.closed.Add(new CMrvElement(
            new AcGeEllipArc2d(AcGePoint2d(5, 5), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, a, b),
            ELEMENT_ELLIPSE));
    };
    if (GetParam().ellipseContainer)
        ellipse(8, 6);
    else
        run.open.Polygon(Rectangle(0, 0, 10, 10));
    if (GetParam().ellipseIsland)
        ellipse(3, 1);
    else
        run.open.Polygon(Rectangle(4, 4, 6, 6));
    run.Run(true);
    // The first point misses both island shapes, as the ellipse spans x from 2 to 8 and the square
    // from 4 to 6; the second lies inside either. The container is therefore selection[0].
    LoopPositionDeque selection = Select({AcGePoint2d(1, 5), AcGePoint2d(5, 5)});
    ASSERT_EQ(selection.size(), 2u);
    ASSERT_EQ(selection[0]->m_Islands.size(), 1u);

    Merge(selection);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(merged.front().m_Islands.empty());
    EXPECT_TRUE(merged.front().m_IslandOutlines.empty());
    EXPECT_NEAR(merged.front().GetArea(), GetParam().area, GetParam().tolerance);
    EXPECT_EQ(selection.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MergeOwnIslandTest,
    ::testing::Values(OwnIslandCase{"TracedInTraced", false, false, 100.0, 1e-9},
                      OwnIslandCase{"EllipseInTraced", false, true, 100.0, 1e-9},
                      OwnIslandCase{"TracedInEllipse", true, false, 48.0 * kPi, 1.0}),
    [](const ::testing::TestParamInfo<OwnIslandCase>& info) {
        return std::string(info.param.name);
    });

struct CourtyardCase {
    bool islandDetection;
    // Area of the merged ring: 8 when the middle cell stays a hole, 9 when the outer outline
    // counts in full.
    double mergedArea;
    size_t islandObjects;
};

void PrintTo(const CourtyardCase& c, std::ostream* out)
{
    *out << (c.islandDetection ? "islands on" : "islands off");
}

class MergeCourtyardTest : public MergeTest, public ::testing::WithParamInterface<CourtyardCase> {};

TEST_P(MergeCourtyardTest, RingAroundAnUnselectedCellFollowsTheIslandSetting)
{
    IslandDetectionSetting detection(GetParam().islandDetection);
    graphtest::DeriveTolerancesFor(1.0);
    Grid(run.open, 0, 0, 3, 3, 1.0);
    run.Run(GetParam().islandDetection);
    ASSERT_EQ(run.found.size(), 9u);
    std::vector<AcGePoint2d> ring;
    // Takes the eight outer cells and skips only the middle one.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                ring.push_back(AcGePoint2d(i + 0.5, j + 0.5));
    LoopPositionDeque selection = Select(ring);

    Merge(selection);
    const std::vector<CMrvClosedLoop*> areas = MergedAreas(false);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NEAR(areas.front()->GetArea(), GetParam().mergedArea, 1e-9);
    // The outer outline is 4 * 3 = 12 under both settings; the 4 around the middle cell is never
    // added.
    EXPECT_NEAR(areas.front()->GetPerimeter(), 12.0, 1e-9);
    EXPECT_EQ(MergedAreas(true).size(), GetParam().islandObjects);
    EXPECT_EQ(selection.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(IslandSetting, MergeCourtyardTest,
                         ::testing::Values(CourtyardCase{true, 8.0, 1u},
                                           CourtyardCase{false, 9.0, 0u}),
                         IslandSettingName());

TEST_F(MergeTest, GroupsFarApartMergeGroupByGroup)
{
    IslandDetectionSetting detection(true);
    graphtest::DeriveTolerancesFor(1.0);
    Grid(run.open, 0, 0, 2, 1, 1.0);
    Grid(run.open, 10, 0, 1, 3, 1.0);
    run.Run(true);
    // The two groups are interleaved, so grouping has to come from shared walls and not from the
    // order of selection.
    LoopPositionDeque selection =
        Select({AcGePoint2d(10.5, 0.5), AcGePoint2d(0.5, 0.5), AcGePoint2d(1.5, 0.5),
                AcGePoint2d(10.5, 1.5), AcGePoint2d(10.5, 2.5)});
    Merge(selection);
    ASSERT_EQ(merged.size(), 2u);
    std::vector<double> areas;
    for (CMrvClosedLoop& area : merged)
        areas.push_back(area.GetArea());
    // Sorted so that the test does not depend on which group is merged first.
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 2.0, 1e-9);
    EXPECT_NEAR(areas[1], 3.0, 1e-9);
    EXPECT_EQ(selection.size(), 5u);
}

TEST_F(MergeTest, GroupThatGivesNothingKeepsItsAreasOutOfTheMerge)
{
    IslandDetectionSetting detection(true);
    // A gap tolerance of 1: two triangles of a 0.5 by 0.5 square are the kind of faces gap
    // closing makes, and their union is no area of the drawing.
    graphtest::DeriveTolerancesFor(1800.0);
    Grid(run.open, 0, 0, 2, 1, 10.0);
    run.open.Polygon(Rectangle(50, 0, 50.5, 0.5));
    run.open.Line(50, 0, 50.5, 0.5);
    run.Trace();
    // The triangles, one on each side of the diagonal, alternate with the large squares, so
    // dropping them has to close up positions 1 and 3 to 0 and 1.
    LoopPositionDeque selection = Select(
        {AcGePoint2d(50.4, 0.1), AcGePoint2d(5, 5), AcGePoint2d(50.1, 0.4), AcGePoint2d(15, 5)});
    ASSERT_EQ(selection.size(), 4u);
    // Saved before the merge, which removes entries and shifts the rest.
    const ClosedLoopList::iterator left = selection[1];
    const ClosedLoopList::iterator right = selection[3];

    Merge(selection);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_NEAR(merged.front().GetArea(), 200.0, 1e-9);
    // Only the areas that were merged stay in the selection, to be replaced.
    ASSERT_EQ(selection.size(), 2u);
    EXPECT_EQ(selection[0], left);
    EXPECT_EQ(selection[1], right);
    // Six sides of the 20 by 10 rectangle; the failed group leaves none of its elements behind.
    EXPECT_EQ(newElements.size(), 6u);
}

TEST_F(MergeTest, CancelLeavesTheOutputsEmpty)
{
    IslandDetectionSetting detection(true);
    graphtest::DeriveTolerancesFor(1.0);
    Grid(run.open, 0, 0, 2, 1, 1.0);
    run.Run(true);
    LoopPositionDeque selection = Select({AcGePoint2d(0.5, 0.5), AcGePoint2d(1.5, 0.5)});
    // Raised only after the run, so the areas are found normally and the cancel strikes the merge.
    g_CancelFlag = true;
    try {
        Merge(selection);
        // Reached only if the merge returns normally; FAIL then leaves the test at once.
        FAIL() << "no cancel raised";
    } catch (const mrv_exception& e) {
        EXPECT_TRUE(IsCancel(e));
    }
    EXPECT_TRUE(merged.empty());
    EXPECT_TRUE(newElements.empty());
}

TEST(RemoveRepeatedElementsTest, KeepsOnlyElementsThatOccurOnce)
{
    graphtest::OwnedElements elements;
    std::vector<CMrvElement*> byId;
    for (int id = 1; id <= 5; ++id) {
        CMrvElement* element = elements.Line(id, 0, id + 1, 0);
        element->SetId(100 + id);
        byId.push_back(element);
    }
    ElementList list;
    // As ids this is 103, 101, 103, 102, 101, 105, 104, so 103 and 101 occur twice.
    for (int index : {2, 0, 2, 1, 0, 4, 3})
        list.push_back(byId[index]);
    RemoveRepeatedElements(list);
    // Both copies of a repeated element go, not just the extra one. The survivors come out in id
    // order, 102, 104, 105, although 105 stood before 104.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front()->m_Id, 102);
    EXPECT_EQ((*std::next(list.begin()))->m_Id, 104);
    EXPECT_EQ(list.back()->m_Id, 105);
}

}  // namespace
