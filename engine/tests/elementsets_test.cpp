#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "shell/mrvexception.h"

#include "engine/elementsets.h"
#include "engine/segmenttree.h"
#include "engine/tests/enginetestsupport.h"

namespace {

class ElementSetsTest : public EngineTest {
protected:
    CMrvElement* Point(double x, double y) { return Keep(new CMrvElement(AcGePoint2d(x, y))); }
    void Rectangle(double x0, double y0, double x1, double y1)
    {
        Line(x0, y0, x1, y0);
        Line(x1, y0, x1, y1);
        Line(x1, y1, x0, y1);
        Line(x0, y1, x0, y0);
    }
    int Partition()
    {
        const int result = PartitionElementSets(m_List, m_Sets, m_Outlines);
        return result;
    }
    // Which set holds the element, -1 for none; fails when more than one does.
    int SetOf(const CMrvElement* element) const
    {
        int found = -1, index = 0;
        for (const ElementSet& set : m_Sets) {
            for (ElementList::iterator position : set) {
                if (*position == element) {
                    EXPECT_EQ(found, -1) << "element in two sets";
                    found = index;
                }
            }
            ++index;
        }
        return found;
    }

    ElementSetList m_Sets;
    OutlineList m_Outlines;
};

TEST_F(ElementSetsTest, EmptyListGivesNoSet)
{
    Partition();
    EXPECT_TRUE(m_Sets.empty());
}

TEST_F(ElementSetsTest, PointsOnlyFormOneSet)
{
    Point(0, 0);
    Point(50, 50);
    Point(100, 0);
    Partition();
    ASSERT_EQ(m_Sets.size(), 1u);
    EXPECT_EQ(m_Sets.front().size(), 3u);
}

TEST_F(ElementSetsTest, FarRectanglesFormTwoSetsAndAnInnerCircleJoinsItsRectangle)
{
    Rectangle(0, 0, 100, 50);
    CMrvElement* side = m_List.back();
    CMrvElement* circle = Circle(50, 25, 10);
    Rectangle(1000, 0, 1100, 50);
    CMrvElement* lone = Circle(5000, 5000, 3);
    Partition();
    ASSERT_EQ(m_Sets.size(), 3u);
    EXPECT_EQ(SetOf(circle), SetOf(side));
    std::set<int> sizes;
    for (const ElementSet& set : m_Sets)
        sizes.insert(static_cast<int>(set.size()));
    EXPECT_EQ(sizes, (std::set<int>{1, 4, 5}));
    EXPECT_NE(SetOf(lone), -1);
    EXPECT_EQ(m_Outlines.size(), 3u);
}

// The stages after the partition take a set's elements in the order it yields them: ascending
// ids, whatever order the area sort and the growth met them in, with the points inside a set's
// box merged among its curves and the points left over in a set of their own.
TEST_F(ElementSetsTest, EverySetYieldsItsElementsInAscendingIdOrder)
{
    Point(5, 5);
    Rectangle(0, 0, 10, 10);
    Point(2, 8);
    Line(1, 1, 9, 9);
    Circle(5, 5, 3);
    Point(7, 3);
    Rectangle(2, 2, 4, 4);
    Point(500, 500);
    Point(-500, 500);
    Partition();
    ASSERT_EQ(m_Sets.size(), 2u);
    EXPECT_EQ(m_Sets.front().size(), 13u);
    EXPECT_EQ(m_Sets.back().size(), 2u);
    for (const ElementSet& set : m_Sets) {
        std::vector<int> ids;
        for (ElementList::iterator position : set)
            ids.push_back((*position)->m_Id);
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    }
}

// Enough curves for a box tree of several levels: every room stays a set of its own, however
// its boxes were packed, unless a wall runs through the rooms of a row and joins them.
TEST_F(ElementSetsTest, ManyRoomsStayApartUnlessAWallJoinsARow)
{
    const int rooms = 20;
    for (int wall = 0; wall < 2; ++wall) {
        SCOPED_TRACE(wall);
        FreeElementList(m_List);
        m_Sets.clear();
        m_Outlines.clear();
        for (int i = 0; i < rooms; ++i)
            for (int j = 0; j < rooms; ++j)
                Rectangle(20.0 * i, 20.0 * j, 20.0 * i + 10, 20.0 * j + 10);
        if (wall)
            Line(0, 0, 20.0 * rooms, 0);
        Partition();
        EXPECT_EQ(m_Sets.size(), std::size_t(wall ? rooms * rooms - rooms + 1 : rooms * rooms));
        std::size_t members = 0;
        for (const ElementSet& set : m_Sets)
            members += set.size();
        EXPECT_EQ(members, m_List.size());
    }
}

TEST_F(ElementSetsTest, CollinearGapDecidesTheSet)
{
    struct Row {
        double gap;
        bool together;
    };
    for (const Row& row : {Row{0.9, true}, Row{1.0, true}, Row{1.2, false}, Row{5.0, false}}) {
        SCOPED_TRACE(row.gap);
        FreeElementList(m_List);
        m_Sets.clear();
        CMrvElement* a = Line(0, 0, 10, 0);
        CMrvElement* b = Line(10 + row.gap, 0, 30, 0);
        Partition();
        EXPECT_EQ(SetOf(a) == SetOf(b), row.together);
        EXPECT_NE(SetOf(a), -1);
        EXPECT_NE(SetOf(b), -1);
    }
}

TEST_F(ElementSetsTest, InvalidElementsArePurgedAndEveryCurveEndsInExactlyOneSet)
{
    Rectangle(0, 0, 10, 10);
    CMrvElement* invalid = new CMrvElement(AcGePoint2d(1, 1));
    invalid->MarkInvalid();
    Keep(invalid);
    // A closed ellipse whose samples are gone yields no segment, yet it must be cleaned.
    CMrvElement* bare = Ellipse(500, 500, 3, 2);
    bare->m_Samples.clear();
    CMrvElement* chain = Line(20, 0, 21, 0);
    for (int i = 1; i < 200; ++i)
        Line(20 + i, 0, 21 + i, 0);
    Partition();
    for (const CMrvElement* element : m_List)
        EXPECT_FALSE(element->m_Invalid);
    EXPECT_EQ(m_List.size(), 4u + 1u + 200u);
    for (const CMrvElement* element : m_List)
        EXPECT_NE(SetOf(element), -1);
    EXPECT_NE(SetOf(bare), SetOf(chain));
    EXPECT_EQ(m_Sets.size(), 3u);
}

// A curve joins by its chords, not by its box: a line in the corner of a circle's box stays
// apart, and a circle whose box came near while its chords did not still joins once the set
// has grown to reach them.
TEST_F(ElementSetsTest, ACurveJoinsWhenItsChordsReachNotItsBox)
{
    struct Row {
        const char* name;
        std::vector<std::vector<double>> lines;
        bool together;
    };
    const std::vector<Row> rows = {
        {"line in the corner of the circle's box", {{75, 75, 78, 78}}, false},
        {"line crossing the circle", {{70, 70, 72, 72}}, true},
        {"circle reached once the set grew", {{40, 95, 95, 95}, {95, 95, 95, 20}}, true},
        {"circle within the set's box", {{-150, -150, 150, -150}, {150, -150, 150, 150}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreeElementList(m_List);
        m_Sets.clear();
        m_Outlines.clear();
        CMrvElement* circle = Circle(0, 0, 100);
        std::vector<CMrvElement*> lines;
        for (const std::vector<double>& l : row.lines)
            lines.push_back(Line(l[0], l[1], l[2], l[3]));
        Partition();
        for (const CMrvElement* line : lines)
            EXPECT_EQ(SetOf(line), SetOf(lines.front()));
        EXPECT_EQ(SetOf(circle) == SetOf(lines.front()), row.together);
        EXPECT_EQ(m_Sets.size(), row.together ? 1u : 2u);
    }
}

TEST_F(ElementSetsTest, PointOnTheBorderOfASetBoxIsLeftOver)
{
    Line(0, 0, 10, 0);
    Line(0, 0, 0, 10);
    CMrvElement* inside = Point(5, 5);
    CMrvElement* border = Point(10, 5);
    Partition();
    ASSERT_EQ(m_Sets.size(), 2u);
    EXPECT_EQ(SetOf(inside), 0);
    EXPECT_EQ(SetOf(border), 1);
}

TEST_F(ElementSetsTest, ListIsSortedByGrownAreaKeepingEqualsInOrder)
{
    CMrvElement* big = Circle(0, 0, 10);
    CMrvElement* first = Line(100, 0, 110, 0);
    CMrvElement* second = Line(200, 0, 210, 0);
    CMrvElement* small = Circle(300, 0, 2);
    Partition();
    std::vector<CMrvElement*> order(m_List.begin(), m_List.end());
    EXPECT_EQ(order, (std::vector<CMrvElement*>{first, second, small, big}));
}

TEST_F(ElementSetsTest, AnEnclosedSetKeepsItsElementsWhenALaterSetsBoxCoversIt)
{
    Rectangle(40, 40, 60, 60);
    CMrvElement* inner = m_List.back();
    Rectangle(0, 0, 100, 100);
    CMrvElement* outer = m_List.back();
    Partition();
    ASSERT_EQ(m_Sets.size(), 2u);
    EXPECT_EQ(m_Sets.front().size(), 4u);
    EXPECT_EQ(m_Sets.back().size(), 4u);
    EXPECT_EQ(SetOf(inner), 0);
    EXPECT_EQ(SetOf(outer), 1);
}

// The table sort must give exactly the order the list's own stable sort gives: many equal
// areas, empty boxes and point elements among them.
TEST_F(ElementSetsTest, AreaSortMatchesTheListSortAndKeepsPositions)
{
    unsigned state = 17;
    const auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    for (int i = 0; i < 300; ++i) {
        const double x = next(50), y = next(50), w = 1 + next(4), h = next(3);
        switch (next(3)) {
        case 0:
            Line(x, y, x + w, y + h);
            break;
        case 1:
            Circle(x, y, w);
            break;
        default:
            Point(x, y);
            break;
        }
    }
    ElementList expected(m_List.begin(), m_List.end());
    expected.sort(AbsoluteAreaLess());
    std::vector<ElementList::iterator> positions;
    for (auto it = m_List.begin(); it != m_List.end(); ++it)
        positions.push_back(it);
    std::vector<CMrvElement*> before(m_List.begin(), m_List.end());

    SortByAbsoluteArea(m_List);

    EXPECT_EQ(std::vector<CMrvElement*>(m_List.begin(), m_List.end()),
              std::vector<CMrvElement*>(expected.begin(), expected.end()));
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(*positions[i], before[i]);
}

TEST_F(ElementSetsTest, ArcAndCircleChordsEncloseTheCurve)
{
    // Arc length 3 * m_DivCurveLength.
    const double r = 3 * m_DivCurveLength / (M_PI / 2);
    Arc(0, 0, r, 0, M_PI / 2);
    Circle(100, 0, 5);
    SegmentEntryDeque entries;
    double arcMinimum = PARTITION_ARC_CHORDS, circleMinimum = PARTITION_CIRCLE_CHORDS;
    std::size_t index = 0;
    std::vector<size_t> counts;
    for (ElementList::iterator it = m_List.begin(); it != m_List.end(); ++it, ++index) {
        const size_t before = entries.size();
        BuildElementSegments(it, entries, index, arcMinimum, circleMinimum);
        counts.push_back(entries.size() - before);
    }
    EXPECT_EQ(counts[0], 4u);
    EXPECT_GE(counts[1], 8u);
    const CMrvElement* circle = m_List.back();
    EXPECT_LT(circle->m_Extents.m_Min.x, 95.0);
    EXPECT_GT(circle->m_Extents.m_Max.y, 5.0);
    // The chords run on a grown radius: their ends lie outside the circle, their middles within
    // a chord's sagitta of it.
    for (const SegmentEntry& entry : entries) {
        if (entry.second != 1)
            continue;
        const double ex = entry.first.first.x() - 100, ey = entry.first.first.y();
        EXPECT_GT(std::hypot(ex, ey), 5.0);
        const double mx = (entry.first.first.x() + entry.first.second.x()) / 2 - 100;
        const double my = (entry.first.first.y() + entry.first.second.y()) / 2;
        EXPECT_NEAR(std::hypot(mx, my), 5.0, 0.25);
    }
}

TEST_F(ElementSetsTest, LongCurveBoxIsTheBoxOfItsChordsBitForBit)
{
    // Only arcs and circles of more chords than asked for are boxed; their box must be the one
    // their chords give, to the last bit, or the partition's sets would change.
    struct Case {
        const char* name;
        int kind;  // 0 line, 1 arc, 2 circle
        double cx, cy, r, start, end;
        bool clockwise;
        bool boxed;
    };
    // Three lengths for a quarter turn: the fewest chords an arc gets, four, is as many as asked.
    const double shortRadius = 3 * m_DivCurveLength / (M_PI / 2);
    const Case cases[] = {
        {"line", 0, 0, 0, 5, 0, 0, false, false},
        {"arc of as many chords as asked for", 1, 0, 0, shortRadius, 0, M_PI / 2, false, false},
        {"arc of more chords", 1, 3, -2, 3 * shortRadius, 0.3, 2.9, false, true},
        {"clockwise arc", 1, -7, 1, 3 * shortRadius, 0.3, 2.9, true, true},
        {"small circle", 2, 100, 0, 5, 0, 0, false, true},
        {"circle far from the origin", 2, 1e6, -3e6, 0.35, 0, 0, false, true},
        {"large circle", 2, -40, 25, 4000, 0, 0, false, true},
    };
    const std::size_t most = 4;
    const double arcMinimum = PARTITION_ARC_CHORDS, circleMinimum = PARTITION_CIRCLE_CHORDS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == 0)
            Line(c.cx, c.cy, c.cx + c.r, c.cy + c.r);
        else if (c.kind == 1)
            Arc(c.cx, c.cy, c.r, c.start, c.end, c.clockwise);
        else
            Circle(c.cx, c.cy, c.r);
        const ElementList::iterator position = std::prev(m_List.end());
        CMrvElement& element = **position;
        const ElementExtents unset{AcGePoint2d(1, 2), AcGePoint2d(3, 4)};
        element.m_Extents = unset;
        const bool boxed = BuildLongCircularBox(element, arcMinimum, circleMinimum, most);
        const ElementExtents box = element.m_Extents;
        element.m_Extents = unset;
        SegmentEntryVector entries;
        double arcs = arcMinimum, circles = circleMinimum;
        BuildElementSegments(position, entries, 0, arcs, circles);
        EXPECT_EQ(boxed, c.boxed);
        EXPECT_EQ(boxed, entries.size() > most);
        const ElementExtents& expected = boxed ? element.m_Extents : unset;
        EXPECT_EQ(std::memcmp(&box, &expected, sizeof box), 0);
    }
}

TEST_F(ElementSetsTest, ArcChordsFollowEachArcsOwnParameters)
{
    // Arcs of one radius and sweep, so of one chord count, that differ in where their parameter
    // runs: each one's inner chord ends lie in the directions of its own parameters, however
    // the arcs before it were chorded.
    struct Case {
        const char* name;
        double cx, cy, start, end, refAngle;
        bool clockwise;
    };
    const Case cases[] = {
        {"counterclockwise", 0, 0, 0, M_PI / 2, 0, false},
        {"clockwise", 0, 0, 0, M_PI / 2, 0, true},
        {"later start", 0, 0, M_PI / 4, 3 * M_PI / 4, 0, false},
        {"turned reference", 0, 0, 0, M_PI / 2, M_PI / 3, false},
        {"far from the origin", 1e6, -2e6, 0, M_PI / 2, 0, false},
        {"clockwise, turned reference", 0, 0, M_PI / 4, 3 * M_PI / 4, -M_PI / 5, true},
    };
    const int n = 12;
    const double r = n * m_DivCurveLength / (M_PI / 2);
    std::vector<ElementList::iterator> arcs;
    for (const Case& c : cases) {
        const AcGeVector2d ref(std::cos(c.refAngle), std::sin(c.refAngle));
        Keep(new CMrvElement(
            new AcGeCircArc2d(AcGePoint2d(c.cx, c.cy), r, c.start, c.end, ref, c.clockwise),
            ELEMENT_ARC));
        arcs.push_back(std::prev(m_List.end()));
    }
    // Twice over, in turn: the second round must give the first's chords bit for bit.
    double arcMinimum = TREE_ARC_CHORDS, circleMinimum = TREE_CIRCLE_CHORDS;
    std::vector<SegmentEntryVector> rounds[2];
    for (std::vector<SegmentEntryVector>& round : rounds) {
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            round.emplace_back();
            BuildElementSegments(arcs[i], round.back(), i, arcMinimum, circleMinimum);
        }
    }
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const SegmentEntryVector& chords = rounds[0][i];
        ASSERT_EQ(chords.size(), static_cast<std::size_t>(n));
        ASSERT_EQ(rounds[1][i].size(), chords.size());
        for (std::size_t k = 0; k < chords.size(); ++k) {
            const Segment& a = chords[k].first;
            const Segment& b = rounds[1][i][k].first;
            EXPECT_TRUE(a.first.x() == b.first.x() && a.first.y() == b.first.y() &&
                        a.second.x() == b.second.x() && a.second.y() == b.second.y())
                << k;
        }
        const AcGeCircArc2d& arc = static_cast<const AcGeCircArc2d&>(*(*arcs[i])->m_Curve);
        const AcGeInterval interval = CurveInterval(arc);
        for (int k = 1; k < n; ++k) {
            const double t = interval.lowerBound() + interval.length() * k / n;
            const AcGeVector2d expected = (arc.evalPoint(t) - arc.center()) / r;
            const SegmentPoint& end = chords[k].first.first;
            const AcGeVector2d found(end.x() - arc.center().x, end.y() - arc.center().y);
            EXPECT_GT(found.length(), r);
            EXPECT_NEAR(found.x / found.length(), expected.x, 1e-9) << k;
            EXPECT_NEAR(found.y / found.length(), expected.y, 1e-9) << k;
        }
    }
}

