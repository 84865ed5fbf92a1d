/*
 * Checks that drawings read into an AcDbDatabase and written again keep their contents. Some tests
 * let ezdxf make the input file and read the saved one, as a second opinion independent of the
 * reader under test; others pass DXF text to readDxfString and search the text writeDxfString
 * returns. The Python scripts hold placeholders such as OUT, which are replaced by paths before
 * runPython gets them. An entity that was not changed is written as read, so a test that aims at
 * writing from the fields has to change it first. Objects are closed before the database is saved.
 */
#include "dxftestutil.h"

#include "database/dbdatabase.h"
#include "database/dbspline.h"
#include "database/dbdict.h"
#include "database/dbline.h"
#include "database/dbunknown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

// One drawing with many kinds of entity, in model space, paper space and a block, along with
// extended data and a group. The raw string passes the double backslash on to Python, which makes
// it the \P that breaks a paragraph in MTEXT. The first OUT in the text must be the one in saveas,
// since makeDrawing replaces the first it finds.
const char* kMixedDrawing = R"PY(
import ezdxf, math
doc = ezdxf.new('R2000')
doc.header['$INSUNITS'] = 6
doc.layers.add('Walls', color=1)
doc.layers.add('Locked').lock()
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'Walls'})
msp.add_circle((5, 5), 2.5)
msp.add_arc((0, 0), 3, 10, 80)
msp.add_ellipse((20, 0), major_axis=(4, 1), ratio=0.5, start_param=0.3, end_param=4.0)
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0), (10, 10, 0, 0, -1), (0, 10)], format='xyseb', close=True)
msp.add_polyline2d([(0, 0), (5, 5), (10, 0)])
msp.add_polyline3d([(0, 0, 0), (5, 5, 5), (10, 0, 2)])
msp.add_open_spline([(0, 0), (2, 4), (6, 4), (8, 0)], degree=3)
msp.add_spline([(0, 0), (1, 2), (3, 2.5), (4, 0), (6, -1)])
msp.add_point((3, 3))
msp.add_text('Hello', dxfattribs={'height': 2.0, 'insert': (1, 1)})
msp.add_mtext('Line one\\PLine two', dxfattribs={'char_height': 1.5, 'insert': (2, 2)})
h = msp.add_hatch(color=2)
h.paths.add_polyline_path([(0, 0, 0.5), (10, 0, 0), (10, 10, 0), (0, 10, 0)], is_closed=True)
blk = doc.blocks.new('BOX')
blk.add_line((0, 0), (1, 0))
blk.add_line((1, 0), (1, 1))
msp.add_blockref('BOX', (50, 50), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 30})
msp.add_solid([(0, 0), (1, 0), (0, 1)])
msp.add_arc((100, 100), 5, 0, 90, dxfattribs={'extrusion': (0, 0, -1)})
doc.appids.new('PLANIVO_TEST')
tagged = msp.add_line((5, 5), (6, 6))
tagged.set_xdata('PLANIVO_TEST', [(1000, 'kept'), (1040, 3.25)])
psp = doc.layout('Layout1')
psp.add_circle((10, 10), 3)
psp.add_text('title', dxfattribs={'height': 5})
g = doc.groups.new('PAIR')
g.extend([tagged, msp.add_line((7, 7), (8, 8))])
doc.saveas(r'''OUT''')
)PY";

// The script is taken by value, so the shared constant keeps its placeholder. A script without OUT
// makes replace throw, as the position is then npos.
std::string makeDrawing(const std::string& dir, const std::string& name, std::string script)
{
    const std::string path = dir + "/" + name;
    script.replace(script.find("OUT"), 3, path);
    std::string out;
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. After
    // a failure the path is returned all the same, and the caller's read reports the missing file.
    EXPECT_EQ(runPython(script, out), 0) << out;
    return path;
}

}  // namespace

