// Compound entities that the collection of curves explodes: what each gives as pieces, read
// from drawings that ezdxf writes or built in code, and written back unchanged.
#include "dxftestutil.h"

#include "database/dbarc.h"
#include "database/dbdatabase.h"
#include "database/dbdict.h"
#include "database/dbellipse.h"
#include "database/dbforeign.h"
#include "database/dbline.h"
#include "database/dbmline.h"
#include "database/dbmpolygon.h"
#include "database/dbpolyline.h"
#include "database/dbregion.h"
#include "database/dbsymtb.h"
#include "database/dbtable.h"
#include "database/dbtext.h"
#include "geometry/gematrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace dbtest;

namespace {

// Runs a piece of Python that has doc and msp at hand, saves the drawing and reads it into db. The
// body is joined directly to the saveas line, so its last line must end with a line break. The
// path is returned for tests that compare with the original file.
std::string load(AcDbDatabase& db, const std::string& testName, const std::string& body)
{
    const std::string dir = scratchDir(testName);
    const std::string path = dir + "/in.dxf";
    std::string script = "import ezdxf, math\ndoc = ezdxf.new('R2018')\nmsp = doc.modelspace()\n" +
                         body + "doc.saveas(r'''" + path + "''')\n";
    std::string out;
    EXPECT_EQ(runPython(script, out), 0) << out;
    const Acad::ErrorStatus es = db.readDxfFile(widen(path).c_str());
    EXPECT_EQ(es, Acad::eOk);
    return path;
}

// The model-space entities of one exact class, in drawing order.
template <class T>
std::vector<T*> entitiesOf(AcDbDatabase& db)
{
    // Gives pointers taken from the ids' stubs without opening the objects, so they last no longer
    // than the database and suit reading. Tests that change an entity open it by its id. Comparing
    // isA() keeps derived classes out: a table is not found among block references. If model space
    // cannot be opened the list is empty, which the callers' size checks report.
    std::vector<T*> found;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return found;
    for (const AcDbObjectId& id : ms->entityIds())
        if (id.stub()->object && id.stub()->object->isA() == T::desc())
            found.push_back(static_cast<T*>(id.stub()->object.get()));
    ms->close();
    return found;
}

// A piece as text: "L x0,y0 x1,y1" for lines (ends in the order of their texts) and "A cx,cy r a0 a1" for arcs.
std::string describe(const AcRxObject* piece)
{
    // Four decimals hide rounding noise. Values nearer to zero than 5e-5 are printed as plain
    // zero, because a result such as -1e-17 would otherwise read "-0.0000" and not match "0.0000".
    auto fmt = [](double v) {
        std::ostringstream s;
        s.precision(4);
        s << std::fixed << (std::fabs(v) < 5e-5 ? 0.0 : v);
        return s.str();
    };
    // The z coordinate is left out, so two pieces that differ only in height get the same text.
    auto pt = [&](const AcGePoint3d& p) { return fmt(p.x) + "," + fmt(p.y); };
    if (auto* l = AcDbLine::cast(piece)) {
        // The ends are ordered as text and not as numbers: "21.0000,5.0000" comes before
        // "5.0000,5.0000" since '2' sorts before '5'. Expected lines must be written the same way,
        // with a leading minus before all digits.
        std::string a = pt(l->startPoint()), b = pt(l->endPoint());
        if (b < a)
            std::swap(a, b);
        return "L " + a + " " + b;
    }
    // Arcs keep their start and end angles in order, as swapping them would describe the other
    // part of the circle.
    if (auto* arc = AcDbArc::cast(piece))
        return "A " + pt(arc->center()) + " " + fmt(arc->radius()) + " " + fmt(arc->startAngle()) +
               " " + fmt(arc->endAngle());
    if (auto* circle = AcDbCircle::cast(piece))
        return "C " + pt(circle->center()) + " " + fmt(circle->radius());
    return std::string("? ") + (piece ? "object" : "null");
}

// Explodes an entity and gives its pieces as sorted texts, so that tests do not depend on the
// order of the pieces. Each piece must be a new object in no drawing, which is why it can be
// deleted here. A test that expects a failure passes the status in, and gets back whatever pieces
// were given, normally none.
std::vector<std::string> explodeSorted(const AcDbEntity* ent,
                                       Acad::ErrorStatus expected = Acad::eOk)
{
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(ent->explode(pieces), expected);
    std::vector<std::string> out;
    for (int i = 0; i < pieces.length(); ++i) {
        auto* obj = static_cast<AcDbObject*>(pieces[i]);
        out.push_back(describe(obj));
        EXPECT_TRUE(obj->isNewObject());
        delete obj;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Puts an expected list in the same order as explodeSorted, so that tests can list pieces in
// whatever order reads best.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The record of the first entity of a name in a written drawing, group lines only.
std::string recordOf(const std::string& dxf, const std::string& name,
                     const std::string& stopAt = "  0\n")
{
    // The name must fill its line: "MLINE" with the line break after it does not match a record
    // called MLINESTYLE.
    const std::string head = "  0\n" + name + "\n";
    const size_t b = dxf.find(head);
    if (b == std::string::npos)
        return {};
    // The search starts behind the record's own head, which would otherwise be found as its end.
    // If no further record follows, e is npos and substr runs to the end of the text.
    const size_t e = dxf.find(stopAt, b + head.size());
    return dxf.substr(b, e - b);
}

// A file that cannot be opened gives an empty text.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Multilines

TEST(Mline, ExplodesIntoElementLinesWithTheOffsetsOfItsStyle)
{
    // The path itself carries the upper element, and the lower one runs one unit to its right. At
    // the corner (10,0) the lower lines are extended until they meet at (11,-1).
    AcDbDatabase db(false);
    load(db, "mline_standard", "msp.add_mline([(0, 0), (10, 0), (10, 5)])\n");
    auto mlines = entitiesOf<AcDbMline>(db);
    ASSERT_EQ(mlines.size(), 1u);
    EXPECT_EQ(mlines[0]->numVertices(), 3);
    // The standard style has elements at +0.5 and -0.5, justified at the top.
    EXPECT_EQ(explodeSorted(mlines[0]),
              sorted({"L 0.0000,0.0000 10.0000,0.0000", "L 10.0000,0.0000 10.0000,5.0000",
                      "L 0.0000,-1.0000 11.0000,-1.0000", "L 11.0000,-1.0000 11.0000,5.0000"}));
}

// One style of two elements at +1 and -1 is drawn along a straight path with a vertex in the
// middle, and the style's flags decide what is added. The element lines are the same in every case
// and break at x = 10 although the path does not turn there.
TEST(Mline, StyleCapsAndMitersBecomeLinesAndArcs)
{
    struct Case {
        const char* name;
        int flags;
        const char* extra;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> elements = {
        "L 0.0000,1.0000 10.0000,1.0000", "L 0.0000,-1.0000 10.0000,-1.0000",
        "L 10.0000,1.0000 20.0000,1.0000", "L 10.0000,-1.0000 20.0000,-1.0000"};
    // Adds the four element lines to the pieces that a case expects on top of them.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), elements.begin(), elements.end());
        return more;
    };
    // The flags are bits of the DXF style: 2 draws the joint at an inner vertex, 16 and 256 close
    // the start and the end with a line, 64 and 1024 with an arc. The round start is the left half
    // of a circle of radius 1, from 1.5708 to 4.7124, and the round end is the right half. Bits 4
    // and 8 belong to the multiline and suppress its start and end caps, so the last case falls
    // back to the bare elements.
    const std::vector<Case> cases = {
        {"plain", 0, "", elements},
        {"square", 16 | 256, "",
         with({"L 0.0000,-1.0000 0.0000,1.0000", "L 20.0000,-1.0000 20.0000,1.0000"})},
        {"miters", 2, "", with({"L 10.0000,-1.0000 10.0000,1.0000"})},
        {"round", 64 | 1024, "",
         with({"A 0.0000,0.0000 1.0000 1.5708 4.7124", "A 20.0000,0.0000 1.0000 4.7124 1.5708"})},
        {"suppressed", 16 | 256, "m.dxf.flags = m.dxf.flags | 4 | 8\n", elements},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbDatabase db(false);
        // The extra text of a case comes last because it changes m, which the line before it
        // makes. Justification 1 centres the elements on the path, which leaves them at y = 1 and
        // y = -1.
        std::string body = "st = doc.mline_styles.new('WIDE')\n"
                           "st.dxf.flags = " +
                           std::to_string(c.flags) +
                           "\n"
                           "st.elements.append(1.0)\nst.elements.append(-1.0)\n"
                           "m = msp.add_mline([(0, 0), (10, 0), (20, 0)], "
                           "dxfattribs={'style_name': 'WIDE', 'justification': 1})\n" +
                           std::string(c.extra);
        load(db, std::string("mline_") + c.name, body);
        auto mlines = entitiesOf<AcDbMline>(db);
        ASSERT_EQ(mlines.size(), 1u);
        EXPECT_EQ(explodeSorted(mlines[0]), sorted(c.expected));
    }
}

// The style has to be in the drawing before the multiline can refer to it, as setStyle takes an
// id. The multiline itself is in no drawing and lives on the stack.
TEST(Mline, BuiltInCodeMatchesTheHostsElementPoints)
{
    AcDbDatabase db(true);
    auto* style = new AcDbMlineStyle;
    int index = 0;
    style->addElement(index, 0.5);
    style->addElement(index, -0.5);
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(acdbOpenObject(nod, db.namedObjectsDictionaryId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId styleId;
    ASSERT_EQ(nod->setAt(L"PLANIVO_MLSTYLE", style, styleId), Acad::eOk);
    style->close();
    nod->close();

    AcDbMline mline;
    ASSERT_EQ(mline.setStyle(styleId), Acad::eOk);
    mline.setJustification(Mline::kZero);
    // The offsets of 0.5 become 1.0. At the two corners of 45 degrees the mitered element moves 1
    // / tan(22.5 degrees) = 2.4142 along the side, so the outer element has a corner at (-2.4142,
    // -1) and the inner one at (2.4142, 1). At the right angle the shift is 1 both ways, giving
    // (11, -1) and (9, 1).
    mline.setScale(2.0);
    mline.appendSeg(AcGePoint3d(0, 0, 0));
    mline.appendSeg(AcGePoint3d(10, 0, 0));
    mline.appendSeg(AcGePoint3d(10, 10, 0));
    mline.setClosedMline(true);
    ASSERT_EQ(mline.numElements(), 2);
    // Scale 2 puts the elements one unit either side of the closed triangle; its corners are
    // mitered, so each element gives one line per side.
    EXPECT_EQ(explodeSorted(&mline),
              sorted({"L -2.4142,-1.0000 11.0000,-1.0000", "L 11.0000,-1.0000 11.0000,12.4142",
                      "L -2.4142,-1.0000 11.0000,12.4142", "L 2.4142,1.0000 9.0000,1.0000",
                      "L 9.0000,1.0000 9.0000,7.5858", "L 2.4142,1.0000 9.0000,7.5858"}));
}

// Covers both ways of writing: an untouched entity repeats the groups it was read from, and a
// touched one is written from its data.
TEST(Mline, UnchangedMultilineAndStyleAreWrittenBackAsRead)
{
    AcDbDatabase db(false);
    const std::string path = load(
        db, "mline_roundtrip",
        "st = doc.mline_styles.new('WIDE')\nst.elements.append(1.0)\nst.elements.append(-1.0)\n"
        "msp.add_mline([(0, 0), (10, 0), (10, 5)], dxfattribs={'style_name': 'WIDE'})\n");
    std::string text;
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    const std::string original = readFile(path);
    const std::string written = recordOf(text, "MLINE");
    ASSERT_FALSE(written.empty());
    // Handles may be renumbered; the class groups after the subclass marker stay as read.
    auto body = [](const std::string& rec) { return rec.substr(rec.find("AcDbMline")); };
    EXPECT_EQ(body(written), body(recordOf(original, "MLINE")));

    // A modified multiline is written from its data and reads back the same.
    auto mlines = entitiesOf<AcDbMline>(db);
    ASSERT_EQ(mlines.size(), 1u);
    const std::vector<std::string> before = explodeSorted(mlines[0]);
    AcDbMline* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, mlines[0]->objectId(), AcDb::kForWrite), Acad::eOk);
    // Moving by nothing leaves the geometry alone but marks the entity as modified, which is what
    // switches it to being written from its data. The pieces after reading can therefore be
    // compared with those from before.
    open->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 0, 0)));
    open->close();
    EXPECT_TRUE(mlines[0]->isModifiedSinceRead());
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    AcDbDatabase again(false);
    ASSERT_EQ(again.readDxfString(text), Acad::eOk);
    auto reread = entitiesOf<AcDbMline>(again);
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(explodeSorted(reread[0]), before);
}

