// planivo-areas: finds the closed areas of a drawing as the Planivo command does and prints
// them with the time and memory of every stage; the tool for comparing the engine with other
// implementations on the same drawing.
#include "bench/areasoptions.h"
#include "bench/areasreport.h"
#include "bench/areassession.h"
#include "bench/stageclock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    AreasOptions options;
    std::string error;
    switch (ParseAreasOptions(argc, argv, options, error)) {
    case AreasCommand::Help:
        std::fputs(AreasUsage().c_str(), stdout);
        return kAreasExitDone;
    case AreasCommand::Error:
        std::fprintf(stderr, "planivo-areas: %s\n%s", error.c_str(), AreasUsageLine().c_str());
        return kAreasExitUsage;
    case AreasCommand::Run:
        break;
    }

    StageClock clock;
    AreasSessionResult result;
    const int code = RunAreasSession(options, clock, result);
    if (code != kAreasExitDone) {
        std::fprintf(stderr, "planivo-areas: %s\n", result.error.c_str());
        return code;
    }
    if (!options.json)
        std::printf("%s\n", AreaTextHeader().c_str());
    for (const FoundAreaRow& row : result.areas)
        std::printf("%s\n", (options.json ? FormatAreaJson(row) : FormatAreaText(row)).c_str());
    // A full disk or a closed pipe loses the rows silently unless the stream is asked: a
    // comparison script must not take a truncated list for the whole answer.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "planivo-areas: cannot write the areas: %s\n", std::strerror(errno));
        return kAreasExitFailed;
    }
    std::fputs(clock.Report().c_str(), stderr);
    return kAreasExitDone;
}
