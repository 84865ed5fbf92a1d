/*
 * Selects cells, types keys and moves the focus, then checks the selection, the notices sent to
 * the parent and the editors that open inside a cell. SelectionTest runs a table of SelectItem
 * calls and compares the final state with the expected one. The edit tests open an editor by
 * selecting its cell and end it with Enter, Tab, Escape or a loss of focus. The result is read
 * from the LCN_MODIFIED notice, because the list leaves its own rows unchanged. An editor opens
 * only while the list has the Windows focus, so MakeEditList sets that up first.
 */
#include "listfixture.h"

#include "windows/wndinput.h"

namespace listtest {
namespace {

// ---- selection ----

struct SelectCall {
    // May lie outside the rows; -1 and 10 are used to show that such calls change nothing.
    int item;
    // Modifier bits as a mouse message carries them; 0 is a plain click.
    UINT flags;
};

// One run of clicks and the state expected after the last of them.
struct SelectionCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    bool singleSelect;
    std::vector<SelectCall> clicks;
    std::vector<int> selected;
    // The row from which a Shift click counts its range; a Shift click leaves it in place unless
    // there is none yet.
    int anchor;
    int focus;
    // The total over all clicks, so a click that should be silent shows up as a count lower than
    // the number of clicks.
    int selectedNotices;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectionTest : public ListTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, PlainRangeAndToggle)
{
    MakeList({Column(L"Name", 120), Column(L"Area", 100)}, RoomRows(10));
    // Set once the list exists and before the first click.
    m_List.m_SingleSelect = GetParam().singleSelect;
    for (const SelectCall& c : GetParam().clicks)
        m_List.SelectItem(c.item, 0, c.flags);
    std::vector<int> selected;
    m_List.GetSelectedItems(selected);
    EXPECT_EQ(selected, GetParam().selected);
    EXPECT_EQ(m_List.m_AnchorItem, GetParam().anchor);
    EXPECT_EQ(m_List.m_FocusItem, GetParam().focus);
    EXPECT_EQ((int)NoticesOf(LCN_SELECTED).size(), GetParam().selectedNotices);
}

const UINT kShift = MK_SHIFT, kCtrl = MK_CONTROL;
// Plain, Shift and Ctrl clicks differ in what they keep. A second Shift click counts again from
// the anchor: 3 to 7, then 1, leaves 1 to 3. Ctrl on a selected item removes it without a notice,
// yet anchor and focus still move to it, so they may name an unselected row. In single selection
// Shift and Ctrl act like a plain click, except that Ctrl on the selected item notifies a second
// time, while a plain click on it is silent.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SelectionTest,
    ::testing::Values(
        SelectionCase{
            "SelectingTheOnlySelectedItemAgainIsSilent", false, {{3, 0}, {3, 0}}, {3}, 3, 3, 1},
        SelectionCase{"SelectingAnotherNotifies", false, {{3, 0}, {5, 0}}, {5}, 5, 5, 2},
        SelectionCase{
            "ShiftExtendsFromTheAnchor", false, {{3, 0}, {7, kShift}}, {3, 4, 5, 6, 7}, 3, 7, 2},
        SelectionCase{"SecondShiftReplacesTheRange",
                      false,
                      {{3, 0}, {7, kShift}, {1, kShift}},
                      {1, 2, 3},
                      3,
                      1,
                      3},
        SelectionCase{"ShiftWithoutAnchorSelectsAlone", false, {{4, kShift}}, {4}, 4, 4, 1},
        SelectionCase{"CtrlOnASelectedItemRemovesItSilently",
                      false,
                      {{1, 0}, {3, kShift}, {2, kCtrl}},
                      {1, 3},
                      2,
                      2,
                      2},
        SelectionCase{"CtrlOnAnUnselectedItemAddsIt", false, {{1, 0}, {5, kCtrl}}, {1, 5}, 5, 5, 2},
        SelectionCase{
            "SingleSelectToggleLeavesTheItemAlone", true, {{1, 0}, {5, kCtrl}}, {5}, 5, 5, 2},
        SelectionCase{
            "SingleSelectTogglesASelectedItemBack", true, {{5, 0}, {5, kCtrl}}, {5}, 5, 5, 2},
        SelectionCase{"SingleSelectShiftIsPlain", true, {{2, 0}, {6, kShift}}, {6}, 6, 6, 2},
        SelectionCase{
            "OutsideTheRowsNothingChanges", false, {{2, 0}, {10, 0}, {-1, kShift}}, {2}, 2, 2, 1}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(ListTest, ManySelectedItemsHaveNoFocusColumn)
{
    MakeList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT)}, RoomRows(10));
    m_List.m_CellFocus = TRUE;
    SetFocus(m_List);
    m_List.SelectItem(2, 1, 0);
    EXPECT_EQ(m_List.m_FocusColumn, 1);
    // Selecting the edit cell has opened its editor, which holds the focus. Taking the focus back
    // ends that edit before the range is extended.
    m_List.SetFocus();
    m_List.SelectItem(4, 1, MK_SHIFT);
    EXPECT_EQ(m_List.m_FocusColumn, -1);
    EXPECT_EQ(m_List.GetEffectiveFocusColumn(), -1);
    EXPECT_EQ(NoticesOf(LCN_SELECTED).back().subItem, -1) << "the notice names no column";
    m_List.ClearSelection();
    // The vector starts with a stray value to show that GetSelectedItems empties it even when it
    // returns FALSE.
    std::vector<int> selected{9};
    EXPECT_FALSE(m_List.GetSelectedItems(selected));
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(m_List.m_AnchorItem, -1);
}

