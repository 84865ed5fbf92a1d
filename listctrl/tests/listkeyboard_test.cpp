/*
 * Checks what key strokes do to the list: moving focus and selection, scrolling sideways, toggling
 * check cells with Space, and finding rows by typing. Most tests are tables, where a case struct
 * gives the starting state, the strokes and the expected result, and one parameterised body runs
 * it. MakeRooms comes first, since it creates the list and gives it the focus that Stroke depends
 * on; the body then sets modes and selection directly on the list, sends the keys, and compares
 * list members and recorded notices. Type-ahead is tested both through the list, on a virtual
 * clock, and as bare calls without a window.
 */
#include "listfixture.h"

#include "listctrl/typeahead.h"
#include "windows/wndinput.h"

namespace listtest {
namespace {

// A list with exactly ten whole rows in view (and a part of the eleventh), with the focus.
class KeyboardTest : public ListTest {
protected:
    // Builds the list at the default size first, because row height, header height and frame can
    // be measured only on an existing window, and then resizes it to fit ten rows.
    void MakeRooms(std::vector<std::vector<std::wstring>> rows = RoomRows(30),
                   std::vector<CListColumn> columns = {Column(L"Name", 120), Column(L"Area", 100),
                                                       Column(L"Perimeter", 100)})
    {
        MakeList(std::move(columns), std::move(rows));
        RECT window, client;
        m_List.GetWindowRect(&window);
        m_List.GetClientRect(&client);
        // Window height less client height covers everything outside the client area, including a
        // horizontal scroll bar if the columns are wide enough to need one.
        int frame = (window.bottom - window.top) - client.bottom;
        // The 5 extra pixels show a strip of an eleventh row, so the tests also cover a row that
        // is only partly visible and must not count as part of the page.
        int height = frame + m_List.m_HeaderHeight + 10 * m_List.m_RowHeight + 5;
        m_List.SetWindowPos(nullptr, 0, 0, window.right - window.left, height,
                            SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        // The Page Up and Page Down expectations rely on this count. A failure here leaves
        // MakeRooms before the focus is set.
        ASSERT_EQ(m_List.GetVisibleRowCount(false), 10);
        SetFocus(m_List);
    }
    // Copies the selection in the container's own order, so it can be compared with the expected
    // rows, which the cases list in ascending order.
    std::vector<int> Selected() const
    {
        return std::vector<int>(m_List.m_SelectedItems.begin(), m_List.m_SelectedItems.end());
    }
};

struct KeyPress {
    int vk;
    std::vector<int> held;
};

// The expected values describe the state after the last stroke; states in between are not checked.
// Without cell focus, focusColumn is -1 after a key that moves the row, but stays at the 0 given
// to SelectItem after keys that leave the focus alone, such as Enter or Ctrl+A.
struct KeyCase {
    const char* name;
    bool cellFocus;
    std::vector<std::pair<int, UINT>> before;  // SelectItem (item, flags) calls, in column 0
    std::vector<KeyPress> strokes;
    std::vector<int> selected;
    int focusItem;
    int focusColumn;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from a gtest Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class KeyTableTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, MovesTheFocusAndTheSelection)
{
    MakeRooms();
    // The mode is set before the starting selection, so that SelectItem already works under it.
    m_List.m_CellFocus = GetParam().cellFocus;
    for (auto [item, flags] : GetParam().before)
        m_List.SelectItem(item, 0, flags);
    for (const KeyPress& k : GetParam().strokes)
        Stroke(k.vk, k.held);
    EXPECT_EQ(Selected(), GetParam().selected);
    EXPECT_EQ(m_List.m_FocusItem, GetParam().focusItem);
    EXPECT_EQ(m_List.m_FocusColumn, GetParam().focusColumn);
    if (GetParam().focusItem >= 0) {
        EXPECT_TRUE(m_List.IsItemVisible(GetParam().focusItem, -1)) << "brought into view";
    }
}

const std::vector<int> kShift{VK_SHIFT}, kCtrl{VK_CONTROL};
// Paging follows from ten whole rows: from row 0 Page Down lands on 9, the last row of the page,
// and from row 20 Page Up lands on 20 - 9 = 11. Plain Down counts from the selection, not the
// focus: with row 3 selected and the focus taken to 5 by two Ctrl+Downs, it selects row 4, not 6.
// With three columns, the third Tab finds the focus already in column 2 and leaves it there.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        KeyCase{"DownOnTheLastRowStays", false, {{29, 0}}, {{VK_DOWN, {}}}, {29}, 29, -1},
        KeyCase{"UpOnTheFirstRowStays", false, {{0, 0}}, {{VK_UP, {}}}, {0}, 0, -1},
        KeyCase{"DownWithoutASelectionSelectsTheFirstRow", false, {}, {{VK_DOWN, {}}}, {0}, 0, -1},
        KeyCase{"PageDownGoesToTheLastRowOfThePage", false, {{0, 0}}, {{VK_NEXT, {}}}, {9}, 9, -1},
        KeyCase{"PageDownStopsAtTheLastRow", false, {{25, 0}}, {{VK_NEXT, {}}}, {29}, 29, -1},
        KeyCase{"PageUpGoesBackAPageLessOne", false, {{20, 0}}, {{VK_PRIOR, {}}}, {11}, 11, -1},
        KeyCase{"EndAndHome", false, {{4, 0}}, {{VK_END, {}}, {VK_HOME, {}}}, {0}, 0, -1},
        KeyCase{"ShiftDownExtendsFromTheAnchor",
                false,
                {{3, 0}},
                {{VK_DOWN, kShift}, {VK_DOWN, kShift}},
                {3, 4, 5},
                5,
                -1},
        KeyCase{"CtrlDownMovesOnlyTheFocus", false, {{3, 0}}, {{VK_DOWN, kCtrl}}, {3}, 4, -1},
        KeyCase{"AfterCtrlDownDownGoesOnFromTheLowestSelectedRow",
                false,
                {{3, 0}},
                {{VK_DOWN, kCtrl}, {VK_DOWN, kCtrl}, {VK_DOWN, {}}},
                {4},
                4,
                -1},
        KeyCase{"TabMovesTheFocusCellRightAndStopsAtTheLast",
                true,
                {{2, 0}},
                {{VK_TAB, {}}, {VK_TAB, {}}, {VK_TAB, {}}},
                {2},
                2,
                2},
        KeyCase{"ShiftTabMovesItLeftAndStopsAtTheFirst",
                true,
                {{2, 0}},
                {{VK_TAB, {}}, {VK_TAB, kShift}, {VK_TAB, kShift}},
                {2},
                2,
                0},
        KeyCase{"RightAndLeftMoveTheFocusCell",
                true,
                {{2, 0}},
                {{VK_RIGHT, {}}, {VK_RIGHT, {}}, {VK_LEFT, {}}},
                {2},
                2,
                1},
        KeyCase{"CtrlTabDoesNothing", true, {{2, 0}}, {{VK_TAB, kCtrl}}, {2}, 2, 0},
        // Without cell focus these keys have no cell to move: a multiple selection stays.
        KeyCase{"TabWithoutCellFocusKeepsAMultipleSelection",
                false,
                {{2, 0}, {4, MK_SHIFT}},
                {{VK_TAB, {}}},
                {2, 3, 4},
                4,
                -1},
        KeyCase{"RightWithoutCellFocusKeepsAMultipleSelection",
                false,
                {{2, 0}, {4, MK_SHIFT}},
                {{VK_RIGHT, {}}, {VK_LEFT, {}}},
                {2, 3, 4},
                4,
                -1},
        KeyCase{"CtrlASelectsEveryRow",
                false,
                {{2, 0}},
                {{'A', kCtrl}},
                [] {
                    // The lambda is called on the spot to list rows 0 to 29, which must match the
                    // thirty rows MakeRooms creates by default.
                    std::vector<int> all;
                    for (int i = 0; i < 30; ++i)
                        all.push_back(i);
                    return all;
                }(),
                2,
                0},
        KeyCase{"EnterEscapeDeleteAndFunctionKeysDoNothing",
                false,
                {{2, 0}},
                {{VK_RETURN, {}}, {VK_ESCAPE, {}}, {VK_DELETE, {}}, {VK_F2, {}}},
                {2},
                2,
                0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(KeyboardTest, CtrlASendsNoSelectionNoticeAndASingleSelectListIgnoresIt)
{
    MakeRooms();
    m_List.SelectItem(2, 0, 0);
    // Counted after SelectItem, so a notice sent by that call is not blamed on Ctrl+A.
    size_t notices = NoticesOf(LCN_SELECTED).size();
    Stroke('A', {VK_CONTROL});
    EXPECT_EQ(m_List.m_SelectedItems.size(), 30u);
    EXPECT_EQ(NoticesOf(LCN_SELECTED).size(), notices);
    // Every row is still selected at this point, so the SelectItem call that follows must first
    // bring the selection down to row 5 before Ctrl+A is tried again.
    m_List.m_SingleSelect = TRUE;
    m_List.SelectItem(5, 0, 0);
    Stroke('A', {VK_CONTROL});
    EXPECT_EQ(Selected(), std::vector<int>{5});
}

// An arrow key scrolls by 5 pixels and Ctrl with the arrow by 50, so the first two strokes give 5
// and then 55. Neither end may be overshot, and scrolling must leave the selected row alone.
TEST_F(KeyboardTest, SidewaysScrollingStepsAndStopsAtBothEnds)
{
    // Three columns of 200 make 600 pixels, more than the default list width of 360, so there is
    // something to scroll.
    MakeRooms(RoomRows(30),
              {Column(L"Name", 200), Column(L"Area", 200), Column(L"Perimeter", 200)});
    m_List.SelectItem(2, 0, 0);
    Stroke(VK_RIGHT);
    EXPECT_EQ(m_List.GetScrollPos(SB_HORZ), 5);
    Stroke(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(m_List.GetScrollPos(SB_HORZ), 55);
    // Twenty steps of 50 ask for 1000 pixels more, well past the end, so the position has to be
    // clamped.
    for (int i = 0; i < 20; ++i)
        Stroke(VK_RIGHT, {VK_CONTROL});
    RECT client;
    m_List.GetClientRect(&client);
    // The last position is the one that puts the right edge of the columns at the right edge of
    // the client area. The client width is read from the window because a vertical scroll bar
    // narrows it.
    EXPECT_EQ(m_List.GetScrollPos(SB_HORZ), 600 - client.right) << "the range's end";
    EXPECT_LE(m_List.GetScrollPos(SB_HORZ), m_List.m_TotalWidth - 1);
    Stroke(VK_LEFT, {VK_CONTROL});
    EXPECT_EQ(m_List.GetScrollPos(SB_HORZ), 600 - client.right - 50);
    // Sixty steps of 5 cover 300 pixels, more than the distance left, so the last strokes press
    // against the left end.
    for (int i = 0; i < 60; ++i)
        Stroke(VK_LEFT);
    EXPECT_EQ(m_List.GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

struct SpaceCase {
    const char* name;
    bool cellFocus;
    int column;  // the focus column selected with the row
    int type;
    unsigned flags;
    bool selectRow;
    int noticeSubItem;  // the data column the owner hears of, -1 for no notice
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const SpaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpaceTest : public KeyboardTest, public ::testing::WithParamInterface<SpaceCase> {};

// Space only asks for a change: the list sends LCN_MODIFIED with the row and data column, and the
// owner decides about the value. This fixture's owner just records the notice, so the cell text
// must still be "0" afterwards.
TEST_P(SpaceTest, TogglesOnlyAWritableCheckCellOfTheCurrentRow)
{
    const SpaceCase& c = GetParam();
    // Row 1 is the one selected, so a notice that wrongly named row 0 would show up.
    MakeRooms({{L"1", L"Hall"}, {L"0", L"Bath"}},
              {Column(L"Done", 60, c.type, c.flags), Column(L"Name", 120)});
    m_List.m_CellFocus = c.cellFocus;
    // Without this call there is no current row, and Space must then send nothing.
    if (c.selectRow)
        m_List.SelectItem(1, c.column, 0);
    size_t selected = NoticesOf(LCN_SELECTED).size();
    Stroke(VK_SPACE);
    auto modified = NoticesOf(LCN_MODIFIED);
    if (c.noticeSubItem < 0) {
        EXPECT_TRUE(modified.empty());
    } else {
        ASSERT_EQ(modified.size(), 1u);
        EXPECT_EQ(modified[0].item, 1);
        EXPECT_EQ(modified[0].subItem, c.noticeSubItem);
    }
    EXPECT_EQ(NoticesOf(LCN_SELECTED).size(), selected) << "Space does not select";
    EXPECT_EQ(m_List.rows[1][0], L"0") << "the owner changes the value, not the list";
}

// With cell focus, the focused cell decides, so Space on the text column beside a check column
// sends nothing. Without it, the check cell in data column 0 is toggled.
INSTANTIATE_TEST_SUITE_P(
    Cells, SpaceTest,
    ::testing::Values(
        SpaceCase{"CheckCellOfTheFocusCell", true, 0, ITEM_TYPE_CHECK, 0, true, 0},
        SpaceCase{"ThreeStateCell", true, 0, ITEM_TYPE_TRISTATE, 0, true, 0},
        SpaceCase{"FocusOnAnotherCell", true, 1, ITEM_TYPE_CHECK, 0, true, -1},
        SpaceCase{"WithoutCellFocusTheFirstDataColumn", false, 0, ITEM_TYPE_CHECK, 0, true, 0},
        SpaceCase{"ReadOnlyCheckCell", true, 0, ITEM_TYPE_CHECK, ITEM_FLAG_READONLY, true, -1},
        SpaceCase{"TextCell", true, 0, ITEM_TYPE_TEXT, 0, true, -1},
        SpaceCase{"NoCurrentRow", true, 0, ITEM_TYPE_CHECK, 0, false, -1}),
    [](const ::testing::TestParamInfo<SpaceCase>& info) { return info.param.name; });

// ---- type-ahead ----

struct TypedKey {
    int vk;
    unsigned afterMs;  // time since the previous key
};

// rowAfterEachKey needs one entry for each key, because the test reads it by the key's index.
struct TypeAheadCase {
    const char* name;
    std::vector<std::wstring> names;
    int sortColumn;  // -1: not sorted, the first column is searched
    int startRow;    // selected before typing, -1 for none
    std::vector<TypedKey> keys;
    std::vector<int> rowAfterEachKey;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const TypeAheadCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypeAheadTest : public KeyboardTest, public ::testing::WithParamInterface<TypeAheadCase> {};

TEST_P(TypeAheadTest, FindsTheRowByItsFirstCharacters)
{
    // With a virtual clock, the time between keys is exactly what the case says, however slowly
    // the test runs. TearDown returns to the real clock.
    PlvUseVirtualClock(100000);
    const TypeAheadCase& c = GetParam();
    std::vector<std::vector<std::wstring>> rows;
    // The second column gets "150.5", "157.5", "164.5", "171.5" and so on. Equal lengths make text
    // order and number order agree, so sorting by it keeps the rows in place, and typing 1 then 6
    // moves from row 0 to row 2.
    for (size_t i = 0; i < c.names.size(); ++i)
        rows.push_back({c.names[i], std::to_wstring(150 + 7 * i) + L".5"});
    MakeRooms(rows, {Column(L"Name", 120), Column(L"Area", 100)});
    if (c.sortColumn >= 0)
        m_List.SortByColumn(c.sortColumn);
    if (c.startRow >= 0)
        m_List.SelectItem(c.startRow, 0, 0);
    for (size_t i = 0; i < c.keys.size(); ++i) {
        // The clock moves before the stroke, so afterMs is the gap between the previous key and
        // this one.
        PlvAdvanceClock(c.keys[i].afterMs);
        Stroke(c.keys[i].vk);
        int row = m_List.GetEffectiveFocusItem();
        EXPECT_EQ(row, c.rowAfterEachKey[i]) << "after key " << i;
    }
}

// These lie on either side of the type-ahead interval: 800 ms is already too late to continue a
// text, as the step cases below show.
const unsigned kQuick = 300, kLate = 800;
// Quick keys build up one text, while a late key starts another: B then a late R finds "Romeo" in
// row 2, where "BR" would have found "Bravo" in row 3. Case is ignored, so "brown" matches BR and
// keeps the focus. Repeating a letter cycles only while the text is that single letter; after A
// and N, a second N makes "ANN" and moves from "Anders" to "Anna".
INSTANTIATE_TEST_SUITE_P(
    Keys, TypeAheadTest,
    ::testing::Values(TypeAheadCase{"BThenRLandsOnTheFirstRowStartingBR",
                                    {L"Alpha", L"Beta", L"Bravo", L"Charlie"},
                                    -1,
                                    -1,
                                    {{'B', kLate}, {'R', kQuick}},
                                    {1, 2}},
                      TypeAheadCase{"BThenRKeepsARowThatAlreadyStartsBR",
                                    {L"Alpha", L"brown", L"Bravo"},
                                    -1,
                                    -1,
                                    {{'B', kLate}, {'R', kQuick}},
                                    {1, 1}},
                      TypeAheadCase{"ALateLetterStartsANewSearch",
                                    {L"Alpha", L"Beta", L"Romeo", L"Bravo"},
                                    -1,
                                    -1,
                                    {{'B', kLate}, {'R', kLate}},
                                    {1, 2}},
                      TypeAheadCase{"TheSameLetterQuicklyCyclesAndWraps",
                                    {L"Beta", L"Alpha", L"Bravo", L"Brown"},
                                    -1,
                                    -1,
                                    {{'B', kLate}, {'B', kQuick}, {'B', kQuick}, {'B', kQuick}},
                                    {0, 2, 3, 0}},
                      TypeAheadCase{"TheSameLetterLateMovesOnFromTheCurrentRow",
                                    {L"Beta", L"Alpha", L"Bravo"},
                                    -1,
                                    -1,
                                    {{'B', kLate}, {'B', kLate}},
                                    {0, 2}},
                      TypeAheadCase{
                          "NoMatchChangesNothing", {L"Alpha", L"Beta"}, -1, 1, {{'Z', kLate}}, {1}},
                      // A letter typed before in the text is appended like any other.
                      TypeAheadCase{"ALetterThatReturnsIsPartOfTheText",
                                    {L"Anders", L"Anna", L"Annabel", L"Anne"},
                                    -1,
                                    -1,
                                    {{'A', kLate}, {'N', kQuick}, {'N', kQuick}, {'A', kQuick}},
                                    {0, 0, 1, 1}},
                      TypeAheadCase{"DigitsSearchTheSortedColumn",
                                    {L"Hall", L"Bath", L"Kitchen", L"Study"},
                                    1,
                                    -1,
                                    {{'1', kLate}, {'6', kQuick}},
                                    {0, 2}},
                      TypeAheadCase{"NumberPadDigitsToo",
                                    {L"Hall", L"Bath", L"Kitchen", L"Study"},
                                    1,
                                    -1,
                                    {{VK_NUMPAD0 + 1, kLate}, {VK_NUMPAD0 + 7, kQuick}},
                                    {0, 3}}),
    [](const ::testing::TestParamInfo<TypeAheadCase>& info) { return info.param.name; });

// The fields up to currentRow are the arguments of the call; the last three are the expected step.
struct StepCase {
    const char* name;
    std::wstring text;
    unsigned lastTick;
    unsigned now;
    wchar_t ch;
    int currentRow;
    std::wstring textAfter;
    int startRow;
    bool extended;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

// The step is computed from its arguments alone, so these cases need neither a list nor a clock.
class TypeAheadStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(TypeAheadStepTest, GrowsOrRestartsTheText)
{
    const StepCase& c = GetParam();
    TypeAheadStep step = NextTypeAheadStep(c.text, c.lastTick, c.now, c.ch, c.currentRow);
    EXPECT_EQ(step.text, c.textAfter);
    EXPECT_EQ(step.startRow, c.startRow);
    EXPECT_EQ(step.extended, c.extended);
}

// The gap is now minus lastTick: 1799 - 1000 = 799 still appends, 800 starts again. Unsigned
// subtraction keeps this right when the tick count wraps, where 0x10 - 0xFFFFFF00 gives 0x110, or
// 272 ms. An appended text has its search start at currentRow + 1, which is 0 when no row is
// current (-1). A late, different letter starts from row 0 instead.
INSTANTIATE_TEST_SUITE_P(
    Steps, TypeAheadStepTest,
    ::testing::Values(
        StepCase{"InTimeAppends", L"B", 1000, 1799, L'R', 4, L"BR", 5, true},
        StepCase{"AtTheIntervalStartsAgain", L"B", 1000, 1800, L'R', 4, L"R", 0, false},
        StepCase{"LateSameLetterStartsAfterTheCurrentRow", L"B", 1000, 5000, L'B', 4, L"B", 5,
                 false},
        StepCase{"InTimeSameLetterCycles", L"B", 1000, 1100, L'B', 4, L"B", 5, true},
        StepCase{"ARepeatedFirstLetterAfterOthersIsAppended", L"BO", 1000, 1100, L'B', 4, L"BOB", 5,
                 true},
        StepCase{"TheFirstKeyEverAppendsToNothing", L"", 0, 10, L'A', -1, L"A", 0, true},
        StepCase{"TheTickCountWrapping", L"B", 0xFFFFFF00u, 0x00000010u, L'R', 0, L"BR", 1, true}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(TypeAheadKeys, LettersAndDigitsOnly)
{
    // These are virtual key codes, not characters. Letters and digits share their codes with the
    // upper-case characters, but the code of 'a' is number pad 1, so it must give '1'.
    for (UINT key = 0; key < 256; ++key) {
        bool letter = key >= 'A' && key <= 'Z', digit = key >= '0' && key <= '9';
        bool pad = key >= VK_NUMPAD0 && key <= VK_NUMPAD9;
        wchar_t ch = TypeAheadCharacter(key);
        if (letter || digit)
            EXPECT_EQ(ch, (wchar_t)key);
        else if (pad)
            EXPECT_EQ(ch, (wchar_t)(L'0' + key - VK_NUMPAD0));
        else
            EXPECT_EQ(ch, 0) << "key " << key << " types nothing";
    }
}

}  // namespace
}  // namespace listtest
