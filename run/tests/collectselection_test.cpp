/*
 * Runs CollectSelectionThread on one preselected object, with a lambda installed as the collecting
 * work, and checks what that lambda is offered and what the run holds afterwards. The selection
 * has to exist before CDivData is built, because the run takes it over on construction.
 */
#include "run/tests/rundrawing.h"

#include "run/divdata.h"
#include "run/progressworkers.h"
#include "run/runflags.h"

#include "editor/selection.h"

#include <memory>

namespace {

class CollectSelectionTest : public RunDrawingTest {
protected:
    void TearDown() override
    {
        // The installed lambda refers to locals of the test body, so it must not stay installed
        // once the test is over.
        SetCollectCurvesWork(nullptr);
        acedSSSetFirst(nullptr, nullptr);
        RunDrawingTest::TearDown();
    }
};

TEST_F(CollectSelectionTest, PickfirstObjectsAreCollectedAndTheRunStateFollowsTheCurves)
{
    struct Case {
        const char* name;
        bool collectsACurve;
        int runState;
    } cases[] = {{"a curve collected", true, 1}, {"nothing usable", false, 0}};
    for (const Case& c : cases) {
        const AcDbObjectId mark = AppendToModelSpace(new RunTestMark());
        ASSERT_EQ(1, PlvSetPickfirstFromText(L"L"));
        std::unique_ptr<CDivData> run(new CDivData());
        // Stays -1 if the work is never called, which the check for 1 below then catches.
        Adesk::Int32 offered = -1;
        SetCollectCurvesWork([&](CDivData*, const ads_name selection, CollectedCurveMap& curves) {
            acedSSLength(selection, &offered);
            if (c.collectsACurve)
                curves.insert(CollectedCurveMap::value_type(mark, new RunTestMark()));
            return 100;
        });
        // Neither case expects 7, so a 1 or 0 afterwards must have been written during the call.
        g_RunState = 7;
        CollectSelectionThread(run.get());
        EXPECT_EQ(offered, 1) << c.name;
        EXPECT_EQ(g_RunState, c.runState) << c.name;
        EXPECT_TRUE(ads_name_nil(run->m_PickfirstSet)) << c.name;
        EXPECT_TRUE(ads_name_nil(run->m_WorkingSet)) << c.name << ": the set is freed";
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenObject(entity, mark, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(run->m_OwnerBlockId, entity->blockId()) << c.name;
        entity->close();
        run.reset();
        acedSSSetFirst(nullptr, nullptr);
    }
}

}  // namespace
