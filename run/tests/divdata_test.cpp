/*
 * Checks that a CDivData object brackets a run: building it resets the run flags, takes the
 * preselection, unlocks locked layers and creates a temporary block, and destroying it undoes this
 * in the drawing. Most tests therefore put the run in an inner scope and look at the drawing and
 * the globals after that scope closes. Ids and counters needed for those checks are declared
 * outside it.
 */
#include "run/tests/rundrawing.h"

#include "run/divdata.h"
#include "run/runflags.h"
#include "run/tempblock.h"

#include "editor/selection.h"

#include <memory>
#include <stdexcept>

namespace {

// Counts the curves of a run that were deleted.
int g_DeletedCurves = 0;

class CountedCurve : public RunTestMark {
public:
    ~CountedCurve() override { ++g_DeletedCurves; }
};

class RunContextTest : public RunDrawingTest {
protected:
    void SetUp() override
    {
        RunDrawingTest::SetUp();
        // The preselection is cleared before the live sets are counted, so that the baseline does
        // not include a selection left from earlier.
        acedSSSetFirst(nullptr, nullptr);
        m_LiveSetsBefore = PlvLiveSelectionSets();
    }
    void TearDown() override
    {
        acedSSSetFirst(nullptr, nullptr);
        RunDrawingTest::TearDown();
    }

