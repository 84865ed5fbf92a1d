// Writing drawings back after the run changed them: regenerated records, erased objects,
// new objects with fresh handles, and layer states.
#include "dxftestutil.h"

#include "database/acdb.h"
#include "database/dbarc.h"
#include "database/dbline.h"
#include "database/dbpolyline.h"
#include "geometry/gematrix.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dbtest;

namespace {

// Holds the cases where writing from the fields is most easily wrong: entities with the normal
// (0,0,-1), bulges, a spline with weights, and a hatch with an edge path. The redraw order is set
// last, from the handles of the entities made before it, so it refers to them and has to follow
// when one is erased.
const char* kFixture = R"PY(
import ezdxf
doc = ezdxf.new('R2000')
doc.layers.add('Walls', color=1)
doc.layers.add('Locked').lock()
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'Walls'})
msp.add_circle((5, 5), 2.5)
msp.add_arc((0, 0), 3, 10, 80)
msp.add_arc((100, 100), 5, 0, 90, dxfattribs={'extrusion': (0, 0, -1)})
msp.add_circle((7, 3), 1, dxfattribs={'extrusion': (0, 0, -1)})
msp.add_ellipse((20, 0), major_axis=(4, 1), ratio=0.5, start_param=0.3, end_param=4.0)
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0), (10, 10, 0, 0, -1), (0, 10)], format='xyseb', close=True)
msp.add_lwpolyline([(1, 1, 0, 0, 0.25), (4, 1), (4, 4)], format='xyseb', dxfattribs={'extrusion': (0, 0, -1), 'elevation': 2})
msp.add_polyline2d([(0, 0), (5, 5), (10, 0)])
msp.add_polyline3d([(0, 0, 0), (5, 5, 5), (10, 0, 2)])
msp.add_open_spline([(0, 0), (2, 4), (6, 4), (8, 0)], degree=3)
msp.add_rational_spline([(0, 0), (2, 4), (6, 4), (8, 0)], weights=[1, 2, 0.5, 1], degree=3)
msp.add_point((3, 3))
msp.add_text('Hello', dxfattribs={'height': 2.0, 'insert': (1, 1), 'rotation': 30})
msp.add_mtext('Line one\\PLine two', dxfattribs={'char_height': 1.5, 'insert': (2, 2)})
h = msp.add_hatch(color=2)
h.paths.add_polyline_path([(0, 0, 0.5), (10, 0, 0), (10, 10, 0), (0, 10, 0)], is_closed=True)
e = h.paths.add_edge_path()
e.add_line((20, 0), (21, 0))
e.add_arc((20, 0), 1, 0, 90)
e.add_line((20, 1), (20, 0))
blk = doc.blocks.new('BOX')
blk.add_line((0, 0), (1, 0))
msp.add_blockref('BOX', (50, 50), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 30})
msp.add_solid([(0, 0), (1, 0), (0, 1)])
hs = [e.dxf.handle for e in msp]
msp.set_redraw_order(list(zip(hs, reversed(hs))))
doc.saveas(r'''OUT''')
)PY";

// Each test passes a scratch directory of its own, so no test reads a fixture that another has
// written.
std::string makeFixture(const std::string& dir)
{
    std::string script = kFixture;
    const std::string path = dir + "/fixture.dxf";
    script.replace(script.find("OUT"), 3, path);
    std::string out;
    EXPECT_EQ(runPython(script, out), 0) << out;
    return path;
}

// Keeps the low byte of each character, which is enough for ASCII such as class names and handles.
// A null pointer gives an empty string.
std::string narrow(const ACHAR* w)
{
    std::string s;
    for (; w && *w; ++w)
        s.push_back(static_cast<char>(*w));
    return s;
}

// Opens the entities of model space for write one after another and closes each after the call.
// The function passed in must therefore neither close the entity nor keep the pointer; it may
// erase the entity.
void forEachModelEntity(AcDbDatabase& db, const std::function<void(AcDbEntity*)>& fn)
{
    AcDbBlockTableRecord* ms = nullptr;
    // When this fails, only the helper returns and the test goes on, so tests that need a result
    // check it afterwards.
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbEntity* ent = nullptr;
        // An entity that cannot be opened for write is passed over. The step is in the loop's
        // header, so continue cannot repeat the same one.
        if (it->getEntity(ent, AcDb::kForWrite) != Acad::eOk)
            continue;
        fn(ent);
        ent->close();
    }
    // newIterator hands over an iterator that the caller has to delete.
    delete it;
    ms->close();
}

}  // namespace