TEST_F(ElementSetsTest, ClosedEllipseChordChainIsClosed)
{
    CMrvElement* ellipse = Ellipse(0, 0, 40, 20);
    std::deque<Segment> segments;
    BuildCurveSegments(*ellipse, segments);
    ASSERT_GE(segments.size(), 4u);
    // Chords come in pairs (chord, offset copy); the last chord ends where the first begins.
    const Segment& firstChord = segments[0];
    const Segment& lastChord = segments[segments.size() - 2];
    EXPECT_NEAR(lastChord.second.x(), firstChord.first.x(), 1e-9);
    EXPECT_NEAR(lastChord.second.y(), firstChord.first.y(), 1e-9);
}

TEST_F(ElementSetsTest, TreeListMakesOneTreePerSizeClass)
{
    // Diagonal lines of raw box areas 1, 1.1, 1.3 and 1.5.
    for (double area : {1.0, 1.1, 1.3, 1.5}) {
        const double side = std::sqrt(area);
        Line(area * 100, 0, area * 100 + side, side);
    }
    MainTreeList trees;
    TraitsDeque traits;
    EXPECT_EQ(BuildTreeList(m_List, trees, traits), RESULT_DONE);
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees.front().size(), 2u);
    EXPECT_EQ(trees.back().size(), 2u);
    EXPECT_EQ(traits.size(), 4u);

    ElementList empty;
    MainTreeList none;
    TraitsDeque noTraits;
    EXPECT_EQ(BuildTreeList(empty, none, noTraits), RESULT_EMPTY);
    EXPECT_TRUE(none.empty());
}

}  // namespace
