// planivo-host end to end: options, exit codes, the command line and every kind of prompt,
// driven by scripts against a small test module and against the product's module.
#include "runtime/tests/moduleimage.h"
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Several tests count on the contents of this plan: it holds four objects in model space, and its
// outline spans 12 by 8 units.
const std::string kFloorplan = SourcePath("examples/floorplan.dxf");

// The extra options follow the drawing and the module, so a test names only what differs from the
// usual run.
HostRun RunTestModule(const std::string& script, std::vector<std::string> extra = {})
{
    std::vector<std::string> args{kFloorplan, "--module", TestModulePath()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHost(args, script);
}

// The same spelling is used before and after the unload. Exactly one greeting together with
// "Unknown command" therefore shows that the name worked first and was gone afterwards; that
// second, failing line is what makes the status 1. The spellings cover the leading underscore and
// mixed case.
TEST(HostCommands, EveryNameOfACommandRunsItAndNoneAfterUnload)
{
    for (const char* name : {"HOSTHELLO", "_HOSTHELLO", "hosthello", "_hostHello"}) {
        SCOPED_TRACE(name);
        const HostRun run = RunTestModule(std::string(name) + "\nunload\n" + name + "\n");
        EXPECT_EQ(Count(run.out, "\nTester v. 9.8.7 started..."), 1u) << run.out;
        EXPECT_NE(run.out.find("Unknown command"), std::string::npos) << run.out;
        EXPECT_EQ(run.status, 1);
    }
}

// The expected text covers padding on the left (42 in five places), padding on the right (ab in
// four), a rounded number, a literal percent sign and a Cyrillic letter, which must arrive as
// UTF-8.
TEST(HostCommands, PrintfFollowsTheWideConventionsAndTheLocaleIsPassedOn)
{
    const HostRun en = RunTestModule("HOSTHELLO\nHOSTVARS\n");
    EXPECT_EQ(en.status, 0) << en.out << en.err;
    EXPECT_NE(en.out.find("[   42|ab  |3.14|%|Ж]"), std::string::npos) << en.out;
    EXPECT_NE(en.out.find("<INSUNITS 6>"), std::string::npos) << en.out;
    // 1033 is the locale passed on when no option is given. The second run overrides it with 1049.
    EXPECT_NE(en.out.find("<locale 1033>"), std::string::npos) << en.out;

    const HostRun ru = RunTestModule("HOSTVARS\n", {"--locale", "1049"});
    EXPECT_NE(ru.out.find("<locale 1049>"), std::string::npos) << ru.out;
}

// The greeting of the next command proves that the script went on, yet the status stays 1: a later
// success does not wipe out an earlier failure.
TEST(HostCommands, AFailingCommandIsReportedAndTheScriptGoesOn)
{
    const HostRun run = RunTestModule("HOSTFAIL\nHOSTHELLO\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("deliberate failure"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Tester v. 9.8.7 started..."), std::string::npos) << run.out;
}