// Every modelled record is written from the database's own data after a change; ezdxf must
// read the same geometry back, moved by the change.
TEST(DxfWrite, ChangedEntitiesAreWrittenFromTheirDataWithTheSameGeometry)
{
    const std::string dir = scratchDir("regenerated");
    const std::string in = makeFixture(dir);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(in).c_str()), Acad::eOk) << narrow(db.lastDxfError());
    const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(100.0, 50.0, 0.0));
    std::string notMoved;
    // A successful transform changes the entity, which makes the writer build its record from the
    // fields. The class names of those that refuse are collected, so that one comparison covers
    // them together.
    forEachModelEntity(db, [&](AcDbEntity* ent) {
        if (ent->transformBy(move) != Acad::eOk)
            notMoved += narrow(ent->isA()->name()) + " ";
    });
    // Only the entity the database does not model stays where it was.
    EXPECT_EQ(notMoved, "AcDbUnknownEntity ");
    const std::string out = dir + "/out.dxf";
    ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(out), "");

    // Centres and insertion points are compared in world coordinates, because for the normal
    // (0,0,-1) the file stores x with its sign turned. The arc stored at (100,100) lies at
    // (-100,100); moved by (100,50) it lies at (0,150), so its stored x goes from 100 to 0 and not
    // to 200. Failures are collected in a list, so one run names each entity that is wrong.
    std::string script = R"PY(
import ezdxf, math
from ezdxf.math import Vec3, OCS
a = ezdxf.readfile(r'''A''')
b = ezdxf.readfile(r'''B''')
d = Vec3(100, 50, 0)
ea = {e.dxf.handle: e for e in a.modelspace()}
eb = {e.dxf.handle: e for e in b.modelspace()}
assert set(ea) == set(eb), (set(ea) ^ set(eb))
def close(p, q, tol=1e-9):
    return Vec3(p).isclose(Vec3(q), abs_tol=tol)
def wcs(e, p):
    return OCS(e.dxf.extrusion).to_wcs(p)
bad = []
for h, x in ea.items():
    y = eb[h]
    t = x.dxftype()
    assert t == y.dxftype()
    ok = True
    if t == 'LINE':
        ok = close(x.dxf.start + d, y.dxf.start) and close(x.dxf.end + d, y.dxf.end) and y.dxf.layer == 'Walls'
    elif t in ('CIRCLE', 'ARC'):
        ok = close(wcs(x, x.dxf.center) + d, wcs(y, y.dxf.center)) and abs(x.dxf.radius - y.dxf.radius) < 1e-9
        if t == 'ARC':
            sa = [close(p, q) for p, q in zip([s + d for s in x.vertices([x.dxf.start_angle, x.dxf.end_angle])],
                                               y.vertices([y.dxf.start_angle, y.dxf.end_angle]))]
            ok = ok and all(sa)
    elif t == 'ELLIPSE':
        ok = close(x.start_point + d, y.start_point) and close(x.end_point + d, y.end_point) and close(x.dxf.center + d, y.dxf.center)
    elif t == 'LWPOLYLINE':
        px = [wcs(x, Vec3(p[0], p[1], x.dxf.elevation)) + d for p in x.get_points('xy')]
        py = [wcs(y, Vec3(p[0], p[1], y.dxf.elevation)) for p in y.get_points('xy')]
        ok = all(close(p, q) for p, q in zip(px, py)) and len(px) == len(py)
        ok = ok and [round(p[0], 12) for p in x.get_points('b')] == [round(p[0], 12) for p in y.get_points('b')] and x.closed == y.closed
    elif t == 'POLYLINE':
        px = [v.dxf.location + d for v in x.vertices]
        py = [v.dxf.location for v in y.vertices]
        ok = len(px) == len(py) and all(close(p, q) for p, q in zip(px, py))
    elif t == 'SPLINE':
        ok = all(close(p + d, q) for p, q in zip(x.control_points, y.control_points)) and list(x.knots) == list(y.knots)
        ok = ok and list(x.weights) == list(y.weights)
    elif t in ('TEXT', 'MTEXT', 'INSERT'):
        ok = close(wcs(x, x.dxf.insert) + d if t != 'MTEXT' else x.dxf.insert + d, wcs(y, y.dxf.insert) if t != 'MTEXT' else y.dxf.insert)
        if t == 'TEXT':
            ok = ok and abs(x.dxf.rotation - y.dxf.rotation) < 1e-9 and x.dxf.text == y.dxf.text
        if t == 'MTEXT':
            ok = ok and x.text == y.text
        if t == 'INSERT':
            ok = ok and abs(x.dxf.xscale - y.dxf.xscale) < 1e-12 and abs(x.dxf.rotation - y.dxf.rotation) < 1e-9
    elif t == 'HATCH':
        ok = len(x.paths) == len(y.paths)
    if not ok:
        bad.append((t, h))
