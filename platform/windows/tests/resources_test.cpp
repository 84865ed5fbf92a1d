// The module's windowing resources as the windows load them: dialog templates, the animation
// frames through a stream over global memory into GDI+, the image strip, the cursors and the icon.
#include "windows/clipboard.h"
#include "windows/dlgapi.h"
#include "windows/gdipapi.h"
#include "windows/resimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace {

TEST(ModuleResourcesTest, DialogTemplatesHoldTheirControls)
{
    // Places and sizes are in dialog units, as the template states them. The one hidden control,
    // 1232, marks where the progress dialog draws its animation.
    struct Control {
        int dialog, id, x, y, cx, cy;
        bool visible;
    } controls[] = {
        {206, 1232, 116, 5, 51, 25, false}, {206, 1234, 6, 5, 98, 9, true},
        {206, 1236, 6, 13, 98, 9, true},    {206, 1238, 6, 21, 98, 9, true},
        {208, 1248, 0, 0, 149, 119, true},  {208, 1108, 3, 120, 129, 8, true},
        {208, 1249, 0, 129, 149, 50, true}, {210, 1066, 0, 0, 58, 8, true},
        {210, 1246, 0, 6, 58, 10, true},    {210, 1067, 0, 16, 58, 8, true},
        {210, 1247, 0, 22, 58, 10, true},
    };
    for (const Control& c : controls) {
        DLGTEMPLATE t;
        // A failed load ends the test here, since the items searched below would mean nothing.
        ASSERT_TRUE(PlvLoadDialogTemplate(nullptr, MAKEINTRESOURCEW(c.dialog), t)) << c.dialog;
        // Stays null when the template lacks the id, which the assertion after the search reports
        // with both numbers. Should an id occur twice, the last item would be compared.
        const PlvDialogItem* item = nullptr;
        for (auto& i : t.items)
            if (i.id == c.id)
                item = &i;
        ASSERT_NE(item, nullptr) << c.dialog << "/" << c.id;
        EXPECT_EQ(item->x, c.x);
        EXPECT_EQ(item->y, c.y);
        EXPECT_EQ(item->cx, c.cx);
        EXPECT_EQ(item->cy, c.cy);
        // Visibility is one bit of the style, so the other style bits do not disturb the
        // comparison.
        EXPECT_EQ((item->style & WS_VISIBLE) != 0, c.visible) << c.id;
    }
    DLGTEMPLATE info;
    ASSERT_TRUE(PlvLoadDialogTemplate(nullptr, MAKEINTRESOURCEW(210), info));
    EXPECT_TRUE(info.style & WS_CHILD);
    EXPECT_TRUE(info.exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ(info.cx, 58);
    EXPECT_EQ(info.fontPoints, 10);
}

// Loads a frame the way the progress dialog does: resource bytes copied into a movable block,
// a stream over the block, a GDI+ bitmap from the stream.
struct Frame {
    // Owned by the frame. The bitmap reads through a stream over this memory, so the block has to
    // outlive the bitmap.
    HGLOBAL block = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    ~Frame()
    {
        // Members are destroyed after this body has run, which would be after GlobalFree.
        // Resetting the bitmap here drops its hold on the stream while the block still exists.
        bitmap.reset();
        if (block)
            GlobalFree(block);
    }
    // Returns false for a missing resource, a stream that cannot be made or a picture that cannot
    // be decoded. In each case the destructor frees whatever was allocated. Meant to be called
    // once for a frame, since a second call would overwrite the block handle.
    bool Load(WORD id)
    {
        HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"PNG_DATA");
        // A resource that was not found counts as size 0 and leaves before anything is allocated.
        DWORD size = res ? SizeofResource(nullptr, res) : 0;
        if (!size)
            return false;
        const void* bytes = LockResource(LoadResource(nullptr, res));
        // CreateStreamOnHGlobal needs a movable block.
        block = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(block), bytes, size);
        IStream* stream = nullptr;
        // FALSE leaves the block with the frame: releasing the stream does not free it, the
        // destructor does.
        if (CreateStreamOnHGlobal(block, FALSE, &stream) != S_OK)
            return false;
        bitmap = std::make_unique<Gdiplus::Bitmap>(stream);
        // The bitmap holds a reference of its own, so this only gives up the local one.
        stream->Release();
        // A constructor cannot return an error, so the decoding result is asked for afterwards.
        return bitmap->GetLastStatus() == Gdiplus::Ok;
    }
};

