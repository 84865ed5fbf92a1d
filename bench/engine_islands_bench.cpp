// Post-processing of found areas (islands and their hole outlines) and the merge of selected
// areas on drawings of many cells.
#include <deque>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/closedloop.h"
#include "engine/elementlist.h"
#include "engine/looppostprocess.h"
#include "engine/looptrace.h"
#include "engine/mergeareas.h"
#include "engine/tolerances.h"
#include "shell/settingsdata.h"

namespace {

void AddLine(ElementList& elements, double x0, double y0, double x1, double y1)
{
    elements.push_back(
        new CMrvElement(std::vector<AcGePoint2d>{AcGePoint2d(x0, y0), AcGePoint2d(x1, y1)}));
}

// n by n cells of size 10, every wall drawn once, each cell holding a square island of size 2.
void CellsWithIslands(ElementList& elements, int n)
{
    // The horizontal walls take n + 1 rows of n lines and the vertical ones the same, so two
    // neighbouring cells share one element. For n = 10 that is 220 walls, and the 400 island sides
    // bring the list to 620 elements.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i < n; ++i)
            AddLine(elements, i * 10.0, j * 10.0, (i + 1) * 10.0, j * 10.0);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
            AddLine(elements, i * 10.0, j * 10.0, i * 10.0, (j + 1) * 10.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The island covers 4 to 6 of a cell that runs from 0 to 10, so it stays 4 clear of
            // every wall and its outline is traced as a loop of its own.
            const double x = i * 10.0 + 4.0, y = j * 10.0 + 4.0;
            AddLine(elements, x, y, x + 2, y);
            AddLine(elements, x + 2, y, x + 2, y + 2);
            AddLine(elements, x + 2, y + 2, x, y + 2);
            AddLine(elements, x, y + 2, x, y);
        }
}

void UseTolerancesFor(double longest)
{
    CurveLengthStatistics record;
    DeriveTolerancesFromLengths(record, std::deque<double>{longest}, TOLERANCE_AUTOMATIC, 0.0);
}

void TraceFaces(ElementList& elements, ClosedLoopList& found)
{
    NodeMap map;
    BuildNodeMap(map, elements);
    RunFacePass(map, [&](CTracedLoop& loop) {
        // The area is asked of the stored loop, so the loop goes into the list first and is taken
        // out again when it runs clockwise. A loop of area zero stays.
        found.emplace_back(loop);
        if (found.back().GetSignedArea() < 0.0)
            found.pop_back();
    });
    ClearNodeMap(map);
}

void BM_PostProcessCellsWithIslands(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    UseTolerancesFor(10.0);
    ElementList elements;
    CellsWithIslands(elements, n);
    for (auto _ : state) {
        // Post-processing works on the list in place, so each iteration traces a fresh one, with
        // the timer stopped.
        state.PauseTiming();
        ClosedLoopList found;
        TraceFaces(elements, found);
        state.ResumeTiming();
        PostProcessAreas(found, true);
        benchmark::DoNotOptimize(found.size());
    }
    // Each cell counts twice, once for itself and once for its island: n = 10 gives 200 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * 2 * n * n);
    FreeElementList(elements);
}
BENCHMARK(BM_PostProcessCellsWithIslands)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_MergeAllCells(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    UseTolerancesFor(10.0);
    CSettingsData settings;
    settings.m_IslandDetection = 1;
    // The settings live on this function's stack, so the global pointer has to be put back before
    // the return.
    CSettingsData* previous = g_Settings;
    g_Settings = &settings;
    ElementList elements;
    CellsWithIslands(elements, n);
    ClosedLoopList found;
    TraceFaces(elements, found);
    PostProcessAreas(found, true);
    for (auto _ : state) {
        // The selection holds iterators into found, so found must stay unchanged while the merge
        // uses them. Loops marked for removal are left out.
        LoopPositionDeque selection;
        for (ClosedLoopList::iterator it = found.begin(); it != found.end(); ++it)
            if (!it->IsRemovalMarked())
                selection.push_back(it);
        ElementList newElements;
        ClosedLoopList merged;
        TraceMergedBoundary(selection, newElements, merged);
        benchmark::DoNotOptimize(merged.size());
        // The merged loops go before the elements they were traced from, in the same order as
        // found and elements after the loop.
        merged.clear();
        FreeElementList(newElements);
    }
    // Here the items are cells alone, 100 per iteration for n = 10, without the islands.
    state.SetItemsProcessed(state.iterations() * n * n);
    found.clear();
    FreeElementList(elements);
    g_Settings = previous;
}
BENCHMARK(BM_MergeAllCells)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
