// The drawing window through the host: the cursor over the drawing reaches the input point
// monitors, picks and jigs take drawing points, the drawing's picture shows the transient
// fills and previews, the save dialog and the keys a modeless dialog needs are answered from
// the script.
#include "hostpicture.h"
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The HOST... commands in the scripts below belong to the test module, which reports what reached
// it as texts in angle brackets. The tests look for those texts in the output.
HostRun RunTestModule(const std::string& drawing, const std::string& script)
{
    return RunHost({drawing, "--module", TestModulePath()}, script);
}

}  // namespace

// The script moves over the first rectangle, picks three rectangles, misses once at 100,100 and
// then hovers over the fourth without picking it. The first picture is taken while the command
// still runs, the second after Esc has ended it.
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
    // The number is that of the rectangle under the cursor: 1 for the move to 5,2.5, and 4 further
    // down for the move to 41,1.
    EXPECT_NE(run.out.find("<hover 1>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<filled 1>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<filled 2>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<filled 3>"), std::string::npos) << "a typed point picks too";
    // The pick at 100,100 lies outside all four rectangles. The line breaks on both sides require
    // the message to stand on a line of its own, and the hover that follows shows that the command
    // went on after the miss.
    EXPECT_NE(run.out.find("\nA closed boundary cannot be determined\n"), std::string::npos);
    EXPECT_NE(run.out.find("<hover 4>"), std::string::npos) << run.out;

    // The corners 0,0 and 42,5 must be the ones given to the shot command, because they are what
    // turns drawing points into pixels of the picture.
    const Picture picked(dir + "/picked.png", 0, 0, 42, 5);
    ASSERT_TRUE(picked.ok());
    const uint32_t a = picked.at(5, 2.5), b = picked.at(13, 2.5), c = picked.at(32, 1.5);
    for (uint32_t fill : {a, b, c})
        EXPECT_NE(fill, kDrawingBackground);
    // Each pair is compared, so the three fills must differ from one another and not just from the
    // background.
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // The hover preview of D: translucent yellow.
    const uint32_t d = picked.at(41, 1);
    // Yellow over the background lifts red (shift 16) and green (shift 8) by more than 60 each,
    // while blue (shift 0) stays more than 40 below green. The margins leave room for the exact
    // degree of translucency.
    EXPECT_GT(Channel(d, 16), Channel(kDrawingBackground, 16) + 60);
    EXPECT_GT(Channel(d, 8), Channel(kDrawingBackground, 8) + 60);
    EXPECT_LT(Channel(d, 0), Channel(d, 8) - 40);
    const Picture after(dir + "/after.png", 0, 0, 42, 5);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.at(5, 2.5), kDrawingBackground) << "the fills end with the command";
}

// The picture has to be taken between the move and the pick, while the entity still hangs on the
// cursor. The second HOSTJIG is answered with Esc, so both ways of ending a drag are seen in one
// run.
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
    const Picture dragging(dir + "/dragging.png", 0, 0, 42, 5);
    ASSERT_TRUE(dragging.ok());
    // The dragged green line runs from 2,1 to the right.
    const uint32_t onLine = dragging.at(20, 1);
    // Green must exceed red by more than 100, which neither a grey nor a white pixel can do.
    EXPECT_GT(Channel(onLine, 8), Channel(onLine, 16) + 100) << std::hex << onLine;
}

// The point 500,500 is far beyond the view of the four rectangles. The move is refused with a
// message and turns the exit status to 1.
TEST(HostDrawing, CursorMovesOutsideTheDrawingWindowAreScriptErrors)
{
    const std::string dir = FreshDir("drawing_move");
    const HostRun run = RunTestModule(FourRectangles(dir), "move drawing 500,500\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("is not in the drawing window"), std::string::npos) << run.out;
}

// Five dialogs are opened in turn. "out" is saved as out.txt; out.txt is then declined, and the
// same dialog takes other.txt instead; out.txt is confirmed with yes; the fourth is left with Esc;
// the fifth finds no answer, since the next line is a command.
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
    // out.txt is saved twice, by the first dialog and by the third after its yes. other.txt is
    // saved once, as the second choice after the refusal.
    EXPECT_EQ(Count(run.out, "<saved " + dir + "/out.txt>"), 2u) << run.out;
    EXPECT_EQ(Count(run.out, "<saved " + dir + "/other.txt>"), 1u) << run.out;
    // Asked once for the no and once for the yes. The first save found no such file and so did not
    // ask.
    EXPECT_EQ(Count(run.out, "out.txt already exists."), 2u) << run.out;
    // Esc, and no answer at all, cancel.
    EXPECT_EQ(Count(run.out, "<save cancelled>"), 2u) << run.out;
    // The line that did not answer the last dialog was not used up: it still ran as a command.
    EXPECT_NE(run.out.find("Tester v. 9.8.7 started..."), std::string::npos);
    // The file's content is checked too, so a reported name without a written file would not pass.
    EXPECT_EQ(ReadFile(dir + "/other.txt"), "saved\n");
}

