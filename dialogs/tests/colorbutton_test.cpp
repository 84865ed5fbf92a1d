// The colour button and its picker, driven by keys and mouse as a user would: the keyboard
// movement between the grid and the two text entries, the choice and its notifications, the
// colour dialog behind "More Colors...", and the picker's place on the screen.
#include "dialogs/colorbutton.h"

#include "windows/win.h"
#include "windows/atlwnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Tests the picker at two levels: the step from entry to entry as a plain function over a table,
// and a real subclassed button inside a popup window. A click does not return until the picker has
// closed, so the input has to be queued before it, as keys posted to the button or as steps posted
// to the parent, and the picker's own message loop delivers it. The parent records the
// notification codes, which the tests compare with a few expected sequences next to the final
// colour.
const int kButtonId = 1058;

// ---- keyboard movement ----

struct MoveCase {
    const char* name;
    // Either a grid cell from 0 to 39 or one of the kPicker constants for the text entries and for
    // no entry at all.
    int from;
    // Left and right move by 1, up and down by 8, the number of cells in a grid row.
    int delta;
    bool automaticShown;
    bool moreColorsShown;
    int to;
};

// Lets GoogleTest print the case's name when a parameter is reported.
std::ostream& operator<<(std::ostream& out, const MoveCase& c)
{
    return out << c.name;
}

// The entries form a ring: Automatic, cells 0 to 39, More Colors. 12 + 8 = 20 stays in the grid,
// 35 + 8 = 43 runs past 39 and lands on More Colors, and 3 - 8 = -5 falls before 0 and lands on
// Automatic. A hidden text entry is passed over, so with both hidden the step from 39 goes to 0.
const MoveCase kMoveCases[] = {
    {"down_from_last_row_reaches_more_colors", 35, 8, true, true, kPickerMoreColors},
    {"up_from_first_row_reaches_automatic", 3, -8, true, true, kPickerAutomatic},
    {"right_from_last_cell_reaches_more_colors", 39, 1, true, true, kPickerMoreColors},
    {"left_from_first_cell_reaches_automatic", 0, -1, true, true, kPickerAutomatic},
    {"right_from_more_colors_wraps_to_automatic", kPickerMoreColors, 1, true, true,
     kPickerAutomatic},
    {"left_from_automatic_wraps_to_more_colors", kPickerAutomatic, -1, true, true,
     kPickerMoreColors},
    {"down_from_automatic_reaches_the_first_cell", kPickerAutomatic, 8, true, true, 0},
    {"up_from_more_colors_reaches_the_last_cell", kPickerMoreColors, -8, true, true, 39},
    {"first_forward_key_reaches_automatic", kPickerNoEntry, 1, true, true, kPickerAutomatic},
    {"first_backward_key_reaches_more_colors", kPickerNoEntry, -8, true, true, kPickerMoreColors},
    {"down_inside_the_grid", 12, 8, true, true, 20},
    {"left_from_first_cell_skips_hidden_automatic", 0, -1, false, true, kPickerMoreColors},
    {"right_from_last_cell_skips_hidden_more_colors", 39, 1, true, false, kPickerAutomatic},
    {"without_text_entries_right_wraps_in_the_grid", 39, 1, false, false, 0},
    {"without_text_entries_left_wraps_in_the_grid", 0, -1, false, false, 39},
};

class PickerMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PickerMove, ReachesTheNextShownEntry)
{
    const MoveCase& c = GetParam();
    EXPECT_EQ(NextPickerEntry(c.from, c.delta, c.automaticShown, c.moreColorsShown), c.to);
}

