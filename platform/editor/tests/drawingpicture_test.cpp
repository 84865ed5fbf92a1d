// Pictures of the drawing: model space with the transient graphics over it, fills with their
// transparency, the topmost mode over the main one, FILLMODE respected.
#include "editortest.h"

#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "database/dbtext.h"
#include "editor/drawingpicture.h"

#include <cmath>
#include <cstdlib>

namespace {

// Makes a solid rectangle from two opposite corners, with alpha as a fraction: 1.0 hides what lies
// below, 0.5 lets half of it through. The caller owns the hatch and has to keep it while pictures
// are taken, because the transient manager is given a bare pointer.
std::unique_ptr<AcDbHatch> fill(double x0, double y0, double x1, double y1, uint8_t r, uint8_t g,
                                uint8_t b, double alpha)
{
    auto hatch = std::make_unique<AcDbHatch>();
    hatch->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    AcGePoint2dArray pts;
    pts.append(AcGePoint2d(x0, y0));
    pts.append(AcGePoint2d(x1, y0));
    pts.append(AcGePoint2d(x1, y1));
    pts.append(AcGePoint2d(x0, y1));
    // The empty bulge array makes the edges of the loop straight.
    hatch->appendLoop(AcDbHatch::kExternal | AcDbHatch::kPolyline, pts, AcGeDoubleArray());
    AcCmColor colour;
    colour.setRGB(r, g, b);
    hatch->setColor(colour);
    AcCmTransparency t;
    t.setAlphaPercent(alpha);
    hatch->setTransparency(t);
    return hatch;
}

// Compares red, green and blue one by one, so a large error in one channel cannot hide behind two
// good ones. The channels are cast to int because an unsigned difference would wrap round instead
// of going negative.
bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

uint32_t blend(uint32_t over, uint32_t under, double alpha)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Each channel is mixed by itself and rounded to the nearest whole number: 200 over 0 at
        // alpha 0.5 gives 100, so 0xC8 over 0x00 becomes 0x64.
        const double c =
            alpha * ((over >> shift) & 0xFF) + (1.0 - alpha) * ((under >> shift) & 0xFF);
        out |= static_cast<uint32_t>(c + 0.5) << shift;
    }
    return out;
}

// The window is fixed, so a drawing point falls on the same pixel in each picture and areas can be
// checked as pixel counts. The 10 units take 180 of the 200 pixels.
std::unique_ptr<PlvDrawingPicture> picture(AcDbDatabase* db)
{
    // 200 pixels for 10 units less the margins: 18 pixels a unit.
    return PlvDrawingPicture::render(db, 200, 200, AcGePoint2d(0, 0), AcGePoint2d(10, 10));
}

}  // namespace

TEST_F(EditorTest, PictureShowsFillsWithTheirTransparencyAndCountsTheirPixels)
{
    auto* outline = new AcDbPolyline;
    outline->addVertexAt(0, AcGePoint2d(0, 0));
    outline->addVertexAt(1, AcGePoint2d(10, 0));
    outline->addVertexAt(2, AcGePoint2d(10, 10));
    outline->addVertexAt(3, AcGePoint2d(0, 10));
    outline->setClosed(true);
    outline->setColorIndex(1);
    addToModelSpace(outline);
    // The first two fills meet at x = 5 without overlapping, so each colour can be checked alone.
    // The third covers the whole window but is added for viewport 3 instead of 2, so blue at any
    // checked point would mean that the viewport list was ignored.
    std::unique_ptr<AcDbHatch> opaque = fill(2, 2, 5, 8, 0, 200, 0, 1.0);
    std::unique_ptr<AcDbHatch> clear = fill(5, 2, 8, 8, 200, 100, 0, 0.5);
    std::unique_ptr<AcDbHatch> elsewhere = fill(0, 0, 10, 10, 0, 0, 255, 1.0);
    AcGiTransientManager* tm = acgiGetTransientManager();
    ASSERT_TRUE(tm->addTransient(opaque.get(), kAcGiMain, 0, AcArray<int>{2}));
    ASSERT_TRUE(tm->addTransient(clear.get(), kAcGiMain, 0, AcArray<int>{2}));
    ASSERT_TRUE(tm->addTransient(elsewhere.get(), kAcGiMain, 0, AcArray<int>{3}));

    std::unique_ptr<PlvDrawingPicture> shot = picture(db.get());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->colorAt(AcGePoint2d(3.5, 5)), 0x00C800u);
    // The expected colour is worked out from the background constant, and a tolerance of 2 per
    // channel leaves room for rounding in the renderer.
    EXPECT_TRUE(near(shot->colorAt(AcGePoint2d(6.5, 5)),
                     blend(0xC86400, PlvDrawingPicture::kBackground, 0.5), 2));
    EXPECT_EQ(shot->colorAt(AcGePoint2d(9, 9)), PlvDrawingPicture::kBackground)
        << "a transient of another viewport is not drawn";
    // A strip 0.4 units wide around the left edge, 8 units high, is 144 pixel rows, and the line
    // must give at least one pixel for each. Grey shades do not count, since red has to exceed
    // green by more than 0x40.
    const size_t reddish =
        shot->countPixels(AcGePoint2d(-0.2, 1), AcGePoint2d(0.2, 9),
                          [](uint32_t c) { return ((c >> 16) & 0xFF) > ((c >> 8) & 0xFF) + 0x40; });
    EXPECT_GE(reddish, 8u * 18u) << "the red outline";
    // 3 x 6 units of 18 x 18 pixels, give or take the edges.
    const size_t green = shot->countPixels(AcGePoint2d(0, 0), AcGePoint2d(10, 10),
                                           [](uint32_t c) { return c == 0x00C800u; });
    // 18 square units of 324 pixels make 5832, and 5 percent allows about 291 either way.
    EXPECT_NEAR(static_cast<double>(green), 3 * 6 * 18 * 18, 3 * 6 * 18 * 18 * 0.05);

    ASSERT_TRUE(PlvSetSysVarFromText(L"FILLMODE", L"0"));
    // A picture keeps the state it was rendered with, so the new FILLMODE needs a new one. The
    // point checked is well inside the hatch, away from its outline.
    shot = picture(db.get());
    EXPECT_EQ(shot->colorAt(AcGePoint2d(3.5, 5)), PlvDrawingPicture::kBackground)
        << "without fill mode a hatch shows its outline only";
    const std::string dir = ::testing::TempDir();
    EXPECT_TRUE(shot->savePng(PlvFromUtf8(dir + "/outlines.png")));
}

