/*
 * Drives the list with simulated mouse and key input and checks what a press, a move and a release
 * each do to its header, cells, selection, title tip and band. A test fills the list, acts in
 * client pixels with Press, MoveTo, Release or Click, then reads the list's own members and the
 * notices its parent got. Between a press and its release the list keeps the pressed column or a
 * running resize or band, so the order of the calls is part of what is tested. A test that holds a
 * key down also lets it go.
 */
#include "listfixture.h"

#include "windows/wndinput.h"

namespace listtest {
namespace {

// Three columns of 120, 100 and 100 pixels over rooms, driven by the stand-in's mouse.
class MouseTest : public ListTest {
protected:
    // The widths add up to 320, which the resize test counts on for its total.
    void MakeRooms(int rows = 10)
    {
        MakeList({Column(L"Name", 120), Column(L"Area", 100), Column(L"Perimeter", 100)},
                 RoomRows(rows));
    }
    // Right edge of a column in client pixels, read afresh at each call. It moves when the column
    // is resized, so a test that drags keeps its first x in a variable.
    int DividerX(int column)
    {
        RECT r;
        m_List.GetColumnRect(column, r);
        return r.right;
    }
    // Copies the selection into a vector so that it compares with a plain list; the expected rows
    // are written in ascending order.
    std::vector<int> Selected() const
    {
        return std::vector<int>(m_List.m_SelectedItems.begin(), m_List.m_SelectedItems.end());
    }
};

// ---- the header ----

TEST_F(MouseTest, AHeaderClickSortsAndASecondOneReverses)
{
    MakeRooms();
    POINT header = HeaderCentre(1);
    Press(header.x, header.y);
    EXPECT_EQ(m_List.m_PressedColumn, 1) << "drawn pressed while the button is down";
    EXPECT_TRUE(m_List.sorts.empty()) << "the release sorts, not the press";
    // Released far away, without a move in between: the sort follows the press.
    Release(header.x, 400);
    EXPECT_EQ(m_List.sorts, std::vector<std::wstring>{L"sort 1"});
    EXPECT_EQ(m_List.m_PressedColumn, -1);
    // The capture must be given up with the release, or the list would go on getting mouse moves
    // that belong to other windows.
    EXPECT_NE(GetCapture(), m_List.m_hWnd);
    Click(header.x, header.y);
    // The log holds one entry per order from the list: a new column with its number, the same
    // column again as a reverse.
    EXPECT_EQ(m_List.sorts, (std::vector<std::wstring>{L"sort 1", L"reverse"}));
    EXPECT_TRUE(NoticesOf(LCN_LEFTCLICK).size() == 2u) << "every release tells the parent";
    EXPECT_EQ(NoticesOf(LCN_LEFTCLICK).back().item, -1) << "on the header: no item";
}

TEST_F(MouseTest, ADividerPressedAndReleasedChangesNothing)
{
    MakeRooms();
    // One pixel left of the edge still belongs to the divider, which reaches 5 pixels to that
    // side.
    Click(DividerX(0) - 1, 5);
    EXPECT_EQ(m_List.GetColumnWidth(0), 120);
    EXPECT_TRUE(m_List.sorts.empty());
    EXPECT_FALSE(m_List.m_ResizingColumn);
}

TEST_F(MouseTest, DraggingADividerResizesItsColumnWithTheDividerCursor)
{
    MakeRooms();
    // Two pixels right of the edge is still the divider of column 0. The drag is counted from this
    // x and not from the edge, so these 2 pixels never enter the width.
    int x = DividerX(0) + 2;
    MoveTo(x, 5);
    EXPECT_EQ(GetCursor(), m_List.m_DividerCursor) << "over the divider";
    Press(x, 5);
    EXPECT_TRUE(m_List.m_ResizingColumn);
    MoveTo(x + 30, 5);
    EXPECT_EQ(m_List.GetColumnWidth(0), 150);
    // Only the first column grew: 320 + 30.
    EXPECT_EQ(m_List.m_TotalWidth, 350);
    // 120 - 200 would be -80, which is held at 0.
    MoveTo(x - 200, 5);
    EXPECT_EQ(m_List.GetColumnWidth(0), 0) << "never below zero";
    MoveTo(x + 10, 5);
    Release(x + 10, 5);
    // 120 + 10: the width is counted from the press and not from the last width, so having stopped
    // at 0 does not shift the rest of the drag.
    EXPECT_EQ(m_List.GetColumnWidth(0), 130);
    EXPECT_FALSE(m_List.m_ResizingColumn);
    EXPECT_TRUE(m_List.sorts.empty()) << "a resize never sorts";
}

TEST_F(MouseTest, TheDividerOfAFixedColumnIsAPressOnTheColumn)
{
    m_List.columns = {Column(L"Name", 120), Column(L"Area", 100)};
    // The flag is set before MakeList is given the columns, so the list is made with it.
    m_List.columns[0].m_FixedWidth = TRUE;
    MakeList(m_List.columns, RoomRows(5));
    // On a column without a fixed width this point would start a resize. Here it presses column 0,
    // and the release 2 pixels further on sorts by it.
    Press(DividerX(0) - 1, 5);
    EXPECT_FALSE(m_List.m_ResizingColumn);
    MoveTo(DividerX(0) + 1, 5);
    Release(DividerX(0) + 1, 5);
    EXPECT_EQ(m_List.GetColumnWidth(0), 120);
    EXPECT_EQ(m_List.sorts, std::vector<std::wstring>{L"sort 0"});
}

struct FitCase {
    const char* name;
    int moveAfter;  // pixels the mouse moves between the double click and the release
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class DividerDoubleClickTest : public MouseTest, public ::testing::WithParamInterface<FitCase> {};

// The double click's own press starts a resize from the old width; the fit must outlive it.
TEST_P(DividerDoubleClickTest, FitsTheWidestTextPlusTwentyAndKeepsIt)
{
    MakeRooms();
    m_List.rows[6][0] = L"The widest name of all the rooms";
    // Measured with a helper and not written as a number, because the width depends on the font.
    const int widest = TextWidth(m_List.rows[6][0]);
    // Kept from before the fit. The later move and release are counted from this x, although the
    // divider itself has gone to its new place.
    int x = DividerX(0) - 2;
    // Windows reports a double click as press, release, double click message, release. Click gives
    // the first two, and the Release further down gives the last.
    Click(x, 5);
    PlvMouseButton(WM_LBUTTONDBLCLK, ScreenPoint(x, 5));
    Pump();
    EXPECT_EQ(m_List.GetColumnWidth(0), widest + 20);
    MoveTo(x + GetParam().moveAfter, 5);
    Release(x + GetParam().moveAfter, 5);
    // The resize that the double click began goes on from the fitted width: a move of 3 gives
    // widest + 23, one of -2 gives widest + 18, and none leaves widest + 20.
    EXPECT_EQ(m_List.GetColumnWidth(0), widest + 20 + GetParam().moveAfter);
    EXPECT_EQ(NoticesOf(LCN_DOUBLECLICK).size(), 1u);
    EXPECT_TRUE(m_List.sorts.empty());
}

INSTANTIATE_TEST_SUITE_P(Releases, DividerDoubleClickTest,
                         ::testing::Values(FitCase{"WithoutAMove", 0},
                                           FitCase{"AfterAMoveOfThreePixels", 3},
                                           FitCase{"AfterAMoveBackOfTwoPixels", -2}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             return info.param.name;
                         });

TEST_F(MouseTest, ThemedHeaderColumnsAreHotUnderTheMouseUntilItLeaves)
{
    PlvSetThemesAvailable(true);
    MakeRooms();
    POINT header = HeaderCentre(2);
    MoveTo(header.x, header.y);
    EXPECT_EQ(m_List.m_HotHeaderColumn, 2);
    POINT cell = CellCentre(1, 0);
    MoveTo(cell.x, cell.y);
    EXPECT_EQ(m_List.m_HotHeaderColumn, -1);
    EXPECT_EQ(m_List.m_HotItem, 1);
    EXPECT_EQ(m_List.m_HotColumn, 0);
    MoveTo(header.x, header.y);
    EXPECT_EQ(m_List.m_HotItem, 1) << "the header leaves the hot cell alone";
    // PlvMoveCursor takes screen coordinates, where MoveTo takes the list's own.
    PlvMoveCursor(POINT{5, 5});  // off the list
    Pump();
    EXPECT_EQ(m_List.m_HotHeaderColumn, -1);
    EXPECT_EQ(m_List.m_HotItem, -1);
    // Windows ends leave tracking once it has reported the leave, so the flag must fall with it;
    // left set, it would claim a tracking that no longer runs.
    EXPECT_FALSE(m_List.m_MouseTracking);
}

// ---- cells ----

TEST_F(MouseTest, APlainClickOnOneOfSeveralSelectedRowsCollapsesOnTheRelease)
{
    MakeRooms();
    m_List.SelectItem(2, 0, 0);
    // MK_SHIFT extends from row 2, so rows 2, 3 and 4 are selected and the press below lands on
    // one of them.
    m_List.SelectItem(4, 0, MK_SHIFT);
    POINT row3 = CellCentre(3, 1);
    Press(row3.x, row3.y);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4})) << "not yet at the press";
    Release(row3.x, row3.y);
    EXPECT_EQ(Selected(), std::vector<int>{3});
    ASSERT_FALSE(NoticesOf(LCN_LEFTCLICK).empty());
    EXPECT_EQ(NoticesOf(LCN_LEFTCLICK).back().item, 3);
    EXPECT_EQ(NoticesOf(LCN_LEFTCLICK).back().subItem, 1);
}

