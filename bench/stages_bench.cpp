// The whole stage sequence of a boundary run on generated drawings of growing size: the
// partition into element sets, then for every set the cleaning stages, the closed elements set
// apart and the refinement, as the boundary pipeline drives them. Time, heap growth and peak
// memory are reported per size, with a fitted n log n complexity, so that the growth with the
// number of curves can be read. The faces of the result (count and total area) are counters,
// so a change that makes the sequence faster can be seen to keep its results.
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/peakmemory.h"
#include "engine/closedloop.h"
#include "engine/element.h"
#include "engine/elementlist.h"
#include "engine/looptrace.h"
#include "engine/nodegraph.h"
#include "engine/setsequence.h"
#include "engine/tolerances.h"

namespace {

const double kRoomSide = 10.0;
// Walls are shortened or lengthened at their ends by up to this much: below half the gap
// tolerance that walls of kRoomSide give, so that even where two shortened walls meet the
// corner gap is closed and every room is found.
const double kWallSlack = 0.003;

void AddLine(ElementList& list, double x0, double y0, double x1, double y1)
{
    list.push_back(new CMrvElement(std::vector<AcGePoint2d>{{x0, y0}, {x1, y1}}));
}

// A square grid of rooms whose walls are single lines between neighbouring corners; every wall
// is shortened (an undershoot) or lengthened (an overshoot) at its ends, at random.
void DrawRoomGrid(int curves, ElementList& list)
{
    const int k = std::max(1, static_cast<int>(std::sqrt(curves / 2.0)));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> slack(-kWallSlack, kWallSlack);
    for (int i = 0; i <= k; ++i) {
        for (int j = 0; j < k; ++j) {
            AddLine(list, j * kRoomSide + slack(random), i * kRoomSide,
                    (j + 1) * kRoomSide + slack(random), i * kRoomSide);
            AddLine(list, i * kRoomSide, j * kRoomSide + slack(random), i * kRoomSide,
                    (j + 1) * kRoomSide + slack(random));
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

// One rectangle of lines drawn over and over, as a plan pasted onto itself many times is: one
// area, however many copies.
void DrawIdenticalRectangles(int curves, ElementList& list)
{
    for (int i = 0; i < curves / 4; ++i) {
        AddLine(list, 0.0, 0.0, kRoomSide, 0.0);
        AddLine(list, kRoomSide, 0.0, kRoomSide, 0.5 * kRoomSide);
        AddLine(list, kRoomSide, 0.5 * kRoomSide, 0.0, 0.5 * kRoomSide);
        AddLine(list, 0.0, 0.5 * kRoomSide, 0.0, 0.0);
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

struct FaceTally {
    size_t m_Count = 0;
    double m_Area = 0.0;
};

// The bounded faces of the result: every counter-clockwise face the face pass traces.
FaceTally TallyFaces(ElementList& list)
{
    FaceTally tally;
    NodeMap map;
    BuildNodeMap(map, list);
    RunFacePass(map, [&tally](CTracedLoop& loop) {
        CMrvClosedLoop face(loop);
        if (face.GetSignedArea() > 0.0) {
            ++tally.m_Count;
            tally.m_Area += face.GetSignedArea();
        }
    });
    ClearNodeMap(map);
    return tally;
}

double HeapInUseMegabytes()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double PeakResidentMegabytes()
{
    return static_cast<double>(ReadPeakResidentKib()) / 1024.0;
}

template <void (*Draw)(int, ElementList&)>
void BM_StageSequence(benchmark::State& state)
{
    const int curves = static_cast<int>(state.range(0));
    size_t elements = 0, sets = 0;
    double heap = 0.0, heapPeak = 0.0, peak = 0.0;
    FaceTally faces;
    for (auto _ : state) {
        state.PauseTiming();
        ElementList list, closed;
        // The peak of each size is its own: the drawing, then the run on it.
        malloc_trim(0);
        ResetPeakResident();
        Draw(curves, list);
        DeriveTolerancesOf(list);
        const double before = HeapInUseMegabytes();
        state.ResumeTiming();
        ElementSetList elementSets;
        sets = RunElementSets(list, elementSets, closed);
        state.PauseTiming();
        heap = HeapInUseMegabytes() - before;
        heapPeak = std::max(heapPeak, heap);
        peak = std::max(peak, PeakResidentMegabytes());
        elements = list.size() + closed.size();
        faces = TallyFaces(list);
        FreeElementList(list);
        FreeElementList(closed);
        state.ResumeTiming();
    }
    state.SetComplexityN(curves);
    state.counters["elements_out"] = static_cast<double>(elements);
    state.counters["sets"] = static_cast<double>(sets);
    state.counters["faces"] = static_cast<double>(faces.m_Count);
    state.counters["face_area"] = faces.m_Area;
    state.counters["heap_growth_MB"] = heapPeak;
    state.counters["peak_rss_MB"] = peak;
}

}  // namespace

BENCHMARK_TEMPLATE(BM_StageSequence, DrawRoomGrid)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_StageSequence, DrawRandomSegments)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_StageSequence, DrawIdenticalRectangles)
    ->Arg(4000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
