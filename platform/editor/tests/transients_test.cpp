// Transient graphics keep what they drew: the entity as it was when added or updated, with its
// colour, transparency, drawing mode and viewports.
#include "editortest.h"

#include "database/dbhatch.h"
#include "database/dbpolyline.h"

namespace {

// Builds an axis-parallel square from its lower left corner. Closing it supplies the fourth side,
// so no vertex is repeated. The caller owns the result.
AcDbPolyline* square(double x, double y, double size)
{
    auto* pl = new AcDbPolyline;
    pl->addVertexAt(0, AcGePoint2d(x, y));
    pl->addVertexAt(1, AcGePoint2d(x + size, y));
    pl->addVertexAt(2, AcGePoint2d(x + size, y + size));
    pl->addVertexAt(3, AcGePoint2d(x, y + size));
    pl->setClosed(true);
    return pl;
}

// Finds a record by the address of the entity that was added, not by the copy that was drawn. The
// result points into the vector passed in, so it is good only until that vector changes; null
// means the entity is not shown.
const PlvTransientRecord* recordOf(const std::vector<PlvTransientRecord>& records,
                                   const AcGiDrawable* d)
{
    for (const PlvTransientRecord& r : records)
        if (r.drawable == d)
            return &r;
    return nullptr;
}

}  // namespace

TEST_F(EditorTest, TransientKeepsWhatWasDrawnUntilItIsUpdated)
{
    AcGiTransientManager* tm = acgiGetTransientManager();
    std::unique_ptr<AcDbPolyline> outline(square(0.0, 0.0, 10.0));
    outline->setColorIndex(10);
    AcCmTransparency half;
    half.setAlphaPercent(0.5);
    outline->setTransparency(half);
    const AcArray<int> viewports{2};
    ASSERT_TRUE(tm->addTransient(outline.get(), kAcGiDirectTopmost, 0, viewports));
    // The same entity cannot be added twice, not even under another mode, and a null drawable is
    // refused.
    EXPECT_FALSE(tm->addTransient(outline.get(), kAcGiMain, 0, viewports));
    EXPECT_FALSE(tm->addTransient(nullptr, kAcGiMain, 0, viewports));

    // These changes come after the entity was added, so the record must go on showing colour 10
    // and width 0 until updateTransient is called.
    outline->setColorIndex(2);
    outline->setConstantWidth(0.5);
    std::vector<PlvTransientRecord> records = PlvTransientRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].color.colorIndex(), 10);
    // Alpha is stored in a single byte, so 0.5 comes back as roughly 127/255, or 0.498, and needs
    // the tolerance.
    EXPECT_NEAR(records[0].transparency.alphaPercent(), 0.5, 0.01);
    EXPECT_EQ(records[0].mode, kAcGiDirectTopmost);
    EXPECT_EQ(records[0].viewports, std::vector<int>{2});
    // Starts at an impossible width, so that a call which wrote nothing could not pass for a width
    // of 0.
    double width = -1.0;
    AcDbPolyline::cast(records[0].drawn.get())->getConstantWidth(width);
    EXPECT_EQ(width, 0.0);

    tm->updateTransient(outline.get(), viewports);
    // The earlier vector is a snapshot and has to be fetched again to see the update.
    records = PlvTransientRecords();
    EXPECT_EQ(records[0].color.colorIndex(), 2);
    EXPECT_EQ(records[0].updates, 1);
    AcDbPolyline::cast(records[0].drawn.get())->getConstantWidth(width);
    EXPECT_EQ(width, 0.5);

    ASSERT_TRUE(tm->eraseTransient(outline.get(), viewports));
    EXPECT_FALSE(tm->eraseTransient(outline.get(), viewports));
    EXPECT_EQ(PlvTransientCount(), 0u);
}