// The style handle '0' refers to no object. The elements are still expected at 0 and -1, where the
// standard style puts them when justified at the top.
TEST(Mline, MissingStyleStillGivesTheElementLines)
{
    AcDbDatabase db(false);
    load(db, "mline_nostyle", "m = msp.add_mline([(0, 0), (4, 0)])\nm.dxf.style_handle = '0'\n");
    auto mlines = entitiesOf<AcDbMline>(db);
    ASSERT_EQ(mlines.size(), 1u);
    EXPECT_EQ(explodeSorted(mlines[0]),
              sorted({"L 0.0000,0.0000 4.0000,0.0000", "L 0.0000,-1.0000 4.0000,-1.0000"}));
}

// ---------------------------------------------------------------------------------------------
// Tables

namespace {

// ezdxf keeps tables but does not make them: the record is added to its output around an
// anonymous block that ezdxf makes, as the host would have written it.
const char* kTableDrawing = R"PY(
blk = doc.blocks.new_anonymous_block(type_char='T')
for y in (0, -1, -2):
    blk.add_line((0, y), (8, y))
for x in (0, 4, 8):
    blk.add_line((x, 0), (x, -2))
blk.add_mtext('Area', dxfattribs={'insert': (2, -0.5), 'char_height': 0.25, 'attachment_point': 5})
blk.add_mtext('12.5', dxfattribs={'insert': (6, -1.5), 'char_height': 0.25, 'attachment_point': 5})
owner = msp.block_record_handle
doc.saveas(r'''OUT''')
text = open(r'''OUT''').read()
record = '\n'.join(['  0', 'ACAD_TABLE', '  5', 'FFF0', '330', owner, '100', 'AcDbEntity', '  8', '0',
    '100', 'AcDbBlockReference', '  2', blk.name, ' 10', '100.0', ' 20', '50.0', ' 30', '0.0', ' 50', '90.0',
    '100', 'AcDbTable', '280', '0', ' 11', '1.0', ' 21', '0.0', ' 31', '0.0', ' 90', '22', ' 91', '2', ' 92', '2',
    '141', '1.0', '141', '1.0', '142', '4.0', '142', '4.0',
    '171', '1', '  1', 'Area', '171', '1', '  1', '', '171', '1', '  1', '', '171', '1', '  1', '12.5']) + '\n'
at = text.index('ENTITIES')
end = text.index('  0\nENDSEC', at)
open(r'''OUT''', 'w').write(text[:end] + record + text[end:])
)PY";

