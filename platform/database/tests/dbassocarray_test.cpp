/*
 * Tests associative arrays from making them to reading them back from DXF. The fixture makes one
 * rectangular array in a fresh drawing and keeps the ids of its source line, its block reference
 * and its action body; each test opens these by id and closes them again before the next step
 * needs them. Items are checked through the body, while positions are checked by exploding
 * references down to lines and comparing start points. The file tests write to a string and read
 * that into a second database, where the array has to be found anew because ids do not carry over.
 */
#include "dxftestutil.h"

#include "database/dbassocarray.h"
#include "database/dbblockref.h"
#include "database/dbdatabase.h"
#include "database/dbline.h"
#include "database/dbsymtb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The angle between neighbouring items of the polar array; four items a quarter turn apart fill
// the circle.
const double kHalfPi = 1.5707963267948966;

// A drawing with a rectangular array (3 columns 10 apart, 2 rows 5 apart) of a line from (2,1)
// to (3,1), made about the base point (2,1).
class AssocArrayTest : public ::testing::Test {
protected:
    // The parameters are the column, row and level spacings followed by the three counts, so 3 x 2
    // x 1 gives six items. The line starts at the base point (2,1), which makes each item's start
    // point equal to the item's own offset from the reference's position. A failed ASSERT here
    // keeps the test body from running on ids that were not set.
    void SetUp() override
    {
        db = std::make_unique<AcDbDatabase>(true);
        line = append(db->modelSpaceId(), new AcDbLine(AcGePoint3d(2, 1, 0), AcGePoint3d(3, 1, 0)));
        AcDbObjectIdArray sources;
        sources.append(line);
        ASSERT_EQ(Acad::eOk,
                  AcDbAssocArrayActionBody::createInstance(
                      sources, AcGePoint3d(2, 1, 0),
                      AcDbAssocArrayRectangularParameters(10, 5, 1, 3, 2, 1), array, body));
    }

    // Hands a newly made entity to a block and returns its id. After this the database owns the
    // entity, so callers keep no pointer and delete nothing; entity and block are both closed so
    // that they can be opened again.
    AcDbObjectId append(AcDbObjectId blockId, AcDbEntity* entity)
    {
        AcDbBlockTableRecord* block = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(block, blockId, AcDb::kForWrite));
        AcDbObjectId id;
        EXPECT_EQ(Acad::eOk, block->appendAcDbEntity(id, entity));
        entity->close();
        block->close();
        return id;
    }

    // An id that cannot be opened as an entity counts as no array. The entity is closed before
    // returning, so a caller may go on to open it for writing.
    static bool isArray(AcDbObjectId id)
    {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
            return false;
        const bool result = AcDbAssocArrayActionBody::isAssociativeArray(entity);
        entity->close();
        return result;
    }

    // Erased entities are left out of the count, so deleting one item of the array must bring it
    // from six to five.
    static size_t liveEntities(AcDbObjectId blockId)
    {
        AcDbBlockTableRecord* block = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(block, blockId, AcDb::kForRead));
        size_t n = 0;
        for (const AcDbObjectId& id : block->entityIds())
            n += id.isErased() ? 0 : 1;
        block->close();
        return n;
    }

    // The start points of the lines that the references give, exploded to the end.
    static std::vector<AcGePoint3d> lineStarts(const std::vector<AcDbObjectId>& references)
    {
        // Exploding goes one level: each reference gives the contents of its block as new objects
        // in no drawing. They come as untyped pointers that the caller owns, hence the unique_ptr
        // around each one, which also frees pieces that are not lines. The starts keep the order
        // of the references.
        std::vector<AcGePoint3d> starts;
        for (const AcDbObjectId& id : references) {
            AcDbBlockReference* reference = nullptr;
            EXPECT_EQ(Acad::eOk, acdbOpenObject(reference, id, AcDb::kForRead));
            AcDbVoidPtrArray pieces;
            reference->explode(pieces);
            reference->close();
            for (void* p : pieces) {
                std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(p));
                if (auto* l = AcDbLine::cast(piece.get()))
                    starts.push_back(l->startPoint());
            }
        }
        return starts;
    }

    std::unique_ptr<AcDbDatabase> db;
    // The source line, the block reference that shows the array and the action body that drives
    // it. The source is erased once SetUp has run.
    AcDbObjectId line, array, body;
};

