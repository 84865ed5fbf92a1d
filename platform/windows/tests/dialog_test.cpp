// Dialog templates and the dialog manager: parsing, dialog units, controls, dialog keys and
// the standard controls' behaviour.
#include "windows/comctl.h"
#include "windows/dlgapi.h"
#include "windows/gdiapi.h"
#include "windows/wndinput.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace wintest;

namespace {

// Used by the parser test and by the DialogTest fixture. The tests index the items by their order
// here, 0 for the hidden frame up to 5 for Cancel, and look the controls up by their ids, so a new
// control belongs at the end. The comment line, the doubled quotes and the NOT are inside the raw
// string and reach the parser.
const char kTemplate[] = R"(206 DIALOGEX 0, 0, 178, 35
STYLE DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Progress"
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    // the hidden frame marks where the animation goes
    CONTROL         "",1232,"Static",SS_BLACKFRAME | NOT WS_VISIBLE,116,5,51,25
    LTEXT           "A ""quoted"" label",1234,6,5,98,9
    AUTOCHECKBOX    "Check",1240,6,21,50,10
    EDITTEXT        1241,60,21,40,12,ES_UPPERCASE | ES_AUTOHSCROLL
    DEFPUSHBUTTON   "OK",IDOK,120,20,25,12
    PUSHBUTTON      "Cancel",IDCANCEL,148,20,25,12,WS_DISABLED
END
)";

