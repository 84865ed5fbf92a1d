// GDI+: start-up, PNG decoding from a stream over global memory, and drawing images scaled.
#include "windows/clipboard.h"
#include "windows/gdipapi.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <vector>

namespace {

// A 4 x 2 PNG: left half opaque red, right half fully transparent.
std::vector<unsigned char> MakePng()
{
    // A new ARGB surface starts fully transparent, so the right half needs no drawing.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 2, 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<unsigned char> out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* v = (std::vector<unsigned char>*)closure;
            // Cairo hands the file over in pieces, so each call appends to what is there.
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

// FALSE keeps the stream from owning the block, so the caller has two duties: release the stream
// and free the block.
IStream* StreamOver(const std::vector<unsigned char>& bytes, HGLOBAL& block)
{
    block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    // A movable block has an address to write to only while it is locked.
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    return stream;
}

// Keeps GDI+ running around each test. The images local to a test body are destroyed before
// TearDown shuts it down.
class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token); }
    ULONG_PTR token = 0;
};

TEST_F(GdiplusTest, DecodesAPngFromAStreamOverGlobalMemory)
{
    HGLOBAL block;
    IStream* stream = StreamOver(MakePng(), block);
    Gdiplus::Bitmap bitmap(stream);
    // The test gives up its own reference as soon as the bitmap has been constructed.
    stream->Release();
    ASSERT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit;
    ASSERT_EQ(bitmap.GetBounds(&bounds, &unit), Gdiplus::Ok);
    EXPECT_EQ(bounds.Width, 4.0f);
    EXPECT_EQ(bounds.Height, 2.0f);
    EXPECT_EQ(unit, Gdiplus::UnitPixel);
    Gdiplus::Color c;
    bitmap.GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), Gdiplus::Color(255, 255, 0, 0).GetValue());
    bitmap.GetPixel(3, 1, &c);
    EXPECT_EQ(c.GetA(), 0);
    // GlobalFree returns null on success, which it could not do properly had the stream freed the
    // block already.
    EXPECT_EQ(GlobalFree(block), nullptr);  // the stream did not own the block
}

TEST_F(GdiplusTest, RejectsWhatIsNotAPng)
{
    HGLOBAL block;
    // 64 equal bytes cannot begin with the PNG signature.
    std::vector<unsigned char> junk(64, 0x42);
    IStream* stream = StreamOver(junk, block);
    Gdiplus::Bitmap bitmap(stream);
    stream->Release();
    EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::UnknownImageFormat);
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit;
    // The failed decode stays with the object: later calls fail too, instead of returning empty
    // bounds.
    EXPECT_NE(bitmap.GetBounds(&bounds, &unit), Gdiplus::Ok);
    GlobalFree(block);
}

// The progress dialog's frame: background fill, then the image scaled into a buffer, then the
// buffer onto a memory DC.
TEST_F(GdiplusTest, DrawsAScaledImageOverAFilledBufferOntoADc)
{
    HGLOBAL block;
    IStream* stream = StreamOver(MakePng(), block);
    Gdiplus::Bitmap frame(stream);
    stream->Release();
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(mem, 8, 4);
    HGDIOBJ old = SelectObject(mem, target);
    {
        // The inner block destroys the Graphics objects before the pixels are read and before the
        // DC and its bitmap are released.
        Gdiplus::Graphics screen(mem);
        Gdiplus::Bitmap buffer(8, 4, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&buffer);
        Gdiplus::SolidBrush face(Gdiplus::Color(255, 0, 0, 255));
        ASSERT_EQ(g.FillRectangle(&face, 0, 0, 8, 4), Gdiplus::Ok);
        // Nearest neighbour keeps the edge between red and transparent sharp; a smoothing mode
        // could blend the colours around x = 4 and upset the exact comparisons.
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        // Scales 4 x 2 to 8 x 4: source columns 0 and 1 become 0 to 3, and columns 2 and 3 become
        // 4 to 7.
        ASSERT_EQ(g.DrawImage(&frame, Gdiplus::RectF(0, 0, 8, 4), 0, 0, 4, 2, Gdiplus::UnitPixel),
                  Gdiplus::Ok);
        ASSERT_EQ(screen.DrawImage(&buffer, 0, 0), Gdiplus::Ok);
    }
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 3, 3), RGB(255, 0, 0));  // the red half, scaled twice
    EXPECT_EQ(GetPixel(mem, 4, 0), RGB(0, 0, 255));  // transparent part shows the fill
    EXPECT_EQ(GetPixel(mem, 7, 3), RGB(0, 0, 255));
    SelectObject(mem, old);
    DeleteObject(target);
    DeleteDC(mem);
    GlobalFree(block);
}

// Does without the fixture, which would start GDI+ first. The opening check also needs earlier
// tests to have shut down what they started.
TEST(GdiplusStartupTest, NothingWorksBeforeStartUp)
{
    ASSERT_FALSE(Gdiplus::PlvGdiplusRunning());
    Gdiplus::Bitmap bitmap(4, 4);
    EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::GdiplusNotInitialized);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR a = 0, b = 0;
    // Start-ups are counted, and each token closes one: after a is shut down, b still keeps GDI+
    // running.
    Gdiplus::GdiplusStartup(&a, &input, nullptr);
    Gdiplus::GdiplusStartup(&b, &input, nullptr);
    Gdiplus::GdiplusShutdown(a);
    EXPECT_TRUE(Gdiplus::PlvGdiplusRunning());  // one start-up is still open
    Gdiplus::GdiplusShutdown(b);
    EXPECT_FALSE(Gdiplus::PlvGdiplusRunning());
}

}  // namespace
