// The pick mode end to end in planivo-host on the four-rectangle drawing: picks, the message
// for a point outside every area, the rows the results dialog lists, the info window under the
// cursor, the system variables before, during and after, the host's prompt after Esc, and the
// pictures of the drawing.
#include "hostpicture.h"
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HostRun RunProbed(const std::string& dir, const std::string& drawing, const std::string& script)
{
    return RunHost({drawing, "--module", ProbeModulePath(), "--settings-dir", dir + "/settings"},
                   script);
}

// The text from the first `from` on, up to the next `to` (or the end).
std::string From(const std::string& text, const std::string& from, const std::string& to = "")
{
    const std::size_t begin = text.find(from);
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = to.empty() ? std::string::npos : text.find(to, begin + from.size());
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool Shows(const std::string& text, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (text.find(line) == std::string::npos)
            return false;
    return true;
}

TEST(PickModeInHost, TheFourRectangles)
{
    const std::string dir = FreshDir("pick_four");
    const std::string drawing = FourRectangles(dir);
    const std::string script = "setvar SNAPMODE 1\n"
                               "setvar OSMODE 4133\n"
                               "setvar FILLMODE 0\n"
                               "PLANIVO\n"
                               "ALL\n"
                               "\n"
                               "getvar SNAPMODE\n"
                               "getvar OSMODE\n"
                               "getvar FILLMODE\n"
                               "move drawing 5,2.5\n"
                               "probe info\n"
                               // Between the areas and clear of the results dialog, which
                               // opens centred on the host's window.
                               "move drawing 28,2\n"
                               "probe info\n"
                               "pick 5,2.5\n"
                               "pick 13,2.5\n"
                               "pick 32,1.5\n"
                               "pick 100,100\n"
                               "probe results\n"
                               "shot drawing " +
                               dir +
                               "/picked.png 0,0 42,5\n"
                               "move drawing 41,1\n"
                               "shot drawing " +
                               dir +
                               "/hover-d.png 0,0 42,5\n"
                               "ESC\n"
                               "getvar SNAPMODE\n"
                               "getvar OSMODE\n"
                               "getvar FILLMODE\n";
    const HostRun run = RunProbed(dir, drawing, script);
    ASSERT_EQ(0, run.status) << run.out << run.err;

    const std::string during =
        From(run.out, "Pick internal point: getvar", "Pick internal point: move");
    EXPECT_TRUE(Shows(during, {"SNAPMODE = 0", "OSMODE = 0", "FILLMODE = 1"})) << run.out;
    const std::string after = From(run.out, "*Cancel*");
    EXPECT_TRUE(
        Shows(after, {"Command: getvar SNAPMODE\nSNAPMODE = 1", "OSMODE = 4133", "FILLMODE = 0"}))
        << "Esc ends the pick mode and the host's prompt returns\n"
        << run.out;

    EXPECT_NE(std::string::npos, run.out.find("[probe] info window shows 50 and 30\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("[probe] info window shows 0 and 0\n")) << run.out;
    EXPECT_EQ(1u, Count(run.out, "\nA closed boundary cannot be determined\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("[probe] results list 3 rows\n"
                                              "[probe] row Area_1 50 30\n"
                                              "[probe] row Area_2 30 22\n"
                                              "[probe] row Area_3 12 14\n"))
        << run.out;

    // After the three picks A, B and C are filled, each in a colour of its own; D keeps only
    // the cyan shading of the found outlines.
    const Picture picked(dir + "/picked.png", 0, 0, 42, 5);
    ASSERT_TRUE(picked.ok());
    const uint32_t a = picked.at(5, 2.5), b = picked.at(13, 2.5), c = picked.at(32, 1.5);
    const uint32_t unpicked = picked.at(41, 1);
    EXPECT_GT(Channel(unpicked, 8), Channel(unpicked, 16) + 40) << std::hex << unpicked;
    EXPECT_GT(Channel(unpicked, 0), Channel(unpicked, 16) + 40) << std::hex << unpicked;
    for (const uint32_t fill : {a, b, c}) {
        EXPECT_NE(fill, kDrawingBackground) << std::hex << fill;
        EXPECT_NE(fill, unpicked) << std::hex << fill;
    }
    EXPECT_NE(a, b) << std::hex << a;
    EXPECT_NE(b, c) << std::hex << b;
    EXPECT_NE(a, c) << std::hex << a;

    // While D is hovered, its preview: translucent yellow inside, red along its outline.
    const Picture hover(dir + "/hover-d.png", 0, 0, 42, 5);
    ASSERT_TRUE(hover.ok());
    const uint32_t d = hover.at(41, 1);
    EXPECT_GT(Channel(d, 16), Channel(kDrawingBackground, 16) + 60) << std::hex << d;
    EXPECT_GT(Channel(d, 8), Channel(kDrawingBackground, 8) + 60) << std::hex << d;
    EXPECT_LT(Channel(d, 0), Channel(d, 8) - 40) << std::hex << d;
    const uint32_t edge = hover.at(42, 1);
    EXPECT_GT(Channel(edge, 16), Channel(edge, 8) + 100) << std::hex << edge;
}

}  // namespace