TEST(DialogTemplateTest, ParsesStatementsControlsAndStyles)
{
    DLGTEMPLATE t;
    std::wstring error;
    ASSERT_TRUE(PlvParseDialogTemplate(kTemplate, t, &error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(t.cx, 178);
    EXPECT_EQ(t.cy, 35);
    EXPECT_EQ(t.caption, L"Progress");
    EXPECT_EQ(t.fontPoints, 10);
    EXPECT_EQ(t.style, (DWORD)(DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION |
                               WS_SYSMENU));
    // Stops the test on a mismatch, as the lines below index up to items[5].
    ASSERT_EQ(t.items.size(), 6u);
    EXPECT_EQ(t.items[0].id, 1232);
    // A control is visible by default; NOT has to take that bit away again rather than add one.
    EXPECT_EQ(t.items[0].style & WS_VISIBLE, 0u);
    // The static type is a number in the low bits, not a flag, so it is compared under its mask.
    EXPECT_EQ(t.items[0].style & SS_TYPEMASK, (DWORD)SS_BLACKFRAME);
    EXPECT_EQ(t.items[1].text, L"A \"quoted\" label");
    EXPECT_EQ(t.items[1].className, L"Static");
    EXPECT_EQ(t.items[3].className, L"Edit");
    EXPECT_TRUE(t.items[3].style & ES_UPPERCASE);
    EXPECT_EQ(t.items[4].id, IDOK);
    EXPECT_TRUE(t.items[5].style & WS_DISABLED);
}

TEST(DialogTemplateTest, RejectsDamagedTemplatesWithTheLine)
{
    struct Case {
        const char* text;
        const wchar_t* fragment;
    } cases[] = {
        {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", L"line 1"},
        {"1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_NOSUCHSTYLE\nBEGIN\nEND\n", L"line 2"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\nLTEXT \"x\", 1, 2, 3\nEND\n", L"line 3"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\nLTEXT \"x\", 1, 2, 3, 4, 5\n", L"missing END"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\nWIDGET 1, 2, 3, 4, 5\nEND\n", L"line 3"},
        {"1 DIALOGEX 0, 0, 10, 10\nCAPTION \"open\nBEGIN\nEND\n", L"line 2"},
    };
    for (const Case& c : cases) {
        DLGTEMPLATE t;
        std::wstring error;
        EXPECT_FALSE(PlvParseDialogTemplate(c.text, t, &error)) << c.text;
        // A substring search leaves the rest of the message free to change.
        EXPECT_NE(error.find(c.fragment), std::wstring::npos) << c.text;
    }
}

// What LoggingProc has seen: the wParam of the WM_COMMAND messages in order of arrival, and the
// control offered the focus at start.
struct DialogLog {
    std::vector<WPARAM> commands;
    HWND initFocus = nullptr;
};
// The dialog procedure finds its log through this global. It must be set before the dialog is
// created, because WM_INITDIALOG arrives during creation and LoggingProc uses the pointer without
// a null test.
DialogLog* g_log = nullptr;

INT_PTR LoggingProc(HWND /*h*/, UINT msg, WPARAM w, LPARAM /*l*/)
{
    if (msg == WM_INITDIALOG) {
        // For WM_INITDIALOG, wParam is the control that will get the focus if the answer is TRUE.
        g_log->initFocus = (HWND)w;
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        // The value stays packed, control id in the low word and notification code in the high
        // word, so tests compare it with MAKEWPARAM.
        g_log->commands.push_back(w);
        return TRUE;
    }
    return FALSE;
}

// Pumps as a dialog's message loop does: dialog keys first.
void DialogPump(HWND dialog)
{
    // No window filter is given, so messages posted to the child controls are taken too.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessageW has already translated and dispatched a message when it returns TRUE;
        // doing it again here would handle the message twice.
        if (!IsDialogMessageW(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}

// Gives the tests a new visible dialog made from kTemplate, with the focus on the check box 1240
// and the start-up messages already pumped.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = &log;
        ASSERT_TRUE(PlvParseDialogTemplate(kTemplate, t, nullptr));
        // The template text has no WS_VISIBLE, and the mouse and keyboard tests need a dialog on
        // screen.
        t.style |= WS_VISIBLE;
        dialog = CreateDialogIndirectParamW(nullptr, &t, nullptr, LoggingProc, 0);
        ASSERT_NE(dialog, nullptr);
        SetForegroundWindow(dialog);
        Pump();
    }
    void TearDown() override
    {
        // The log stays connected until the dialog is gone and the queue is empty, as LoggingProc
        // can still be called in between.
        DestroyWindow(dialog);
        Pump();
        g_log = nullptr;
    }
    // The result is in screen coordinates, which the tests hand to PlvMouseButton and
    // PlvMoveCursor.
    POINT CenterOf(HWND h)
    {
        RECT r;
        GetWindowRect(h, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    DLGTEMPLATE t;
    HWND dialog = nullptr;
    DialogLog log;
};

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheDialogFont)
{
    HFONT font = (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0);
    ASSERT_NE(font, nullptr);
    // 4 horizontal and 8 vertical dialog units make one base unit, so after the mapping left and
    // top hold the base units in pixels. With a base of 6 by 13, for example, the width is 178 * 6
    // / 4 = 267 and the height 35 * 13 / 8, rounded to 57.
    RECT units{4, 8, 0, 0};
    MapDialogRect(dialog, &units);
    RECT client, label;
    GetClientRect(dialog, &client);
    // The template's size is that of the client area; caption and frame come on top of it.
    EXPECT_EQ(client.right, MulDiv(178, units.left, 4));
    EXPECT_EQ(client.bottom, MulDiv(35, units.top, 8));
    HWND status = GetDlgItem(dialog, 1234);
    GetWindowRect(status, &label);
    // Two points are one RECT: both corners go from screen to client coordinates.
    MapWindowPoints(nullptr, dialog, (LPPOINT)&label, 2);
    EXPECT_EQ(label.left, MulDiv(6, units.left, 4));
    EXPECT_EQ(label.top, MulDiv(5, units.top, 8));
    EXPECT_EQ((HFONT)SendMessageW(status, WM_GETFONT, 0, 0), font);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1232)));
    // The first tab stop gets the focus when WM_INITDIALOG answers TRUE.
    EXPECT_EQ(log.initFocus, GetDlgItem(dialog, 1240));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1240));
}

