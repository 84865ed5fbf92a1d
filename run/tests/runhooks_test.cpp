/*
 * Checks that a command can work a run through the table of hooks alone. RegisterRunHooks fills in
 * the entries for creating, using and destroying a run, and the tests then call them through
 * GetRunHooks in that order. The hooks, the pickfirst selection and the current run are global, so
 * the fixture clears the first two after each test.
 */
#include "run/tests/rundrawing.h"

#include "run/divdata.h"
#include "run/runhooksregistration.h"
#include "run/tempblock.h"
#include "shell/runhooks.h"

#include "editor/selection.h"

namespace {

// Serves by its address, which the test looks for in the table after registration.
int FakeProgressDialog(int, HWND)
{
    return 333;
}

class RunHooksTest : public RunDrawingTest {
protected:
    void TearDown() override
    {
        // The pickfirst set refers to entities of this drawing, so it is cleared while the drawing
        // is still open.
        acedSSSetFirst(nullptr, nullptr);
        SetRunHooks(RunHooks());
        RunDrawingTest::TearDown();
    }
};

TEST_F(RunHooksTest, TheCommandFrameReachesTheRunContextThroughTheHooks)
{
    RunHooks others;
    others.RunProgressDialog = FakeProgressDialog;
    SetRunHooks(others);
    RegisterRunHooks();
    const RunHooks& hooks = GetRunHooks();
    EXPECT_EQ(&FakeProgressDialog, hooks.RunProgressDialog) << "entries of others are kept";
    ASSERT_NE(nullptr, hooks.CreateRun);
    ASSERT_NE(nullptr, hooks.DestroyRun);
    ASSERT_NE(nullptr, hooks.PickfirstLength);
    ASSERT_NE(nullptr, hooks.SelectObjects);
    ASSERT_NE(nullptr, hooks.RunPickingSession);

    AppendToModelSpace(new RunTestMark());
    const AcDbObjectId locked = AddLayer(L"Locked", LayerState{false, false, true, false});
    ASSERT_EQ(1, PlvSetPickfirstFromText(L"ALL"));
    CDivData* run = hooks.CreateRun();
    ASSERT_NE(nullptr, run);
    EXPECT_EQ(run, g_CurrentRun);
    EXPECT_EQ(1, hooks.PickfirstLength(run));
    hooks.RunPickingSession(run);
    // The id is copied before the run is destroyed, so the check below does not depend on what the
    // global holds by then.
    const AcDbObjectId block = g_TemporaryBlockId;
    hooks.DestroyRun(run);
    EXPECT_TRUE(IsErasedObject(block));
    // The layer was locked before the run, so it must be locked again, or still, once the run has
    // ended.
    EXPECT_TRUE(ReadLayerState(locked).locked);
    EXPECT_EQ(nullptr, g_CurrentRun);
}

TEST_F(RunHooksTest, WithoutAPickfirstSelectionTheCountIsZero)
{
    RegisterRunHooks();
    const RunHooks& hooks = GetRunHooks();
    CDivData* run = hooks.CreateRun();
    EXPECT_EQ(0, hooks.PickfirstLength(run));
    // A null run is allowed and counts as no selection.
    EXPECT_EQ(0, hooks.PickfirstLength(nullptr));
    hooks.DestroyRun(run);
}

}  // namespace
