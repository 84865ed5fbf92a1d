/*
 * Plays a hand's work on the list's header step by step and checks what it leaves behind: the
 * column order, the sorts and the state of the press. The drag column, the band and the arrows
 * matter only while the drag's loop runs, so steps of the script copy them into the fixture before
 * the button is released. The order is read from the data column each column carries, which also
 * decides what data is asked for after a move.
 */
#include "listfixture.h"

#include "windows/wndinput.h"

namespace listtest {
namespace {

// Columns of 100, 80 and 120 pixels. The user presses a header column, moves the mouse past
// the drag distance, holds the keys given, moves to a point of the header (of this list or of
// another window) and lets go there; the steps come one by one, as a hand gives them, also while
// the drag's own loop runs.
class ColumnDragTest : public ListTest {
protected:
    void MakeColumns()
    {
        MakeList({Column(L"Index", 100), Column(L"Area", 80), Column(L"Perimeter", 120)},
                 RoomRows(5));
    }
    // The x is a client coordinate of the window the column is dropped on, which is this list
    // unless another is given. The keys go down after the drag has begun, so they affect the drop
    // and not the press.
    void Drag(int column, int x, std::vector<int> keys = {}, HWND over = nullptr)
    {
        POINT start = ScreenPoint(HeaderCentre(column).x, m_List.m_HeaderHeight / 2);
        POINT end{x, m_List.m_HeaderHeight / 2};
        ClientToScreen(over ? over : m_List.m_hWnd, &end);
        std::vector<std::function<void()>> input;
        input.push_back([start] {
            PlvMoveCursor(start);
            PlvMouseButton(WM_LBUTTONDOWN, start);
        });
        input.push_back([start] { PlvMoveCursor(POINT{start.x + 5, start.y}); });
        for (int vk : keys)
            input.push_back([vk] { PlvSetKeyDown(vk, true); });
        input.push_back([end] { PlvMoveCursor(POINT{end.x - 2, end.y}); });
        // Sampled in the last step before the release; afterwards the list has already reset these
        // values.
        input.push_back([this, end] {
            PlvMoveCursor(end);
            m_ArrowsShown = IsWindowVisible(m_List.m_DropArrows);
            m_BandDuringDrag = m_List.m_BandSelecting;
            m_Dragged = m_List.m_DragColumn;
        });
        input.push_back([end] { PlvMouseButton(WM_LBUTTONUP, end); });
        Play(std::move(input));
    }
    // MakeColumns starts with 0, 1, 2, and a column takes its number along, so the result reads as
    // the permutation the drop made.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (const CListColumn& c : m_List.m_Columns)
            order.push_back(c.m_SubItem);
        return order;
    }

