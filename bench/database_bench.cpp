// Reading and writing drawings, and the curve lookups the engine makes on database curves.
#include "database/acdb.h"
#include "database/dbarc.h"
#include "database/dbline.h"
#include "database/dbpolyline.h"
#include "database/dbspline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// A drawing of n lines, n arcs and n/10 polylines of ten bulged segments, as file text.
std::string makeDrawingText(int n)
{
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
    for (int i = 0; i < n; ++i) {
        // A hundred columns, 10 units apart both ways: i = 250 lands at x = 500, y = 20.
        const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
        auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 7.5, y + 3.25, 0));
        ms->appendAcDbEntity(line);
        // The database owns the line once it is appended, so it is closed here and not deleted;
        // the arc and the polyline follow the same rule.
        line->close();
        auto* arc = new AcDbArc(AcGePoint3d(x, y, 0), 2.5, 0.1, 2.9);
        ms->appendAcDbEntity(arc);
        arc->close();
        if (i % 10 == 0) {
            auto* pl = new AcDbPolyline;
            // The vertices zigzag between y and y + 1. Those at k = 0, 3, 6 and 9 get a bulge of
            // 0.4; a bulge of 0 means a straight segment.
            for (unsigned k = 0; k < 10; ++k)
                pl->addVertexAt(k, AcGePoint2d(x + k, y + (k % 2)), k % 3 == 0 ? 0.4 : 0.0);
            ms->appendAcDbEntity(pl);
            pl->close();
        }
    }
    ms->close();
    std::string text;
    db.writeDxfString(text);
    return text;
}

void BM_ReadDrawing(benchmark::State& state)
{
    const std::string text = makeDrawingText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new database for each pass keeps entities from piling up; creating and destroying it
        // is part of the measured time.
        AcDbDatabase db(false);
        benchmark::DoNotOptimize(db.readDxfString(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadDrawing)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WriteDrawing(benchmark::State& state)
{
    AcDbDatabase db(false);
    // The drawing is built and read once, outside the loop, so just the writing is timed.
    db.readDxfString(makeDrawingText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::string text;
        benchmark::DoNotOptimize(db.writeDxfString(text));
    }
}
BENCHMARK(BM_WriteDrawing)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SplineDistanceLookups(benchmark::State& state)
{
    AcGePoint3dArray pts;
    for (int i = 0; i < 40; ++i)
        pts.append(AcGePoint3d(i, std::sin(i * 0.7) * 5.0, 0));
    AcDbSpline spline(pts);
    double end;
    spline.getEndParam(end);
    for (auto _ : state) {
        // The second lookup depends on the first: the distance at 61% of the parameter range is
        // halved and turned back into a parameter, so each pass times one lookup in each
        // direction.
        double d, t;
        spline.getDistAtParam(end * 0.61, d);
        spline.getParamAtDist(d * 0.5, t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_SplineDistanceLookups);

}  // namespace