// Making the array takes the source out of model space, and a reference counts as an array by the
// block it shows.
TEST_F(AssocArrayTest, TheSourceMovesIntoTheArrayWhoseBlockHoldsOneReferencePerItem)
{
    EXPECT_TRUE(line.isErased());
    EXPECT_TRUE(isArray(array));
    AcDbAssocArrayActionBody* opened = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, body, AcDb::kForRead));
    const std::vector<AcDbAssocArrayItem> items = opened->getItems();
    const AcDbObjectId arrayBlock = opened->arrayBlockId();
    opened->close();
    ASSERT_EQ(6u, items.size());
    AcGeMatrix3d last;
    // Items run along the columns first and then the rows, so the last is column 2 of row 1: 2 x
    // 10 across and 1 x 5 up, a shift of (20, 5).
    items.back().getTransform(last);
    EXPECT_TRUE(last.isEqualTo(AcGeMatrix3d::translation(AcGeVector3d(20, 5, 0))));
    EXPECT_EQ(6u, liveEntities(arrayBlock));

    // A plain reference and a line are not arrays; a copy of the array's reference is one.
    AcDbObjectId plain =
        append(db->modelSpaceId(), new AcDbBlockReference(AcGePoint3d(), arrayBlock));
    EXPECT_TRUE(isArray(plain)) << "every reference to an array's block shows that array";
    EXPECT_FALSE(
        isArray(append(db->modelSpaceId(), new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0)))));
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(Acad::eOk, db->getBlockTable(table, AcDb::kForWrite));
    auto* other = new AcDbBlockTableRecord;
    other->setName(L"Other");
    AcDbObjectId otherId;
    ASSERT_EQ(Acad::eOk, table->add(otherId, other));
    other->close();
    table->close();
    EXPECT_FALSE(
        isArray(append(db->modelSpaceId(), new AcDbBlockReference(AcGePoint3d(), otherId))));
    // Clones the array's reference into the block "Other". The clone's id is known to the mapping
    // alone: compute looks the pair up by its key, the array's id, and fills in the value.
    AcDbObjectIdArray ids;
    ids.append(array);
    AcDbIdMapping mapping;
    ASSERT_EQ(Acad::eOk, db->deepCloneObjects(ids, otherId, mapping, false));
    AcDbIdPair pair(array, AcDbObjectId(), false);
    ASSERT_TRUE(mapping.compute(pair));
    EXPECT_TRUE(isArray(pair.value()));
}

// Removing an item leaves a gap without closing up the others, and exploding uses the reference's
// present position, not the place where the array was made.
TEST_F(AssocArrayTest, ExplodingPlacesTheItemsThatAreLeftWhereTheReferenceShowsThem)
{
    AcDbAssocArrayActionBody* opened = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, body, AcDb::kForWrite));
    // Column 1 of row 0, the middle item of the lower row. By default getItems leaves deleted
    // items out; with false it still gives all six.
    EXPECT_EQ(Acad::eOk, opened->deleteItem(AcDbItemLocator(1, 0, 0)));
    EXPECT_EQ(5u, opened->getItems().size());
    EXPECT_EQ(6u, opened->getItems(false).size());
    EXPECT_EQ(5u, liveEntities(opened->arrayBlockId()));
    opened->close();

    AcDbBlockReference* reference = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(reference, array, AcDb::kForWrite));
    reference->setPosition(AcGePoint3d(100, 0, 0));
    AcDbObjectIdArray items;
    ASSERT_EQ(Acad::eOk, AcDbAssocArrayActionBody::explode(reference, items));
    reference->close();
    ASSERT_EQ(5, items.length());
    // Five items are left, in the order (100,0), (120,0), (100,5), (110,5), (120,5). The second
    // start at x = 120 shows the gap where 110 was, and the last is the position plus (20, 5).
    const std::vector<AcGePoint3d> starts =
        lineStarts(std::vector<AcDbObjectId>(items.begin(), items.end()));
    ASSERT_EQ(5u, starts.size());
    EXPECT_TRUE(starts[0].isEqualTo(AcGePoint3d(100, 0, 0)));
    EXPECT_TRUE(starts[1].isEqualTo(AcGePoint3d(120, 0, 0)));
    EXPECT_TRUE(starts[4].isEqualTo(AcGePoint3d(120, 5, 0)));
    EXPECT_TRUE(isArray(array)) << "exploding leaves the array to its caller";

    // This line was put in no drawing, so it still belongs to the test and is deleted by hand.
    AcDbLine* notArray = new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0));
    AcDbObjectIdArray none;
    EXPECT_EQ(Acad::eInvalidInput, AcDbAssocArrayActionBody::explode(notArray, none));
    delete notArray;
}

