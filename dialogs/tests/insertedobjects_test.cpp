// Inserted objects per area: registration, erasure on request with one report for all
// failures, grouping per area at the end, and single appends.
#include "dialogs/insertedobjects.h"
#include "dialogs/tests/resultstest.h"

#include "platform/database/tests/dxftestutil.h"

#include "database/dbdict.h"
#include "database/dbline.h"
#include "database/dbpolyline.h"
#include "database/dbtext.h"
#include "windows/debugout.h"

#include <algorithm>

namespace {

// Counts its own destructions, so a test can tell whether an entity was deleted or handed over to
// the drawing.
class CountedLine : public AcDbLine {
public:
    CountedLine() : AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)) {}
    ~CountedLine() override { ++s_Deleted; }
    static int s_Deleted;
};
int CountedLine::s_Deleted = 0;

class InsertedObjectsTest : public ResultsDrawingTest {
protected:
    // The conditions on i give the unit square (0,0), (1,0), (1,1), (0,1). Closing the polyline
    // adds the last side without a fifth vertex.
    AcDbObjectId Boundary()
    {
        auto* outline = new AcDbPolyline(4);
        for (unsigned i = 0; i < 4; ++i)
            outline->addVertexAt(i, AcGePoint2d(i == 1 || i == 2 ? 1.0 : 0.0, i >= 2 ? 1.0 : 0.0));
        outline->setClosed(true);
        return addToModelSpace(outline);
    }
    // Erases an object as the user would, outside the dialog.
    void EraseByHand(const AcDbObjectId& id)
    {
        // The pointer closes the object when the helper returns. Were it still open for writing,
        // the code under test could not open it afterwards.
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForWrite);
        ASSERT_EQ(Acad::eOk, entity.openStatus());
        ASSERT_EQ(Acad::eOk, entity->erase());
    }
    // This and Live are not opposites: for a list with both erased and live objects each returns
    // false, so a test has to ask for the state it expects.
    bool Erased(std::initializer_list<AcDbObjectId> ids)
    {
        return std::all_of(ids.begin(), ids.end(),
                           [](const AcDbObjectId& id) { return id.isErased(); });
    }
    bool Live(std::initializer_list<AcDbObjectId> ids)
    {
        return std::none_of(ids.begin(), ids.end(),
                            [](const AcDbObjectId& id) { return id.isErased(); });
    }

    InsertedObjectsMap m_Inserted;
    // Tables are kept outside the map because they belong to no single area.
    std::deque<AcDbObjectId> m_Tables;
};

// The boundary is registered between the two labels, so the test also shows that mixed calls keep
// each list in the order of its own kind.
TEST_F(InsertedObjectsTest, RegisteringKeepsLabelsAndBoundariesApartInOrderAndIgnoresNullIds)
{
    const AcDbObjectId label1 = AppendLabel(L"1"), label2 = AppendLabel(L"2");
    const AcDbObjectId boundary = Boundary();
    RegisterInsertedObject(m_Inserted, 7, AcDbObjectId(), INSERTED_LABEL);
    EXPECT_TRUE(m_Inserted.empty()) << "a null id makes no entry";
    RegisterInsertedObject(m_Inserted, 7, label1, INSERTED_LABEL);
    RegisterInsertedObject(m_Inserted, 7, boundary, INSERTED_BOUNDARY);
    RegisterInsertedObject(m_Inserted, 7, label2, INSERTED_LABEL);
    ASSERT_EQ(1u, m_Inserted.size());
    EXPECT_EQ(std::deque<AcDbObjectId>({label1, label2}), m_Inserted[7].m_LabelIds);
    EXPECT_EQ(std::deque<AcDbObjectId>({boundary}), m_Inserted[7].m_BoundaryIds);
}