// Follows the tab order from the check box through the edit field and OK and back round to the
// check box, then presses Enter and Escape there.
TEST_F(DialogTest, EnterEscapeAndTabAreDialogKeys)
{
    PlvKeyStroke(VK_TAB);
    DialogPump(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1241));
    PlvKeyStroke(VK_TAB);
    DialogPump(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));  // the disabled Cancel button is skipped
    PlvKeyStroke(VK_TAB);
    DialogPump(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1240));
    // Moving the focus through the edit field can log notifications of its own.
    log.commands.clear();
    // The focus is on the check box, so Enter has to find the default button. Escape is expected
    // to report IDCANCEL even though the template disables that button.
    PlvKeyStroke(VK_RETURN);
    PlvKeyStroke(VK_ESCAPE);
    DialogPump(dialog);
    EXPECT_EQ(log.commands, (std::vector<WPARAM>{MAKEWPARAM(IDOK, BN_CLICKED),
                                                 MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
}

TEST_F(DialogTest, ButtonsClickOnReleaseInsideAndCheckBoxesToggle)
{
    HWND check = GetDlgItem(dialog, 1240);
    POINT c = CenterOf(check);
    log.commands.clear();
    PlvMouseButton(WM_LBUTTONDOWN, c);
    PlvMouseButton(WM_LBUTTONUP, c);
    DialogPump(dialog);
    // The check box changes its own state; LoggingProc merely records the click.
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(log.commands, std::vector<WPARAM>{MAKEWPARAM(1240, BN_CLICKED)});
    // Released outside: no click.
    PlvMouseButton(WM_LBUTTONDOWN, c);
    // Pumping between the steps lets the button handle the press before the cursor leaves it.
    DialogPump(dialog);
    PlvMoveCursor(POINT{c.x + 500, c.y});
    DialogPump(dialog);
    PlvMouseButton(WM_LBUTTONUP, POINT{c.x + 500, c.y});
    DialogPump(dialog);
    // Still checked from the first click; a second click would have cleared it and logged another
    // command.
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(log.commands.size(), 1u);
    // A disabled button gets no input at all.
    PlvMouseButton(WM_LBUTTONDOWN, CenterOf(GetDlgItem(dialog, IDCANCEL)));
    PlvMouseButton(WM_LBUTTONUP, CenterOf(GetDlgItem(dialog, IDCANCEL)));
    DialogPump(dialog);
    EXPECT_EQ(log.commands.size(), 1u);
}

TEST_F(DialogTest, EditTypesWithItsStylesAndNotifiesChanges)
{
    HWND edit = GetDlgItem(dialog, 1241);
    SetFocus(edit);
    log.commands.clear();
    // The text goes A, AB, A, AC, which makes the four EN_CHANGE notifications counted below.
    for (int vk : std::initializer_list<int>{'A', 'B', VK_BACK, 'C'})
        PlvKeyStroke(vk);
    DialogPump(dialog);
    wchar_t buf[16];
    GetWindowTextW(edit, buf, 16);
    EXPECT_STREQ(buf, L"AC");  // ES_UPPERCASE
    int changes = 0;
    for (WPARAM w : log.commands)
        if (w == MAKEWPARAM(1241, EN_CHANGE))
            ++changes;
    EXPECT_EQ(changes, 4);
    // The limit counts the text already there: AC has two characters, so X fits as the third and Y
    // is refused.
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    for (int vk : std::initializer_list<int>{'X', 'Y'})
        PlvKeyStroke(vk);
    DialogPump(dialog);
    GetWindowTextW(edit, buf, 16);
    EXPECT_STREQ(buf, L"ACX");
}

}  // namespace

namespace {

// One sorted list to choose from and one box to type into. WS_VISIBLE is in the style, so the test
// need not add it.
const char kComboTemplate[] = R"(1 DIALOGEX 0, 0, 120, 60
STYLE DS_SETFONT | WS_POPUP | WS_VISIBLE
FONT 10, "MS Shell Dlg"
BEGIN
    COMBOBOX        1400, 6, 6, 60, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL
    COMBOBOX        1401, 6, 26, 60, 60, CBS_DROPDOWN | CBS_UPPERCASE
END
)";

TEST(ComboBoxTest, ListAndDropDownStylesSelectFindAndNotify)
{
    DLGTEMPLATE t;
    ASSERT_TRUE(PlvParseDialogTemplate(kComboTemplate, t, nullptr));
    DialogLog log;
    // This test does not use the fixture, so it connects its local log itself and must disconnect
    // it before returning.
    g_log = &log;
    HWND dialog = CreateDialogIndirectParamW(nullptr, &t, nullptr, LoggingProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1400), drop = GetDlgItem(dialog, 1401);
    // Sorting turns this order into Inches 0, Meters 1, Millimeters 2; the indexes below rely on
    // that.
    for (const wchar_t* s : {L"Millimeters", L"Meters", L"Inches"})
        SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
    wchar_t buf[32];
    SendMessageW(list, CB_GETLBTEXT, 0, (LPARAM)buf);
    EXPECT_STREQ(buf, L"Inches");  // sorted
    // Start index -1 searches from the top, and the match ignores case.
    EXPECT_EQ(SendMessageW(list, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"meters"), 1);
    EXPECT_EQ(SendMessageW(list, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"Feet"), CB_ERR);
    // Adding strings selects nothing.
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);
    log.commands.clear();
    // Stands for the user's choice, which notifies the parent; CB_SETCURSEL alone sends no
    // CBN_SELCHANGE.
    ASSERT_TRUE(PlvChooseComboItem(list, 2));
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 2);
    GetWindowTextW(list, buf, 32);
    EXPECT_STREQ(buf, L"Millimeters");
    EXPECT_EQ(log.commands, (std::vector<WPARAM>{MAKEWPARAM(1400, CBN_SELENDOK),
                                                 MAKEWPARAM(1400, CBN_SELCHANGE)}));
    // With three items, index 3 is one past the end.
    EXPECT_FALSE(PlvChooseComboItem(list, 3));
    // The drop-down style types into its own edit field, which follows CBS_UPPERCASE.
    SetForegroundWindow(dialog);
    SetFocus(drop);
    log.commands.clear();
    PlvKeyStroke('M');
    DialogPump(dialog);
    GetWindowTextW(drop, buf, 32);
    EXPECT_STREQ(buf, L"M");
    // Searches the log rather than comparing it whole, since other notifications may be there too.
    EXPECT_NE(std::find(log.commands.begin(), log.commands.end(), MAKEWPARAM(1401, CBN_EDITCHANGE)),
              log.commands.end());
    SendMessageW(drop, CB_ADDSTRING, 0, (LPARAM)L"LAYER1");
    // Selecting an item replaces the typed M in the edit field.
    SendMessageW(drop, CB_SETCURSEL, 0, 0);
    GetWindowTextW(drop, buf, 32);
    EXPECT_STREQ(buf, L"LAYER1");
    DestroyWindow(dialog);
    g_log = nullptr;
}