TEST(ModuleResourcesTest, TenAnimationFramesDecodeAt103By56AndDiffer)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    {
        // This scope destroys every bitmap before GdiplusShutdown, after which GDI+ objects may no
        // longer be used or deleted.
        std::vector<std::unique_ptr<Frame>> frames;
        for (WORD id = 130; id <= 139; ++id) {
            // Frames are held by pointer because a Frame can be neither copied nor moved: it has
            // its own destructor and a unique_ptr member.
            frames.push_back(std::make_unique<Frame>());
            ASSERT_TRUE(frames.back()->Load(id)) << id;
            EXPECT_EQ(frames.back()->bitmap->GetWidth(), 103u);
            EXPECT_EQ(frames.back()->bitmap->GetHeight(), 56u);
        }
        Frame missing;
        // 140 is the first id past the ten frames; Load has to report it instead of failing later
        // in GDI+.
        EXPECT_FALSE(missing.Load(140));
        // Each frame shows the ring at another step: no two neighbours are alike.
        for (size_t i = 0; i < frames.size(); ++i) {
            Gdiplus::Bitmap* a = frames[i]->bitmap.get();
            // The index wraps round: for i = 9, (9 + 1) % 10 is 0, so the last frame is compared
            // with the first.
            Gdiplus::Bitmap* b = frames[(i + 1) % frames.size()]->bitmap.get();
            bool differ = false;
            // Both loops stop at the first pixel that differs. The compared value includes alpha,
            // so a change in transparency alone counts too.
            for (INT y = 0; y < 56 && !differ; ++y)
                for (INT x = 0; x < 103 && !differ; ++x) {
                    Gdiplus::Color ca, cb;
                    a->GetPixel(x, y, &ca);
                    b->GetPixel(x, y, &cb);
                    differ = ca.GetValue() != cb.GetValue();
                }
            EXPECT_TRUE(differ) << "frames " << i << " and " << i + 1;
        }
    }
    Gdiplus::GdiplusShutdown(token);
}

TEST(ModuleResourcesTest, ImageStripIsTwelveImagesOnMagenta)
{
    // A width and height of 0 keep the size stored in the resource, which the checks below
    // measure.
    HBITMAP strip = (HBITMAP)LoadImageW(nullptr, MAKEINTRESOURCEW(304), IMAGE_BITMAP, 0, 0,
                                        LR_CREATEDIBSECTION);
    ASSERT_NE(strip, nullptr);
    BITMAP bm{};
    GetObjectW(strip, sizeof bm, &bm);
    // Twelve images of 16 pixels make 192.
    EXPECT_EQ(bm.bmWidth, 12 * 16);
    EXPECT_EQ(bm.bmHeight, 16);
    EXPECT_EQ(PlvBitmapPixel(strip, 0, 0), RGB(255, 0, 255));
    // The third image starts at x = 32; adding 8 both ways reaches its middle.
    EXPECT_EQ(PlvBitmapPixel(strip, 32 + 8, 8),
              RGB(255, 255, 255));  // the empty box is white inside
    DeleteObject(strip);
}

TEST(ModuleResourcesTest, CursorsKeepTheirHotSpotsAndAreShared)
{
    struct Case {
        WORD id;
        DWORD x, y;
    } cases[] = {{302, 15, 15}, {303, 6, 0}};
    for (const Case& c : cases) {
        HCURSOR cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(cursor, nullptr) << c.id;
        // A second load returns the same handle. The cursor is shared, so the test does not
        // destroy it.
        EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(c.id)), cursor);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        // FALSE tells a cursor from an icon; the hot spot is a cursor's property.
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, c.x);
        EXPECT_EQ(info.yHotspot, c.y);
        // GetIconInfo makes new bitmaps for its caller, so this one is the test's to delete.
        DeleteObject(info.hbmColor);
    }
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