// Status 0 matters here, because a comment line taken for a command name would be reported as
// unknown. The point is typed with two coordinates and gets 0 for the third.
TEST(HostCommands, ScriptCommentsAndBlanksFollowAfterTheCommandName)
{
    // A comment alone is no input; the words after a command name answer its first prompts.
    const HostRun run = RunTestModule("; a comment\n   ; another\nHOSTPOINT 2,3 ; comment\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("<point 2,3,0>"), std::string::npos) << run.out;
}

// A drawing that cannot be read, missing or damaged, gives 2. Any other failure in the table gives
// 1, whether it comes from the script, the module or the options.
TEST(HostExit, StatusTellsSuccessScriptErrorsAndUnreadableDrawingsApart)
{
    const std::string dir = FreshDir("exit_codes");
    // Group code 10 must carry a coordinate, so the text in its place makes the drawing
    // unreadable.
    WriteFile(dir + "/garbage.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        int status;
    } cases[] = {
        {"clean run", {kFloorplan, "--module", TestModulePath()}, "HOSTHELLO\n", 0},
        {"unknown command", {kFloorplan, "--module", TestModulePath()}, "NOSUCHCOMMAND\n", 1},
        {"answer with no box", {kFloorplan, "--module", TestModulePath()}, "answer ok\n", 1},
        {"missing drawing", {dir + "/missing.dxf", "--module", TestModulePath()}, "HOSTHELLO\n", 2},
        {"damaged drawing", {dir + "/garbage.dxf", "--module", TestModulePath()}, "HOSTHELLO\n", 2},
        {"missing module", {kFloorplan, "--module", dir + "/nomodule.so"}, "HOSTHELLO\n", 1},
        {"unknown option", {kFloorplan, "--frobnicate"}, "", 1},
        {"bad locale", {kFloorplan, "--locale", "russian"}, "", 1},
        {"missing script",
         {kFloorplan, "--module", TestModulePath(), "--script", dir + "/none.scr"},
         "",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = RunHost(c.args, c.script);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // Cases with an empty script fail over their options before any command could run, so the
        // reason has to appear on the error stream. The others are judged by status alone.
        if (c.status != 0 && c.script.empty()) {
            EXPECT_FALSE(run.err.empty());
        }
    }
}

TEST(HostRelease, VersionTellsTheReleaseAndItsPlatformModules)
{
    const std::string release = std::to_string(PLANIVO_HOST_RELEASE);
    const HostRun run = RunHost({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A result of 0 means that the output begins with this text. The trailing ", X" fits X64 and
    // X86 alike, so the test holds for both kinds of host.
    EXPECT_EQ(run.out.find("planivo-host: release " + release + ", X"), 0u) << run.out;
    EXPECT_NE(run.out.find("platform modules: acdb" + release + ", AcGe" + release),
              std::string::npos)
        << run.out;
}

TEST(HostRelease, AModuleOfAnotherReleaseOrArchitectureIsRefusedAndNothingOfItLoaded)
{
    const std::string dir = FreshDir("release");
    const std::string bin = std::string(PLANIVO_BINARY_DIR) + "/bin/";
    const std::string release = std::to_string(PLANIVO_HOST_RELEASE);
    const std::string foreign = std::to_string(PLANIVO_FOREIGN_RELEASE);
    // The host is taken to have the same pointer width as this test, and the expected messages
    // below follow from it.
    const bool wideHost = sizeof(void*) == 8;
    const std::string host = "this host is release " + release + (wideHost ? " (X64)" : " (X86)");
    // The image is built for the architecture that the host does not have: 32-bit for a 64-bit
    // host and the reverse. It also carries the foreign release, so its message names both
    // differences.
    WriteFile(dir + "/other.so", wideHost ? moduleimage::X86Module(PLANIVO_FOREIGN_RELEASE)
                                          : moduleimage::Wide(EM_X86_64, PLANIVO_FOREIGN_RELEASE));
    const struct {
        const char* name;
        std::string module;
        std::string reason;
    } cases[] = {
        {"another release", bin + "libplanivo_hosttest_foreign.so",
         "it was built for release " + foreign + (wideHost ? " (X64), and " : " (X86), and ") +
             host},
        {"another architecture", dir + "/other.so",
         "it was built for release " + foreign + (wideHost ? " (X86), and " : " (X64), and ") +
             host},
        {"no release", bin + "libplanivo_hosttest_bare.so",
         "it does not say which host release it was built for; " + host},
    };
    // Each module is refused with status 1 and its own reason. HOSTHELLO stands in the script so
    // that a module loaded after all would give itself away by its greeting; the debug log must
    // not mention a load either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = RunHost(
            {kFloorplan, "--module", c.module, "--debug-log", dir + "/debug.log"}, "HOSTHELLO\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot load the module " + c.module + ": " + c.reason),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("Tester v."), std::string::npos) << run.out;
        EXPECT_EQ(ReadFile(dir + "/debug.log").find("Loaded"), std::string::npos);
    }
}

// The runs work on a copy of the plan, and its bytes are compared with the first state after each
// run. Saving onto the input is refused with a hint at --overwrite, saving elsewhere succeeds, and
// a run without --save leaves the input as it was.
TEST(HostSave, SavesOnlyWhereAskedAndNeverOverItsInputUnlessTold)
{
    const std::string dir = FreshDir("save");
    const std::string input = dir + "/plan.dxf";
    WriteFile(input, ReadFile(kFloorplan));
    const std::string before = ReadFile(input);

    const HostRun refused =
        RunHost({input, "--module", TestModulePath(), "--save", input}, "HOSTHELLO\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--overwrite"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(input), before);

    const HostRun saved =
        RunHost({input, "--module", TestModulePath(), "--save", dir + "/out.dxf"}, "HOSTHELLO\n");
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(ReadFile(input), before);
    // The saved file is opened by an independent reader. The script exits with 0 only if model
    // space still holds the four objects of the plan; another count gives 3, and an unreadable
    // file fails as well.
    const std::string check =
        "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
        "sys.exit(0 if len(d.modelspace())==4 else 3)\" '" +
        dir + "/out.dxf'";
    EXPECT_EQ(std::system(check.c_str()), 0);

    const HostRun none = RunHost({input, "--module", TestModulePath()}, "HOSTHELLO\n");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(ReadFile(input), before);
}

// The first number is the result code: 5100 for a selection, -5001 for none and -5002 for a
// cancel, which is also what the end of the script gives. In remove mode the second ALL takes away
// what the first one added, so Enter then finds nothing chosen. An unmatched pick is no script
// error: every case must end with status 0.
TEST(HostSelection, PromptTakesObjectsKeywordsEnterAndEsc)
{
    struct Case {
        const char* name;
        std::string answers;
        std::string expected;
    } cases[] = {
        {"all then enter", "ALL\n\n", "<ssget 5100, 4 objects>"},
        {"enter without objects", "\n", "<ssget -5001, 0 objects>"},
        {"esc", "ESC\n", "<ssget -5002, 0 objects>"},
        {"end of script", "", "<ssget -5002, 0 objects>"},
        {"keyword callback keeps the prompt", "se\nALL\n\n", "<keyword SEttings>"},
        {"global keyword", "_ABOUT\n\n", "<keyword ABout>"},
        {"objects stay chosen across a keyword", "ALL\nSETTINGS\n\n", "<ssget 5100, 4 objects>"},
        {"remove mode", "ALL\nR\nALL\n\n", "<ssget -5001, 0 objects>"},
        {"duplicates count once", "ALL\nALL\n\n", "4 found, 4 duplicates, 4 total"},
        {"window holds whole objects", "W -1,-1 13,9\n\n", "<ssget 5100, 4 objects>"},
        {"window around the column", "W 2.5,3.5 3.5,4.5\n\n", "<ssget 5100, 1 objects>"},
        // The drawing opens zoomed to its extents: the pick box of three pixels is 1/30 unit.
        {"a pick takes the object under the point", "5.98,1\n\n", "<ssget 5100, 1 objects>"},
        {"a pick on nothing", "20,20\n\n", "<ssget -5001, 0 objects>"},
        {"a pick inside a room misses its walls", "9,6\n\n", "<ssget -5001, 0 objects>"},
        {"crossing around the column meets only the column", "C 2.5,3.5 3.5,4.5\n\n",
         "<ssget 5100, 1 objects>"},
        {"crossing over a partition", "C 5,1 7,2\n\n", "<ssget 5100, 1 objects>"},
    };
    // For the pick cases the distance decides. 5.98,1 is 0.02 from the partition at x 6 and so
    // inside the pick box of about 0.033, while 9,6 is far from any line, although it lies within
    // a room.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = RunTestModule("HOSTSELECT\n" + c.answers);
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Select objects or [SEttings/ABout]:"), std::string::npos);
        EXPECT_EQ(run.status, 0) << run.out;
    }
}

