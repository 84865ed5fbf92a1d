#include "listctrl/droparrows.h"
#include "listctrl/messagefont.h"
#include "listctrl/titletip.h"

#include "platform/windows/tests/wintest.h"
#include "windows/wndinput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Received {
    UINT msg;
    WPARAM wParam;
    // Kept as lParam delivered it: client coordinates for the WM_LBUTTONDOWN family, screen
    // coordinates for the WM_NCLBUTTONDOWN one.
    POINT point;
};

// A static log, because the window procedure has no pointer to the fixture. The owner window
// shares the class, so its button messages would land here too.
std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Stands for the list: writes down the mouse messages that reach it.
LRESULT CALLBACK ListStandInProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The nine client messages from WM_LBUTTONDOWN to WM_MBUTTONDBLCLK have nine nonclient
    // counterparts in the same order, hence the + 8.
    if ((msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) ||
        (msg >= WM_NCLBUTTONDOWN && msg <= WM_NCLBUTTONDOWN + 8))
        Log().push_back(Received{msg, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}});
    return DefWindowProcW(h, msg, wParam, lParam);
}

const wchar_t kText[] = L"Perimeter of the living room";

// Measures with the same message font the tip creates, so the expected widths follow the machine's
// font instead of being fixed numbers.
int TextWidth(const std::wstring& text)
{
    HFONT font = CreateMessageFont();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return size.cx;
}

class TitleTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = ListStandInProc;
            wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
            wc.lpszClassName = L"TitleTipTestList";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        Log().clear();
        // A popup without a frame has its client area at its own corner, so the list's screen
        // position is simply the sum of both offsets.
        m_Owner = CreateWindowExW(0, L"TitleTipTestList", L"owner", WS_POPUP | WS_VISIBLE, 100, 100,
                                  400, 200, nullptr, nullptr, nullptr, nullptr);
        m_List = CreateWindowExW(0, L"TitleTipTestList", L"list", WS_CHILD | WS_VISIBLE, 10, 10,
                                 300, 150, m_Owner, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        PlvSetThemesAvailable(false);
        PlvSetKeyDown(VK_LBUTTON, false);
        // The tip is a popup owned by the owner window and would be destroyed along with it, so it
        // goes first, through its own object.
        m_Tip.DestroyWindow();
        DestroyWindow(m_Owner);
    }

    // A cell text rectangle in screen coordinates, as wide as asked.
    RECT CellText(int width) const { return RECT{150, 150, 150 + width, 150 + 21}; }

    HWND m_Owner = nullptr;
    HWND m_List = nullptr;
    CTitleTip m_Tip;
};

TEST_F(TitleTipTest, ShowsOnlyTextsWiderThanTheCellLessOnePixel)
{
    ASSERT_TRUE(m_Tip.Create(m_List, TRUE));
    int width = TextWidth(kText);
    // The tip is refused while the text is no wider than the cell less one. A cell of width + 1
    // leaves exactly width, so the text fits; a cell of width leaves width - 1 and the tip
    // appears.
    EXPECT_FALSE(m_Tip.Show(CellText(width + 1), kText, L"")) << "fits exactly";
    EXPECT_FALSE(m_Tip.IsShown());
    EXPECT_FALSE(m_Tip.Show(CellText(width + 30), kText, L""));
    ASSERT_TRUE(m_Tip.Show(CellText(width), kText, L"")) << "one pixel too narrow";
    EXPECT_TRUE(m_Tip.IsShown());
    RECT placed;
    GetWindowRect(m_Tip, &placed);
    // The tip draws its text 4 pixels in, so starting 4 pixels left of the cell lays it over the
    // cell's own text. The 11 extra pixels are those 4 plus 7 at the right.
    EXPECT_EQ(placed.left, 150 - 4);
    EXPECT_EQ(placed.top, 150);
    EXPECT_EQ(placed.right - placed.left, width + 11);
    EXPECT_EQ(placed.bottom - placed.top, 21);
    EXPECT_EQ(GetCapture(), m_Tip.m_hWnd) << "the tip holds the mouse while shown";
    EXPECT_FALSE(m_Tip.Show(CellText(10), L"", L"")) << "an empty text shows nothing";
}

TEST_F(TitleTipTest, AClickOnTheTipIsAClickOnTheListBeneath)
{
    ASSERT_TRUE(m_Tip.Create(m_List, TRUE));
    ASSERT_TRUE(m_Tip.Show(CellText(40), kText, L""));
    // The point lies on the tip, which starts at 146, 150, and over the list beneath it as well.
    PlvMouseButton(WM_LBUTTONDOWN, POINT{160, 160});
    PlvMouseButton(WM_LBUTTONUP, POINT{160, 160});
    PlvMouseButton(WM_LBUTTONDBLCLK, POINT{160, 160});
    wintest::Pump();
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0].msg, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(Log()[2].msg, (UINT)WM_LBUTTONDBLCLK) << "a double click stays a double click";
    // The list lies at (110, 110) on the screen.
    EXPECT_EQ(Log()[0].point.x, 50);
    EXPECT_EQ(Log()[0].point.y, 50);
}

