// Converting the collected curves of a drawing into curve elements: thousands of lines, arcs,
// circles, ellipses and splines, each through the same path the boundary pipeline takes.
#include <cmath>
#include <list>
#include <memory>

#include <benchmark/benchmark.h>

#include "database/dbarc.h"
#include "database/dbellipse.h"
#include "database/dbline.h"
#include "database/dbspline.h"
#include "engine/curveconversion.h"
#include "engine/elementlist.h"
#include "engine/tolerancederivation.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A cubic with 8 control points needs 8 + 3 + 1 = 12 knots: four 0s, then 1 to 4, then four 5s.
// The repeated end knots make the curve start and end on its outer control points. The caller owns
// the result.
AcDbSpline* WavySpline(double x, double y)
{
    AcGePoint3dArray points;
    for (int i = 0; i < 8; ++i)
        points.append(AcGePoint3d(x + i * 4.0, y + ((i % 2) ? 3.0 : -3.0), 0.0));
    AcGeDoubleArray knots;
    for (int i = 0; i < 4; ++i)
        knots.append(0.0);
    for (int i = 1; i < 5; ++i)
        knots.append(double(i));
    for (int i = 0; i < 4; ++i)
        knots.append(5.0);
    return new AcDbSpline(3, false, false, false, points, knots, AcGeDoubleArray());
}

// A grid of cells, each with a line, an arc, a circle, an ellipse and a spline.
void MakeDrawing(int cells, CollectedCurveList& curves)
{
    // Rounding up gives a nearly square grid: 200 cells make side 15, so cell 199 is in column 4,
    // row 13, at (200, 650).
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    for (int i = 0; i < cells; ++i) {
        // The shapes reach less than 50 units from the cell's corner, so neighbouring cells do not
        // touch.
        const double x = (i % side) * 50.0;
        const double y = (i / side) * 50.0;
        curves.push_back(new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 40, y + 5, 0)));
        curves.push_back(new AcDbArc(AcGePoint3d(x + 20, y + 20, 0), 12.0, 0.3, 2.5));
        curves.push_back(new AcDbCircle(AcGePoint3d(x + 10, y + 35, 0), AcGeVector3d::kZAxis, 4.0));
        curves.push_back(new AcDbEllipse(AcGePoint3d(x + 30, y + 35, 0), AcGeVector3d::kZAxis,
                                         AcGeVector3d(8, 2, 0), 0.4, 0.0, 2 * kPi));
        curves.push_back(WavySpline(x, y + 10));
    }
}

void BM_ConvertEntityToElement(benchmark::State& state)
{
    CollectedCurveList curves;
    MakeDrawing(static_cast<int>(state.range(0)), curves);
    // Done once before the loop, so its cost stays out of the conversion time; BM_DeriveTolerances
    // measures it.
    DeriveTolerances(curves, nullptr);
    for (auto _ : state) {
        ElementList elements;
        // release hands each element to the list as a raw pointer, which FreeElementList frees
        // below. The source curves stay in their list, since every pass converts them again.
        for (auto it = curves.begin(); it != curves.end(); ++it)
            elements.push_back(ConvertEntityToElement(it).release());
        benchmark::DoNotOptimize(elements.size());
        // Freeing must happen in each pass to keep memory from growing, but it is not part of the
        // conversion and is left off the clock.
        state.PauseTiming();
        FreeElementList(elements);
        state.ResumeTiming();
    }
    // Counts curves, not cells: 200 cells hold 1000 curves.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves.size()));
    for (AcRxObject* curve : curves)
        delete curve;
}
BENCHMARK(BM_ConvertEntityToElement)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DeriveTolerances(benchmark::State& state)
{
    CollectedCurveList curves;
    MakeDrawing(static_cast<int>(state.range(0)), curves);
    // Handing a field of the result to DoNotOptimize keeps the compiler from dropping it as
    // unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(DeriveTolerances(curves, nullptr).m_MaxLength);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves.size()));
    for (AcRxObject* curve : curves)
        delete curve;
}
BENCHMARK(BM_DeriveTolerances)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
