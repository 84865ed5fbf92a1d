// Drawing checked on pixels: shapes, block transfers, pattern brushes, text metrics and the
// capture of a window tree as a PNG.
#include "windows/gdiapi.h"
#include "windows/wndapi.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace wintest;

namespace {

// A memory DC over a fresh white bitmap.
struct Canvas {
    HDC dc;
    HBITMAP bmp;
    // The bitmap the DC came with; it has to go back in before bmp can be deleted.
    HGDIOBJ old;
    Canvas(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        // A new bitmap's content is not defined, and the tests take untouched pixels to be white.
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    ~Canvas()
    {
        // The order matters: a bitmap still selected into a DC refuses deletion, as
        // ASelectedBitmapCannotBeDeleted shows.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

TEST(GdiTest, RectanglesAndLinesCoverExactlyTheirPixels)
{
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    // Covers columns 2 to 5 and rows 3 to 7, so (5, 7) is the last red pixel.
    RECT r{2, 3, 6, 8};
    FillRect(c.dc, &r, red);
    EXPECT_EQ(c.At(2, 3), kRed);
    EXPECT_EQ(c.At(5, 7), kRed);
    EXPECT_EQ(c.At(6, 7), kWhite);  // right and bottom edges are outside
    EXPECT_EQ(c.At(5, 8), kWhite);
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ oldPen = SelectObject(c.dc, blue);
    MoveToEx(c.dc, 10, 10, nullptr);
    LineTo(c.dc, 15, 10);
    EXPECT_EQ(c.At(10, 10), kBlue);
    EXPECT_EQ(c.At(14, 10), kBlue);
    EXPECT_EQ(c.At(15, 10), kWhite);  // the last point is not drawn
    HGDIOBJ oldBrush = SelectObject(c.dc, red);
    // Right and bottom are excluded here too: the outline runs along columns 10 and 15 and rows 12
    // and 17, with the brush filling what lies between.
    Rectangle(c.dc, 10, 12, 16, 18);
    EXPECT_EQ(c.At(10, 12), kBlue);  // outline with the pen
    EXPECT_EQ(c.At(15, 17), kBlue);
    EXPECT_EQ(c.At(12, 14), kRed);  // inside with the brush
    EXPECT_EQ(c.At(16, 14), kWhite);
    // Pen and brush must leave the DC before they are deleted.
    SelectObject(c.dc, oldBrush);
    SelectObject(c.dc, oldPen);
    DeleteObject(blue);
    DeleteObject(red);
}

TEST(GdiTest, BitBltCopiesThroughViewportOrigins)
{
    Canvas src(10, 10), dst(30, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{0, 0, 3, 3};
    FillRect(src.dc, &r, red);
    SetViewportOrgEx(dst.dc, -5, -5, nullptr);  // logical (15, 15) lands on pixel (10, 10)
    // Takes 4 x 4 pixels from a source whose red square is 3 x 3, so the last row and column of
    // the copy are white.
    BitBlt(dst.dc, 15, 15, 4, 4, src.dc, 0, 0, SRCCOPY);
    // GetPixel takes logical coordinates as well; without the reset the checks below would read 5
    // pixels off.
    SetViewportOrgEx(dst.dc, 0, 0, nullptr);
    EXPECT_EQ(dst.At(10, 10), kRed);
    EXPECT_EQ(dst.At(12, 12), kRed);
    EXPECT_EQ(dst.At(13, 13), kWhite);  // copied from the white part of the source
    EXPECT_EQ(dst.At(9, 9), kWhite);
    DeleteObject(red);
}

TEST(GdiTest, PatternBrushStartsAtTheDcOriginAndOutlivesItsBitmap)
{
    Canvas pattern(2, 1);
    SetPixel(pattern.dc, 0, 0, kRed);
    SetPixel(pattern.dc, 1, 0, kBlue);
    // The brush is made from a second bitmap because the one in pattern stays selected, and so
    // cannot be deleted, until the end of the test.
    HBITMAP copy = CreateCompatibleBitmap(nullptr, 2, 1);
    HDC tmp = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(tmp, copy);
    BitBlt(tmp, 0, 0, 2, 1, pattern.dc, 0, 0, SRCCOPY);
    // Frees the copy from its DC, without which the DeleteObject below would fail.
    SelectObject(tmp, old);
    DeleteDC(tmp);
    HBRUSH brush = CreatePatternBrush(copy);
    // Deleted before the brush is first used, so the brush must hold its own pixels.
    EXPECT_TRUE(DeleteObject(copy));
    Canvas c(6, 2);
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    // The pattern column is x mod 2, counted from the DC's origin: x = 1 gives blue and x = 2 red.
    // Counted from the rectangle's left edge, x = 1 would be red.
    PatBlt(c.dc, 1, 0, 5, 2, PATCOPY);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(1, 0), kBlue);  // the pattern's column 1, as the origin is the DC's (0, 0)
    EXPECT_EQ(c.At(2, 1), kRed);
    SelectObject(c.dc, oldBrush);
    DeleteObject(brush);
}

TEST(GdiTest, ASelectedBitmapCannotBeDeleted)
{
    Canvas c(4, 4);
    // The refused deletion must leave the bitmap intact, as the Canvas destructor deletes it
    // later.
    EXPECT_FALSE(DeleteObject(c.bmp));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects ignore deletion
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), (DWORD)OBJ_BRUSH);
}

// The caller owns the font and must select it out of its DC before deleting it.
HFONT DialogFont(int weight = FW_NORMAL)
{
    LOGFONTW lf{};
    // A negative height asks for the size of the characters without internal leading, which is why
    // the line height measured below is 17 and not 13.
    lf.lfHeight = -13;
    lf.lfWeight = weight;
    wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    return CreateFontIndirectW(&lf);
}

// The exact numbers hold for one font at one size. Another font file would change them, and with
// them the dialog units derived from the font.
TEST(GdiTest, TextMetricsAreFixedByTheBundledFont)
{
    Canvas c(10, 10);
    HFONT font = DialogFont();
    SelectObject(c.dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 17);
    EXPECT_EQ(tm.tmAscent, 13);
    SIZE s{};
    // 22 is the length of the string, given without the terminator.
    GetTextExtentPoint32W(c.dc, L"Elapsed time: 00:00.00", 22, &s);
    EXPECT_EQ(s.cy, 17);
    EXPECT_EQ(s.cx, 149);
    HFONT bold = DialogFont(FW_BOLD);
    SelectObject(c.dc, bold);
    SIZE b{};
    GetTextExtentPoint32W(c.dc, L"Elapsed time: 00:00.00", 22, &b);
    EXPECT_GT(b.cx, s.cx);
    LOGFONTW back{};
    // The font reports the name and weight that were asked for, whichever font really draws the
    // text.
    GetObjectW(bold, sizeof back, &back);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_STREQ(back.lfFaceName, L"MS Shell Dlg");
    // The bold font is still selected here and must be replaced before it is deleted.
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteObject(bold);
}

TEST(GdiTest, DrawTextHandlesPrefixesLinesAndEllipses)
{
    Canvas c(400, 60);
    HFONT font = DialogFont();
    SelectObject(c.dc, font);
    // DT_CALCRECT measures without drawing and fits the rectangle to the text, so its width is the
    // text's width.
    auto width = [&](const wchar_t* text, UINT format) {
        RECT r{0, 0, 400, 60};
        DrawTextW(c.dc, text, -1, &r, format | DT_CALCRECT);
        return (int)(r.right - r.left);
    };
    // An ampersand is a prefix unless DT_NOPREFIX; "&&" stands for one.
    EXPECT_EQ(width(L"S&ave", DT_SINGLELINE), width(L"Save", DT_SINGLELINE));
    EXPECT_GT(width(L"S&ave", DT_SINGLELINE | DT_NOPREFIX), width(L"Save", DT_SINGLELINE));
    EXPECT_EQ(width(L"a&&b", DT_SINGLELINE), width(L"a&b", DT_SINGLELINE | DT_NOPREFIX));
    // One line when asked, whatever line breaks the text holds.
    RECT one{0, 0, 400, 60}, two{0, 0, 400, 60};
    // The return value is the text's height: 17 for one line, 34 for two.
    EXPECT_EQ(DrawTextW(c.dc, L"a\nb", -1, &one, DT_SINGLELINE | DT_CALCRECT), 17);
    EXPECT_EQ(DrawTextW(c.dc, L"a\nb", -1, &two, DT_CALCRECT), 34);
    // Ellipsis keeps the text inside the rectangle.
    RECT narrow{0, 0, 40, 20};
    // No background box is painted, so a pixel that is not white must be ink.
    SetBkMode(c.dc, TRANSPARENT);
    DrawTextW(c.dc, L"A long label that does not fit", -1, &narrow,
              DT_SINGLELINE | DT_END_ELLIPSIS);
    bool inkOutside = false, inkInside = false;
    // Looks at columns 0 to 99, which is 60 beyond the rectangle's right edge at 40.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.At(x, y) != kWhite)
                (x >= 40 ? inkOutside : inkInside) = true;
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkOutside);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Paints just a 10 x 10 square. The rest comes from the class brush, as BeginPaint has the
// background erased through DefWindowProcW.
LRESULT RedPainter(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH red = CreateSolidBrush(kRed);
        RECT r{0, 0, 10, 10};
        FillRect(dc, &r, red);
        DeleteObject(red);
        // Without EndPaint the paint cycle begun above would stay open.
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

TEST(GdiTest, CaptureComposesAWindowWithItsChildrenAndWritesAPng)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RedPainter;
    // A system colour plus one serves as the class brush.
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"PlvTestRedPainter";
    RegisterClassExW(&wc);
    // 120 x 80 is the outer size. The one-pixel border puts the client area at (1, 1) of the
    // captured picture.
    HWND top =
        CreateWindowExW(0, L"PlvTestRedPainter", L"Capture", WS_POPUP | WS_BORDER | WS_VISIBLE, 100,
                        100, 120, 80, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control's id.
    HWND frame = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 50, 30,
                                 20, 10, top, (HMENU)1, nullptr, nullptr);
    HWND hidden = CreateWindowExW(0, L"Static", L"", WS_CHILD | SS_BLACKRECT, 80, 30, 20, 10, top,
                                  (HMENU)2, nullptr, nullptr);
    (void)frame;
    (void)hidden;
    HBITMAP shot = PlvCaptureWindow(top);
    ASSERT_NE(shot, nullptr);
    BITMAP bm{};
    GetObjectW(shot, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 120);
    EXPECT_EQ(bm.bmHeight, 80);
    // Border at the edge, the painted square in the client area, the background elsewhere.
    EXPECT_EQ(PlvBitmapPixel(shot, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(PlvBitmapPixel(shot, 1, 1), kRed);
    // The square's client pixels 0 to 9 are 1 to 10 in the picture, so (10, 10) is its last pixel
    // and (11, 11) is background.
    EXPECT_EQ(PlvBitmapPixel(shot, 10, 10), kRed);
    EXPECT_EQ(PlvBitmapPixel(shot, 11, 11), GetSysColor(COLOR_BTNFACE));
    // The child frame at its place (client offset 1), the hidden child nowhere.
    EXPECT_EQ(PlvBitmapPixel(shot, 51, 31), GetSysColor(COLOR_WINDOWFRAME));
    // (55, 35) is inside the black frame, which draws an outline and leaves its middle alone. (85,
    // 35) lies where the hidden child, at 81 to 100, would have been black.
    EXPECT_EQ(PlvBitmapPixel(shot, 55, 35), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PlvBitmapPixel(shot, 85, 35), GetSysColor(COLOR_BTNFACE));
    std::string path = std::string(PLANIVO_BINARY_DIR) + "/windows_capture_test.png";
    std::wstring wpath(path.begin(), path.end());
    ASSERT_TRUE(PlvSaveBitmapPng(shot, wpath));
    // Reading the file back through cairo checks that it is a real PNG of the right width.
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 120);
    cairo_surface_destroy(read);
    std::remove(path.c_str());
    DeleteObject(shot);
    DestroyWindow(top);
    Pump();
}

TEST(GdiTest, PalettesAreKeptAndSelectedButDevicesAreTrueColour)
{
    // LOGPALETTE declares one entry at its end, so this struct spells out the same layout with
    // room for two, and the casts rely on it.
    struct {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY palPalEntry[2];
    } logical{0x300, 2, {{255, 0, 0, 0}, {0, 0, 255, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetObjectType(palette), (DWORD)OBJ_PAL);
    PALETTEENTRY entries[2] = {};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
    EXPECT_EQ(entries[1].peBlue, 255);
    // A palette version other than 0x300 is refused.
    logical.palVersion = 0x200;
    EXPECT_EQ(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical)), nullptr);

    Canvas canvas(4, 4);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, RASTERCAPS) & RC_PALETTE, 0);
    HPALETTE old = SelectPalette(canvas.dc, palette, FALSE);
    // On a device without a palette no entries are mapped, so the count is 0.
    EXPECT_EQ(RealizePalette(canvas.dc), 0u);
    // SelectPalette returns the palette it replaces. This shows that ours was selected, and it
    // takes it out so that it can be deleted.
    EXPECT_EQ(SelectPalette(canvas.dc, old, FALSE), palette);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(GetObjectType(palette), 0u);
}

}  // namespace