// Reads ezdxf's drawing, saves it unchanged, and lets ezdxf compare the two files entity by
// entity. Nothing is modified in between, so a difference comes from reading or writing.
TEST(DxfRoundTrip, DrawingOfAnotherProgramLoadsAndSavesCleanly)
{
    const std::string dir = scratchDir("roundtrip");
    const std::string in = makeDrawing(dir, "in.dxf", kMixedDrawing);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(in).c_str()), Acad::eOk)
        << std::string(db.lastDxfError(), db.lastDxfError() + wcslen(db.lastDxfError()));
    EXPECT_EQ(db.insunits(), 6);
    // Every spline has a definition, also the one written with fit points only.
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    int splines = 0;
    for (const AcDbObjectId& id : ms->entityIds()) {
        // The cast gives null for an entity of another class, which passes over everything but the
        // splines.
        if (auto* spline = AcDbSpline::cast(id.stub()->object.get())) {
            ++splines;
            EXPECT_FALSE(spline->isNull());
        }
    }
    ms->close();
    // One spline is made from control points and one from fit points. Without the count, a spline
    // lost in reading would go unnoticed by the loop above.
    EXPECT_EQ(splines, 2);
    const std::string out = dir + "/out.dxf";
    ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(out), "");

    // A is the input and B the saved file. Types, handles and layers are compared first, for a
    // short message when an entity is missing; then the attributes and extended data of each
    // entity in the layouts and blocks, keyed by handle. The comparison has no tolerance, because
    // numbers that were not changed must come back as the same doubles.
    std::string script = R"PY(
import ezdxf
a = ezdxf.readfile(r'''A''')
b = ezdxf.readfile(r'''B''')
def summary(doc):
    return sorted((e.dxftype(), e.dxf.handle, e.dxf.layer) for e in doc.modelspace())
sa, sb = summary(a), summary(b)
assert sa == sb, (sa, sb)
def everything(doc):
    out = {}
    for layout in list(doc.layouts) + list(doc.blocks):
        for e in layout:
            out[e.dxf.handle] = (e.dxftype(), e.dxfattribs(), e.get_xdata('PLANIVO_TEST') if e.has_xdata('PLANIVO_TEST') else None)
    return out
ea, eb = everything(a), everything(b)
assert ea.keys() == eb.keys(), ea.keys() ^ eb.keys()
for h in ea:
    assert ea[h] == eb[h], (h, ea[h], eb[h])
assert [len(g) for n, g in a.groups] == [len(g) for n, g in b.groups] == [2]
assert len(b.layout('Layout1').query('CIRCLE')) == 1
assert [b.name for b in a.blocks] == [b.name for b in b.blocks]
assert sorted(l.dxf.name for l in a.layers) == sorted(l.dxf.name for l in b.layers)
assert b.layers.get('Locked').is_locked()
print('ok')
)PY";
    // The search includes the closing quotes, so it finds the placeholder and not some other
    // capital A, but just the one letter is replaced.
    script.replace(script.find("A'''"), 1, in);
    script.replace(script.find("B'''"), 1, out);
    std::string result;
    EXPECT_EQ(runPython(script, result), 0) << result;
}

