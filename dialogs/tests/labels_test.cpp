// Text labels: their contents in every mode, texts that look like formatting codes kept
// literal, the label point inside its area (off an island, inside a concave outline), and the
// text height by mode.
#include "dialogs/labels.h"
#include "run/tests/picktest.h"

#include "engine/ringgeometry.h"
#include "run/boundarypipeline.h"
#include "run/runflags.h"

#include "database/dbline.h"

#include "database/dbsymtb.h"
#include "database/dbtext.h"

#include <boost/geometry.hpp>

namespace {

// The fields first, second and third are the lines from top to bottom, and an empty third one adds
// no line.
struct ContentsCase {
    const char* name;
    std::wstring first, second, third;
    std::wstring contents;
};

// GoogleTest finds this function by the type of its argument and prints the case name in failure
// messages.
void PrintTo(const ContentsCase& c, std::ostream* out)
{
    *out << c.name;
}

class LabelContentsTest : public ::testing::TestWithParam<ContentsCase> {};

TEST_P(LabelContentsTest, RuleRunsAlongTheLongerOfTheFirstTwoLines)
{
    const ContentsCase& c = GetParam();
    EXPECT_EQ(c.contents, FormatLabelContents(c.first, c.second, c.third));
}

// In these MText codes \pxqc; centres the lines, \L underlines, \O overlines and \P starts a new
// line. Area_1 has 6 characters against 2 in 50, so the first line is underlined. A_1 has 3
// against 7 in 12.5 m2, so the second is overlined. At 6 against 6 the first wins. Typed braces
// and backslashes gain a backslash, and each percent sign of %%c becomes three.
INSTANTIATE_TEST_SUITE_P(
    Lines, LabelContentsTest,
    ::testing::Values(ContentsCase{"IndexAndArea", L"Area_1", L"50", L"",
                                   L"\\pxqc;{\\LArea_1}\\P50"},
                      ContentsCase{"LongerIndexIsUnderlined", L"Area_10", L"12.5", L"",
                                   L"\\pxqc;{\\LArea_10}\\P12.5"},
                      ContentsCase{"LongerValueIsOverlined", L"A_1", L"12.5 m2", L"",
                                   L"\\pxqc;A_1\\P{\\O12.5 m2}"},
                      ContentsCase{"EqualLengthsUnderlineTheFirst", L"Area_1", L"50.000", L"",
                                   L"\\pxqc;{\\LArea_1}\\P50.000"},
                      ContentsCase{"PerimeterIsAThirdLineWithoutRule", L"Area_1", L"50", L"30",
                                   L"\\pxqc;{\\LArea_1}\\P50\\P30"},
                      ContentsCase{"CodesTypedByTheUserStayLiteral", L"R{1}\\P", L"5 %%c", L"a}",
                                   L"\\pxqc;{\\LR\\{1\\}\\\\P}\\P5 %%%%%%c\\Pa\\}"}),
    [](const ::testing::TestParamInfo<ContentsCase>& info) {
        return std::string(info.param.name);
    });

// Braces and backslashes have no meaning in a one-line text and stay as typed, whereas the
// multi-line contents above must escape them.
TEST(LabelTexts, OnlyADoubledPercentSignIsACodeOfAOneLineText)
{
    EXPECT_EQ(L"50%", EscapeTextCodes(L"50%"));
    EXPECT_EQ(L"Room\\P{1}", EscapeTextCodes(L"Room\\P{1}"));
    // Once a text has a doubled percent sign, every percent sign in it is tripled, because %%%
    // displays as one. The two before the d become six, and the single one at the end becomes
    // three.
    EXPECT_EQ(L"%%%%%%d and %%%", EscapeTextCodes(L"%%d and %"));
}

// The flag multiLine tells which kind of entity to expect: a single value makes an AcDbText, two
// or more values make an AcDbMText.
struct ModeCase {
    const char* name;
    MarkingMode mode;
    bool multiLine;
    std::wstring text;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class LabelModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LabelModeTest, LabelShowsItsTextsCentredOnThePoint)
{
    const ModeCase& c = GetParam();
    // The index has 6 characters, the area 5 and the perimeter 4, so in each multi-line mode the
    // rule falls under the index.
    const LabelTexts texts{L"Area_1", L"50 m2", L"30 m"};
    const AcGePoint3d point(5.0, 2.5, 0.0);
    const std::unique_ptr<AcDbEntity> label = MakeLabel(c.mode, texts, point, AcDbObjectId(), 0.5);
    ASSERT_TRUE(label);
    AcDbExtents box;
    ASSERT_EQ(Acad::eOk, label->getGeomExtents(box));
    // The middle of the extents is the lower corner plus half the diagonal. Measuring the drawn
    // box works alike for both kinds of entity, however each of them stores its position.
    const AcGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
    EXPECT_TRUE(centre.isEqualTo(point)) << centre.x << ", " << centre.y;
    if (c.multiLine) {
        const AcDbMText* mtext = AcDbMText::cast(label.get());
        ASSERT_NE(nullptr, mtext);
        EXPECT_EQ(c.text, mtext->contentsString());
        EXPECT_EQ(AcDbMText::kMiddleCenter, mtext->attachment());
        // With middle-centre attachment the insertion point of an MText is its centre, so it must
        // be the label point itself.
        EXPECT_TRUE(mtext->location().isEqualTo(point));
        EXPECT_DOUBLE_EQ(0.5, mtext->textHeight());
    } else {
        const AcDbText* text = AcDbText::cast(label.get());
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(c.text, text->textStringConst());
        EXPECT_DOUBLE_EQ(0.5, text->height());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LabelModeTest,
    ::testing::Values(
        ModeCase{"Index", MARK_INDEX, false, L"Area_1"},
        ModeCase{"Area", MARK_AREA, false, L"50 m2"},
        ModeCase{"Perimeter", MARK_PERIMETER, false, L"30 m"},
        ModeCase{"IndexAndArea", MARK_INDEX_AREA, true, L"\\pxqc;{\\LArea_1}\\P50 m2"},
        ModeCase{"IndexAndPerimeter", MARK_INDEX_PERIMETER, true, L"\\pxqc;{\\LArea_1}\\P30 m"},
        ModeCase{"All", MARK_ALL, true, L"\\pxqc;{\\LArea_1}\\P50 m2\\P30 m"}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

class LabelDrawingTest : public PickTest {
protected:
    // Draws each closed point list as lines and finds the areas among them.
    void DrawAndFindRings(const std::vector<std::vector<AcGePoint3d>>& rings)
    {
        for (const std::vector<AcGePoint3d>& ring : rings)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                // The remainder joins the last point to the first: in a square, the line from
                // point 3 goes to point (3 + 1) % 4 = 0.
                const AcGePoint3d& from = ring[i];
                const AcGePoint3d& to = ring[(i + 1) % ring.size()];
                // Two separate lines are made for each side. The drawing owns this one, so the run
                // has to be given another.
                addToModelSpace(new AcDbLine(from, to));
                // Each curve is entered under the same null id, so the map has to accept equal
                // keys. Otherwise only one side would reach the search.
                m_Run->m_Curves.insert(
                    CollectedCurveMap::value_type(AcDbObjectId(), new AcDbLine(from, to)));
            }
        // The run state is a global. It is set to 1 before the pipeline starts and must read 2
        // afterwards, before a test looks at the found areas.
        g_RunState = 1;
        RunBoundaryPipeline(m_Run.get());
        ASSERT_EQ(2, g_RunState.load());
    }

    // The found area with the largest envelope.
    CMrvClosedLoop& Outermost()
    {
        // At least one area must have been found, because the first one is taken as the widest
        // without asking. The reference returned points into m_FoundAreas and is valid only while
        // that area stays there.
        auto widest = m_Run->m_FoundAreas.begin();
        for (auto area = m_Run->m_FoundAreas.begin(); area != m_Run->m_FoundAreas.end(); ++area)
            if (boost::geometry::area(area->m_Envelope) > boost::geometry::area(widest->m_Envelope))
                widest = area;
        return *widest;
    }

    // Gives the corners counter-clockwise from the lower left one, without repeating the first,
    // since DrawAndFindRings closes the ring.
    static std::vector<AcGePoint3d> Square(double x, double y, double side)
    {
        return {AcGePoint3d(x, y, 0), AcGePoint3d(x + side, y, 0),
                AcGePoint3d(x + side, y + side, 0), AcGePoint3d(x, y + side, 0)};
    }
};

TEST_F(LabelDrawingTest, TheLabelOfAnAreaWithAnIslandInItsMiddleStandsBesideTheIsland)
{
    // The island covers 3 to 7 in both directions, so the centre of the room, (5, 5), lies in the
    // middle of it and cannot serve as the label point.
    DrawAndFindRings({Square(0, 0, 10), Square(3, 3, 4)});
    CMrvClosedLoop& room = Outermost();
    ASSERT_EQ(1u, room.m_Islands.size());
    const AcGePoint3d point = LabelPoint(room);
    const LoopPoint at(point.x, point.y);
    // The two calls treat an edge differently: within excludes it and covered_by includes it. The
    // point must therefore be strictly inside the room and may not even touch the outline of the
    // island.
    EXPECT_TRUE(boost::geometry::within(at, room.m_Polygon.outer()));
    EXPECT_FALSE(boost::geometry::covered_by(at, room.m_Islands.front()->m_Polygon.outer()))
        << point.x << ", " << point.y;
}

TEST_F(LabelDrawingTest, TheLabelOfAConcaveAreaStandsInsideIt)
{
    // A U whose outer ring's centroid lies in the gap between its arms.
    DrawAndFindRings({{AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0),
                       AcGePoint3d(8, 10, 0), AcGePoint3d(8, 1, 0), AcGePoint3d(2, 1, 0),
                       AcGePoint3d(2, 10, 0), AcGePoint3d(0, 10, 0)}});
    ASSERT_EQ(1u, m_Run->m_FoundAreas.size());
    CMrvClosedLoop& room = m_Run->m_FoundAreas.front();
    LoopPoint centroid;
    boost::geometry::centroid(room.m_Polygon.outer(), centroid);
    // This checks the drawing and not the label. The centroid is near (5, 4.4), in the gap that
    // spans x from 2 to 8 above y = 1. If the shape were changed so that its centroid lay inside,
    // the test would no longer show anything.
    ASSERT_FALSE(boost::geometry::within(centroid, room.m_Polygon.outer()));
    const AcGePoint3d point = LabelPoint(room);
    EXPECT_TRUE(boost::geometry::within(LoopPoint(point.x, point.y), room.m_Polygon.outer()))
        << point.x << ", " << point.y;
}

TEST_F(LabelDrawingTest, LabelHeightFollowsTheModeAndTheCurrentTextStyle)
{
    // The drawing's text size, the style's fixed height and the height in the settings get the
    // different values 4.0, 2.5 and 0.7, so each result tells which source was used.
    db->setTextsize(4.0);
    {
        // The inner block closes the style again before LabelHeight has to read it.
        AcDbObjectPointer<AcDbTextStyleTableRecord> style(db->textstyle(), AcDb::kForWrite);
        ASSERT_EQ(Acad::eOk, style.openStatus());
        ASSERT_EQ(Acad::eOk, style->setTextSize(0.0));
    }

    // In mode 10 the height comes from the current text style. A style height of 0 means not
    // fixed, and then the drawing's text size counts.
    m_Settings.m_LabelHeightMode = 10;
    EXPECT_DOUBLE_EQ(4.0, LabelHeight(m_Settings)) << "a style without a fixed height";
    {
        AcDbObjectPointer<AcDbTextStyleTableRecord> fixed(db->textstyle(), AcDb::kForWrite);
        ASSERT_EQ(Acad::eOk, fixed->setTextSize(2.5));
    }
    EXPECT_DOUBLE_EQ(2.5, LabelHeight(m_Settings)) << "the style's fixed height";
    // In mode 11 the height of the settings applies, even though the style still has its fixed
    // 2.5.
    m_Settings.m_LabelHeightMode = 11;
    m_Settings.m_LabelHeight = 0.7;
    EXPECT_DOUBLE_EQ(0.7, LabelHeight(m_Settings));
}

}  // namespace
