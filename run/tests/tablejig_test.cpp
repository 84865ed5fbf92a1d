// The table jig: the table follows the cursor, a resting cursor redraws nothing, and where the
// user picks is where the table lands.
#include "run/tests/picktest.h"

#include "run/tablejig.h"

#include <memory>
#include <vector>

namespace {

class CountingJig : public CMrvTableJig {
public:
    explicit CountingJig(AcDbTable* table) : CMrvTableJig(table) {}
    DragStatus sampler() override
    {
        const DragStatus status = CMrvTableJig::sampler();
        statuses.push_back(status);
        return status;
    }
    Adesk::Boolean update() override
    {
        ++updates;
        return CMrvTableJig::update();
    }
    std::vector<DragStatus> statuses;
    int updates = 0;
};

class TableJigTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        DrawAndFindAreas({{0, 0, 40, 20}});
    }
    // Drags a new table with the script lines; the table stays the test's.
    AcEdJig::DragStatus Drag(AcDbTable& table, std::initializer_list<std::wstring> lines,
                             std::unique_ptr<CountingJig>& jig)
    {
        Feed(lines);
        jig.reset(new CountingJig(&table));
        jig->setDispPrompt(L"\nSpecify insertion point of the table:");
        return jig->drag();
    }
};

TEST_F(TableJigTest, TheTableFollowsTheCursorAndARestingCursorChangesNothing)
{
    ASSERT_TRUE(MoveCursorTo(5, 5));
    OnStep([this] { MoveCursorTo(5, 5); });
    OnStep([this] { MoveCursorTo(8, 6); });
    CountedTable table;
    std::unique_ptr<CountingJig> jig;
    EXPECT_EQ(AcEdJig::kNormal, Drag(table, {L"step 0", L"step 1", L"pick 20,10"}, jig));
    const std::vector<AcEdJig::DragStatus> expected = {AcEdJig::kNormal, AcEdJig::kNoChange,
                                                       AcEdJig::kNormal, AcEdJig::kNormal};
    EXPECT_EQ(expected, jig->statuses);
    EXPECT_EQ(3, jig->updates);
    EXPECT_EQ(AcGePoint3d(20, 10, 0), table.position());
    jig.reset();
    EXPECT_EQ(0, CountedTable::s_Deleted) << "the jig never deletes its table";
}

TEST_F(TableJigTest, ASecondTablePickedWhereTheFirstLandedLandsThereToo)
{
    ASSERT_TRUE(MoveCursorTo(5, 5));
    CountedTable first;
    std::unique_ptr<CountingJig> jig;
    ASSERT_EQ(AcEdJig::kNormal, Drag(first, {L"pick 12,7"}, jig));
    ASSERT_EQ(AcGePoint3d(12, 7, 0), first.position());

    // The cursor has not moved since: the new table starts at the origin and must still come
    // to the point, although the first sample equals the last sample of the drag before.
    CountedTable second;
    EXPECT_EQ(AcEdJig::kNormal, Drag(second, {L"pick 12,7"}, jig));
    EXPECT_EQ(AcGePoint3d(12, 7, 0), second.position());
}

TEST_F(TableJigTest, ATableAlreadyUnderTheCursorIsNotRedrawn)
{
    ASSERT_TRUE(MoveCursorTo(0, 0));
    CountedTable table;
    std::unique_ptr<CountingJig> jig;
    EXPECT_EQ(AcEdJig::kNormal, Drag(table, {L"pick 0,0"}, jig));
    EXPECT_EQ(0, jig->updates);
    EXPECT_EQ(AcGePoint3d(0, 0, 0), table.position());
}

TEST_F(TableJigTest, ATypedPointKeepsItsHeight)
{
    ASSERT_TRUE(MoveCursorTo(5, 5));
    CountedTable table;
    std::unique_ptr<CountingJig> jig;
    EXPECT_EQ(AcEdJig::kNormal, Drag(table, {L"3,4,7"}, jig));
    EXPECT_EQ(AcGePoint3d(3, 4, 7), table.position());
}

TEST_F(TableJigTest, EscEndsTheDragWithoutAPlace)
{
    ASSERT_TRUE(MoveCursorTo(5, 5));
    CountedTable table;
    std::unique_ptr<CountingJig> jig;
    EXPECT_EQ(AcEdJig::kCancel, Drag(table, {L"ESC"}, jig));
}

}  // namespace
