/*
 * Builds regions from rectangles, polygons and rounded rectangles, combines and moves them, and
 * asks about single pixels to see which ones they hold. The region kind that the calls return is
 * checked beside the points and the bounding box. The last test gives a region to a window and
 * looks at both the captured picture and the hit test. The tests delete the regions they keep, but
 * not the one passed to SetWindowRgn, which the system owns from then on.
 */
#include "windows/win.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// GetRgnBox returns the kind of region as well as the box; the box is dropped here.
int Kind(HRGN r)
{
    RECT box;
    return GetRgnBox(r, &box);
}

TEST(Regions, CombineLikeSetsOfPixels)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so an empty one is made to receive the results.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        POINT in;
        POINT out;
        RECT box;
    };
    // a covers pixels 0 to 9 and b 5 to 14 both ways. Their overlap is the single rectangle 5 to
    // 9, while the union is stepped: (12, 2) lies within its box but in neither square.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}, {5, 5, 10, 10}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}, {0, 0, 15, 15}},
        {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind);
        EXPECT_TRUE(PtInRegion(out, c.in.x, c.in.y));
        EXPECT_FALSE(PtInRegion(out, c.out.x, c.out.y));
        RECT box;
        GetRgnBox(out, &box);
        EXPECT_TRUE(EqualRect(&box, &c.box));
    }
    EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
    // RGN_COPY reads the first source only, so the second may be null.
    EXPECT_EQ(CombineRgn(out, b, nullptr, RGN_COPY), SIMPLEREGION);
    // Moving the copy of b by -5 brings its corner from (5, 5) to (0, 0), the pixel tested next.
    EXPECT_EQ(OffsetRgn(out, -5, -5), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(out, 0, 0));
    for (HRGN r : {a, b, out})
        DeleteObject(r);
}

TEST(Regions, PolygonsTakeThePixelsWhoseCentresLieInside)
{
    // An arrow pointing down: a shaft 4 pixels wide over a head 10 pixels wide.
    const POINT arrow[] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    HRGN r = CreatePolygonRgn(arrow, 7, ALTERNATE);
    EXPECT_EQ(Kind(r), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 4, 0));
    // The shaft spans x from 4 to 8. Pixel 7 has its centre at 7.5, inside; pixel 8 has it at 8.5,
    // outside.
    EXPECT_TRUE(PtInRegion(r, 7, 0));
    EXPECT_FALSE(PtInRegion(r, 8, 0)) << "the right edge is outside";
    EXPECT_FALSE(PtInRegion(r, 2, 2)) << "beside the shaft";
    EXPECT_TRUE(PtInRegion(r, 2, 4)) << "the head is wider";
    // The centre (5.5, 8.5) lies exactly on the head's left edge, and a left edge counts as
    // inside.
    EXPECT_TRUE(PtInRegion(r, 5, 8)) << "near the tip";
    EXPECT_FALSE(PtInRegion(r, 6, 9));
    DeleteObject(r);
}

TEST(Regions, WindingFillsWhatAlternateLeavesOpen)
{
    // Two overlapping squares drawn as one path, the same way round.
    const POINT twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                           {4, 4}, {14, 4}, {14, 14}, {4, 14}, {4, 4}};
    HRGN alternate = CreatePolygonRgn(twice, 10, ALTERNATE);
    HRGN winding = CreatePolygonRgn(twice, 10, WINDING);
    // Both squares enclose (7, 7). ALTERNATE counts an even number of crossings as outside, while
    // WINDING sees two turns the same way and fills it.
    EXPECT_FALSE(PtInRegion(alternate, 7, 7));
    EXPECT_TRUE(PtInRegion(winding, 7, 7));
    EXPECT_TRUE(PtInRegion(alternate, 2, 2));
    DeleteObject(alternate);
    DeleteObject(winding);
}

TEST(Regions, RoundRectanglesCutTheirCorners)
{
    HRGN r = CreateRoundRectRgn(0, 0, 40, 20, 10, 10);
    // The corner ellipse has a radius of 5 about (5, 5); the pixel's centre is about 6.4 away from
    // that point.
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 20, 0));
    EXPECT_TRUE(PtInRegion(r, 0, 10));
    EXPECT_FALSE(PtInRegion(r, 39, 19));
    DeleteObject(r);
}

TEST(WindowRegions, AShapedWindowShowsAndTakesItsShapeOnly)
{
    HWND w = CreateWindowExW(0, wintest::RegisterRecorderClass(), L"shaped", WS_POPUP | WS_VISIBLE,
                             300, 300, 20, 20, nullptr, nullptr, nullptr, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetClassLongPtrW(w, GCLP_HBRBACKGROUND, (LONG_PTR)red);
    const POINT triangle[] = {{0, 0}, {20, 0}, {0, 20}};
    // A region that was set successfully belongs to the system, so no handle is kept for deletion.
    ASSERT_TRUE(SetWindowRgn(w, CreatePolygonRgn(triangle, 3, ALTERNATE), TRUE));
    HBITMAP picture = PlvCaptureWindow(w);
    EXPECT_EQ(PlvBitmapPixel(picture, 2, 2), RGB(255, 0, 0));
    EXPECT_NE(PlvBitmapPixel(picture, 17, 17), RGB(255, 0, 0));
    DeleteObject(picture);
    // The window starts at (300, 300), so this is its pixel (2, 2). Pixel (17, 17) is beyond the
    // slanted edge, where x + y reaches 20.
    EXPECT_EQ(WindowFromPoint(POINT{302, 302}), w);
    EXPECT_NE(WindowFromPoint(POINT{317, 317}), w);
    // The window goes first, because it paints its background with this brush.
    DestroyWindow(w);
    DeleteObject(red);
}

}  // namespace
