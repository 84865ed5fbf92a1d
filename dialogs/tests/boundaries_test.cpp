// Boundary polylines of listed areas: their shape, width, layer and plane, their colour in each
// colour mode, and their registration under their areas.
#include "dialogs/boundaries.h"
#include "dialogs/colorbutton.h"
#include "dialogs/tests/resultstest.h"

#include "run/layers.h"
#include "shell/settingsdata.h"

#include "database/dbdatabase.h"
#include "database/dbpolyline.h"

#include <set>

namespace {

// Inserts boundary polylines for chosen areas into model space, then opens them by the ids that
// InsertAreaBoundaries registered per area and checks their geometry and properties. The fixture
// prepares a target of block, layer and plane, and the tests change the settings or the plane
// before calling Insert. Colour is covered by one parameterised test, in which each case carries
// its own predicate because the modes differ in what can be checked: an exact colour, a colour
// method, or only that the areas differ.
struct ColorModeCase {
    const char* name;
    int mode;
    uint32_t favorite;
    // What every boundary's colour must be; checked per boundary.
    bool (*expected)(const AcCmColor& color);
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ColorModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class BoundariesTest : public ResultsDrawingTest {
protected:
    void SetUp() override
    {
        ResultsDrawingTest::SetUp();
        m_Target.blockId = db->modelSpaceId();
        // Fills in the layer id, which the colour test later turns back into a name to compare
        // with the expected output layer.
        ResolveOutputLayer(m_Target.layerId);
        m_Target.plane = AcGePlane::kXYPlane;
    }
    // Passes pointers to the run's own areas, not copies. m_Inserted is kept between calls, so a
    // second Insert in the same test adds to the first one's entries.
    void Insert(std::initializer_list<ClosedLoopList::iterator> areas)
    {
        std::vector<const CMrvClosedLoop*> loops;
        for (auto area : areas)
            loops.push_back(&*area);
        InsertAreaBoundaries(loops, m_Target, m_Settings, m_Inserted);
    }

    BoundaryTarget m_Target;
    InsertedObjectsMap m_Inserted;
};

class BoundaryColorTest : public BoundariesTest,
                          public ::testing::WithParamInterface<ColorModeCase> {};

TEST_P(BoundaryColorTest, EveryAreaGetsClosedFourVertexOutlinesOnTheOutputLayerInItsColour)
{
    AcCmColor byLayer;
    byLayer.setColorMethod(AcCmEntityColor::kByLayer);
    // The current colour is set to by-layer first, so the case that takes the current colour has a
    // known answer whatever the database started with.
    db->setCecolor(byLayer);
    m_Settings.m_ColorMode = static_cast<int8_t>(GetParam().mode);
    m_Settings.m_FavoriteColor = GetParam().favorite;
    Insert({A(), B(), C()});

    // Checked before the loop because operator[] on the map would quietly create an empty entry
    // for an area that was never registered.
    ASSERT_EQ(3u, m_Inserted.size());
    // Collects the distinct red, green, blue triples. Three boundaries of one colour leave a
    // single element, three different colours leave 3.
    std::set<std::vector<int>> colours;
    for (auto area : {A(), B(), C()}) {
        const InsertedEntry& entry = m_Inserted[area->GetId()];
        EXPECT_TRUE(entry.m_LabelIds.empty());
        ASSERT_EQ(1u, entry.m_BoundaryIds.size());
        AcDbObjectPointer<AcDbPolyline> outline(entry.m_BoundaryIds[0], AcDb::kForRead);
        ASSERT_EQ(Acad::eOk, outline.openStatus());
        EXPECT_EQ(4u, outline->numVerts());
        EXPECT_TRUE(outline->closed());
        double width = 0.0;
        EXPECT_EQ(Acad::eOk, outline->getConstantWidth(width));
        EXPECT_DOUBLE_EQ(0.1, width);
        EXPECT_EQ(L"Planivo", LayerName(outline->layerId()));
        EXPECT_TRUE(GetParam().expected(outline->color()));
        colours.insert({outline->color().red(), outline->color().green(), outline->color().blue()});
    }
    // Only the random mode promises a different colour per area; in the other modes the areas
    // share one.
    if (GetParam().mode == BOUNDARY_COLOR_RANDOM) {
        EXPECT_EQ(3u, colours.size()) << "one colour per area";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ColorModes, BoundaryColorTest,
    ::testing::Values(ColorModeCase{"CurrentByLayer", BOUNDARY_COLOR_CURRENT, kAutomaticColor,
                                    [](const AcCmColor& c) { return c.isByLayer(); }},
                      ColorModeCase{"FavoriteRed", BOUNDARY_COLOR_FAVORITE, RGB(255, 0, 0),
                                    [](const AcCmColor& c) {
                                        // The method is checked along with the components, so a
                                        // red set by colour index would not pass for the chosen
                                        // RGB value.
                                        return c.colorMethod() == AcCmEntityColor::kByColor &&
                                               c.red() == 255 && c.green() == 0 && c.blue() == 0;
                                    }},
                      // The colour button's "Automatic" is the layer's colour, not black.
                      ColorModeCase{"FavoriteAutomaticByLayer", BOUNDARY_COLOR_FAVORITE,
                                    kAutomaticColor,
                                    [](const AcCmColor& c) { return c.isByLayer(); }},
                      ColorModeCase{"Random", BOUNDARY_COLOR_RANDOM, RGB(255, 0, 0),
                                    [](const AcCmColor& c) {
                                        // The favourite is red here too, but this predicate
                                        // accepts any true colour; that the favourite was not used
                                        // for all areas follows from the count of distinct colours
                                        // in the test body.
                                        return c.colorMethod() == AcCmEntityColor::kByColor;
                                    }}),
    [](const ::testing::TestParamInfo<ColorModeCase>& info) {
        // The name becomes part of the test's name, so it must be unique and made of letters,
        // digits or underscores.
        return std::string(info.param.name);
    });

TEST_F(BoundariesTest, ASecondInsertionAddsASecondSetRegisteredUnderTheSameAreas)
{
    Insert({A(), D()});
    Insert({A(), D()});
    ASSERT_EQ(2u, m_Inserted.size());
    EXPECT_EQ(2u, m_Inserted[A()->GetId()].m_BoundaryIds.size());
    EXPECT_EQ(2u, m_Inserted[D()->GetId()].m_BoundaryIds.size());
    // Two areas inserted twice give 2*2 = 4 polylines in the drawing, so the second call neither
    // replaces nor reuses the first set.
    EXPECT_EQ(4u, ModelSpaceEntitiesOf(AcDbPolyline::desc()).size());
}

TEST_F(BoundariesTest, BoundariesLieOnTheWorkingPlane)
{
    const AcGeVector3d normal = AcGeVector3d(1, 0, 1).normal();
    m_Target.plane = AcGePlane(AcGePoint3d(0, 0, 2), normal);
    Insert({B()});
    const AcDbObjectId id = m_Inserted[B()->GetId()].m_BoundaryIds.at(0);
    AcDbObjectPointer<AcDbPolyline> outline(id, AcDb::kForRead);
    ASSERT_EQ(Acad::eOk, outline.openStatus());
    EXPECT_TRUE(outline->normal().isEqualTo(normal));
    AcGePoint3d first;
    ASSERT_EQ(Acad::eOk, outline->getPointAt(0, first));
    // The normal alone would also fit a parallel plane through the origin. A boundary lying there
    // would be 2/sqrt(2), about 1.41, away from this plane, so the distance shows that the plane's
    // origin is used as well.
    EXPECT_NEAR(0.0, m_Target.plane.signedDistanceTo(first), 1e-9);
}

}  // namespace
