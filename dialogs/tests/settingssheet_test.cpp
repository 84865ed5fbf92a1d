// The settings sheet with both pages on the module's own dialog templates: what the pages show
// of the working copy, what they write back, "Defaults", OK and Cancel. The timers run on a
// virtual clock, so "within 100 ms" is one advance of the clock.
#include "dialogs/settingssheet.h"
#include "res/resources.h"
#include "shell/appdata.h"
#include "shell/globals.h"

#include "windows/win.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the test's steps inside the sheet's modal loop: the driver window gets a message that
// the loop delivers as soon as the sheet is shown.
std::function<void()> g_Scenario;

// The procedure runs a scenario at most once. A WM_APP that arrives while none is waiting falls
// through to DefWindowProcW, so a stray or repeated message does nothing.
LRESULT CALLBACK DriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP && g_Scenario) {
        // The scenario is taken out of the global and the global cleared before the call, because
        // a scenario pumps messages itself and can re-enter this procedure. Were it still set,
        // another WM_APP would start the same steps a second time inside the first run.
        const std::function<void()> scenario = std::move(g_Scenario);
        g_Scenario = nullptr;
        scenario();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A record whose every field differs from the defaults.
CSettingsData Edited()
{
    CSettingsData s;
    s.m_CustomTolerance = 0.25;
    s.m_PolylineWidth = 3.5;
    s.m_ColorMode = 2;
    s.m_UseCustomLayer = 0;
    s.m_FavoriteColor = RGB(0, 147, 0);
    s.m_ToleranceMode = 1;
    s.m_IslandDetection = 0;
    s.m_CustomLayerName = L"Rooms";
    s.m_SplineMode = 1;
    s.m_DialogRect = {10, 20, 300, 400};
    s.m_ColumnWidths = {11, 22, 33, 44, 55, 66};
    // Off on purpose: with drawing units on, page 1 replaces the units by the drawing's on its
    // tick, and the 6 set below would not last through a test.
    s.m_UseDrawingUnits = 0;
    s.m_Units = 6;
    s.m_AreaUnitName = L"m2";
    s.m_PerimeterUnitName = L"m";
    s.m_DecimalPlaces = 2;
    s.m_SuppressTrailingZeros = 0;
    s.m_IndexPrefix = L"Room ";
    s.m_IndexStart = 101;
    s.m_LabelHeightMode = 11;
    s.m_TableHeightMode = 11;
    s.m_LabelHeight = 2.5;
    s.m_TableHeight = 3.75;
    return s;
}

// The rectangle and the column widths are compared on their own besides IsEqual, so a difference
// in them fails the test whether or not IsEqual looks at them.
void ExpectAllFieldsEqual(const CSettingsData& a, const CSettingsData& b)
{
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_EQ(a.m_DialogRect, b.m_DialogRect);
    EXPECT_EQ(a.m_ColumnWidths, b.m_ColumnWidths);
}

// Gives each test its own clock, language, drawing units and hidden driver window. Run posts the
// scenario and enters the modal loop; the scenario then drives the sheet through Tick, Press and
// the reading helpers, and must end by pressing OK or Cancel, or DoModal would not return.
class SettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(PlvGetResources(), nullptr) << "the module's resources are linked in";
        // The clock is switched before a test creates its sheet, so that the timers the sheet and
        // pages start run on virtual time from the beginning.
        PlvUseVirtualClock(1000);
        UseLocale(1033);
        m_OldDrawingUnits = g_DrawingUnits;
        // Millimetres, the same units as in the defaults. After "Defaults" the page's own tick
        // therefore finds nothing to change, and a test that needs the other case sets another
        // value.
        g_DrawingUnits = 4;
        // SetUp runs for each test, but a window class can be registered only once under its name
        // in a process. The static keeps the first result, so later tests neither register again
        // nor fail.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DriverProc;
            wc.lpszClassName = L"SettingsSheetTestDriver";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Created without WS_VISIBLE and never shown: it serves only as a target for the posted
        // message.
        m_Driver = CreateWindowExW(0, L"SettingsSheetTestDriver", L"", WS_POPUP, 0, 0, 10, 10,
                                   nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_Driver);
        g_DrawingUnits = m_OldDrawingUnits;
        // The object belongs to m_App, which is destroyed with the fixture after this method, so
        // the global must not keep pointing at it.
        g_AppData = nullptr;
        PlvUseRealClock();
    }

    // The new object replaces the one of an earlier call, which is destroyed in the assignment.
    // The global has to be set again straight afterwards, as it still points at the old object
    // until then.
    void UseLocale(int locale)
    {
        m_App = std::make_unique<CAppData>(locale);
        g_AppData = m_App.get();
    }

    // Shows the sheet on `live`, runs the scenario inside its loop and answers its result.
    int Run(CSettingsSheet& sheet, std::function<void(CSettingsSheet&)> scenario)
    {
        // The sheet is captured by reference, which holds because DoModal below returns only after
        // the scenario has ended it. The scenario itself is copied into the closure.
        g_Scenario = [&sheet, scenario] { scenario(sheet); };
        // Posted before the loop exists: the message waits in the thread's queue until the sheet's
        // modal loop fetches it and dispatches it to DriverProc.
        PostMessageW(m_Driver, WM_APP, 0, 0);
        return static_cast<int>(sheet.DoModal(nullptr));
    }

    // Empties the thread's queue from inside a scenario. While a scenario runs, the modal loop is
    // waiting for it to return, so posted messages and due timers are handled only when the
    // scenario pumps.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // One period of the sheet's and the pages' timers.
    static void Tick()
    {
        PlvAdvanceClock(100);
        Pump();
    }
    static void Press(CSettingsSheet& sheet, int id)
    {
        // Posted, not sent, so the press takes effect at the next Pump or Tick. A press that ends
        // a scenario stays in the queue and reaches the sheet from its modal loop, after the
        // scenario has returned; the sheet is thus not closed under the running steps.
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static std::wstring Text(HWND page, int id)
    {
        // Zeroed, so a missing control reads as an empty string. Longer text is cut to 299
        // characters and the terminator.
        wchar_t buffer[300] = {};
        GetDlgItemTextW(page, id, buffer, 300);
        return buffer;
    }
    static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
    // Answers the index of the chosen item, or CB_ERR (-1) when nothing is chosen.
    static LRESULT Selected(HWND page, int id)
    {
        return SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
    }

    std::unique_ptr<CAppData> m_App;
    HWND m_Driver = nullptr;
    int m_OldDrawingUnits = 4;
};