// The first removal is asked to spare boundaries and tables. Area 2 held only a label and loses
// its entry, while area 1 keeps its entry for the boundary. The second removal then takes
// everything that is left.
TEST_F(InsertedObjectsTest, RemovingLabelsKeepsBoundariesTablesAndTheEntriesThatHoldBoundaries)
{
    const AcDbObjectId label1 = AppendLabel(L"1"), label2 = AppendLabel(L"2");
    // The table is an ordinary text here, which is enough because it is handed over only as an id.
    const AcDbObjectId boundary = Boundary(), table = AppendLabel(L"table");
    RegisterInsertedObject(m_Inserted, 1, label1, INSERTED_LABEL);
    RegisterInsertedObject(m_Inserted, 1, boundary, INSERTED_BOUNDARY);
    RegisterInsertedObject(m_Inserted, 2, label2, INSERTED_LABEL);
    m_Tables.push_back(table);

    RemoveInsertedObjects(m_Inserted, m_Tables, false);
    EXPECT_TRUE(Erased({label1, label2}));
    EXPECT_TRUE(Live({boundary, table}));
    ASSERT_EQ(1u, m_Inserted.size());
    EXPECT_TRUE(m_Inserted[1].m_LabelIds.empty());
    // Indexing the map creates a missing entry, but such an entry would have no boundary. The
    // count of 1 therefore also proves that the surviving entry is that of area 1.
    EXPECT_EQ(1u, m_Inserted[1].m_BoundaryIds.size());
    EXPECT_EQ(1u, m_Tables.size());

    RemoveInsertedObjects(m_Inserted, m_Tables, true);
    EXPECT_TRUE(Erased({boundary, table}));
    EXPECT_TRUE(m_Inserted.empty());
    EXPECT_TRUE(m_Tables.empty());
    EXPECT_EQ(0, MessageBoxCount());
}

// Five areas get one label each, and the labels at indices 0, 2 and 4 are erased beforehand. The
// removal thus meets three failures with good objects between them, and must neither stop at the
// first nor show three boxes.
TEST_F(InsertedObjectsTest, ObjectsErasedByHandAreReportedInOneBoxForTheWholeRemoval)
{
    std::vector<AcDbObjectId> labels;
    for (int area = 1; area <= 5; ++area) {
        labels.push_back(AppendLabel(std::to_wstring(area)));
        RegisterInsertedObject(m_Inserted, area, labels.back(), INSERTED_LABEL);
    }
    for (int i : {0, 2, 4})
        EraseByHand(labels[i]);

    RemoveInsertedObjects(m_Inserted, m_Tables, true);
    EXPECT_TRUE(Erased({labels[1], labels[3]})) << "the others are erased all the same";
    EXPECT_TRUE(m_Inserted.empty());
    EXPECT_EQ(1, MessageBoxCount());
    const std::string shown = CommandLineText();
    EXPECT_NE(std::string::npos, shown.find("Error 702-26")) << shown;
    // The first and the last occurrence are at the same position only if the text was printed
    // exactly once.
    EXPECT_EQ(shown.find("Error 702-26"), shown.rfind("Error 702-26")) << shown;
}

// Area 1 registers its boundary before its label, so the member order expected below comes from
// the grouping and not from the order of registration.
TEST_F(InsertedObjectsTest, EachAreaWithMoreThanOneObjectBecomesOneAnonymousGroup)
{
    const AcDbObjectId label1 = AppendLabel(L"1"), boundary1 = Boundary();
    const AcDbObjectId label2 = AppendLabel(L"2");
    const AcDbObjectId boundary3a = Boundary(), boundary3b = Boundary();
    RegisterInsertedObject(m_Inserted, 1, boundary1, INSERTED_BOUNDARY);
    RegisterInsertedObject(m_Inserted, 1, label1, INSERTED_LABEL);
    RegisterInsertedObject(m_Inserted, 2, label2, INSERTED_LABEL);
    RegisterInsertedObject(m_Inserted, 3, boundary3a, INSERTED_BOUNDARY);
    RegisterInsertedObject(m_Inserted, 3, boundary3b, INSERTED_BOUNDARY);

    GroupInsertedObjects(m_Inserted);
    // Grouping empties the map, so a second call would find nothing to group again.
    EXPECT_TRUE(m_Inserted.empty());
    const std::vector<GroupRecord> groups = Groups();
    ASSERT_EQ(2u, groups.size()) << "an area with one object is not grouped";
    EXPECT_EQ(std::vector<AcDbObjectId>({label1, boundary1}), groups[0].members)
        << "labels first, then boundaries";
    EXPECT_EQ(std::vector<AcDbObjectId>({boundary3a, boundary3b}), groups[1].members);
    for (const GroupRecord& group : groups)
        EXPECT_EQ(L"*A", group.name.substr(0, 2))
            << std::string(group.name.begin(), group.name.end());

    // The saved drawing is checked as well as the open one. The kinds within a line do not follow
    // the member order: the group of area 1 holds its label first, yet LWPOLYLINE is printed
    // before TEXT.
    EXPECT_EQ("*A ['LWPOLYLINE', 'TEXT']\n*A ['LWPOLYLINE', 'LWPOLYLINE']\n",
              SavedGroups("results_groups"));
}