TEST_F(EditorTest, TransientsAreDrawnByModeAndLeaveViewportByViewport)
{
    AcGiTransientManager* tm = acgiGetTransientManager();
    std::unique_ptr<AcDbPolyline> topmost(square(0.0, 0.0, 1.0)), fill(square(0.0, 0.0, 2.0)),
        other(square(0.0, 0.0, 3.0)), second(square(0.0, 0.0, 4.0));
    // Added first but listed last. Records are ordered by mode, then by sub-mode, then by the
    // order of adding, which gives fill, second, other, topmost.
    ASSERT_TRUE(tm->addTransient(topmost.get(), kAcGiDirectTopmost, 0, AcArray<int>{2}));
    ASSERT_TRUE(tm->addTransient(fill.get(), kAcGiMain, 0, AcArray<int>{2, 3}));
    ASSERT_TRUE(tm->addTransient(other.get(), kAcGiMain, 1, AcArray<int>{2}));
    // The empty array ties this entity to no particular viewport; erasing its mode from viewport 2
    // further down still removes it altogether.
    ASSERT_TRUE(tm->addTransient(second.get(), kAcGiMain, 0, AcArray<int>()));
    std::vector<PlvTransientRecord> records = PlvTransientRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].drawable, fill.get());
    EXPECT_EQ(records[1].drawable, second.get());
    EXPECT_EQ(records[2].drawable, other.get());
    EXPECT_EQ(records[3].drawable, topmost.get());

    // Leaving one of two viewports keeps the other.
    EXPECT_TRUE(tm->eraseTransient(fill.get(), AcArray<int>{3}));
    // Viewport 3 was left just before, so there is nothing more to erase and the call reports
    // false.
    EXPECT_FALSE(tm->eraseTransient(fill.get(), AcArray<int>{3}));
    records = PlvTransientRecords();
    EXPECT_EQ(recordOf(records, fill.get())->viewports, std::vector<int>{2});
    // A whole mode and sub-mode at once.
    EXPECT_TRUE(tm->eraseTransients(kAcGiMain, 0, AcArray<int>{2}));
    // Viewport 2 was the last one fill had, so its record is gone and not merely left with an
    // empty list.
    EXPECT_FALSE(PlvIsTransientShown(fill.get()));
    EXPECT_FALSE(PlvIsTransientShown(second.get()));
    // Survives because its sub-mode is 1, and topmost because its mode differs, although both are
    // shown in viewport 2.
    EXPECT_TRUE(PlvIsTransientShown(other.get()));
    EXPECT_TRUE(PlvIsTransientShown(topmost.get()));
}

TEST_F(EditorTest, HatchShownAsTransientCarriesItsLoopsAndTransparency)
{
    auto hatch = std::make_unique<AcDbHatch>();
    hatch->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    AcGePoint2dArray pts;
    pts.append(AcGePoint2d(0.0, 0.0));
    pts.append(AcGePoint2d(10.0, 0.0));
    pts.append(AcGePoint2d(10.0, 5.0));
    pts.append(AcGePoint2d(0.0, 5.0));
    // The four corners are one outer polyline loop. The empty bulge array means straight edges,
    // and the loop closes without the first point being repeated.
    hatch->appendLoop(AcDbHatch::kExternal | AcDbHatch::kPolyline, pts, AcGeDoubleArray());
    AcCmColor colour;
    colour.setRGB(200, 120, 100);
    hatch->setColor(colour);
    AcCmTransparency fill;
    fill.setAlphaPercent(0.75);
    hatch->setTransparency(fill);
    ASSERT_TRUE(
        acgiGetTransientManager()->addTransient(hatch.get(), kAcGiMain, 0, AcArray<int>{2}));
    const std::vector<PlvTransientRecord> records = PlvTransientRecords();
    ASSERT_EQ(records.size(), 1u);
    const AcDbHatch* drawn = AcDbHatch::cast(records[0].drawn.get());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->numLoops(), 1);
    EXPECT_TRUE(drawn->isSolidFill());
    // The bytes are packed with red highest: 200 is C8, 120 is 78 and 100 is 64.
    EXPECT_EQ(records[0].color.rgb(), 0xC87864u);
    EXPECT_NEAR(records[0].transparency.alphaPercent(), 0.75, 0.01);
    // The hatch may go once it is erased: the records own their copies.
    ASSERT_TRUE(acgiGetTransientManager()->eraseTransient(hatch.get(), AcArray<int>{2}));
    hatch.reset();
    EXPECT_EQ(PlvTransientCount(), 0u);
}