TEST_F(SettingsSheetTest, ThePagesShowTheWorkingCopyAndOkKeepsItAsItWas)
{
    const CSettingsData live = Edited();
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, live);
    const int result = Run(sheet, [](CSettingsSheet& s) {
        HWND page1 = s.m_Page1;
        EXPECT_EQ(s.GetWindowTextString(), L"Program Settings");
        // Page 2 gets its window only when it is first shown. Its handle must therefore be read
        // after SetActivePage, as is done further down, and not at the start of the scenario.
        EXPECT_FALSE(s.m_Page2.m_Initialised);
        EXPECT_FALSE(Checked(page1, CSettingsPage1::kUseDrawingUnits));
        // The list index is the unit's number itself: m_Units 6 selects item 6, which reads
        // "Meters".
        EXPECT_EQ(Selected(page1, CSettingsPage1::kUnits), 6);
        EXPECT_EQ(Text(page1, CSettingsPage1::kUnits), L"Meters");
        EXPECT_EQ(Text(page1, CSettingsPage1::kDecimalPlaces), L"2");
        EXPECT_EQ(Text(page1, CSettingsPage1::kIndexPrefix), L"Room ");
        EXPECT_EQ(Text(page1, CSettingsPage1::kIndexStart), L"101");
        EXPECT_EQ(Text(page1, CSettingsPage1::kLabelHeight), L"2.5");
        EXPECT_EQ(Text(page1, CSettingsPage1::kTableHeight), L"3.75");
        EXPECT_TRUE(Checked(page1, CSettingsPage1::kLabelCustomHeight));
        // m_UseCustomLayer is 0, so the current layer is chosen, yet the name of the custom layer
        // is still shown and must survive OK.
        EXPECT_TRUE(Checked(page1, CSettingsPage1::kCurrentLayer));
        EXPECT_EQ(Text(page1, CSettingsPage1::kLayerName), L"Rooms");
        EXPECT_EQ(Text(page1, CSettingsPage1::kAreaGroup), L"Area Settings");
        EXPECT_TRUE(s.SetActivePage(1));
        HWND page2 = s.m_Page2;
        EXPECT_TRUE(Checked(page2, CSettingsPage2::kCustomTolerance));
        EXPECT_EQ(Text(page2, CSettingsPage2::kToleranceValue), L"0.25");
        EXPECT_EQ(Text(page2, CSettingsPage2::kPolylineWidth), L"3.5");
        EXPECT_FALSE(Checked(page2, CSettingsPage2::kIslandDetection));
        EXPECT_TRUE(Checked(page2, CSettingsPage2::kAcceleratedSplines));
        EXPECT_TRUE(Checked(page2, CSettingsPage2::kRandomColor));
        EXPECT_EQ(s.m_Page2.m_ColorButton.GetColor(), RGB(0, 147, 0));
        // The colour button is greyed by the page's timer and not while the page is being filled,
        // so the state is read after a tick. Colour mode 2 is the random colour, which leaves the
        // favourite one out of use.
        Tick();
        EXPECT_FALSE(Enabled(page2, CSettingsPage2::kColorButton));
        EXPECT_TRUE(IsWindowEnabled(s.m_DefaultsButton));
        Press(s, IDOK);
    });
    EXPECT_EQ(result, 1);
    // Both pages have been shown and stored without an edit, so a value that changed on its way
    // through the controls, such as 0.25 or 3.5 read back from text, would show up here.
    ExpectAllFieldsEqual(sheet.m_WorkingSettings, live);
}

