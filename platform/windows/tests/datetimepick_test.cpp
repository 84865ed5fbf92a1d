/*
 * Tests date and time formatting, the date picker, themes and scroll bars through the public
 * window calls. The picker and scroll bar tests register window classes whose procedures record
 * what they receive in shared state, so a test clears that record before the step it measures.
 * Input is simulated and then pumped, because its effects arrive through the message queue. The
 * theme test switches theme availability for the whole process and turns it off again at the end.
 */
#include "windows/win.h"
#include "windows/wndinput.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// ---- locale formats ----

struct PictureCase {
    // Also becomes part of the test's name, so it must be made of letters, digits and underscores.
    const char* name;
    const wchar_t* picture;
    // Selects the time formatter over the date formatter.
    bool time;
    std::wstring text;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DateFormatTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DateFormatTest, FormatsByThePicture)
{
    // The fields run year, month, weekday, day, then the time. The weekday is left at 0, Sunday,
    // though 5 March 2024 is a Tuesday, so the "Tue" case shows that the name is worked out from
    // the date.
    SYSTEMTIME t{2024, 3, 0, 5, 14, 7, 9, 0};
    wchar_t out[64] = {};
    int n = GetParam().time
                ? GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, GetParam().picture, out, 64)
                : GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, GetParam().picture, out, 64);
    EXPECT_EQ(out, GetParam().text);
    // For "3/5/2024" that is 8 characters and a count of 9.
    EXPECT_EQ(n, (int)GetParam().text.size() + 1) << "the count holds the terminating zero";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DateFormatTest,
    ::testing::Values(PictureCase{"ShortDate", L"M/d/yyyy", false, L"3/5/2024"},
                      PictureCase{"PaddedDate", L"dd.MM.yy", false, L"05.03.24"},
                      PictureCase{"Names", L"ddd, MMMM d", false, L"Tue, March 5"},
                      PictureCase{"QuotedLiteral", L"'day' d", false, L"day 5"},
                      PictureCase{"TwelveHours", L"h:mm:ss tt", true, L"2:07:09 PM"},
                      PictureCase{"TwentyFourHours", L"HH:mm", true, L"14:07"}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST(DateFormat, RefusesAnInvalidDateAndTellsTheSizeNeeded)
{
    // 30 February does not exist even in the leap year 2024, while the 29th below does.
    SYSTEMTIME bad{2024, 2, 0, 30, 0, 0, 0, 0};
    wchar_t out[32];
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &bad, nullptr, out, 32), 0);
    SYSTEMTIME good{2024, 2, 0, 29, 0, 0, 0, 0};
    // With no buffer the call returns the size needed: "2/29/2024" has 9 characters, plus the zero
    // makes 10.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &good, nullptr, nullptr, 0), 10);
    // Five elements cannot hold those 10, and the call fails with 0 instead of cutting the text
    // short.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &good, nullptr, out, 5), 0);
    SYSTEMTIME timeOnly{0, 0, 0, 0, 23, 5, 0, 0};
    EXPECT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &timeOnly, nullptr, out, 32), 0)
        << "a time needs no date";
    // The count includes the terminating zero here too: 8 characters plus 1.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, out, 32), 9);
    EXPECT_STREQ(out, L"M/d/yyyy");
}

// ---- the picker ----

std::vector<UINT>& Codes()
{
    static std::vector<UINT> codes;
    return codes;
}

// Records the notification and still passes it on, so the default handling is unchanged.
LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY)
        Codes().push_back(((LPNMHDR)lParam)->code);
    return DefWindowProcW(h, msg, wParam, lParam);
}