// Two round trips: the array with one deleted item, and the same text with its body changed to an
// unknown form.
TEST_F(AssocArrayTest, ArraysComeBackFromTheDrawingFileAndBodiesOfOtherWritersStayAsRead)
{
    AcDbAssocArrayActionBody* opened = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, body, AcDb::kForWrite));
    opened->deleteItem(AcDbItemLocator(2, 1, 0));
    opened->close();
    std::string text;
    ASSERT_EQ(Acad::eOk, db->writeDxfString(text));
    const std::string path = dbtest::scratchDir("assoc_array") + "/array.dxf";
    ASSERT_EQ(Acad::eOk, db->dxfOut(dbtest::widen(path).c_str()));
    EXPECT_EQ("", dbtest::auditWithEzdxf(path));

    AcDbDatabase back(false);
    ASSERT_EQ(Acad::eOk, back.readDxfString(text)) << back.lastDxfError();
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(space, back.modelSpaceId(), AcDb::kForRead));
    // The array is searched for by what it is, since its id in the first drawing means nothing in
    // this one. Exactly one model-space entity may qualify.
    std::vector<AcDbObjectId> arrays;
    for (const AcDbObjectId& id : space->entityIds())
        if (isArray(id))
            arrays.push_back(id);
    space->close();
    ASSERT_EQ(1u, arrays.size());
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(entity, arrays[0], AcDb::kForRead));
    const AcDbObjectId readBody = AcDbAssocArrayActionBody::getControllingActionBody(entity);
    entity->close();
    ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, readBody, AcDb::kForRead));
    EXPECT_EQ(5u, opened->getItems().size());
    // The parameters are reached through the open body, so they are read before it is closed. The
    // cast proves that the kind of array came back, and the counts and spacings that its values
    // did.
    const auto* rectangular =
        dynamic_cast<const AcDbAssocArrayRectangularParameters*>(opened->parameters());
    ASSERT_NE(nullptr, rectangular);
    EXPECT_EQ(3, rectangular->columnCount());
    EXPECT_DOUBLE_EQ(5.0, rectangular->rowSpacing());
    opened->close();

    // A body in a form this drawing does not know drives nothing and is written back as read.
    const std::string marker = "AcDbAssocArrayActionBody\n 90\n1\n";
    const size_t at = text.find(marker);
    ASSERT_NE(std::string::npos, at);
    std::string foreign = text;
    // Swaps the number behind the body's subclass marker from 1 to 7 and leaves the rest of the
    // text alone, so that whatever changes in behaviour comes from that number.
    foreign.replace(at, marker.size(), "AcDbAssocArrayActionBody\n 90\n7\n");
    AcDbDatabase other(false);
    ASSERT_EQ(Acad::eOk, other.readDxfString(foreign)) << other.lastDxfError();
    ASSERT_EQ(Acad::eOk, acdbOpenObject(space, other.modelSpaceId(), AcDb::kForRead));
    for (const AcDbObjectId& id : space->entityIds())
        EXPECT_FALSE(isArray(id));
    space->close();
    std::string again;
    ASSERT_EQ(Acad::eOk, other.writeDxfString(again));
    // Takes the stretch from the first upper-case record name up to the next group 0, which begins
    // another record, and asks for the same characters in the text written again. The stretch
    // comes from the changed text, so the 7 has to be kept as well.
    const size_t start = foreign.find("ACDBASSOCARRAYACTIONBODY");
    const size_t end = foreign.find("\n  0\n", start);
    EXPECT_NE(std::string::npos, again.find(foreign.substr(start, end - start)));
}