TEST_F(SettingsSheetTest, DefaultsThenOkGivesTheDefaultsInEveryField)
{
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, Edited());
    const int result = Run(sheet, [](CSettingsSheet& s) {
        // With both pages created, "Defaults" has to refresh the controls of each. A page that
        // still showed the edited values would write them back into the working copy on its tick
        // or at OK.
        EXPECT_TRUE(s.SetActivePage(1));
        Press(s, CSettingsSheet::kDefaultsButtonId);
        Tick();
        Press(s, IDOK);
    });
    EXPECT_EQ(result, 1);
    ExpectAllFieldsEqual(sheet.m_WorkingSettings, CSettingsData());
}

TEST_F(SettingsSheetTest, DefaultsThenCancelChangesNothing)
{
    CSettingsData working = Edited();
    // RunSettingsSheet builds the sheet itself, so there is no object to hand to Run. The scenario
    // is set directly and finds the sheet as the active window of the thread.
    g_Scenario = [] {
        HWND sheet = GetActiveWindow();
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(CSettingsSheet::kDefaultsButtonId, BN_CLICKED),
                     0);
        Tick();
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    PostMessageW(m_Driver, WM_APP, 0, 0);
    EXPECT_EQ(RunSettingsSheet(nullptr, working), 0);
    // The defaults had reached the sheet's copy before Cancel; the caller's record must still hold
    // the edited values.
    ExpectAllFieldsEqual(working, Edited());
}

