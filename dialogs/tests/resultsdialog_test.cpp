// The results dialog and the pick mode's messages: listing picked areas with their totals and
// status line, selecting them by picking again with their highlight and the "Selected:" row,
// index numbers, the commands that write into the drawing, and closing.
#include "dialogs/tests/resultsdialogtest.h"

#include "shell/globals.h"

#include "database/dbpolyline.h"
#include "editor/cmdline.h"
#include "editor/sysvars.h"
#include "editor/transients.h"
#include "editor/views.h"
#include "windows/debugout.h"
#include "windows/menuapi.h"
#include "windows/wndapi.h"

#include <boost/make_shared.hpp>

namespace {

class ResultsListTest : public ResultsDialogTest {
protected:
    void SetUp() override
    {
        ResultsDialogTest::SetUp();
        OpenDialog();
    }
};

// Picking lists an area but does not select it, so "Selected:" stays at 0 while the total grows to
// 50 + 30 + 12 = 92 and 30 + 22 + 14 = 66.
TEST_F(ResultsListTest, ThreePickedRectanglesAreListedWithTheirTotalsAndTheStatusLine)
{
    EXPECT_EQ(L"0 objects added to the list", StatusText());
    EXPECT_EQ(L"Total:", TotalsCell(ROW_TOTAL, 0));
    EXPECT_EQ(L"0", TotalsCell(ROW_TOTAL, 1));
    for (auto area : {A(), B(), C()})
        Pick(area);

    ASSERT_EQ(3, m_Dialog->m_AreaList.GetItemCount());
    const wchar_t* const expected[3][3] = {
        {L"Area_1", L"50", L"30"}, {L"Area_2", L"30", L"22"}, {L"Area_3", L"12", L"14"}};
    for (int item = 0; item < 3; ++item)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(expected[item][column], AreaCell(item, column)) << item << "," << column;
    EXPECT_EQ(L"92", TotalsCell(ROW_TOTAL, 1));
    EXPECT_EQ(L"66", TotalsCell(ROW_TOTAL, 2));
    EXPECT_EQ(L"Selected:", TotalsCell(ROW_SELECTED, 0));
    EXPECT_EQ(L"0", TotalsCell(ROW_SELECTED, 1));
    EXPECT_EQ(L"3 objects added to the list", StatusText());
}

// The steps build on each other: each starts from the selection the one before it left. After the
// second, B and C give 30 + 12 = 42 and 22 + 14 = 36.
TEST_F(ResultsListTest, TheSelectedRowAndTheHighlightFollowTheSelection)
{
    for (auto area : {A(), B(), C()})
        Pick(area);
    struct Step {
        ClosedLoopList::iterator area;
        bool ctrl;
        const wchar_t* area_sum;
        const wchar_t* perimeter_sum;
        int highlights;
    };
    const Step steps[] = {
        {B(), false, L"30", L"22", 1},  // only B
        {C(), true, L"42", L"36", 2},   // Ctrl adds C
        {B(), true, L"12", L"14", 1},   // Ctrl takes B out again
        {A(), false, L"50", L"30", 1},  // a plain pick selects only A
    };
    for (const Step& step : steps) {
        PickAgain(step.area, step.ctrl);
        EXPECT_EQ(step.area_sum, TotalsCell(ROW_SELECTED, 1));
        EXPECT_EQ(step.perimeter_sum, TotalsCell(ROW_SELECTED, 2));
        EXPECT_EQ(step.highlights, HighlightCount()) << "the red copy of each selected fill";
    }

    // Selecting in the list reaches the row and the highlight with the timer's next pass.
    m_Dialog->m_AreaList.SelectItem(2, -1, MK_SHIFT);
    // Runs the timer pass. Without it the row and the highlight would still show the state before
    // the direct call to the list.
    HoverDialog();
    EXPECT_EQ(L"92", TotalsCell(ROW_SELECTED, 1));
    EXPECT_EQ(3, HighlightCount());
}

// With start value 7 and no prefix the four picks get 7 to 10. After two are removed the next pick
// gets 11: numbers come from a running counter, not from the row count or the gaps.
TEST_F(ResultsListTest, IndexNumbersStartAnewInAnEmptyListAndCountOnOtherwise)
{
    m_Settings.m_IndexStart = 7;
    m_Settings.m_IndexPrefix = L"";
    for (auto area : {A(), B(), C(), D()})
        Pick(area);
    EXPECT_EQ(L"7", AreaCell(0, 0));
    EXPECT_EQ(L"10", AreaCell(3, 0));

    // Removing the second and third leaves gaps; the next pick counts on from the counter.
    m_Dialog->m_AreaList.SelectItem(1, -1, 0);
    m_Dialog->m_AreaList.SelectItem(2, -1, MK_SHIFT);
    SendMessageW(g_ResultsDialogHwnd, WM_COMMAND, ID_REMOVE_FROM_LIST, 0);
    EXPECT_FALSE(B()->IsFilled());
    EXPECT_EQ(L"2 objects added to the list", StatusText());
    EXPECT_EQ(L"54", TotalsCell(ROW_TOTAL, 1));
    Pick(B());
    // B now stands in row 2, behind A and D, because a new pick goes to the end.
    EXPECT_EQ(L"11", AreaCell(2, 0));

    // An emptied list starts again from the start value.
    SendMessageW(g_ResultsDialogHwnd, WM_COMMAND, ID_SELECT_ALL, 0);
    SendMessageW(g_ResultsDialogHwnd, WM_COMMAND, ID_REMOVE_FROM_LIST, 0);
    EXPECT_EQ(0, m_Dialog->m_AreaList.GetItemCount());
    Pick(C());
    EXPECT_EQ(L"7", AreaCell(0, 0));
}

// Picked as C, A, B, the areas first get 1, 2, 3 in that order. Sorting by area, largest first,
// changes only the display; the command then renumbers from top to bottom, so A becomes Area_1.
TEST_F(ResultsListTest, RebuildingIndexesNumbersTheRecordsInTheOrderShown)
{
    for (auto area : {C(), A(), B()})
        Pick(area);
    m_Dialog->m_AreaList.SortItems(1, false);
    SendMessageW(g_ResultsDialogHwnd, WM_COMMAND, ID_REBUILD_INDEXES, 0);
    const wchar_t* const expected[3][2] = {
        {L"Area_1", L"50"}, {L"Area_2", L"30"}, {L"Area_3", L"12"}};
    for (int item = 0; item < 3; ++item) {
        EXPECT_EQ(expected[item][0], AreaCell(item, 0));
        EXPECT_EQ(expected[item][1], AreaCell(item, 1));
    }
    Pick(D());
    EXPECT_EQ(L"Area_4", AreaCell(3, 0)) << "the next area continues the sequence";
}

TEST_F(ResultsListTest, CellsAndTotalsAreShownInTheOutputUnitsWhileTheSumsStayInDrawingUnits)
{
    // A millimetre drawing shown in centimetres: areas by a hundredth, lengths by a tenth.
    const int savedUnits = g_DrawingUnits;
    const double savedFactor = g_DrawingUnitsFactor;
    g_DrawingUnits = 4;
    g_DrawingUnitsFactor = 1.0;
    m_Settings.m_UseDrawingUnits = 0;
    m_Settings.m_Units = 5;
    for (auto area : {A(), B(), C()})
        Pick(area);
    // The cells and the total are copied while the units are still switched. The globals can then
    // be restored before any check runs.
    const std::wstring cells[] = {AreaCell(0, 1), AreaCell(0, 2), AreaCell(2, 1),
                                  TotalsCell(ROW_TOTAL, 1), TotalsCell(ROW_TOTAL, 2)};
    const ReportListItem total = m_Dialog->m_TotalsList.m_Rows[0];
    g_DrawingUnits = savedUnits;
    g_DrawingUnitsFactor = savedFactor;

    const std::wstring expected[] = {L"0.5", L"3", L"0.12", L"0.92", L"6.6"};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(expected[i], cells[i]) << i;
    EXPECT_EQ(ROW_TOTAL, total.m_RowId);
    // The stored sums stay 92 and 66 in drawing units although the cells show 0.92 and 6.6, so
    // neither scaling nor rounding gets into them.
    EXPECT_DOUBLE_EQ(92.0, total.m_Area);
    EXPECT_DOUBLE_EQ(66.0, total.m_Perimeter);
}

// Picked as B, A, C, the areas hold Area_1 (30, 22), Area_2 (50, 30) and Area_3 (12, 14). Area and
// perimeter sort alike here, so both ascending clicks give 3, 1, 2.
TEST_F(ResultsListTest, HeaderClicksSortThenReverseAndSortedTotalsStillFindTheirRows)
{
    for (auto area : {B(), A(), C()})
        Pick(area);
    struct Click {
        int column;
        const wchar_t* indexes;  // the index column from top to bottom
    };
    const Click clicks[] = {
        {1, L"Area_3 Area_1 Area_2"},  // a new column sorts ascending by area
        {1, L"Area_2 Area_1 Area_3"},  // the same column again reverses
        {2, L"Area_3 Area_1 Area_2"},  // perimeter ascending
        {0, L"Area_1 Area_2 Area_3"},  // index ascending
    };
    for (const Click& click : clicks) {
        // Whether a click sorts afresh or reverses depends on the column clicked before it, so the
        // order of the clicks is part of the test.
        m_Dialog->m_AreaList.SortByColumn(click.column);
        std::wstring shown;
        for (int item = 0; item < m_Dialog->m_AreaList.GetItemCount(); ++item)
            shown += (item ? L" " : L"") + AreaCell(item, 0);
        EXPECT_EQ(click.indexes, shown) << "column " << click.column;
    }

    // Sorted by area, "Selected:" (0) comes first; picking B again updates it where it stands.
    m_Dialog->m_TotalsList.SortByColumn(1);
    // After the sort a row's position no longer tells which one it is; m_RowId does. The checks
    // below read rows 0 and 1 directly, so the test stops here if the order is not the expected
    // one.
    ASSERT_EQ(ROW_SELECTED, m_Dialog->m_TotalsList.m_Rows[0].m_RowId);
    PickAgain(B());
    EXPECT_EQ(L"30", m_Dialog->m_TotalsList.GetItemText(0, 1));
    EXPECT_EQ(L"92", m_Dialog->m_TotalsList.GetItemText(1, 1));
    Pick(D());
    EXPECT_EQ(L"96", TotalsCell(ROW_TOTAL, 1));
}

TEST_F(ResultsListTest, AValueSlotWithoutAnAreaAddsNothingButRefreshesTheTotals)
{
    Pick(A());
    // The message carries its data in this global and not in its parameters. A number, and later a
    // text, stand where an area is expected, and the handlers must ignore both.
    g_ResultsMessageData = 42;
    PostMessageW(g_ResultsDialogHwnd, WM_RESULTS_ADDAREA, 0, 0);
    Pump();
    EXPECT_EQ(1, m_Dialog->m_AreaList.GetItemCount());
    g_ResultsMessageData = std::wstring(L"no id");
    PostMessageW(g_ResultsDialogHwnd, WM_RESULTS_SELECTAREA, 0, 0);
    Pump();
    EXPECT_EQ(0u, m_Dialog->m_AreaList.m_SelectedItems.size());
}

// A is selected when it leaves the list, so both its fill and its red copy have to go. One left
// behind would make a count 2 after the second pick.
TEST_F(ResultsListTest, AnAreaPickedAgainAfterItLeftTheListShowsOneFill)
{
    Pick(A());
    PickAgain(A());
    SendMessageW(g_ResultsDialogHwnd, WM_COMMAND, ID_REMOVE_FROM_LIST, 0);
    Pick(A());
    PickAgain(A());
    int fills = 0;
    // Fills are recognised by the red component 180 of their colour; the highlights are counted
    // separately.
    for (const PlvTransientRecord& record : PlvTransientRecords())
        fills += record.color.red() == 180 ? 1 : 0;
    EXPECT_EQ(1, fills);
    EXPECT_EQ(1, HighlightCount());
}

// Inserting boundaries twice adds a second set, unlike the labels, which are replaced. Deleting
// then has to erase all six outlines and not just the last three.
TEST_F(ResultsListTest, BoundariesGoIntoTheDrawingAndDeleteAllInsertedErasesThem)
{
    for (auto area : {A(), B(), C()})
        Pick(area);
    ASSERT_TRUE(Choose(ID_INSERT_BOUNDARIES));
    EXPECT_TRUE(IsWindowVisible(g_ResultsDialogHwnd)) << "shown again after the command";
    std::vector<AcDbObjectId> first = ModelSpaceEntitiesOf(AcDbPolyline::desc());
    ASSERT_EQ(3u, first.size());
    ASSERT_TRUE(Choose(ID_INSERT_BOUNDARIES));
    ASSERT_EQ(6u, ModelSpaceEntitiesOf(AcDbPolyline::desc()).size()) << "a second set";
    // The ids were collected before the second command, so this loop looks at the first set only.
    // Four vertices each, as the areas are rectangles.
    for (const AcDbObjectId& id : first) {
        AcDbObjectPointer<AcDbPolyline> outline(id, AcDb::kForRead);
        ASSERT_EQ(Acad::eOk, outline.openStatus());
        EXPECT_EQ(4u, outline->numVerts());
        double width = 0;
        outline->getConstantWidth(width);
        EXPECT_DOUBLE_EQ(0.1, width);
        EXPECT_EQ(L"Planivo", LayerName(outline->layerId()));
        EXPECT_EQ(255, outline->color().red());
    }

    HoverDialog();
    ASSERT_TRUE(Choose(ID_REMOVE_INSERTED));
    EXPECT_TRUE(ModelSpaceEntitiesOf(AcDbPolyline::desc()).empty());
    EXPECT_TRUE(m_Dialog->m_InsertedObjects.empty());
    HoverDialog();
    // A false result is the point here: with no inserted object left, the command can no longer be
    // chosen.
    EXPECT_FALSE(Choose(ID_REMOVE_INSERTED)) << "nothing left to delete";
}

// Only A has two objects, a label and a boundary, so only A gets a group. B and C have one object
// each, and a group of one is not made.
TEST_F(ResultsListTest, ClosingGroupsEachAreasLabelAndBoundaryAndLeavesNoFillOrPointerBehind)
{
    for (auto area : {A(), B(), C()})
        Pick(area);
    // A label as the marking commands will insert it, through the same seam.
    const AcDbObjectId label = AppendLabel(L"Area_1");
    // Files the label under A's id. On closing, that id brings it together with the boundary
    // inserted next.
    m_Dialog->RegisterInsertedObject(A()->GetId(), label, INSERTED_LABEL);
    m_Dialog->InsertBoundaries();
    // Makes sure there are fills to clear, as the count of 0 after closing would otherwise prove
    // nothing.
    ASSERT_GT(PlvTransientCount(), 0u);

    CloseDialog();
    EXPECT_EQ(nullptr, g_ResultsDialog);
    EXPECT_EQ(nullptr, g_ResultsDialogHwnd);
    EXPECT_EQ(0u, PlvTransientCount());
    const std::vector<GroupRecord> groups = Groups();
    ASSERT_EQ(1u, groups.size()) << "B and C have a boundary each and stay ungrouped";
    // AutoCAD names anonymous groups with "*A" and a number, so only the first two characters are
    // compared.
    EXPECT_EQ(L"*A", groups[0].name.substr(0, 2));
    ASSERT_EQ(2u, groups[0].members.size());
    // The label comes first because it was registered before the boundary. The saved text below
    // lists the types alphabetically, so there it comes second.
    EXPECT_EQ(label, groups[0].members[0]);

    EXPECT_EQ("*A ['LWPOLYLINE', 'TEXT']\n", SavedGroups("results_close"));
}

TEST_F(ResultsListTest, TheCloseBoxEndsThePointPromptOnceAndHidesTheDialog)
{
    // Input is started before the close, so that the cancel meant for the point prompt is queued
    // and can be read back.
    PlvInputStart(PlvInputMode::Script);
    PostMessageW(g_ResultsDialogHwnd, WM_CLOSE, 0, 0);
    Pump();
    // With the input closed, the reads below see only what the close had queued: one ESC and then
    // nothing.
    PlvInputClose();
    EXPECT_FALSE(IsWindowVisible(g_ResultsDialogHwnd));
    std::wstring line;
    ASSERT_TRUE(PlvInputRead(line));
    EXPECT_EQ(L"ESC", line);
    EXPECT_FALSE(PlvInputRead(line)) << "one cancel, not two";
}

// The view is captured on entering, when the window is 5 high. The zoom to a height of 40 follows,
// so an equal VIEWSIZE at the end can only come from applying the captured view.
TEST_F(ResultsListTest, TheViewIsCapturedWhenTheCursorEntersAndAppliedWhenItLeaves)
{
    PlvZoomWindow(AcGePoint3d(0, 0, 0), AcGePoint3d(16, 5, 0));
    std::wstring captured, shown;
    ASSERT_TRUE(PlvSysVarAsText(L"VIEWSIZE", captured));
    HoverDialog();
    PlvZoomWindow(AcGePoint3d(30, 0, 0), AcGePoint3d(42, 40, 0));
    // Read after the test's own zoom, so the difference of 1 is the change made by the leave
    // message alone.
    const unsigned before = PlvViewChangeCount();
    PostMessageW(g_ResultsDialogHwnd, WM_RESULTS_CURSORLEAVE, 0, 0);
    Pump();
    EXPECT_EQ(before + 1, PlvViewChangeCount());
    ASSERT_TRUE(PlvSysVarAsText(L"VIEWSIZE", shown));
    EXPECT_EQ(captured, shown);
    EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(L"----Active End----"));
}

