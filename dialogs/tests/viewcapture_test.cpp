// The view the results dialog keeps: captured from the view variables, applied again after the
// user zoomed and panned elsewhere.
#include "dialogs/viewcapture.h"
#include "dialogs/tests/resultstest.h"

#include "editor/sysvars.h"
#include "editor/views.h"

namespace {

// A variable that cannot be read is reported as a failure without stopping the test, and the text
// comes back as it stands.
std::wstring Var(const wchar_t* name)
{
    std::wstring text;
    EXPECT_TRUE(PlvSysVarAsText(name, text)) << name;
    return text;
}

class ViewCaptureTest : public ResultsDrawingTest {};

TEST_F(ViewCaptureTest, ARestoredViewShowsWhatWasShownWhenItWasCaptured)
{
    PlvZoomWindow(AcGePoint3d(0, 0, 0), AcGePoint3d(16, 5, 0));
    const std::wstring centre = Var(L"VIEWCTR"), height = Var(L"VIEWSIZE");
    AcDbViewTableRecord view;
    CaptureCurrentView(view);
    EXPECT_DOUBLE_EQ(1.0, view.width()) << "the height decides the zoom";

    PlvZoomWindow(AcGePoint3d(30, 0, 0), AcGePoint3d(42, 40, 0));
    // The second window differs from the first in centre and height. If either variable had stayed
    // the same, finding it again after RestoreView would prove nothing, so the test stops here.
    ASSERT_NE(centre, Var(L"VIEWCTR"));
    ASSERT_NE(height, Var(L"VIEWSIZE"));
    RestoreView(view);
    EXPECT_EQ(centre, Var(L"VIEWCTR"));
    EXPECT_EQ(height, Var(L"VIEWSIZE"));
    EXPECT_EQ(L"0,0,1", Var(L"VIEWDIR"));
}

// With 1200 areas the view is applied again at the 500th and the 1000th. The last 200 do not fill
// another round, and Finish adds the third change.
TEST_F(ViewCaptureTest, ALongOperationRefreshesTheViewEveryFiveHundredAreasAndAtItsEnd)
{
    AcDbViewTableRecord view;
    CaptureCurrentView(view);
    const unsigned before = PlvViewChangeCount();
    ViewRefreshCounter refresh(view);
    for (int area = 0; area < 1200; ++area)
        refresh.Step();
    EXPECT_EQ(before + 2, PlvViewChangeCount());
    refresh.Finish();
    EXPECT_EQ(before + 3, PlvViewChangeCount());
}

}  // namespace