TEST_F(SettingsSheetTest, RunningTheSheetHandsBackWhatOkConfirmed)
{
    CSettingsData working = Edited();
    g_Scenario = [] {
        HWND sheet = GetActiveWindow();
        // No page has been chosen, so the current one is page 1, to which the control id below
        // belongs.
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        SetDlgItemTextW(page, CSettingsPage1::kIndexStart, L"7");
        Tick();
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    PostMessageW(m_Driver, WM_APP, 0, 0);
    EXPECT_EQ(RunSettingsSheet(nullptr, working), 1);
    EXPECT_EQ(working.m_IndexStart, 7);
}

// With "Use drawing units" on, page 1 holds the units at the drawing's; the defaults hold
// millimetres, so only a millimetre drawing lets the button go grey again.
TEST_F(SettingsSheetTest, DefaultsIsDisabledWithinATickWhenNothingDiffers)
{
    const struct {
        int insunits;
        bool enabledAfterDefaults;  // once the page has held the units
    } cases[] = {{4, false}, {6, true}};
    // With drawing units 6 the steps are: "Defaults" sets units 4, the sheet's tick sees no
    // difference and greys the button, the page's tick puts 6 back, and the sheet's next tick
    // finds 6 against 4 and enables the button. With drawing units 4 the page has nothing to put
    // back.
    for (const auto& c : cases) {
        g_DrawingUnits = c.insunits;
        CSettingsSheet sheet(L"Program Settings", 0, nullptr, Edited());
        // The first two start at the opposite of what is expected, so the test fails if the
        // scenario never runs.
        bool before = false, after = true, later = true;
        Run(sheet, [&](CSettingsSheet& s) {
            Tick();
            before = IsWindowEnabled(s.m_DefaultsButton) != 0;
            Press(s, CSettingsSheet::kDefaultsButtonId);
            Tick();
            after = IsWindowEnabled(s.m_DefaultsButton) != 0;
            // The page holds the units at the drawing's on its own tick, which the sheet sees
            // on its next one.
            Tick();
            later = IsWindowEnabled(s.m_DefaultsButton) != 0;
            Press(s, IDCANCEL);
        });
        EXPECT_TRUE(before) << c.insunits;
        EXPECT_FALSE(after) << c.insunits;
        EXPECT_EQ(later, c.enabledAfterDefaults) << c.insunits;
    }
}

TEST_F(SettingsSheetTest, DefaultsBeforePageTwoIsShownResetsItsSettings)
{
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, Edited());
    Run(sheet, [](CSettingsSheet& s) {
        Press(s, CSettingsSheet::kDefaultsButtonId);
        // Only the queue is emptied and the clock stands still, so the press alone must do the
        // reset, with no help from a timer.
        Pump();
        EXPECT_FALSE(s.m_Page2.m_Initialised);
        EXPECT_TRUE(s.SetActivePage(1));
        HWND page2 = s.m_Page2;
        // The page is created after the reset and fills itself from the working copy, so it must
        // show the defaults although the sheet was opened on the edited record.
        EXPECT_TRUE(Checked(page2, CSettingsPage2::kAutomaticTolerance));
        EXPECT_EQ(Text(page2, CSettingsPage2::kToleranceValue), L"0.001");
        EXPECT_EQ(Text(page2, CSettingsPage2::kPolylineWidth), L"0.1");
        EXPECT_TRUE(Checked(page2, CSettingsPage2::kIslandDetection));
        EXPECT_TRUE(Checked(page2, CSettingsPage2::kStandardSplines));
        EXPECT_TRUE(Checked(page2, CSettingsPage2::kFavoriteColor));
        EXPECT_EQ(s.m_Page2.m_ColorButton.GetColor(), RGB(255, 0, 0));
        Press(s, IDOK);
    });
    ExpectAllFieldsEqual(sheet.m_WorkingSettings, CSettingsData());
}

// The pages' timers move typed text into the working copy; OK must not lose what was typed in
// the last moment before it, nor a half-typed number.
TEST_F(SettingsSheetTest, WhatWasTypedJustBeforeOkIsStored)
{
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, CSettingsData());
    Run(sheet, [](CSettingsSheet& s) {
        Tick();
        SetDlgItemTextW(s.m_Page1, CSettingsPage1::kDecimalPlaces, L"2");
        SetDlgItemTextW(s.m_Page1, CSettingsPage1::kIndexPrefix, L"Room_");
        HWND height = GetDlgItem(s.m_Page1, CSettingsPage1::kLabelHeight);
        // CheckRadioButton sends no click notification, so the page can learn of the choice only
        // by reading the buttons' state.
        CheckRadioButton(s.m_Page1, CSettingsPage1::kLabelCurrentStyle,
                         CSettingsPage1::kLabelCustomHeight, CSettingsPage1::kLabelCustomHeight);
        Tick();
        // An exponent without digits, as it stands in the middle of typing 1e3. With the focus in
        // the field a tick must leave the text alone; at OK the part that is a number counts, so
        // 1.0 is stored.
        SetWindowTextW(height, L"1e");
        SetFocus(height);
        Tick();
        EXPECT_EQ(Text(s.m_Page1, CSettingsPage1::kLabelHeight), L"1e");
        Press(s, IDOK);
    });
    EXPECT_EQ(sheet.m_WorkingSettings.m_DecimalPlaces, 2);
    EXPECT_EQ(sheet.m_WorkingSettings.m_IndexPrefix, L"Room_");
    EXPECT_EQ(sheet.m_WorkingSettings.m_LabelHeightMode, 11);
    EXPECT_EQ(sheet.m_WorkingSettings.m_LabelHeight, 1.0);
}

