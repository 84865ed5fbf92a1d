// The drawing window through the host: the cursor over the drawing reaches the input point
// monitors, picks and jigs take drawing points, the drawing's picture shows the transient
// fills and previews, the save dialog and the keys a modeless dialog needs are answered from
// the script.
#include "hostrunner.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Four rectangles: A (0,0)-(10,5), B (10,0)-(16,5), C (30,0)-(34,3), D (40,0)-(42,2).
std::string FourRectangles(const std::string& dir)
{
    const std::string path = dir + "/rectangles.dxf";
    EXPECT_TRUE(MakeDrawing(path,
                            "for x0, y0, x1, y1 in [(0, 0, 10, 5), (10, 0, 16, 5), "
                            "(30, 0, 34, 3), (40, 0, 42, 2)]:\n"
                            "    msp.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], "
                            "close=True)\n"));
    return path;
}

HostRun RunTestModule(const std::string& drawing, const std::string& script)
{
    return RunHost({drawing, "--module", TestModulePath()}, script);
}

// A picture of the drawing window's size taken with the window 0,0 42,5: drawing points map
// to its pixels as the picture fits that window, with a margin of a twentieth on each side.
class Picture {
public:
    explicit Picture(const std::string& path)
        : m_surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy)
    {}
    bool ok() const { return cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS; }
    uint32_t at(double x, double y) const
    {
        const int w = cairo_image_surface_get_width(m_surface.get());
        const int h = cairo_image_surface_get_height(m_surface.get());
        const double scale = std::min(w / 42.0, h / 5.0) * 0.9;
        const int px = static_cast<int>(w / 2.0 + (x - 21.0) * scale);
        const int py = static_cast<int>(h / 2.0 - (y - 2.5) * scale);
        const unsigned char* row = cairo_image_surface_get_data(m_surface.get()) +
                                   py * cairo_image_surface_get_stride(m_surface.get());
        return reinterpret_cast<const uint32_t*>(row)[px] & 0xFFFFFF;
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> m_surface;
};

const uint32_t kBackground = 0x212830;

int channel(uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

}  // namespace

TEST(HostDrawing, HoverAndPicksReachTheMonitorAndThePictureShowsFillsAndPreview)
{
    const std::string dir = FreshDir("drawing_picks");
    const std::string drawing = FourRectangles(dir);
    const HostRun run = RunTestModule(drawing, "HOSTFILL\n"
                                               "move drawing 5,2.5\n"
                                               "pick 5,2.5\n"
                                               "pick 13,2.5\n"
                                               "32,1.5\n"
                                               "pick 100,100\n"
                                               "move drawing 41,1\n"
                                               "shot drawing " +
                                                   dir +
                                                   "/picked.png 0,0 42,5\n"
                                                   "ESC\n"
                                                   "shot drawing " +
                                                   dir + "/after.png 0,0 42,5\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("<hover 1>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<filled 1>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<filled 2>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<filled 3>"), std::string::npos) << "a typed point picks too";
    EXPECT_NE(run.out.find("\nA closed boundary cannot be determined\n"), std::string::npos);
    EXPECT_NE(run.out.find("<hover 4>"), std::string::npos) << run.out;

    const Picture picked(dir + "/picked.png");
    ASSERT_TRUE(picked.ok());
    const uint32_t a = picked.at(5, 2.5), b = picked.at(13, 2.5), c = picked.at(32, 1.5);
    for (uint32_t fill : {a, b, c})
        EXPECT_NE(fill, kBackground);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // The hover preview of D: translucent yellow.
    const uint32_t d = picked.at(41, 1);
    EXPECT_GT(channel(d, 16), channel(kBackground, 16) + 60);
    EXPECT_GT(channel(d, 8), channel(kBackground, 8) + 60);
    EXPECT_LT(channel(d, 0), channel(d, 8) - 40);
    const Picture after(dir + "/after.png");
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.at(5, 2.5), kBackground) << "the fills end with the command";
}

TEST(HostDrawing, JigFollowsTheCursorAndPlacesItsEntityWherePicked)
{
    const std::string dir = FreshDir("drawing_jig");
    const std::string drawing = FourRectangles(dir);
    const HostRun run = RunTestModule(drawing, "HOSTJIG\n"
                                               "move drawing 2,1\n"
                                               "shot drawing " +
                                                   dir +
                                                   "/dragging.png 0,0 42,5\n"
                                                   "pick 5,4\n"
                                                   "HOSTJIG\n"
                                                   "ESC\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("<jig placed 1 at 5,4>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<jig -4>"), std::string::npos) << "Esc cancels the drag";
    const Picture dragging(dir + "/dragging.png");
    ASSERT_TRUE(dragging.ok());
    // The dragged green line runs from 2,1 to the right.
    const uint32_t onLine = dragging.at(20, 1);
    EXPECT_GT(channel(onLine, 8), channel(onLine, 16) + 100) << std::hex << onLine;
}

TEST(HostDrawing, CursorMovesOutsideTheDrawingWindowAreScriptErrors)
{
    const std::string dir = FreshDir("drawing_move");
    const HostRun run = RunTestModule(FourRectangles(dir), "move drawing 500,500\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("is not in the drawing window"), std::string::npos) << run.out;
}

TEST(HostDialogs, SaveDialogIsAnsweredAndAsksBeforeReplacingAFile)
{
    const std::string dir = FreshDir("save_dialog");
    const HostRun run = RunTestModule(SourcePath("examples/floorplan.dxf"), "HOSTSAVE\n"
                                                                            "answer " +
                                                                                dir +
                                                                                "/out\n"
                                                                                "HOSTSAVE\n"
                                                                                "answer " +
                                                                                dir +
                                                                                "/out.txt\n"
                                                                                "answer no\n"
                                                                                "answer " +
                                                                                dir +
                                                                                "/other.txt\n"
                                                                                "HOSTSAVE\n"
                                                                                "answer " +
                                                                                dir +
                                                                                "/out.txt\n"
                                                                                "answer yes\n"
                                                                                "HOSTSAVE\n"
                                                                                "answer esc\n"
                                                                                "HOSTSAVE\n"
                                                                                "HOSTHELLO\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[Save data as *.TXT] Normal text file (*.txt) | All files (*.*)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Count(run.out, "<saved " + dir + "/out.txt>"), 2u) << run.out;
    EXPECT_EQ(Count(run.out, "<saved " + dir + "/other.txt>"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "out.txt already exists."), 2u) << run.out;
    // Esc, and no answer at all, cancel.
    EXPECT_EQ(Count(run.out, "<save cancelled>"), 2u) << run.out;
    EXPECT_NE(run.out.find("Tester v. 9.8.7 started..."), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/other.txt"), "saved\n");
}

TEST(HostDialogs, KeysWithModifiersReachTheApplicationsFilter)
{
    const HostRun run = RunTestModule(SourcePath("examples/floorplan.dxf"),
                                      "HOSTKEYS\nkey CTRL+C\nkey DEL\nkey down CTRL\nkey A\n"
                                      "key up CTRL\nESC\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("<key 67 ctrl 1>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<key 46 ctrl 0>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<key 65 ctrl 1>"), std::string::npos) << run.out;
}