// The wrong line costs the run its status but not the selection: the prompt comes back, and ALL
// and Enter still yield the four objects.
TEST(HostSelection, AWrongAnswerIsAScriptErrorAndThePromptAsksAgain)
{
    const HostRun run = RunTestModule("HOSTSELECT\nnonsense\nALL\n\n");
    EXPECT_NE(run.out.find("*Invalid selection*"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<ssget 5100, 4 objects>"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 1);
}

// The first call finds nothing chosen, the second takes the four objects set by the script line
// between them, and the third finds nothing again, because taking the set also clears it.
TEST(HostSelection, PickfirstIsTakenByImpliedSelectionAndCleared)
{
    const HostRun run =
        RunTestModule("HOSTPICKFIRST\npickfirst ALL\nHOSTPICKFIRST\nHOSTPICKFIRST\n");
    EXPECT_EQ(run.status, 0) << run.out;
    const size_t none = run.out.find("<pickfirst 0, 0 objects>");
    const size_t four = run.out.find("<pickfirst 1, 4 objects>");
    ASSERT_NE(none, std::string::npos) << run.out;
    ASSERT_NE(four, std::string::npos) << run.out;
    EXPECT_LT(none, four);
    // Two empty results, one before the set was made and one after it was used up. A set that
    // outlived its first use would leave only one.
    EXPECT_EQ(Count(run.out, "<pickfirst 0, 0 objects>"), 2u) << run.out;
}

// The codes tell the answers apart: -5005 for a keyword, 5000 for a bare Enter and -5002 for Esc.
// A point may be typed alone or after "pick"; without a third coordinate it gets 0.
TEST(HostPrompts, PointPromptAnswers)
{
    struct Case {
        const char* answer;
        const char* expected;
    } cases[] = {
        {"1.5,2.5", "<point 1.5,2.5,0>"}, {"pick -3,4,5", "<point -3,4,5>"},
        {"U", "<point rc -5005>"},        {"", "<point rc 5000>"},
        {"ESC", "<point rc -5002>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const HostRun run = RunTestModule(std::string("HOSTPOINT\n") + c.answer + "\n");
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nPick internal point:"), std::string::npos) << run.out;
    }
}

TEST(HostBoxes, AWorkerBoxWaitsForLinesTheMainLoopTakesAndNeverHangs)
{
    // The main thread's loop takes the "tick" lines; the worker's box the answer after them.
    const HostRun answered = RunTestModule("HOSTBOX\ntick 1\ntick 2\nanswer no\n");
    EXPECT_EQ(answered.status, 0) << answered.out;
    EXPECT_NE(answered.out.find("<main took tick 1>"), std::string::npos) << answered.out;
    EXPECT_NE(answered.out.find("<main took tick 2>"), std::string::npos) << answered.out;
    EXPECT_NE(answered.out.find("<box answered 7>"), std::string::npos) << answered.out;
    EXPECT_NE(answered.out.find("[Tester Message] (question)\nKeep the result?\n[Yes] [No]"),
              std::string::npos)
        << answered.out;

    // No answer waiting: the default button, and the next line is left for the command line.
    const HostRun unanswered = RunTestModule("HOSTBOX\nHOSTHELLO\n");
    EXPECT_NE(unanswered.out.find("<box answered 6>"), std::string::npos) << unanswered.out;
    EXPECT_NE(unanswered.out.find("Tester v. 9.8.7 started..."), std::string::npos)
        << unanswered.out;

    // An answer that names no button falls back to the default, like a missing one, but it also
    // counts as a script error.
    const HostRun wrong = RunTestModule("HOSTBOX\nanswer maybe\n");
    EXPECT_NE(wrong.out.find("<box answered 6>"), std::string::npos) << wrong.out;
    EXPECT_EQ(wrong.status, 1);
}

// Clicking a link leaves the dialog open, which is why the script can click two and then close it.
// Button 8 is Close. What would have been opened is written to the output and to the debug log,
// and the test checks both.
TEST(HostBoxes, TaskDialogLinksAreClickedAndShellOpensAreRecordedNotLaunched)
{
    const std::string dir = FreshDir("task_dialog");
    const HostRun run = RunTestModule("HOSTTASK\nanswer link 1\nanswer link 2\nanswer close\n",
                                      {"--debug-log", dir + "/debug.log"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(
        run.out.find(
            "[About Tester] (information)\nTester for the host\nWebsite: example.com [link 1]"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("<clicked https://example.com/tester>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[Shell] open https://example.com/tester"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("<clicked mailto:x@example.com>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<task 1, button 8>"), std::string::npos) << run.out;
    const std::string log = ReadFile(dir + "/debug.log");
    EXPECT_NE(log.find("[Shell] open https://example.com/tester"), std::string::npos) << log;

    // There is no third link, so the line is a script error. The dialog still ends with the Close
    // button, now that the script has no more lines, instead of waiting.
    const HostRun bad = RunTestModule("HOSTTASK\nanswer link 3\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("<task 1, button 8>"), std::string::npos) << bad.out;
}

// "Num Threads" must appear in the debug log once for each of the two HOSTVARS and not at all in
// the command line's output, which keeps the two channels apart.
TEST(HostServices, ClipboardAndDebugOutput)
{
    const std::string dir = FreshDir("services");
    const HostRun run = RunTestModule("HOSTCLIP\nclipboard\nHOSTVARS\nHOSTVARS\n",
                                      {"--debug-log", dir + "/debug.log"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("<clipboard 1>"), std::string::npos);
    EXPECT_NE(run.out.find("Clipboard: Copied\ttext"), std::string::npos) << run.out;
    const std::string log = ReadFile(dir + "/debug.log");
    EXPECT_EQ(Count(log, "Num Threads: "), 2u) << log;
    EXPECT_EQ(run.out.find("Num Threads"), std::string::npos);
}

// HOSTPOST posts a message to a window. The greeting of the next command has to come after its
// report, so the message was delivered while the host was between two script lines.
TEST(HostWindows, TheHostsWindowsExistAndPostedMessagesArriveWhileTheCommandLineWaits)
{
    const HostRun run = RunTestModule("HOSTPOST\nHOSTHELLO\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("<main window 1, view 1>"), std::string::npos) << run.out;
    const size_t posted = run.out.find("<posted 42>");
    ASSERT_NE(posted, std::string::npos) << run.out;
    EXPECT_LT(posted, run.out.find("Tester v. 9.8.7 started..."));
}

// The name is set in capitals and read in small letters, so case does not matter. INSUNITS becomes
// 4 in place of the plan's own 6, and the module sees the new value. The unknown name at the end
// is what makes the status 1.
TEST(HostServices, SystemVariablesCanBeSetFromTheScript)
{
    const HostRun run = RunTestModule(
        "setvar SNAPMODE 1\ngetvar snapmode\nsetvar INSUNITS 4\nHOSTVARS\nsetvar NOSUCH 1\n");
    EXPECT_NE(run.out.find("SNAPMODE = 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<INSUNITS 4>"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 1);
}

}  // namespace