TEST_F(SettingsSheetTest, TheUnitsListOffersOnlyUnitsAndFollowsTheDrawing)
{
    g_DrawingUnits = 6;
    CSettingsData live;
    live.m_UseDrawingUnits = 0;
    live.m_Units = 2;
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, live);
    Run(sheet, [](CSettingsSheet& s) {
        HWND units = GetDlgItem(s.m_Page1, CSettingsPage1::kUnits);
        // The two lowest style bits hold the kind of combo box, and CBS_DROPDOWNLIST is 3, both
        // bits set. The other kinds have an edit control as a child window, which the next check
        // rules out.
        EXPECT_EQ(GetWindowLongW(units, GWL_STYLE) & 0x3, CBS_DROPDOWNLIST);
        EXPECT_EQ(GetWindow(units, GW_CHILD), nullptr) << "no edit field to type into";
        EXPECT_EQ(SendMessageW(units, CB_GETCOUNT, 0, 0), 25);
        Tick();
        EXPECT_TRUE(IsWindowEnabled(units));
        EXPECT_EQ(Selected(s.m_Page1, CSettingsPage1::kUnits), 2);
        // BM_CLICK acts like a user's click, notification included, unlike setting the check state
        // directly.
        SendDlgItemMessageW(s.m_Page1, CSettingsPage1::kUseDrawingUnits, BM_CLICK, 0, 0);
        Tick();
        EXPECT_FALSE(IsWindowEnabled(units));
        EXPECT_EQ(Selected(s.m_Page1, CSettingsPage1::kUnits), 6);
        // The first tick changes the list on the page; the working copy is checked only after
        // another one, when the page has had a full period to store it.
        Tick();
        EXPECT_EQ(s.m_WorkingSettings.m_Units, 6);
        SendDlgItemMessageW(s.m_Page1, CSettingsPage1::kUseDrawingUnits, BM_CLICK, 0, 0);
        Tick();
        EXPECT_TRUE(IsWindowEnabled(units));
        // Switching drawing units off again leaves the drawing's 6 in the list and does not bring
        // back the 2 the sheet was opened with.
        EXPECT_EQ(Selected(s.m_Page1, CSettingsPage1::kUnits), 6);
        // No tick follows, so the choice reaches the working copy only because OK stores the
        // pages.
        PlvChooseComboItem(units, 5);
        Press(s, IDOK);
    });
    EXPECT_EQ(sheet.m_WorkingSettings.m_UseDrawingUnits, 0);
    EXPECT_EQ(sheet.m_WorkingSettings.m_Units, 5);
}

// Values no button stands for leave their groups unchecked, and storing keeps them.
TEST_F(SettingsSheetTest, ModesWithoutAButtonAreKept)
{
    CSettingsData live;
    live.m_LabelHeightMode = 12;
    live.m_ColorMode = 5;
    live.m_SuppressTrailingZeros = 7;
    // Cleared first, so that the "---UNKNOWN" looked for at the end can only have been logged by
    // this sheet.
    PlvDebugLogClear();
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, live);
    Run(sheet, [](CSettingsSheet& s) {
        EXPECT_FALSE(Checked(s.m_Page1, CSettingsPage1::kLabelCurrentStyle));
        EXPECT_FALSE(Checked(s.m_Page1, CSettingsPage1::kLabelCustomHeight));
        EXPECT_FALSE(Checked(s.m_Page1, CSettingsPage1::kSuppressZeros));
        EXPECT_TRUE(s.SetActivePage(1));
        HWND page2 = s.m_Page2;
        for (int id : {CSettingsPage2::kCurrentColor, CSettingsPage2::kRandomColor,
                       CSettingsPage2::kFavoriteColor})
            EXPECT_FALSE(Checked(page2, id)) << id;
        Tick();
        EXPECT_FALSE(Enabled(page2, CSettingsPage2::kColorButton));
        Press(s, IDOK);
    });
    EXPECT_EQ(sheet.m_WorkingSettings.m_LabelHeightMode, 12);
    EXPECT_EQ(sheet.m_WorkingSettings.m_ColorMode, 5);
    // A check box has two states only, so the 7 cannot survive as the radio groups' values do: it
    // is shown unchecked and stored as 0.
    EXPECT_EQ(sheet.m_WorkingSettings.m_SuppressTrailingZeros, 0);
    EXPECT_NE(PlvDebugLogText().find(L"---UNKNOWN"), std::wstring::npos);
}