INSTANTIATE_TEST_SUITE_P(Keys, PickerMove, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the button in a window ----

// The button's parent: reflects the button's notifications back to it, as the settings page
// does, records the colour notifications, and runs steps while the picker is open, each after
// what the one before it posted has been handled.
class ButtonParent : public CWindowImpl<ButtonParent> {
public:
    std::vector<UINT> m_Codes;
    std::vector<std::function<void()>> m_Steps;
    // Index of the step that the next WM_APP runs; ClickAndWhileOpen sets it back to 0 for each
    // click.
    std::size_t m_NextStep = 0;

    // The handlers come before the reflection, so a message they handle stops there, while others
    // such as the button's click command and owner-draw request go back to the button.
    BEGIN_MSG_MAP(ButtonParent)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    MESSAGE_HANDLER(WM_APP, OnWhilePickerOpen)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled)
    {
        const auto* notify = reinterpret_cast<const ColorButtonNotify*>(lParam);
        if (notify->hdr.idFrom != kButtonId) {
            // Clearing the flag lets a notification from another control go on through the map;
            // for the button's own it stays set and the code is only recorded.
            handled = FALSE;
            return 0;
        }
        m_Codes.push_back(notify->hdr.code);
        return 0;
    }
    LRESULT OnWhilePickerOpen(UINT, WPARAM, LPARAM, BOOL&)
    {
        if (m_NextStep >= m_Steps.size())
            return 0;
        // The index moves on before the step runs and the step is a copy, so the callable stays
        // valid while it runs, whatever happens to the list.
        const std::function<void()> step = m_Steps[m_NextStep++];
        step();
        // Posting again instead of looping puts this message behind whatever the step has just
        // posted. A mouse move posted by one step is therefore handled before the next step reads
        // the hot entry.
        if (m_NextStep < m_Steps.size())
            PostMessageW(m_hWnd, WM_APP, 0, 0);
        return 0;
    }
};

class ColorButtonTest : public ::testing::Test {
protected:
    void SetUp() override { Open(RECT{100, 100, 500, 300}); }
    void TearDown() override
    {
        // The handlers set by the tests capture local variables by reference, so none may stay
        // installed after its test.
        PlvSetColorDialogHandler(nullptr);
        if (m_Parent.m_hWnd != nullptr)
            m_Parent.DestroyWindow();
        Pump();
    }

