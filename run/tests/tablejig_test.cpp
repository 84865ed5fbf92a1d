// The table jig: the table follows the cursor, a resting cursor redraws nothing, and where the
// user picks is where the table lands.
#include "run/tests/picktest.h"

#include "run/tablejig.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Passes sampler and update on to the real jig and records each status and each redraw, so a test
// can compare the whole course of a drag and not just its end.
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
    // Drags the table with the script lines, the cursor resting at first where it is put.
    AcEdJig::DragStatus Drag(AcDbTable& table, double cursorX, double cursorY,
                             std::vector<std::wstring> lines)
    {
        // The cursor is placed before the drag starts, because the first sample is taken there,
        // ahead of any scripted line.
        EXPECT_TRUE(MoveCursorTo(cursorX, cursorY));
        PlvInputStart(PlvInputMode::Script);
        for (const std::wstring& line : lines)
            PlvInputPush(line);
        PlvInputClose();
        // Each drag gets a new jig, so the recorded samples and the redraw count start empty. The
        // jig works on the caller's table, which must outlive the drag.
        m_Jig.reset(new CountingJig(&table));
        m_Jig->setDispPrompt(L"\nSpecify insertion point of the table:");
        return m_Jig->drag();
    }

    std::unique_ptr<CountingJig> m_Jig;
};

// One drag and its expected course. The samples are the statuses in the order in which sampler
// returned them. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct DragCase {
    const char* name;
    double cursorX, cursorY;
    std::vector<std::wstring> lines;
    AcEdJig::DragStatus status;
    AcGePoint3d position;
    std::vector<AcEdJig::DragStatus> samples;
};

// Lets GoogleTest print the case by its name instead of dumping its bytes.
void PrintTo(const DragCase& c, std::ostream* os)
{
    *os << c.name;
}

class TableDragTest : public TableJigTest, public testing::WithParamInterface<DragCase> {};

const AcEdJig::DragStatus kMoved = AcEdJig::kNormal;
const AcEdJig::DragStatus kRests = AcEdJig::kNoChange;

TEST_P(TableDragTest, MovesTheTableOnlyWhenTheCursorMoves)
{
    const DragCase& c = GetParam();
    CountedTable table;
    EXPECT_EQ(c.status, Drag(table, c.cursorX, c.cursorY, c.lines));
    EXPECT_EQ(c.position, table.position());
    EXPECT_EQ(c.samples, m_Jig->statuses);
    // The expected redraws follow from the samples: moved, rests, moved, moved gives 3.
    const int moves = static_cast<int>(std::count(c.samples.begin(), c.samples.end(), kMoved));
    EXPECT_EQ(moves, m_Jig->updates) << "the table is redrawn only when it moved";
    // The jig is destroyed while the table still lives, so a delete by the jig would show in the
    // counter.
    m_Jig.reset();
    EXPECT_EQ(0, CountedTable::s_Deleted) << "the jig never deletes its table";
}

// In the first case the table jumps from the origin to the cursor at 5,5, rests when the cursor is
// moved to the same point, then follows to 8,6 and to the pick at 20,10. In the second it already
// lies at 0,0, so both samples rest and nothing is redrawn. The typed point keeps its height of 7.
// After Esc the table still lies at 5,5, where the first sample put it, so the status and not the
// position tells whether a place was chosen.
INSTANTIATE_TEST_SUITE_P(
    Drags, TableDragTest,
    testing::Values(DragCase{"ARestingCursorChangesNothing",
                             5,
                             5,
                             {L"move drawing 5,5", L"move drawing 8,6", L"pick 20,10"},
                             AcEdJig::kNormal,
                             AcGePoint3d(20, 10, 0),
                             {kMoved, kRests, kMoved, kMoved}},
                    DragCase{"ATableUnderTheCursorStaysPut",
                             0,
                             0,
                             {L"pick 0,0"},
                             AcEdJig::kNormal,
                             AcGePoint3d(0, 0, 0),
                             {kRests, kRests}},
                    DragCase{"ATypedPointKeepsItsHeight",
                             5,
                             5,
                             {L"3,4,7"},
                             AcEdJig::kNormal,
                             AcGePoint3d(3, 4, 7),
                             {kMoved, kMoved}},
                    DragCase{"EscEndsTheDragWithoutAPlace",
                             5,
                             5,
                             {L"ESC"},
                             AcEdJig::kCancel,
                             AcGePoint3d(5, 5, 0),
                             {kMoved}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(TableJigTest, ASecondTablePickedWhereTheFirstLandedLandsThereToo)
{
    CountedTable first;
    // Asserted rather than expected, because the second drag proves something only if the first
    // one really ended at 12,7.
    ASSERT_EQ(AcEdJig::kNormal, Drag(first, 5, 5, {L"pick 12,7"}));
    ASSERT_EQ(AcGePoint3d(12, 7, 0), first.position());

    // The cursor has not moved since: the new table starts at the origin and must still come
    // to the point, although its first sample equals the last sample of the drag before.
    CountedTable second;
    EXPECT_EQ(AcEdJig::kNormal, Drag(second, 12, 7, {L"pick 12,7"}));
    EXPECT_EQ(AcGePoint3d(12, 7, 0), second.position());
}

}  // namespace
