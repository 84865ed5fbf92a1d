/*
 * Builds a small list of rooms, moves it with scroll messages, wheel turns and simulated mouse
 * input, and checks what the list then shows. The shared measure is FirstDrawnRow, beside the
 * scroll position and the rectangles worked out from it. Scroll cuts the animation short, so a
 * test can read the final row at once. Tests about the animation itself send WM_VSCROLL directly
 * and move a virtual clock forward. Band selection, title tips and column resizing are tested by
 * setting the list's state members by hand and calling the step under test.
 */
#include "listfixture.h"

#include "windows/wndinput.h"

namespace listtest {
namespace {

class ScrollTest : public ListTest {
protected:
    // The column edges lie at 0, 120, 220 and 320, and the geometry and resizing tests below use
    // these numbers directly. A change of widths here breaks them.
    void MakeRooms(int rows, int height = 200)
    {
        MakeList({Column(L"Name", 120), Column(L"Area", 100), Column(L"Perimeter", 100)},
                 RoomRows(rows), 360, height);
    }
    // GetScrollInfo reads cbSize and fMask, so both are set before the call.
    SCROLLINFO Vertical()
    {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        m_List.GetScrollInfo(SB_VERT, &si);
        return si;
    }
    // StopSmoothScroll ends the animation that the message may have started; without it the caller
    // could read a row from before the scroll. No SB_ENDSCROLL is sent.
    void Scroll(WORD code)
    {
        SendMessageW(m_List, WM_VSCROLL, code, 0);
        m_List.StopSmoothScroll();
    }
    // A positive delta turns towards the first row. MAKEWPARAM keeps the low 16 bits, so -120
    // travels as 0xFF88 and is read back as a signed value.
    void Wheel(int delta) { SendMessageW(m_List, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); }
};

TEST_F(ScrollTest, FewRowsNeedNoScrollBar)
{
    MakeRooms(5);
    EXPECT_EQ(Vertical().nMax, 0);
    EXPECT_FALSE(GetWindowLongW(m_List, GWL_STYLE) & WS_VSCROLL);
    // The rows are replaced directly, and it is the ResetScrollBars call that makes the list count
    // them again.
    m_List.rows = RoomRows(30);
    m_List.ResetScrollBars(1, -1, false);
    EXPECT_GT(Vertical().nMax, 0);
    EXPECT_TRUE(GetWindowLongW(m_List, GWL_STYLE) & WS_VSCROLL) << "the bar comes by itself";
    // Five rows needed no bar at the start of the test, so a range above 0 after this can only be
    // the one left from 30 rows.
    m_List.rows = RoomRows(5);
    m_List.ResetScrollBars(2, -1, false);
    EXPECT_GT(Vertical().nMax, 0) << "type 2 changes no scroll bar";
}

TEST_F(ScrollTest, TheViewNeverScrollsPastTheLastRow)
{
    MakeRooms(30);
    // The last allowed first row is 30 minus the whole rows that fit: with 7 of them the view
    // stops at row 23 and shows 23 to 29.
    int full = m_List.GetVisibleRowCount(false);
    // SB_BOTTOM has to come first: it reaches the end, and the page and line steps then push
    // against it.
    for (WORD code : {(WORD)SB_BOTTOM, (WORD)SB_PAGEDOWN, (WORD)SB_LINEDOWN}) {
        Scroll(code);
        EXPECT_EQ(m_List.FirstDrawnRow(), 30 - full) << "code " << code;
        EXPECT_TRUE(m_List.IsItemVisible(29, -1));
    }
    Wheel(-10 * WHEEL_DELTA);
    EXPECT_EQ(m_List.FirstDrawnRow(), 30 - full);
    Scroll(SB_TOP);
    EXPECT_EQ(m_List.FirstDrawnRow(), 0);
}

TEST_F(ScrollTest, AWheelNotchMovesTheSystemsLines)
{
    MakeRooms(30);
    // The second argument is a position in pixels, so ten row heights put row 10 on top and leave
    // room to scroll both ways.
    m_List.ResetScrollBars(1, 10 * m_List.m_RowHeight, false);
    // The rows below rest on three lines a notch: 10 - 3 = 7, 7 + 3 = 10, and 10 - 15 stops at 0.
    ASSERT_EQ(m_List.m_WheelLines, 3);
    Wheel(WHEEL_DELTA);
    EXPECT_EQ(m_List.FirstDrawnRow(), 7);
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(m_List.FirstDrawnRow(), 10);
    Wheel(5 * WHEEL_DELTA);
    EXPECT_EQ(m_List.FirstDrawnRow(), 0) << "never above the first row";
    EXPECT_EQ(m_List.GetScrollPos(SB_VERT), 0);
}

TEST_F(ScrollTest, OneScreenAtATimeScrollsAPageInTheWheelsDirection)
{
    // The setting is changed before the list is made, so the new list starts with it.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0));
    MakeRooms(30);
    // WHEEL_PAGESCROLL is the largest UINT, which is -1 when held as an int.
    EXPECT_EQ(m_List.m_WheelLines, -1);
    int page = m_List.GetVisibleRowCount(false);
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(m_List.FirstDrawnRow(), page) << "down by a page";
    Wheel(WHEEL_DELTA);
    EXPECT_EQ(m_List.FirstDrawnRow(), 0) << "and back up";
}

TEST_F(ScrollTest, ASmoothScrollAlwaysEnds)
{
    PlvUseVirtualClock(0);
    MakeRooms(30);
    // Sent directly, because the Scroll helper would stop the animation that is tested here.
    SendMessageW(m_List, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(m_List.m_SmoothScrollStarted);
    EXPECT_NE(m_List.m_ScrollBitmap, nullptr);
    EXPECT_EQ(m_List.m_ScrollSlowSteps, 4);
    int ticks = 0;
    // The bitmap exists as long as the animation runs. The limit of 100 ticks keeps an animation
    // that never ends from hanging the test; fewer than 15 ticks means at most 14 * 20 = 280 ms.
    while (m_List.m_ScrollBitmap && ticks < 100) {
        PlvAdvanceClock(20);
        Pump();
        ++ticks;
    }
    EXPECT_EQ(m_List.m_ScrollBitmap, nullptr) << "the animation stopped";
    EXPECT_LT(ticks, 15);
    EXPECT_EQ(m_List.FirstDrawnRow(), 1);
    // Until the end of the scroll a second line is not animated; after it, it is again.
    SendMessageW(m_List, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(m_List.m_ScrollBitmap, nullptr);
    // Windows sends SB_ENDSCROLL when the user lets go of the bar. A held arrow sends a run of
    // line codes before it, and of those just the first is animated.
    SendMessageW(m_List, WM_VSCROLL, SB_ENDSCROLL, 0);
    SendMessageW(m_List, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_NE(m_List.m_ScrollBitmap, nullptr);
    m_List.StopSmoothScroll();
}

TEST_F(ScrollTest, ThumbTrackingIsNeverAnimated)
{
    MakeRooms(30);
    // A press on the thumb and a drag down the bar, through the window's own scroll bar.
    SCROLLINFO si = Vertical();
    RECT window;
    GetWindowRect(m_List, &window);
    // From the window's top corner this steps over the one-pixel edge and the 17-pixel arrow
    // button, then 3 pixels into the thumb, which stands at the top of an unscrolled list.
    POINT thumb{window.right - 9, window.top + 1 + 17 + 3};
    // Press, move and release are all given before Pump, since the system's scroll bar keeps its
    // own message loop from the press until the release.
    PlvMouseButton(WM_LBUTTONDOWN, thumb);
    PlvMoveCursor(POINT{thumb.x, thumb.y + 40});
    PlvMouseButton(WM_LBUTTONUP, POINT{thumb.x, thumb.y + 40});
    Pump();
    EXPECT_GT(m_List.GetScrollPos(SB_VERT), si.nPos);
    EXPECT_EQ(m_List.m_ScrollBitmap, nullptr);
    EXPECT_FALSE(m_List.m_SmoothScrollStarted) << "the drag ended with SB_ENDSCROLL";
}

TEST_F(ScrollTest, AClickOnTheArrowScrollsOneRow)
{
    PlvUseVirtualClock(0);
    MakeRooms(30);
    RECT window;
    GetWindowRect(m_List, &window);
    // The middle of the 17-pixel arrow button, measured up from the bottom edge.
    POINT down{window.right - 9, window.bottom - 1 - 8};
    PlvMouseButton(WM_LBUTTONDOWN, down);
    PlvMouseButton(WM_LBUTTONUP, down);
    Pump();
    // The clock moves only after the release, so no repeat of a held button can add rows. The 400
    // ms are more than a one-row animation takes.
    for (int i = 0; i < 20; ++i) {
        PlvAdvanceClock(20);
        Pump();
    }
    EXPECT_EQ(m_List.FirstDrawnRow(), 1);
    EXPECT_EQ(m_List.m_ScrollBitmap, nullptr);
}

// ---- geometry ----

TEST_F(ScrollTest, RectanglesAndHitTestsFollowTheScroll)
{
    MakeRooms(30);
    RECT row;
    ASSERT_TRUE(m_List.GetItemRect(0, -1, row));
    EXPECT_EQ(row.top, m_List.m_HeaderHeight);
    // A column of -1 asks for the whole row, which ends one pixel before the total width, at 319.
    // A cell reaches its column's full edge, as 120 + 100 = 220 shows below.
    EXPECT_EQ(row.right, m_List.m_TotalWidth - 1);
    RECT cell;
    ASSERT_TRUE(m_List.GetItemRect(0, 1, cell));
    EXPECT_EQ(cell.left, 120);
    EXPECT_EQ(cell.right, 220);
    Scroll(SB_LINEDOWN);
    EXPECT_FALSE(m_List.GetItemRect(0, -1, row)) << "above the first drawn row";
    int item = 0, column = 0;
    POINT onEdge{120, m_List.m_HeaderHeight + 2};
    EXPECT_FALSE(m_List.HitTestItem(onEdge, item, column)) << "a left edge is in no column";
    // The point lies in the second drawn row; with row 1 on top that is item 2.
    POINT inside{121, m_List.m_HeaderHeight + m_List.m_RowHeight + 2};
    EXPECT_TRUE(m_List.HitTestItem(inside, item, column));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(column, 1);
    POINT header{50, 3};
    EXPECT_FALSE(m_List.HitTestItem(header, item, column));
    unsigned flags = 0;
    // Three pixels right of the edge at 120 the header still reports the column left of that edge,
    // column 0, although the point lies over column 1. The same holds at 223 for the edge at 220.
    EXPECT_TRUE(m_List.HitTestHeader(POINT{123, 3}, column, flags));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(flags, 1u | 4u);
    EXPECT_TRUE(m_List.HitTestHeader(POINT{223, 3}, column, flags));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(flags, 1u | 2u);
    m_List.m_ShowHeader = FALSE;
    EXPECT_FALSE(m_List.HitTestHeader(POINT{50, 3}, column, flags));
}

TEST_F(ScrollTest, ACellComesIntoViewSideways)
{
    // The columns add up to 500 in a list 300 wide, so column 2, from 350 to 500, starts out of
    // view.
    MakeList({Column(L"Name", 200), Column(L"Area", 150), Column(L"Perimeter", 150)}, RoomRows(30),
             300, 200);
    m_List.m_CellFocus = TRUE;
    EXPECT_FALSE(m_List.IsItemVisible(25, 2));
    // One call scrolls both down and sideways.
    EXPECT_TRUE(m_List.ScrollItemIntoView(25, 2));
    EXPECT_TRUE(m_List.IsItemVisible(25, 2));
    RECT client, column;
    GetClientRect(m_List, &client);
    m_List.GetColumnRect(2, column);
    EXPECT_EQ(column.right, client.right) << "just far enough to show the whole column";
    // A row above the view comes in at the top, so row 3 becomes the first drawn one.
    EXPECT_TRUE(m_List.ScrollItemIntoView(3, 0));
    m_List.GetColumnRect(0, column);
    EXPECT_EQ(column.left, 0);
    EXPECT_EQ(m_List.FirstDrawnRow(), 3);
}

// ---- band selection ----

TEST_F(ScrollTest, ABandSelectsTheRowsItCoversUpToTheLast)
{
    MakeRooms(5);
    int rh = m_List.m_RowHeight, top = m_List.m_HeaderHeight;
    // The band begins 3 pixels inside row 2 and ends seven row heights below the last row. A
    // partly covered row counts, and the range is cut off at row 4.
    m_List.m_BandRect = RECT{10, top + 2 * rh + 3, 200, top + 12 * rh};
    m_List.SelectBandItems();
    std::vector<int> selected;
    m_List.GetSelectedItems(selected);
    EXPECT_EQ(selected, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(m_List.m_AnchorItem, 2);
    EXPECT_EQ(m_List.m_FocusItem, 4);
    // By its height this band covers row 0, but it starts 5 pixels right of the last column. The
    // earlier selection is dropped, not kept.
    m_List.m_BandRect = RECT{m_List.m_TotalWidth + 5, top, m_List.m_TotalWidth + 50, top + rh};
    m_List.SelectBandItems();
    EXPECT_TRUE(m_List.m_SelectedItems.empty()) << "a band right of every column";
    EXPECT_EQ(m_List.m_AnchorItem, -1);
}

TEST_F(ScrollTest, ABandBelowTheViewScrollsItDown)
{
    MakeRooms(30);
    // Without the animation the new scroll position can be read right after the call.
    m_List.m_SmoothScroll = FALSE;
    int top = m_List.m_HeaderHeight;
    m_List.m_BandAnchor = POINT{20, top + 5};
    m_List.m_BandRect = RECT{20, top + 5, 100, 190};
    RECT client;
    GetClientRect(m_List, &client);
    EXPECT_TRUE(m_List.BandAutoScroll(POINT{100, client.bottom + 10}));
    int v = m_List.GetScrollPos(SB_VERT);
    EXPECT_EQ(v, m_List.m_RowHeight);
    // The band is kept in scrolled coordinates. The cursor is 10 pixels below the client area but
    // counts as being at its edge, and the row just scrolled is added.
    EXPECT_EQ(m_List.m_BandRect.bottom, client.bottom + v + 1);
    EXPECT_FALSE(m_List.BandAutoScroll(POINT{100, top + 20})) << "inside the rows: no scroll";
}

// ---- title tips ----

class TitleTipTriggerTest : public ListTest {
protected:
    // Only the first name is too long for its 80 pixels; the other cells give the reasons for
    // showing no tip.
    void SetUp() override
    {
        ListTest::SetUp();
        MakeList(
            {Column(L"Name", 80), Column(L"Done", 60, ITEM_TYPE_PROGRESS),
             Column(L"Note", 200, ITEM_TYPE_EDIT)},
            {{L"The living room with the bay window", L"50", L"short"}, {L"Hall", L"10", L"x"}});
    }
    // The result of GetItemRect is not checked, so the cell has to be in view.
    POINT InText(int item, int column)
    {
        RECT cell;
        m_List.GetItemRect(item, column, cell);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
};

TEST_F(TitleTipTriggerTest, ATooLongTextShowsOverItsCell)
{
    ASSERT_TRUE(m_List.ShowTitleTip(InText(0, 0), 0, 0));
    EXPECT_EQ(m_List.m_TipItem, 0);
    EXPECT_EQ(m_List.m_TipColumn, 0);
    RECT cell, tip;
    m_List.GetItemRect(0, 0, cell);
    RECT text = TableList::TextRect(cell, 0);
    // The tip is a window of its own and is measured on the screen, so the text rectangle is
    // converted too.
    m_List.ClientToScreen(&text);
    GetWindowRect(m_List.m_TitleTip, &tip);
    EXPECT_EQ(tip.left, text.left - 4);
    EXPECT_EQ(tip.top, text.top);
    // The expected width is measured with the list's own font. The old font goes back into the
    // device context before it is released.
    HDC dc = GetDC(m_List);
    HGDIOBJ old = SelectObject(dc, m_List.m_ListFont);
    SIZE size{};
    std::wstring s = m_List.rows[0][0];
    GetTextExtentPoint32W(dc, s.c_str(), (int)s.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(m_List, dc);
    EXPECT_EQ(tip.right - tip.left, size.cx + 11);
    EXPECT_FALSE(m_List.ShowTitleTip(InText(0, 0), 0, 0)) << "the cell already shown";
    m_List.HideTitleTip(true);
    EXPECT_FALSE(m_List.m_TitleTip.IsShown());
    EXPECT_EQ(m_List.m_TipItem, -1);
}

TEST_F(TitleTipTriggerTest, NoTipForFittingTextsBarsOrWhileEditing)
{
    EXPECT_FALSE(m_List.ShowTitleTip(InText(1, 0), 1, 0)) << "fits";
    EXPECT_FALSE(m_List.ShowTitleTip(InText(0, 1), 0, 1)) << "a progress bar";
    RECT cell;
    m_List.GetItemRect(0, 0, cell);
    EXPECT_FALSE(m_List.ShowTitleTip(POINT{cell.left + 1, cell.top + 2}, 0, 0))
        << "left of the text rectangle";
    // Set by hand with no editor open. The same call shows a tip in the test before, so the flag
    // alone makes the difference; it is reset before the fixture ends.
    m_List.m_Editing = TRUE;
    EXPECT_FALSE(m_List.ShowTitleTip(InText(0, 0), 0, 0));
    m_List.m_Editing = FALSE;
}

// ---- column resizing ----

TEST_F(ScrollTest, AResizeStepFollowsTheMouse)
{
    MakeRooms(5);
    // These members stand for a press on the right edge of column 1, at 120 + 100 = 220.
    m_List.m_ResizingColumn = TRUE;
    m_List.m_ResizeColumn = 1;
    m_List.m_ResizeStartWidth = 100;
    POINT start = ScreenPoint(220, 5);
    m_List.m_ResizeStartX = start.x;
    PlvMoveCursor(POINT{start.x + 30, start.y});
    Pump();
    // No position is passed in, so the step goes by the cursor: 30 pixels to the right give 100 +
    // 30 = 130, and 500 to the left would give -400, which becomes 0.
    m_List.ResizeColumnStep(false);
    EXPECT_EQ(m_List.GetColumnWidth(1), 130);
    EXPECT_EQ(m_List.m_TotalWidth, 120 + 130 + 100);
    PlvMoveCursor(POINT{start.x - 500, start.y});
    Pump();
    m_List.ResizeColumnStep(false);
    EXPECT_EQ(m_List.GetColumnWidth(1), 0) << "never below zero";
}

}  // namespace
}  // namespace listtest
