// Thousands of randomly messed-up room grids whose wall pieces are each tilted by up to 1e-4
// rad, so that the ends at a corner meet nowhere exactly and pieces drawn over one another
// cross at a small angle; every third drawing lies far from the origin. Too long for the test
// run, so it is run here: the time of the run, and the drawings that lost or gained a room, by
// seed, as an error.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/tests/sketchrun.h"

namespace {

const double kTilt = 1e-4;

void BM_TiltedMessyGrids(benchmark::State& state)
{
    const unsigned drawings = static_cast<unsigned>(state.range(0));
    islandtest::IslandDetectionSetting islands(true);
    std::vector<unsigned> wrong;
    for (auto _ : state) {
        wrong.clear();
        for (unsigned seed = 1; seed <= drawings; ++seed) {
            islandtest::BoundaryRun run;
            const double offset = seed % 3 == 0 ? 1e6 : 0.0;
            sketchrun::RunSketch(
                [seed](sketchrun::Sketch& s) { sketchrun::MessedRoomGrid(seed, kTilt, s); }, offset,
                run);
            size_t rooms = 0;
            for (double area : run.NetAreas())
                rooms += std::abs(area - 10000.0) < 100.0 ? 1 : 0;
            if (rooms != 9 || run.found.size() != 9)
                wrong.push_back(seed);
        }
    }
    state.counters["drawings"] = drawings;
    state.counters["wrong"] = static_cast<double>(wrong.size());
    if (!wrong.empty()) {
        std::string seeds;
        for (unsigned seed : wrong)
            seeds += " " + std::to_string(seed);
        state.SkipWithError(("drawings that lost or gained a room, by seed:" + seeds).c_str());
    }
}

}  // namespace

BENCHMARK(BM_TiltedMessyGrids)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);
