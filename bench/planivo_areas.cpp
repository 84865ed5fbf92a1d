// planivo-areas: finds the closed areas of a drawing as the Planivo command does and prints
// them with the time and memory of every stage; the tool for comparing the engine with other
// implementations on the same drawing.
#include "bench/areasoptions.h"
#include "bench/areasreport.h"
#include "bench/areassession.h"
#include "bench/stageclock.h"

#include <cstdio>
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
    std::fflush(stdout);
    std::fputs(clock.Report().c_str(), stderr);
    return kAreasExitDone;
}
