// The whole stage sequence of a boundary run (partition into sets, then the stages of every
// set) on generated drawings of growing size, so that its growth with the number of curves can
// be read from the times and the memory.
#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/element.h"
#include "engine/elementlist.h"
#include "engine/elementsets.h"
#include "engine/stages.h"
#include "engine/tolerances.h"

namespace {

const double kRoomSide = 10.0;

void AddLine(ElementList& list, double x0, double y0, double x1, double y1)
{
    list.push_back(new CMrvElement(std::vector<AcGePoint2d>{{x0, y0}, {x1, y1}}));
}

// A square grid of rooms whose walls are single lines between neighbouring corners; every wall
// is shortened (an undershoot) or lengthened (an overshoot) at its ends by less than the gap
// tolerance, at random.
void DrawRoomGrid(int curves, ElementList& list)
{
    const int k = std::max(1, static_cast<int>(std::sqrt(curves / 2.0)));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> slack(-0.02, 0.02);
    for (int i = 0; i <= k; ++i) {
        for (int j = 0; j < k; ++j) {
            AddLine(list, j * kRoomSide + slack(random), i * kRoomSide, (j + 1) * kRoomSide + slack(random), i * kRoomSide);
            AddLine(list, i * kRoomSide, j * kRoomSide + slack(random), i * kRoomSide, (j + 1) * kRoomSide + slack(random));
        }
    }
}

// Random segments of about a room's side in a square that keeps the number of crossings per
// segment the same at every size.
void DrawRandomSegments(int curves, ElementList& list)
{
    const double side = std::sqrt(static_cast<double>(curves)) * kRoomSide;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(0.0, side);
    std::uniform_real_distribution<double> turn(0.0, 6.283185307179586);
    for (int i = 0; i < curves; ++i) {
        const double x = place(random), y = place(random), a = turn(random);
        AddLine(list, x, y, x + kRoomSide * std::cos(a), y + kRoomSide * std::sin(a));
    }
}

void DeriveTolerancesOf(const ElementList& list)
{
    std::deque<double> lengths;
    for (const CMrvElement* element : list)
        lengths.push_back(element->m_Length);
    CurveLengthStatistics record;
    DeriveTolerancesFromLengths(record, lengths, TOLERANCE_AUTOMATIC, 0.0);
}

size_t RunStageSequence(ElementList& list)
{
    ElementSetList sets;
    OutlineList outlines;
    PartitionElementSets(list, sets, outlines);
    ElementList collected;
    for (ElementSet& set : sets) {
        ElementList working;
        for (ElementList::iterator position : set)
            working.splice(working.end(), list, position);
        RunStages(working);
        collected.splice(collected.end(), working);
    }
    list.splice(list.end(), collected);
    return sets.size();
}

double HeapInUseMegabytes()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double PeakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

template <void (*Draw)(int, ElementList&)>
void BM_StageSequence(benchmark::State& state)
{
    const int curves = static_cast<int>(state.range(0));
    size_t elements = 0, sets = 0;
    double heap = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        ElementList list;
        Draw(curves, list);
        DeriveTolerancesOf(list);
        const double before = HeapInUseMegabytes();
        state.ResumeTiming();
        sets = RunStageSequence(list);
        state.PauseTiming();
        heap = HeapInUseMegabytes() - before;
        elements = list.size();
        FreeElementList(list);
        state.ResumeTiming();
    }
    state.SetComplexityN(curves);
    state.counters["elements_out"] = static_cast<double>(elements);
    state.counters["sets"] = static_cast<double>(sets);
    state.counters["heap_growth_MB"] = heap;
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

}  // namespace

BENCHMARK_TEMPLATE(BM_StageSequence, DrawRoomGrid)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_StageSequence, DrawRandomSegments)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