// The text from contents() is the caller's to release, with free and not delete. A null result is
// treated as an empty text.
std::wstring contentsOf(const AcDbMText* t)
{
    ACHAR* raw = t->contents();
    std::wstring s = raw ? raw : L"";
    std::free(raw);
    return s;
}

}  // namespace

TEST(Table, ExplodesIntoTheLinesAndTextsOfItsBlockAtItsPosition)
{
    AcDbDatabase db(false);
    std::string body = kTableDrawing;
    const std::string dir = scratchDir("table_block");
    const std::string path = dir + "/in.dxf";
    // Puts the path in at all three places, one in saveas and two in open. The search starts over
    // each time, so the path itself must not contain the placeholder or the loop would not end.
    // The load helper does not fit here: it appends its own saveas, while this script has to
    // change the file after saving it.
    for (size_t at; (at = body.find("OUT")) != std::string::npos;)
        body.replace(at, 3, path);
    std::string out;
    ASSERT_EQ(
        runPython("import ezdxf\ndoc = ezdxf.new('R2018')\nmsp = doc.modelspace()\n" + body, out),
        0)
        << out;
    ASSERT_EQ(db.readDxfFile(widen(path).c_str()), Acad::eOk);
    auto tables = entitiesOf<AcDbTable>(db);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->numRows(), 2);
    EXPECT_EQ(tables[0]->numColumns(), 2);
    // A table is not a plain block reference for exact-class tests.
    EXPECT_NE(tables[0]->isA(), AcDbBlockReference::desc());
    // By kind it still counts as a block reference, so code that asks with isKindOf or cast meets
    // tables too.
    EXPECT_TRUE(tables[0]->isKindOf(AcDbBlockReference::desc()));

    AcDbVoidPtrArray pieces;
    ASSERT_EQ(tables[0]->explode(pieces), Acad::eOk);
    std::vector<std::string> lines;
    int texts = 0;
    for (int i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<AcDbEntity*>(pieces[i]);
        if (AcDbMText::cast(piece))
            ++texts;
        else
            lines.push_back(describe(piece));
        delete piece;
    }
    // The block holds two texts and so does the result; the empty cells of the table record add
    // none. The lines follow from the quarter turn, which takes a block point (x, y) to (100 - y,
    // 50 + x): the rule from (0,-1) to (8,-1) becomes x = 101 from y = 50 to 58.
    EXPECT_EQ(texts, 2);
    // Rotated a quarter turn about (100, 50).
    EXPECT_EQ(
        sorted(lines),
        sorted({"L 100.0000,50.0000 100.0000,58.0000", "L 101.0000,50.0000 101.0000,58.0000",
                "L 102.0000,50.0000 102.0000,58.0000", "L 100.0000,50.0000 102.0000,50.0000",
                "L 100.0000,54.0000 102.0000,54.0000", "L 100.0000,58.0000 102.0000,58.0000"}));

    // Unchanged, the record is written back with every table group as read.
    std::string text;
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    const std::string written = recordOf(text, "ACAD_TABLE");
    const std::string original = recordOf(readFile(path), "ACAD_TABLE");
    ASSERT_FALSE(written.empty());
    // The comparison starts at the block reference's marker because the groups before it hold
    // handles, which may be renumbered on writing.
    EXPECT_EQ(written.substr(written.find("AcDbBlockReference")),
              original.substr(original.find("AcDbBlockReference")));
}

// A table without a block of its own builds its pieces from sizes and cell texts. Widths 10 and 6
// reach from x = 5 to 21, and three rows of 2 go down from y = 5 to -1.
TEST(Table, BuiltInCodeExplodesIntoItsGridAndCellTexts)
{
    AcDbTable table;
    ASSERT_EQ(table.setSize(3, 2), Acad::eOk);
    table.setColumnWidth(10.0);
    // The call with one argument sets every column, so the width of a single column has to be set
    // after it.
    table.setColumnWidth(1, 6.0);
    table.setRowHeight(2.0);
    table.setTextString(0, 0, L"Title");
    table.setTextString(2, 1, L"3.25");
    table.setPosition(AcGePoint3d(5, 5, 0));
    // Rows are counted from 0, so with three of them row 3 is already outside. This call and the
    // negative height must be refused without changing the table, as the grid below still has rows
    // of 2 and the texts are just the two set above.
    EXPECT_EQ(table.setTextString(3, 0, L"outside"), Acad::eInvalidIndex);
    EXPECT_EQ(table.setRowHeight(0, -1.0), Acad::eInvalidInput);

    AcDbVoidPtrArray pieces;
    ASSERT_EQ(table.explode(pieces), Acad::eOk);
    std::vector<std::string> lines;
    std::vector<std::wstring> texts;
    for (int i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<AcDbEntity*>(pieces[i]);
        if (auto* t = AcDbMText::cast(piece)) {
            texts.push_back(contentsOf(t));
            // The first text is the title in cell (0,0), which spans x from 5 to 15 and y from 5
            // down to 3. Its location is the middle of that cell, (10, 4).
            if (texts.size() == 1) {
                EXPECT_NEAR(t->location().x, 10.0, 1e-9);
                EXPECT_NEAR(t->location().y, 4.0, 1e-9);
            }
        } else {
            lines.push_back(describe(piece));
        }
        delete piece;
    }
    // Texts come row by row, and the four empty cells give none.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Title", L"3.25"}));
    EXPECT_EQ(sorted(lines),
              sorted({"L 21.0000,5.0000 5.0000,5.0000", "L 21.0000,3.0000 5.0000,3.0000",
                      "L 21.0000,1.0000 5.0000,1.0000", "L 21.0000,-1.0000 5.0000,-1.0000",
                      "L 5.0000,-1.0000 5.0000,5.0000", "L 15.0000,-1.0000 15.0000,5.0000",
                      "L 21.0000,-1.0000 21.0000,5.0000"}));
}

