/*
 * Builds a real dialog from a resource script, turns its static control into a themed label and
 * checks the pixels that come out. The fixture puts the dialog under a red owner window, so the
 * colour read from the label tells which window the background came from. Tests paint through
 * PaintedLabel, which hands out a bitmap the caller must delete. Others follow the cached
 * background across a move and the font across WM_SETFONT.
 */
#include "listctrl/themedlabel.h"

#include "windows/win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kLabelDialog[] = R"(300 DIALOGEX 0, 0, 178, 35
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Labels"
FONT 10, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LTEXT           "Status:", 1234, 6, 5, 98, 9
END
)";

// Has to differ from COLOR_BTNFACE, or the background test could not tell the dialog from its
// owner.
const COLORREF kOwnerColour = RGB(255, 0, 0);

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM)
{
    // FALSE leaves a message to the default dialog handling, which also erases the background in
    // the colour the first test expects.
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// A label in a popup dialog whose owner paints a colour of its own, so that a copy taken from
// the owner instead of the dialog shows.
class ThemedLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A class name can be registered only once per process, so the static initialiser runs for
        // the first test and later ones reuse its result. The brush belongs to the class from then
        // on.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hbrBackground = CreateSolidBrush(kOwnerColour);
            wc.lpszClassName = L"ThemedLabelTestOwner";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_Owner =
            CreateWindowExW(0, L"ThemedLabelTestOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
        DLGTEMPLATE t;
        std::wstring error;
        ASSERT_TRUE(PlvParseDialogTemplate(kLabelDialog, t, &error));
        m_Dialog = CreateDialogIndirectParamW(nullptr, &t, m_Owner, PlainDialogProc, 0);
        ASSERT_NE(m_Dialog, nullptr);
        // Comes after the dialog exists, because InitLabel reads the root window and the parent's
        // font at this moment.
        ASSERT_TRUE(m_Label.SubclassWindow(GetDlgItem(m_Dialog, 1234)));
    }

    void TearDown() override
    {
        DestroyWindow(m_Dialog);
        DestroyWindow(m_Owner);
    }

    // Paints the label as its own WM_PAINT would and answers its picture.
    HBITMAP PaintedLabel()
    {
        // UpdateWindow sends WM_PAINT directly instead of waiting for the queue, so the capture
        // that follows sees the finished label.
        InvalidateRect(m_Label.m_hWnd, nullptr, TRUE);
        UpdateWindow(m_Label.m_hWnd);
        return PlvCaptureWindow(m_Label.m_hWnd);
    }

    HWND m_Owner = nullptr;
    HWND m_Dialog = nullptr;
    CThemedLabelCtrl m_Label;
};

TEST_F(ThemedLabelTest, BackgroundIsCopiedFromTheDialogNotFromItsOwner)
{
    // This is the label's own accessor for the window it copies from, not the Win32 function of
    // the same name.
    EXPECT_EQ(m_Label.GetTopWindow(), m_Dialog);
    HBITMAP picture = PaintedLabel();
    RECT client{};
    GetClientRect(m_Label.m_hWnd, &client);
    // The right end of the label holds no text: only the copied background.
    const COLORREF background = PlvBitmapPixel(picture, client.right - 2, client.bottom / 2);
    DeleteObject(picture);
    EXPECT_EQ(background, GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(background, kOwnerColour);
}

TEST_F(ThemedLabelTest, TextIsDrawnOverTheCopyAndPrintClientDrawsTheSamePicture)
{
    SetWindowTextW(m_Label.m_hWnd, L"Data & more\nsecond line");
    HBITMAP painted = PaintedLabel();
    RECT client{};
    GetClientRect(m_Label.m_hWnd, &client);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP printed = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, printed);
    SendMessageW(m_Label.m_hWnd, WM_PRINTCLIENT, (WPARAM)memory, PRF_CLIENT);
    // The bitmap is taken out of the DC before its pixels are read.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    int differing = 0, dark = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            const COLORREF p = PlvBitmapPixel(painted, x, y);
            differing += p != PlvBitmapPixel(printed, x, y);
            // Each comparison adds 0 or 1; a pixel is dark when all three channels lie below 100,
            // as in the label's black text.
            dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
        }
    DeleteObject(painted);
    DeleteObject(printed);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(dark, 0) << "the text is drawn";
}

TEST_F(ThemedLabelTest, MovingTheLabelDropsTheCachedBackgroundAndPaintingRebuildsIt)
{
    DeleteObject(PaintedLabel());
    EXPECT_TRUE(m_Label.HasCachedBackground());
    // WM_MOVE arrives before SetWindowPos returns, while repainting waits for an update, so the
    // cache is still empty at the next check.
    SetWindowPos(m_Label.m_hWnd, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(m_Label.HasCachedBackground());
    DeleteObject(PaintedLabel());
    EXPECT_TRUE(m_Label.HasCachedBackground());
}

TEST_F(ThemedLabelTest, FontSetAfterSubclassingReachesTheControlToo)
{
    LOGFONTW bold{};
    GetObjectW((HFONT)SendMessageW(m_Dialog, WM_GETFONT, 0, 0), sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&bold);
    SendMessageW(m_Label.m_hWnd, WM_SETFONT, (WPARAM)font, TRUE);
    EXPECT_EQ((HFONT)SendMessageW(m_Label.m_hWnd, WM_GETFONT, 0, 0), font);
    // The dialog goes first, so that no control still uses the font when it is deleted. The null
    // keeps TearDown from destroying the old handle again.
    DestroyWindow(m_Dialog);
    m_Dialog = nullptr;
    DeleteObject(font);
}

}  // namespace