TEST_F(ListTest, AnItemBelowTheViewIsScrolledIntoViewAQuarterSecondLater)
{
    // With the virtual clock, time passes only through PlvAdvanceClock, so the delay can be
    // checked to the millisecond.
    PlvUseVirtualClock(1000);
    MakeList({Column(L"Name", 120), Column(L"Area", 100)}, RoomRows(30), 360, 200);
    SetFocus(m_List);
    m_List.SelectItem(20, 0, 0);
    Pump();
    EXPECT_FALSE(m_List.IsItemVisible(20, -1)) << "not yet";
    // 249 ms are one short of the delay; the single millisecond after it completes the 250.
    PlvAdvanceClock(249);
    Pump();
    EXPECT_FALSE(m_List.IsItemVisible(20, -1));
    PlvAdvanceClock(1);
    Pump();
    EXPECT_TRUE(m_List.IsItemVisible(20, -1));
    EXPECT_EQ(m_List.FirstDrawnRow() + m_List.GetVisibleRowCount(false) - 1, 20)
        << "the item comes in as the last whole row";
}

// ---- in-place editing ----

class EditTest : public ListTest {
protected:
    // The focus is set last, when the list exists. EditItem refuses a list without it, and cell
    // focus lets a selection name a column.
    void MakeEditList(std::vector<CListColumn> columns, std::vector<std::vector<std::wstring>> rows)
    {
        MakeList(std::move(columns), std::move(rows));
        m_List.m_CellFocus = TRUE;
        SetFocus(m_List);
    }
    // Pumps after each key, so its effect, including any messages it posts, is complete before the
    // next key or check.
    void Key(int vk)
    {
        PlvKeyStroke(vk);
        Pump();
    }
    // Reads the text box, not the cell; the two differ as soon as something is typed.
    std::wstring EditText() { return m_List.m_ListEdit.GetWindowTextString(); }
};

TEST_F(EditTest, SelectingAnEditCellOpensTheBoxOverIt)
{
    MakeEditList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT)}, RoomRows(5));
    ASSERT_TRUE(m_List.SelectItem(2, 1, 0));
    EXPECT_TRUE(m_List.m_Editing);
    ASSERT_TRUE(IsWindowVisible(m_List.m_ListEdit));
    EXPECT_EQ(GetFocus(), m_List.m_ListEdit.m_hWnd);
    EXPECT_EQ(EditText(), L"19.25");
    // EM_GETSEL packs the start into the low word and the end into the high word; 5 is the length
    // of 19.25.
    DWORD selection = (DWORD)SendMessageW(m_List.m_ListEdit, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 5) << "all of the text is selected";
    RECT cell{}, box{};
    m_List.GetItemRect(2, 1, cell);
    GetWindowRect(m_List.m_ListEdit, &box);
    // The window rectangle is in screen coordinates and the cell's in the list's. A RECT is
    // converted as two points.
    MapWindowPoints(nullptr, m_List, (LPPOINT)&box, 2);
    // The box leaves the cell's border free: for a cell from 120 to 220 it starts at 122 and is 95
    // wide, so it ends at 217, three pixels before the edge.
    EXPECT_EQ(box.left, cell.left + 2);
    EXPECT_EQ(box.top, cell.top + 3);
    EXPECT_EQ(box.right - box.left, cell.right - cell.left - 5);
}

