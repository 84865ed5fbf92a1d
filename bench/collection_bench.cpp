// Taking block references apart: one block holding many references, blocks that insert
// themselves, and a fan-out that the budget stops. The work must grow with what a reference
// holds, not with its square, and the drawings that would run without end must stop at once.
#include "database/acdb.h"
#include "database/dbblockref.h"
#include "database/dbline.h"
#include "editor/docman.h"
#include "run/blockexplode.h"
#include "run/collection.h"
#include "run/divdata.h"
#include "run/expansionbudget.h"
#include "run/tempblock.h"
#include "windows/debugout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A drawing made the working database of an open document, with the temporary block.
class Drawing {
public:
    Drawing() : m_Database(new AcDbDatabase(true))
    {
        acdbHostApplicationServices()->setWorkingDatabase(m_Database.get());
        PlvOpenDocument(m_Database.get(), L"bench.dxf");
        g_TemporaryBlockId.setNull();
        CreateTemporaryBlock(L"Mrv_Tmp_Btr_1");
    }
    ~Drawing()
    {
        EraseTemporaryBlock(true);
        PlvCloseDocument();
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }

    AcDbObjectId AddBlock(const std::wstring& name, const std::vector<AcDbEntity*>& entities)
    {
        AcDbBlockTable* table = nullptr;
        m_Database->getBlockTable(table, AcDb::kForWrite);
        auto* block = new AcDbBlockTableRecord();
        block->setName(name.c_str());
        AcDbObjectId id;
        table->add(id, block);
        table->close();
        for (AcDbEntity* entity : entities) {
            block->appendAcDbEntity(entity);
            entity->close();
        }
        block->close();
        return id;
    }

    AcDbObjectId Insert(AcDbObjectId block)
    {
        AcDbBlockTableRecord* space = nullptr;
        acdbOpenObject(space, m_Database->modelSpaceId(), AcDb::kForWrite);
        auto* reference = new AcDbBlockReference(AcGePoint3d::kOrigin, block);
        AcDbObjectId id;
        space->appendAcDbEntity(id, reference);
        reference->close();
        space->close();
        return id;
    }

private:
    std::unique_ptr<AcDbDatabase> m_Database;
};

std::vector<AcDbEntity*> UnitSquare()
{
    return {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)),
            new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0)),
            new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(0, 1, 0)),
            new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(0, 0, 0))};
}

AcDbBlockReference* At(AcDbObjectId block, double x, double y)
{
    return new AcDbBlockReference(AcGePoint3d(x, y, 0), block);
}

void Collect(AcDbObjectId reference, benchmark::State& state)
{
    CollectedCurveMap curves;
    CollectBlockReferences({reference}, curves);
    state.counters["curves"] = static_cast<double>(curves.size());
    DeleteCollectedCurves(curves);
}

// One block holding n references of a unit square, inserted once.
void BM_NestedReferences(benchmark::State& state)
{
    Drawing drawing;
    const AcDbObjectId tile = drawing.AddBlock(L"Tile", UnitSquare());
    std::vector<AcDbEntity*> tiles;
    for (int k = 0; k < state.range(0); ++k)
        tiles.push_back(At(tile, (k % 80) * 2.0, (k / 80) * 2.0));
    const AcDbObjectId reference = drawing.Insert(drawing.AddBlock(L"Floor", tiles));
    for (auto _ : state)
        Collect(reference, state);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NestedReferences)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// A block with a square and two inserts of itself; and two blocks that insert each other.
void BM_SelfInsertingBlocks(benchmark::State& state)
{
    Drawing drawing;
    const AcDbObjectId self = drawing.AddBlock(L"Self", UnitSquare());
    const AcDbObjectId first = drawing.AddBlock(L"First", UnitSquare());
    const AcDbObjectId second = drawing.AddBlock(L"Second", UnitSquare());
    for (auto [owner, inserted] :
         {std::pair{self, self}, std::pair{self, self}, std::pair{first, second},
          std::pair{first, second}, std::pair{second, first}}) {
        AcDbBlockTableRecord* block = nullptr;
        acdbOpenObject(block, owner, AcDb::kForWrite);
        AcDbBlockReference* reference = At(inserted, 2, 0);
        block->appendAcDbEntity(reference);
        reference->close();
        block->close();
    }
    const AcDbObjectId reference = drawing.Insert(state.range(0) == 0 ? self : first);
    for (auto _ : state) {
        Collect(reference, state);
        PlvDebugLogClear();
    }
}
BENCHMARK(BM_SelfInsertingBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each of `depth` levels inserts the one below twice: 2^depth squares, stopped by the budget
// before anything is cloned.
void BM_FanOutOverBudget(benchmark::State& state)
{
    Drawing drawing;
    AcDbObjectId level = drawing.AddBlock(L"Level0", UnitSquare());
    for (int k = 1; k <= state.range(0); ++k)
        level = drawing.AddBlock(L"Level" + std::to_wstring(k), {At(level, 0, 0), At(level, 2, 0)});
    const AcDbObjectId reference = drawing.Insert(level);
    for (auto _ : state) {
        try {
            Collect(reference, state);
        } catch (const ExpansionTooLarge&) {
            state.counters["stopped"] = 1;
        }
    }
}
BENCHMARK(BM_FanOutOverBudget)->Arg(24)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