// The user's group occupies the dictionary key TmpGroupName before the grouping starts. The new
// group must neither replace it, rename it nor add members to it.
TEST_F(InsertedObjectsTest, AUsersGroupUnderTheTemporaryKeyKeepsItsNameAndMembers)
{
    const AcDbObjectId mine = AppendLabel(L"mine");
    {
        AcDbDictionary* dictionary = nullptr;
        ASSERT_EQ(Acad::eOk, db->getGroupDictionary(dictionary, AcDb::kForWrite));
        auto* group = new AcDbGroup();
        AcDbObjectId groupId;
        // The group enters the dictionary before it receives a member, and the dictionary owns it
        // from then on. It stays open until the close below.
        ASSERT_EQ(Acad::eOk, dictionary->setAt(L"TmpGroupName", group, groupId));
        ASSERT_EQ(Acad::eOk, group->append(mine));
        group->close();
        // Both the group and the dictionary must be closed before the grouping runs, because it
        // needs to open the dictionary itself.
        dictionary->close();
    }
    const AcDbObjectId label = AppendLabel(L"1"), boundary = Boundary();
    RegisterInsertedObject(m_Inserted, 1, label, INSERTED_LABEL);
    RegisterInsertedObject(m_Inserted, 1, boundary, INSERTED_BOUNDARY);
    GroupInsertedObjects(m_Inserted);

    const std::vector<GroupRecord> groups = Groups();
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(L"TmpGroupName", groups[0].name);
    EXPECT_EQ(std::vector<AcDbObjectId>({mine}), groups[0].members);
    EXPECT_EQ(L"*A", groups[1].name.substr(0, 2));
    EXPECT_EQ(std::vector<AcDbObjectId>({label, boundary}), groups[1].members);
}

// Two ids are registered but only one object is still live, which is too few for a group. Unlike a
// removal, the grouping passes over the erased object without a message box.
TEST_F(InsertedObjectsTest, AnAreaLeftWithOneObjectAfterTheUserErasedTheOtherIsNotGrouped)
{
    const AcDbObjectId label = AppendLabel(L"1"), boundary = Boundary();
    RegisterInsertedObject(m_Inserted, 1, label, INSERTED_LABEL);
    RegisterInsertedObject(m_Inserted, 1, boundary, INSERTED_BOUNDARY);
    EraseByHand(label);
    GroupInsertedObjects(m_Inserted);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(0, MessageBoxCount());
}

// The foreign id comes from a second database, which a group of this drawing cannot hold. It
// stands after a valid label, so the failure can come when the group already has a member. The
// second call shows that a failed attempt does not block the next one.
TEST_F(InsertedObjectsTest, AGroupThatCannotTakeEveryObjectIsNotMadeAtAll)
{
    AcDbDatabase other(true);
    AcDbObjectId foreign = dbtest::appendToModelSpace(other, new AcDbLine());
    EXPECT_FALSE(GroupObjects({AppendLabel(L"1"), foreign}));
    EXPECT_TRUE(Groups().empty()) << "no half-made group stays in the dictionary";
    EXPECT_TRUE(GroupObjects({AppendLabel(L"2"), AppendLabel(L"3")}));
    EXPECT_EQ(1u, Groups().size());
}

TEST_F(InsertedObjectsTest, AnEntityTheBlockRefusesIsReportedDeletedAndNotRegistered)
{
    // The counter is static and outlives a single test, so it is set back before counting.
    CountedLine::s_Deleted = 0;
    const AcDbObjectId id =
        AppendEntityToBlock(AcDbObjectId(), std::unique_ptr<AcDbEntity>(new CountedLine()));
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(1, CountedLine::s_Deleted);
    EXPECT_NE(std::string::npos, CommandLineText().find("Error 402-36"));

    const AcDbObjectId appended =
        AppendEntityToBlock(db->modelSpaceId(), std::unique_ptr<AcDbEntity>(new CountedLine()));
    EXPECT_FALSE(appended.isNull());
    // The count is still the 1 from the refused line: after a successful append the drawing owns
    // the entity and it must not be deleted.
    EXPECT_EQ(1, CountedLine::s_Deleted);
    // An entity still open for writing cannot be opened for reading, so this open would fail if
    // the append had forgotten to close it.
    AcDbObjectPointer<AcDbLine> line(appended, AcDb::kForRead);
    EXPECT_EQ(Acad::eOk, line.openStatus()) << "appended and closed";
}

}  // namespace