// Gives each test a visible owner that collects the picker's notifications, and helpers to make a
// picker, type into it and read it.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static makes registration run once per process. A second attempt under the same
        // class name would fail, and SetUp runs before each test.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = L"PickerTestOwner";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        Codes().clear();
        m_Owner = CreateWindowExW(0, L"PickerTestOwner", L"owner", WS_POPUP | WS_VISIBLE, 50, 50,
                                  300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    // The pickers are children of the owner and are destroyed with it.
    void TearDown() override { DestroyWindow(m_Owner); }

    // Starts at 31 January 2024, 8:30, so that a step to February must shorten the day. The focus
    // is set because simulated keys go to the focused window.
    HWND Make(DWORD style)
    {
        HWND p = CreateWindowExW(0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE | style, 10, 10,
                                 200, 24, m_Owner, (HMENU)7, nullptr, nullptr);
        SYSTEMTIME t{2024, 1, 0, 31, 8, 30, 0, 0};
        SendMessageW(p, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&t);
        SetFocus(p);
        return p;
    }
    void Key(int vk)
    {
        PlvKeyStroke(vk);
        // The stroke is handled when the queue is pumped, so the picker has reacted by the time
        // this returns.
        wintest::Pump();
    }
    // The message's result says whether a date is set, GDT_VALID or GDT_NONE, and is passed out
    // when asked for.
    SYSTEMTIME Value(HWND p, LRESULT* state = nullptr)
    {
        SYSTEMTIME t{};
        LRESULT r = SendMessageW(p, DTM_GETSYSTEMTIME, 0, (LPARAM)&t);
        if (state)
            *state = r;
        return t;
    }

    HWND m_Owner = nullptr;
};

TEST_F(PickerTest, ArrowsChooseAndChangeTheFields)
{
    HWND p = Make(0);
    // The month comes first in this format, so it is the field the first arrow key changes.
    SendMessageW(p, DTM_SETFORMATW, 0, (LPARAM)L"M/d/yyyy");
    Key(VK_UP);
    EXPECT_EQ(Value(p).wMonth, 2);
    EXPECT_EQ(Value(p).wDay, 29) << "the day is kept within the month";
    // Moves on to the day, which the next key lowers from 29 to 28.
    Key(VK_RIGHT);
    Key(VK_DOWN);
    EXPECT_EQ(Value(p).wDay, 28);
    EXPECT_EQ(Codes().back(), DTN_DATETIMECHANGE);
}

// The style decides whether "no date" is accepted. The second picker takes the focus when it is
// made, so the space key reaches that one.
TEST_F(PickerTest, NoDateOnlyWithTheShowNoneStyle)
{
    HWND plain = Make(0);
    EXPECT_FALSE(SendMessageW(plain, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    HWND none = Make(DTS_SHOWNONE);
    EXPECT_TRUE(SendMessageW(none, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    LRESULT state = 0;
    Value(none, &state);
    EXPECT_EQ(state, GDT_NONE);
    Key(VK_SPACE);
    Value(none, &state);
    EXPECT_EQ(state, GDT_VALID) << "space ticks the date box again";
}

// Opens the calendar, moves down one row, which is a week, and accepts: 31 January plus 7 days is
// 7 February. Then it opens again and is left with Escape.
TEST_F(PickerTest, TheCalendarTakesTheFocusAndGivesADay)
{
    HWND p = Make(0);
    Key(VK_F4);
    HWND calendar = (HWND)SendMessageW(p, DTM_GETMONTHCAL, 0, 0);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(GetFocus(), calendar);
    EXPECT_EQ(Codes().back(), DTN_DROPDOWN);
    HBITMAP picture = PlvCaptureWindow(calendar);
    // Checks that the picture could be saved, not what it shows.
    EXPECT_TRUE(PlvSaveBitmapPng(picture, L"monthcalendar.png"));
    DeleteObject(picture);
    Key(VK_DOWN);
    Key(VK_RETURN);
    // A closed calendar has no handle to report, and the focus must be back on the picker for the
    // keys that follow.
    EXPECT_EQ(SendMessageW(p, DTM_GETMONTHCAL, 0, 0), 0);
    EXPECT_FALSE(IsWindow(calendar));
    EXPECT_EQ(GetFocus(), p);
    SYSTEMTIME t = Value(p);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 7);
    EXPECT_EQ(t.wHour, 8) << "the calendar changes the date only";
    EXPECT_EQ(Codes().back(), DTN_CLOSEUP);
    Key(VK_F4);
    Key(VK_ESCAPE);
    EXPECT_EQ(Value(p).wDay, 7) << "escape keeps the date";
}

// This style has up and down buttons in place of the drop-down calendar, so F4 has nothing to
// open.
TEST_F(PickerTest, AnUpDownPickerHasNoCalendar)
{
    HWND p = Make(DTS_UPDOWN);
    Key(VK_F4);
    EXPECT_EQ(SendMessageW(p, DTM_GETMONTHCAL, 0, 0), 0);
}

// ---- themes ----

TEST(Themes, OpenOnlyWhileAvailable)
{
    PlvSetThemesAvailable(false);
    EXPECT_EQ(OpenThemeData(nullptr, L"HEADER"), nullptr);
    EXPECT_FALSE(IsThemeActive());
    PlvSetThemesAvailable(true);
    // The list is separated by semicolons and tried in order, so the unknown first name is passed
    // over and HEADER is opened.
    HTHEME header = OpenThemeData(nullptr, L"Unknown;HEADER");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(PlvThemeClass(header), L"HEADER");
    EXPECT_EQ(OpenThemeData(nullptr, L"WINDOW"), nullptr) << "a class the stand-in does not draw";
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 40, 20);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT r{0, 0, 40, 20};
    EXPECT_EQ(DrawThemeBackground(header, dc, HP_HEADERITEM, HIS_HOT, &r, nullptr), S_OK);
    // A part number that the header class does not have is refused.
    EXPECT_EQ(DrawThemeBackground(header, dc, 9, 1, &r, nullptr), E_INVALIDARG);
    // The bitmap is taken out of the device context before that is deleted and the pixel is read.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_NE(PlvBitmapPixel(bitmap, 20, 2), RGB(0, 0, 0));
    DeleteObject(bitmap);
    EXPECT_EQ(CloseThemeData(header), S_OK);
    // The handle is no longer open after the first close, so closing it again is an error.
    EXPECT_EQ(CloseThemeData(header), E_INVALIDARG);
    // Availability is global, so it is put back for the tests that run later.
    PlvSetThemesAvailable(false);
}

// ---- scroll bars ----

std::vector<int>& ScrollCodes()
{
    static std::vector<int> codes;
    return codes;
}
int g_Sizes = 0;

// Stores the low word of wParam, which holds the scroll code, and counts size changes. It never
// moves the scroll position, so that stays at 0.
LRESULT CALLBACK ScrolledProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_VSCROLL)
        ScrollCodes().push_back(LOWORD(wParam));
    if (msg == WM_SIZE)
        ++g_Sizes;
    return DefWindowProcW(h, msg, wParam, lParam);
}

