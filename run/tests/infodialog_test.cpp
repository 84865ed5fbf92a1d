// The info window: the values it shows, how wide it grows, where it sits beside the cursor and
// when it shows and hides itself.
#include "run/tests/picktest.h"

#include "run/infodialog.h"
#include "run/pickmessages.h"
#include "shell/globals.h"

#include "editor/docman.h"
#include "windows/gdiapi.h"
#include "windows/wndapi.h"
#include "windows/wndinput.h"

#include <boost/tuple/tuple.hpp>

#include <string>

namespace {

// These are the control ids in the dialog's template. The tests find the texts and fonts through
// them, so they must change together with the template.
const int kAreaValue = 1246;
const int kPerimeterValue = 1247;
const int kAreaCaption = 1066;
const int kPerimeterCaption = 1067;

// The limit of 99 includes the closing zero, so longer texts are cut to 98 characters. A control
// that does not exist gives an empty string.
std::wstring Label(HWND dialog, int id)
{
    wchar_t text[100] = {};
    GetDlgItemTextW(dialog, id, text, 99);
    return text;
}

LOGFONTW FontOf(HWND window)
{
    LOGFONTW font{};
    // The handle still belongs to the window, so it is only read here and not deleted.
    HFONT handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof font, &font);
    return font;
}

class InfoWindowTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        m_Info.reset(new CInfoDialog());
        ASSERT_TRUE(m_Info->Create(frame));
        m_Info->ShowWindow(SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        // One test destroys the window itself, so it may already be gone here.
        if (m_Info->IsWindow())
            m_Info->DestroyWindow();
        m_Info.reset();
        PickTest::TearDown();
    }
    // A screen point inside the drawing window, `inset` pixels from its left edge.
    POINT InDrawing(int inset) const
    {
        RECT drawing{};
        GetWindowRect(view, &drawing);
        // Half way down the drawing window, the distance to the left edge is what decides whether
        // the cursor counts as inside.
        return POINT{drawing.left + inset, (drawing.top + drawing.bottom) / 2};
    }
    // Returns only after the queue has been served, so the caller can check the effect on the next
    // line.
    void Post(UINT message)
    {
        PostMessageW(m_Info->m_hWnd, message, 0, 0);
        serveMessages();
    }
    void FollowTo(POINT cursor)
    {
        // The message carries no position, as both its parameters are zero. The cursor therefore
        // has to be in place before it is posted.
        PlvMoveCursor(cursor);
        Post(WM_INFO_FOLLOWCURSOR);
    }
    void Refresh(double area, double perimeter)
    {
        // The numbers travel through this global and not in the message, so it is set first. It
        // has to hold exactly a pair of doubles, or the window ignores the refresh.
        g_InfoValues = boost::tuple<double, double>(area, perimeter);
        Post(WM_INFO_REFRESH);
    }
    int Width() const
    {
        RECT rect{};
        m_Info->GetWindowRect(&rect);
        return rect.right - rect.left;
    }

    std::unique_ptr<CInfoDialog> m_Info;
};

// Captions and values are measured against the dialog's own font, so the test does not depend on
// which font the system picks.
TEST_F(InfoWindowTest, OpensWithZeroesAndItsCaptionsInBoldFonts)
{
    EXPECT_EQ(m_Info->m_hWnd, g_InfoDialogHwnd);
    EXPECT_TRUE(g_InfoVisible);
    EXPECT_EQ(L"0", Label(m_Info->m_hWnd, kAreaValue));
    EXPECT_EQ(L"0", Label(m_Info->m_hWnd, kPerimeterValue));
    EXPECT_EQ(L"AREA", Label(m_Info->m_hWnd, kAreaCaption));
    EXPECT_EQ(L"PERIMETER", Label(m_Info->m_hWnd, kPerimeterCaption));
    EXPECT_EQ(m_Info->m_InitialWidth / 8, m_Info->m_WidthStep);

    const LOGFONTW dialog = FontOf(m_Info->m_hWnd);
    const LOGFONTW value = FontOf(m_Info->GetDlgItem(kAreaValue));
    const LOGFONTW caption = FontOf(m_Info->GetDlgItem(kPerimeterCaption));
    EXPECT_EQ(dialog.lfWeight + 700, value.lfWeight);
    EXPECT_EQ(dialog.lfWeight + 700, caption.lfWeight);
    // A font height may be negative, which is a way of giving the character height, so only sizes
    // are compared: values are 4 units taller than the dialog's font and captions 4 units smaller.
    EXPECT_EQ(std::abs(dialog.lfHeight) + 4, std::abs(value.lfHeight));
    EXPECT_EQ(std::abs(dialog.lfHeight) - 4, std::abs(caption.lfHeight));
}