// ---------------------------------------------------------------------------------------------
// MPolygons

TEST(MPolygon, ExplodesIntoOneClosedPolylinePerLoopWithItsBulges)
{
    AcDbDatabase db(false);
    load(db, "mpolygon",
         "mp = msp.add_mpolygon()\n"
         "mp.paths.add_polyline_path([(0, 0, 0), (10, 0, 0.5), (10, 10, 0), (0, 10, 0)], "
         "is_closed=True)\n"
         "mp.paths.add_polyline_path([(2, 2, 0), (4, 2, 0), (4, 4, 0), (2, 4, 0)], "
         "is_closed=True)\n");
    auto polys = entitiesOf<AcDbMPolygon>(db);
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0]->numMPolygonLoops(), 2);
    // A half-bulge side bows out: the area is the square, the cap, less the hole.
    const double sweep = 4.0 * std::atan(0.5);
    // A bulge is the tangent of a quarter of the arc's angle, so 0.5 means a sweep of 4 atan(0.5)
    // = 1.8546. With half the chord 5 and sin(sweep / 2) = 0.8 the radius is 6.25, the cap about
    // 17.47 and the whole area about 113.47.
    const double r = 5.0 / std::sin(sweep / 2.0);
    const double cap = 0.5 * r * r * (sweep - std::sin(sweep));
    double area = 0.0;
    ASSERT_EQ(polys[0]->getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 100.0 + cap - 4.0, 1e-9);

    AcDbVoidPtrArray pieces;
    ASSERT_EQ(polys[0]->explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    std::vector<std::string> segments;
    for (int i = 0; i < pieces.length(); ++i) {
        auto* pline = AcDbPolyline::cast(static_cast<AcRxObject*>(pieces[i]));
        ASSERT_NE(pline, nullptr);
        EXPECT_TRUE(pline->isClosed());
        // The loops are exploded a second time to see their sides. Four sides each make eight
        // segments, and the one bulge must come out as the one arc.
        AcDbVoidPtrArray segs;
        pline->explode(segs);
        for (int k = 0; k < segs.length(); ++k) {
            segments.push_back(describe(static_cast<AcRxObject*>(segs[k])));
            delete static_cast<AcDbObject*>(segs[k]);
        }
        delete pline;
    }
    EXPECT_EQ(segments.size(), 8u);
    EXPECT_EQ(std::count_if(segments.begin(), segments.end(),
                            [](const std::string& s) { return s[0] == 'A'; }),
              1);

    // Unchanged, it is written back as read; moved, it is written from its data and reads back.
    std::string text;
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    const std::string written = recordOf(text, "MPOLYGON");
    EXPECT_NE(written.find("AcDbMPolygon\n 70\n1\n"), std::string::npos);
    AcDbMPolygon* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, polys[0]->objectId(), AcDb::kForWrite), Acad::eOk);
    // The outer loop begins at x = 0 and bows out on its right side only, so after the move its
    // smallest x is exactly 5 while the area stays as it was.
    ASSERT_EQ(open->transformBy(AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0))), Acad::eOk);
    open->close();
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    AcDbDatabase again(false);
    ASSERT_EQ(again.readDxfString(text), Acad::eOk);
    auto reread = entitiesOf<AcDbMPolygon>(again);
    ASSERT_EQ(reread.size(), 1u);
    double movedArea = 0.0;
    reread[0]->getArea(movedArea);
    EXPECT_NEAR(movedArea, area, 1e-9);
    AcDbExtents ext;
    ASSERT_EQ(reread[0]->getGeomExtents(ext), Acad::eOk);
    EXPECT_NEAR(ext.minPoint().x, 5.0, 1e-9);
}

// Mirroring reverses the direction of a loop, so the signs of its bulges have to turn as well. If
// they did not, the half circle would bow into the square: the area would be 16 - 2 pi instead of
// 16 + 2 pi, and the lowest y would be 0 instead of -2.
TEST(MPolygon, MirroredLoopsKeepTheirArcsOnTheSameSide)
{
    AcDbMPolygon mp;
    AcGePoint2dArray pts;
    AcGeDoubleArray bulges;
    // Each entry is x, y and the bulge of the side that starts there. Bulge 1 is a half circle,
    // here of radius 2 on the bottom side, which reaches down to y = -2 because the loop runs
    // anticlockwise.
    for (auto [x, y, b] :
         {std::tuple{0.0, 0.0, 1.0}, {4.0, 0.0, 0.0}, {4.0, 4.0, 0.0}, {0.0, 4.0, 0.0}}) {
        pts.append(AcGePoint2d(x, y));
        bulges.append(b);
    }
    ASSERT_EQ(mp.appendMPolygonLoop(pts, bulges), Acad::eOk);
    // A degenerate loop is refused.
    AcGePoint2dArray flat;
    // Three points on one straight line enclose nothing.
    flat.append(AcGePoint2d(0, 0));
    flat.append(AcGePoint2d(1, 0));
    flat.append(AcGePoint2d(2, 0));
    EXPECT_EQ(mp.appendMPolygonLoop(flat, AcGeDoubleArray()), Acad::eInvalidInput);
    double before = 0.0, after = 0.0;
    mp.getArea(before);
    // The half circle on the bottom side bulges below y = 0; mirrored in x it still does.
    AcGeMatrix3d mirror;
    // Negating the first diagonal entry of the identity turns x into -x and leaves the rest alone.
    mirror.entry[0][0] = -1.0;
    ASSERT_EQ(mp.transformBy(mirror), Acad::eOk);
    mp.getArea(after);
    EXPECT_NEAR(after, before, 1e-9);
    AcDbExtents ext;
    mp.getGeomExtents(ext);
    EXPECT_NEAR(ext.minPoint().y, -2.0, 1e-9);
    EXPECT_NEAR(ext.maxPoint().y, 4.0, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Entities of other applications and zombies

TEST(ForeignEntity, RegisteredClassesAreSeenByNameAndExplodeIntoTheirCurves)
{
    for (const wchar_t* name :
         {L"AeccDbLotLine", L"AeccDbFeatureLine", L"AeccDbAlignment", L"AeccDbSurfaceTin",
          L"AcmPartList", L"AmgStdPart", L"AcDbZombieEntity"}) {
        // The trace needs a narrow string. Copying character by character works because these
        // names are plain ASCII.
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        AcRxClass* cls = AcDbForeignEntity::registerClass(name);
        ASSERT_NE(cls, nullptr);
        // Registering a name again must return the class already there. A second class of the same
        // name would break every comparison of class pointers, such as isA() == cls.
        EXPECT_EQ(AcDbForeignEntity::registerClass(name), cls);
        EXPECT_EQ(acrxFindClass(name), cls);
        AcDbForeignEntity ent(cls);
        EXPECT_EQ(ent.isA(), cls);
        EXPECT_EQ(std::wstring(ent.isA()->name()), name);
        EXPECT_TRUE(ent.isKindOf(AcDbEntity::desc()));
        EXPECT_FALSE(ent.isKindOf(AcDbCurve::desc()));
        // The curves are handed over: the test neither keeps nor deletes them. The move that
        // follows has to reach them, so the line from (0,0) to (4,0) explodes as (1,1) to (5,1).
        ASSERT_EQ(ent.addExplodeEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0))),
                  Acad::eOk);
        ASSERT_EQ(ent.addExplodeEntity(new AcDbArc(AcGePoint3d(0, 0, 0), 2.0, 0.0, 1.0)),
                  Acad::eOk);
        ent.transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 1, 0)));
        // A copy is of the same registered class, with copies of the curves.
        std::unique_ptr<AcDbForeignEntity> copy(static_cast<AcDbForeignEntity*>(ent.clone()));
        EXPECT_EQ(copy->isA(), cls);
        EXPECT_EQ(explodeSorted(copy.get()), sorted({"L 1.0000,1.0000 5.0000,1.0000",
                                                     "A 1.0000,1.0000 2.0000 0.0000 1.0000"}));
        EXPECT_EQ(explodeSorted(&ent), explodeSorted(copy.get()));
        // Once a failing status is set, explode must return it and give no pieces, even though the
        // entity holds curves.
        copy->setExplodeStatus(Acad::eNotApplicable);
        EXPECT_TRUE(explodeSorted(copy.get(), Acad::eNotApplicable).empty());
    }
}