// Two inputs from one script: a drawing of a newer version with Cyrillic names and text, and an
// R12 drawing. Each is read into a database of its own, saved, audited, and read again by ezdxf.
TEST(DxfRoundTrip, Utf8DrawingsKeepTheirTextAndR12DrawingsAreSavedAsVersion2000)
{
    const std::string dir = scratchDir("utf8");
    std::string script = R"PY(
import ezdxf
doc = ezdxf.new('R2013')
doc.layers.add('Стены')
msp = doc.modelspace()
msp.add_text('Площадь 12 м²', dxfattribs={'layer': 'Стены', 'height': 2})
msp.add_line((0, 0), (1, 1), dxfattribs={'layer': 'Стены'})
doc.saveas(r'''OUT''')
r12 = ezdxf.new('R12')
r12.modelspace().add_line((0, 0), (1, 1))
r12.saveas(r'''OLD''')
)PY";
    script.replace(script.find("OUT"), 3, dir + "/in.dxf");
    script.replace(script.find("OLD"), 3, dir + "/r12.dxf");
    std::string out;
    ASSERT_EQ(runPython(script, out), 0) << out;

    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(dir + "/in.dxf").c_str()), Acad::eOk);
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers), Acad::eOk);
    // The layer was made as "Стены" with a capital, so this lookup also shows that names are
    // matched without regard to case outside ASCII.
    EXPECT_TRUE(layers->has(L"стены"));
    layers->close();
    ASSERT_EQ(db.dxfOut(widen(dir + "/out.dxf").c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(dir + "/out.dxf"), "");
    // Text and layer name are compared as ezdxf decodes them, so the test does not depend on how
    // the writer encodes characters in the file.
    std::string check = R"PY(
import ezdxf
b = ezdxf.readfile(r'''B''')
t = b.modelspace().query('TEXT')[0]
assert t.dxf.text == 'Площадь 12 м²' and t.dxf.layer == 'Стены', (t.dxf.text, t.dxf.layer)
print('ok')
)PY";
    check.replace(check.find("B'''"), 1, dir + "/out.dxf");
    EXPECT_EQ(runPython(check, out), 0) << out;

    AcDbDatabase old(false);
    ASSERT_EQ(old.readDxfFile(widen(dir + "/r12.dxf").c_str()), Acad::eOk)
        << dxf::toUtf8(old.lastDxfError());
    // The one note is about the version. An R12 drawing from ezdxf must give no other cause for
    // remarks.
    ASSERT_EQ(old.readNotes().size(), 1u);
    EXPECT_NE(old.readNotes()[0].find(L"AC1009"), std::wstring::npos);
    ASSERT_EQ(old.dxfOut(widen(dir + "/r12-saved.dxf").c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(dir + "/r12-saved.dxf"), "");
    // An ordinary literal and not a raw one, so each \n is already a line break when Python gets
    // the script.
    std::string count = "import ezdxf\nd = ezdxf.readfile(r'''SAVED''')\n"
                        "assert d.dxfversion == 'AC1015', d.dxfversion\n"
                        "assert len(d.modelspace().query('LINE')) == 1\nprint('ok')\n";
    // The placeholder is SAVED, five characters long, and it occurs once, inside the quotes of the
    // path.
    count.replace(count.find("SAVED"), 5, dir + "/r12-saved.dxf");
    EXPECT_EQ(runPython(count, out), 0) << out;
}

// Asks for the current table style before and after a style is put into the dictionary. Nothing
// else is set in between, so the answer has to follow the contents of ACAD_TABLESTYLE.
TEST(DxfRoundTrip, CurrentTableStyleIsFoundInTheNamedObjects)
{
    const std::string dir = scratchDir("tablestyle");
    std::string script = "import ezdxf\nezdxf.new('R2010').saveas(r'''OUT''')\n";
    script.replace(script.find("OUT"), 3, dir + "/in.dxf");
    std::string out;
    ASSERT_EQ(runPython(script, out), 0) << out;
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(dir + "/in.dxf").c_str()), Acad::eOk);
    // ezdxf's drawings have the dictionary of table styles but no style in it.
    EXPECT_TRUE(db.tablestyle().isNull());
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(db.getNamedObjectsDictionary(root, AcDb::kForRead), Acad::eOk);
    AcDbObject* stylesObject = nullptr;
    // The root dictionary is open for read, but this one is opened for write because an entry is
    // added to it below.
    ASSERT_EQ(root->getAt(L"ACAD_TABLESTYLE", stylesObject, AcDb::kForWrite), Acad::eOk);
    AcDbDictionary* styles = AcDbDictionary::cast(stylesObject);
    ASSERT_NE(styles, nullptr);
    root->close();
    AcDbObjectId styleId;
    // An object that merely carries the record name TABLESTYLE is enough here: the style is found
    // by its place in the dictionary, without a class that models it. From here on the database
    // owns it.
    ASSERT_EQ(styles->setAt(L"Standard", new AcDbUnknownObject("TABLESTYLE"), styleId), Acad::eOk);
    // The new object is still open after setAt, and no pointer to it was kept, so it is reached
    // through its id to be closed.
    styleId.stub()->object->close();
    styles->close();
    EXPECT_EQ(db.tablestyle(), styleId);
    // A database built with its default contents has no table style either, so callers must be
    // ready for a null id.
    AcDbDatabase fresh;
    EXPECT_TRUE(fresh.tablestyle().isNull());
}