TEST_F(MouseTest, CtrlTogglesAtThePressAndTheReleaseLeavesTheSelection)
{
    MakeRooms();
    m_List.SelectItem(2, 0, 0);
    m_List.SelectItem(4, 0, MK_SHIFT);
    POINT row3 = CellCentre(3, 0);
    // The key stays down over both the press and the release. The press takes row 3 out of 2 to 4;
    // a second toggle at the release would put it back.
    PlvSetKeyDown(VK_CONTROL, true);
    Click(row3.x, row3.y);
    PlvSetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
}

TEST_F(MouseTest, ShiftClickSelectsARangeFromTheAnchor)
{
    MakeRooms();
    POINT row1 = CellCentre(1, 0), row5 = CellCentre(5, 0);
    // The plain click sets the anchor. The Shift click extends from it but leaves it at row 1, so
    // a further Shift click would count from the same row.
    Click(row1.x, row1.y);
    PlvSetKeyDown(VK_SHIFT, true);
    Click(row5.x, row5.y);
    PlvSetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m_List.m_AnchorItem, 1);
}

struct CellClickCase {
    const char* name;
    int type;
    // Flags of the whole column. ITEM_FLAG_READONLY takes away the notice, not the selection.
    unsigned flags;
    UINT notice;  // the notice the press sends besides the selection, 0 for none
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const CellClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class CellClickTest : public MouseTest, public ::testing::WithParamInterface<CellClickCase> {};

TEST_P(CellClickTest, SelectsTheRowAndTellsTheOwnerWhatTheCellWants)
{
    // The clicked row holds "0" in all cases, the hyperlink ones included, so the notice follows
    // from the column's type and not from the text of the cell.
    MakeList({Column(L"Name", 120), Column(L"Cell", 100, GetParam().type, GetParam().flags)},
             {{L"Hall", L"1"}, {L"Kitchen", L"0"}, {L"Bath", L"https://example.com"}});
    POINT cell = CellCentre(1, 1);
    Click(cell.x, cell.y);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    // Both kinds are counted in each case, so a check cell that also sent a link notice would
    // fail, and so would the reverse.
    size_t modified = NoticesOf(LCN_MODIFIED).size(), links = NoticesOf(LCN_HYPERLINK).size();
    EXPECT_EQ(modified, GetParam().notice == LCN_MODIFIED ? 1u : 0u);
    EXPECT_EQ(links, GetParam().notice == LCN_HYPERLINK ? 1u : 0u);
    if (GetParam().notice) {
        Notice n = NoticesOf(GetParam().notice).back();
        EXPECT_EQ(n.item, 1);
        EXPECT_EQ(n.subItem, 1);
    }
    // Toggling is the owner's work: the list sends LCN_MODIFIED, and the text stays as it was
    // until the owner changes it.
    EXPECT_EQ(m_List.rows[1][1], L"0") << "the list never writes a cell";
}

INSTANTIATE_TEST_SUITE_P(
    Types, CellClickTest,
    ::testing::Values(
        CellClickCase{"CheckCellToggles", ITEM_TYPE_CHECK, 0, LCN_MODIFIED},
        CellClickCase{"ThreeStateCellToggles", ITEM_TYPE_TRISTATE, 0, LCN_MODIFIED},
        CellClickCase{"ReadOnlyCheckCellOnlySelects", ITEM_TYPE_CHECK, ITEM_FLAG_READONLY, 0},
        CellClickCase{"HyperlinkCellFollows", ITEM_TYPE_HYPERLINK, 0, LCN_HYPERLINK},
        CellClickCase{"ReadOnlyHyperlinkOnlySelects", ITEM_TYPE_HYPERLINK, ITEM_FLAG_READONLY, 0},
        CellClickCase{"TextCellOnlySelects", ITEM_TYPE_TEXT, 0, 0}),
    [](const ::testing::TestParamInfo<CellClickCase>& info) { return info.param.name; });

TEST_F(MouseTest, AHyperlinkIsHotWithItsCursorOnlyWhileTheMouseIsOverIt)
{
    MakeList({Column(L"Name", 120), Column(L"Link", 160, ITEM_TYPE_HYPERLINK)},
             {{L"Hall", L"https://example.com"}, {L"Bath", L"mailto:x@example.com"}});
    POINT link = CellCentre(0, 1), name = CellCentre(0, 0);
    MoveTo(link.x, link.y);
    EXPECT_EQ(m_List.m_HotItem, 0);
    EXPECT_EQ(m_List.m_HotColumn, 1);
    EXPECT_EQ(GetCursor(), m_List.m_HyperlinkCursor);
    PlvToolTipState tip{};
    ASSERT_TRUE(PlvGetToolTipState(m_List.m_ToolTip, &tip));
    EXPECT_FALSE(tip.active) << "the tooltip control never shows a text";
    EXPECT_EQ(tip.tools, 0);
    MoveTo(name.x, name.y);
    EXPECT_EQ(m_List.m_HotColumn, 0);
    MoveTo(name.x, 280);  // below the rows
    EXPECT_EQ(m_List.m_HotItem, -1);
    EXPECT_EQ(m_List.m_HotColumn, -1);
}

class TitleTipMouseTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        // 80 pixels are too few for the long text but enough for "Hall", so row 0 has a title tip
        // and row 1 has none.
        MakeList({Column(L"Name", 80), Column(L"Area", 100)},
                 {{L"The living room with the bay window", L"20"}, {L"Hall", L"4"}});
        m_Long = CellCentre(0, 0);
    }
    // Shows the tip of the long text; the tip holds the mouse while it is shown, so the list
    // first hears of a move over a cell that fits, which lets go of the tip's cell.
    void ShowTip()
    {
        POINT hall = CellCentre(1, 0);
        MoveTo(hall.x, hall.y);
        MoveTo(hall.x + 1, hall.y);
        MoveTo(m_Long.x, m_Long.y);
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(m_List.m_TitleTip.IsShown());
    }
    POINT m_Long{};
};

