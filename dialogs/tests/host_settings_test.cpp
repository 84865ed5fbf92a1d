// The settings sheet as a user meets it: the settings keyword of the selection prompt in
// planivo-host, typing into the pages, the colour picker and the colour dialog answered by the
// script, and the settings a second host process finds in the same settings folder and lists
// its areas with.
#include "hostrunner.h"

#include "shell/settingsfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFloorplan = SourcePath("examples/floorplan.dxf");

// Reads the settings file the way the program does, so the tests compare what reached the disk and
// not what a page displayed.
CSettingsData SavedSettings(const std::string& folder)
{
    CSettingsData saved;
    // No test expects this prefix. If loading leaves the structure untouched, the comparison with
    // Room_ fails and shows this text.
    saved.m_IndexPrefix = L"not read";
    LoadSettingsFile(saved, folder + "/settings.dat");
    return saved;
}

// The first run edits the pages and confirms, the test then reads the file itself, and a second
// run has to open the sheet with the saved values and list an area with them.
TEST(SettingsInHost, EditsConfirmedWithOkAreThereForTheNextRun)
{
    // Both runs get this one folder, which is the only link between the two processes. The other
    // tests use folders of their own, so no saved value leaks from one test to another.
    const std::string settings = FreshDir("settings-ok");
    const std::string shots = FreshDir("settings-ok-shots");
    // Each window line waits for the one before it to be handled, as a person would.
    const std::string first = "PLANIVO\n"
                              "SE\n"
                              "wait until General Settings\n"
                              "click 1020\n"
                              "key END\n"
                              "key BACK\n"
                              "type 2\n"
                              "click 1250\n"
                              "key END\n"
                              "key BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\n"
                              "type Room_\n"
                              "shot " +
                              shots +
                              "/general.png\n"
                              "click tab 2\n"
                              "click 1058\n"
                              "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey RIGHT\n"
                              "shot " +
                              shots +
                              "/picker.png\n"
                              "key UP\nkey UP\nkey UP\nkey UP\nkey UP\nkey RETURN\n"
                              "answer 0,128,255\n"
                              "wait 150\n"
                              "shot " +
                              shots +
                              "/accuracy.png\n"
                              "click 1\n"
                              "ESC\n";
    // The script replaces the last digit of the decimals with 2, and deletes five characters of
    // the prefix before typing Room_. In the picker, five steps down and one right are followed by
    // five up before RETURN opens the colour dialog. Button 1 is IDOK, and that click is what
    // confirms the edits.
    const HostRun edit = RunHost({kFloorplan, "--settings-dir", settings}, first);
    // The assertion stops the test here, because everything below depends on this run. The host's
    // output is added to show how far the script got.
    ASSERT_EQ(0, edit.status) << edit.out << edit.err;
    // The dialog must open on the colour set so far, red, and not on the one the script is about
    // to answer.
    EXPECT_NE(std::string::npos, edit.out.find("[Color]\nColor: 255,0,0")) << edit.out;
    EXPECT_NE(std::string::npos, edit.out.find("> OK 0,128,255")) << edit.out;
    const CSettingsData saved = SavedSettings(settings);
    EXPECT_EQ(saved.m_DecimalPlaces, 2);
    EXPECT_EQ(saved.m_IndexPrefix, L"Room_");
    // The answer 0,128,255 is stored as a COLORREF with blue in the highest byte: 255 * 65536 +
    // 128 * 256 + 0 is 0xFF8000.
    EXPECT_EQ(saved.m_FavoriteColor, 0xFF8000u);

    // A new host process reads them back: the sheet opens with them, and the run lists its
    // area under the new prefix with two decimals. The room is 3.14159 by 2, so three decimals
    // would show 6.283 and 10.283.
    const std::string room = FreshDir("settings-ok-room") + "/room.dxf";
    // The outline has no side along an axis that needs rounding except 3.14159, so the number of
    // decimals shows in both the area and the perimeter.
    ASSERT_TRUE(MakeDrawing(room, "msp.add_lwpolyline([(0, 0), (3.14159, 0), (3.14159, 2), "
                                  "(0, 2)], close=True)\n"));
    const std::string second = "PLANIVO\n"
                               "SE\n"
                               "wait until Room_\n"
                               "wait 150\n"
                               "shot " +
                               shots +
                               "/reopened.png\n"
                               "click 2\n"
                               "ALL\n"
                               "\n"
                               "pick 1,1\n"
                               "probe results\n"
                               "ESC\n";
    // The probe module provides the script's probe command, which prints the rows of the results
    // list. This script leaves the sheet with button 2, IDCANCEL, so the second run lists with the
    // saved settings and not with newly confirmed ones.
    const HostRun reopen =
        RunHost({room, "--module", ProbeModulePath(), "--settings-dir", settings}, second);
    ASSERT_EQ(0, reopen.status) << reopen.out << reopen.err;
    // The area is 3.14159 * 2 = 6.28318 and the perimeter 2 * (3.14159 + 2) = 10.28318, both shown
    // with two decimals. The row name is the saved prefix followed by the index 1.
    EXPECT_NE(std::string::npos, reopen.out.find("[probe] results list 1 rows\n"
                                                 "[probe] row Room_1 6.28 10.28\n"))
        << reopen.out;
    // Cancelling the sheet in the second run must leave the saved number of decimals alone.
    EXPECT_EQ(SavedSettings(settings).m_DecimalPlaces, 2);
}