// The spoke starts 10 to the right of the centre (5,5). Quarter turns take that start to (15,5),
// (5,15), (-5,5) and (5,-5), and the drawing in memory and the one read back must both give these
// in this order.
TEST_F(AssocArrayTest, APolarArrayTurnsItsItemsAboutItsCentreAndComesBackFromTheFile)
{
    const AcDbObjectId spoke =
        append(db->modelSpaceId(), new AcDbLine(AcGePoint3d(15, 5, 0), AcGePoint3d(17, 5, 0)));
    AcDbObjectIdArray sources;
    sources.append(spoke);
    AcDbObjectId polar, polarBody;
    ASSERT_EQ(Acad::eOk, AcDbAssocArrayActionBody::createInstance(
                             sources, AcGePoint3d(5, 5, 0),
                             AcDbAssocArrayPolarParameters(kHalfPi, 4), polar, polarBody));
    EXPECT_EQ(Acad::eInvalidInput, AcDbAssocArrayActionBody::createInstance(
                                       sources, AcGePoint3d(),
                                       AcDbAssocArrayPolarParameters(kHalfPi, 0), polar, polarBody))
        << "an array without items is refused";

    std::string text;
    ASSERT_EQ(Acad::eOk, db->writeDxfString(text));
    AcDbDatabase back(false);
    ASSERT_EQ(Acad::eOk, back.readDxfString(text)) << back.lastDxfError();
    // Running the same checks over both drawings means a difference made by writing or reading
    // shows up as a failure of the second pass alone.
    for (AcDbDatabase* drawing : {db.get(), &back}) {
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(space, drawing->modelSpaceId(), AcDb::kForRead));
        const std::vector<AcDbObjectId> ids = space->entityIds();
        space->close();
        AcDbBlockReference* reference = nullptr;
        // The polar array was the last thing added to model space, so its reference is the last
        // id. That also asks the file to keep the drawing order.
        ASSERT_EQ(Acad::eOk, acdbOpenObject(reference, ids.back(), AcDb::kForRead));
        const AcDbObjectId bodyId = AcDbAssocArrayActionBody::getControllingActionBody(reference);
        AcDbAssocArrayActionBody* opened = nullptr;
        ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, bodyId, AcDb::kForRead));
        ASSERT_NE(nullptr,
                  dynamic_cast<const AcDbAssocArrayPolarParameters*>(opened->parameters()));
        opened->close();
        AcDbVoidPtrArray pieces;
        reference->explode(pieces);
        reference->close();
        ASSERT_EQ(4, pieces.length());
        std::vector<AcDbObjectId> none;
        std::vector<AcGePoint3d> starts;
        // Two levels have to be opened: the array's reference gives one reference per item, and
        // each of those gives its line. The pieces of both levels are owned here and freed by the
        // pointers in the loops.
        for (void* p : pieces) {
            std::unique_ptr<AcDbEntity> item(static_cast<AcDbEntity*>(p));
            AcDbVoidPtrArray lines;
            item->explode(lines);
            for (void* l : lines) {
                std::unique_ptr<AcDbEntity> line(static_cast<AcDbEntity*>(l));
                starts.push_back(AcDbLine::cast(line.get())->startPoint());
            }
        }
        ASSERT_EQ(4u, starts.size());
        EXPECT_TRUE(starts[0].isEqualTo(AcGePoint3d(15, 5, 0)));
        EXPECT_TRUE(starts[1].isEqualTo(AcGePoint3d(5, 15, 0)));
        EXPECT_TRUE(starts[2].isEqualTo(AcGePoint3d(-5, 5, 0)));
        EXPECT_TRUE(starts[3].isEqualTo(AcGePoint3d(5, -5, 0)));
    }
}

}  // namespace
