/*
 * Checks what the list works out for itself when it is made, when columns are added or sorted, and
 * when system settings change. Expected sizes are measured with the same message font the list
 * uses, and expected arrows are drawn from its own image strip, then compared with a captured
 * picture pixel by pixel. Some tests change state shared by the whole process, such as the user's
 * date formats or OLE, and set it back before they end because later tests count on it.
 */
#include "listfixture.h"

#include <cwchar>

namespace listtest {
namespace {

// Creates the font anew on each call, so a changed system setting shows in the next result. The
// height depends on the font, not on the sample word. The font is taken out of the device context
// before it is deleted, as a selected one must not be.
int MessageFontTextHeight()
{
    HFONT font = CreateMessageFont();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, L"Height", 6, &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cy;
}

// A picture of one image of the strip over a background, as the list draws it.
HBITMAP StripImage(TableList& list, int image, COLORREF background, int width, int height)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The image is drawn transparently, so the background has to be there first.
    FillSolid(dc, RECT{0, 0, width, height}, background);
    list.m_ImageList.DrawEx(image, dc, 0, 0, width, height, CLR_DEFAULT, CLR_DEFAULT,
                            ILD_TRANSPARENT);
    // Takes the bitmap out of the device context, so that it outlives it. The caller has to delete
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// Whether the picture shows the image at (x, y) of the list's client area.
bool ShowsImage(HBITMAP picture, HBITMAP image, int x, int y)
{
    // The size comes from the image, so the caller decides how many rows are compared by the
    // height it gave StripImage.
    BITMAP bm{};
    GetObjectW(image, sizeof bm, &bm);
    // The picture holds the list's one-pixel static edge.
    for (int j = 0; j < bm.bmHeight; ++j)
        for (int i = 0; i < bm.bmWidth; ++i)
            if (PlvBitmapPixel(picture, 1 + x + i, 1 + y + j) != PlvBitmapPixel(image, i, j))
                return false;
    return true;
}

TEST_F(ListTest, HeaderAndRowsAreAsHighAsTheTextPlusSix)
{
    MakeList({Column(L"Name", 120)}, RoomRows(3));
    int expected = MessageFontTextHeight() + 6;
    EXPECT_EQ(m_List.m_RowHeight, expected);
    EXPECT_EQ(m_List.m_HeaderHeight, expected);
    EXPECT_EQ(m_List.m_DropArrows.GetHeight(), expected + 20);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    // A negative height asks for a character height of 20 pixels, without the font's internal
    // leading.
    metrics.lfMessageFont.lfHeight = -20;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    // The setting was changed with no flags and therefore without a broadcast, so the list has to
    // be told here.
    SendMessageW(m_List, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    int larger = MessageFontTextHeight() + 6;
    EXPECT_GT(larger, expected);
    EXPECT_EQ(m_List.m_RowHeight, larger);
    EXPECT_EQ(m_List.m_HeaderHeight, larger);
    EXPECT_EQ(m_List.m_DropArrows.GetHeight(), larger + 20) << "the arrows span the new header";
}

TEST_F(ListTest, AnImageOnlyColumnIsAsWideAsItsImage)
{
    CListColumn early = Column(L"", 80);
    // The image is named while there is no strip to measure, so it counts as 0 wide and the column
    // gets 0 + 5. The width of 80 is not used.
    early.m_Image = 10;
    MakeList({early, Column(L"Name", 120)}, RoomRows(3));
    EXPECT_EQ(m_List.GetColumnWidth(0), 5) << "added before the image strip was loaded";
    // By now the strip is loaded, and the width becomes 16 + 5 = 21 in place of the 90 passed in.
    m_List.AddColumn(L"", 90, 11);
    EXPECT_EQ(m_List.GetColumnWidth(2), 16 + 5);
    EXPECT_EQ(m_List.m_Columns[2].m_Flags, (unsigned)ITEM_FLAG_ALIGN_CENTRE);
    EXPECT_EQ(m_List.m_Columns[2].m_SubItem, 2);
    EXPECT_EQ(m_List.m_TotalWidth, 5 + 120 + 21);
}

TEST_F(ListTest, AddedFlagsAreNormalised)
{
    MakeList({Column(L"A", 50, ITEM_TYPE_EDIT, 0x0230), Column(L"B", 50, ITEM_TYPE_TEXT, 0x0180)},
             RoomRows(2));
    // Flags are not stored as given: 0x0230 loses its 0x0010 bit, and 0x0180 below loses both of
    // its bits.
    EXPECT_EQ(m_List.m_Columns[0].m_Flags, 0x0220u);
    EXPECT_EQ(m_List.m_Columns[1].m_Flags, 0u);
    EXPECT_EQ(m_List.GetItemFlags(0, 0), 0x0220u);
    EXPECT_EQ(m_List.GetItemType(0, 0), ITEM_TYPE_EDIT);
    EXPECT_EQ(m_List.GetItemFlags(0, 7), 0u) << "no column shows data column 7";
}

TEST_F(ListTest, ColumnWidthsChangeUnlessFixed)
{
    CListColumn fixed = Column(L"Fixed", 60);
    fixed.m_FixedWidth = TRUE;
    MakeList({Column(L"Name", 120), fixed}, RoomRows(3));
    // Succeeds without changing anything: a fixed column is not an error. FALSE is the answer for
    // a column that does not exist, as with index 2 below.
    EXPECT_TRUE(m_List.SetColumnWidth(1, 200));
    EXPECT_EQ(m_List.GetColumnWidth(1), 60);
    EXPECT_TRUE(m_List.SetColumnWidth(0, 150));
    EXPECT_EQ(m_List.m_TotalWidth, 210);
    EXPECT_FALSE(m_List.SetColumnWidth(2, 10));
    // Unknown columns give 0 for the width and for the index, not an error value.
    EXPECT_EQ(m_List.GetColumnWidth(-1), 0);
    EXPECT_EQ(m_List.GetColumnIndex(5), 0);
}

TEST_F(ListTest, AutoFitTakesTheWidestTextPlusTwenty)
{
    MakeList({Column(L"Name", 30), Column(L"Area", 40)}, RoomRows(12));
    // Placed in a middle row, so that neither the first nor the last row alone can give the right
    // width.
    m_List.rows[4][0] = L"The widest name of all the rooms";
    const int widest = TextWidth(m_List.rows[4][0]);
    EXPECT_TRUE(m_List.AutoFitColumn(0));
    EXPECT_EQ(m_List.GetColumnWidth(0), widest + 20);
    EXPECT_FALSE(m_List.AutoFitColumn(3));
}

struct DateCase {
    const char* name;
    std::wstring text;
    // The expected return value. The date is compared in either case, since a failed read has to
    // give zeros.
    bool parsed;
    // The third value is the day of the week. It stays 0 here and is not compared.
    SYSTEMTIME date;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemDateTest : public ListTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(ItemDateTest, ReadsTheFourteenDigitsAndNoFurther)
{
    MakeList({Column(L"When", 120, ITEM_TYPE_DATE)}, {{GetParam().text}});
    // Left unset, so the zeros expected for an empty text have to be written by GetItemDate.
    SYSTEMTIME date;
    EXPECT_EQ(m_List.GetItemDate(0, 0, date) != FALSE, GetParam().parsed);
    const SYSTEMTIME& e = GetParam().date;
    EXPECT_EQ(date.wYear, e.wYear);
    EXPECT_EQ(date.wMonth, e.wMonth);
    EXPECT_EQ(date.wDay, e.wDay);
    EXPECT_EQ(date.wHour, e.wHour);
    EXPECT_EQ(date.wMinute, e.wMinute);
    EXPECT_EQ(date.wSecond, e.wSecond);
    EXPECT_EQ(date.wMilliseconds, 0);
}

// A text that breaks off early still counts as a date. 20241 gives the year 2024 and, from the
// single digit left, month 1; the day and the time stay 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ItemDateTest,
    ::testing::Values(DateCase{"Full", L"20240131235958", true, {2024, 1, 0, 31, 23, 59, 58, 0}},
                      DateCase{"DateOnly", L"20240131", true, {2024, 1, 0, 31, 0, 0, 0, 0}},
                      DateCase{"YearAndAHalfMonth", L"20241", true, {2024, 1, 0, 0, 0, 0, 0, 0}},
                      DateCase{"Empty", L"", false, {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return info.param.name; });

TEST_F(ListTest, DateAndTimeTextsFollowTheUserLocale)
{
    SYSTEMTIME date{2024, 1, 3, 31, 23, 59, 58, 0};
    EXPECT_EQ(TableList::GetDateText(date), L"1/31/2024");
    EXPECT_EQ(TableList::GetTimeText(date), L"11:59:58 PM");
    EXPECT_EQ(TableList::GetDateText(SYSTEMTIME{}), L"") << "year 0 is no date";
    // The texts change with the very next call, so the formats are not kept from an earlier one.
    PlvSetUserDateTimeFormats(L"dd.MM.yyyy", L"H:mm:ss");
    EXPECT_EQ(TableList::GetDateText(date), L"31.01.2024");
    EXPECT_EQ(TableList::GetTimeText(date), L"23:59:58");
    // Puts back the formats that the first checks ran with, for the tests that follow.
    PlvSetUserDateTimeFormats(L"M/d/yyyy", L"h:mm:ss tt");
}

// ---- sorting ----

TEST_F(ListTest, HeaderClicksSortThenReverseAndClearTheSelection)
{
    MakeList({Column(L"Name", 120), Column(L"Area", 100), Column(L"Perimeter", 100)}, RoomRows(5));
    // Gives the sort a selection to clear.
    m_List.SelectItem(2, 0, 0);
    m_List.SortByColumn(1);
    EXPECT_EQ(m_List.sorts, std::vector<std::wstring>{L"sort 1"}) << "always ascending";
    EXPECT_TRUE(m_List.m_SortAscending);
    EXPECT_EQ(m_List.m_SortColumn, 1);
    EXPECT_TRUE(m_List.m_SelectedItems.empty());
    EXPECT_EQ(m_List.m_FocusItem, -1);
    EXPECT_EQ(m_List.m_AnchorItem, -1);

    // The arrow stands at the right of the sorted column: image 1 ascending, image 0 after the
    // second click.
    RECT column;
    m_List.GetColumnRect(1, column);
    // The right edge is 120 + 100 = 220, so x is 204 and the 15-pixel arrow covers 204 to 218.
    int x = column.right - 5 - 15 + 4;
    int y = m_List.m_HeaderHeight / 2 - 3;
    // The header's frame runs along its bottom row, over the arrow's last row.
    int height = std::min(16, m_List.m_HeaderHeight - y) - 1;
    HBITMAP ascending =
        StripImage(m_List, LIST_IMAGE_SORT_ASCENDING, m_List.m_HeaderColour, 15, height);
    HBITMAP descending =
        StripImage(m_List, LIST_IMAGE_SORT_DESCENDING, m_List.m_HeaderColour, 15, height);
    HBITMAP picture = Picture();
    EXPECT_TRUE(ShowsImage(picture, ascending, x, y));
    DeleteObject(picture);

    // Selects again, so that the second click too is seen to clear the selection.
    m_List.SelectItem(1, 0, 0);
    m_List.SortByColumn(1);
    EXPECT_EQ(m_List.sorts, (std::vector<std::wstring>{L"sort 1", L"reverse"}));
    EXPECT_FALSE(m_List.m_SortAscending);
    EXPECT_TRUE(m_List.m_SelectedItems.empty());
    picture = Picture();
    EXPECT_TRUE(ShowsImage(picture, descending, x, y));
    // Rules out that the two arrows look alike, in which case the match above would prove nothing.
    EXPECT_FALSE(ShowsImage(picture, ascending, x, y));
    DeleteObject(picture);

    m_List.SortByColumn(2);
    EXPECT_EQ(m_List.sorts.back(), L"sort 2");
    EXPECT_TRUE(m_List.m_SortAscending) << "another column sorts ascending again";
    for (HBITMAP b : {ascending, descending})
        DeleteObject(b);
}

TEST_F(ListTest, WithoutSortingOrHeaderClicksNeverSort)
{
    MakeList({Column(L"Name", 120), Column(L"Area", 100)}, RoomRows(5));
    // Each call has one of the two conditions switched off and the other on, so each is shown to
    // be enough to prevent a sort.
    m_List.m_SortEnabled = FALSE;
    m_List.SortByColumn(0);
    m_List.m_SortEnabled = TRUE;
    m_List.m_ShowHeader = FALSE;
    m_List.SortByColumn(0);
    EXPECT_TRUE(m_List.sorts.empty());
}

TEST_F(ListTest, WithoutOleTheListWorksButCannotReorderColumns)
{
    // Undoes the fixture's initialisation before the list is made, so its drop target cannot be
    // registered.
    OleUninitialize();
    MakeList({Column(L"Name", 120)}, RoomRows(3));
    EXPECT_NE(m_List.m_hWnd, nullptr);
    EXPECT_EQ(m_List.m_DragDrop.m_DataObject, nullptr);
    EXPECT_EQ(m_List.m_DragDrop.m_DropSource, nullptr);
    EXPECT_EQ(PlvRegisteredDropTarget(m_List), nullptr);
    // S_OK, and not S_FALSE, also shows that OLE was really shut down during the test.
    EXPECT_EQ(OleInitialize(nullptr), S_OK) << "for the fixture's own end";
}

TEST_F(ListTest, MouseMessagesReachTheToolTipFirst)
{
    MakeList({Column(L"Name", 120)}, RoomRows(3));
    PlvToolTipState before{}, after{};
    ASSERT_TRUE(PlvGetToolTipState(m_List.m_ToolTip, &before));
    EXPECT_EQ(before.maxTipWidth, 0x7FFF);
    // Three messages follow, but the key press is not passed on, so the count rises by two.
    SendMessageW(m_List, WM_MOUSEMOVE, 0, MAKELPARAM(20, 30));
    SendMessageW(m_List, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    SendMessageW(m_List, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(PlvGetToolTipState(m_List.m_ToolTip, &after));
    EXPECT_EQ(after.relayed, before.relayed + 2) << "mouse messages only";
    // Tells a dialog to leave the arrow keys, Tab and typed characters to the list instead of
    // using them to move between controls.
    EXPECT_EQ(SendMessageW(m_List, WM_GETDLGCODE, 0, 0),
              DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS);
}

TEST_F(ListTest, TheDropTargetGoesWithTheWindow)
{
    MakeList({Column(L"Name", 120)}, RoomRows(3));
    // A copy of the handle, since the lookup after DestroyWindow still needs the old value.
    HWND list = m_List.m_hWnd;
    EXPECT_NE(PlvRegisteredDropTarget(list), nullptr);
    EXPECT_NE(m_List.m_DragDrop.m_DataObject, nullptr);
    m_List.DestroyWindow();
    EXPECT_EQ(PlvRegisteredDropTarget(list), nullptr);
    EXPECT_EQ(m_List.m_ToolTip, nullptr);
}

}  // namespace
}  // namespace listtest