TEST_F(EditTest, EscapeEndsWithoutAChange)
{
    MakeEditList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT)}, RoomRows(5));
    m_List.SelectItem(2, 1, 0);
    // Changes the text first, so that Escape has something to discard.
    Key('7');
    Key(VK_ESCAPE);
    EXPECT_FALSE(m_List.m_Editing);
    EXPECT_FALSE(IsWindowVisible(m_List.m_ListEdit));
    EXPECT_EQ(GetFocus(), m_List.m_hWnd);
    EXPECT_TRUE(NoticesOf(LCN_MODIFIED).empty());
}

TEST_F(EditTest, EnterHandsTheEditedTextToTheParent)
{
    MakeEditList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT)}, RoomRows(5));
    m_List.SelectItem(2, 1, 0);
    // The whole text is selected when the box opens, so the first key replaces it and the second
    // is added: 42, not 19.2542.
    Key('4');
    Key('2');
    Key(VK_RETURN);
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].item, 2);
    EXPECT_EQ(modified[0].subItem, 1);
    ASSERT_TRUE(modified[0].hasText) << "the parent learns the new value";
    EXPECT_EQ(modified[0].text, L"42");
    EXPECT_FALSE(m_List.m_Editing);
    EXPECT_EQ(m_List.rows[2][1], L"19.25") << "the list never writes a cell";
}

TEST_F(EditTest, TabEndsWithAChangeAndATabForTheList)
{
    MakeEditList({Column(L"Name", 120, ITEM_TYPE_EDIT), Column(L"Area", 100, ITEM_TYPE_EDIT)},
                 RoomRows(5));
    m_List.SelectItem(1, 0, 0);
    // Not sent through Key, whose Pump would also handle the Tab that the list is to receive.
    PlvKeyStroke(VK_TAB);
    MSG m;
    // Dispatch up to the end of the edit, then look for the list's key before it is handled.
    while (m_List.m_Editing && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // Nothing was typed; leaving with Tab counts as a change all the same.
    EXPECT_EQ(NoticesOf(LCN_MODIFIED).size(), 1u);
    // The filter on the list's window tells its own Tab from the one typed into the box, and
    // PM_NOREMOVE leaves the message in the queue.
    ASSERT_TRUE(PeekMessageW(&m, m_List, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)VK_TAB);
}

TEST_F(EditTest, LosingTheFocusEndsTheEditAsAChange)
{
    MakeEditList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT)}, RoomRows(5));
    m_List.SelectItem(3, 1, 0);
    SetFocus(m_Parent);
    Pump();
    EXPECT_FALSE(m_List.m_Editing);
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].key, 0) << "notices to the parent carry no key";
    // The text is the cell's old one: losing the focus sends a notice even when nothing was typed.
    EXPECT_EQ(modified[0].text, L"22.25");
}

TEST_F(EditTest, ScrollingTakesTheFocusBackAndEndsTheEdit)
{
    MakeEditList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT)}, RoomRows(30));
    m_List.SelectItem(1, 1, 0);
    ASSERT_TRUE(m_List.m_Editing);
    // SendMessage returns after the wheel is handled, so the edit has already ended and no Pump is
    // needed.
    SendMessageW(m_List, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_FALSE(m_List.m_Editing);
    EXPECT_EQ(NoticesOf(LCN_MODIFIED).size(), 1u);
}

TEST_F(EditTest, ReadOnlyAndPlainTextCellsOpenNoEditor)
{
    MakeEditList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT, ITEM_FLAG_READONLY)},
                 RoomRows(5));
    // TRUE does not mean that an editor opened; cells that have none return it too. That is why
    // m_Editing is checked as well.
    EXPECT_TRUE(m_List.EditItem(1, 0));
    EXPECT_TRUE(m_List.EditItem(1, 1));
    EXPECT_FALSE(m_List.m_Editing);
    SetFocus(m_Parent);
    EXPECT_FALSE(m_List.EditItem(1, 1)) << "only a list with the focus edits";
}