TEST(ForeignEntity, RecordOfARegisteredClassIsReadAsItsEntityAndWrittenBackWhole)
{
    // The second name is that of the DXF record. It has to be known before the drawing is read,
    // since it links the record AECC_FEATURE_LINE to the class AeccDbFeatureLine.
    AcDbForeignEntity::registerClass(L"AeccDbFeatureLine", L"AECC_FEATURE_LINE");
    const std::string dir = scratchDir("foreign");
    const std::string path = dir + "/in.dxf";
    // The line is there to show that ordinary entities around the foreign record are still read.
    // The record is spliced in just before the end of the entities section, so it comes second in
    // model space.
    std::string script = "import ezdxf\ndoc = ezdxf.new('R2018')\nmsp = "
                         "doc.modelspace()\nmsp.add_line((0, 0), (1, 1))\n"
                         "doc.saveas(r'''OUT''')\ntext = open(r'''OUT''').read()\n"
                         "record = '\\n'.join(['  0', 'AECC_FEATURE_LINE', '  5', 'FFF1', '330', "
                         "msp.block_record_handle, '100', "
                         "'AcDbEntity', '  8', '0', '100', 'AeccDbFeatureLine', ' 90', '7', '  1', "
                         "'kept']) + '\\n'\n"
                         "at = text.index('ENTITIES')\nend = text.index('  0\\nENDSEC', at)\n"
                         "open(r'''OUT''', 'w').write(text[:end] + record + text[end:])\n";
    // Replaces all three placeholders; as in the table test, the path must not contain the
    // placeholder itself.
    for (size_t at; (at = script.find("OUT")) != std::string::npos;)
        script.replace(at, 3, path);
    std::string out;
    ASSERT_EQ(runPython(script, out), 0) << out;
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(path).c_str()), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    std::vector<AcDbObjectId> ids = ms->entityIds();
    ms->close();
    ASSERT_EQ(ids.size(), 2u);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, ids[1], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(std::wstring(ent->isA()->name()), L"AeccDbFeatureLine");
    // Without its application the entity gives no curves, and cannot be moved.
    EXPECT_TRUE(explodeSorted(ent).empty());
    ent->close();
    std::string text;
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    const std::string written = recordOf(text, "AECC_FEATURE_LINE");
    // The groups 90 and 1 of the record mean nothing to this program, but they must follow the
    // subclass marker unchanged and in order.
    EXPECT_NE(written.find("AeccDbFeatureLine\n 90\n7\n  1\nkept\n"), std::string::npos) << written;
}

// ---------------------------------------------------------------------------------------------
// Regions

TEST(Region, MadeFromClosedCurvesAndChainsExplodesIntoItsBoundary)
{
    // The curves are local objects and the array merely points at them, so createFromCurves must
    // not take them over. The second side has bulge 1 and is a half circle.
    AcDbPolyline square;
    square.addVertexAt(0, AcGePoint2d(0, 0), 0.0);
    square.addVertexAt(1, AcGePoint2d(4, 0), 1.0);
    square.addVertexAt(2, AcGePoint2d(4, 4), 0.0);
    square.addVertexAt(3, AcGePoint2d(0, 4), 0.0);
    square.setClosed(true);
    AcDbCircle circle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 3.0);
    // A triangle of lines given out of order, one of them reversed; two lines that do not close.
    AcDbLine t1(AcGePoint3d(10, 10, 0), AcGePoint3d(14, 10, 0));
    AcDbLine t2(AcGePoint3d(10, 13, 0), AcGePoint3d(10, 10, 0));
    AcDbLine t3(AcGePoint3d(14, 10, 0), AcGePoint3d(10, 13, 0));
    AcDbLine o1(AcGePoint3d(30, 0, 0), AcGePoint3d(31, 0, 0));
    AcDbLine o2(AcGePoint3d(31, 0, 0), AcGePoint3d(31, 1, 0));
    AcDbVoidPtrArray curves, regions;
    // The curves of the triangle and of the open chain are mixed with the closed ones, so
    // neighbours in the list need not belong together.
    for (AcDbEntity* e :
         std::initializer_list<AcDbEntity*>{&square, &t1, &o1, &circle, &t2, &o2, &t3})
        curves.append(e);
    ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
    // The polyline, the circle and the joined triangle, in that order: curves closed in themselves
    // come before the chain, although t1 stands ahead of the circle in the list. The open pair is
    // passed over without an error because other regions could be made.
    ASSERT_EQ(regions.length(), 3);
    std::vector<std::vector<std::string>> boundaries;
    for (int i = 0; i < regions.length(); ++i) {
        std::unique_ptr<AcDbRegion> region(static_cast<AcDbRegion*>(regions[i]));
        EXPECT_EQ(region->isA(), AcDbRegion::desc());
        // The region is moved before it is copied and the copy is exploded, so the boundaries at y
        // + 100 show that both the move and the clone carry the curves along.
        region->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 100, 0)));
        std::unique_ptr<AcDbRegion> copy(static_cast<AcDbRegion*>(region->clone()));
        boundaries.push_back(explodeSorted(copy.get()));
    }
    EXPECT_EQ(boundaries[0].size(), 4u);  // the polyline's four segments
    EXPECT_EQ(std::count_if(boundaries[0].begin(), boundaries[0].end(),
                            [](const std::string& s) { return s[0] == 'A'; }),
              1);
    EXPECT_EQ(boundaries[1], std::vector<std::string>{"C 20.0000,100.0000 3.0000"});
    EXPECT_EQ(boundaries[2],
              sorted({"L 10.0000,110.0000 14.0000,110.0000", "L 10.0000,110.0000 10.0000,113.0000",
                      "L 10.0000,113.0000 14.0000,110.0000"}));
    // The given curves stay as they were.
    EXPECT_EQ(t1.startPoint(), AcGePoint3d(10, 10, 0));

    // With nothing closed in the input, the call fails and leaves the list of results empty.
    AcDbVoidPtrArray openOnly, none;
    openOnly.append(&o1);
    openOnly.append(&o2);
    EXPECT_EQ(AcDbRegion::createFromCurves(openOnly, none), Acad::eInvalidInput);
    EXPECT_EQ(none.length(), 0);
}

