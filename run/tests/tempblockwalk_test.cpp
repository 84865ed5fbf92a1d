// The walks of the temporary block pass over what earlier walks found erased at its front;
// these tests hold them to every live entity wherever it stands.
#include "run/tests/rundrawing.h"

#include "run/tempblock.h"
#include "shell/mrvexception.h"

#include <deque>
#include <vector>

namespace {

// A new temporary block for the run, its id.
AcDbObjectId CreateBlock()
{
    CreateTemporaryBlock(L"Mrv_Tmp_Btr_1");
    return g_TemporaryBlockId;
}

class TemporaryBlockWalkTest : public RunDrawingTest {
protected:
    std::vector<AcDbObjectId> Append(AcDbObjectId block, int count)
    {
        std::vector<AcDbObjectId> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(AppendEntity(block, i % 2 ? new RunTestSubMark() : new RunTestMark()));
        return ids;
    }

    static std::deque<AcDbObjectId> Live()
    {
        std::deque<AcDbObjectId> ids;
        EXPECT_EQ(RESULT_DONE, CollectTemporaryBlockIds(nullptr, ids, false));
        return ids;
    }
};

TEST_F(TemporaryBlockWalkTest, EntitiesBehindErasedOnesAndAppendedLaterAreAllSeen)
{
    const AcDbObjectId block = CreateBlock();
    std::vector<AcDbObjectId> ids = Append(block, 5);  // marks at 0, 2, 4; sub-marks at 1, 3
    EraseObject(ids[0]);
    EraseObject(ids[1]);
    EraseObject(ids[3]);
    EXPECT_EQ((std::deque<AcDbObjectId>{ids[2], ids[4]}), Live());
    EXPECT_TRUE(FindTemporaryBlockEntity(RunTestSubMark::desc()).isNull());

    // The front is now known to be erased; what follows and what comes later still counts.
    EraseObject(ids[2]);
    const std::vector<AcDbObjectId> later = Append(block, 2);
    EXPECT_EQ((std::deque<AcDbObjectId>{ids[4], later[0], later[1]}), Live());
    EXPECT_EQ(later[1], FindTemporaryBlockEntity(RunTestSubMark::desc()));
    EXPECT_FALSE(IsTemporaryBlockEmpty());

    EXPECT_EQ(3u, EraseTemporaryBlock(false));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
    EXPECT_TRUE(Live().empty());
    const std::vector<AcDbObjectId> refilled = Append(block, 1);
    EXPECT_FALSE(IsTemporaryBlockEmpty());
    EXPECT_EQ(std::deque<AcDbObjectId>(refilled.begin(), refilled.end()), Live());
    EXPECT_EQ(1u, EraseTemporaryBlock(true));
}

TEST_F(TemporaryBlockWalkTest, AnotherBlockIsWalkedFromItsFirstEntity)
{
    // A long erased front of one block must not hide the entities of the next one, be it a
    // new run's block or a block with fewer entries named while the first one still stands.
    const AcDbObjectId first = CreateBlock();
    Append(first, 6);
    EXPECT_EQ(6u, EraseTemporaryBlock(false));
    EXPECT_TRUE(IsTemporaryBlockEmpty());

    const AcDbObjectId other = AddBlock(L"Scratch");
    const std::vector<AcDbObjectId> held = Append(other, 2);
    g_TemporaryBlockId = other;
    EXPECT_EQ(std::deque<AcDbObjectId>(held.begin(), held.end()), Live());
    EXPECT_EQ(held[1], FindTemporaryBlockEntity(RunTestSubMark::desc()));

    g_TemporaryBlockId = first;
    EXPECT_EQ(0u, EraseTemporaryBlock(true));
    const AcDbObjectId next = CreateBlock();
    ASSERT_NE(first, next);
    const std::vector<AcDbObjectId> fresh = Append(next, 3);
    EXPECT_EQ(std::deque<AcDbObjectId>(fresh.begin(), fresh.end()), Live());
    EXPECT_EQ(3u, EraseTemporaryBlock(true));
    EXPECT_EQ(2u, CountLiveEntities(other));
}

}  // namespace