TEST_F(EditTest, AnEditorThatCannotOpenLeavesNoEditBehind)
{
    MakeEditList({Column(L"Name", 120), Column(L"Area", 100, ITEM_TYPE_EDIT)}, RoomRows(5));
    // Allows no more thunks than are in use, so the editor's window cannot get the one it needs
    // and opening fails.
    PlvLimitThunks(PlvThunksInUse());
    BOOL opened = m_List.EditItem(1, 1);
    // Set back right after the call, so that the limit affects EditItem alone.
    PlvLimitThunks(0);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(m_List.m_Editing);
}

TEST_F(EditTest, TheIntegerFilterFlipsTheSignWithTheCaret)
{
    const unsigned flags = ITEM_FLAG_EDIT_INTEGER | ITEM_FLAG_EDIT_NUMBER_OPTION1;
    MakeEditList({Column(L"Name", 120), Column(L"Count", 100, ITEM_TYPE_EDIT, flags)},
                 {{L"a", L"15"}});
    m_List.SelectItem(0, 1, 0);
    // Puts the caret behind the 15 and drops the selection. The minus key then adds a sign in
    // front and the caret moves from 2 to 3; pressed again, it removes the sign and the caret
    // returns to 2.
    SendMessageW(m_List.m_ListEdit, EM_SETSEL, 2, 2);
    Key(VK_OEM_MINUS);
    EXPECT_EQ(EditText(), L"-15");
    EXPECT_EQ(LOWORD(SendMessageW(m_List.m_ListEdit, EM_GETSEL, 0, 0)), 3);
    Key(VK_OEM_MINUS);
    EXPECT_EQ(EditText(), L"15");
    EXPECT_EQ(LOWORD(SendMessageW(m_List.m_ListEdit, EM_GETSEL, 0, 0)), 2);
    Key('A');
    Key(VK_OEM_PERIOD);
    EXPECT_EQ(EditText(), L"15") << "letters and points are refused";
    EXPECT_TRUE(GetWindowLongW(m_List.m_ListEdit, GWL_STYLE) & ES_RIGHT);
}

// ---- combo box ----

TEST_F(EditTest, TheComboEndsWhenItLosesTheFocus)
{
    CListColumn kind = Column(L"Kind", 120, ITEM_TYPE_COMBO);
    // Given unsorted on purpose: the combo sorts its entries, so an index into this list is not an
    // index in the box.
    kind.m_ComboList = {L"Room", L"Hall", L"Bath"};
    MakeEditList({Column(L"Name", 100), kind}, {{L"a", L"Hall"}, {L"b", L"Attic"}});
    m_List.SelectItem(0, 1, 0);
    ASSERT_TRUE(m_List.m_Editing);
    HWND combo = m_List.m_ListCombo.m_hWnd;
    ASSERT_TRUE(IsWindowVisible(combo));
    // Sorted entries: Bath, Hall, Room; the cell's text is selected.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    RECT box, cell;
    GetWindowRect(combo, &box);
    m_List.GetItemRect(0, 1, cell);
    EXPECT_EQ(box.bottom - box.top, cell.bottom - cell.top) << "as high as the cell";
    // Index 2 in sorted order is Room.
    ASSERT_TRUE(PlvChooseComboItem(combo, 2));
    SetFocus(m_Parent);
    Pump();
    // The combo hears of its focus loss only through the list, which hands it back.
    EXPECT_FALSE(m_List.m_Editing);
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].text, L"Room");
    EXPECT_FALSE(IsWindowVisible(combo));
}

TEST_F(EditTest, AComboTextThatMatchesNoEntryEndsEmpty)
{
    CListColumn kind = Column(L"Kind", 120, ITEM_TYPE_COMBO);
    kind.m_ComboList = {L"Room", L"Hall"};
    MakeEditList({Column(L"Name", 100), kind}, {{L"b", L"Attic"}});
    m_List.SelectItem(0, 1, 0);
    // Attic is in the cell but not in the list, so the box opens with nothing chosen.
    EXPECT_EQ(SendMessageW(m_List.m_ListCombo, CB_GETCURSEL, 0, 0), CB_ERR);
    Key(VK_RETURN);
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    // The notice carries an empty text, not the cell's old one; a parent that stores it would
    // blank the cell.
    EXPECT_EQ(modified[0].text, L"");
}