// A region read from a file has no boundary curves, unlike one made from curves. Exploding it
// succeeds with no pieces, and moving it is refused, because its modeller data would not move with
// it. The record must still be written with its geometry marker.
TEST(Region, ReadFromADrawingKeepsItsModellerDataAndGivesNoCurves)
{
    AcDbDatabase db(false);
    load(db, "region", "msp.add_region()\n");
    auto regions = entitiesOf<AcDbRegion>(db);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(explodeSorted(regions[0]).empty());
    AcDbRegion* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, regions[0]->objectId(), AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(open->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))),
              Acad::eNotApplicable);
    open->close();
    std::string text;
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    EXPECT_NE(recordOf(text, "REGION").find("AcDbModelerGeometry"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// External references

namespace {

// Writes a drawing with ezdxf: lines from (0,0) to each (x, 1), and external references
// (block name, path) each inserted once.
void writeXrefDrawing(const std::string& path, const std::vector<int>& lineEnds,
                      const std::vector<std::pair<std::string, std::string>>& refs)
{
    // Both the lines and the references are written as script text. Each reference is inserted at
    // (100, 0) at twice its size, which the expected pieces below rely on. A failed ASSERT leaves
    // just this helper, not the test that called it.
    std::string script = "import ezdxf\ndoc = ezdxf.new('R2018')\nmsp = doc.modelspace()\n";
    for (int x : lineEnds)
        script += "msp.add_line((0, 0), (" + std::to_string(x) + ", 1))\n";
    for (const auto& [name, file] : refs)
        script += "doc.add_xref_def(r'''" + file + "''', '" + name + "')\nmsp.add_blockref('" +
                  name + "', (100, 0), dxfattribs={'xscale': 2, 'yscale': 2, 'zscale': 2})\n";
    script += "doc.saveas(r'''" + path + "''')\n";
    std::string out;
    ASSERT_EQ(runPython(script, out), 0) << out;
}

// Gives -1 when the block is missing or cannot be opened, so that 0 means a block that exists and
// is empty. The flag is set on success only; callers give it a starting value.
int blockEntityCount(AcDbDatabase& db, const wchar_t* name, bool* isXref = nullptr)
{
    AcDbBlockTable* table = nullptr;
    if (db.getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return -1;
    AcDbBlockTableRecord* rec = nullptr;
    const Acad::ErrorStatus es = table->getAt(name, rec, AcDb::kForRead);
    table->close();
    if (es != Acad::eOk)
        return -1;
    const int n = static_cast<int>(rec->entityIds().size());
    if (isXref)
        *isXref = rec->isFromExternalReference();
    rec->close();
    return n;
}

}  // namespace

// The reference names "part.dxf" without a folder, so it has to be found beside main.dxf. The
// part's line to (3,1) is doubled and moved by 100 to end at (106,2), and the one to (4,1) at
// (108,2).
TEST(Xref, ReferencedDrawingIsLoadedIntoItsBlockAndNeverWrittenBack)
{
    const std::string dir = scratchDir("xref_load");
    writeXrefDrawing(dir + "/part.dxf", {3, 4}, {});
    writeXrefDrawing(dir + "/main.dxf", {1}, {{"PART", "part.dxf"}});
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(dir + "/main.dxf").c_str()), Acad::eOk);
    EXPECT_TRUE(db.xrefMessages().empty());
    bool isXref = false;
    EXPECT_EQ(blockEntityCount(db, L"PART", &isXref), 2);
    EXPECT_TRUE(isXref);
    // The reference explodes into the part's lines, scaled and moved.
    auto refs = entitiesOf<AcDbBlockReference>(db);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(explodeSorted(refs[0]),
              sorted({"L 100.0000,0.0000 106.0000,2.0000", "L 100.0000,0.0000 108.0000,2.0000"}));

    std::string text;
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    AcDbDatabase again(false);
    ASSERT_EQ(again.readDxfString(text), Acad::eOk);
    // The block must still be in the written drawing, since a lost one would give -1, but without
    // the two lines that were loaded into it.
    EXPECT_EQ(blockEntityCount(again, L"PART"), 0);
}

TEST(Xref, MissingDamagedOrCyclicReferencesLeaveEmptyBlocksWithAMessage)
{
    const std::string dir = scratchDir("xref_bad");
    {
        // The inner scope closes the stream, so the text is on disk before the drawing that refers
        // to it is read. The text breaks off inside a line whose coordinate is no number.
        std::ofstream bad(dir + "/damaged.dxf");
        bad << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n";
    }
    writeXrefDrawing(dir + "/b.dxf", {5}, {{"A", "a.dxf"}});
    writeXrefDrawing(dir + "/a.dxf", {2},
                     {{"B", "b.dxf"},
                      {"GONE", "nowhere/gone.dxf"},
                      {"BROKEN", "damaged.dxf"},
                      {"SELF", "a.dxf"}});
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(dir + "/a.dxf").c_str()), Acad::eOk);
    // Reading a must succeed although four of the references met on the way fail. The good part of
    // b is still loaded.
    EXPECT_EQ(blockEntityCount(db, L"B"), 2);  // b's line and its own (empty) reference back to a
    EXPECT_EQ(blockEntityCount(db, L"GONE"), 0);
    EXPECT_EQ(blockEntityCount(db, L"BROKEN"), 0);
    EXPECT_EQ(blockEntityCount(db, L"SELF"), 0);
    const std::vector<std::wstring>& messages = db.xrefMessages();
    ASSERT_EQ(messages.size(), 4u);
    // Counts the messages that contain a text. Block names are searched with their quotation
    // marks, as a bare A could also turn up inside other words.
    auto mentions = [&](const std::wstring& what) {
        return std::count_if(messages.begin(), messages.end(), [&](const std::wstring& m) {
            return m.find(what) != std::wstring::npos;
        });
    };
    EXPECT_EQ(mentions(L"\"GONE\""), 1);
    EXPECT_EQ(mentions(L"\"BROKEN\""), 1);
    EXPECT_EQ(mentions(L"\"SELF\""), 1);
    EXPECT_EQ(mentions(L"\"A\""), 1);  // b's reference back to a, refused while a loads
    // The two cycles: a naming itself through SELF, and b naming a while a is still being read.
    EXPECT_EQ(mentions(L"refers back"), 2);
}