assert not bad, bad
print('ok')
)PY";
    // Just the letter before the closing quotes is replaced; A becomes the fixture and B the saved
    // drawing.
    script.replace(script.find("A'''"), 1, in);
    script.replace(script.find("B'''"), 1, out);
    std::string result;
    EXPECT_EQ(runPython(script, result), 0) << result;
}

TEST(DxfWrite, ErasedObjectsAreGoneAndNewOnesGetFreshHandles)
{
    const std::string dir = scratchDir("erase_add");
    const std::string in = makeFixture(dir);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(in).c_str()), Acad::eOk);
    // Taken before anything is added: handles given out later must not be below it.
    const AcDbHandle seedBefore = db.handseed();

    std::string erasedHandle;
    forEachModelEntity(db, [&](AcDbEntity* ent) {
        // The empty handle serves as the sign that nothing was erased yet, so one line goes and
        // the others stay.
        if (ent->isA() == AcDbLine::desc() && erasedHandle.empty()) {
            ASSERT_EQ(ent->erase(), Acad::eOk);
            erasedHandle = narrow(ent->handle().asString().c_str());
        }
    });
    // The handle is put into the script below; without one, the checks for the erased entity would
    // prove nothing.
    ASSERT_FALSE(erasedHandle.empty());

    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* pl = new AcDbPolyline;
    // Two vertices with bulge 1 in a closed polyline are two half circles: together a full circle
    // of radius 1 around (1,0).
    pl->addVertexAt(0, AcGePoint2d(0, 0), 1.0);
    pl->addVertexAt(1, AcGePoint2d(2, 0), 1.0);
    pl->setClosed(true);
    AcDbObjectId newId;
    ASSERT_EQ(ms->appendAcDbEntity(newId, pl), Acad::eOk);
    // Once appended, the polyline belongs to the database, so it is closed and not deleted.
    pl->close();
    ms->close();
    // The new handle comes from the seed upwards, so it cannot repeat one that was in the file,
    // not even that of the erased line.
    EXPECT_GE(newId.handle().value(), seedBefore.value());

    // A new layer, made current.
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId layerId;
    // The first name can be written in code page 1252, the second cannot. layerId is overwritten
    // in each turn, so after the loop it is the id of the second layer, which is then made
    // current.
    for (const wchar_t* name : {L"Ébauche", L"Планиво"}) {
        auto* rec = new AcDbLayerTableRecord;
        ASSERT_EQ(rec->setName(name), Acad::eOk);
        ASSERT_EQ(layers->add(layerId, rec), Acad::eOk);
        rec->setIsLocked(true);
        rec->close();
    }
    layers->close();
    ASSERT_EQ(db.setClayer(layerId), Acad::eOk);

    const std::string out = dir + "/out.dxf";
    ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(out), "");
    // The file is also read as plain lines, with codes at even indexes and values after them. A 5
    // or 105 counts as a handle only directly after a group 0, which keeps other groups with these
    // codes out. The handles must be unique and below $HANDSEED, or the next program to add an
    // object could give one out twice.
    std::string script = R"PY(
import ezdxf
b = ezdxf.readfile(r'''B''')
lines = open(r'''B''', encoding='cp1252').read().split('\n')
handles = [int(lines[i + 1], 16) for i in range(0, len(lines) - 1, 2) if lines[i].strip() in ('5', '105') and i >= 2 and lines[i - 2].strip() == '0']
seed = int(b.header['$HANDSEED'], 16)
assert len(handles) == len(set(handles))
assert max(handles) < seed, (max(handles), seed)
assert 'ERASED' not in [e.dxf.handle for e in b.modelspace()]
order = [h for h, s in b.modelspace().get_redraw_order()]
assert 'ERASED' not in order and len(order) > 10, order
pl = b.entitydb['NEW']
assert pl.dxftype() == 'LWPOLYLINE' and pl.closed and len(pl) == 2
lay = b.layers.get('Ébauche')
assert lay.is_locked()
print('ok')
)PY";
    script.replace(script.find("B'''"), 1, out);
    // The path stands in the script twice. The first replacement has removed the first
    // placeholder, so the same search now finds the second.
    script.replace(script.find("B'''"), 1, out);
    // Replaces each occurrence. The loop ends because a handle has only hexadecimal digits and so
    // cannot contain the word ERASED again.
    for (size_t at; (at = script.find("ERASED")) != std::string::npos;)
        script.replace(at, 6, erasedHandle);
    script.replace(script.find("NEW"), 3, narrow(newId.handle().asString().c_str()));
    std::string result;
    EXPECT_EQ(runPython(script, result), 0) << result;

    // Names outside the drawing's code page travel as \U+ escapes and come back whole.
    AcDbDatabase again(false);
    ASSERT_EQ(again.readDxfFile(widen(out).c_str()), Acad::eOk);
    AcDbLayerTableRecord* current = nullptr;
    // Opened through clayer, so this also shows that the current layer was saved and found again
    // by its escaped name.
    ASSERT_EQ(acdbOpenObject(current, again.clayer(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(current->name(), L"Планиво");
    EXPECT_TRUE(current->isLocked());
    current->close();
}

// Starts from a database with default contents instead of a file that was read, so the records
// ezdxf reads here cannot have been copied from an input.
TEST(DxfWrite, NewDrawingIsReadableByAnotherProgram)
{
    const std::string dir = scratchDir("new_drawing");
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    // The script compares both coordinates for equality. 1e-7 would become 0 if numbers were
    // written with six decimals, and 123456.789 needs nine digits.
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1e-7, 123456.789, 0));
    ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
    line->close();
    // The centre is given in world coordinates and the angles in radians. With the normal (0,0,-1)
    // the x axis of the arc's plane is turned round, so the start point is (1 - 2 cos 0.25, 2 + 2
    // sin 0.25), about (-0.938, 2.495), which is what the script expects.
    auto* arc = new AcDbArc(AcGePoint3d(1, 2, 0), AcGeVector3d(0, 0, -1), 2.0, 0.25, 1.5);
    ASSERT_EQ(ms->appendAcDbEntity(arc), Acad::eOk);
    arc->close();
    ms->close();
    const std::string out = dir + "/new.dxf";
    ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(out), "");
    std::string script = R"PY(