TEST_F(EditTest, AnEditableComboTakesTypedText)
{
    CListColumn kind =
        Column(L"Kind", 120, ITEM_TYPE_COMBO, ITEM_FLAG_COMBO_EDITABLE | ITEM_FLAG_EDIT_UPPER);
    kind.m_ComboList = {L"ROOM", L"HALL"};
    MakeEditList({Column(L"Name", 100), kind}, {{L"a", L"HALL"}});
    m_List.SelectItem(0, 1, 0);
    // Only a combo that accepts typing has an edit window inside it.
    ASSERT_NE(m_List.m_ListCombo.GetEditChild(), nullptr);
    // The keys are pressed without Shift, so the capitals come from ITEM_FLAG_EDIT_UPPER. The
    // result matches neither entry and is handed over as typed.
    Key('B');
    Key('Y');
    Key(VK_RETURN);
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].text, L"BY") << "typed over the selected text, in upper case";
}

// ---- date picker ----

TEST_F(EditTest, ADateOnlyEditEndsWithTheTimeCleared)
{
    CListColumn when = Column(L"When", 160, ITEM_TYPE_DATE, ITEM_FLAG_DATE_ONLY);
    // The cell holds year, month, day, hour, minute and second as 14 digits: 31 January 2024,
    // 23:59:58.
    MakeEditList({Column(L"Name", 100), when}, {{L"a", L"20240131235958"}});
    m_List.SelectItem(0, 1, 0);
    ASSERT_TRUE(m_List.m_Editing);
    HWND picker = m_List.m_ListDate.m_hWnd;
    SYSTEMTIME shown{};
    ASSERT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, (LPARAM)&shown), GDT_VALID);
    EXPECT_EQ(shown.wDay, 31);
    // F4 drops the calendar down, which moves the focus away from the picker. The edit has to
    // survive this, although other losses of focus end it.
    Key(VK_F4);
    HWND calendar = (HWND)SendMessageW(picker, DTM_GETMONTHCAL, 0, 0);
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(m_List.m_Editing) << "opening the calendar does not end the edit";
    EXPECT_TRUE(NoticesOf(LCN_MODIFIED).empty());
    // One day back, from the 31st to the 30th. The first Enter picks the day and closes the
    // calendar; only the second one reaches the picker and ends the edit.
    Key(VK_LEFT);
    Key(VK_RETURN);
    EXPECT_EQ(SendMessageW(picker, DTM_GETMONTHCAL, 0, 0), 0);
    EXPECT_EQ(GetFocus(), picker) << "the picker takes the focus back";
    EXPECT_TRUE(m_List.m_Editing);
    Key(VK_RETURN);
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    // For a date the text only tells whether there is one, 1 or 0; the value itself is in the date
    // member.
    EXPECT_EQ(modified[0].text, L"1");
    ASSERT_TRUE(modified[0].hasDate);
    EXPECT_EQ(modified[0].date.wYear, 2024);
    EXPECT_EQ(modified[0].date.wDay, 30);
    EXPECT_EQ(modified[0].date.wHour, 0);
    EXPECT_EQ(modified[0].date.wMinute, 0);
    EXPECT_EQ(modified[0].date.wSecond, 0);
}

TEST_F(EditTest, APickerWithoutADateEndsWithZero)
{
    CListColumn when = Column(L"When", 200, ITEM_TYPE_DATE, ITEM_FLAG_DATE_NONE);
    MakeEditList({Column(L"Name", 100), when}, {{L"a", L""}});
    m_List.SelectItem(0, 1, 0);
    ASSERT_TRUE(m_List.m_Editing);
    SYSTEMTIME shown{};
    EXPECT_EQ(SendMessageW(m_List.m_ListDate, DTM_GETSYSTEMTIME, 0, (LPARAM)&shown), GDT_NONE);
    SetFocus(m_Parent);
    Pump();
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].text, L"0");
    // A date structure comes along even when no date is set, so a parent has to look at the text
    // to tell the cases apart.
    ASSERT_TRUE(modified[0].hasDate);
    SYSTEMTIME zero{};
    // SYSTEMTIME is eight WORDs without padding, so comparing the bytes compares every field.
    EXPECT_EQ(std::memcmp(&modified[0].date, &zero, sizeof zero), 0);
}