TEST(DxfRoundTrip, GroupsKeptAsReadAreWrittenBackByteForByte)
{
    // Values of every length class the kept groups store differently, text with characters
    // outside ASCII (a UTF-8 drawing: written as read), and blanks that a string value keeps.
    struct Value {
        int code;
        std::string text;
    };
    // The lengths 127 and 128 lie on both sides of a boundary, and 20000 is far beyond it. The
    // last value would lose digits if it were turned into a number and printed with fewer places.
    const std::vector<Value> values = {
        {1, ""},
        {1, std::string(127, 'a')},
        {3, std::string(128, 'b')},
        {3, std::string(20000, 'c')},
        {300, "Z\xC3\xBCrich \xE2\x9C\x93"},
        {2, "  blanks kept  "},
        {90, "7"},
        {40, "-0.0351742555399891"},
    };
    std::string body;
    // The codes go in without leading blanks, while the writer aligns them to three characters.
    // What must stay the same to the byte are the values.
    for (const Value& v : values)
        body += std::to_string(v.code) + "\n" + v.text + "\n";
    const std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n  0\nENDSEC\n"
                             "  0\nSECTION\n  2\nENTITIES\n  0\nACME_THING\n  5\n2A\n"
                             "100\nAcDbEntity\n  8\n0\n100\nAcDbAcmeThing\n" +
                             body + "  0\nENDSEC\n  0\nEOF\n";
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfString(text, L"kept.dxf"), Acad::eOk);
    std::string saved;
    ASSERT_EQ(db.writeDxfString(saved), Acad::eOk);
    // The search starts behind the record's own marker, so groups of the header or of other
    // records before it cannot be mistaken for the kept ones.
    size_t at = saved.find("AcDbAcmeThing\n");
    ASSERT_NE(at, std::string::npos);
    for (const Value& v : values) {
        const std::string code = std::to_string(v.code);
        // Rebuilds a group as the writer lays it out: code 1 gets two blanks, 90 gets one, 300
        // none. The min keeps the unsigned subtraction from wrapping round for a code longer than
        // three digits.
        const std::string group =
            std::string(3 - std::min<size_t>(3, code.size()), ' ') + code + "\n" + v.text + "\n";
        const size_t next = saved.find(group, at);
        EXPECT_NE(next, std::string::npos)
            << "group " << code << " of " << v.text.size() << " bytes";
        // Moving past each group found makes the test check the order too. When one is missing the
        // position stays, so the values after it are still looked for.
        if (next != std::string::npos)
            at = next + group.size();
    }
}

namespace {

// A drawing of version 2010 with the given entity records in model space.
std::string drawingWithEntities(const std::string& entities)
{
    // There are no tables and no blocks in this text, so model space has to be provided by the
    // reader. The entities must end with a newline, since ENDSEC follows them directly.
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n" +
           entities + "  0\nENDSEC\n  0\nEOF\n";
}

// Returns a copy of the ids, which stays usable after the record is closed. The list is also empty
// when model space cannot be opened.
std::vector<AcDbObjectId> modelSpaceEntities(AcDbDatabase& db)
{
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return {};
    std::vector<AcDbObjectId> ids = ms->entityIds();
    ms->close();
    return ids;
}

}  // namespace

