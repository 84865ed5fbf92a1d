// The two steps of a run whose time grew with the square of the drawing: taking block
// references apart in the temporary block (every reference used to walk all that the earlier
// ones left erased there) and the outline pass (every start point used to be tested against
// every outline found so far). Both run on generated grids of growing size, with a fitted
// complexity, so that their growth with the number of curves can be read.
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "database/acdb.h"
#include "database/dbblockref.h"
#include "database/dbline.h"
#include "editor/docman.h"
#include "engine/boundaryloops.h"
#include "engine/element.h"
#include "engine/elementlist.h"
#include "engine/nodegraph.h"
#include "engine/tolerances.h"
#include "run/blockexplode.h"
#include "run/collection.h"
#include "run/tempblock.h"

namespace {

const double kRoomSide = 10.0;

// A drawing made the working database of an open document, as a run finds it.
class OpenDrawing {
public:
    OpenDrawing()
        : m_Database(new AcDbDatabase(true)),
          m_Previous(acdbHostApplicationServices()->workingDatabase())
    {
        acdbHostApplicationServices()->setWorkingDatabase(m_Database.get());
        PlvOpenDocument(m_Database.get(), L"pipeline-bench.dxf");
    }
    ~OpenDrawing()
    {
        PlvCloseDocument();
        g_TemporaryBlockId.setNull();
        acdbHostApplicationServices()->setWorkingDatabase(m_Previous);
    }
    OpenDrawing(const OpenDrawing&) = delete;
    OpenDrawing& operator=(const OpenDrawing&) = delete;

    AcDbObjectId AddBlock(const wchar_t* name)
    {
        AcDbObjectId id;
        AcDbBlockTable* table = nullptr;
        m_Database->getBlockTable(table, AcDb::kForWrite);
        AcDbBlockTableRecord* block = new AcDbBlockTableRecord();
        block->setName(name);
        table->add(id, block);
        block->close();
        table->close();
        return id;
    }

    AcDbObjectId Append(AcDbObjectId blockId, AcDbEntity* entity)
    {
        AcDbObjectId id;
        AcDbBlockTableRecord* block = nullptr;
        acdbOpenObject(block, blockId, AcDb::kForWrite);
        block->appendAcDbEntity(id, entity);
        entity->close();
        block->close();
        return id;
    }

    AcDbObjectId ModelSpace() const { return m_Database->modelSpaceId(); }

private:
    std::unique_ptr<AcDbDatabase> m_Database;
    AcDbDatabase* m_Previous;
};

void AppendSquare(OpenDrawing& drawing, AcDbObjectId block, double x, double y, double side)
{
    const AcGePoint3d corners[] = {
        {x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
    for (int i = 0; i < 4; ++i)
        drawing.Append(block, new AcDbLine(corners[i], corners[(i + 1) % 4]));
}

// A grid of references to a room block that holds a reference to a column block: eight
// curves per reference, taken apart in two levels.
void BM_CollectBlockReferences(benchmark::State& state)
{
    const int references = static_cast<int>(state.range(0));
    size_t curves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenDrawing drawing;
        const AcDbObjectId column = drawing.AddBlock(L"Column");
        AppendSquare(drawing, column, 0, 0, 1);
        const AcDbObjectId room = drawing.AddBlock(L"Room");
        AppendSquare(drawing, room, 0, 0, kRoomSide);
        drawing.Append(room, new AcDbBlockReference(AcGePoint3d(4, 4, 0), column));
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(references))));
        std::deque<AcDbObjectId> selected;
        for (int i = 0; i < references; ++i) {
            const AcGePoint3d at((i % side) * 2 * kRoomSide, (i / side) * 2 * kRoomSide, 0);
            selected.push_back(
                drawing.Append(drawing.ModelSpace(), new AcDbBlockReference(at, room)));
        }
        CreateTemporaryBlock(L"Mrv_Tmp_Btr_1");
        CollectedCurveMap collected;
        state.ResumeTiming();

        CollectBlockReferences(selected, collected);

        state.PauseTiming();
        curves = collected.size();
        DeleteCollectedCurves(collected);
        EraseTemporaryBlock(true);
        state.ResumeTiming();
    }
    state.counters["curves"] = static_cast<double>(curves);
    state.SetComplexityN(references * 8);
}

// Rooms drawn first, then a column inside every room: once the rooms are traced, every
// column's start point is asked against all the rooms' outlines.
void BM_OutlinePass(benchmark::State& state)
{
    const int rooms = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rooms))));
    CurveLengthStatistics record;
    DeriveTolerancesFromLengths(record, std::deque<double>{kRoomSide}, TOLERANCE_AUTOMATIC, 0.0);
    ElementList elements;
    auto square = [&](double x, double y, double length) {
        const AcGePoint2d corners[] = {
            {x, y}, {x + length, y}, {x + length, y + length}, {x, y + length}};
        for (int i = 0; i < 4; ++i)
            elements.push_back(
                new CMrvElement(std::vector<AcGePoint2d>{corners[i], corners[(i + 1) % 4]}));
    };
    for (int i = 0; i < rooms; ++i)
        square((i % side) * 2 * kRoomSide, (i / side) * 2 * kRoomSide, kRoomSide);
    for (int i = 0; i < rooms; ++i)
        square((i % side) * 2 * kRoomSide + 4, (i / side) * 2 * kRoomSide + 4, 1);

    size_t outlines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NodeMap map;
        BuildNodeMap(map, elements);
        ClosedLoopList found;
        state.ResumeTiming();

        TraceOuterLoops(map, found);

        state.PauseTiming();
        outlines = found.size();
        ClearNodeMap(map);
        found.clear();
        state.ResumeTiming();
    }
    FreeElementList(elements);
    state.counters["outlines"] = static_cast<double>(outlines);
    state.SetComplexityN(rooms * 8);
}

}  // namespace

BENCHMARK(BM_CollectBlockReferences)
    ->RangeMultiplier(4)
    ->Range(256, 4096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_OutlinePass)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