// The group box spans x 4 to 154 and y 3 to 93, around the check box and the edit field. The combo
// box's 128 units are the height with its list open and reach beyond the dialog's 100.
const char kGroupedTemplate[] = R"(1 DIALOGEX 0, 0, 160, 100
STYLE DS_SETFONT | WS_POPUP | WS_VISIBLE
FONT 8, "MS Shell Dlg"
BEGIN
    GROUPBOX        "Group", 1500, 4, 3, 150, 90
    AUTOCHECKBOX    "Inside", 1501, 12, 16, 60, 10
    EDITTEXT        1502, 12, 32, 60, 12
    COMBOBOX        1503, 12, 50, 80, 128, CBS_DROPDOWNLIST | WS_VSCROLL
END
)";

// A group box listed first lies above the controls inside it; it must neither hide them nor
// take their clicks.
TEST(GroupBoxTest, TheControlsInsideShowAndTakeTheMouse)
{
    DLGTEMPLATE t;
    ASSERT_TRUE(PlvParseDialogTemplate(kGroupedTemplate, t, nullptr));
    // A procedure that answers FALSE to everything is enough, as this test reads no commands.
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, &t, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    HWND check = GetDlgItem(dialog, 1501), edit = GetDlgItem(dialog, 1502);
    RECT r{};
    GetWindowRect(check, &r);
    EXPECT_EQ(WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), check);
    GetWindowRect(edit, &r);
    // The popup has no border or caption, so client coordinates are also pixel positions in the
    // captured picture.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    HBITMAP picture = PlvCaptureWindow(dialog);
    // 3 pixels in from the left is past the field's border, and half the height is well away from
    // top and bottom.
    EXPECT_EQ(PlvBitmapPixel(picture, r.left + 3, (r.top + r.bottom) / 2),
              GetSysColor(COLOR_WINDOW))
        << "the edit field shows through the group box";
    DeleteObject(picture);
    // The template gives the height of the open list; the closed box is one line high.
    RECT combo{};
    GetWindowRect(GetDlgItem(dialog, 1503), &combo);
    // 14 units is the height of one line, and 8 pixels are allowed on top. With a vertical base of
    // 13 the limit is 23 + 8 = 31 pixels, where 128 units would give 208.
    RECT line{0, 0, 0, 14};
    MapDialogRect(dialog, &line);
    EXPECT_LE(combo.bottom - combo.top, line.bottom + 8);
    DestroyWindow(dialog);
}

}  // namespace