TEST_F(EditorTest, TopmostTransientsAreDrawnOverTheMainOnesAndTextsShow)
{
    auto* label = new AcDbText(AcGePoint3d(1, 0.5, 0), L"Area_1", AcDbObjectId(), 1.0, 0.0);
    addToModelSpace(label);
    // A width of 1.0 about the line x = 5 makes a band from 4.5 to 5.5, so the point 5,5 lies in
    // both band and fill, and 3,5 in the fill alone.
    auto marker = std::make_unique<AcDbPolyline>();
    marker->addVertexAt(0, AcGePoint2d(5, 0));
    marker->addVertexAt(1, AcGePoint2d(5, 10));
    marker->setConstantWidth(1.0);
    marker->setColorIndex(1);
    std::unique_ptr<AcDbHatch> under = fill(2, 2, 8, 8, 0, 200, 0, 1.0);
    AcGiTransientManager* tm = acgiGetTransientManager();
    // The marker is added before the fill that it must cover, so the mode has to decide what lies
    // on top, not the order of adding.
    ASSERT_TRUE(tm->addTransient(marker.get(), kAcGiDirectTopmost, 0, AcArray<int>{2}));
    ASSERT_TRUE(tm->addTransient(under.get(), kAcGiMain, 0, AcArray<int>{2}));
    std::unique_ptr<PlvDrawingPicture> shot = picture(db.get());
    EXPECT_EQ(shot->colorAt(AcGePoint2d(5, 5)), 0xFF0000u);
    EXPECT_EQ(shot->colorAt(AcGePoint2d(3, 5)), 0x00C800u);
    const size_t inked =
        shot->countPixels(AcGePoint2d(1, 0.5), AcGePoint2d(5, 1.5),
                          [](uint32_t c) { return c != PlvDrawingPicture::kBackground; });
    EXPECT_GT(inked, 20u) << "the label's letters";
}

TEST_F(EditorTest, AnEntityWithoutNumbersLeavesTheRestOfThePicture)
{
    auto* damaged = new AcDbPolyline;
    damaged->addVertexAt(0, AcGePoint2d(0, 0));
    // Comparisons with a NaN are false, so such a vertex can slip through range checks and spoil
    // computed bounds.
    damaged->addVertexAt(1, AcGePoint2d(std::nan(""), 4));
    addToModelSpace(damaged);
    std::unique_ptr<AcDbHatch> shown = fill(2, 2, 8, 8, 0, 200, 0, 1.0);
    ASSERT_TRUE(
        acgiGetTransientManager()->addTransient(shown.get(), kAcGiMain, 0, AcArray<int>{2}));
    EXPECT_EQ(picture(db.get())->colorAt(AcGePoint2d(5, 5)), 0x00C800u);
    // No corners are passed here, so the window must be found without them, and the damaged vertex
    // must not upset that either.
    std::unique_ptr<PlvDrawingPicture> fitted = PlvDrawingPicture::render(db.get(), 100, 100);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->colorAt(AcGePoint2d(5, 5)), 0x00C800u);
}