    void Open(const RECT& place)
    {
        // A test may open a second window. Destroying the first also destroys its button, which
        // detaches m_Button so that it can subclass the new one.
        if (m_Parent.m_hWnd != nullptr)
            m_Parent.DestroyWindow();
        RECT rect = place;
        m_Parent.Create(nullptr, rect, L"Colour", WS_POPUP | WS_VISIBLE);
        HWND button =
            CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24,
                            m_Parent, reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
        ASSERT_TRUE(m_Button.SubclassWindow(button));
        const LONG style = GetWindowLongW(button, GWL_STYLE);
        // The button type is a number in the low bits and not a set of flags, so the old type is
        // masked out before the owner-draw type is put in.
        SetWindowLongW(button, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
        Pump();
    }

    static void Pump()
    {
        MSG msg;
        // Takes messages for every window of this thread and returns as soon as the queue is
        // empty, without waiting for more.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Clicks the button with the keys already waiting for the picker; returns once the picker
    // has closed.
    void ClickWithKeys(std::initializer_list<int> keys)
    {
        // The keys are posted, not sent, so they wait in the queue until the picker's loop fetches
        // them. The list has to end with a key that closes the picker, such as Escape, Enter or
        // Space, or the click below would not return.
        for (int key : keys)
            PostMessageW(m_Button, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        m_Parent.m_Codes.clear();
        SendMessageW(m_Button, BM_CLICK, 0, 0);
    }

    // Clicks the button and runs the steps inside the picker's loop while the picker is open.
    void ClickAndWhileOpen(std::vector<std::function<void()>> steps)
    {
        m_Parent.m_Steps = std::move(steps);
        m_Parent.m_NextStep = 0;
        // Nothing pumps between this post and the click, so the first step runs only once the
        // picker's loop is going. One of the steps must bring about the closing of the picker.
        PostMessageW(m_Parent, WM_APP, 0, 0);
        m_Parent.m_Codes.clear();
        SendMessageW(m_Button, BM_CLICK, 0, 0);
        // The steps refer to the caller's local variables and are dropped before those go out of
        // scope.
        m_Parent.m_Steps.clear();
    }

    // A point of the picker's client area over the entry.
    POINT PointOf(int entry) const
    {
        RECT client{};
        GetClientRect(m_Button.GetPickerWindow(), &client);
        // Asks the button's own hit test pixel by pixel from the top left, so the tests need no
        // knowledge of the picker's layout. An entry that is not shown gives a test failure and a
        // point outside the client area.
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                if (m_Button.HitTest(POINT{x, y}) == entry)
                    return POINT{x, y};
        ADD_FAILURE() << "no point over entry " << entry;
        return POINT{-1, -1};
    }

    void PostToPicker(UINT msg, POINT point)
    {
        PostMessageW(m_Button.GetPickerWindow(), msg, 0, MAKELPARAM(point.x, point.y));
    }

    ButtonParent m_Parent;
    CColorButton m_Button;
};

// The three possible outcomes. A change is announced before the picker closes; a cancel and a
// choice of the same colour announce none and differ only in the last code.
const std::vector<UINT> kCancelled = {COLORBTN_DROPDOWN, COLORBTN_CLOSEUP, COLORBTN_SELENDCANCEL};
const std::vector<UINT> kChanged = {COLORBTN_DROPDOWN, COLORBTN_SELCHANGE, COLORBTN_CLOSEUP,
                                    COLORBTN_SELENDOK};
const std::vector<UINT> kKept = {COLORBTN_DROPDOWN, COLORBTN_CLOSEUP, COLORBTN_SELENDOK};

struct KeysCase {
    const char* name;
    // An initializer_list does not own its elements. The copies GoogleTest makes of a case stay
    // valid because the arrays belong to kKeysCases, which lives as long as the program.
    std::initializer_list<int> keys;
    COLORREF start;
    COLORREF end;
    const std::vector<UINT>* codes;
};

std::ostream& operator<<(std::ostream& out, const KeysCase& c)
{
    return out << c.name;
}

const COLORREF kGreen = RGB(0, 147, 0);
const COLORREF kBlack = RGB(0, 0, 0);

// Every case starts with no hot entry. Right three times visits Automatic, cell 0 and cell 1; Down
// three times visits Automatic, cell 0 and cell 8. Down twice ends on cell 0, which is black, so
// starting from black gives a confirmed choice without a change.
const KeysCase kKeysCases[] = {
    {"escape_cancels", {VK_DOWN, VK_DOWN, VK_ESCAPE}, kGreen, kGreen, &kCancelled},
    {"enter_without_hot_entry_cancels", {VK_RETURN}, kGreen, kGreen, &kCancelled},
    {"more_colors_then_right_wraps_to_automatic",
     {VK_UP, VK_RIGHT, VK_RETURN},
     kGreen,
     kAutomaticColor,
     &kChanged},
    {"second_cell_of_the_grid",
     {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN},
     kGreen,
     RGB(165, 42, 0),
     &kChanged},
    {"space_picks_like_enter",
     {VK_DOWN, VK_DOWN, VK_DOWN, VK_SPACE},
     kGreen,
     RGB(139, 0, 0),
     &kChanged},
    {"current_colour_again_sends_no_change", {VK_DOWN, VK_DOWN, VK_RETURN}, kBlack, kBlack, &kKept},
    {"other_keys_are_dropped", {'A', VK_TAB, VK_ESCAPE}, kGreen, kGreen, &kCancelled},
};

class PickerKeys : public ColorButtonTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(PickerKeys, ChooseOrCancelWithTheirNotifications)
{
    const KeysCase& c = GetParam();
    m_Button.SetColor(c.start);
    ClickWithKeys(c.keys);
    EXPECT_EQ(m_Button.GetColor(), c.end);
    EXPECT_EQ(m_Parent.m_Codes, *c.codes);
    // The handle must be null again after the click, whether the picker was confirmed or
    // cancelled.
    EXPECT_EQ(m_Button.GetPickerWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickerKeys, ::testing::ValuesIn(kKeysCases),
                         [](const ::testing::TestParamInfo<KeysCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ColorButtonTest, DownFromTheLastRowOpensTheColourDialogFromMoreColors)
{
    m_Button.SetColor(kGreen);
    COLORREF offered = 0;
    DWORD flags = 0;
    // Takes the place of the system dialog: it notes what the button offered, puts in a colour and
    // answers true, as if the user had pressed OK.
    PlvSetColorDialogHandler([&](CHOOSECOLORW& dialog) {
        offered = dialog.rgbResult;
        flags = dialog.Flags;
        dialog.rgbResult = RGB(10, 20, 30);
        return true;
    });
    // From no entry: Automatic, cells 0, 8, 16, 24, 32, then "More Colors...".
    ClickWithKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(offered, kGreen);
    // Masked to the three flags of interest, so further flags would not fail the test. CC_RGBINIT
    // is what makes the dialog start from rgbResult.
    EXPECT_EQ(flags & (CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT),
              static_cast<DWORD>(CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT));
    EXPECT_EQ(m_Button.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(m_Parent.m_Codes, kChanged);
}

TEST_F(ColorButtonTest, ACancelledColourDialogKeepsTheColour)
{
    m_Button.SetColor(kGreen);
    PlvSetColorDialogHandler([](CHOOSECOLORW&) { return false; });
    // Up with no hot entry goes straight to More Colors, so Enter opens the dialog. Its cancel
    // ends the picker as cancelled too, without going back to the grid.
    ClickWithKeys({VK_UP, VK_RETURN});
    EXPECT_EQ(m_Button.GetColor(), kGreen);
    EXPECT_EQ(m_Parent.m_Codes, kCancelled);
}

TEST_F(ColorButtonTest, TheChosenEntryIsTheCurrentColour)
{
    const struct {
        COLORREF color;
        int chosen;
    } cases[] = {{kAutomaticColor, kPickerAutomatic}, {RGB(255, 0, 0), 16}, {RGB(1, 2, 3), -2}};
    // Red sits in cell 16, the first cell of the third row. RGB(1, 2, 3) is neither in the grid
    // nor automatic and is reported as -2.
    for (const auto& c : cases) {
        m_Button.SetColor(c.color);
        int chosen = kPickerNoEntry;
        ClickAndWhileOpen({[&] {
            chosen = m_Button.GetChosenEntry();
            PostMessageW(m_Button, WM_KEYDOWN, VK_ESCAPE, 0);
        }});
        EXPECT_EQ(chosen, c.chosen) << std::hex << c.color;
    }
}

TEST_F(ColorButtonTest, TheMouseHoversAndPicksACell)
{
    m_Button.SetColor(kGreen);
    int hovered = kPickerNoEntry;
    // Two steps are needed: the posted move has to be handled before the second step can read the
    // hot entry and release the button over the same cell.
    ClickAndWhileOpen({[&] { PostToPicker(WM_MOUSEMOVE, PointOf(16)); },
                       [&] {
                           hovered = m_Button.GetHotEntry();
                           PostToPicker(WM_LBUTTONUP, PointOf(16));
                       }});
    EXPECT_EQ(hovered, 16);
    EXPECT_EQ(m_Button.GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(m_Parent.m_Codes, kChanged);
}

TEST_F(ColorButtonTest, ReleasingOutsideEveryEntryOrARightClickCancels)
{
    for (UINT msg : {static_cast<UINT>(WM_LBUTTONUP), static_cast<UINT>(WM_RBUTTONDOWN)}) {
        m_Button.SetColor(kGreen);
        ClickAndWhileOpen({[&] {
            RECT client{};
            GetClientRect(m_Button.GetPickerWindow(), &client);
            // The point lies 20 pixels beyond the bottom right corner of the client area, so it is
            // over no entry for either message.
            PostToPicker(msg, POINT{client.right + 20, client.bottom + 20});
        }});
        EXPECT_EQ(m_Button.GetColor(), kGreen);
        EXPECT_EQ(m_Parent.m_Codes, kCancelled);
    }
}

TEST_F(ColorButtonTest, ReleasingOnMoreColorsOpensTheColourDialog)
{
    m_Button.SetColor(kAutomaticColor);
    COLORREF offered = 0;
    // Answers false, a cancelled dialog, so the test sees the offered colour while the button must
    // stay on Automatic.
    PlvSetColorDialogHandler([&](CHOOSECOLORW& dialog) {
        offered = dialog.rgbResult;
        return false;
    });
    ClickAndWhileOpen({[&] { PostToPicker(WM_LBUTTONUP, PointOf(kPickerMoreColors)); }});
    // "Automatic" has no colour of its own: the dialog starts from the colour the button shows.
    EXPECT_EQ(offered, GetSysColor(COLOR_APPWORKSPACE));
    EXPECT_EQ(m_Button.GetColor(), kAutomaticColor);
    EXPECT_EQ(m_Parent.m_Codes, kCancelled);
}

TEST_F(ColorButtonTest, ThePickerStaysOnTheWorkArea)
{
    RECT work{};
    // The work area leaves out the taskbar, and the two edge cases are placed relative to it so
    // that they hold at any screen size.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const struct {
        const char* name;
        RECT parent;
    } places[] = {
        {"middle", RECT{300, 300, 700, 500}},
        {"bottom edge", RECT{300, work.bottom - 40, 700, work.bottom + 160}},
        {"right edge", RECT{work.right - 60, 300, work.right + 340, 500}},
    };
    for (const auto& place : places) {
        Open(place.parent);
        RECT picker{}, button{};
        GetWindowRect(m_Button, &button);
        ClickAndWhileOpen({[&] {
            GetWindowRect(m_Button.GetPickerWindow(), &picker);
            PostMessageW(m_Button, WM_KEYDOWN, VK_ESCAPE, 0);
        }});
        // At the right edge the button starts 50 pixels before the limit, so a picker 148 wide
        // would run 98 pixels over it if it simply lined up with the button.
        EXPECT_LE(picker.right, work.right) << place.name;
        EXPECT_GE(picker.left, work.left) << place.name;
        // The picker hangs below the button if it fits and sits on top of it otherwise. In the
        // bottom case the button ends at work.bottom - 40 + 10 + 24, only 6 pixels above the
        // limit, so the picker has to go up.
        if (button.bottom + (picker.bottom - picker.top) > work.bottom)
            EXPECT_EQ(picker.bottom, button.top) << place.name;
        else
            EXPECT_EQ(picker.top, button.bottom) << place.name;
        // The width is the same in all three places: near an edge the picker is moved, not
        // narrowed.
        EXPECT_EQ(picker.right - picker.left, 144 + 4) << place.name;
    }
}

TEST_F(ColorButtonTest, ADisabledButtonShowsNoSwatch)
{
    m_Button.SetColor(RGB(255, 0, 0));
    Pump();
    RECT client{};
    GetClientRect(m_Button, &client);
    const int x = 20, y = client.bottom / 2;
    HBITMAP enabled = PlvCaptureWindow(m_Button);
    EXPECT_EQ(PlvBitmapPixel(enabled, x, y), RGB(255, 0, 0));
    DeleteObject(enabled);
    EnableWindow(m_Button, FALSE);
    // Handles the repaint caused by disabling the button before the window is captured.
    Pump();
    HBITMAP disabled = PlvCaptureWindow(m_Button);
    EXPECT_EQ(PlvBitmapPixel(disabled, x, y), GetSysColor(COLOR_BTNFACE));
    DeleteObject(disabled);
}

TEST_F(ColorButtonTest, PictureOfTheOpenPicker)
{
    m_Button.SetColor(RGB(255, 0, 0));
    const std::string dir = PLANIVO_BINARY_DIR;
    const std::wstring path = std::wstring(dir.begin(), dir.end()) + L"/colorpicker-open.png";
    bool saved = false;
    // Hovering cell 25 while red, cell 16, is the current colour puts a hot entry and a chosen
    // entry into the same picture.
    ClickAndWhileOpen({[&] { PostToPicker(WM_MOUSEMOVE, PointOf(25)); },
                       [&] {
                           // Saved from inside the loop, since the picker's window no longer
                           // exists once the click returns. The test checks only that the file was
                           // written, not how it looks.
                           saved = PlvSaveWindowPng(m_Button.GetPickerWindow(), path);
                           PostMessageW(m_Button, WM_KEYDOWN, VK_ESCAPE, 0);
                       }});
    EXPECT_TRUE(saved);
}

}  // namespace