TEST_F(EditTest, ATimeOnlyEditKeepsTheTimeAndDropsTheDate)
{
    CListColumn when = Column(L"Time", 160, ITEM_TYPE_DATE, ITEM_FLAG_TIME_ONLY);
    MakeEditList({Column(L"Name", 100), when}, {{L"a", L"20240131081500"}});
    m_List.SelectItem(0, 1, 0);
    HWND picker = m_List.m_ListDate.m_hWnd;
    // A time is changed with up and down arrows instead of a calendar.
    EXPECT_TRUE(GetWindowLongW(picker, GWL_STYLE) & DTS_UPDOWN);
    Key(VK_UP);  // the hour
    Key(VK_ESCAPE);
    EXPECT_TRUE(NoticesOf(LCN_MODIFIED).empty()) << "escape changes nothing";
    // The second edit starts again from the cell's 08:15, so one step up gives 9. A 10 would mean
    // that the escaped edit had left its hour behind.
    m_List.SelectItem(0, 1, 0);
    Key(VK_UP);
    Key(VK_RETURN);
    std::vector<Notice> modified = NoticesOf(LCN_MODIFIED);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].date.wHour, 9);
    EXPECT_EQ(modified[0].date.wMinute, 15);
    EXPECT_EQ(modified[0].date.wYear, 0);
    EXPECT_EQ(modified[0].date.wDay, 0);
}

// ---- pictures of the open editors ----

struct EditorCase {
    // Used in the test's name and in the name of the saved picture.
    const char* name;
    int type;
    unsigned flags;
    // Goes into the middle cell, in the form its column type expects.
    std::wstring text;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const EditorCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorPictureTest : public EditTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorPictureTest, TheEditorSitsInItsCell)
{
    PlvSetThemesAvailable(true);
    CListColumn edited = Column(L"Value", 170, GetParam().type, GetParam().flags);
    edited.m_ComboList = {L"Room", L"Hall", L"Bath"};
    MakeEditList({Column(L"Name", 100), edited, Column(L"Note", 80)},
                 {{L"Room 1", L"Hall", L"a"},
                  {L"Room 2", GetParam().text, L"b"},
                  {L"Room 3", L"Bath", L"c"}});
    // The middle cell of three by three, so the picture shows neighbours on every side of the
    // editor.
    m_List.SelectItem(1, 1, 0);
    ASSERT_TRUE(m_List.m_Editing);
    HBITMAP picture = PlvCaptureWindow(m_Parent);
    // Widened character by character for the file name, which is right for plain ASCII names only.
    std::string name = GetParam().name;
    EXPECT_TRUE(PlvSaveBitmapPng(picture, L"list_editor_" + std::wstring(name.begin(), name.end()) +
                                              L".png"));
    // The cell under the editor shows the editing look: the window colour, no gradient.
    RECT cell;
    m_List.GetItemRect(1, 1, cell);
    // A point just inside the cell's lower left corner, in the strip the editor leaves free. It is
    // converted because the picture is taken of the parent, not of the list.
    POINT corner{cell.left + 2, cell.bottom - 3};
    MapWindowPoints(m_List, m_Parent, &corner, 1);
    EXPECT_EQ(PlvBitmapPixel(picture, corner.x, corner.y), m_List.m_WindowColour);
    DeleteObject(picture);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, EditorPictureTest,
    ::testing::Values(EditorCase{"edit", ITEM_TYPE_EDIT, ITEM_FLAG_EDIT_REAL, L"12.5"},
                      EditorCase{"combo", ITEM_TYPE_COMBO, 0, L"Room"},
                      EditorCase{"editable_combo", ITEM_TYPE_COMBO, ITEM_FLAG_COMBO_EDITABLE,
                                 L"Room"},
                      EditorCase{"date", ITEM_TYPE_DATE, 0, L"20240131081500"}),
    [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

}  // namespace
}  // namespace listtest