TEST_F(TitleTipMouseTest, GoesWhenTheMouseIsOverTheHeader)
{
    ShowTip();
    POINT header = HeaderCentre(1);
    MoveTo(header.x, header.y);
    EXPECT_FALSE(m_List.m_TitleTip.IsShown());
}

TEST_F(TitleTipMouseTest, GoesWhenTheMouseIsOutsideEveryCell)
{
    ShowTip();
    MoveTo(m_Long.x, 280);
    EXPECT_FALSE(m_List.m_TitleTip.IsShown());
}

TEST_F(TitleTipMouseTest, GoesAtAPressWhichReachesTheCellBeneath)
{
    ShowTip();
    // The shown tip holds the mouse, so this press has two things to do: hide the tip and still
    // arrive at the list as a press on row 0.
    Press(m_Long.x, m_Long.y);
    EXPECT_FALSE(m_List.m_TitleTip.IsShown());
    Release(m_Long.x, m_Long.y);
    EXPECT_EQ(Selected(), std::vector<int>{0}) << "the click went through to the cell";
}

// ---- right clicks ----

TEST_F(MouseTest, RightClicksSelectKeepOrEmptyTheSelection)
{
    MakeRooms(5);
    m_List.SelectItem(1, 0, 0);
    m_List.SelectItem(3, 0, MK_SHIFT);
    POINT row2 = CellCentre(2, 0), row4 = CellCentre(4, 0);
    // Three cases in turn: row 2 is among the selected 1 to 3, row 4 is not, and y 280 lies below
    // all five rows.
    RightClick(row2.x, row2.y);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3})) << "a selected row keeps the selection";
    RightClick(row4.x, row4.y);
    EXPECT_EQ(Selected(), std::vector<int>{4}) << "another row is selected alone";
    RightClick(row4.x, 280);
    EXPECT_TRUE(Selected().empty()) << "below the rows";
    EXPECT_EQ(m_List.m_FocusItem, -1);
    auto rights = NoticesOf(LCN_RIGHTCLICK);
    // One notice for each right click, in the order of the clicks.
    ASSERT_EQ(rights.size(), 3u);
    EXPECT_EQ(rights[0].item, 2);
    EXPECT_EQ(rights[2].item, -1);
    EXPECT_EQ(rights[2].subItem, -1);
}