TEST_F(TitleTipTest, MovingOffTheTipHidesIt)
{
    ASSERT_TRUE(m_Tip.Create(m_List, TRUE));
    ASSERT_TRUE(m_Tip.Show(CellText(40), kText, L""));
    PlvMoveCursor(POINT{160, 160});
    wintest::Pump();
    EXPECT_TRUE(m_Tip.IsShown()) << "still over the tip";
    // The tip ends at y 171, so this point is outside. The move still reaches the tip because it
    // holds the capture.
    PlvMoveCursor(POINT{160, 260});
    wintest::Pump();
    EXPECT_FALSE(m_Tip.IsShown());
    EXPECT_NE(GetCapture(), m_Tip.m_hWnd);
}

// The themed look needs both switches: themes available in the system and wanted by the list. Two
// rows turn off one of them each.
struct LookCase {
    const char* name;
    bool themesAvailable;
    BOOL listWantsThemes;
    bool themedLook;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class TitleTipLookTest : public TitleTipTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(TitleTipLookTest, ThemedIsARoundedGreyFrameClassicATooltipBox)
{
    // Set before Create, which picks the text colour by the theme state it finds.
    PlvSetThemesAvailable(GetParam().themesAvailable);
    ASSERT_TRUE(m_Tip.Create(m_List, GetParam().listWantsThemes));
    ASSERT_TRUE(m_Tip.Show(CellText(60), kText, L""));
    HBITMAP picture = PlvCaptureWindow(m_Tip);
    // The PNG is for looking at, and no check reads it. Widening the name character by character
    // works because case names are plain ASCII.
    PlvSaveBitmapPng(picture,
                     std::wstring(L"titletip_") +
                         std::wstring(GetParam().name, GetParam().name + strlen(GetParam().name)) +
                         L".png");
    RECT r;
    GetClientRect(m_Tip, &r);
    COLORREF edge = PlvBitmapPixel(picture, r.right / 2, 0);
    // The third pixel from the right is the first one inside a two-pixel frame, and it lies in the
    // 7-pixel gap after the text.
    COLORREF inside = PlvBitmapPixel(picture, r.right - 3, r.bottom / 2);
    if (GetParam().themedLook) {
        EXPECT_EQ(edge, RGB(220, 220, 220));
        EXPECT_EQ(PlvBitmapPixel(picture, 0, 0), GetSysColor(COLOR_WINDOW))
            << "the corner is rounded off";
        // The inside is a vertical gradient, so the middle row is only held between two bounds.
        EXPECT_GT(GetRValue(inside), 234);
        EXPECT_LT(GetRValue(inside), 251);
    } else {
        EXPECT_EQ(edge, GetSysColor(COLOR_INFOTEXT));
        EXPECT_EQ(inside, GetSysColor(COLOR_INFOBK));
    }
    DeleteObject(picture);
}

INSTANTIATE_TEST_SUITE_P(Styles, TitleTipLookTest,
                         ::testing::Values(LookCase{"themed", true, TRUE, true},
                                           LookCase{"classic_without_themes", false, TRUE, false},
                                           LookCase{"classic_by_choice", true, FALSE, false}),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                             return info.param.name;
                         });

TEST_F(TitleTipTest, DropArrowsAreTwoRedArrowsAroundTheHeader)
{
    CDropArrows arrows;
    const int headerHeight = 21;
    ASSERT_TRUE(arrows.Create(m_List, headerHeight));
    EXPECT_FALSE(IsWindowVisible(arrows));
    ASSERT_TRUE(arrows.Show(POINT{200, 140}));
    RECT placed;
    GetWindowRect(arrows, &placed);
    EXPECT_EQ(placed.right - placed.left, 12);
    // The window stands out 10 pixels above and below the header and is centred on the given
    // point: 21 + 20 is 41, so the top lies at 140 - 20 = 120.
    EXPECT_EQ(placed.bottom - placed.top, headerHeight + 20);
    EXPECT_EQ(placed.left, 200 - 7);
    EXPECT_EQ(placed.top, 140 - (headerHeight + 20) / 2);
    HBITMAP picture = PlvCaptureWindow(arrows);
    PlvSaveBitmapPng(picture, L"droparrows.png");
    const int h = headerHeight + 20;
    // With a height of 41 the samples fall in rows 5 and 36, inside the arrows, and in row 20, in
    // the gap.
    EXPECT_EQ(PlvBitmapPixel(picture, 6, 5), RGB(255, 0, 0)) << "upper arrow";
    EXPECT_EQ(PlvBitmapPixel(picture, 6, h - 5), RGB(255, 0, 0)) << "lower arrow";
    EXPECT_NE(PlvBitmapPixel(picture, 6, h / 2), RGB(255, 0, 0)) << "nothing between them";
    EXPECT_NE(PlvBitmapPixel(picture, 1, 1), RGB(255, 0, 0)) << "beside the upper arrow's shaft";
    DeleteObject(picture);
    EXPECT_NE(WindowFromPoint(POINT{200 - 7 + 6, placed.top + h / 2}), arrows.m_hWnd)
        << "the shape takes no point between the arrows";
    // Row 5 belongs to the upper arrow's shape, so here it cannot be the gap that lets the mouse
    // through.
    EXPECT_EQ(PlvMouseTarget(POINT{200 - 7 + 6, placed.top + 5}), nullptr)
        << "the arrows never take mouse input";
    arrows.Hide();
    EXPECT_FALSE(IsWindowVisible(arrows));
}

}  // namespace
