/*
 * Holds the temporary block of a run to its life cycle: CreateTemporaryBlock makes it, entities
 * are appended, collected or searched by class, and EraseTemporaryBlock empties it or removes it
 * as well. These functions share the id in g_TemporaryBlockId, so they need no block argument, and
 * a null id means that there is no block. Much of the checking is about what must stay untouched:
 * blocks of the user with the same name, entities of another drawing and objects already erased.
 * The fixture supplies a new drawing for each test.
 */
#include "run/tests/rundrawing.h"

#include "run/tempblock.h"
#include "shell/mrvexception.h"

#include "windows/debugout.h"

#include <deque>

namespace {

const std::wstring kBlockName = L"Mrv_Tmp_Btr_1";

class TemporaryBlockTest : public RunDrawingTest {
protected:
    // The new block is known through the global id. A copy is returned, because the global is null
    // again after the block is erased.
    AcDbObjectId CreateBlock()
    {
        CreateTemporaryBlock(kBlockName);
        EXPECT_FALSE(g_TemporaryBlockId.isNull());
        return g_TemporaryBlockId;
    }
};

TEST_F(TemporaryBlockTest, FindsBlocksByNameIgnoringCaseAndSkipsErasedOnes)
{
    const AcDbObjectId userBlock = AddBlock(L"Door");
    EXPECT_EQ(userBlock, FindSymbolRecord(Database(), L"DOOR"));
    EXPECT_EQ(userBlock, FindSymbolRecord(Database(), L"door"));
    EXPECT_TRUE(FindSymbolRecord(Database(), L"Doors").isNull());
    EXPECT_TRUE(FindSymbolRecord(nullptr, L"Door").isNull());
    // Model space is an ordinary record of the block table, so the search finds it by name too,
    // whatever the case.
    EXPECT_EQ(Database()->modelSpaceId(), FindSymbolRecord(Database(), L"*model_space"));

    const AcDbObjectId block = CreateBlock();
    EXPECT_EQ(block, FindSymbolRecord(Database(), L"MRV_TMP_BTR_1"));
    EraseTemporaryBlock(true);
    EXPECT_TRUE(FindSymbolRecord(Database(), kBlockName).isNull());
}

// Three rounds under one name show that an erased block does not get in the way of the next. The
// count of 3 covers the entities and not the block record.
TEST_F(TemporaryBlockTest, EveryRunGetsAFreshBlockAndLeavesNoneBehind)
{
    for (int run = 0; run < 3; ++run) {
        const AcDbObjectId block = CreateBlock();
        EXPECT_EQ(block, FindSymbolRecord(Database(), kBlockName)) << "run " << run;
        AppendEntity(block, new RunTestMark());
        AppendEntity(block, new RunTestSubMark());
        AppendEntity(block, new RunTestMark());

        EXPECT_EQ(3u, EraseTemporaryBlock(true));
        EXPECT_TRUE(IsErasedObject(block));
        EXPECT_TRUE(g_TemporaryBlockId.isNull());
        EXPECT_TRUE(FindSymbolRecord(Database(), kBlockName).isNull());
    }
    EXPECT_EQ(std::string::npos, CommandLineText().find("Error")) << CommandLineText();
}

TEST_F(TemporaryBlockTest, ABlockOfTheSameNameThatTheRunDidNotMakeIsNeverTouched)
{
    for (const std::wstring& userName :
         {std::wstring(L"Mrv_Tmp_Btr_1"), std::wstring(L"MRV_TMP_BTR_1")}) {
        SCOPED_TRACE(std::string(userName.begin(), userName.end()));
        // The test framework has already called SetUp once. Calling the pair again gives each
        // spelling of the name an empty drawing, so the block of the first pass cannot affect the
        // second.
        TearDown();
        SetUp();
        const AcDbObjectId userBlock = AddBlock(userName);
        const AcDbObjectId userEntity = AppendEntity(userBlock, new RunTestMark());

        const AcDbObjectId block = CreateBlock();
        EXPECT_NE(userBlock, block);
        AppendEntity(block, new RunTestMark());
        // False empties the block and counts its one entity; true then removes the record, which
        // is not counted, hence 0.
        EXPECT_EQ(1u, EraseTemporaryBlock(false));
        EXPECT_EQ(0u, EraseTemporaryBlock(true));

        EXPECT_FALSE(IsErasedObject(userBlock));
        EXPECT_FALSE(IsErasedObject(userEntity));
        EXPECT_EQ(1u, CountLiveEntities(userBlock));
        EXPECT_TRUE(IsErasedObject(block));
        // The plain name still leads to the user's block, so the run's block must have been made
        // under another name.
        EXPECT_EQ(userBlock, FindSymbolRecord(Database(), kBlockName));
    }
}

// With the plain name and the one ending in _2 both taken, the numbering goes on to _3.
TEST_F(TemporaryBlockTest, TakenNumberedNamesAreSkippedToo)
{
    const AcDbObjectId first = AddBlock(L"Mrv_Tmp_Btr_1");
    const AcDbObjectId second = AddBlock(L"Mrv_Tmp_Btr_1_2");
    const AcDbObjectId block = CreateBlock();
    EXPECT_NE(first, block);
    EXPECT_NE(second, block);
    EXPECT_EQ(block, FindSymbolRecord(Database(), L"Mrv_Tmp_Btr_1_3"));
}

// Emptying a block that holds nothing gives 0 and keeps the record. After two entities are erased
// the id is still valid, so the same block can be filled again until it is erased with true.
TEST_F(TemporaryBlockTest, EmptyingKeepsTheRecordAndEraseCountsOnlyEntities)
{
    const AcDbObjectId block = CreateBlock();
    EXPECT_EQ(0u, EraseTemporaryBlock(false));
    EXPECT_FALSE(IsErasedObject(block));

    AppendEntity(block, new RunTestMark());
    AppendEntity(block, new RunTestMark());
    EXPECT_EQ(2u, EraseTemporaryBlock(false));
    EXPECT_FALSE(IsErasedObject(block));
    EXPECT_EQ(0u, CountLiveEntities(block));
    EXPECT_EQ(block, g_TemporaryBlockId);

    EXPECT_EQ(0u, EraseTemporaryBlock(true));
    EXPECT_TRUE(IsErasedObject(block));
}

// A missing block is a normal state: counts are 0, the block passes as empty, a search gives a
// null id and nothing is written to the command line. Collecting returns RESULT_EMPTY here, but
// RESULT_DONE when a block exists, even if nothing in it matches.
TEST_F(TemporaryBlockTest, WithoutATemporaryBlockEveryOperationAnswersNeutrally)
{
    std::deque<AcDbObjectId> ids;
    EXPECT_EQ(0u, EraseTemporaryBlock(true));
    EXPECT_EQ(RESULT_EMPTY, CollectTemporaryBlockIds(nullptr, ids, false));
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(IsTemporaryBlockEmpty());
    EXPECT_TRUE(FindTemporaryBlockEntity(RunTestMark::desc()).isNull());
    EXPECT_EQ("", CommandLineText());
}

// The global id still names a block of the first drawing when a run starts in the second. Creating
// and erasing there must work on the new block and leave the first drawing's block and entity
// alive.
TEST_F(TemporaryBlockTest, AnIdLeftFromAnEarlierDrawingIsDroppedWhenTheRunStarts)
{
    const AcDbObjectId block = CreateBlock();
    const AcDbObjectId entity = AppendEntity(block, new RunTestMark());
    {
        AcDbDatabase other(true);
        acdbHostApplicationServices()->setWorkingDatabase(&other);
        CreateTemporaryBlock(kBlockName);
        EXPECT_NE(block, g_TemporaryBlockId);
        EraseTemporaryBlock(true);
        // The working database is switched back before the other one is destroyed at the end of
        // this scope.
        acdbHostApplicationServices()->setWorkingDatabase(Database());
    }
    EXPECT_FALSE(IsErasedObject(entity));
    EXPECT_FALSE(IsErasedObject(block));
}

TEST_F(TemporaryBlockTest, CollectsIdsByExactClass)
{
    const AcDbObjectId block = CreateBlock();
    const AcDbObjectId mark1 = AppendEntity(block, new RunTestMark());
    const AcDbObjectId sub1 = AppendEntity(block, new RunTestSubMark());
    const AcDbObjectId mark2 = AppendEntity(block, new RunTestMark());
    // Erased below, so it must be absent from every expected list, including those without a class
    // filter.
    const AcDbObjectId erased = AppendEntity(block, new RunTestMark());
    {
        // The scope closes the entity again before the block is walked.
        AcDbObjectPointer<AcDbEntity> entity(erased, AcDb::kForWrite);
        ASSERT_EQ(Acad::eOk, entity->erase(true));
    }

    struct Case {
        const char* name;
        AcRxClass* entityClass;
        bool exclude;
        std::deque<AcDbObjectId> expected;
    };
    // The class must match exactly: RunTestMark does not take in its subclass, and excluding it
    // keeps the subclass. No entity is exactly an AcDbEntity, so asking for that class gives
    // nothing and excluding it removes nothing. Without a class the exclude flag has no effect.
    const Case cases[] = {
        {"every entity", nullptr, false, {mark1, sub1, mark2}},
        {"every entity, exclude without class", nullptr, true, {mark1, sub1, mark2}},
        {"exactly the class", RunTestMark::desc(), false, {mark1, mark2}},
        {"exactly the subclass", RunTestSubMark::desc(), false, {sub1}},
        {"all but the class keeps its subclass", RunTestMark::desc(), true, {sub1}},
        {"all but a base class keeps everything", AcDbEntity::desc(), true, {mark1, sub1, mark2}},
        {"a base class alone matches nothing", AcDbEntity::desc(), false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The list starts with a null id, which must still be in front afterwards: found ids are
        // appended and earlier content is kept.
        std::deque<AcDbObjectId> ids = {AcDbObjectId::kNull};
        EXPECT_EQ(RESULT_DONE, CollectTemporaryBlockIds(test.entityClass, ids, test.exclude));
        std::deque<AcDbObjectId> expected = test.expected;
        expected.push_front(AcDbObjectId::kNull);
        EXPECT_EQ(expected, ids);
    }
}

TEST_F(TemporaryBlockTest, EmptinessCountsOnlyEntitiesThatAreNotErased)
{
    const AcDbObjectId block = CreateBlock();
    EXPECT_TRUE(IsTemporaryBlockEmpty());
    const AcDbObjectId entity = AppendEntity(block, new RunTestMark());
    EXPECT_FALSE(IsTemporaryBlockEmpty());
    EraseObject(entity);
    EXPECT_TRUE(IsErasedObject(entity));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

// Two marks stand before the first sub-mark and another sub-mark follows, so the search must pass
// over other classes and stop at the first match. A base class finds nothing.
TEST_F(TemporaryBlockTest, FindsTheFirstEntityOfExactlyTheClassBehindOthers)
{
    const AcDbObjectId block = CreateBlock();
    AppendEntity(block, new RunTestMark());
    AppendEntity(block, new RunTestMark());
    const AcDbObjectId sub = AppendEntity(block, new RunTestSubMark());
    AppendEntity(block, new RunTestSubMark());
    EXPECT_EQ(sub, FindTemporaryBlockEntity(RunTestSubMark::desc()));
    EXPECT_TRUE(FindTemporaryBlockEntity(AcDbEntity::desc()).isNull());
}

TEST_F(TemporaryBlockTest, EraseObjectReportsInvalidIdsAndLeavesErasedObjectsAlone)
{
    const AcDbObjectId entity = AppendToModelSpace(new RunTestMark());
    EraseObject(entity);
    EXPECT_TRUE(IsErasedObject(entity));
    // Erasing a second time is silent. This is checked before the null id is tried, because the
    // command line text keeps growing and would hold the message from then on.
    EraseObject(entity);
    EXPECT_EQ(std::string::npos, CommandLineText().find("ID IS NOT VALID"));

    EraseObject(AcDbObjectId::kNull);
    EXPECT_NE(std::string::npos, CommandLineText().find("ID IS NOT VALID"));
    EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(L"Invalid ObjectId: "));
}

}  // namespace