// Two cancels are covered: the one in the colour dialog must leave the favourite colour alone, and
// the one on the sheet must drop the 7 typed into the decimals.
TEST(SettingsInHost, CancelKeepsTheSettingsAndTheColourDialogCanBeCancelled)
{
    const std::string settings = FreshDir("settings-cancel");
    const std::string script = "PLANIVO\n"
                               "SE\n"
                               "wait until General Settings\n"
                               "click 1020\n"
                               "key END\n"
                               "key BACK\n"
                               "type 7\n"
                               "click tab 2\n"
                               "click 1058\n"
                               "key UP\n"
                               "key RETURN\n"
                               "answer cancel\n"
                               "wait 150\n"
                               "click 2\n"
                               "ESC\n";
    const HostRun run = RunHost({kFloorplan, "--settings-dir", settings}, script);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    // This line shows that the colour dialog was really opened and cancelled. Without it the
    // unchanged colour below would prove little.
    EXPECT_NE(std::string::npos, run.out.find("> Cancel")) << run.out;
    const CSettingsData saved = SavedSettings(settings);
    EXPECT_EQ(saved.m_DecimalPlaces, 3);
    // As a COLORREF, 255 is pure red, the same colour that the dialog of the first test opens on.
    EXPECT_EQ(saved.m_FavoriteColor, 255u);
}

// Locale 1049 is Russian, so the script uses the Russian keyword and waits for Russian page
// titles.
TEST(SettingsInHost, PicturesOfTheRussianPages)
{
    const std::string settings = FreshDir("settings-ru");
    const std::string shots = FreshDir("settings-ru-shots");
    const std::string script = "PLANIVO\n"
                               "НА\n"
                               "wait until Общие настройки\n"
                               "wait 150\n"
                               "shot " +
                               shots +
                               "/general.png\n"
                               "click tab 2\n"
                               "wait until Точность и контур\n"
                               "wait 150\n"
                               "shot " +
                               shots +
                               "/accuracy.png\n"
                               "click 2\n"
                               "ESC\n";
    const HostRun run =
        RunHost({kFloorplan, "--settings-dir", settings, "--locale", "1049"}, script);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    // The pictures are for a person to look at: the test requires only that the files have content
    // and compares no pixels.
    for (const char* file : {"/general.png", "/accuracy.png"})
        EXPECT_FALSE(ReadFile(shots + file).empty()) << file;
}

}  // namespace