    // The start values are the opposite of what a drag should show, so a step that did not run
    // fails the check.
    bool m_ArrowsShown = false;
    BOOL m_BandDuringDrag = TRUE;
    int m_Dragged = -1;
};

struct DropCase {
    const char* name;
    int column;
    int x;
    std::vector<int> keys;
    std::vector<int> order;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColumnDropTest : public ColumnDragTest, public ::testing::WithParamInterface<DropCase> {};

// Besides the order, the whole press must be undone: a drag column, a button state or a capture
// left over would affect the next mouse message.
TEST_P(ColumnDropTest, MovesTheColumnBeforeTheDropPosition)
{
    MakeColumns();
    Drag(GetParam().column, GetParam().x, GetParam().keys);
    EXPECT_EQ(Order(), GetParam().order);
    EXPECT_EQ(m_Dragged, GetParam().column) << "the column was dragged";
    EXPECT_TRUE(m_List.sorts.empty()) << "the drag took the release: no sort";
    EXPECT_EQ(m_List.m_DragColumn, -1);
    EXPECT_EQ(m_List.m_PressedColumn, -1);
    EXPECT_FALSE(m_List.m_ButtonDown);
    EXPECT_NE(GetCapture(), m_List.m_hWnd) << "the press is over";
    EXPECT_FALSE(IsWindowVisible(m_List.m_DropArrows));
}

const std::vector<int> kUnchanged{0, 1, 2};
// The columns span 0 to 100, 100 to 180 and 180 to 300, with middles at 50, 140 and 240. A drop
// left of a middle goes before that column, right of it behind: 160 puts the first column behind
// the second, while 110 puts it before the second, where it already stands. Control asks for an
// effect other than a move, so the order stays.
INSTANTIATE_TEST_SUITE_P(
    Drops, ColumnDropTest,
    ::testing::Values(
        DropCase{"FirstOntoTheRightHalfOfTheSecond", 0, 160, {}, {1, 0, 2}},
        DropCase{"FirstOntoTheRightHalfOfTheThird", 0, 280, {}, {1, 2, 0}},
        DropCase{"ThirdOntoTheLeftHalfOfTheFirst", 2, 20, {}, {2, 0, 1}},
        DropCase{"OntoItsOwnLeftHalf", 0, 20, {}, kUnchanged},
        DropCase{"OntoItsOwnRightHalf", 0, 80, {}, kUnchanged},
        DropCase{"OntoTheNearHalfOfItsNeighbour", 0, 110, {}, kUnchanged},
        DropCase{"WithShiftItMoves", 0, 160, {VK_SHIFT}, {1, 0, 2}},
        DropCase{"WithControlItIsRefused", 0, 160, {VK_CONTROL}, kUnchanged},
        DropCase{"WithControlAndShiftItIsRefused", 0, 160, {VK_CONTROL, VK_SHIFT}, kUnchanged}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });

TEST_F(ColumnDragTest, TheArrowsMarkTheDropPositionDuringTheDrag)
{
    MakeColumns();
    Drag(0, 160);
    EXPECT_TRUE(m_ArrowsShown);
}

// The offsets are counted from the centre of the first header column, where the button goes down.
struct DistanceCase {
    const char* name;
    int dx;
    int dy;
    bool drags;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const DistanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class DragDistanceTest : public ColumnDragTest,
                         public ::testing::WithParamInterface<DistanceCase> {};

// Released where it went: a drag takes the release into its own loop, a click sorts.
TEST_P(DragDistanceTest, ADragStartsPastFourPixels)
{
    MakeColumns();
    POINT start = HeaderCentre(0);
    POINT end{start.x + GetParam().dx, start.y + GetParam().dy};
    POINT press = ScreenPoint(start.x, start.y), release = ScreenPoint(end.x, end.y);
    Play({[press] {
              PlvMoveCursor(press);
              PlvMouseButton(WM_LBUTTONDOWN, press);
          },
          [release] { PlvMoveCursor(release); },
          [this, release] {
              // Read before the release, as the end of a drag sets it back to -1, which here
              // stands for a click.
              m_Dragged = m_List.m_DragColumn;
              PlvMouseButton(WM_LBUTTONUP, release);
          }});
    EXPECT_EQ(m_Dragged != -1, GetParam().drags);
    EXPECT_EQ(m_List.sorts.empty(), GetParam().drags);
    // Five pixels sideways from the centre is still the column's own place, so a drag leaves the
    // order as a click does.
    EXPECT_EQ(Order(), kUnchanged);
    EXPECT_FALSE(m_List.m_ButtonDown);
    EXPECT_EQ(m_List.m_PressedColumn, -1);
    EXPECT_FALSE(m_List.m_BandSelecting);
}

// Four and five pixels are the two sides of the limit, and a distance past it on one axis alone is
// enough.
INSTANTIATE_TEST_SUITE_P(Moves, DragDistanceTest,
                         ::testing::Values(DistanceCase{"FourRightIsAClick", 4, 0, false},
                                           DistanceCase{"FourLeftIsAClick", -4, 0, false},
                                           DistanceCase{"FiveRightDrags", 5, 0, true},
                                           DistanceCase{"FiveLeftDrags", -5, 0, true},
                                           DistanceCase{"FiveDownDrags", 0, 5, true}),
                         [](const ::testing::TestParamInfo<DistanceCase>& info) {
                             return info.param.name;
                         });

// Four pixels from a pressed header column begin a band; the fifth begins the drag, which ends
// the band before its loop runs.
TEST_F(ColumnDragTest, ABandBegunByThePressEndsWhenTheDragStarts)
{
    MakeColumns();
    POINT start = HeaderCentre(0);
    POINT press = ScreenPoint(start.x, start.y);
    BOOL banding = FALSE;
    Play({[press] {
              PlvMoveCursor(press);
              PlvMouseButton(WM_LBUTTONDOWN, press);
          },
          [press] {
              PlvMoveCursor(POINT{press.x + 4, press.y + 4});
          },
          [this, press, &banding] {
              // The band is read at the start of the following step, when the list has handled the
              // move that began it. Moving 60 pixels sideways then passes the drag distance.
              banding = m_List.m_BandSelecting;
              PlvMoveCursor(POINT{press.x + 60, press.y});
          },
          [this, press] {
              m_BandDuringDrag = m_List.m_BandSelecting;
              PlvMouseButton(WM_LBUTTONUP, POINT{press.x + 60, press.y});
          }});
    EXPECT_TRUE(banding);
    EXPECT_FALSE(m_BandDuringDrag);
    EXPECT_FALSE(m_List.m_BandSelecting);
    EXPECT_TRUE(IsRectEmpty(&m_List.m_BandRect));
}

TEST_F(ColumnDragTest, AnotherListRefusesTheColumn)
{
    MakeColumns();
    TableList other;
    other.columns = {Column(L"X", 100), Column(L"Y", 100)};
    other.rows = RoomRows(2);
    RECT r{10, 200, 300, 280};
    ASSERT_NE(other.Create(m_Parent, r, nullptr, 0, 0, 4002u), nullptr);
    // The point lies in the other list's second column, so an accepted drop would have had a place
    // to go.
    Drag(0, 150, {}, other.m_hWnd);
    EXPECT_EQ(Order(), kUnchanged);
    EXPECT_EQ(other.m_Columns[0].m_SubItem, 0);
    EXPECT_EQ(other.m_Columns[1].m_SubItem, 1);
    // The window goes while the object behind it still exists.
    other.DestroyWindow();
}

TEST_F(ColumnDragTest, AfterAReorderEveryColumnStillAsksForItsOwnData)
{
    MakeColumns();
    Drag(0, 160);
    ASSERT_EQ(Order(), (std::vector<int>{1, 0, 2}));
    // Only the requests of the repaint below may count; UpdateWindow paints before it returns, so
    // they are complete when checked.
    m_List.requested.clear();
    InvalidateRect(m_List, nullptr, FALSE);
    UpdateWindow(m_List);
    ASSERT_GE(m_List.requested.size(), 3u);
    EXPECT_EQ(m_List.requested[0].second, 1) << "the first column shows data column 1";
    EXPECT_EQ(m_List.requested[1].second, 0);
    int item = -1, column = -1;
    // The hit test returns a display position, and GetColumnIndex turns it into the data column:
    // position 0 now holds 1.
    EXPECT_TRUE(m_List.HitTestItem(POINT{20, m_List.m_HeaderHeight + 2}, item, column));
    EXPECT_EQ(m_List.GetColumnIndex(column), 1);
}

// Asks the data object directly, without a drag. The handle travels as eight bytes whatever the
// pointer size, so it is read as a 64-bit number and narrowed afterwards.
TEST_F(ColumnDragTest, TheDataIsTheListsHandleRenderedOnRequest)
{
    MakeColumns();
    FORMATETC format{(CLIPFORMAT)m_List.m_HeaderFormat, nullptr, DVASPECT_CONTENT, -1,
                     TYMED_HGLOBAL};
    EXPECT_EQ(m_List.m_HeaderFormat, RegisterClipboardFormatW(L"HEADERCLIPBOARDFORMAT"));
    STGMEDIUM medium{};
    ASSERT_EQ(m_List.m_DragDrop.m_DataObject->GetData(&format, &medium), S_OK);
    EXPECT_EQ(GlobalSize(medium.hGlobal), 8u);
    uint64_t handle = *(uint64_t*)GlobalLock(medium.hGlobal);
    GlobalUnlock(medium.hGlobal);
    EXPECT_EQ((HWND)(uintptr_t)handle, m_List.m_hWnd);
    ReleaseStgMedium(&medium);
}

}  // namespace
}  // namespace listtest
