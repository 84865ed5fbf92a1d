// What the results dialog writes into a drawing — labels as texts and MTexts with format codes,
// boundaries as wide coloured polylines on their own layer, hatches, anonymous groups of an
// area's objects — reaches the file so that another program reads the same, and comes back.
#include "dxftestutil.h"

#include "database/acdb.h"
#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "database/dbtext.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Makes the layer that the label, boundary and fill are put on and returns its id. The record is
// closed after the table has taken it, and the table last, so that later code can open both. The
// checks are EXPECT and not ASSERT because an ASSERT leaves with a bare return, which a function
// that gives a value cannot have.
AcDbObjectId outputLayer(AcDbDatabase& db)
{
    AcDbLayerTable* layers = nullptr;
    EXPECT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(L"Planivo");
    AcDbObjectId id;
    EXPECT_EQ(layers->add(id, layer), Acad::eOk);
    layer->close();
    layers->close();
    return id;
}

// Each part is cut to eight bits, so callers must keep to 0..255. The boundary's (200, 100, 50) is
// compared after reading as the single number 0xC86432: C8 is 200, 64 is 100 and 32 is 50.
AcCmColor rgb(int r, int g, int b)
{
    AcCmColor c;
    c.setRGB(static_cast<Adesk::UInt8>(r), static_cast<Adesk::UInt8>(g),
             static_cast<Adesk::UInt8>(b));
    return c;
}

// Ids and not pointers, because the group takes its members by id. The group gets mtext and
// boundary; the plain text and the fill stay outside it.
struct Written {
    AcDbObjectId text, mtext, boundary, fill, group;
};

// One area's output: a label of each kind, its boundary and a fill, the label and the
// boundary grouped as the dialog groups them when it closes.
Written writeAreaOutput(AcDbDatabase& db)
{
    Written w;
    const AcDbObjectId layer = outputLayer(db);
    auto* text = new AcDbText(AcGePoint3d(3.2, 2.1, 0.0), L"Area_1", db.textstyle(), 0.5, 0.0);
    text->setLayer(layer);
    w.text = appendToModelSpace(db, text);

    auto* mtext = new AcDbMText;
    mtext->setTextStyle(db.textstyle());
    mtext->setTextHeight(0.5);
    // In the file the text is \pxqc;{\LArea_1}\P50, each backslash being doubled for C++. The
    // codes centre the paragraph, underline the name inside the braces and start a new paragraph,
    // so the plain text is "Area_1", a line break and "50". Both readers below check the coded and
    // the plain form.
    mtext->setContents(L"\\pxqc;{\\LArea_1}\\P50");
    mtext->setAttachment(AcDbMText::kMiddleCenter);
    mtext->setLocation(AcGePoint3d(5.0, 2.5, 0.0));
    mtext->setLayer(layer);
    w.mtext = appendToModelSpace(db, mtext);

    auto* boundary = new AcDbPolyline;
    // A rectangle of 10 by 5, shared by the boundary and the fill. The first corner is not
    // repeated at the end: the closed flag gives the polyline its fourth side.
    const double pts[4][2] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    for (unsigned i = 0; i < 4; ++i)
        boundary->addVertexAt(i, AcGePoint2d(pts[i][0], pts[i][1]));
    boundary->setClosed(true);
    boundary->setConstantWidth(0.1);
    boundary->setColor(rgb(200, 100, 50));
    boundary->setLayer(layer);
    w.boundary = appendToModelSpace(db, boundary);

    auto* fill = new AcDbHatch;
    fill->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    AcGePoint2dArray loop;
    for (const auto& p : pts)
        loop.append(AcGePoint2d(p[0], p[1]));
    // The empty array of bulges stands for a loop of straight sides.
    fill->appendLoop(AcDbHatch::kExternal | AcDbHatch::kPolyline, loop, AcGeDoubleArray());
    fill->setColor(rgb(120, 200, 90));
    AcCmTransparency alpha;
    // This is the opaque share, while ezdxf reports the transparent one: 0.75 here is expected as
    // 0.25 in the script. DXF keeps the alpha in one byte, so both checks allow 0.01 instead of
    // asking for equality.
    alpha.setAlphaPercent(0.75);
    fill->setTransparency(alpha);
    w.fill = appendToModelSpace(db, fill);

    auto* group = new AcDbGroup;
    AcDbDictionary* groups = nullptr;
    EXPECT_EQ(db.getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    // The group enters the dictionary under a passing name, which also gives it its id, and
    // setAnonymous comes after that. The script then expects a single group whose name starts with
    // *A, so the passing name must not survive as a second entry or as the group's name.
    EXPECT_EQ(groups->setAt(L"TmpGroupName", group, w.group), Acad::eOk);
    groups->close();
    group->setAnonymous();
    group->append(w.mtext);
    group->append(w.boundary);
    group->close();
    return w;
}

}  // namespace