TEST(ScrollBars, ARangeThatNeedsTheBarShowsItAndClicksScroll)
{
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ScrolledProc;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = L"ScrolledTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND w = CreateWindowExW(0, L"ScrolledTestWindow", L"", WS_POPUP | WS_VISIBLE, 400, 400, 200,
                             100, nullptr, nullptr, nullptr, nullptr);
    // Creating the window can send WM_SIZE as well, so counting starts after it.
    g_Sizes = 0;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    // With the zeroed minimum the range 0 to 299 has 300 units. A page shows 100 of them, so a bar
    // is needed.
    si.nMax = 299;
    si.nPage = 100;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(g_Sizes, 1) << "the window hears that its client area changed";
    // Hit testing takes screen coordinates. The window covers x 400 to 600 and y 400 to 500, so
    // this point lies 5 pixels inside the right edge, on the bar.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(595, 450)), HTVSCROLL);
    HBITMAP picture = PlvCaptureWindow(w);
    EXPECT_TRUE(PlvSaveBitmapPng(picture, L"scrollbar.png"));
    DeleteObject(picture);

    ScrollCodes().clear();
    // Five pixels above the bottom edge is the lower arrow. Releasing the button adds the end code
    // after the line step.
    PlvMouseButton(WM_LBUTTONDOWN, POINT{591, 495});
    PlvMouseButton(WM_LBUTTONUP, POINT{591, 495});
    wintest::Pump();
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    ScrollCodes().clear();
    // The thumb is still at the top, so a point 70 pixels down the 100-pixel window falls between
    // it and the lower arrow and scrolls by a page.
    PlvMouseButton(WM_LBUTTONDOWN, POINT{591, 470});
    PlvMouseButton(WM_LBUTTONUP, POINT{591, 470});
    wintest::Pump();
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));

    // The range 0 to 50 has 51 units and fits in the page of 100, so the bar goes away and the
    // client area regains the full width of 200.
    si.nMax = 50;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL) << "no longer needed";
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 200);
    DestroyWindow(w);
}

}  // namespace
