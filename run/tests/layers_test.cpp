/*
 * Checks how layers are listed, unlocked and locked again, made usable, and found or created by
 * name, and which layer the settings choose for output. Each test builds its layers in a drawing
 * of its own, calls one or two of the functions and reads the layer states back from the drawing.
 * The functions take their settings from the global g_Settings, so the fixture points it at its
 * own object for the length of a test. Calls that cannot succeed are checked too: they must leave
 * the caller's id alone, skip the entry or fall back to the product layer.
 */
#include "run/tests/rundrawing.h"

#include "run/layers.h"
#include "shell/settingsdata.h"

#include "windows/debugout.h"

#include <deque>

namespace {

class LayersTest : public RunDrawingTest {
protected:
    void SetUp() override
    {
        // The base class prepares the drawing first. The old settings pointer is then saved, so
        // that TearDown can put it back before m_Settings goes away.
        RunDrawingTest::SetUp();
        m_SavedSettings = g_Settings;
        g_Settings = &m_Settings;
    }
    void TearDown() override
    {
        g_Settings = m_SavedSettings;
        RunDrawingTest::TearDown();
    }

    CSettingsData m_Settings;

private:
    CSettingsData* m_SavedSettings = nullptr;
};

// Usable means that objects can be drawn on the layer and seen: one flag that is set is enough to
// fail.
bool IsUsable(const LayerState& state)
{
    return !state.off && !state.frozen && !state.locked && !state.hidden;
}

TEST_F(LayersTest, ListsEveryLayerInTableOrder)
{
    const AcDbObjectId walls = AddLayer(L"Walls");
    const AcDbObjectId doors = AddLayer(L"Doors", LayerState{true, true, true, true});
    // The entry put in beforehand shows that the listing is replaced and not added to. Layer 0
    // exists in every drawing and comes first, which makes three in all.
    LayerListing listing = {LayerEntry{AcDbObjectId::kNull, L"stale"}};
    ListLayers(listing);
    ASSERT_EQ(3u, listing.size());
    EXPECT_EQ(L"0", listing[0].m_Name);
    EXPECT_EQ(walls, listing[1].m_Id);
    EXPECT_EQ(L"Walls", listing[1].m_Name);
    EXPECT_EQ(doors, listing[2].m_Id);
    EXPECT_EQ(L"Doors", listing[2].m_Name);
}

TEST_F(LayersTest, LockedLayersAreRememberedUnlockedAndLockedAgain)
{
    // The four flags stand for off, frozen, locked and hidden, in that order.
    const AcDbObjectId lockedA = AddLayer(L"A", LayerState{false, false, true, false});
    const AcDbObjectId open = AddLayer(L"B");
    const AcDbObjectId lockedC = AddLayer(L"C", LayerState{true, true, true, false});

    // Layer B is not locked, so finding it in the result would mean that the old contents were
    // kept.
    std::deque<AcDbObjectId> locked = {open};
    RememberLockedLayers(locked);
    EXPECT_EQ((std::deque<AcDbObjectId>{lockedA, lockedC}), locked);

    SetLayersLocked(locked, false);
    EXPECT_FALSE(ReadLayerState(lockedA).locked);
    EXPECT_FALSE(ReadLayerState(lockedC).locked);
    EXPECT_TRUE(ReadLayerState(lockedC).off) << "only the lock is changed";

    SetLayersLocked(locked, true);
    EXPECT_TRUE(ReadLayerState(lockedA).locked);
    EXPECT_TRUE(ReadLayerState(lockedC).locked);
    // Locking again touches only the remembered layers; B, which was open before, has to stay
    // open.
    EXPECT_FALSE(ReadLayerState(open).locked);
}

TEST_F(LayersTest, ADrawingWithoutLockedLayersRemembersNothing)
{
    AddLayer(L"A");
    std::deque<AcDbObjectId> locked;
    RememberLockedLayers(locked);
    EXPECT_TRUE(locked.empty());
}

TEST_F(LayersTest, ALayerThatCannotBeOpenedIsSkippedWithItsMessage)
{
    const AcDbObjectId a = AddLayer(L"A", LayerState{false, false, true, false});
    // A null id, then the id of an object that is not a layer, then a real layer. The real one
    // comes last, so it is unlocked only if the loop goes on after both errors.
    const std::deque<AcDbObjectId> layers = {AcDbObjectId::kNull, Database()->modelSpaceId(), a};
    SetLayersLocked(layers, false);
    EXPECT_FALSE(ReadLayerState(a).locked);
    EXPECT_NE(std::string::npos, CommandLineText().find("PointerObject error #1338"));
}

// Each flag is tried alone, then all four together and none at all, so a missing step cannot hide
// behind another.
TEST_F(LayersTest, MakingALayerUsableTurnsOnThawsUnlocksAndShowsIt)
{
    const LayerState states[] = {
        {true, false, false, false}, {false, true, false, false}, {false, false, true, false},
        {false, false, false, true}, {true, true, true, true},    {false, false, false, false},
    };
    int index = 0;
    for (const LayerState& state : states) {
        const AcDbObjectId layer = AddLayer(L"L" + std::to_wstring(index++), state);
        MakeLayerUsable(layer);
        EXPECT_TRUE(IsUsable(ReadLayerState(layer))) << "layer " << index - 1;
    }
    // Neither id names a layer. There is nothing to compare; the calls just have to return without
    // failing.
    MakeLayerUsable(AcDbObjectId::kNull);
    MakeLayerUsable(Database()->modelSpaceId());
}

TEST_F(LayersTest, GetOrCreateFindsLayersIgnoringCaseAndCreatesMissingOnes)
{
    // The layer starts with all four flags set, so the lookup has to make an existing layer usable
    // as well as find it.
    const AcDbObjectId planivo = AddLayer(L"Planivo", LayerState{true, true, true, true});
    AcDbObjectId found;
    GetOrCreateLayer(L"PLANIVO", found);
    EXPECT_EQ(planivo, found);
    EXPECT_TRUE(IsUsable(ReadLayerState(planivo)));
    EXPECT_EQ(1, CountLayersNamed(L"Planivo"));

    AcDbObjectId created;
    GetOrCreateLayer(L"Areas", created);
    ASSERT_FALSE(created.isNull());
    EXPECT_EQ(L"Areas", LayerName(created));
    EXPECT_TRUE(IsUsable(ReadLayerState(created)));

    AcDbObjectId again;
    GetOrCreateLayer(L"areas", again);
    EXPECT_EQ(created, again);
    EXPECT_EQ(1, CountLayersNamed(L"Areas"));
}

TEST_F(LayersTest, ALayerNameTheDrawingRefusesCreatesNothing)
{
    // The id of model space serves as a marker: no layer has it, so finding it unchanged shows
    // that the output was not written.
    const AcDbObjectId before = Database()->modelSpaceId();
    for (const std::wstring& name :
         {std::wstring(L"bad<name"), std::wstring(L""), std::wstring(L"a|b")}) {
        AcDbObjectId layerId = before;
        GetOrCreateLayer(name, layerId);
        EXPECT_EQ(before, layerId);
    }
    LayerListing listing;
    ListLayers(listing);
    // Only layer 0 is left, so none of the three names has produced a layer. The refusal goes to
    // the debug log and not to the command line.
    EXPECT_EQ(1u, listing.size());
    EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(L"pNewLayer error: "));
}