// ---- band selection ----

TEST_F(MouseTest, ABandStartsPastThreePixelsAndSelectsTheRowsItCovers)
{
    MakeRooms();
    POINT start = CellCentre(1, 0);
    Press(start.x, start.y);
    // Each axis is measured by itself: 3 pixels across and 3 down are 4.2 along the diagonal, yet
    // this is not a band.
    MoveTo(start.x + 3, start.y + 3);
    EXPECT_FALSE(m_List.m_BandSelecting) << "3 pixels is still a click";
    MoveTo(start.x + 4, start.y);
    EXPECT_TRUE(m_List.m_BandSelecting) << "4 pixels starts a band";
    POINT end = CellCentre(4, 1);
    MoveTo(end.x, end.y);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
    // Counted before the release, so the comparison below shows only what the release itself
    // sends.
    size_t clicks = NoticesOf(LCN_LEFTCLICK).size();
    Release(end.x, end.y);
    EXPECT_FALSE(m_List.m_BandSelecting);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4})) << "the band's rows stay selected";
    EXPECT_EQ(NoticesOf(LCN_LEFTCLICK).size(), clicks) << "a band ends without a click";
}

TEST_F(MouseTest, ASingleSelectListNeverBands)
{
    MakeRooms();
    m_List.m_SingleSelect = TRUE;
    POINT start = CellCentre(1, 0), end = CellCentre(4, 0);
    // In a list with multiple selection this drag would band over rows 1 to 4. Here row 1, taken
    // by the press, stays the only one.
    Press(start.x, start.y);
    MoveTo(end.x, end.y);
    EXPECT_FALSE(m_List.m_BandSelecting);
    Release(end.x, end.y);
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(MouseTest, ABandWhoseReleaseIsLostEndsAtTheNextMove)
{
    MakeRooms();
    POINT start = CellCentre(1, 0), end = CellCentre(3, 1);
    Press(start.x, start.y);
    MoveTo(end.x, end.y);
    ASSERT_TRUE(m_List.m_BandSelecting);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    // The button comes up where the list does not hear it.
    PlvSetKeyDown(VK_LBUTTON, false);
    ReleaseCapture();
    // Still taken as part of the band, this move would select rows 1 to 6. The band must therefore
    // end before the position is used.
    POINT further = CellCentre(6, 2);
    MoveTo(further.x, further.y);
    EXPECT_FALSE(m_List.m_BandSelecting);
    EXPECT_FALSE(m_List.m_ButtonDown);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}))
        << "a mouse without its button selects nothing";
}