TEST(DxfRoundTrip, CopiesOfReadEntitiesKeepTheirDataWhenTheDrawingIsGone)
{
    // Entities read from a file and the groups they keep live in memory of their database; a
    // copy has its own. The record no class models keeps its whole body in a copy, with a value
    // long enough for a block of its own.
    const std::string longValue(200000, 'v');
    const std::string text = drawingWithEntities(
        "  0\nACME_THING\n  5\n2A\n100\nAcDbEntity\n  8\n0\n100\nAcDbAcmeThing\n  1\n" + longValue +
        "\n 40\n2.5\n  0\nLINE\n  5\n2B\n100\nAcDbEntity\n  8\n0\n  6\nDashed\n"
        "100\nAcDbLine\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n4.0\n 21\n6.0\n 31\n0.0\n");
    // Declared outside the block below so that the copies outlive the database they were made
    // from.
    std::vector<std::unique_ptr<AcDbEntity>> copies;
    {
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDxfString(text, L"copies.dxf"), Acad::eOk);
        for (const AcDbObjectId& id : modelSpaceEntities(db)) {
            AcDbEntity* ent = nullptr;
            ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
            // The clone belongs to no database, so the unique_ptr may own and delete it.
            copies.emplace_back(static_cast<AcDbEntity*>(ent->clone()));
            ent->close();
        }
        // A second drawing read into the same database ends the objects of the first.
        ASSERT_EQ(db.readDxfString(drawingWithEntities(""), L"empty.dxf"), Acad::eOk);
        EXPECT_TRUE(modelSpaceEntities(db).empty());
    }
    // The database is destroyed by now. What is read from here on has to be in the copies' own
    // memory.
    ASSERT_EQ(copies.size(), 2u);
    const DxfGroupList body = copies[0]->fileBody();
    // The five groups are the marker AcDbEntity, layer 8, the marker AcDbAcmeThing, and the groups
    // 1 and 40, so the long value has index 3. The record's name and its handle are not counted in
    // the body.
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[3].code, 1);
    EXPECT_EQ(body[3].value, longValue);
    EXPECT_EQ(body[4].value, "2.5");
    auto* line = AcDbLine::cast(copies[1].get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->endPoint(), AcGePoint3d(4.0, 6.0, 0.0));
    // The drawing defines no linetype of this name, so the copy must hold the name itself and
    // cannot depend on a table record.
    EXPECT_EQ(line->linetypeName(), L"Dashed");
}

TEST(DxfRoundTrip, LinetypesReadAreAnsweredAndWrittenAsRead)
{
    // "ByLayer" in any spelling is the default and is not written; any other name read, even
    // an empty one, is answered and written back when the entity is written from its fields.
    struct Case {
        const char* group;  // group 6 of the line as read; none when null
        const wchar_t* answered;
        const char* written;  // group 6 in the saved line; none when null
    };
    // A missing group and an empty name are different cases: the first is answered as ByLayer and
    // not written, the second stays empty and is written. BYLAYER is answered in the spelling
    // read, although it too is left out when written.
    const Case cases[] = {
        {nullptr, L"ByLayer", nullptr},     {"ByLayer", L"ByLayer", nullptr},
        {"BYLAYER", L"BYLAYER", nullptr},   {"Dashed", L"Dashed", "Dashed"},
        {"ByBlock", L"ByBlock", "ByBlock"}, {"", L"", ""},
    };
    for (const Case& c : cases) {
        // Puts the case into each failure message below, as the loop has no test name of its own
        // to tell the cases apart.
        SCOPED_TRACE(c.group ? std::string("read \"") + c.group + "\"" : std::string("no group"));
        const std::string linetype = c.group ? std::string("  6\n") + c.group + "\n" : "";
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDxfString(drawingWithEntities(
                                       "  0\nLINE\n  5\n2B\n100\nAcDbEntity\n  8\n0\n" + linetype +
                                       "100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n"
                                       " 21\n0.0\n 31\n0.0\n"),
                                   L"linetype.dxf"),
                  Acad::eOk);
        const std::vector<AcDbObjectId> ids = modelSpaceEntities(db);
        ASSERT_EQ(ids.size(), 1u);
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, ids[0], AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(ent->linetypeName(), c.answered);
        // Changed, so that it is written from its fields rather than as read.
        ent->setColorIndex(3);
        ent->close();
        std::string saved;
        ASSERT_EQ(db.writeDxfString(saved), Acad::eOk);
        // The line breaks on both sides match a whole line, so the name cannot be found inside a
        // longer one such as POLYLINE.
        const size_t line = saved.find("\nLINE\n");
        ASSERT_NE(line, std::string::npos);
        // Cuts out the one record, up to the next group code 0, so that a group 6 of another
        // record cannot be taken for the line's.
        const std::string record = saved.substr(line, saved.find("  0\n", line) - line);
        const size_t group = record.find("\n  6\n");
        if (c.written) {
            ASSERT_NE(group, std::string::npos) << record;
            // The pattern is five characters long: a line break, two blanks, the 6 and a line
            // break. The value therefore starts at group + 5 and runs to the next line break, and
            // an empty name gives an empty string.
            EXPECT_EQ(record.substr(group + 5, record.find('\n', group + 5) - group - 5),
                      c.written);
        } else {
            EXPECT_EQ(group, std::string::npos) << record;
        }
    }
}
