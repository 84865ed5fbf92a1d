// A jig drags its entity with the cursor: the sampler hears every cursor point, the entity is
// drawn where each update puts it, and the drag ends with the picked or typed point, Esc,
// Enter or a keyword.
#include "editortest.h"

#include "database/dbline.h"

#include <ostream>

namespace {

// Drags a line by its start point, as the table jig drags a table by its insertion point:
// a sample equal to the previous one changes nothing.
class LineJig : public AcEdJig {
public:
    // The jig only borrows the line, so the line has to outlive the drag.
    explicit LineJig(AcDbLine* line) : m_line(line) {}
    DragStatus sampler() override
    {
        AcGePoint3d p;
        const DragStatus status = acquirePoint(p);
        ++samples;
        // Only kNormal is turned into kNoChange. Esc, Enter or a keyword given without moving the
        // cursor must keep its own status, or the drag would not learn that it has ended.
        if (p.isEqualTo(m_previous))
            return status == kNormal ? kNoChange : status;
        m_previous = p;
        return status;
    }
    Adesk::Boolean update() override
    {
        ++updates;
        // The offset to the end point is taken before the start point moves; computed afterwards
        // it would stretch the line instead of shifting it.
        const AcGeVector3d along = m_line->endPoint() - m_line->startPoint();
        m_line->setStartPoint(m_previous);
        m_line->setEndPoint(m_previous + along);
        return true;
    }
    AcDbEntity* entity() const override { return m_line; }

    int samples = 0, updates = 0;

private:
    AcDbLine* m_line;
    // Starts at the origin, so a first sample taken there counts as no change.
    AcGePoint3d m_previous;
};

void registerMoveVerb()
{
    // Text that is no point makes the verb return false before the cursor is touched. A typed z is
    // dropped, since the cursor moves in the plane z = 0.
    PlvRegisterScriptVerb(L"move", [](const std::wstring& args) {
        ads_point p;
        return PlvParsePoint(args, p) && PlvMoveCursorToDrawingPoint(AcGePoint3d(p[0], p[1], 0));
    });
}

struct DragCase {
    const char* name;
    std::vector<std::wstring> lines;
    // UserInputControls flags kept as an int, so that a case can give a plain 0; the test casts
    // them back.
    int controls;
    AcEdJig::DragStatus status;
    AcGePoint3d start;  // where the line starts after the drag
    // Expected calls of update(), which shows whether repeated samples were really skipped.
    int updates;
};

// The case's name, where ctest lists it.
void PrintTo(const DragCase& c, std::ostream* out)
{
    *out << c.name;
}

}  // namespace

class DragTest : public EditorTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, EndsAsTheUserAnswers)
{
    const DragCase& c = GetParam();
    // Centred on the origin and 72 units high, the view reaches from -36 to 36 in y, so the points
    // in the cases lie inside the window.
    ASSERT_TRUE(PlvSetSysVarFromText(L"VIEWCTR", L"0,0,0"));
    ASSERT_TRUE(PlvSetSysVarFromText(L"VIEWSIZE", L"72"));
    registerMoveVerb();
    // The whole script is queued and closed before drag() starts, because drag() reads it on this
    // same thread and nobody could add lines later.
    PlvInputStart(PlvInputMode::Script);
    for (const std::wstring& line : c.lines)
        PlvInputPush(line);
    PlvInputClose();
    // The cursor rests where the first sample finds it, so that sample changes nothing.
    PlvPointGivenAtPrompt(AcGePoint3d(0.0, 0.0, 0.0), true);
    auto line = std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    LineJig jig(line.get());
    // The prompt is a format string: "table" replaces %s, and the check on the command line at the
    // end looks for the finished text.
    jig.setDispPrompt(L"\nSpecify insertion point of the %s:", L"table");
    jig.setKeywordList(L"Base");
    jig.setUserInputControls(static_cast<AcEdJig::UserInputControls>(c.controls));
    EXPECT_EQ(jig.drag(), c.status);
    PlvUnregisterScriptVerb(L"move");
    EXPECT_EQ(line->startPoint(), c.start);
    EXPECT_EQ(jig.updates, c.updates);
    EXPECT_EQ(PlvTransientCount(), 0u) << "the dragged line is no longer drawn";
    EXPECT_NE(commandLine().find(L"Specify insertion point of the table:"), std::wstring::npos);
}

