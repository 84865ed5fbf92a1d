// planivo-host with the product's module: what a person sees when Planivo loads, starts and
// is unloaded, in English and in Russian.
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HostRun RunProduct(const std::string& test, const std::string& script, std::vector<std::string> extra = {})
{
    const std::string dir = FreshDir("product_" + test);
    std::vector<std::string> args{SourcePath("examples/floorplan.dxf"), "--settings-dir", dir + "/settings",
                                  "--debug-log", dir + "/debug.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHost(args, script);
}

TEST(ProductModule, EveryCommandNameStartsPlanivoAndNoneIsLeftAfterUnload)
{
    // The lower-case entry shows that the lookup ignores case; the underscore forms must start the
    // same command.
    for (const char* name : {"PLANIVO", "PLVO", "_PLANIVO", "_PLVO", "plvo"}) {
        SCOPED_TRACE(name);
        // ESC ends the started command so that the host reads unload as its next command; the name
        // is then given again, when nothing should answer to it.
        const HostRun run = RunProduct("names", std::string(name) + "\nESC\nunload\n" + name + "\n");
        // The name is entered twice, so a command that survived the unload would make this count
        // 2.
        EXPECT_EQ(Count(run.out, "\nPlanivo v. 2.1.30 started..."), 1u) << run.out << run.err;
        EXPECT_NE(run.out.find("Unknown command"), std::string::npos) << run.out;
        // The unknown command at the end of the script makes a non-zero status the expected result
        // here.
        EXPECT_EQ(run.status, 1);
    }
}

TEST(ProductModule, StartsInEitherLanguageAndLogsOneThreadCountPerRun)
{
    // Windows language identifiers: 1033 is US English, 1049 Russian.
    for (const char* locale : {"1033", "1049"}) {
        SCOPED_TRACE(locale);
        const std::string dir = FreshDir(std::string("product_locale_") + locale);
        const HostRun run = RunHost({SourcePath("examples/floorplan.dxf"), "--locale", locale, "--settings-dir",
                                     dir + "/settings", "--debug-log", dir + "/debug.log"},
                                    "PLANIVO\nESC\nPLVO\nESC\n");
        // One start each for PLANIVO and PLVO; the banner is expected in the same words under both
        // locales.
        EXPECT_EQ(Count(run.out, "\nPlanivo v. 2.1.30 started..."), 2u) << run.out << run.err;
        // Both runs share one host process and one log, so a count written once per load would
        // give 1 here.
        EXPECT_EQ(Count(ReadFile(dir + "/debug.log"), "\nNum Threads: "), 2u);
    }
}

}  // namespace
