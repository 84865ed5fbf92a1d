// The object model: ids, the open/close protocol, erasure, tables and their iterators,
// entity properties, and deep cloning inside one database.
#include "database/acdb.h"
#include "database/dbarc.h"
#include "database/dbblockref.h"
#include "database/dbline.h"
#include "database/dbpolyline.h"
#include "geometry/geplane.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens model space for write just long enough to append the entity, then closes both the entity,
// which appending leaves open for write, and the block. The returned id can therefore be opened in
// any mode by the caller. The database owns the entity from here on, so tests never delete it. The
// checks are EXPECT ones because gtest's ASSERT macros need a function returning void.
AcDbObjectId appendToModelSpace(AcDbDatabase& db, AcDbEntity* ent)
{
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, ent), Acad::eOk);
    ent->close();
    ms->close();
    return id;
}

// Adding a record leaves it open, so the record and then the table are closed before returning. A
// test can call this twice in a row or open the table for write straight afterwards, which a table
// left open would prevent.
AcDbObjectId addLayer(AcDbDatabase& db, const wchar_t* name)
{
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(db.getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord;
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    rec->close();
    table->close();
    return id;
}

}  // namespace

// Follows one line through each change of its open state. The order matters, since each expected
// status depends on who still holds the object at that point.
TEST(DbObject, OpenModesFollowTheReadersAndWriterRules)
{
    AcDbDatabase db;
    const AcDbObjectId id =
        appendToModelSpace(db, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));

    AcDbObject* r1 = nullptr;
    AcDbObject* r2 = nullptr;
    AcDbObject* w = nullptr;
    ASSERT_EQ(acdbOpenObject(r1, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(r2, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(acdbOpenObject(w, id, AcDb::kForWrite), Acad::eWasOpenForRead);
    EXPECT_NE(r1->upgradeOpen(), Acad::eOk);  // two readers
    r2->close();
    // With r2 closed, r1 is the only reader left, and that is what lets the same pointer turn into
    // the writer.
    ASSERT_EQ(r1->upgradeOpen(), Acad::eOk);
    EXPECT_TRUE(r1->isWriteEnabled());
    EXPECT_EQ(acdbOpenObject(r2, id, AcDb::kForRead), Acad::eWasOpenForWrite);
    ASSERT_EQ(r1->downgradeOpen(), Acad::eOk);
    EXPECT_FALSE(r1->isWriteEnabled());
    // Erasing needs write access, and r1 is back to reading. The refused call leaves the object
    // unerased, so the plain open for write below still succeeds.
    EXPECT_EQ(r1->erase(), Acad::eNotOpenForWrite);
    r1->close();

    // Erased objects open only on request.
    ASSERT_EQ(acdbOpenObject(w, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(w->erase(), Acad::eOk);
    w->close();
    EXPECT_TRUE(id.isErased());
    // Erasure marks the object but does not take the id out of use: isErased and isValid are both
    // true at once.
    EXPECT_TRUE(id.isValid());
    EXPECT_EQ(acdbOpenObject(r1, id, AcDb::kForRead), Acad::eWasErased);
    // The last argument asks for erased objects too. The same open without it has just failed with
    // eWasErased.
    ASSERT_EQ(acdbOpenObject(r1, id, AcDb::kForRead, true), Acad::eOk);
    r1->close();

    // The required class is checked.
    AcDbArc* arc = nullptr;
    // The line is still erased, so the flag is passed here as well. Otherwise the erasure, and not
    // the class, could be the reason for the refusal.
    EXPECT_EQ(acdbOpenObject(arc, id, AcDb::kForRead, true), Acad::eNotThatKindOfClass);
    EXPECT_EQ(acdbOpenObject(r1, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);
}

TEST(DbObject, ObjectPointerClosesWhenItGoesAndIdsKeepCreationOrder)
{
    AcDbDatabase db;
    const AcDbObjectId a = appendToModelSpace(db, new AcDbLine);
    const AcDbObjectId b = appendToModelSpace(db, new AcDbCircle);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    {
        // The inner scope matters: its end closes the line. If this pointer still held the line
        // for write, opening it again below would fail.
        AcDbObjectPointer<AcDbLine> line(a, AcDb::kForWrite);
        ASSERT_EQ(line.openStatus(), Acad::eOk);
        line->setEndPoint(AcGePoint3d(5, 0, 0));
    }
    AcDbObjectPointer<AcDbLine> again(a, AcDb::kForWrite);
    ASSERT_EQ(again.openStatus(), Acad::eOk);
    EXPECT_EQ(again->endPoint().x, 5.0);
    // The circle is a different object, so the write access still held on the line does not get in
    // the way. The class alone makes this open fail, and the pointer reports it through
    // openStatus.
    AcDbObjectPointer<AcDbLine> wrongClass(b, AcDb::kForRead);
    EXPECT_EQ(wrongClass.openStatus(), Acad::eNotThatKindOfClass);

    // Handles find their objects; exact-class tests tell derived classes apart.
    AcDbObjectId found;
    ASSERT_EQ(db.getAcDbObjectId(found, false, a.handle()), Acad::eOk);
    EXPECT_EQ(found, a);
    // The class is read from the id while the line is open for write, so this query needs no open
    // of its own.
    EXPECT_EQ(a.objectClass(), AcDbLine::desc());
    EXPECT_TRUE(AcDbLine::desc()->isDerivedFrom(AcDbCurve::desc()));
    EXPECT_EQ(acrxFindClass(L"AcDbPolyline"), AcDbPolyline::desc());
}

TEST(DbObject, TablesFindNamesWithoutCaseAndIteratorsSkipErasedRecords)
{
    AcDbDatabase db;
    const AcDbObjectId walls = addLayer(db, L"Walls");
    const AcDbObjectId doors = addLayer(db, L"Doors");
    AcDbLayerTable* table = nullptr;
    // Both addLayer calls have closed the table by now, so it is free to be opened for write
    // again.
    ASSERT_EQ(db.getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(table->getAt(L"WALLS", id), Acad::eOk);
    EXPECT_EQ(id, walls);
    EXPECT_TRUE(table->has(L"doors"));
    // Letter case is ignored in every script, whatever the process locale.
    for (auto [upper, lower] : {std::pair{L"ŁÓDŹ", L"łódź"},
                                {L"СТЕНЫ", L"стены"},
                                {L"ÉTAGE", L"étage"},
                                {L"ΟΡΟΦΟΣ", L"οροφος"}})
        EXPECT_TRUE(acdbNamesEqual(upper, lower)) << static_cast<int>(upper[0]);
    // One name being the beginning of the other is not enough; the lengths must agree too.
    EXPECT_FALSE(acdbNamesEqual(L"ab", L"abc"));
    auto* dup = new AcDbLayerTableRecord;
    dup->setName(L"wAlLs");
    // The name differs from "Walls" in case only, so it counts as the same key. A refused record
    // does not pass to the table, which is why the test deletes it itself.
    EXPECT_EQ(table->add(dup), Acad::eDuplicateKey);
    delete dup;
    auto* bad = new AcDbLayerTableRecord;
    // The name is checked when it is set, before any table is involved. The record was never
    // added, so it too is deleted here.
    EXPECT_EQ(bad->setName(L"a<b"), Acad::eInvalidInput);
    delete bad;
    table->close();

    {
        AcDbObjectPointer<AcDbLayerTableRecord> rec(doors, AcDb::kForWrite);
        ASSERT_EQ(rec->erase(), Acad::eOk);
    }
    ASSERT_EQ(db.getLayerTable(table, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableIterator* it = nullptr;
    // The caller owns the iterator and deletes it after the loop. Each record it opens must be
    // closed within its step.
    table->newIterator(it);
    std::vector<std::wstring> names;
    for (; !it->done(); it->step()) {
        AcDbLayerTableRecord* rec = nullptr;
        ASSERT_EQ(it->getRecord(rec), Acad::eOk);
        names.push_back(rec->name());
        rec->close();
    }
    delete it;
    table->close();
    // A new database already holds layer "0", so it comes first. "Doors" was erased and is passed
    // over, and "Walls" keeps the spelling it was added with despite the lookups in other cases.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"0", L"Walls"}));
}

TEST(DbObject, LayerStatesAndCurrentLayer)
{
    AcDbDatabase db;
    const AcDbObjectId id = addLayer(db, L"Plan");
    {
        AcDbObjectPointer<AcDbLayerTableRecord> rec(id, AcDb::kForWrite);
        rec->setIsLocked(true);
        rec->setIsOff(true);
        // Freezing returns a status because it can be refused, as the end of this test shows for
        // the current layer.
        ASSERT_EQ(rec->setIsFrozen(true), Acad::eOk);
        ASSERT_EQ(rec->setIsHidden(true), Acad::eOk);
        EXPECT_TRUE(rec->isLocked() && rec->isOff() && rec->isFrozen() && rec->isHidden());
    }
    // A frozen layer cannot become current; thawed it can, and then it cannot be frozen.
    EXPECT_NE(db.setClayer(id), Acad::eOk);
    {
        AcDbObjectPointer<AcDbLayerTableRecord> rec(id, AcDb::kForWrite);
        // The layer is thawed inside its own scope, so the record is closed again before setClayer
        // looks at the layer.
        rec->setIsFrozen(false);
    }
    ASSERT_EQ(db.setClayer(id), Acad::eOk);
    EXPECT_EQ(db.clayer(), id);
    AcDbObjectPointer<AcDbLayerTableRecord> rec(id, AcDb::kForWrite);
    EXPECT_NE(rec->setIsFrozen(true), Acad::eOk);

    // Entities take layers by name or id; a hidden layer needs the caller's consent.
    auto line = std::make_unique<AcDbLine>();
    // The line belongs to no database, so its layer names are looked up in the working one. That
    // is a pointer to a local here and is set back to null before db ends.
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    // The status is eInvalidInput and not eKeyNotFound: the layer is found regardless of case, but
    // refused because it is hidden.
    EXPECT_EQ(line->setLayer(L"plan"), Acad::eInvalidInput);
    EXPECT_EQ(line->setLayer(L"plan", true, true), Acad::eOk);
    EXPECT_EQ(line->layerId(), id);
    // The name comes back as the layer table spells it, not as the caller typed it.
    EXPECT_EQ(line->layerName(), L"Plan");
    EXPECT_EQ(line->setLayer(L"nowhere"), Acad::eKeyNotFound);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(DbObject, EntityPropertiesSurviveCloning)
{
    AcDbDatabase db;
    const AcDbObjectId layer = addLayer(db, L"Red");
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3));
    ASSERT_EQ(line.setLayer(layer), Acad::eOk);
    AcCmColor c;
    c.setRGB(10, 20, 30);
    line.setColor(c);
    line.setVisibility(AcDb::kInvisible);
    AcCmTransparency t;
    t.setAlphaPercent(0.75);
    line.setTransparency(t);
    std::unique_ptr<AcDbLine> copy(static_cast<AcDbLine*>(line.clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->isA(), AcDbLine::desc());
    EXPECT_EQ(copy->layerId(), layer);
    // The three parts sit in one number with red highest: 10 is 0x0A, 20 is 0x14 and 30 is 0x1E.
    EXPECT_EQ(copy->color().rgb(), 0x0A141Eu);
    EXPECT_EQ(copy->visibility(), AcDb::kInvisible);
    // Alpha is kept as a byte: 0.75 of 255 is 191.25, which is stored as 191.
    EXPECT_EQ(copy->transparency().alpha(), 191);
    EXPECT_EQ(copy->endPoint().z, 3.0);
    // A clone belongs to no database, even though it refers to a layer of one, so the unique_ptr
    // must delete it.
    EXPECT_FALSE(copy->isDatabaseResident());
    EXPECT_EQ(copy->setColorIndex(300), Acad::eInvalidInput);
}

TEST(DbObject, DeepCloneCopiesIntoAnotherBlockAndMapsIds)
{
    AcDbDatabase db;
    // A block with two lines and a reference to it in model space.
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db.getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* box = new AcDbBlockTableRecord;
    box->setName(L"BOX");
    AcDbObjectId boxId;
    ASSERT_EQ(bt->add(boxId, box), Acad::eOk);
    box->appendAcDbEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    box->appendAcDbEntity(new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0)));
    for (const AcDbObjectId& e : box->entityIds()) {
        AcDbObject* obj = nullptr;
        // Appended entities stay open for write until closed.
        EXPECT_EQ(acdbOpenObject(obj, e, AcDb::kForRead), Acad::eWasOpenForWrite);
        // The pointers to the new lines were not kept, so they are reached through their ids. They
        // must be closed like this because an ordinary open is refused while they are open for
        // write.
        e.stub()->object->close();
    }
    box->close();
    auto* tmp = new AcDbBlockTableRecord;
    tmp->setName(L"Mrv_Tmp_Btr_1");
    AcDbObjectId tmpId;
    ASSERT_EQ(bt->add(tmpId, tmp), Acad::eOk);
    tmp->close();
    bt->close();
    auto* ref = new AcDbBlockReference(AcGePoint3d(10, 0, 0), boxId);
    ref->setRotation(3.14159265358979323846 / 2);
    const AcDbObjectId refId = appendToModelSpace(db, ref);

    AcDbIdMapping map;
    AcDbObjectIdArray ids;
    ids.append(refId);
    ASSERT_EQ(db.deepCloneObjects(ids, tmpId, map), Acad::eOk);
    // The pair goes in with only its key, the source id. compute finds that key in the map and
    // fills in the clone's id and the cloned flag.
    AcDbIdPair pair(refId, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    ASSERT_TRUE(pair.isCloned());
    AcDbObjectPointer<AcDbBlockTableRecord> tmpRec(tmpId, AcDb::kForRead);
    ASSERT_EQ(tmpRec->entityIds().size(), 1u);
    EXPECT_EQ(tmpRec->entityIds()[0], pair.value());
    AcDbObjectPointer<AcDbBlockReference> cloned(pair.value(), AcDb::kForRead);
    ASSERT_EQ(cloned.openStatus(), Acad::eOk);
    // The clone has a new owner but still refers to the original BOX: only the reference was in
    // the list, and the definition is in the same database.
    EXPECT_EQ(cloned->blockTableRecord(), boxId);
    EXPECT_EQ(cloned->ownerId(), tmpId);

    // Explosion gives the block's lines moved by the reference.
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(cloned->explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    auto* first = static_cast<AcDbLine*>(pieces[0]);
    // The first line runs from (0,0) to (1,0). A quarter turn takes its end to (0,1), and the move
    // by 10 gives (10,0) to (10,1).
    EXPECT_NEAR(first->startPoint().x, 10.0, 1e-12);
    EXPECT_NEAR(first->endPoint().y, 1.0, 1e-12);
    for (void* p : pieces)
        delete static_cast<AcDbEntity*>(p);
}

TEST(DbObject, DefinitionTransformTakesTheBasePointToThePosition)
{
    AcDbDatabase db;
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db.getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* blk = new AcDbBlockTableRecord;
    blk->setName(L"B");
    blk->setOrigin(AcGePoint3d(5, 5, 0));
    AcDbObjectId blkId;
    ASSERT_EQ(bt->add(blkId, blk), Acad::eOk);
    blk->appendAcDbEntity(new AcDbLine(AcGePoint3d(5, 5, 0), AcGePoint3d(6, 5, 0)));
    blk->entityIds()[0].stub()->object->close();
    blk->close();
    bt->close();
    AcDbBlockReference ref(AcGePoint3d(100, 0, 0), blkId);
    ref.setScaleFactors(AcGeScale3d(2, 2, 2));
    AcGePoint3d base(5, 5, 0);
    // The base point is taken off first, so (5,5) becomes (0,0), the scale leaves it there and the
    // move brings it to (100,0).
    base.transformBy(ref.definitionTransform());
    EXPECT_TRUE(base.isEqualTo(AcGePoint3d(100, 0, 0)));
    // The block transform leaves the base point out, as the host platform's does: it takes
    // the block's own origin to the position.
    AcGePoint3d origin(0, 0, 0);
    origin.transformBy(ref.blockTransform());
    EXPECT_TRUE(origin.isEqualTo(AcGePoint3d(100, 0, 0)));
    // Mirrored along the normal (0,0,-1): the position is given in world coordinates.
    ref.setNormal(AcGeVector3d(0, 0, -1));
    AcGePoint3d end(6, 5, 0);
    // With this normal the reference's x axis points along world -x. The point less its base is
    // (1,0), scaled (2,0), flipped (-2,0), and from x = 100 that ends at 98.
    end.transformBy(ref.definitionTransform());
    EXPECT_TRUE(end.isEqualTo(AcGePoint3d(98, 0, 0))) << end.x << "," << end.y;
}

TEST(DbObject, BlockReferencesRefuseTransformsTheyCannotHold)
{
    // The null block id is enough here, because the test uses only the reference's own placement
    // and never the contents of a block.
    AcDbBlockReference ref(AcGePoint3d(1, 2, 0), AcDbObjectId());
    ref.setRotation(0.5);
    // A non-uniform scale along the rotated axes is a shear for the reference.
    EXPECT_EQ(ref.transformBy(AcGeMatrix3d::scaling(AcGeScale3d(3, 1, 1))),
              Acad::eCannotScaleNonUniformly);
    ASSERT_EQ(ref.transformBy(AcGeMatrix3d::rotation(0.25, AcGeVector3d::kZAxis)), Acad::eOk);
    // 0.5 plus 0.25: the refused scaling before it has left the rotation alone.
    EXPECT_NEAR(ref.rotation(), 0.75, 1e-12);
    ASSERT_EQ(ref.transformBy(AcGeMatrix3d::scaling(2.0)), Acad::eOk);
    EXPECT_NEAR(ref.scaleFactors().sx, 2.0, 1e-12);
    const AcGeMatrix3d mirror =
        AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis));
    ASSERT_EQ(ref.transformBy(mirror), Acad::eOk);
    AcGePoint3d p(1, 0, 0);
    p.transformBy(ref.blockTransform());
    // The block point turned by the final rotation and scaled, plus the moved position; mirrored.
    AcGePoint3d expected(1, 0, 0), position(1, 2, 0);
    // The point gets the full 0.75, but the position was never turned by the initial 0.5 and gets
    // only the later 0.25. Both are then doubled, and the mirror in the plane x = 0 changes the
    // sign of x.
    expected.transformBy(AcGeMatrix3d::rotation(0.75, AcGeVector3d::kZAxis));
    position.transformBy(AcGeMatrix3d::rotation(0.25, AcGeVector3d::kZAxis));
    expected = AcGePoint3d(-(2 * expected.x + 2 * position.x), 2 * expected.y + 2 * position.y, 0);
    EXPECT_TRUE(p.isEqualTo(expected, AcGeTol()))
        << p.x << "," << p.y << " vs " << expected.x << "," << expected.y;
}
