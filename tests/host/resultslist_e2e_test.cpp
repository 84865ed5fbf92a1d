// The results dialog's area list driven by a host script as a user would: sorted by area from
// its header, the area column dragged to the front, rows taken by the keyboard and removed, and
// the boundaries of the rows left inserted into the drawing, which ezdxf reads back.
#include "hostpicture.h"
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The area list is control 1248 of the results dialog; its header is the top row of the list,
// with the index column first (about 70 pixels wide) and the area column after it.
const char kAreaHeader[] = "1248 110,10";
const char kFirstHeader[] = "1248 20,10";

TEST(ResultsListInHost, SortsByAreaAndTakesTheAreaColumnToTheFront)
{
    const std::string dir = FreshDir("resultslist");
    const std::string drawing = FourRectangles(dir);
    const std::string saved = dir + "/saved.dxf";
    const std::string picture = dir + "/sorted-and-moved.png";
    // The cursor over the dialog (centred on the host's window) makes it the active window,
    // whose controls the lines name; it says so with its status line. Picked as 30, 50, 12 and
    // 4 square units. Sorted by area, Home takes the smallest (4) and "Remove from the list"
    // removes it. The area column is dragged onto the left half of the index column; a click on
    // the first header column then reverses the area order (an index sort would put the 30
    // first), and Home and the removal take the largest (50). The boundaries of 30 and 12 remain.
    // The dialog enables its commands on its timer: a removal waits for the tick after Home.
    const std::string script = std::string("PLANIVO\nALL\n\n"
                                           "pick 13,2.5\npick 5,2.5\npick 32,1.5\npick 41,1\n"
                                           "move 640,400\nwait until 4 objects\n"
                                           "click ") +
                               kAreaHeader +
                               "\n"
                               "key HOME\nwait 500\nmenu 1310\nwait until 3 objects\n"
                               "click down " +
                               kAreaHeader +
                               "\n"
                               "move 1248 104,10\n"
                               "move " +
                               kFirstHeader +
                               "\n"
                               "click up " +
                               kFirstHeader +
                               "\n"
                               "move 1248 200,200\nwait 100\n"
                               "shot " +
                               picture +
                               "\n"
                               "click " +
                               kFirstHeader +
                               "\n"
                               "key HOME\nwait 500\nmenu 1310\nwait until 2 objects\n"
                               "menu 32793\nwait 300\n"
                               "move drawing 41,1\nwait 300\nESC\n";
    const HostRun run =
        RunHost({drawing, "--settings-dir", dir + "/settings", "--save", saved}, script);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    EXPECT_GT(ReadFile(picture).size(), 1000u);

    const std::string check = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in sorted((e for e in doc.modelspace() if e.dxftype() == 'LWPOLYLINE' and e.dxf.layer == 'Planivo'),
                key=lambda e: min(p[0] for p in e.get_points())):
    xs = [p[0] for p in e.get_points()]
    print(min(xs), max(xs))
)PY";
    EXPECT_EQ("10.0 16.0\n30.0 34.0\n", RunPython(dir + "/check.py", check, "'" + saved + "'"))
        << run.out;
}

}  // namespace
