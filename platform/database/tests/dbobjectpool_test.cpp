// Objects made in a pool outlive it and may be deleted in any order, on any thread, or handed to
// a database that deletes them when it goes.
#include "database/acdb.h"
#include "database/dbline.h"
#include "database/dbobjectpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

AcGePoint3d StartOf(int i)
{
    return AcGePoint3d(i, 2.0 * i, 0.0);
}

// Enough lines to fill several of the pool's blocks.
const int kManyLines = 20000;

TEST(DbObjectPool, CopiesKeepTheirDataAfterThePoolEndsWhateverOrderAndThreadDeletesThem)
{
    std::vector<std::unique_ptr<AcDbLine>> lines;
    {
        DbObjectPool pool;
        for (int i = 0; i < kManyLines; ++i) {
            const AcDbLine original(StartOf(i), StartOf(i + 1));
            DbObjectPoolScope scope(pool);
            lines.emplace_back(static_cast<AcDbLine*>(original.clone()));
        }
    }
    // Every other line goes first, then the rest on another thread, so that every block ends
    // on one thread or the other while its other objects still live.
    for (int i = 0; i < kManyLines; i += 2)
        lines[i].reset();
    for (int i = 1; i < kManyLines; i += 2)
        ASSERT_EQ(lines[i]->startPoint(), StartOf(i)) << i;
    std::thread([&lines] { lines.clear(); }).join();
}

TEST(DbObjectPool, ObjectsMadeOutsideAScopeOrInAnInnerOneStayApart)
{
    DbObjectPool outer;
    DbObjectPool inner;
    std::unique_ptr<AcDbLine> fromHeap(new AcDbLine(StartOf(1), StartOf(2)));
    std::unique_ptr<AcDbLine> fromOuter, fromInner, fromOuterAgain;
    {
        DbObjectPoolScope outerScope(outer);
        fromOuter.reset(new AcDbLine(StartOf(3), StartOf(4)));
        {
            DbObjectPoolScope innerScope(inner);
            fromInner.reset(new AcDbLine(StartOf(5), StartOf(6)));
        }
        fromOuterAgain.reset(new AcDbLine(StartOf(7), StartOf(8)));
    }
    const AcDbLine* const lines[] = {fromHeap.get(), fromOuter.get(), fromInner.get(),
                                     fromOuterAgain.get()};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i]->endPoint(), StartOf(2 * i + 2)) << i;
    // The two pools' objects lie in different blocks, the outer pool's one after the other.
    const auto at = [](const AcDbLine* line) { return reinterpret_cast<std::uintptr_t>(line); };
    EXPECT_GT(at(fromOuterAgain.get()), at(fromOuter.get()));
    EXPECT_LT(at(fromOuterAgain.get()) - at(fromOuter.get()), 2 * sizeof(AcDbLine));
}

TEST(DbObjectPool, ADatabaseDeletesAPooledEntityItWasGivenAfterThePoolEnded)
{
    std::unique_ptr<AcDbDatabase> db(new AcDbDatabase);
    AcDbObjectId id;
    {
        DbObjectPool pool;
        AcDbLine* line = nullptr;
        {
            DbObjectPoolScope scope(pool);
            line = new AcDbLine(StartOf(1), StartOf(2));
        }
        AcDbBlockTableRecord* modelSpace = nullptr;
        ASSERT_EQ(acdbOpenObject(modelSpace, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        ASSERT_EQ(modelSpace->appendAcDbEntity(id, line), Acad::eOk);
        line->close();
        modelSpace->close();
    }
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(line->endPoint(), StartOf(2));
    EXPECT_EQ(line->erase(), Acad::eOk);
    line->close();
    db.reset();
}

}  // namespace