struct WidthCase {
    const char* name;
    double area, perimeter;
    int decimals;
    int suppress;
    const wchar_t* areaText;
    const wchar_t* perimeterText;
    // How many width steps the window grows beyond its first width. Eight characters fit, and each
    // further one of the longer text adds a step.
    int extraSteps;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string WidthCaseName(const testing::TestParamInfo<WidthCase>& info)
{
    return info.param.name;
}

class InfoWidthTest : public InfoWindowTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(InfoWidthTest, ShowsTheFormattedValuesAndWidensForLongOnes)
{
    const WidthCase& c = GetParam();
    m_Settings.m_DecimalPlaces = c.decimals;
    m_Settings.m_SuppressTrailingZeros = c.suppress;
    Refresh(c.area, c.perimeter);
    EXPECT_EQ(c.areaText, Label(m_Info->m_hWnd, kAreaValue));
    EXPECT_EQ(c.perimeterText, Label(m_Info->m_hWnd, kPerimeterValue));
    // A refresh changes only the texts; the new width is applied when the window next follows the
    // cursor.
    EXPECT_EQ(m_Info->m_InitialWidth, Width()) << "the width changes only when it is placed";
    FollowTo(InDrawing(300));
    EXPECT_EQ(m_Info->m_InitialWidth + c.extraSteps * m_Info->m_WidthStep, Width());
}

// "1234567.125" has 11 characters, so 11 - 8 = 3 steps. "123456789.500" has 13 and gives 5,
// although the other text is short. With trailing zeros suppressed 50 is shown as "50"; without
// that, zero keeps three decimals.
INSTANTIATE_TEST_SUITE_P(
    Values, InfoWidthTest,
    testing::Values(WidthCase{"ShortValues", 50, 30, 3, 1, L"50", L"30", 0},
                    WidthCase{"EightCharactersFit", 12345.67, 1, 3, 1, L"12345.67", L"1", 0},
                    WidthCase{"ElevenCharactersWidenByThreeSteps", 1234567.125, 2, 3, 1,
                              L"1234567.125", L"2", 3},
                    WidthCase{"TheLongerTextDecides", 1, 123456789.5, 3, 0, L"1.000",
                              L"123456789.500", 5},
                    WidthCase{"ZeroKeepsItsDecimals", 0, 0, 3, 0, L"0.000", L"0.000", 0},
                    WidthCase{"ZeroWithoutTrailingZeros", 0, 0, 3, 1, L"0", L"0", 0}),
    WidthCaseName);

TEST_F(InfoWindowTest, SitsJustAboveAndLeftOfTheCursor)
{
    const POINT cursor = InDrawing(400);
    FollowTo(cursor);
    RECT rect{};
    m_Info->GetWindowRect(&rect);
    // The right edge stays 5 pixels left of the cursor and the bottom edge 6 pixels above it, so
    // the window does not cover the point under the cursor.
    EXPECT_EQ(cursor.x - 5, rect.right);
    EXPECT_EQ(cursor.y - 6, rect.bottom);
    EXPECT_EQ(m_Info->m_InitialRect.bottom - m_Info->m_InitialRect.top, rect.bottom - rect.top);
}

TEST_F(InfoWindowTest, HidesNearTheDrawingsEdgeAndShowsOnlyWhenTheCursorComesBack)
{
    FollowTo(InDrawing(300));
    EXPECT_TRUE(m_Info->IsWindowVisible());
    EXPECT_FALSE(g_CursorOutsideDrawing);

    // At 9 pixels from the edge the cursor already counts as outside and at 11 it is inside again,
    // so the border band is about ten pixels wide.
    FollowTo(InDrawing(9));
    EXPECT_FALSE(m_Info->IsWindowVisible()) << "the edge of the drawing counts as outside";
    EXPECT_TRUE(g_CursorOutsideDrawing);
    EXPECT_FALSE(g_InfoVisible);

    FollowTo(InDrawing(11));
    EXPECT_TRUE(m_Info->IsWindowVisible());
    EXPECT_FALSE(g_CursorOutsideDrawing);
    EXPECT_TRUE(g_InfoVisible);

    // Hidden by the timer while the cursor stays inside: following does not show it again.
    Post(WM_INFO_HIDE);
    EXPECT_FALSE(g_InfoVisible);
    // The cursor was inside before and still is, so there is no return to the drawing that would
    // show the window. It takes WM_INFO_SHOW to bring it back.
    FollowTo(InDrawing(200));
    EXPECT_FALSE(m_Info->IsWindowVisible());
    Post(WM_INFO_SHOW);
    EXPECT_TRUE(m_Info->IsWindowVisible());
    EXPECT_TRUE(g_InfoVisible);
}

TEST_F(InfoWindowTest, ARefreshWithoutAPairOfValuesChangesNothing)
{
    Refresh(50, 30);
    // First a value of the wrong type, then an empty one. Both must leave the old texts standing
    // and must not throw out of the message handler.
    g_InfoValues = std::wstring(L"not a pair");
    Post(WM_INFO_REFRESH);
    g_InfoValues = boost::any();
    Post(WM_INFO_REFRESH);
    EXPECT_EQ(L"50", Label(m_Info->m_hWnd, kAreaValue));
    EXPECT_EQ(L"30", Label(m_Info->m_hWnd, kPerimeterValue));
}

TEST_F(InfoWindowTest, ADestroyedWindowIsNoLongerTheTargetOfMessages)
{
    m_Info->DestroyWindow();
    // Other code posts to this handle, so it must be null as soon as the window is gone.
    EXPECT_EQ(nullptr, g_InfoDialogHwnd);
}

// Writes a picture for someone to look at; the test itself checks only that the file could be
// saved.
TEST_F(InfoWindowTest, Picture)
{
    Refresh(1234567.125, 4711.5);
    FollowTo(InDrawing(600));
    const std::string path = std::string(PLANIVO_BINARY_DIR) + "/info-window.png";
    // Each character of the path is widened on its own, which suits plain ASCII paths.
    ASSERT_TRUE(PlvSaveWindowPng(m_Info->m_hWnd, std::wstring(path.begin(), path.end())));
}

}  // namespace