TEST(Xref, ADrawingReferencedManyTimesAlongAChainIsReadOnce)
{
    // Each level references the next twice: read once per reference, level 16 would be read
    // 65536 times.
    const std::string dir = scratchDir("xref_chain");
    const int depth = 16;
    // Writes level0 to level16, seventeen files. Every level but the last names the next one under
    // two block names, and each has one line of its own.
    for (int level = depth; level >= 0; --level) {
        std::vector<std::pair<std::string, std::string>> refs;
        if (level < depth) {
            const std::string next = "level" + std::to_string(level + 1) + ".dxf";
            refs = {{"NEXT_A", next}, {"NEXT_B", next}};
        }
        writeXrefDrawing(dir + "/level" + std::to_string(level) + ".dxf", {level + 1}, refs);
    }
    // The counter runs over the whole process and other tests add to it, so the difference counts
    // and not the value.
    const unsigned long before = PlvDrawingFilesRead();
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(dir + "/level0.dxf").c_str()), Acad::eOk);
    // Seventeen files, each read once, whatever the number of paths leading to it.
    EXPECT_EQ(PlvDrawingFilesRead() - before, static_cast<unsigned long>(depth + 1));
    EXPECT_TRUE(db.xrefMessages().empty());
    // The first level's blocks hold the second level's line and its two references.
    EXPECT_EQ(blockEntityCount(db, L"NEXT_A"), 3);
    EXPECT_EQ(blockEntityCount(db, L"NEXT_B"), 3);
}

// A device such as /dev/zero gives bytes without end, so it must be turned away before reading
// starts. Both references still leave an empty block, and the messages come in the order of the
// references.
TEST(Xref, ADeviceOrAFolderNamedAsADrawingIsNotRead)
{
    const std::string dir = scratchDir("xref_device");
    writeXrefDrawing(dir + "/main.dxf", {1}, {{"ZERO", "/dev/zero"}, {"FOLDER", dir}});
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(dir + "/main.dxf").c_str()), Acad::eOk);
    EXPECT_EQ(blockEntityCount(db, L"ZERO"), 0);
    EXPECT_EQ(blockEntityCount(db, L"FOLDER"), 0);
    const std::vector<std::wstring>& messages = db.xrefMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(L"not a regular file"), std::wstring::npos);
    EXPECT_NE(messages[1].find(L"a folder, not a drawing file"), std::wstring::npos);
}

// ---------------------------------------------------------------------------------------------
// Fitted old-style polylines: the host draws (and explodes) the generated vertices, never the
// frame that controls a spline fit.

TEST(FittedPolyline, ExplodesAlongTheGeneratedVertices)
{
    struct Case {
        const char* name;
        int flags;
        const char* vertices;  // python list of (x, y, bulge, vertex flags)
        std::vector<std::string> expected;
    };
    // A polyline flag of 4 marks a spline fit, where vertices with flag 16 are the control frame
    // and those with 8 the curve itself: (5,5) must not appear in the pieces. A flag of 2 marks a
    // curve fit, whose added vertex (flag 1) counts like the rest. There a bulge of 1 between
    // (0,0) and (10,0) gives the lower half circle about (5,0), from 3.1416 to 0. The last
    // vertex's bulge has no side to act on, since the polylines are open.
    const std::vector<Case> cases = {
        {"spline_fit",
         4,
         "[(0, 0, 0, 8), (3, 2, 0, 8), (7, 2, 0, 8), (10, 0, 0, 8), (0, 0, 0, 16), (5, 5, 0, 16), "
         "(10, 0, 0, 16)]",
         {"L 0.0000,0.0000 3.0000,2.0000", "L 3.0000,2.0000 7.0000,2.0000",
          "L 10.0000,0.0000 7.0000,2.0000"}},
        {"curve_fit",
         2,
         "[(0, 0, 1, 0), (10, 0, 1, 1), (20, 0, 0, 0)]",
         {"A 5.0000,0.0000 5.0000 3.1416 0.0000", "A 15.0000,0.0000 5.0000 3.1416 0.0000"}},
        {"simple",
         0,
         "[(0, 0, 0, 0), (4, 0, 0, 0), (4, 3, 0, 0)]",
         {"L 0.0000,0.0000 4.0000,0.0000", "L 4.0000,0.0000 4.0000,3.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbDatabase db(false);
        // The polyline is made with two points that are then deleted, so that each vertex can be
        // appended with its own flags and bulge.
        load(db, std::string("fitted_") + c.name,
             std::string("pl = msp.add_polyline2d([(0, 0), (1, 1)], dxfattribs={'flags': ") +
                 std::to_string(c.flags) +
                 "})\n"
                 "del pl.vertices[:]\n"
                 "for x, y, b, f in " +
                 c.vertices +
                 ":\n"
                 "    pl.append_vertex((x, y), dxfattribs={'bulge': b, 'flags': f})\n");
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(ms->entityIds().size(), 1u);
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, ms->entityIds()[0], AcDb::kForRead), Acad::eOk);
        ms->close();
        // The class name is copied character by character into a narrow string, which works for
        // ASCII. It confirms that the old-style class was read, not the lightweight polyline.
        EXPECT_STREQ(
            std::string(ent->isA()->name(), ent->isA()->name() + wcslen(ent->isA()->name()))
                .c_str(),
            "AcDb2dPolyline");
        EXPECT_EQ(explodeSorted(ent), sorted(c.expected));
        ent->close();
    }
}

// ---------------------------------------------------------------------------------------------
// Block references: nesting, rotation, scale, base points, multiple inserts and dynamic blocks

