/*
 * Builds small drawings, in memory or through Python scripts that write DXF files, collects a
 * selection from them and compares the resulting curves with coordinates worked out by hand.
 * CollectionTest owns one run for the length of a test. Its Collect turns ids into a selection
 * set, lets CollectCurves fill the run's map and copies class, source and end points out of it.
 * The later fixtures add loading from files and building associative arrays on top of that path.
 * Collect reads the whole map, so a test that collects again after a successful collection first
 * empties it with DeleteCollectedCurves or starts a new run.
 */
#include "run/tests/rundrawing.h"

#include "run/blockexplode.h"
#include "run/collection.h"
#include "run/divdata.h"
#include "run/runflags.h"
#include "run/tempblock.h"

#include "database/dbarc.h"
#include "database/dbassocarray.h"
#include "database/dbblockref.h"
#include "database/dbellipse.h"
#include "database/dbhatch.h"
#include "database/dbline.h"
#include "database/dbpoint.h"
#include "database/dbpolyline.h"
#include "database/dbtext.h"
#include "editor/selection.h"
#include "windows/debugout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

// Entities of another application's class that the collection explodes by name: each gives
// two lines.
class AcmPartList : public AcDbEntity {
    ACDB_DECLARE_COPY(AcmPartList)
public:
    ACRX_DECLARE_MEMBERS(AcmPartList);
    AcmPartList() = default;
    // The lines are new objects that belong to no database, and the caller takes them over, as is
    // usual for explode. The entity itself stays as it is, so a further call gives two more lines.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& pieces) const override
    {
        pieces.append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        pieces.append(new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0)));
        return Acad::eOk;
    }

protected:
    AcmPartList(const AcmPartList&) = default;
};
ACRX_CONS_DEFINE_MEMBERS(AcmPartList, AcDbEntity);

// A polyline of a class derived from the lightweight polyline that nobody listed.
class CollectTestPolyline : public AcDbPolyline {
    ACDB_DECLARE_COPY(CollectTestPolyline)
public:
    ACRX_DECLARE_MEMBERS(CollectTestPolyline);
    CollectTestPolyline() = default;

protected:
    CollectTestPolyline(const CollectTestPolyline&) = default;
};
ACRX_CONS_DEFINE_MEMBERS(CollectTestPolyline, AcDbPolyline);

namespace {

const double kPi = 3.14159265358979323846;
const double kTol = 1e-9;

// Gives four vertices without closing the polyline, hence three segments. A bulge belongs to the
// segment that starts at its vertex, so 0.5 on vertex 1 bends only the piece from (4,0) to (4,4),
// by 4*atan(0.5) or about 106 degrees. The caller passes the object in so that a derived class can
// get the same shape.
AcDbPolyline* ThreeSegmentPolyline(AcDbPolyline* polyline)
{
    polyline->addVertexAt(0, AcGePoint2d(0, 0));
    polyline->addVertexAt(1, AcGePoint2d(4, 0), 0.5);
    polyline->addVertexAt(2, AcGePoint2d(4, 4));
    polyline->addVertexAt(3, AcGePoint2d(0, 4));
    return polyline;
}

// A copy of what the tests compare, so the values stay usable after the run's own entities are
// deleted.
struct CollectedCurve {
    // The object the run pairs the curve with. For a block reference this is the selected
    // reference, but for an external reference it is the entity inside the referenced drawing.
    AcDbObjectId source;
    std::wstring className;
    // Both points stay at the origin when the collected entity is not an AcDbCurve.
    AcGePoint3d start;
    AcGePoint3d end;
};

class CollectionTest : public RunDrawingTest {
protected:
    // The cancel flag is global and outlives a test, so it is cleared before and after, and a test
    // that sets it and then fails cannot stop the next one from collecting.
    void SetUp() override
    {
        RunDrawingTest::SetUp();
        g_CancelFlag = false;
        m_Run.reset(new CDivData());
    }

    // Undoes SetUp in reverse: the run goes, with whatever it still holds, before the base fixture
    // takes down what it set up.
    void TearDown() override
    {
        g_CancelFlag = false;
        m_Run.reset();
        RunDrawingTest::TearDown();
    }

    // Runs the collection on a selection of the ids and reads what it gave, in source order.
    std::vector<CollectedCurve> Collect(const std::vector<AcDbObjectId>& ids)
    {
        // The same variable is input and result of acedSSAdd, so after the loop it names the set
        // that holds the ids, and that name is what has to be freed below.
        ads_name set = {0, 0};
        for (const AcDbObjectId& id : ids) {
            ads_name name;
            // These are EXPECT and not ASSERT because GoogleTest's ASSERT macros can only be used
            // in functions that return void.
            EXPECT_EQ(Acad::eOk, acdbGetAdsName(name, id));
            EXPECT_EQ(RTNORM, acedSSAdd(name, set, set));
        }
        // The set is only needed during this call; the map keeps the entities, and the loop below
        // reads them without taking them over.
        CollectCurves(m_Run.get(), set, m_Run->m_Curves);
        acedSSFree(set);
        std::vector<CollectedCurve> result;
        // The left side goes from source id to entity. One source can appear in several pairs, as
        // a three-segment polyline does with its line, arc and line.
        for (const auto& pair : m_Run->m_Curves.left) {
            // The block id of an entity is null as long as it has been added to no block. Checking
            // it here covers the curves of every test that calls Collect.
            EXPECT_TRUE(pair.second->blockId().isNull())
                << "a curve of the run lives in the drawing";
            CollectedCurve curve{pair.first, pair.second->isA()->name(), {}, {}};
            if (const AcDbCurve* c = AcDbCurve::cast(pair.second)) {
                c->getStartPoint(curve.start);
                c->getEndPoint(curve.end);
            }
            result.push_back(curve);
        }
        return result;
    }

    // The entities keep the coordinates given; the base point only says which of their points
    // lands on the insertion point. With base (5,5), a line starting at (5,5) begins at (1,1) when
    // the block is inserted there. The new block takes over the entities.
    AcDbObjectId AddBlockOf(const std::wstring& name, const std::vector<AcDbEntity*>& entities,
                            const AcGePoint3d& base = AcGePoint3d::kOrigin)
    {
        const AcDbObjectId block = AddBlock(name);
        AcDbBlockTableRecord* record = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(record, block, AcDb::kForWrite));
        record->setOrigin(base);
        // Closed before the entities are added, because AppendEntity gets only the block's id and
        // has to reach the record by itself.
        record->close();
        for (AcDbEntity* entity : entities)
            AppendEntity(block, entity);
        return block;
    }

    // A multiple insert of a block of one line.
    AcDbObjectId AddMInsert()
    {
        const AcDbObjectId block =
            AddBlockOf(L"Cell", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
        // Two columns 3 apart put the cell's line at x = 0 and at x = 3. The position is left at
        // its default.
        AcDbMInsertBlock* insert = new AcDbMInsertBlock();
        insert->setBlockTableRecord(block);
        insert->setColumns(2);
        insert->setColumnSpacing(3.0);
        return AppendToModelSpace(insert);
    }

    // The reference made here is in no drawing yet; the caller has to hand it to AppendEntity,
    // AppendToModelSpace or AddBlockOf. The rotation is in radians about the insertion point, and
    // scale is applied before rotation.
    AcDbBlockReference* Reference(AcDbObjectId block, const AcGePoint3d& at, double rotation = 0.0,
                                  const AcGeScale3d& scale = AcGeScale3d())
    {
        AcDbBlockReference* reference = new AcDbBlockReference(at, block);
        reference->setRotation(rotation);
        reference->setScaleFactors(scale);
        return reference;
    }

    // Replaced and not reused when a test needs a fresh start: SetUp makes one, and loading a
    // drawing file makes another.
    std::unique_ptr<CDivData> m_Run;
};

void ExpectPoint(const AcGePoint3d& expected, const AcGePoint3d& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
    EXPECT_NEAR(expected.z, actual.z, 1e-9);
}

// A table of objects with the classes they must turn into, in order; an empty list means that the
// object is passed over without an error.
TEST_F(CollectionTest, EachKindOfSelectedObjectGivesItsCurvesAndTheDrawingStaysUnchanged)
{
    struct Case {
        const char* name;
        // A function and not a ready entity, so that the object is made only after the drawing for
        // its case has been set up, and goes straight into it.
        std::function<AcDbEntity*()> make;
        std::vector<std::wstring> classes;
    };
    const std::vector<Case> cases = {
        {"line",
         [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0)); },
         {L"AcDbLine"}},
        {"arc", [] { return new AcDbArc(AcGePoint3d(1, 1, 0), 2.0, 0.0, 1.0); }, {L"AcDbArc"}},
        {"circle",
         [] { return new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2.0); },
         {L"AcDbCircle"}},
        {"ellipse",
         [] {
             return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(3, 0, 0), 0.5);
         },
         {L"AcDbEllipse"}},
        {"three-segment polyline",
         [] { return ThreeSegmentPolyline(new AcDbPolyline()); },
         {L"AcDbLine", L"AcDbArc", L"AcDbLine"}},
        {"invisible line",
         [] {
             AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
             // An ordinary line would be collected, so the empty list of this case rests on the
             // visibility alone.
             line->setVisibility(AcDb::kInvisible);
             return line;
         },
         {}},
        {"text",
         [] { return new AcDbText(AcGePoint3d(0, 0, 0), L"Room", AcDbObjectId(), 1.0); },
         {}},
        {"hatch", [] { return new AcDbHatch(); }, {}},
        {"point", [] { return new AcDbPoint(AcGePoint3d(1, 2, 0)); }, {}},
        {"entity of an unknown class", [] { return new RunTestMark(); }, {}},
        {"derived polyline class",
         [] { return ThreeSegmentPolyline(new CollectTestPolyline()); },
         {}},
        {"other application's class", [] { return new AcmPartList(); }, {L"AcDbLine", L"AcDbLine"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the case an empty drawing and a new run, which the count of one live entity at the
        // end depends on. The calls stay paired: the first TearDown ends the framework's own
        // SetUp, and the framework's TearDown ends the last SetUp made here.
        TearDown();
        SetUp();
        const AcDbObjectId id = AppendToModelSpace(c.make());
        const std::vector<CollectedCurve> curves = Collect({id});
        // Has to stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(c.classes.size(), curves.size());
        for (size_t i = 0; i < curves.size(); ++i) {
            EXPECT_EQ(c.classes[i], curves[i].className);
            EXPECT_EQ(id, curves[i].source);
        }
        EXPECT_FALSE(IsErasedObject(id));
        // Still exactly one entity: the source was not removed, and the pieces of an exploded
        // object did not end up in model space.
        EXPECT_EQ(1u, CountLiveEntities(Database()->modelSpaceId()));
    }
}

TEST_F(CollectionTest,
       MultipleInsertsGiveEveryInstanceAndOtherApplicationsClassesAreMatchedWithoutLetterCase)
{
    const AcDbObjectId multiple = AddMInsert();
    const std::vector<CollectedCurve> instances = Collect({multiple});
    ASSERT_EQ(2u, instances.size());
    // Sorted because the order in which the instances of one insert come out is not part of what
    // is tested.
    std::vector<double> starts{instances[0].start.x, instances[1].start.x};
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ((std::vector<double>{0.0, 3.0}), starts);
    EXPECT_EQ(multiple, instances[0].source);
    // Without this the next Collect would read the two instances again along with the new curves.
    DeleteCollectedCurves(m_Run->m_Curves);

    // The list names the class twice, in letter cases that both differ from the class's own. The
    // result must be two lines and not four: a match ignores case, and a second match does not
    // explode the object again.
    g_ExplodeClassNames = {L"ACMPARTLIST", L"acmpartlist"};
    const AcDbObjectId id = AppendToModelSpace(new AcmPartList());
    EXPECT_EQ(2u, Collect({id}).size());

    // Classification needs no drawing, so an entity on the stack will do.
    AcmPartList part;
    // With no names listed the same class is ignored, which shows that the list and not the class
    // itself decides whether it is exploded. A null entity is ignored as well.
    g_ExplodeClassNames.clear();
    EXPECT_EQ(ENTITY_IGNORE, ClassifyEntity(&part));
    EXPECT_EQ(ENTITY_IGNORE, ClassifyEntity(nullptr));
}

// The text between the two lines gives no curve and does not disturb their order, so the indexes
// below follow the order of the lines in the block.
TEST_F(CollectionTest, ABlockOfTwoLinesGivesTwoCurvesWhereTheReferencePutsThem)
{
    const AcDbObjectId block =
        AddBlockOf(L"Pair", {new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0)),
                             new AcDbText(AcGePoint3d(0, 0, 0), L"t"),
                             new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(0, 3, 0))});
    const AcDbObjectId reference =
        AppendToModelSpace(Reference(block, AcGePoint3d(10, 20, 0), kPi / 2, AcGeScale3d(2.0)));
    const std::vector<CollectedCurve> curves = Collect({reference});
    ASSERT_EQ(2u, curves.size());
    EXPECT_EQ(reference, curves[0].source);
    EXPECT_EQ(reference, curves[1].source);
    // Scale first, then the quarter turn, then the move: (1,0) becomes (2,0), then (0,2), then
    // (10,22). On the second line (0,3) becomes (0,6), then (-6,0), then (4,20). Another order of
    // the steps would give other points.
    ExpectPoint(AcGePoint3d(10, 22, 0), curves[0].start);
    ExpectPoint(AcGePoint3d(10, 24, 0), curves[0].end);
    ExpectPoint(AcGePoint3d(8, 20, 0), curves[1].start);
    ExpectPoint(AcGePoint3d(4, 20, 0), curves[1].end);
    EXPECT_TRUE(IsTemporaryBlockEmpty());
    // The block definition keeps its two lines and its text; only copies were taken apart.
    EXPECT_EQ(3u, CountLiveEntities(block));
    EXPECT_EQ(1u, CountLiveEntities(Database()->modelSpaceId()));
}

// Two levels, each with a base point off the origin, so that leaving one out or applying it twice
// shows up as a shifted line.
TEST_F(CollectionTest, TheBasePointOfABlockIsTakenIntoAccountOnce)
{
    const AcDbObjectId block = AddBlockOf(
        L"Based", {new AcDbLine(AcGePoint3d(5, 5, 0), AcGePoint3d(6, 5, 0))}, AcGePoint3d(5, 5, 0));
    const AcDbObjectId outer =
        AddBlockOf(L"Outer", {Reference(block, AcGePoint3d(1, 1, 0))}, AcGePoint3d(1, 0, 0));
    const AcDbObjectId reference = AppendToModelSpace(Reference(outer, AcGePoint3d(100, 0, 0)));
    const std::vector<CollectedCurve> curves = Collect({reference});
    ASSERT_EQ(1u, curves.size());
    // The inner base (5,5) lands on (1,1) in Outer. Outer's base (1,0) lands on (100,0), which
    // moves that point by (99,0) to (100,1). Ignoring the inner base would give (105,6) instead.
    ExpectPoint(AcGePoint3d(100, 1, 0), curves[0].start);
    ExpectPoint(AcGePoint3d(101, 1, 0), curves[0].end);

    AcDbBlockReference* opened = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, reference, AcDb::kForRead));
    AcGeMatrix3d transform;
    GetBlockTransform(opened, transform);
    opened->close();
    // GetBlockTransform includes the base point too: it takes Outer's base (1,0) to the insertion
    // point, so a caller must not subtract the base again.
    ExpectPoint(AcGePoint3d(100, 0, 0), AcGePoint3d(1, 0, 0).transformBy(transform));
}

// The inserted blocks are three deep, yet the curves carry the id of the reference that was
// selected and not of one inside a block. Each of the two references yields the circle and the
// line.
TEST_F(CollectionTest, NestedBlocksArePairedWithTheOutermostReference)
{
    const AcDbObjectId inner =
        AddBlockOf(L"Inner", {new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0)});
    const AcDbObjectId middle =
        AddBlockOf(L"Middle", {Reference(inner, AcGePoint3d(5, 0, 0)),
                               new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0))});
    const AcDbObjectId outer = AddBlockOf(L"Outer", {Reference(middle, AcGePoint3d(0, 5, 0))});
    const AcDbObjectId first = AppendToModelSpace(Reference(outer, AcGePoint3d(0, 0, 0)));
    const AcDbObjectId second =
        AppendToModelSpace(Reference(outer, AcGePoint3d(0, 0, 0), 0.0, AcGeScale3d(1, 2, 1)));
    const AcDbObjectId line =
        AppendToModelSpace(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(9, 9, 0)));

    const std::vector<CollectedCurve> curves = Collect({first, second, line});
    // Counts by source instead of by position, so the test does not depend on how the curves of
    // different sources are ordered.
    std::multimap<AcDbObjectId, std::wstring> bySource;
    for (const CollectedCurve& curve : curves)
        bySource.emplace(curve.source, curve.className);
    EXPECT_EQ(2u, bySource.count(first));
    EXPECT_EQ(2u, bySource.count(second));
    EXPECT_EQ(1u, bySource.count(line));
    // A non-uniform scale turns the circle into an ellipse.
    std::vector<std::wstring> secondClasses;
    for (auto range = bySource.equal_range(second); range.first != range.second; ++range.first)
        secondClasses.push_back(range.first->second);
    EXPECT_NE(std::find(secondClasses.begin(), secondClasses.end(), L"AcDbEllipse"),
              secondClasses.end());
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

TEST_F(CollectionTest, ABlockThatHoldsItselfIsCutAtItsFirstRepeatWithAMessage)
{
    const AcDbObjectId block =
        AddBlockOf(L"Loop", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
    // Twice: a cut at a nesting limit alone would leave 2^64 references to take apart.
    AppendEntity(block, Reference(block, AcGePoint3d(0, 1, 0)));
    AppendEntity(block, Reference(block, AcGePoint3d(0, 2, 0)));
    const AcDbObjectId reference = AppendToModelSpace(Reference(block, AcGePoint3d(0, 0, 0)));
    const std::vector<CollectedCurve> curves = Collect({reference});
    // Only the line of the first level. Both references inside Loop are dropped where they lead
    // back to a block already being taken apart, so not even one more copy of the line comes out.
    EXPECT_EQ(1u, curves.size());
    EXPECT_NE(std::wstring::npos,
              PlvDebugLogText().find(L"Block \"Loop\" inserts itself (\"Loop\" > \"Loop\")"));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

TEST_F(CollectionTest, BlocksThatInsertEachOtherAreCutWhereTheChainRepeats)
{
    const AcDbObjectId first =
        AddBlockOf(L"First", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
    const AcDbObjectId second =
        AddBlockOf(L"Second", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0))});
    // The references are added only now because each needs the id of the other block, and both
    // blocks must exist before the circle can be closed.
    AppendEntity(first, Reference(second, AcGePoint3d(5, 0, 0)));
    AppendEntity(first, Reference(second, AcGePoint3d(10, 0, 0)));
    AppendEntity(second, Reference(first, AcGePoint3d(0, 5, 0)));
    const AcDbObjectId reference = AppendToModelSpace(Reference(first, AcGePoint3d(0, 0, 0)));
    // First gives its own line, then enters Second twice. Each Second gives its line and stops at
    // the reference back to First. A block may therefore be used repeatedly side by side; only a
    // repeat along one chain of nesting is cut.
    const std::vector<CollectedCurve> curves = Collect({reference});
    EXPECT_EQ(3u, curves.size()) << "First's line and the line of each of its two Seconds";
    EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(L"(\"First\" > \"Second\" > \"First\")"));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

TEST_F(CollectionTest, AReferenceOverTheBudgetStopsTheRunBeforeAnythingIsCloned)
{
    // Each level inserts the one below twice: 2^24 lines.
    AcDbObjectId level =
        AddBlockOf(L"Level0", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
    // Doubling keeps the drawing small, with two references per level, while the curve count grows
    // to 2^24 = 16777216. With the limit of 5000000, Level22 would still fit with 4194304 curves
    // and Level23 would not with 8388608.
    for (int k = 1; k <= 24; ++k)
        level = AddBlockOf(L"Level" + std::to_wstring(k), {Reference(level, AcGePoint3d(0, 0, 0)),
                                                           Reference(level, AcGePoint3d(0, 1, 0))});
    const AcDbObjectId line =
        AppendToModelSpace(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const AcDbObjectId reference = AppendToModelSpace(Reference(level, AcGePoint3d(0, 0, 0)));
    // The plain line is selected first and would be cheap to take, yet it is missing as well: one
    // reference over the limit ends the whole collection, and nothing gathered is kept.
    EXPECT_TRUE(Collect({line, reference}).empty()) << "the run stops without curves";
    EXPECT_NE(std::wstring::npos,
              PlvDebugLogText().find(L"Block \"Level24\" would be taken apart into 16777216 "
                                     L"curves, more than the 5000000 a run can take"));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

TEST_F(CollectionTest, UniformlyScaledExternalReferencesAreReadInPlace)
{
    // Made empty so that AppendEntity can return the ids of the wall and the note, which are
    // checked later.
    const AcDbObjectId xref = AddBlockOf(L"Plan", {});
    const AcDbObjectId wall =
        AppendEntity(xref, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const AcDbObjectId note = AppendEntity(xref, new AcDbText(AcGePoint3d(0, 0, 0), L"n"));
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(record, xref, AcDb::kForWrite));
    // Turns the plain block into an external reference, so the collection reads its entities in
    // place and pairs curves with them.
    record->setBlockFlags(4);
    record->close();
    const AcDbObjectId uniform =
        AppendToModelSpace(Reference(xref, AcGePoint3d(0, 10, 0), 0.0, AcGeScale3d(3.0)));
    const AcDbObjectId stretched =
        AppendToModelSpace(Reference(xref, AcGePoint3d(0, 0, 0), 0.0, AcGeScale3d(1, 2, 1)));

    const std::vector<CollectedCurve> curves = Collect({uniform, stretched});
    // Only the evenly scaled reference counts. The one scaled by (1,2,1) gives nothing, although a
    // plain block with that scale would be taken apart.
    ASSERT_EQ(1u, curves.size());
    // The source is the wall inside the referenced drawing and not the reference that was
    // selected.
    EXPECT_EQ(wall, curves[0].source);
    ExpectPoint(AcGePoint3d(0, 10, 0), curves[0].start);
    // The end (1,0) is scaled by 3 to (3,0) and then moved by (0,10).
    ExpectPoint(AcGePoint3d(3, 10, 0), curves[0].end);
    EXPECT_FALSE(IsErasedObject(note));

    AcDbLine* original = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(original, wall, AcDb::kForRead));
    // The scaled and moved curve is a copy; the wall still ends at (1,0) in its own drawing.
    ExpectPoint(AcGePoint3d(1, 0, 0), original->endPoint());
    original->close();
}

TEST_F(CollectionTest, ACancelLeavesNoCurves)
{
    const AcDbObjectId block =
        AddBlockOf(L"Pair", {new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0))});
    const AcDbObjectId line =
        AppendToModelSpace(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const AcDbObjectId first = AppendToModelSpace(Reference(block, AcGePoint3d(0, 0, 0)));
    const AcDbObjectId second = AppendToModelSpace(Reference(block, AcGePoint3d(5, 0, 0)));
    // Set before the collection starts, so even the plain line, which needs no taking apart, must
    // not be returned.
    g_CancelFlag = true;
    EXPECT_TRUE(Collect({line, first, second}).empty());
    g_CancelFlag = false;
    // Collects on the same run without emptying it, so a curve left behind by the cancelled
    // attempt would raise the count above the expected three: the line and one line from each
    // reference.
    EXPECT_EQ(3u, Collect({line, first, second}).size());
}

// Needs no fixture, since the entities live on the stack and are measured without a drawing. Text
// and null both give a plain zero, so callers can add up lengths without sorting out entities
// first.
TEST(CurveLengthTest, CurvesAreMeasuredAlongTheirGeometryAndOtherEntitiesAreZero)
{
    AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
    EXPECT_NEAR(2.0 * kPi, GetCurveLength(&circle), kTol);
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
    EXPECT_NEAR(5.0, GetCurveLength(&line), kTol);
    AcDbText text(AcGePoint3d(0, 0, 0), L"t");
    EXPECT_EQ(0.0, GetCurveLength(&text));
    EXPECT_EQ(0.0, GetCurveLength(nullptr));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// External references read from drawing files, with the blocks of the referenced drawing.

namespace {

// Runs a script with the system interpreter, which has ezdxf; its exit code.
int RunPython(const std::string& script)
{
    // The process id keeps test processes that run at the same time from overwriting one another's
    // script.
    const std::filesystem::path file = std::filesystem::path(PLANIVO_BINARY_DIR) / "run_tests" /
                                       ("collection_" + std::to_string(::getpid()) + ".py");
    std::filesystem::create_directories(file.parent_path());
    {
        // The inner braces close the stream before Python starts; otherwise part of the script
        // could still be in the buffer.
        std::ofstream out(file);
        out << script;
    }
    // On POSIX this is a wait status, in which an exit code of 1 arrives as 256. Zero still means
    // success, and that is the only value the tests compare it with.
    const int status = std::system(("/usr/bin/python3 '" + file.string() + "'").c_str());
    std::filesystem::remove(file);
    return status;
}

std::string ScratchDirectory(const std::string& name)
{
    const std::filesystem::path dir =
        std::filesystem::path(PLANIVO_BINARY_DIR) / "run_tests" / name;
    // Clears what an earlier run left, so a test cannot read an old drawing when its script fails
    // to write a new one. The name alone separates the tests, so each must use its own.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// For drawings that have to be read from a file, because the reader itself resolves the external
// references and builds the blocks the collection then walks through.
class ExternalReferenceTest : public CollectionTest {
protected:
    // Reads the drawing into the test's database and starts a new run on it.
    void Load(const std::string& path)
    {
        // The old run is dropped before the database changes underneath it, and a new one is made
        // only after the read has succeeded.
        m_Run.reset();
        ASSERT_EQ(Acad::eOk,
                  Database()->readDxfFile(std::wstring(path.begin(), path.end()).c_str()))
            << std::string(Database()->lastDxfError(), Database()->lastDxfError() + 0);
        m_Run.reset(new CDivData());
    }

    std::vector<AcDbObjectId> ModelSpaceIds()
    {
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(space, Database()->modelSpaceId(), AcDb::kForRead));
        // Copied out so that the record can be closed before the collection opens the same
        // objects.
        std::vector<AcDbObjectId> ids = space->entityIds();
        space->close();
        return ids;
    }

    // The ids of the entities of the block named.
    std::vector<AcDbObjectId> BlockEntityIds(const std::wstring& name)
    {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(Acad::eOk, Database()->getBlockTable(table, AcDb::kForRead));
        AcDbBlockTableRecord* record = nullptr;
        EXPECT_EQ(Acad::eOk, table->getAt(name.c_str(), record, AcDb::kForRead));
        table->close();
        std::vector<AcDbObjectId> ids;
        // Without a record the list stays empty, and the expectation above has already marked the
        // test as failed.
        if (record) {
            ids = record->entityIds();
            record->close();
        }
        return ids;
    }
};

TEST_F(ExternalReferenceTest, BlocksInsideTheReferencedDrawingGiveTheirCurvesMovedByEveryLevel)
{
    const std::string dir = ScratchDirectory("xref_blocks");
    // Part.dxf holds Door inside Frame inside its model space, and main.dxf inserts part.dxf under
    // the name PART. The zscale of 2 on PART matters: an unevenly scaled external reference would
    // give no curves.
    ASSERT_EQ(0, RunPython("import ezdxf\n"
                           "part = ezdxf.new('R2000')\n"
                           "door = part.blocks.new('Door', base_point=(5, 5))\n"
                           "door.add_line((5, 5), (6, 5))\n"
                           "frame = part.blocks.new('Frame')\n"
                           "frame.add_blockref('Door', (1, 1), dxfattribs={'rotation': 90, "
                           "'xscale': 2, 'yscale': 2})\n"
                           "frame.add_line((0, 0), (0, 1))\n"
                           "part.modelspace().add_blockref('Frame', (10, 0))\n"
                           "part.saveas(r'''" +
                           dir +
                           "/part.dxf''')\n"
                           "main = ezdxf.new('R2000')\n"
                           "main.add_xref_def('part.dxf', 'PART')\n"
                           "main.modelspace().add_blockref('PART', (100, 0), dxfattribs={'xscale': "
                           "2, 'yscale': 2, 'zscale': 2})\n"
                           "main.saveas(r'''" +
                           dir + "/main.dxf''')\n"));
    Load(dir + "/main.dxf");
    ASSERT_TRUE(Database()->xrefMessages().empty());
    // The block PART stands for the model space of part.dxf, whose single entity is the reference
    // to Frame. That reference is the expected source of both curves.
    const std::vector<AcDbObjectId> frames = BlockEntityIds(L"PART");
    ASSERT_EQ(1u, frames.size());

    const std::vector<CollectedCurve> curves = Collect(ModelSpaceIds());
    ASSERT_EQ(2u, curves.size());
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> ends;
    for (const CollectedCurve& curve : curves) {
        EXPECT_EQ(frames[0], curve.source) << "paired with the reference in the external drawing";
        ends.emplace_back(curve.start, curve.end);
    }
    // Sorted by falling start height, which puts Door's line (y = 2) before Frame's own line (y =
    // 0).
    std::sort(ends.begin(), ends.end(),
              [](const auto& a, const auto& b) { return a.first.y > b.first.y; });
    // Door's line starts at its base point, which lands on (1,1) in Frame, on (11,1) in part.dxf
    // and, doubled and moved by 100, on (122,2). Its length goes from 1 to 2 in Frame and to 4
    // here, turned upright by the 90 degrees.
    ExpectPoint(AcGePoint3d(122, 2, 0), ends[0].first);
    ExpectPoint(AcGePoint3d(122, 6, 0), ends[0].second);
    ExpectPoint(AcGePoint3d(120, 0, 0), ends[1].first);
    ExpectPoint(AcGePoint3d(120, 2, 0), ends[1].second);
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

TEST_F(ExternalReferenceTest, AReferencedDrawingWhoseBlockRefersBackIsReadOnceWithAMessage)
{
    const std::string dir = ScratchDirectory("xref_cycle");
    // The two files name each other: a.dxf inserts b.dxf, whose block Wing inserts a.dxf. The
    // first can be saved before the other exists because the reference is stored as a file name.
    ASSERT_EQ(0, RunPython("import ezdxf\n"
                           "b = ezdxf.new('R2000')\n"
                           "b.add_xref_def('a.dxf', 'A')\n"
                           "wing = b.blocks.new('Wing')\n"
                           "wing.add_line((0, 0), (4, 0))\n"
                           "wing.add_blockref('A', (0, 0))\n"
                           "b.modelspace().add_blockref('Wing', (0, 10))\n"
                           "b.saveas(r'''" +
                           dir +
                           "/b.dxf''')\n"
                           "a = ezdxf.new('R2000')\n"
                           "a.add_xref_def('b.dxf', 'B')\n"
                           "a.modelspace().add_blockref('B', (0, 0))\n"
                           "a.modelspace().add_line((0, 0), (1, 1))\n"
                           "a.saveas(r'''" +
                           dir + "/a.dxf''')\n"));
    Load(dir + "/a.dxf");
    // This circle is noticed while the files are read, not during the collection, so the message
    // is looked for in the database and not in the debug log.
    ASSERT_EQ(1u, Database()->xrefMessages().size());
    EXPECT_NE(std::wstring::npos, Database()->xrefMessages()[0].find(L"refers back"));

    const std::vector<CollectedCurve> curves = Collect(ModelSpaceIds());
    ASSERT_EQ(2u, curves.size());
    // Counted instead of merely found, so a second pass through b.dxf would be noticed. Wing
    // stands at (0,10), which puts its line from (0,10) to (4,10).
    int wingLines = 0;
    for (const CollectedCurve& curve : curves)
        if (curve.start.isEqualTo(AcGePoint3d(0, 10, 0)) &&
            curve.end.isEqualTo(AcGePoint3d(4, 10, 0)))
            ++wingLines;
    EXPECT_EQ(1, wingLines);
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

TEST_F(CollectionTest, AnExternalReferenceHoldingABlockThatHoldsItIsCutWhereItRepeatsWithAMessage)
{
    const AcDbObjectId xref = AddBlockOf(L"Plan", {});
    const AcDbObjectId line =
        AppendEntity(xref, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(record, xref, AcDb::kForWrite));
    record->setBlockFlags(4);
    record->close();
    const AcDbObjectId wing = AddBlockOf(L"Wing", {Reference(xref, AcGePoint3d(0, 1, 0))});
    // Closes the circle: Plan now holds Wing and Wing holds Plan. It can only be added once Wing
    // exists.
    const AcDbObjectId inner = AppendEntity(xref, Reference(wing, AcGePoint3d(0, 0, 0)));
    const AcDbObjectId reference = AppendToModelSpace(Reference(xref, AcGePoint3d(0, 0, 0)));

    const std::vector<CollectedCurve> curves = Collect({reference});
    // Plan's line comes out directly. Through Wing, Plan is entered again and gives the line a
    // second time, then its reference to Wing is cut. The first has the line as its source and the
    // second the reference to Wing, both entities of Plan.
    EXPECT_EQ(2u, curves.size()) << "the plan's line, and its line once more through the wing";
    for (const CollectedCurve& curve : curves)
        EXPECT_TRUE(curve.source == inner || curve.source == line);
    EXPECT_NE(std::wstring::npos,
              PlvDebugLogText().find(L"Block \"Wing\" inserts itself (\"Wing\" > \"Plan\" > "
                                     L"\"Wing\")"));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Associative arrays.

namespace {

class ArrayCollectionTest : public CollectionTest {
protected:
    // A rectangular array of a reference to a block of two lines, made in the given block:
    // columns 10 apart, rows 5 apart. The array's reference id.
    AcDbObjectId AddArrayOfPairs(AcDbObjectId owner, const AcGePoint3d& at, int columns, int rows,
                                 AcDbObjectId* bodyId = nullptr)
    {
        // The block is made once for a test, so a further array reuses it instead of adding
        // another block under the same name.
        if (m_Pair.isNull())
            m_Pair =
                AddBlockOf(L"Pair", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)),
                                     new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 2, 0))});
        // The array takes this reference over as its item. The tests count on that: they expect no
        // curves besides those of the items.
        const AcDbObjectId source = AppendEntity(owner, Reference(m_Pair, at));
        AcDbObjectIdArray sources;
        sources.append(source);
        AcDbObjectId arrayId, body;
        // The parameters are the column, row and level spacing, followed by the three counts in
        // the same order. The point given as base is also where the source stands, so the first
        // item stays in place.
        EXPECT_EQ(Acad::eOk,
                  AcDbAssocArrayActionBody::createInstance(
                      sources, at, AcDbAssocArrayRectangularParameters(10, 5, 1, columns, rows, 1),
                      arrayId, body));
        if (bodyId)
            *bodyId = body;
        return arrayId;
    }

    static std::vector<std::pair<AcGePoint3d, AcGePoint3d>>
    Ends(const std::vector<CollectedCurve>& curves)
    {
        std::vector<std::pair<AcGePoint3d, AcGePoint3d>> ends;
        for (const CollectedCurve& curve : curves)
            ends.emplace_back(curve.start, curve.end);
        return ends;
    }

    // Compares start with start and end with end, so a line with the right ends in reverse does
    // not count. The position in the list does not matter.
    static bool HasLine(const std::vector<CollectedCurve>& curves, const AcGePoint3d& start,
                        const AcGePoint3d& end)
    {
        for (const CollectedCurve& curve : curves)
            if (curve.start.isEqualTo(start, AcGeTol()) && curve.end.isEqualTo(end, AcGeTol()))
                return true;
        return false;
    }

    AcDbObjectId m_Pair;
};

TEST_F(ArrayCollectionTest, ARectangularArrayGivesTheCurvesOfEveryItemPairedWithTheArray)
{
    AcDbObjectId body;
    const AcDbObjectId array =
        AddArrayOfPairs(Database()->modelSpaceId(), AcGePoint3d(1, 1, 0), 3, 2, &body);
    AcDbEntity* arrayEntity = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(arrayEntity, array, AcDb::kForWrite));
    EXPECT_TRUE(AcDbAssocArrayActionBody::isAssociativeArray(arrayEntity));
    // The array is turned a quarter about its base point after it was made.
    static_cast<AcDbBlockReference*>(arrayEntity)->setRotation(kPi / 2);
    arrayEntity->close();

    std::vector<CollectedCurve> curves = Collect({array});
    // Three columns by two rows of a block of two lines.
    ASSERT_EQ(12u, curves.size());
    for (const CollectedCurve& curve : curves)
        EXPECT_EQ(array, curve.source);
    // Item (column 2, row 1) stands 20 along the turned x axis and 5 along the turned y axis.
    EXPECT_TRUE(HasLine(curves, AcGePoint3d(-4, 21, 0), AcGePoint3d(-4, 22, 0)));
    // The item is 20 along and 5 up before the turn. A quarter turn makes that (-5,20), and from
    // the base (1,1) this is (-4,21). The item's upright line of length 2 then points along
    // negative x and ends at (-6,21).
    EXPECT_TRUE(HasLine(curves, AcGePoint3d(-4, 21, 0), AcGePoint3d(-6, 21, 0)));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
    EXPECT_FALSE(IsErasedObject(array));

    // A deleted item gives nothing.
    AcDbAssocArrayActionBody* opened = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(opened, body, AcDb::kForWrite));
    // Items are counted from zero, so this is the third column of the second row, the same item
    // checked above. Five items remain, which makes ten curves.
    EXPECT_EQ(Acad::eOk, opened->deleteItem(AcDbItemLocator(2, 1, 0)));
    opened->close();
    // The twelve curves of the first pass have to go, or the deleted item's lines would still be
    // found.
    DeleteCollectedCurves(m_Run->m_Curves);
    curves = Collect({array});
    EXPECT_EQ(10u, curves.size());
    EXPECT_FALSE(HasLine(curves, AcGePoint3d(-4, 21, 0), AcGePoint3d(-4, 22, 0)));
}

TEST_F(ArrayCollectionTest, ArraysInsideABlockFollowItsReferenceAlsoWhenItIsScaledUnevenly)
{
    // Starts empty because the array needs the id of the block it is made in.
    const AcDbObjectId hall = AddBlockOf(L"Hall", {}, AcGePoint3d(5, 0, 0));
    AddArrayOfPairs(hall, AcGePoint3d(5, 0, 0), 2, 1);
    AppendEntity(hall, new AcDbLine(AcGePoint3d(5, -1, 0), AcGePoint3d(6, -1, 0)));
    struct Case {
        const char* name;
        AcGeScale3d scale;
        AcGePoint3d itemStart, itemEnd;  // the upright line of the second item
    };
    // The second item stands 10 from the hall's base point, and the x scale of 2 puts it at 100 +
    // 20 = 120 in both cases. The upright line of 2 becomes 4 with the even scale and stays 2
    // where y is not scaled.
    const std::vector<Case> cases = {
        {"uniform", AcGeScale3d(2.0), AcGePoint3d(120, 0, 0), AcGePoint3d(120, 4, 0)},
        {"uneven", AcGeScale3d(2, 1, 1), AcGePoint3d(120, 0, 0), AcGePoint3d(120, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // References of earlier cases stay in the drawing, but only the new one is selected. The
        // curves do have to be deleted at the end of each pass, because the run is shared.
        const AcDbObjectId reference =
            AppendToModelSpace(Reference(hall, AcGePoint3d(100, 0, 0), 0.0, c.scale));
        const std::vector<CollectedCurve> curves = Collect({reference});
        ASSERT_EQ(5u, curves.size()) << "two lines of each of two items and the hall's own line";
        for (const CollectedCurve& curve : curves)
            EXPECT_EQ(reference, curve.source);
        EXPECT_TRUE(HasLine(curves, AcGePoint3d(100, 0, 0), AcGePoint3d(100 + c.scale.sx, 0, 0)));
        EXPECT_TRUE(HasLine(curves, c.itemStart, c.itemEnd));
        EXPECT_TRUE(IsTemporaryBlockEmpty());
        DeleteCollectedCurves(m_Run->m_Curves);
    }
}

// The rotation is in radians, and the scale is the same in all directions.
struct BasePointCase {
    const char* name;
    double rotation;
    double scale;
};

// GoogleTest finds this function by the type of its argument and prints the name in messages in
// place of the raw bytes of the struct.
void PrintTo(const BasePointCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArrayInBlockWithBasePoint : public ArrayCollectionTest,
                                  public testing::WithParamInterface<BasePointCase> {};

// A block whose base point is off the origin holds plain unit squares at (0,0) and (3,0) and an
// associative array of a unit-square block with its items at the same two places: wherever
// the block is inserted, each item lands on its plain twin.
TEST_P(ArrayInBlockWithBasePoint, ItemsLandWherePlainEntitiesOfTheBlockLand)
{
    const BasePointCase& c = GetParam();
    // Goes round the square from corner to corner. Plain squares and the array's block are made by
    // the same function, so matching sides have the same direction and can be compared start to
    // start. Each call makes new lines, since a block takes over what it is given.
    auto square = [](double x) {
        return std::vector<AcDbEntity*>{
            new AcDbLine(AcGePoint3d(x, 0, 0), AcGePoint3d(x + 1, 0, 0)),
            new AcDbLine(AcGePoint3d(x + 1, 0, 0), AcGePoint3d(x + 1, 1, 0)),
            new AcDbLine(AcGePoint3d(x + 1, 1, 0), AcGePoint3d(x, 1, 0)),
            new AcDbLine(AcGePoint3d(x, 1, 0), AcGePoint3d(x, 0, 0))};
    };
    const AcDbObjectId unit = AddBlockOf(L"Unit", square(0));
    std::vector<AcDbEntity*> plain = square(0);
    for (AcDbEntity* line : square(3))
        plain.push_back(line);
    const AcDbObjectId hall = AddBlockOf(L"Hall", plain, AcGePoint3d(50, 50, 0));
    AcDbObjectIdArray sources;
    // Placed at the origin, with a column spacing of 3 and two columns, so that the items fall on
    // the plain squares at 0 and 3.
    sources.append(AppendEntity(hall, Reference(unit, AcGePoint3d(0, 0, 0))));
    AcDbObjectId array, body;
    ASSERT_EQ(Acad::eOk, AcDbAssocArrayActionBody::createInstance(
                             sources, AcGePoint3d(0, 0, 0),
                             AcDbAssocArrayRectangularParameters(3, 1, 1, 2, 1, 1), array, body));
    const AcDbObjectId reference = AppendToModelSpace(
        Reference(hall, AcGePoint3d(200, 0, 0), c.rotation, AcGeScale3d(c.scale)));

    const std::vector<CollectedCurve> curves = Collect({reference});
    ASSERT_EQ(16u, curves.size()) << "eight plain lines and the eight lines of two items";
    for (const CollectedCurve& curve : curves) {
        // A curve finds itself and its counterpart, hence two. An array shifted against the plain
        // squares would leave some lines with a count of one.
        int twins = 0;
        for (const CollectedCurve& other : curves)
            twins += other.start.isEqualTo(curve.start, AcGeTol()) &&
                     other.end.isEqualTo(curve.end, AcGeTol());
        EXPECT_EQ(2, twins) << curve.start.x << "," << curve.start.y;
    }
    // The block's base point lands on the insertion point.
    AcGePoint3d corner(0, 0, 0);
    // The matrices act from right to left: base point to the origin, scale, turn, then move to the
    // insertion point. In the upright case the corner (0,0) goes to (-50,-50) and then to
    // (150,-50).
    corner.transformBy(AcGeMatrix3d::translation(AcGeVector3d(200, 0, 0)) *
                       AcGeMatrix3d::rotation(c.rotation, AcGeVector3d::kZAxis) *
                       AcGeMatrix3d::scaling(c.scale) *
                       AcGeMatrix3d::translation(AcGeVector3d(-50, -50, 0)));
    // The twin count would also pass if plain lines and array were both shifted by the same
    // amount, so one side is checked against its absolute place. It starts at the corner, is as
    // long as the scale and points along the rotation.
    EXPECT_TRUE(HasLine(
        curves, corner,
        corner + AcGeVector3d(c.scale * std::cos(c.rotation), c.scale * std::sin(c.rotation), 0)));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

INSTANTIATE_TEST_SUITE_P(Collection, ArrayInBlockWithBasePoint,
                         testing::Values(BasePointCase{"Upright", 0.0, 1.0},
                                         BasePointCase{"Turned30Scaled2", kPi / 6, 2.0}),
                         [](const testing::TestParamInfo<BasePointCase>& info) {
                             // Becomes part of the test's name, for which GoogleTest accepts only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(ArrayCollectionTest, APolarArrayGivesEveryItemTurnedAboutItsCentre)
{
    // Set directly, since this test makes its array without AddArrayOfPairs and only needs the
    // same block of two lines.
    m_Pair = AddBlockOf(L"Pair", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)),
                                  new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 2, 0))});
    AcDbObjectIdArray sources;
    sources.append(AppendToModelSpace(Reference(m_Pair, AcGePoint3d(10, 0, 0))));
    AcDbObjectId array, body;
    ASSERT_EQ(Acad::eOk, AcDbAssocArrayActionBody::createInstance(
                             sources, AcGePoint3d(0, 0, 0),
                             AcDbAssocArrayPolarParameters(kPi / 2, 4), array, body));
    const std::vector<CollectedCurve> curves = Collect({array});
    ASSERT_EQ(8u, curves.size());
    for (const CollectedCurve& curve : curves)
        EXPECT_EQ(array, curve.source);
    // The items are a quarter turn apart and turn with their place. The second moves the line from
    // (10,0) to (11,0) onto (0,10) to (0,11).
    EXPECT_TRUE(HasLine(curves, AcGePoint3d(0, 10, 0), AcGePoint3d(0, 11, 0)));
    // The fourth item is turned by three quarters, which takes (10,0) to (0,-10) and the upright
    // end (10,2) to (2,-10).
    EXPECT_TRUE(HasLine(curves, AcGePoint3d(0, -10, 0), AcGePoint3d(2, -10, 0)));
}

TEST_F(ArrayCollectionTest, ABlockThatHoldsItselfThroughAnArrayIsCutWithAMessage)
{
    const AcDbObjectId loop =
        AddBlockOf(L"Loop", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))});
    AcDbObjectIdArray sources;
    // Loop's reference to itself becomes the only item of an array, so the way back to Loop leads
    // through the array and not through a plain reference. The repeat must still be noticed there.
    sources.append(AppendEntity(loop, Reference(loop, AcGePoint3d(0, 1, 0))));
    AcDbObjectId array, body;
    ASSERT_EQ(Acad::eOk, AcDbAssocArrayActionBody::createInstance(
                             sources, AcGePoint3d(0, 1, 0),
                             AcDbAssocArrayRectangularParameters(0, 0, 0, 1, 1, 1), array, body));
    const AcDbObjectId reference = AppendToModelSpace(Reference(loop, AcGePoint3d(0, 0, 0)));
    const std::vector<CollectedCurve> curves = Collect({reference});
    EXPECT_EQ(1u, curves.size());
    EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(L"Block \"Loop\" inserts itself"));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

TEST_F(ArrayCollectionTest, AnArrayWhoseItemsAreArraysIsTakenApartToTheEnd)
{
    // The inner array of two items is itself the source of the outer one, which repeats it in
    // three rows 100 apart: 2 x 3 items of two lines give 12 curves.
    const AcDbObjectId inner =
        AddArrayOfPairs(Database()->modelSpaceId(), AcGePoint3d(0, 0, 0), 2, 1);
    AcDbObjectIdArray sources;
    sources.append(inner);
    AcDbObjectId outer, body;
    ASSERT_EQ(Acad::eOk, AcDbAssocArrayActionBody::createInstance(
                             sources, AcGePoint3d(0, 0, 0),
                             AcDbAssocArrayRectangularParameters(1, 100, 1, 1, 3, 1), outer, body));
    const std::vector<CollectedCurve> curves = Collect({outer});
    EXPECT_EQ(12u, curves.size());
    // The inner second column (x = 10) in the outer third row (y = 200), so both arrays must have
    // been applied.
    EXPECT_TRUE(HasLine(curves, AcGePoint3d(10, 200, 0), AcGePoint3d(10, 202, 0)));
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Regions read from their modeller text.

namespace {

// Python that makes the modeller text of a square face (x0, y0, size) as a list of lines.
const char* const kSquareFace = R"PY(
def square_face(x0, y0, s):
    pts = [(x0, y0), (x0 + s, y0), (x0 + s, y0 + s), (x0, y0 + s)]
    r = ['body $-1 -1 $-1 $1 $-1 $-1 #', 'lump $-1 -1 $-1 $-1 $2 $0 #',
         'shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #', 'face $-1 -1 $-1 $-1 $5 $2 $-1 $4 forward double out #',
         'plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #',
         'loop $-1 -1 $-1 $-1 $6 $3 #']
    for i in range(4):
        c = 6 + 5 * i
        nxt, prv = 6 + 5 * ((i + 1) % 4), 6 + 5 * ((i - 1) % 4)
        (x, y), (ex, ey) = pts[i], pts[(i + 1) % 4]
        d = ((ex - x) / s, (ey - y) / s)
        r += ['coedge $-1 -1 $-1 $%d $%d $-1 $%d forward $5 $-1 #' % (nxt, prv, c + 1),
              'edge $-1 -1 $-1 $%d 0 $%d 1 $%d $%d forward @7 unknown #' % (c + 2, nxt + 2, c, c + 4),
              'vertex $-1 -1 $-1 $%d $%d #' % (c + 1, c + 3),
              'point $-1 -1 $-1 %g %g 0 #' % (x, y),
              'straight-curve $-1 -1 $-1 %g %g 0 %g %g 0 I I #' % (x, y, d[0], d[1])]
    return ['700 0 1 0 ', '@8 Planivo @12 ACIS 32.0 NT @24 Thu Jan  1 00:00:00 2026 ',
            '1 9.9999999999999995e-07 1e-10 '] + r + ['End-of-ACIS-data ']
)PY";

TEST_F(ExternalReferenceTest,
       ARegionReadFromItsModellerTextGivesItsBoundaryAlsoInsideATurnedBlockScaledOnlyInItsPlane)
{
    const std::string dir = ScratchDirectory("regions");
    // The helper text stands between the import and the statements that call square_face, because
    // Python needs the function defined first. Room's region starts at the block's base point, so
    // its corner lands on the insertion point. The z scale differs from the others, which changes
    // nothing for a face lying in the plane z = 0.
    ASSERT_EQ(0, RunPython(std::string("import ezdxf\n") + kSquareFace +
                           "doc = ezdxf.new('R2000')\n"
                           "msp = doc.modelspace()\n"
                           "msp.add_region().sat = square_face(0, 0, 10)\n"
                           "room = doc.blocks.new('Room', base_point=(1, 1))\n"
                           "room.add_region().sat = square_face(1, 1, 2)\n"
                           "msp.add_blockref('Room', (100, 0), dxfattribs={'rotation': 90, "
                           "'xscale': 3, 'yscale': 3, 'zscale': 1})\n"
                           "doc.saveas(r'''" +
                           dir + "/regions.dxf''')\n"));
    Load(dir + "/regions.dxf");
    // The order matters here: the first id is the plain region and the second the reference to
    // Room, as the script added them.
    const std::vector<AcDbObjectId> ids = ModelSpaceIds();
    ASSERT_EQ(2u, ids.size());
    const std::vector<CollectedCurve> curves = Collect(ids);
    ASSERT_EQ(8u, curves.size());
    double plain = 0.0, placed = 0.0;
    for (const CollectedCurve& curve : curves) {
        // The distance between the ends is the full length because the sides of the squares are
        // straight.
        const double length = curve.start.distanceTo(curve.end);
        (curve.source == ids[0] ? plain : placed) += length;
        if (curve.source == ids[1]) {
            // The square of side 2 grows to 6, and the quarter turn puts it to the left of the
            // insertion point: x from 94 to 100 and y from 0 to 6.
            EXPECT_TRUE(curve.start.x <= 100.0 + 1e-9 && curve.start.x >= 94.0 - 1e-9 &&
                        curve.start.y >= -1e-9 && curve.start.y <= 6.0 + 1e-9);
        }
    }
    // Four sides of 10 for the plain region, and four sides of 2 scaled by 3 for the one in the
    // block. A side given twice or left out would change the sum.
    EXPECT_NEAR(40.0, plain, 1e-9);
    EXPECT_NEAR(24.0, placed, 1e-9);
    EXPECT_TRUE(IsTemporaryBlockEmpty());
}

}  // namespace