// ---- the picture of a hand at work ----

struct LookCase {
    const char* name;
    bool themed;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class HandPictureTest : public MouseTest, public ::testing::WithParamInterface<LookCase> {};

// Sorted by area from its header, the area column dragged to the front, and a band being drawn
// over three rows while another header column is hot.
TEST_P(HandPictureTest, SortedReorderedAndBanding)
{
    PlvSetThemesAvailable(GetParam().themed);
    MakeList({Column(L"Index", 70), Column(L"Area, m²", 120, ITEM_TYPE_TEXT, ITEM_FLAG_ALIGN_RIGHT),
              Column(L"Perimeter, m", 140, ITEM_TYPE_TEXT, ITEM_FLAG_ALIGN_RIGHT)},
             RoomRows(12), 360, 260);
    std::reverse(m_List.rows.begin(), m_List.rows.end());
    POINT area = HeaderCentre(1);
    Click(area.x, area.y);
    ASSERT_EQ(m_List.sorts, std::vector<std::wstring>{L"sort 1"});
    // Screen points, as PlvMoveCursor needs them. The area column runs from 70 to 190, so the drag
    // starts near 130, goes to 110 first and ends at 20, over the left half of the 70-pixel first
    // column.
    POINT from = ScreenPoint(area.x, area.y), to = ScreenPoint(20, area.y);
    Play({[from] {
              PlvMoveCursor(from);
              PlvMouseButton(WM_LBUTTONDOWN, from);
          },
          [from] {
              PlvMoveCursor(POINT{from.x - 20, from.y});
          },
          [to] { PlvMoveCursor(to); }, [to] { PlvMouseButton(WM_LBUTTONUP, to); }});
    // Position 0 now shows data column 1. Only the order on the screen changes: the rows keep
    // their cells, so rows[0][1] at the end is still an area.
    ASSERT_EQ(m_List.GetColumnIndex(0), 1) << "the area column stands first";
    EXPECT_EQ(m_List.sorts.size(), 1u) << "the drag did not sort";
    POINT start = CellCentre(2, 0), end = CellCentre(4, 1);
    Press(start.x, start.y);
    MoveTo(end.x, end.y);
    ASSERT_TRUE(m_List.m_BandSelecting);
    // Taken while the button is down, since the release ends the band and its frame would be
    // missing from the picture.
    HBITMAP picture = Picture();
    std::wstring file =
        std::wstring(L"list_hand_") + (GetParam().themed ? L"themed" : L"classic") + L".png";
    EXPECT_TRUE(PlvSaveBitmapPng(picture, file));
    DeleteObject(picture);
    Release(end.x, end.y);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(m_List.rows[0][1], L"13.25") << "ascending by area";
}

INSTANTIATE_TEST_SUITE_P(Looks, HandPictureTest,
                         ::testing::Values(LookCase{"Themed", true}, LookCase{"Classic", false}),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace listtest