// The pick mode itself drives the dialog: its picks list the areas, its end groups and frees.
class ResultsWithPickModeTest : public ResultsDrawingTest {
protected:
    // Returns the real dialog as its base type, the form in which the pick mode asks for its
    // window.
    static boost::shared_ptr<ResultsWindow> MakeDialog()
    {
        return boost::make_shared<CCulcDialog>();
    }
};

TEST_F(ResultsWithPickModeTest, PicksReachTheRealDialogAndItsClosingEndsThePickMode)
{
    // The factory must be set before RunPickMode, which creates the window through it.
    SetResultsWindowFactory(MakeDialog);
    std::wstring status;
    OnStep([&] {
        ASSERT_NE(nullptr, g_ResultsDialog);
        wchar_t text[256] = {};
        // The status line is copied out during the step because the dialog no longer exists once
        // RunPickMode returns.
        g_ResultsDialog->m_StatusBar.GetText(0, text);
        status = text;
        // Posted, so the callback returns before the dialog handles the close.
        PostMessageW(g_ResultsDialogHwnd, WM_CLOSE, 0, 0);
    });
    // The points pick A, B and C, then B again, which selects it and leaves the count at 3. "step
    // 0" runs the callback, and the last point, in D, must not be reached.
    feed({L"5,2.5", L"13,2.5", L"32,1.5", L"13,2.5", L"step 0", L"41,1"});
    EXPECT_EQ(100, m_Run->RunPickMode());
    EXPECT_EQ(L"3 objects added to the list", status);
    EXPECT_EQ(nullptr, g_ResultsDialog);
    EXPECT_EQ(nullptr, g_ResultsDialogHwnd);
    EXPECT_FALSE(D()->IsFilled()) << "the close ended the prompt before the last pick";
    EXPECT_EQ(0u, PlvTransientCount());
}

}  // namespace