struct OutputLayerCase {
    const char* name;
    int useCustomLayer;
    std::wstring customName;
    std::wstring expectedLayer;
};

TEST_F(LayersTest, TheOutputLayerFollowsTheSettings)
{
    const OutputLayerCase cases[] = {
        {"current layer", 0, L"Ignored", L"Current"},
        {"named layer found ignoring case", 1, L"walls", L"Walls"},
        {"named layer created", 1, L"Areas", L"Areas"},
        {"refused name falls back to the product layer", 1, L"bad<name", L"Planivo"},
        {"empty name falls back to the product layer", 1, L"", L"Planivo"},
        {"unknown mode falls back to the product layer", 2, L"Walls", L"Planivo"},
        {"negative mode falls back to the product layer", -1, L"Walls", L"Planivo"},
    };
    for (const OutputLayerCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets a fresh drawing, or layers made by an earlier case would be found instead
        // of created. TearDown has to come first: it puts g_Settings back, and SetUp would
        // otherwise save the pointer to m_Settings as the old one.
        TearDown();
        SetUp();
        // The current layer is off and locked but not frozen, because a frozen layer cannot be
        // made current.
        const AcDbObjectId current = AddLayer(L"Current", LayerState{true, false, true, false});
        ASSERT_EQ(Acad::eOk, Database()->setClayer(current));
        AddLayer(L"Walls", LayerState{false, true, true, true});
        // m_Settings is not renewed between cases, so each case sets both fields.
        m_Settings.m_UseCustomLayer = static_cast<int8_t>(test.useCustomLayer);
        m_Settings.m_CustomLayerName = test.customName;

        AcDbObjectId output = Database()->modelSpaceId();
        ResolveOutputLayer(output);
        ASSERT_FALSE(output.isNull());
        EXPECT_EQ(test.expectedLayer, LayerName(output));
        EXPECT_TRUE(IsUsable(ReadLayerState(output)));
        // The count guards against a second layer: "walls" has to lead to the existing "Walls" and
        // not create one beside it.
        EXPECT_EQ(1, CountLayersNamed(test.expectedLayer));
    }
}

TEST_F(LayersTest, AnExistingProductLayerIsReusedInOtherCase)
{
    // The layer is frozen and written in capitals, while the setting is in small letters. One
    // layer must remain, the same id must come back, and it must be thawed.
    const AcDbObjectId product = AddLayer(L"PLANIVO", LayerState{false, true, false, false});
    m_Settings.m_UseCustomLayer = 1;
    m_Settings.m_CustomLayerName = L"planivo";
    AcDbObjectId output;
    ResolveOutputLayer(output);
    EXPECT_EQ(product, output);
    EXPECT_EQ(1, CountLayersNamed(L"Planivo"));
    EXPECT_FALSE(ReadLayerState(product).frozen);
}

}  // namespace
