// planivo-host with the product's module: what a person sees when Planivo loads, starts and
// is unloaded, in English and in Russian.
#include "hostpicture.h"
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each call empties the test's folder, so a run starts without the settings or log of the one
// before, even when a loop reuses the same name. The extra arguments go last, after the drawing,
// the settings folder and the log.
HostRun RunProduct(const std::string& test, const std::string& script,
                   std::vector<std::string> extra = {})
{
    const std::string dir = FreshDir("product_" + test);
    std::vector<std::string> args{SourcePath("examples/floorplan.dxf"), "--settings-dir",
                                  dir + "/settings", "--debug-log", dir + "/debug.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHost(args, script);
}

TEST(ProductModule, EveryCommandNameStartsPlanivoAndNoneIsLeftAfterUnload)
{
    for (const char* name : {"PLANIVO", "PLVO", "_PLANIVO", "_PLVO", "plvo"}) {
        SCOPED_TRACE(name);
        const HostRun run =
            RunProduct("names", std::string(name) + "\nESC\nunload\n" + name + "\n");
        EXPECT_EQ(Count(run.out, "\nPlanivo v. 2.1.30 started..."), 1u) << run.out << run.err;
        EXPECT_NE(run.out.find("Unknown command"), std::string::npos) << run.out;
        // The unknown command at the end makes the host exit with 1, so here a non-zero status is
        // the expected result.
        EXPECT_EQ(run.status, 1);
    }
}

TEST(ProductModule, StartsInEitherLanguageAndLogsOneThreadCountPerRun)
{
    for (const char* locale : {"1033", "1049"}) {
        SCOPED_TRACE(locale);
        // The folder is made here and not through RunProduct because the test needs its path
        // afterwards to read the debug log.
        const std::string dir = FreshDir(std::string("product_locale_") + locale);
        const HostRun run =
            RunHost({SourcePath("examples/floorplan.dxf"), "--locale", locale, "--settings-dir",
                     dir + "/settings", "--debug-log", dir + "/debug.log"},
                    "PLANIVO\nESC\nPLVO\nESC\n");
        // The script starts the command twice in one host process, so both the start line and the
        // thread count line must appear twice: one for each start, not one for each process.
        EXPECT_EQ(Count(run.out, "\nPlanivo v. 2.1.30 started..."), 2u) << run.out << run.err;
        EXPECT_EQ(Count(ReadFile(dir + "/debug.log"), "Num Threads: "), 2u);
    }
}

TEST(ProductModule, TheSelectionPromptSpeaksTheProductsLanguage)
{
    // Locale 1031 (German) expects the English texts, and its keyword is typed with an underscore.
    // The keywords are also typed in lower case, so "ab" has to match the ABout of the prompt.
    struct Case {
        const char* locale;
        const char* prompt;
        const char* aboutKeyword;
        const char* aboutTitle;
    } cases[] = {
        {"1033", "Select objects or [SEttings/ABout]:", "ab", "[About Program]"},
        {"1049", "Выберите объекты [НАстройки/ИНформация]:", "ин", "[О программе]"},
        {"1031", "Select objects or [SEttings/ABout]:", "_AB", "[About Program]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const HostRun run = RunProduct(std::string("prompt_") + c.locale,
                                       std::string("PLANIVO\n") + c.aboutKeyword +
                                           "\nanswer link 1\nanswer close\nESC\n",
                                       {"--locale", c.locale});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("\nPlanivo v. 2.1.30 started..."), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.prompt), std::string::npos) << run.out;
        // The about box opens from inside the prompt, its link opens the web site through the
        // shell (recorded, not launched), and the prompt goes on.
        EXPECT_NE(run.out.find(c.aboutTitle), std::string::npos) << run.out;
        // The first and the last match differ only when the version is printed at least twice, so
        // the start line alone is not enough. With no match both are npos and the check fails too.
        EXPECT_NE(run.out.find("2.1.30"), run.out.rfind("2.1.30")) << run.out;
        EXPECT_NE(run.out.find("[Shell] open https://"), std::string::npos) << run.out;
        // Once when the command starts and once more after the box is closed.
        EXPECT_EQ(Count(run.out, c.prompt), 2u) << run.out;
    }
}

TEST(ProductModule, ObjectsSelectedBeforeTheCommandSkipThePrompt)
{
    // The selection is made before the command starts, so the output must hold the start line but
    // no selection prompt.
    const HostRun run = RunProduct("pickfirst", "pickfirst ALL\nPLANIVO\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nPlanivo v. 2.1.30 started..."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Select objects"), std::string::npos) << run.out;
}

TEST(ProductModule, TheBundledExampleRunsAsTheReadmeSays)
{
    const std::string dir = FreshDir("product_readme");
    // The host runs inside the fresh folder because the picture is looked for there afterwards.
    // The script file goes in as an argument and the script parameter stays empty, otherwise a
    // second --script would be added.
    const HostRun run =
        RunHostIn(dir, {SourcePath("examples/floorplan.dxf"), "--script",
                        SourcePath("examples/areas.scr"), "--settings-dir", dir + "/settings"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Select objects or [SEttings/ABout]: ALL"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("A closed boundary cannot be determined"), std::string::npos)
        << "every pick is in a room\n"
        << run.out;
    EXPECT_NE(run.out.find("*Cancel*\nCommand:"), std::string::npos) << run.out;

    // The picture the job saves: the living room, the bedroom and the kitchen filled in three
    // colours, the column in the living room under the cursor with its yellow preview.
    const Picture picture(dir + "/floorplan-rooms.png", 0, 0, 12, 8);
    // Stops the test here, since reading pixels from a picture that did not load is not possible.
    ASSERT_TRUE(picture.ok());
    // The points are drawing coordinates and hit the right rooms only while the window given to
    // Picture, (0,0)-(12,8), is the one the picture was taken with.
    const uint32_t living = picture.at(2, 6.5), bedroom = picture.at(9, 2),
                   kitchen = picture.at(9, 6), column = picture.at(3, 4);
    for (const uint32_t fill : {living, bedroom, kitchen})
        EXPECT_NE(fill, kDrawingBackground) << std::hex << fill;
    // All three pairs are compared, because two unequal neighbours alone would still let the first
    // and the last room share a colour.
    EXPECT_NE(living, bedroom) << std::hex << living;
    EXPECT_NE(bedroom, kitchen) << std::hex << bedroom;
    EXPECT_NE(living, kitchen) << std::hex << living;
    // The column's own shading lies under the preview: yellow over cyan reads green.
    EXPECT_GT(Channel(column, 8), Channel(column, 0) + 60) << std::hex << column;
    // Yellow alone has about as much red as green, so green leading red shows the cyan beneath,
    // while green leading blue shows the yellow on top.
    EXPECT_GT(Channel(column, 8), Channel(column, 16) + 20) << std::hex << column;
}

}  // namespace