TEST(ModuleResourcesTest, IconDrawsAtBothSystemSizes)
{
    for (int size : {16, 32}) {
        HICON icon = (HICON)LoadImageW(nullptr, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0);
        ASSERT_NE(icon, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        // At 40 pixels the target is larger than both icons, which leaves room to look just
        // outside them.
        HBITMAP target = CreateCompatibleBitmap(dc, 40, 40);
        HGDIOBJ old = SelectObject(dc, target);
        RECT all{0, 0, 40, 40};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size. A 16 pixel
        // icon must colour (8, 8) and leave (18, 18) white.
        ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
        EXPECT_NE(GetPixel(dc, size / 2, size / 2), RGB(255, 255, 255)) << size;
        EXPECT_EQ(GetPixel(dc, size + 2, size + 2), RGB(255, 255, 255)) << size;
        // The old bitmap goes back first, because a bitmap should not be deleted while a device
        // context has it selected.
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        // The icon was loaded without LR_SHARED, so the caller has to destroy it.
        EXPECT_TRUE(DestroyIcon(icon));
    }
}

TEST(ModuleResourcesTest, DamagedOrMissingPicturesDoNotLoad)
{
    // 390 and 391 are entries of the test program's table that hold unreadable data; 392 has no
    // entry among them.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(390)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(391)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(392)), nullptr);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(392)), nullptr);
}

}  // namespace

namespace {

// The progress dialog from the module's template with a frame of the animation drawn where the
// hidden control marks it; the picture is kept in the build tree for a person to look at.
TEST(ModuleResourcesTest, ProgressDialogCapturesWithItsLabelsAndFrame)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    // The dialog procedure answers TRUE to WM_INITDIALOG only, leaving the other messages to the
    // default handling.
    HWND dialog = CreateDialogParamW(
        nullptr, MAKEINTRESOURCEW(206), nullptr,
        [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; }, 0);
    ASSERT_NE(dialog, nullptr);
    SetWindowTextW(dialog, L"PLANIVO");
    SetDlgItemTextW(dialog, 1236, L"Processing in progress...");
    SetDlgItemTextW(dialog, 1238, L"Elapsed time: 00:01.25");
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);  // the frame goes over what the dialog has painted
    RECT frameRect;
    GetWindowRect(GetDlgItem(dialog, 1232), &frameRect);
    // The rectangle is passed as two points, turning screen positions into the client positions
    // that drawing needs.
    MapWindowPoints(nullptr, dialog, (LPPOINT)&frameRect, 2);
    {
        // The frame and the graphics object end with this scope, before GDI+ is shut down.
        Frame frame;
        ASSERT_TRUE(frame.Load(133));
        HDC dc = GetDC(dialog);
        Gdiplus::Graphics g(dc);
        // The width comes from the control and the height follows the frame's shape: 103 pixels
        // wide gives 56 high.
        int w = frameRect.right - frameRect.left;
        g.DrawImage(frame.bitmap.get(), (Gdiplus::REAL)frameRect.left, (Gdiplus::REAL)frameRect.top,
                    (Gdiplus::REAL)w, (Gdiplus::REAL)(w * 56.0 / 103.0));
        ReleaseDC(dialog, dc);
    }
    HBITMAP shot = PlvCaptureWindow(dialog);
    ASSERT_NE(shot, nullptr);
    std::string path = std::string(PLANIVO_BINARY_DIR) + "/progress_dialog.png";
    EXPECT_TRUE(PlvSaveBitmapPng(shot, std::wstring(path.begin(), path.end())));
    // Some ink of the status text, the dialog face around it, a blue dot of the ring.
    RECT status;
    // This rectangle is in screen positions. The picture starts at the window's outer corner, so
    // that corner is subtracted for each pixel.
    GetWindowRect(GetDlgItem(dialog, 1236), &status);
    RECT wr;
    GetWindowRect(dialog, &wr);
    bool ink = false, blue = false;
    for (int y = status.top - wr.top; y < status.bottom - wr.top; ++y)
        for (int x = status.left - wr.left; x < status.right - wr.left; ++x)
            if (PlvBitmapPixel(shot, x, y) == RGB(0, 0, 0))
                ink = true;
    POINT origin{0, 0};
    // frameRect is in client positions, so the client area's offset within the window is added
    // before a pixel is looked up.
    ClientToScreen(dialog, &origin);
    for (int y = frameRect.top; y < frameRect.bottom; ++y)
        for (int x = frameRect.left; x < frameRect.right; ++x) {
            COLORREF c = PlvBitmapPixel(shot, x + origin.x - wr.left, y + origin.y - wr.top);
            // A range instead of one exact colour, because scaling the frame blends neighbouring
            // pixels.
            if (GetBValue(c) > 150 && GetRValue(c) < 80)
                blue = true;
        }
    EXPECT_TRUE(ink);
    EXPECT_TRUE(blue);
    DeleteObject(shot);
    DestroyWindow(dialog);
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace
