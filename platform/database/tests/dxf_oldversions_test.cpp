// Drawings as other programs and older versions write them: sections in another order, records
// without subclass markers or handles (R10 to R12), references that name nothing. Each is read
// whole, told once, and written back as a drawing of the version we write.
#include "dxftestutil.h"

#include "database/acdb.h"
#include "database/db2dpolyline.h"
#include "database/dbarc.h"
#include "database/dbblockref.h"
#include "database/dbline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace dbtest;

namespace {

// Notes and read errors come as wide strings. As UTF-8 they can be streamed into a failure message
// and searched for the plain words of a test case.
std::string narrow(const std::wstring& w)
{
    return dxf::toUtf8(w);
}

// OlderVersion swaps the version by replacing the first "AC1009" found in the drawing, so this
// header has to stay ahead of other text that could contain it.
const std::string kHeader12 =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n";
const std::string kTables12 =
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n"
    "  0\nLAYER\n  2\nWALLS\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n";
// DOOR has its base point at (1,1) instead of the origin, so an insert that failed to subtract it
// would land in the wrong place. Its one line runs from (1,1) to (2,1).
const std::string kBlocks12 =
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  8\n0\n  2\n$MODEL_SPACE\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n"
    "  3\n$MODEL_SPACE\n  1\n\n  0\nENDBLK\n  8\n0\n"
    "  0\nBLOCK\n  8\n0\n  2\nDOOR\n 70\n0\n 10\n1\n 20\n1\n 30\n0\n"
    "  3\nDOOR\n  1\n\n"
    "  0\nLINE\n  8\n0\n 10\n1\n 20\n1\n 30\n0\n 11\n2\n 21\n1\n 31\n0\n"
    "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n";

// DXF alternates a code line with a value line, and the pieces are joined here without separators.
// The entities must therefore be whole groups ending in a newline, or the ENDSEC that follows
// would be taken for part of the last group.
std::string r12Drawing(const std::string& entities)
{
    return kHeader12 + kTables12 + kBlocks12 + "  0\nSECTION\n  2\nENTITIES\n" + entities +
           "  0\nENDSEC\n  0\nEOF\n";
}

// The first entity of model space, opened for read; null when there is none.
AcDbEntity* firstEntity(AcDbDatabase& db)
{
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return nullptr;
    AcDbEntity* entity = nullptr;
    // The first id that is not erased and can be opened ends the loop. With an empty list the
    // pointer keeps its null.
    for (const AcDbObjectId& id : ms->entityIds())
        if (!id.isErased() && acdbOpenObject(entity, id, AcDb::kForRead) == Acad::eOk)
            break;
    // The block table record is closed here, but the entity stays open for read, so the caller has
    // to close it.
    ms->close();
    return entity;
}

// One R12 record with the check its entity must pass. The name also becomes part of the test's
// name and of its scratch directory, so it must be unique among the cases and made of letters,
// digits or underscores.
struct MarkerlessCase {
    const char* name;
    std::string record;
    std::function<void(AcDbEntity*)> check;
};

// GoogleTest finds this function by argument-dependent lookup and shows the case by its name;
// otherwise it would print the bytes of the struct.
void PrintTo(const MarkerlessCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkerlessEntity : public testing::TestWithParam<MarkerlessCase> {};

// The same check runs on the entity as read from the R12 text and again as read from the saved
// file, so a value lost on either way shows.
TEST_P(MarkerlessEntity, IsReadByItsGroupCodesAndWrittenBackWithMarkers)
{
    const MarkerlessCase& c = GetParam();
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfString(r12Drawing(c.record), L"old.dxf"), Acad::eOk)
        << narrow(db.lastDxfError());
    AcDbEntity* entity = firstEntity(db);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->layerName(), L"WALLS");
    // An ASSERT that fails inside the check leaves only the lambda, so the entity is still closed
    // below.
    c.check(entity);
    entity->close();

    // Saved as the version we write, the entity reads back the same, here and in ezdxf.
    const std::string dir = scratchDir(std::string("markerless_") + c.name);
    ASSERT_EQ(db.dxfOut(widen(dir + "/saved.dxf").c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(dir + "/saved.dxf"), "");
    AcDbDatabase back(false);
    ASSERT_EQ(back.readDxfFile(widen(dir + "/saved.dxf").c_str()), Acad::eOk)
        << narrow(back.lastDxfError());
    // The input said AC1009, so this version can only come from what the writer put into the file.
    EXPECT_EQ(back.dxfVersion(), "AC1015");
    AcDbEntity* again = firstEntity(back);
    ASSERT_NE(again, nullptr);
    c.check(again);
    again->close();
}

// Prints the coordinates found, because a failed isEqualTo alone would report nothing but false.
void expectPoint(const AcGePoint3d& want, const AcGePoint3d& got)
{
    EXPECT_TRUE(want.isEqualTo(got)) << got.x << "," << got.y << "," << got.z;
}

// With no group 100 to divide a record into classes, a group gets its meaning from the record's
// name: 10/20/30 is the start of a LINE but the centre of a CIRCLE or an ARC, and the insertion
// point of an INSERT.
INSTANTIATE_TEST_SUITE_P(
    Dxf, MarkerlessEntity,
    testing::Values(
        MarkerlessCase{"Line",
                       "  0\nLINE\n  8\nWALLS\n 10\n1\n 20\n2\n 30\n0\n 11\n3\n 21\n4\n 31\n0\n",
                       [](AcDbEntity* e) {
                           auto* line = AcDbLine::cast(e);
                           ASSERT_NE(line, nullptr);
                           expectPoint(AcGePoint3d(1, 2, 0), line->startPoint());
                           expectPoint(AcGePoint3d(3, 4, 0), line->endPoint());
                       }},
        MarkerlessCase{"Circle", "  0\nCIRCLE\n  8\nWALLS\n 10\n5\n 20\n6\n 30\n0\n 40\n2.5\n",
                       [](AcDbEntity* e) {
                           auto* circle = AcDbCircle::cast(e);
                           ASSERT_NE(circle, nullptr);
                           expectPoint(AcGePoint3d(5, 6, 0), circle->center());
                           // 2.5 has an exact binary form, so the radius can be compared without a
                           // tolerance.
                           EXPECT_EQ(circle->radius(), 2.5);
                       }},
        MarkerlessCase{"Arc",
                       "  0\nARC\n  8\nWALLS\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n 50\n0\n 51\n90\n",
                       [](AcDbEntity* e) {
                           auto* arc = AcDbArc::cast(e);
                           ASSERT_NE(arc, nullptr);
                           // DXF gives the angle in degrees and the class answers in radians: 90
                           // becomes pi/2. The tolerance leaves room for rounding in the
                           // conversion.
                           EXPECT_NEAR(arc->endAngle(), 1.5707963267948966, 1e-12);
                       }},
        MarkerlessCase{"PolylineWithVertices",
                       "  0\nPOLYLINE\n  8\nWALLS\n 66\n1\n 10\n0\n 20\n0\n 30\n0\n 70\n1\n"
                       "  0\nVERTEX\n  8\nWALLS\n 10\n0\n 20\n0\n 30\n0\n 42\n1\n"
                       "  0\nVERTEX\n  8\nWALLS\n 10\n4\n 20\n0\n 30\n0\n"
                       "  0\nVERTEX\n  8\nWALLS\n 10\n4\n 20\n3\n 30\n0\n"
                       "  0\nSEQEND\n  8\nWALLS\n",
                       [](AcDbEntity* e) {
                           auto* polyline = AcDb2dPolyline::cast(e);
                           ASSERT_NE(polyline, nullptr);
                           // Bit 1 of group 70 in the POLYLINE record closes it. The vertices are
                           // records of their own that follow it up to SEQEND.
                           EXPECT_TRUE(polyline->isClosed());
                           // An ASSERT, because vertices 0 and 2 are used below without another
                           // look at the count.
                           ASSERT_EQ(polyline->vertexCount(), 3);
                           // A bulge is the tangent of a quarter of the arc's angle, so 1 is a
                           // half circle: tan(180/4 degrees) = 1.
                           EXPECT_EQ(polyline->vertexAt(0)->bulge(), 1.0);
                           expectPoint(AcGePoint3d(4, 3, 0), polyline->vertexAt(2)->position());
                       }},
        MarkerlessCase{"Insert",
                       "  0\nINSERT\n  8\nWALLS\n  2\nDOOR\n 10\n10\n 20\n20\n 30\n0\n 41\n2\n "
                       "42\n2\n 43\n2\n 50\n90\n",
                       [](AcDbEntity* e) {
                           auto* reference = AcDbBlockReference::cast(e);
                           ASSERT_NE(reference, nullptr);
                           expectPoint(AcGePoint3d(10, 20, 0), reference->position());
                           EXPECT_EQ(reference->scaleFactors().sx, 2.0);
                           AcDbVoidPtrArray pieces;
                           // Exploding puts the block's line through the whole transform of the
                           // reference, so it tests base point, scale, rotation and position
                           // together.
                           ASSERT_EQ(reference->explode(pieces), Acad::eOk);
                           ASSERT_EQ(pieces.length(), 1);
                           auto* line = static_cast<AcDbLine*>(pieces[0]);
                           // The block's base point (1,1) lands on the position.
                           expectPoint(AcGePoint3d(10, 20, 0), line->startPoint());
                           // The block's line ends at (2,1), which is (1,0) from the base point.
                           // Scaled by 2 it is (2,0), turned by 90 degrees (0,2), and moved to the
                           // position (10,22).
                           expectPoint(AcGePoint3d(10, 22, 0), line->endPoint());
                           // Exploded pieces belong to no database, so the test has to free them.
                           delete line;
                       }}),
    [](const testing::TestParamInfo<MarkerlessCase>& info) {
        return std::string(info.param.name);
    });

// One version code put into the otherwise unchanged R12 drawing. The flag chooses whether the read
// must succeed, and with it where the words are looked for.
struct VersionCase {
    const char* code;
    bool read;
    const char* words;  // in the note of a read drawing, in the error of a refused one
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.code;
}

class OlderVersion : public testing::TestWithParam<VersionCase> {};

// The body stays the same for every case, so the result depends on the version code in the header
// alone.
TEST_P(OlderVersion, IsReadWithANoteOrRefusedWithItsReason)
{
    const VersionCase& c = GetParam();
    std::string text =
        r12Drawing("  0\nLINE\n  8\nWALLS\n 10\n1\n 20\n2\n 30\n0\n 11\n3\n 21\n4\n 31\n0\n");
    text.replace(text.find("AC1009"), 6, c.code);
    AcDbDatabase db(false);
    const Acad::ErrorStatus es = db.readDxfString(text, L"old.dxf");
    if (!c.read) {
        EXPECT_NE(es, Acad::eOk);
        EXPECT_NE(narrow(db.lastDxfError()).find(c.words), std::string::npos)
            << narrow(db.lastDxfError());
        // A refused drawing has nothing more to check; its reason was in the error.
        return;
    }
    ASSERT_EQ(es, Acad::eOk) << narrow(db.lastDxfError());
    // Exactly one note is expected, so a drawing that is merely old must cause no other remark on
    // its way in.
    ASSERT_EQ(db.readNotes().size(), 1u);
    EXPECT_NE(narrow(db.readNotes()[0]).find(c.words), std::string::npos)
        << narrow(db.readNotes()[0]);
    // After the read the database answers with the version it will be saved as. The version it was
    // read from is left in the note.
    EXPECT_EQ(db.dxfVersion(), "AC1015");
}

// The R10 case spells out the end of the note's sentence; the other cases look only for the name
// of their version.
INSTANTIATE_TEST_SUITE_P(Dxf, OlderVersion,
                         testing::Values(VersionCase{"AC1006", true,
                                                     "version R10 (AC1006); it is saved as DXF of "
                                                     "version 2000 (AC1015)"},
                                         VersionCase{"AC1009", true, "R11/R12 (AC1009)"},
                                         VersionCase{"AC1012", true, "R13 (AC1012)"},
                                         VersionCase{"AC1014", true, "R14 (AC1014)"},
                                         VersionCase{"AC1004", false, "older than R10"}),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                             return std::string(info.param.code);
                         });

TEST(DxfOlder, SectionsInAnotherOrderLoseNothing)
{
    // Entities first, then the blocks they insert, then the header and the tables.
    const std::string text =
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\nWALLS\n100\nAcDbLine\n 10\n0\n 20\n0\n 30\n0\n"
        " 11\n1\n 21\n0\n 31\n0\n"
        "  0\nINSERT\n  5\n31\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\nDOOR\n"
        " 10\n5\n 20\n5\n 30\n0\n  0\nENDSEC\n" +
        kBlocks12 + "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n" +
        kTables12 + "  0\nEOF\n";
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfString(text, L"order.dxf"), Acad::eOk) << narrow(db.lastDxfError());
    std::string saved;
    // Written and read once more, so the entities must survive the writer as well as the unusual
    // order of the input.
    ASSERT_EQ(db.writeDxfString(saved), Acad::eOk);
    AcDbDatabase back(false);
    ASSERT_EQ(back.readDxfString(saved, L"saved.dxf"), Acad::eOk) << narrow(back.lastDxfError());
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, back.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // Class names are collected in the order of model space, so the comparison below covers the
    // order of the entities as well as their number.
    std::vector<std::wstring> kinds;
    for (const AcDbObjectId& id : ms->entityIds())
        kinds.push_back(id.objectClass()->name());
    ms->close();
    // The line inside DOOR must not appear here: it belongs to the block, and model space holds
    // just the reference to it.
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"AcDbLine", L"AcDbBlockReference"}));
}

TEST(DxfOlder, AReferenceThatNamesNothingIsNotedOnceAndKeptAsRead)
{
    // Some programs put a style's name where a dimension style expects the style's handle.
    const std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nDIMSTYLE\n  5\nA\n100\nAcDbSymbolTable\n "
        "70\n2\n"
        "  0\nDIMSTYLE\n105\n1B\n100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n"
        "  2\nStandard\n 70\n0\n340\nStandard\n"
        "  0\nDIMSTYLE\n105\n1C\n100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n"
        "  2\nOther\n 70\n0\n340\nStandard\n"
        "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        "  0\nLINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0\n 20\n0\n 30\n0\n"
        " 11\n1\n 21\n0\n 31\n0\n  0\nENDSEC\n  0\nEOF\n";
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfString(text, L"styles.dxf"), Acad::eOk) << narrow(db.lastDxfError());
    // Both dimension styles have a name in group 340, yet there is one note: it gives the place of
    // the first and counts the other.
    ASSERT_EQ(db.readNotes().size(), 1u);
    EXPECT_EQ(narrow(db.readNotes()[0]),
              "styles.dxf: line 38: 'Standard' is not a reference (group 340); it is read as "
              "no reference and kept as it is (and 1 more such values)");
    std::string saved;
    ASSERT_EQ(db.writeDxfString(saved), Acad::eOk);
    // The pattern starts at the digits of the code, so blanks the writer puts before it do not
    // matter. Each search starts one character after the last hit, so none is counted twice.
    size_t kept = 0;
    for (size_t at = saved.find("340\nStandard\n"); at != std::string::npos;
         at = saved.find("340\nStandard\n", at + 1))
        ++kept;
    // One for each style: the unusable name is written back as it was and not replaced by a null
    // handle.
    EXPECT_EQ(kept, 2u);
}

}  // namespace