TEST_F(SettingsSheetTest, TheFavouriteColourIsTakenOnlyWhileItIsInUse)
{
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, CSettingsData());
    Run(sheet, [](CSettingsSheet& s) {
        EXPECT_TRUE(s.SetActivePage(1));
        HWND page2 = s.m_Page2;
        CColorButton& button = s.m_Page2.m_ColorButton;
        // The favourite colour is in use by default, so one tick carries this colour into the
        // working copy. Once the random colour is chosen, RGB(1, 2, 3) is set on the greyed button
        // and must not replace it.
        button.SetColor(kAutomaticColor);
        Tick();
        EXPECT_EQ(s.m_WorkingSettings.m_FavoriteColor, kAutomaticColor);
        SendDlgItemMessageW(page2, CSettingsPage2::kRandomColor, BM_CLICK, 0, 0);
        Tick();
        EXPECT_FALSE(Enabled(page2, CSettingsPage2::kColorButton));
        button.SetColor(RGB(1, 2, 3));
        Tick();
        EXPECT_EQ(s.m_WorkingSettings.m_FavoriteColor, kAutomaticColor);
        EXPECT_EQ(s.m_WorkingSettings.m_ColorMode, 2);
        Press(s, IDOK);
    });
    EXPECT_EQ(sheet.m_WorkingSettings.m_FavoriteColor, kAutomaticColor);
}

TEST_F(SettingsSheetTest, DefaultsStandsLeftOfOkWithItsSize)
{
    CSettingsSheet sheet(L"Program Settings", 0, nullptr, CSettingsData());
    Run(sheet, [](CSettingsSheet& s) {
        RECT defaults{}, ok{}, cancel{}, tab{};
        GetWindowRect(s.m_DefaultsButton, &defaults);
        GetWindowRect(s.m_OkButton, &ok);
        GetWindowRect(s.m_CancelButton, &cancel);
        GetWindowRect(s.m_TabControl, &tab);
        EXPECT_EQ(defaults.left, tab.left);
        EXPECT_EQ(defaults.top, ok.top);
        EXPECT_EQ(defaults.right - defaults.left, ok.right - ok.left);
        EXPECT_EQ(defaults.bottom - defaults.top, ok.bottom - ok.top);
        EXPECT_LT(ok.right, cancel.left);
        EXPECT_EQ(GetDlgCtrlID(s.m_DefaultsButton), CSettingsSheet::kDefaultsButtonId);
        // Left at zero if the tab control has no font of its own, since GetObjectW then fills
        // nothing in; the weight check fails in that case too.
        LOGFONTW tabFont{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(s.m_TabControl, WM_GETFONT, 0, 0)),
                   sizeof tabFont, &tabFont);
        EXPECT_GE(tabFont.lfWeight, FW_BOLD);
        Press(s, IDCANCEL);
    });
}

// Pictures of both pages in both languages, for a person to look at.
TEST_F(SettingsSheetTest, PicturesOfBothPagesInBothLanguages)
{
    for (int locale : {1033, 1049}) {
        // The language is set before the caption is fetched and the sheet is built, so that both
        // can follow it. 1033 is English and 1049 Russian.
        UseLocale(locale);
        std::vector<wchar_t> caption;
        GetTextBuffer(1052, caption);
        CSettingsSheet sheet(caption.data(), 0, nullptr, CSettingsData());
        Run(sheet, [locale](CSettingsSheet& s) {
            const std::string dir = PLANIVO_BINARY_DIR;
            const std::wstring base = std::wstring(dir.begin(), dir.end()) + L"/settings-" +
                                      std::to_wstring(locale) + L"-page";
            // A tick before each picture lets the timers settle which controls are greyed. The
            // files are named like settings-1033-page1.png.
            Tick();
            EXPECT_TRUE(PlvSaveWindowPng(s, base + L"1.png"));
            EXPECT_TRUE(s.SetActivePage(1));
            Tick();
            EXPECT_TRUE(PlvSaveWindowPng(s, base + L"2.png"));
            Press(s, IDCANCEL);
        });
    }
}

}  // namespace