import ezdxf, math
b = ezdxf.readfile(r'''B''')
lines = b.modelspace().query('LINE')
assert lines[0].dxf.end.y == 123456.789 and lines[0].dxf.end.x == 1e-7
arc = b.modelspace().query('ARC')[0]
assert tuple(arc.dxf.extrusion) == (0, 0, -1)
s = arc.start_point
assert abs(s.x - (1 + 2 * math.cos(0.25) * -1)) < 1e-12 and abs(s.y - (2 + 2 * math.sin(0.25))) < 1e-12, s
print('ok')
)PY";
    script.replace(script.find("B'''"), 1, out);
    std::string result;
    EXPECT_EQ(runPython(script, result), 0) << result;
}

// Grouping as the results dialog does it: a new group under a temporary key, made anonymous.
TEST(DxfWrite, AnonymousGroupsAreWrittenWithTheirMembers)
{
    const std::string dir = scratchDir("groups");
    const std::string in = makeFixture(dir);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(in).c_str()), Acad::eOk);
    AcDbObjectIdArray members;
    AcDbObjectId erasedMember;
    forEachModelEntity(db, [&](AcDbEntity* ent) {
        // The first three entities become the members; the loop still visits the others but adds
        // none of them.
        if (members.length() < 3)
            members.append(ent->objectId());
    });
    ASSERT_EQ(members.length(), 3);
    // The second round uses the same temporary key again, which shows that setAnonymous has freed
    // it and that the two groups get different names.
    for (int round = 0; round < 2; ++round) {
        auto* group = new AcDbGroup;
        AcDbDictionary* groups = nullptr;
        ASSERT_EQ(db.getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId groupId;
        ASSERT_EQ(groups->setAt(L"TmpGroupName", group, groupId), Acad::eOk);
        // The dictionary is closed before setAnonymous, which gives the group another key in it.
        // The group itself stays open until its members are added.
        groups->close();
        ASSERT_EQ(group->setAnonymous(), Acad::eOk);
        EXPECT_EQ(group->name().substr(0, 2), L"*A");
        for (const AcDbObjectId& id : members)
            ASSERT_EQ(group->append(id), Acad::eOk);
        group->close();
    }
    // A member erased afterwards leaves the groups.
    {
        // The smart pointer closes the entity at the end of this block, so it is no longer open
        // when the drawing is saved.
        AcDbObjectPointer<AcDbEntity> ent(members[2], AcDb::kForWrite);
        ASSERT_EQ(ent->erase(), Acad::eOk);
    }
    const std::string out = dir + "/out.dxf";
    ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(out), "");
    // Each group was given the same three members and one was erased, so two must be left in each.
    // The temporary key must not turn up in the file.
    std::string script = R"PY(
import ezdxf
b = ezdxf.readfile(r'''B''')
names = [name for name, g in b.groups]
assert len(names) == 2 and all(n.startswith('*A') for n in names) and 'TmpGroupName' not in names, names
assert all(len(g) == 2 for name, g in b.groups), [len(g) for name, g in b.groups]
print('ok')
)PY";
    script.replace(script.find("B'''"), 1, out);
    std::string result;
    EXPECT_EQ(runPython(script, result), 0) << result;
}