// In PickedPoint the second "move 3,1" repeats the previous sample, so 3,1, then 4,2, then 6,2
// make three updates. In PickWhereTheCursorRests the sampler answers the pick with kNoChange, yet
// the drag still ends with kNormal after one update. Escape leaves the line at 4,2, where the last
// move put it; drag() does not put it back. The empty line ends the drag only when
// kNullResponseAccepted is set; otherwise the prompt goes on to "1,1". "B" is enough for Base, the
// first keyword, hence kKW1.
INSTANTIATE_TEST_SUITE_P(
    Editor, DragTest,
    ::testing::Values(
        DragCase{"PickedPoint",
                 {L"move 3,1", L"move 3,1", L"move 4,2", L"pick 6,2"},
                 0,
                 AcEdJig::kNormal,
                 {6, 2, 0},
                 3},
        DragCase{"PickWhereTheCursorRests",
                 {L"move 4,2", L"pick 4,2"},
                 0,
                 AcEdJig::kNormal,
                 {4, 2, 0},
                 1},
        DragCase{"TypedZKeptIn3d",
                 {L"6,2,5"},
                 AcEdJig::kAccept3dCoordinates,
                 AcEdJig::kNormal,
                 {6, 2, 5},
                 1},
        DragCase{"TypedZDroppedIn2d", {L"6,2,5"}, 0, AcEdJig::kNormal, {6, 2, 0}, 1},
        DragCase{"Escape", {L"move 4,2", L"ESC"}, 0, AcEdJig::kCancel, {4, 2, 0}, 1},
        DragCase{"EnterWhereNullIsAccepted",
                 {L""},
                 AcEdJig::kNullResponseAccepted,
                 AcEdJig::kNull,
                 {0, 0, 0},
                 0},
        DragCase{"EnterOtherwiseAsksAgain", {L"", L"1,1"}, 0, AcEdJig::kNormal, {1, 1, 0}, 1},
        DragCase{"Keyword", {L"B"}, 0, AcEdJig::kKW1, {0, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, DraggedEntityIsDrawnAndAppendedWhereItWasPlaced)
{
    ASSERT_TRUE(PlvSetSysVarFromText(L"VIEWCTR", L"0,0,0"));
    registerMoveVerb();
    // Held by a raw pointer because append() hands the line over to the drawing, which owns it
    // from then on.
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    LineJig jig(line);
    size_t shownWhileDragging = 0;
    AcGePoint3d drawnStart;
    // This verb runs between the move and the pick, while the drag is still drawing the line, and
    // saves what it finds for the checks after the drag.
    PlvRegisterScriptVerb(L"look", [&](const std::wstring&) {
        const std::vector<PlvTransientRecord> records = PlvTransientRecords();
        shownWhileDragging = records.size();
        if (!records.empty())
            drawnStart = AcDbLine::cast(records[0].drawn.get())->startPoint();
        return true;
    });
    feed({L"move 5,5", L"look", L"pick 7,7"});
    ASSERT_EQ(jig.drag(), AcEdJig::kNormal);
    // The handler writes to locals of this test, so it must not stay registered after they are
    // gone.
    PlvUnregisterScriptVerb(L"look");
    PlvUnregisterScriptVerb(L"move");
    EXPECT_EQ(shownWhileDragging, 1u);
    // The drawn copy was at 5,5 when looked at, although the line itself has since moved on to
    // 7,7.
    EXPECT_EQ(drawnStart, AcGePoint3d(5, 5, 0));

    const AcDbObjectId id = jig.append();
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(jig.append(), AcDbObjectId()) << "an entity joins the drawing once";
    AcDbLine* placed = nullptr;
    ASSERT_EQ(acdbOpenObject(placed, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(placed->startPoint(), AcGePoint3d(7, 7, 0));
    EXPECT_EQ(placed->ownerId(), db->modelSpaceId());
    placed->close();
}