TEST(BlockReference, NestedRotatedScaledAndDynamicBlocksExplodeOneLevelAtATime)
{
    // INNER's line starts at the block's base point, so wherever INNER is inserted the line starts
    // exactly at the insertion point. The last insert is an array of 2 rows and 3 columns.
    AcDbDatabase db(false);
    load(db, "blocks_nested",
         "inner = doc.blocks.new('INNER', base_point=(1, 0))\n"
         "inner.add_line((1, 0), (2, 0))\n"
         "outer = doc.blocks.new('OUTER', base_point=(0, 0))\n"
         "outer.add_blockref('INNER', (10, 0), dxfattribs={'rotation': 90})\n"
         "outer.add_circle((0, 0), 1)\n"
         "msp.add_blockref('OUTER', (100, 100), dxfattribs={'xscale': 2, 'yscale': 2, 'zscale': "
         "2})\n"
         "dyn = doc.blocks.new_anonymous_block(type_char='U')\n"
         "dyn.add_line((0, 0), (3, 0))\n"
         "msp.add_blockref(dyn.name, (0, 50), dxfattribs={'rotation': 180})\n"
         "m = msp.add_blockref('INNER', (0, -50))\n"
         "m.dxf.row_count = 2\nm.dxf.column_count = 3\nm.dxf.row_spacing = 5\nm.dxf.column_spacing "
         "= 5\n");
    auto refs = entitiesOf<AcDbBlockReference>(db);
    ASSERT_EQ(refs.size(), 2u);  // the multiple insert is of its own exact class
    ASSERT_EQ(entitiesOf<AcDbMInsertBlock>(db).size(), 1u);

    // One level: the nested reference stays a reference, moved and scaled with its parent.
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(refs[0]->explode(pieces), Acad::eOk);
    ASSERT_EQ(pieces.length(), 2);
    // The pieces come in the order in which the block's contents were added, the reference before
    // the circle. The nested insertion point (10,0) is doubled and moved by the parent to
    // (120,100).
    std::unique_ptr<AcDbBlockReference> nested(
        AcDbBlockReference::cast(static_cast<AcRxObject*>(pieces[0])));
    std::unique_ptr<AcDbEntity> circle(static_cast<AcDbEntity*>(pieces[1]));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(describe(circle.get()), "C 100.0000,100.0000 2.0000");
    EXPECT_NEAR(nested->position().x, 120.0, 1e-9);
    EXPECT_NEAR(nested->scaleFactors().sx, 2.0, 1e-9);
    // The inner line starts at the inner base point: it runs from the nested position upward.
    EXPECT_EQ(explodeSorted(nested.get()),
              std::vector<std::string>{"L 120.0000,100.0000 120.0000,102.0000"});

    // The anonymous block of a dynamic block is exploded like any other.
    EXPECT_EQ(explodeSorted(refs[1]), std::vector<std::string>{"L -3.0000,50.0000 0.0000,50.0000"});
}

// A block scaled evenly in its own plane keeps its circles and arcs round, also when its z
// scale differs or it is mirrored; only an uneven plan scale turns them into ellipses.
TEST(BlockReference, CirclesStayRoundUnderAnEvenPlanScale)
{
    // Three inserts of one block with a full circle and a quarter arc: even in the plan with
    // another z scale, mirrored, and uneven.
    AcDbDatabase db(false);
    load(
        db, "blocks_plan_scale",
        "b = doc.blocks.new('ROUND')\n"
        "b.add_circle((1, 0), 1)\n"
        "b.add_arc((0, 0), 1, 0, 90)\n"
        "msp.add_blockref('ROUND', (10, 0), dxfattribs={'xscale': 2, 'yscale': 2, 'zscale': 1})\n"
        "msp.add_blockref('ROUND', (10, 0), dxfattribs={'xscale': -2, 'yscale': 2, 'zscale': 1})\n"
        "msp.add_blockref('ROUND', (10, 0), dxfattribs={'xscale': 2, 'yscale': 1, 'zscale': 1})\n");
    auto refs = entitiesOf<AcDbBlockReference>(db);
    ASSERT_EQ(refs.size(), 3u);

    EXPECT_EQ(explodeSorted(refs[0]),
              (std::vector<std::string>{"A 10.0000,0.0000 2.0000 0.0000 1.5708",
                                        "C 12.0000,0.0000 2.0000"}));

    AcDbVoidPtrArray mirrored;
    ASSERT_EQ(refs[1]->explode(mirrored), Acad::eOk);
    ASSERT_EQ(mirrored.length(), 2);
    // Mirroring takes the circle's centre from (1,0) to 10 - 2 x 1 = 8 and leaves the radius at 2.
    // A mirrored arc may come out with its ends exchanged, so it is checked by points and length
    // and not by its angles.
    std::unique_ptr<AcDbEntity> circle(static_cast<AcDbEntity*>(mirrored[0]));
    std::unique_ptr<AcDbEntity> arcPiece(static_cast<AcDbEntity*>(mirrored[1]));
    EXPECT_EQ(describe(circle.get()), "C 8.0000,0.0000 2.0000");
    auto* arc = AcDbArc::cast(arcPiece.get());
    ASSERT_NE(arc, nullptr);
    AcGePoint3d from, to, middle;
    arc->getStartPoint(from);
    arc->getEndPoint(to);
    double length = 0.0, end = 0.0;
    // The distance at the end parameter is the length of the whole arc, here 2 x pi / 2 = pi. Half
    // of it finds the middle point.
    arc->getEndParam(end);
    arc->getDistAtParam(end, length);
    arc->getPointAtDist(length / 2.0, middle);
    EXPECT_NEAR(length, M_PI, 1e-9);
    const double ends[2][2] = {{from.x, from.y}, {to.x, to.y}};
    // Tells which end came first. The quarter arc ran from (1,0) to (0,1), so its mirrored ends
    // are (8,0) and (10,2), and the checks below accept them either way round.
    const bool forward = std::fabs(ends[0][0] - 8.0) < 1e-9;
    EXPECT_NEAR(ends[forward ? 0 : 1][0], 8.0, 1e-9);
    EXPECT_NEAR(ends[forward ? 0 : 1][1], 0.0, 1e-9);
    EXPECT_NEAR(ends[forward ? 1 : 0][0], 10.0, 1e-9);
    EXPECT_NEAR(ends[forward ? 1 : 0][1], 2.0, 1e-9);
    // The ends alone would also fit the other arc between them. The middle, at 45 degrees on the
    // left side and so at (10 - sqrt 2, sqrt 2), settles which one it is.
    EXPECT_NEAR(middle.x, 10.0 - std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(middle.y, std::sqrt(2.0), 1e-9);

    AcDbVoidPtrArray uneven;
    ASSERT_EQ(refs[2]->explode(uneven), Acad::eOk);
    ASSERT_EQ(uneven.length(), 2);
    for (int i = 0; i < uneven.length(); ++i) {
        std::unique_ptr<AcDbEntity> piece(static_cast<AcDbEntity*>(uneven[i]));
        // The quarter arc must become an ellipse entity too, not just the full circle.
        EXPECT_EQ(piece->isA(), AcDbEllipse::desc());
    }
}