// The drawing begins as an empty R2000 file from ezdxf, is filled and written here, and is then
// judged three ways: by the ezdxf audit, by a script that reads the values, and by a second
// database that reads the file again.
TEST(AnnotationOut, LabelsBoundariesFillsAndGroupsReadTheSameElsewhereAndBack)
{
    const std::string dir = scratchDir("annotation_out");
    const std::string in = dir + "/in.dxf";
    std::string pyOut;
    ASSERT_EQ(runPython("import ezdxf\nezdxf.new('R2000').saveas(r'''" + in + "''')\n", pyOut), 0)
        << pyOut;
    const std::string out = dir + "/out.dxf";
    {
        // The writing database lives in a block of its own and is gone before the checks start, so
        // what they find can come from the file alone.
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDxfFile(widen(in).c_str()), Acad::eOk);
        writeAreaOutput(db);
        ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    }
    EXPECT_EQ(auditWithEzdxf(out), "");
    std::string script = R"PY(
import ezdxf
doc = ezdxf.readfile(r'''OUT''')
msp = doc.modelspace()
t = msp.query('TEXT')[0]
assert t.dxf.text == 'Area_1' and abs(t.dxf.height - 0.5) < 1e-12 and t.dxf.layer == 'Planivo'
m = msp.query('MTEXT')[0]
assert m.text == '\\pxqc;{\\LArea_1}\\P50', m.text
assert m.plain_text() == 'Area_1\n50', repr(m.plain_text())
assert m.dxf.attachment_point == 5 and abs(m.dxf.char_height - 0.5) < 1e-12
p = msp.query('LWPOLYLINE')[0]
assert p.closed and len(p) == 4 and abs(p.dxf.const_width - 0.1) < 1e-12, (p.closed, len(p))
assert p.rgb == (200, 100, 50) and p.dxf.layer == 'Planivo', p.rgb
h = msp.query('HATCH')[0]
assert h.dxf.solid_fill == 1 and h.rgb == (120, 200, 90), h.rgb
assert abs(h.transparency - 0.25) < 0.01, h.transparency
groups = list(doc.groups)
assert len(groups) == 1, len(groups)
name, g = groups[0]
assert name.startswith('*A'), name
assert sorted(e.dxftype() for e in g) == ['LWPOLYLINE', 'MTEXT'], [e.dxftype() for e in g]
print('ok')
)PY";
    // One replacement is enough because the placeholder stands in the script once, in the readfile
    // call. The search respects case, so no lower-case "out" can be hit.
    script.replace(script.find("OUT"), 3, out);
    std::string result;
    EXPECT_EQ(runPython(script, result), 0) << result;

    AcDbDatabase back(false);
    ASSERT_EQ(back.readDxfFile(widen(out).c_str()), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, back.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // Counts the entities that matched one of the four casts. Without the check for 4 at the end,
    // an entity lost on the way would pass unnoticed, as its branch would simply not run.
    int seen = 0;
    AcDbObjectId mtextId, boundaryId;
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
        if (auto* m = AcDbMText::cast(ent)) {
            EXPECT_EQ(m->contentsString(), L"\\pxqc;{\\LArea_1}\\P50");
            EXPECT_EQ(m->attachment(), AcDbMText::kMiddleCenter);
            EXPECT_EQ(m->text(), L"Area_1\n50");
            // Ids belong to one database, so those kept from writing are of no use here. The
            // group's members are checked against the ids met in this loop.
            mtextId = id;
            ++seen;
        } else if (auto* p = AcDbPolyline::cast(ent)) {
            double width = 0.0;
            EXPECT_EQ(p->getConstantWidth(width), Acad::eOk);
            EXPECT_DOUBLE_EQ(width, 0.1);
            EXPECT_EQ(p->color().rgb(), 0xC86432u);
            EXPECT_EQ(p->layerName(), L"Planivo");
            boundaryId = id;
            ++seen;
        } else if (auto* h = AcDbHatch::cast(ent)) {
            EXPECT_NEAR(h->transparency().alphaPercent(), 0.75, 0.01);
            EXPECT_TRUE(h->isSolidFill());
            ++seen;
        } else if (auto* t = AcDbText::cast(ent)) {
            EXPECT_EQ(std::wstring(t->textStringConst()), L"Area_1");
            ++seen;
        }
        ent->close();
    }
    space->close();
    EXPECT_EQ(seen, 4);
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(back.getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(groups->numEntries(), 1u);
    // The iterator belongs to the caller and is deleted below. It is read without a step or an end
    // test, which holds because the dictionary was just shown to have exactly one entry.
    AcDbDictionaryIterator* it = groups->newIterator();
    AcDbObject* obj = nullptr;
    ASSERT_EQ(it->getObject(obj, AcDb::kForRead), Acad::eOk);
    auto* group = AcDbGroup::cast(obj);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isAnonymous());
    EXPECT_TRUE(group->has(mtextId));
    EXPECT_TRUE(group->has(boundaryId));
    EXPECT_EQ(group->numEntities(), 2u);
    obj->close();
    delete it;
    groups->close();
}
