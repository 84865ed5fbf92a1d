/*
 * Paints the list into a bitmap and checks single pixels, counts of a colour and the log of cells
 * the list asked for. A test chooses the look, fills the list and brings it into a state through
 * calls or by writing its members; Fresh then takes the picture, and CellRect tells where to look
 * in it. The state has to be complete before Fresh, as the picture does not follow later changes.
 * Client points are read through ClientPixel, which allows for the window's edge.
 */
#include "listfixture.h"

#include <cwchar>

namespace listtest {
namespace {

// A pixel of the list's client area in a picture of the list window (one-pixel static edge).
COLORREF ClientPixel(HBITMAP picture, int x, int y)
{
    return PlvBitmapPixel(picture, 1 + x, 1 + y);
}

// How many pixels of a client rectangle have exactly this colour.
int CountColour(HBITMAP picture, const RECT& r, COLORREF colour)
{
    // Right and bottom are left out, as usual for a RECT. Blended pixels at the edges of letters
    // do not match, so the tests ask for none or for more than none, not for a number.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += ClientPixel(picture, x, y) == colour;
    return n;
}

class ListPaintTest : public ListTest {
protected:
    // Counted without any vertical scrolling, so it holds only while the list stands at its top.
    int RowMiddle(int item) const
    {
        return m_List.m_HeaderHeight + item * m_List.m_RowHeight + m_List.m_RowHeight / 2;
    }
    // Column -1 asks for the rectangle of the whole row.
    RECT CellRect(int item, int column)
    {
        RECT r{};
        m_List.GetItemRect(item, column, r);
        return r;
    }
    // Paints the list again and answers its picture; the caller deletes it.
    HBITMAP Fresh()
    {
        // A value written straight into a member marks nothing for painting, so without this the
        // picture could show the state before it.
        InvalidateRect(m_List, nullptr, FALSE);
        return Picture();
    }
};

// ---- the selected row ----

struct SelectionCase {
    const char* name;
    bool themed;
    bool focused;
    // The two ends of the gradient. The classic fill is one plain colour, so its cases give the
    // same value twice.
    COLORREF top;
    COLORREF bottom;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectedRowTest : public ListPaintTest,
                        public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectedRowTest, ShowsTheGradientOfItsFocusOrTheClassicFill)
{
    PlvSetThemesAvailable(GetParam().themed);
    MakeList({Column(L"Name", 120), Column(L"Area", 100)}, RoomRows(6));
    m_List.SelectItem(2, 0, 0);
    // The parent takes the focus in the other cases, so that the list is sure to be without it.
    SetFocus(GetParam().focused ? m_List.m_hWnd : m_Parent);
    HBITMAP picture = Fresh();
    RECT row = CellRect(2, -1);
    // x 200 lies in the Area column, which runs from 120 to 220. The offsets from the top and the
    // bottom keep clear of the frame, whose outer line is on row.top itself.
    COLORREF top = ClientPixel(picture, 200, row.top + 2);
    COLORREF bottom = ClientPixel(picture, 200, row.bottom - 3);
    // A gradient starts at its top colour and runs towards the bottom one.
    EXPECT_NEAR(GetRValue(top), GetRValue(GetParam().top), 2);
    EXPECT_NEAR(GetGValue(top), GetGValue(GetParam().top), 2);
    EXPECT_NEAR(GetBValue(top), GetBValue(GetParam().top), 2);
    if (GetParam().themed) {
        EXPECT_NE(bottom, top);
        // Red runs from 210 to 185 with the focus and from 250 to 235 without. A difference of 3
        // is allowed because the pixel lies a little above the gradient's end.
        EXPECT_LE(std::abs((int)GetRValue(bottom) - (int)GetRValue(GetParam().bottom)), 3);
        EXPECT_EQ(ClientPixel(picture, 200, row.top),
                  GetParam().focused ? m_List.m_SelectedFrameOuter : m_List.m_InactiveFrameOuter);
    } else {
        EXPECT_EQ(bottom, GetParam().bottom);
    }
    // The row below must keep the window colour, so the selection does not run over its own
    // height.
    EXPECT_EQ(ClientPixel(picture, 200, RowMiddle(3)), GetSysColor(COLOR_WINDOW));
    DeleteObject(picture);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, SelectedRowTest,
    ::testing::Values(
        SelectionCase{"ThemedWithFocus", true, true, RGB(210, 240, 250), RGB(185, 215, 250)},
        SelectionCase{"ThemedWithoutFocus", true, false, RGB(250, 250, 250), RGB(235, 235, 235)},
        SelectionCase{"ClassicWithFocus", false, true, GetSysColor(COLOR_HIGHLIGHT),
                      GetSysColor(COLOR_HIGHLIGHT)},
        SelectionCase{"ClassicWithoutFocus", false, false, GetSysColor(COLOR_HIGHLIGHT),
                      GetSysColor(COLOR_HIGHLIGHT)}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(ListPaintTest, ClassicFocusCellKeepsTheTextColour)
{
    MakeList({Column(L"Name", 120), Column(L"Area", 100)}, RoomRows(6));
    m_List.m_CellFocus = TRUE;
    SetFocus(m_List);
    m_List.SelectItem(1, 1, 0);
    // Without the focus on column 1 the two cells would be drawn alike, and the colour counts
    // below would compare nothing.
    ASSERT_EQ(m_List.GetEffectiveFocusColumn(), 1);
    HBITMAP picture = Fresh();
    RECT name = CellRect(1, 0), area = CellRect(1, 1);
    EXPECT_GT(CountColour(picture, name, m_List.m_SelectedTextColour), 0);
    EXPECT_EQ(CountColour(picture, name, m_List.m_TextColour), 0);
    EXPECT_GT(CountColour(picture, area, m_List.m_TextColour), 0);
    EXPECT_GT(CountColour(picture, area, m_List.m_FocusColour), 0) << "the focus cell's fill";
    DeleteObject(picture);
}

TEST_F(ListPaintTest, ScrolledFullyRightTheSelectionEndsAtTheLastColumn)
{
    PlvSetThemesAvailable(true);
    MakeList({Column(L"Name", 200), Column(L"Area", 150), Column(L"Perimeter", 150)}, RoomRows(6),
             360, 200);
    SetFocus(m_List);
    m_List.SelectItem(1, 0, 0);
    // The columns are 500 pixels wide in a list of 360, so there is a range to scroll. SB_RIGHT
    // goes to its end, the total width less the client width.
    SendMessageW(m_List, WM_HSCROLL, SB_RIGHT, 0);
    RECT client;
    GetClientRect(m_List, &client);
    // Had the scroll stopped short, the pixel checked below would lie inside the last column and
    // not at its edge.
    ASSERT_EQ(m_List.GetScrollPos(SB_HORZ), m_List.m_TotalWidth - client.right);
    HBITMAP picture = Fresh();
    RECT row = CellRect(1, -1);
    // The rounded frame closes at the last column's right edge, inside the view.
    EXPECT_EQ(ClientPixel(picture, client.right - 2, (row.top + row.bottom) / 2),
              m_List.m_SelectedFrameOuter);
    DeleteObject(picture);
}

// ---- cells by type ----

TEST_F(ListPaintTest, AHiddenColumnEndsTheRow)
{
    MakeList(
        {Column(L"A", 60), Column(L"B", 60), Column(L"C", 60, ITEM_TYPE_HIDDEN), Column(L"D", 60)},
        {{L"a", L"b", L"c", L"d"}, {L"a", L"b", L"c", L"d"}});
    // Forgets what the list asked for while it was made, so that only the next picture counts.
    m_List.requested.clear();
    HBITMAP picture = Fresh();
    DeleteObject(picture);
    // With no request at all the loop below would pass without having checked anything.
    ASSERT_FALSE(m_List.requested.empty());
    // C is data column 2. The row stops there, so D, data column 3, is not asked for either,
    // although it is not hidden itself.
    for (auto [item, subItem] : m_List.requested)
        EXPECT_LT(subItem, 2) << "row " << item << " asked for data column " << subItem;
}

TEST_F(ListPaintTest, RowsOutsideTheUpdateAreNotAskedFor)
{
    MakeList({Column(L"Name", 120), Column(L"Area", 100)}, RoomRows(10));
    // Lets a paint that is still waiting go through first; otherwise its rows would get into the
    // log after the clear.
    Pump();
    m_List.requested.clear();
    m_List.InvalidateItem(4);
    // Paints at once, with only row 4 marked as invalid.
    UpdateWindow(m_List);
    ASSERT_FALSE(m_List.requested.empty());
    for (auto [item, subItem] : m_List.requested)
        EXPECT_EQ(item, 4);
}

struct ProgressCase {
    const char* name;
    std::wstring text;
    int percent;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgressCellTest : public ListPaintTest,
                         public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressCellTest, FillsItsShareOfTheInnerWidthRoundedDown)
{
    MakeList({Column(L"Name", 100), Column(L"Done", 107, ITEM_TYPE_PROGRESS)},
             {{L"a", GetParam().text}});
    HBITMAP picture = Fresh();
    RECT cell = CellRect(0, 1);
    // The cell is 106 pixels wide here. Less 6 at either end, 94 remain for the gradient, and 50
    // percent of them are 47: pixel 46 is filled and pixel 47 is not.
    cell.right = cell.left + 107 - 1;
    // The bar: the cell less 3 and 2 pixels; the gradient 3 pixels further in.
    int left = cell.left + 6, right = cell.right - 6;
    int filled = (right - left) * GetParam().percent / 100;
    int y = (cell.top + cell.bottom) / 2;
    COLORREF window = m_List.m_WindowColour;
    // At 0 percent there is no last filled pixel, and left - 1 would lie outside the gradient.
    if (filled > 0) {
        EXPECT_NE(ClientPixel(picture, left + filled - 1, y), window);
    }
    // The first pixel past the fill. For the text 150 it is at right, in the margin, so a bar not
    // held at 100 percent would show here.
    EXPECT_EQ(ClientPixel(picture, left + filled, y), window);
    DeleteObject(picture);
}

INSTANTIATE_TEST_SUITE_P(Texts, ProgressCellTest,
                         ::testing::Values(ProgressCase{"AboveAHundredIsFull", L"150", 100},
                                           ProgressCase{"NegativeIsEmpty", L"-5", 0},
                                           ProgressCase{"NoNumberIsEmpty", L"abc", 0},
                                           ProgressCase{"EmptyIsEmpty", L"", 0},
                                           ProgressCase{"HalfIsHalf", L"50", 50}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) {
                             return info.param.name;
                         });

struct ImageCase {
    const char* name;
    int type;
    std::wstring text;
    int image;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const ImageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageCellTest : public ListPaintTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageCellTest, ShowsTheImageOfItsValue)
{
    MakeList({Column(L"Name", 100), Column(L"Mark", 60, GetParam().type)},
             {{L"a", GetParam().text}});
    HBITMAP picture = Fresh();
    RECT cell = CellRect(0, 1);
    cell.right = cell.left + 60 - 1;
    // The 16-pixel image is centred between left + 7 and right - 4, then moved 1 to the left. For
    // a cell from 100 to 159 that is (107 + 155) / 2 - 8 - 1 = 122.
    int x = (cell.left + 7 + cell.right - 4) / 2 - 8 - 1;
    int y = (cell.top + cell.bottom) / 2 - 8;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP expected = CreateCompatibleBitmap(nullptr, 16, 16);
    HGDIOBJ old = SelectObject(dc, expected);
    // The list's own image list draws the expected picture on the window colour, so the test
    // checks which image is chosen and where it stands, not what it looks like.
    FillSolid(dc, RECT{0, 0, 16, 16}, m_List.m_WindowColour);
    m_List.m_ImageList.Draw(dc, GetParam().image, 0, 0, ILD_TRANSPARENT);
    // The bitmap leaves the DC before the DC is deleted; GDI does not delete a bitmap that is
    // still selected into one.
    SelectObject(dc, old);
    DeleteDC(dc);
    int same = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            same += ClientPixel(picture, x + i, y + j) == PlvBitmapPixel(expected, i, j);
    // All 16 * 16 pixels, so an image one pixel out of place fails.
    EXPECT_EQ(same, 256);
    DeleteObject(expected);
    DeleteObject(picture);
    EXPECT_TRUE(m_List.CellTipText(0, 1).empty()) << "no title tip for images";
}

// A three-state cell goes by the sign of its number: 7 shows the green tick, so the value need not
// be 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ImageCellTest,
    ::testing::Values(
        ImageCase{"CheckOn", ITEM_TYPE_CHECK, L"1", LIST_IMAGE_BLUE_TICK},
        ImageCase{"CheckOff", ITEM_TYPE_CHECK, L"0", LIST_IMAGE_BOX},
        ImageCase{"ThreeStateNegative", ITEM_TYPE_TRISTATE, L"-1", LIST_IMAGE_RED_CROSS},
        ImageCase{"ThreeStateZero", ITEM_TYPE_TRISTATE, L"0", LIST_IMAGE_BOX},
        ImageCase{"ThreeStatePositive", ITEM_TYPE_TRISTATE, L"7", LIST_IMAGE_GREEN_TICK}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

TEST_F(ListPaintTest, AHyperlinkIsBlueOnlyWhileHotAndWritable)
{
    CListColumn readOnly = Column(L"Fixed link", 120, ITEM_TYPE_HYPERLINK, ITEM_FLAG_READONLY);
    MakeList({Column(L"Link", 120, ITEM_TYPE_HYPERLINK), readOnly},
             {{L"open the plan", L"open the plan"}});
    RECT link = CellRect(0, 0), fixed = CellRect(0, 1);
    HBITMAP picture = Fresh();
    EXPECT_EQ(CountColour(picture, link, m_List.m_HyperlinkColour), 0) << "not hot";
    DeleteObject(picture);
    // Written straight into the members that painting reads, so no mouse is needed to make the
    // cell hot.
    m_List.m_HotItem = 0;
    m_List.m_HotColumn = 0;
    picture = Fresh();
    EXPECT_GT(CountColour(picture, link, m_List.m_HyperlinkColour), 0);
    DeleteObject(picture);
    m_List.m_HotColumn = 1;
    picture = Fresh();
    EXPECT_EQ(CountColour(picture, fixed, m_List.m_HyperlinkColour), 0) << "read-only";
    DeleteObject(picture);
}

TEST_F(ListPaintTest, ADateCellShowsTheUserShortDateAndTime)
{
    CListColumn timeOnly = Column(L"Time", 140, ITEM_TYPE_DATE, ITEM_FLAG_TIME_ONLY);
    MakeList({Column(L"When", 220, ITEM_TYPE_DATE), timeOnly},
             {{L"20240131235958", L"20240131235958"}, {L"", L""}});
    // The digits are year, month, day, hour, minute and second: 2024 01 31 23 59 58, with hour 23
    // shown as 11 PM. The expected text is the US form and would differ under other user settings.
    EXPECT_EQ(m_List.CellTipText(0, 0), L"1/31/2024 11:59:58 PM");
    EXPECT_EQ(m_List.CellTipText(0, 1), L"11:59:58 PM");
    EXPECT_EQ(m_List.CellTipText(1, 0), L"") << "an empty text shows nothing";
    HBITMAP picture = Fresh();
    EXPECT_GT(CountColour(picture, CellRect(0, 0), m_List.m_TextColour), 0);
    EXPECT_EQ(CountColour(picture, CellRect(1, 0), m_List.m_TextColour), 0);
    DeleteObject(picture);
}

// ---- band ----

TEST_F(ListPaintTest, TheBandTintsTheRowsAndIsFramed)
{
    MakeList({Column(L"Name", 120), Column(L"Area", 100)}, RoomRows(10));
    m_List.m_BandSelecting = TRUE;
    int top = m_List.m_HeaderHeight + 5;
    // Client pixels, 5 below the header and 60 high, as a drag would leave them. The flag above
    // has to be set with it for the band to be drawn.
    m_List.m_BandRect = RECT{20, top, 150, top + 60};
    HBITMAP picture = Fresh();
    COLORREF overlay = m_List.m_FocusColour;
    COLORREF tinted = ClientPixel(picture, 100, top + 30);
    // 180 parts of the white row over 75 parts of the overlay colour.
    EXPECT_NEAR(GetRValue(tinted), (180 * 255 + 75 * GetRValue(overlay)) / 255, 2);
    // The weights add up to 255: an overlay value of 0 gives 180, and one of 255 leaves the white
    // as it is.
    EXPECT_NEAR(GetBValue(tinted), (180 * 255 + 75 * GetBValue(overlay)) / 255, 2);
    EXPECT_EQ(ClientPixel(picture, 20, top + 30), m_List.m_TextColour) << "the classic frame";
    DeleteObject(picture);
}

// ---- the acceptance pictures ----

struct LookCase {
    // The mouse tests have a type of the same name. The unnamed namespaces keep the two apart;
    // without them the two PrintTo functions would clash when the tests are linked.
    const char* name;
    bool themed;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListPictureTest : public ListPaintTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ListPictureTest, ThirtyRowsOneSelectedScrolledDown)
{
    PlvSetThemesAvailable(GetParam().themed);
    MakeList({Column(L"Index", 70), Column(L"Area, m²", 120, ITEM_TYPE_TEXT, ITEM_FLAG_ALIGN_RIGHT),
              Column(L"Perimeter, m", 140, ITEM_TYPE_TEXT, ITEM_FLAG_ALIGN_RIGHT)},
             RoomRows(30), 360, 260);
    m_List.SortByColumn(1);
    SetFocus(m_List);
    for (int i = 0; i < 10; ++i)
        SendMessageW(m_List, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(m_List, WM_VSCROLL, SB_ENDSCROLL, 0);
    // Ends the animation that the line steps started. While it ran, the first drawn row could
    // change between this point and the picture.
    m_List.StopSmoothScroll();
    int first = m_List.FirstDrawnRow();
    ASSERT_GT(first, 0);
    // Three rows below the first drawn one, so the selected row is in view and clear of the
    // header.
    m_List.SelectItem(first + 3, 0, 0);
    EXPECT_EQ(m_List.GetEffectiveFocusItem(), first + 3);
    HBITMAP picture = Fresh();
    std::wstring file =
        std::wstring(L"list_") + (GetParam().themed ? L"themed" : L"classic") + L".png";
    EXPECT_TRUE(PlvSaveBitmapPng(picture, file));
    RECT row = CellRect(first + 3, -1);
    COLORREF selected = ClientPixel(picture, 60, row.top + 3);
    if (GetParam().themed) {
        EXPECT_GE(GetGValue(ClientPixel(picture, 60, 2)), 250) << "the themed header item";
        // Blue is 250 at both ends of the focused gradient, so it is exact at whatever height the
        // pixel is taken; red and green change on the way down.
        EXPECT_EQ(GetBValue(selected), 250);
    } else {
        EXPECT_EQ(ClientPixel(picture, 60, 2), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(selected, GetSysColor(COLOR_HIGHLIGHT));
    }
    DeleteObject(picture);
}

INSTANTIATE_TEST_SUITE_P(Paths, ListPictureTest,
                         ::testing::Values(LookCase{"Themed", true}, LookCase{"Classic", false}),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace listtest