// The filter reports virtual-key codes: 67 is C, 65 is A and 46 is Delete. CTRL+C presses Ctrl for
// that key alone, so DEL after it comes with ctrl 0, while "key down CTRL" holds it until "key up
// CTRL" and A comes with ctrl 1.
TEST(HostDialogs, KeysWithModifiersReachTheApplicationsFilter)
{
    const HostRun run = RunTestModule(SourcePath("examples/floorplan.dxf"),
                                      "HOSTKEYS\nkey CTRL+C\nkey DEL\nkey down CTRL\nkey A\n"
                                      "key up CTRL\nkey DOWN\nkey up\nkey PGDN\nkey CTRL+HOME\n"
                                      "key END\nESC\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("<key 67 ctrl 1>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<key 46 ctrl 0>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<key 65 ctrl 1>"), std::string::npos) << run.out;
    // The navigation keys; "key down" and "key up" alone are the arrows.
    size_t at = 0;
    // The codes stand for Down, Up, Page Down, Home and End. Each search starts where the last one
    // matched, which checks the order as well as the presence.
    for (const char* key : {"<key 40 ctrl 0>", "<key 38 ctrl 0>", "<key 34 ctrl 0>",
                            "<key 36 ctrl 1>", "<key 35 ctrl 0>"}) {
        at = run.out.find(key, at);
        ASSERT_NE(at, std::string::npos) << key << " in order in\n" << run.out;
    }
}

// Script points are screen points and the module reports window points. The window's origin is at
// 300,200: 320,220 is reported as 20,20 and 380,240 as 80,40.
TEST(HostDialogs, TheMouseIsHeldAcrossLinesAndDragsThroughTheDragLoop)
{
    const HostRun run = RunTestModule(SourcePath("examples/floorplan.dxf"),
                                      "HOSTDRAG\nclick down 320,220\nmove 330,220\n"
                                      "move 380,240\nclick up 380,240\nclick double 310,210\n"
                                      "click 7 10,12\nmove 7 20,5\nclick 420,260\nESC\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const size_t press = run.out.find("<press 20,20>");
    const size_t drag = run.out.find("<drag>");
    // The move and the release after the drag began were given to the drag's own loop.
    const size_t drop = run.out.find("<dropped 80,40>");
    const size_t ended = run.out.find("<drag ended 2>");
    // A double click is the sequence press, release, double, release. All four must be adjacent,
    // with nothing reported between them.
    const size_t twice = run.out.find("<press 10,10>\n<release 10,10>\n<double 10,10>\n"
                                      "<release 10,10>");
    ASSERT_NE(press, std::string::npos) << run.out;
    ASSERT_NE(drag, std::string::npos) << run.out;
    ASSERT_NE(drop, std::string::npos) << run.out;
    ASSERT_NE(ended, std::string::npos) << run.out;
    ASSERT_NE(twice, std::string::npos) << run.out;
    // These four comparisons fix the sequence: press, start of the drag, drop, end of the drag,
    // and only then the double click.
    EXPECT_LT(press, drag);
    EXPECT_LT(drag, drop);
    EXPECT_LT(drop, ended);
    EXPECT_LT(ended, twice);
    EXPECT_EQ(run.out.find("<release 80,40>"), std::string::npos) << "the drag took the release";
    // A point in control 7 (at 100,50 of the window) is a point of that control; a screen point
    // over it is the same point.
    const size_t inControl = run.out.find("<press 10,12 in 7>", twice);
    // The search begins after the double click, so no earlier event can match. "click 7 10,12" is
    // already given in the control's own points.
    ASSERT_NE(inControl, std::string::npos) << run.out;
    // The screen point 420,260 less the window's origin 300,200 and the control's offset 100,50
    // gives 20,10.
    EXPECT_NE(run.out.find("<release 20,10 in 7>", inControl), std::string::npos) << run.out;
}