    std::size_t m_LiveSetsBefore = 0;
};

// The class names each run must start with. They are compared as a deque, so their order counts
// too.
const std::deque<std::wstring> kExplodeClasses = {
    L"AeccDbLotLine", L"AeccDbFeatureLine", L"AeccDbAlignment",  L"AeccDbSurfaceTin",
    L"AcmPartList",   L"AmgStdPart",        L"AcDbZombieEntity",
};

TEST_F(RunContextTest, ARunHoldsItsTemporaryBlockAndLeavesNoneBehind)
{
    // The user's block has the name the run wants for its own. The run must get a separate record,
    // and afterwards g_TemporaryBlockName must lead to the user's block again.
    const AcDbObjectId userBlock = AddBlock(L"mrv_tmp_btr_1");
    AcDbObjectId runBlock;
    {
        CDivData run;
        runBlock = g_TemporaryBlockId;
        ASSERT_FALSE(runBlock.isNull());
        EXPECT_NE(userBlock, runBlock);
        // The run's block is given content, so the cleanup is tested on a block that is not empty.
        AppendEntity(runBlock, new RunTestMark());
    }
    EXPECT_TRUE(IsErasedObject(runBlock));
    EXPECT_FALSE(IsErasedObject(userBlock));
    EXPECT_EQ(userBlock, FindSymbolRecord(Database(), g_TemporaryBlockName));
}

TEST_F(RunContextTest, LockedLayersAreUnlockedForTheRunAndLockedAgainAfterIt)
{
    const AcDbObjectId locked = AddLayer(L"Locked", LayerState{false, false, true, false});
    const AcDbObjectId open = AddLayer(L"Open");
    {
        CDivData run;
        // Just the layer found locked is recorded. If the open layer were listed too, the end of
        // the run would lock a layer the user had left open.
        EXPECT_EQ(std::deque<AcDbObjectId>{locked}, run.m_LockedLayers);
        EXPECT_FALSE(ReadLayerState(locked).locked);
    }
    EXPECT_TRUE(ReadLayerState(locked).locked);
    EXPECT_FALSE(ReadLayerState(open).locked);
}

TEST_F(RunContextTest, AnExceptionInsideTheRunStillCleansUpTheDrawing)
{
    const AcDbObjectId locked = AddLayer(L"Locked", LayerState{false, false, true, false});
    AcDbObjectId runBlock;
    try {
        // Unwinding destroys the unique_ptr before the handler is entered, so the cleanup in the
        // destructor has already happened when the checks below run.
        std::unique_ptr<CDivData> run(new CDivData());
        runBlock = g_TemporaryBlockId;
        AppendEntity(runBlock, new RunTestMark());
        throw std::runtime_error("fault inside the run");
    } catch (const std::runtime_error&) {}
    EXPECT_TRUE(ReadLayerState(locked).locked);
    EXPECT_TRUE(IsErasedObject(runBlock));
    EXPECT_EQ(nullptr, g_CurrentRun);
}

TEST_F(RunContextTest, EveryRunStartsClearedAndPointsTheGlobalsAtItselfOnlyWhileItLives)
{
    // The flag and the class list are spoiled before each run, and the second pass shows that a
    // run also starts clean after an earlier one has ended.
    for (int run = 0; run < 2; ++run) {
        g_CancelFlag = true;
        g_ExplodeClassNames = {L"Stale"};
        {
            CDivData context;
            EXPECT_EQ(&context, g_CurrentRun);
            EXPECT_FALSE(g_CancelFlag);
            EXPECT_EQ(kExplodeClasses, g_ExplodeClassNames);
            EXPECT_TRUE(ads_name_nil(context.m_PickfirstSet));
            EXPECT_TRUE(ads_name_nil(context.m_WorkingSet));
            EXPECT_EQ(0, context.m_Viewports.length());
            EXPECT_TRUE(context.m_Curves.empty());
            EXPECT_TRUE(context.m_OutputLayerId.isNull());
            EXPECT_EQ(0.0, context.m_Statistics.m_AverageLength);
        }
        EXPECT_EQ(nullptr, g_CurrentRun);
    }
}

TEST_F(RunContextTest, ThePickfirstSelectionIsTakenAndGivenBackWithTheRun)
{
    AppendToModelSpace(new RunTestMark());
    AppendToModelSpace(new RunTestMark());
    ASSERT_EQ(2, PlvSetPickfirstFromText(L"ALL"));
    {
        CDivData run;
        Adesk::Int32 length = 0;
        ASSERT_EQ(RTNORM, acedSSLength(run.m_PickfirstSet, &length));
        EXPECT_EQ(2, length);
    }
    // The count must return to the value taken with nothing preselected, so a selection set kept
    // after the run would show up here.
    EXPECT_EQ(m_LiveSetsBefore, PlvLiveSelectionSets());
}

TEST_F(RunContextTest, CurvesLeftInTheRunAreFreedWithIt)
{
    g_DeletedCurves = 0;
    const AcDbObjectId source = AppendToModelSpace(new RunTestMark());
    {
        CDivData run;
        // Both curves share one source id, and both must be kept, since one object can yield
        // several curves.
        run.m_Curves.insert(CollectedCurveMap::value_type(source, new CountedCurve()));
        run.m_Curves.insert(CollectedCurveMap::value_type(source, new CountedCurve()));
        run.ClearCurves();
        EXPECT_EQ(2, g_DeletedCurves);
        EXPECT_TRUE(run.m_Curves.empty());
        run.m_Curves.insert(CollectedCurveMap::value_type(source, new CountedCurve()));
    }
    // ClearCurves deleted two, and the destructor deletes the one added after it, giving 3. A
    // curve freed twice or forgotten would change the total.
    EXPECT_EQ(3, g_DeletedCurves);
}

TEST_F(RunContextTest, CurvesOfOneSourceKeepTheirOrderOfInsertion)
{
    const AcDbObjectId first = AppendToModelSpace(new RunTestMark());
    const AcDbObjectId second = AppendToModelSpace(new RunTestMark());
    CDivData run;
    AcDbEntity* a = new RunTestMark();
    AcDbEntity* b = new RunTestMark();
    AcDbEntity* c = new RunTestMark();
    run.m_Curves.insert(CollectedCurveMap::value_type(second, a));
    run.m_Curves.insert(CollectedCurveMap::value_type(first, b));
    run.m_Curves.insert(CollectedCurveMap::value_type(second, c));
    // Repeats a pair that is already present, and it must not appear twice. The expected order b,
    // a, c comes from sorting by source id, first before second, and then by insertion, a before
    // c.
    run.m_Curves.insert(CollectedCurveMap::value_type(first, b));
    std::vector<AcDbEntity*> order;
    for (const CollectedCurveMap::left_value_type& pair : run.m_Curves.left)
        order.push_back(pair.second);
    EXPECT_EQ((std::vector<AcDbEntity*>{b, a, c}), order);
}

TEST_F(RunContextTest, AWorkerThreadStillRunningIsStoppedBeforeTheMembersGo)
{
    // Declared outside the run's scope because the worker writes to it through a reference while
    // the run is being destroyed.
    bool sawCancel = false;
    {
        CDivData run;
        run.m_CollectThread = boost::thread([&sawCancel] {
            // The loop ends only when the cancel flag is raised, so the destructor has to set the
            // flag before it waits for the thread. Waiting first would hang here.
            while (!g_CancelFlag)
                boost::this_thread::yield();
            sawCancel = true;
        });
    }
    EXPECT_TRUE(sawCancel);
}

}  // namespace
