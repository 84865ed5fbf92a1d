/*
 * Builds small planar models as modeller text, lets a Python script with ezdxf store them in one
 * drawing, and reads that drawing back to check the regions in it. Loops of edges become numbered
 * records, and the regions read from them are judged by the curves they explode into. The fixture
 * keeps its models in a fixed order, and the tests find each region by its index in that order.
 * Some models are altered on purpose and must give no curves but a stated problem. The tests cover
 * the boundaries, writing the text back unchanged, and transforms that must survive another write
 * and read.
 */
#include "dxftestutil.h"

#include "database/dbarc.h"
#include "database/dbdatabase.h"
#include "database/dbellipse.h"
#include "database/dbline.h"
#include "database/dbregion.h"
#include "database/dbsat.h"
#include "database/dbsymtb.h"
#include "geometry/gematrix.h"
#include "windows/debugout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

using namespace dbtest;

namespace {

const double kPi = 3.14159265358979323846;

// One edge of a face: a straight edge from start to the next edge's start, or an edge along
// the circle about center (a whole circle when it is the loop's only edge). A reversed edge
// runs against its circle's direction.
struct Edge {
    AcGePoint3d start;
    bool circular = false;
    // The centre and radius count only for a circular edge; a straight edge leaves them at zero
    // and they are not written.
    AcGePoint3d center;
    double radius = 0.0;
    bool reversed = false;
};
typedef std::vector<Edge> Loop;

// A straight edge from the point to the start of the next edge.
Edge StraightFrom(const AcGePoint3d& start)
{
    Edge edge;
    edge.start = start;
    return edge;
}

std::string num(double v)
{
    std::ostringstream s;
    // Seventeen significant digits are enough for a double to come back from text exactly, so the
    // writing adds no error to the comparisons.
    s.precision(17);
    s << v;
    return s.str();
}

std::string xyz(const AcGePoint3d& p)
{
    return num(p.x) + " " + num(p.y) + " " + num(p.z);
}

// Records refer to each other by position, so "$6" means record 6 counted from zero, and "$-1"
// means no record.
std::string ptr(int index)
{
    return "$" + std::to_string(index);
}

// Modeller text (version 7.0) of one face on the XY plane bounded by the loops, with an
// optional body transform.
std::vector<std::string> satFace(const std::vector<Loop>& loops,
                                 const std::string& transform = std::string())
{
    // The first five places are fixed: body, lump, shell, face and surface. An optional transform
    // takes place 5, and the loops follow it.
    std::vector<std::string> records(5);
    int next = 5;
    const int transformIndex = transform.empty() ? -1 : next++;
    std::vector<int> loopIndex;
    for (const Loop& loop : loops) {
        loopIndex.push_back(next);
        // A loop takes one record for itself and five for each edge. A square alone starts at 5
        // and ends the list at 26; a round hole after it starts at 26 and adds six.
        next += 1 + 5 * static_cast<int>(loop.size());
    }
    // All positions are settled before any text is written, because records point forward to ones
    // that come later.
    records.resize(static_cast<size_t>(next));
    records[0] = "body $-1 -1 $-1 $1 $-1 " + ptr(transformIndex) + " #";
    records[1] = "lump $-1 -1 $-1 $-1 $2 $0 #";
    records[2] = "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #";
    // The face names only its first loop. The others are reached from it, each loop pointing to
    // the next and the last one to none.
    records[3] =
        "face $-1 -1 $-1 $-1 " + ptr(loopIndex.front()) + " $2 $-1 $4 forward double out #";
    records[4] = "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #";
    if (transformIndex >= 0)
        records[static_cast<size_t>(transformIndex)] = "transform $-1 -1 " + transform + " #";
    for (size_t l = 0; l < loops.size(); ++l) {
        const Loop& loop = loops[l];
        const int base = loopIndex[l];
        const int n = static_cast<int>(loop.size());
        // Adding n before the remainder lets i be -1 as well as n, so the ring closes both ways.
        // For a square whose loop is record 5, coedge(0) and coedge(4) are 6 and coedge(-1) is 21.
        auto coedge = [&](int i) { return base + 1 + 5 * ((i + n) % n); };
        const int nextLoop = l + 1 < loops.size() ? loopIndex[l + 1] : -1;
        records[static_cast<size_t>(base)] =
            "loop $-1 -1 $-1 " + ptr(nextLoop) + " " + ptr(coedge(0)) + " $3 #";
        for (int i = 0; i < n; ++i) {
            const Edge& e = loop[static_cast<size_t>(i)];
            const int c = coedge(i), edge = c + 1, vertex = c + 2, point = c + 3, curve = c + 4;
            // An edge ends at the vertex of the next one, so neighbours share it. In a loop of one
            // edge that is its own vertex, which makes a circle start and end at the same place.
            const int endVertex = coedge(i + 1) + 2;
            const AcGePoint3d end = loop[static_cast<size_t>((i + 1) % n)].start;
            records[static_cast<size_t>(c)] = "coedge $-1 -1 $-1 " + ptr(coedge(i + 1)) + " " +
                                              ptr(coedge(i - 1)) + " $-1 " + ptr(edge) +
                                              " forward " + ptr(base) + " $-1 #";
            records[static_cast<size_t>(edge)] =
                "edge $-1 -1 $-1 " + ptr(vertex) + " 0 " + ptr(endVertex) + " 1 " + ptr(c) + " " +
                ptr(curve) + (e.reversed ? " reversed" : " forward") + " @7 unknown #";
            records[static_cast<size_t>(vertex)] =
                "vertex $-1 -1 $-1 " + ptr(edge) + " " + ptr(point) + " #";
            records[static_cast<size_t>(point)] = "point $-1 -1 $-1 " + xyz(e.start) + " #";
            // The numbers after the centre are the normal (0,0,1), the major axis (radius,0,0) and
            // the ratio 1, which makes the ellipse a circle.
            if (e.circular)
                records[static_cast<size_t>(curve)] = "ellipse-curve $-1 -1 $-1 " + xyz(e.center) +
                                                      " 0 0 1 " + num(e.radius) + " 0 0 1 I I #";
            else
                records[static_cast<size_t>(curve)] =
                    "straight-curve $-1 -1 $-1 " + xyz(e.start) + " " +
                    xyz(AcGePoint3d::kOrigin + (end - e.start).normal()) + " I I #";
        }
    }
    // Three header lines come before the records, so record k is line k + 3 of the result. The
    // fixture relies on this when it replaces single records.
    std::vector<std::string> lines = {"700 0 1 0 ",
                                      "@8 Planivo @12 ACIS 32.0 NT @24 Thu Jan  1 00:00:00 2026 ",
                                      "1 9.9999999999999995e-07 1e-10 "};
    lines.insert(lines.end(), records.begin(), records.end());
    lines.push_back("End-of-ACIS-data ");
    return lines;
}

// The corners run anticlockwise from (x0,y0), with the first edge along x. The tests depend on
// this order when they look at the start of a given piece.
Loop square(double x0, double y0, double size)
{
    return {StraightFrom(AcGePoint3d(x0, y0, 0)), StraightFrom(AcGePoint3d(x0 + size, y0, 0)),
            StraightFrom(AcGePoint3d(x0 + size, y0 + size, 0)),
            StraightFrom(AcGePoint3d(x0, y0 + size, 0))};
}

// The face of a half disc over the line from (0,0) to (10,0); the arc edge in either sense.
Loop halfDisc(bool reversedArc)
{
    Edge arc;
    arc.circular = true;
    arc.center = AcGePoint3d(5, 0, 0);
    arc.radius = 5.0;
    arc.reversed = reversedArc;
    if (reversedArc) {
        // From the left end back to the right end, against the circle's direction: the loop
        // is walked clockwise, the arc is still the upper half.
        arc.start = AcGePoint3d(0, 0, 0);
        return {arc, StraightFrom(AcGePoint3d(10, 0, 0))};
    }
    // Walked along the circle's direction, the arc leads from (10,0) over the top to (0,0), where
    // the straight edge begins, so this loop runs anticlockwise.
    arc.start = AcGePoint3d(10, 0, 0);
    return {StraightFrom(AcGePoint3d(0, 0, 0)), arc};
}

// The lines go between single quotes just as they are, so they must hold no quote or backslash.
// Python accepts the comma after the last item.
std::string pythonList(const std::vector<std::string>& lines)
{
    std::string out = "[";
    for (const std::string& l : lines)
        out += "'" + l + "',";
    return out + "]";
}

// Regions written by ezdxf, in this order, into one R2000 drawing.
std::string writeRegions(const std::string& dir, const std::vector<std::vector<std::string>>& sats)
{
    const std::string path = dir + "/regions.dxf";
    std::string script = "import ezdxf\ndoc = ezdxf.new('R2000')\nmsp = doc.modelspace()\n";
    for (const auto& sat : sats)
        script += "msp.add_region().sat = " + pythonList(sat) + "\n";
    // The path is a raw string in the script, so the backslashes of a Windows path are not read as
    // escapes.
    script += "doc.saveas(r'''" + path + "''')\n";
    std::string out;
    EXPECT_EQ(0, runPython(script, out)) << out;
    return path;
}

// The regions come back open for read in the order of model space, and the caller must close each
// one. Entities of another class fail to open as a region and are left out, with nothing to close.
std::vector<AcDbRegion*> openRegions(AcDbDatabase& db)
{
    std::vector<AcDbRegion*> regions;
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(Acad::eOk, acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead));
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbRegion* region = nullptr;
        if (acdbOpenObject(region, id, AcDb::kForRead) == Acad::eOk)
            regions.push_back(region);
    }
    space->close();
    return regions;
}

struct Piece {
    std::wstring className;
    AcGePoint3d start, end;
    double length = 0.0;
};

std::vector<Piece> pieces(const AcDbEntity* entity)
{
    AcDbVoidPtrArray set;
    // A region without a readable boundary is still expected to return eOk, with an empty set.
    EXPECT_EQ(Acad::eOk, entity->explode(set));
    std::vector<Piece> out;
    for (void* p : set) {
        // Exploding hands over new curves, and this pointer deletes each one at the end of its
        // turn. The piece therefore copies out the values it needs.
        std::unique_ptr<AcDbCurve> curve(static_cast<AcDbCurve*>(p));
        Piece piece{curve->isA()->name(), {}, {}, 0.0};
        curve->getStartPoint(piece.start);
        curve->getEndPoint(piece.end);
        double endParam = 0.0;
        curve->getEndParam(endParam);
        // The distance at the end parameter is the whole length. It also serves for a full circle,
        // whose start and end points coincide.
        curve->getDistAtParam(endParam, piece.length);
        out.push_back(piece);
    }
    return out;
}

void expectPoint(const AcGePoint3d& expected, const AcGePoint3d& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
    EXPECT_NEAR(expected.z, actual.z, 1e-9);
}

// The lines of every REGION record of a drawing file, from its record name to the next record.
std::vector<std::string> regionRecords(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        // The drawing is read in binary, so a carriage return would stay on each line. Dropping it
        // keeps the line-end style out of the comparison.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    std::vector<std::string> records;
    // A drawing is a series of line pairs, a group code and its value. Going two lines at a time
    // keeps a value from being taken for a code.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i].find_first_not_of(' ') == std::string::npos || lines[i] != "  0" ||
            lines[i + 1] != "REGION")
            continue;
        std::string record;
        size_t j = i + 2;
        for (; j + 1 < lines.size() && lines[j] != "  0"; j += 2)
            record += lines[j] + "\n" + lines[j + 1] + "\n";
        records.push_back(record);
        // The loop adds 2 again, so the next pair looked at is the one at j. Without the step
        // back, a REGION directly after this one would be missed.
        i = j - 2;
    }
    return records;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SatText, TheFileTransformOfEveryPrintableCharacterReadsBack)
{
    std::string all;
    // The range is 0x20 to 0x7E, from the blank to the tilde; 0x7F is a control character and
    // stays out.
    for (char c = 0x20; c < 0x7F; ++c)
        all += c;
    EXPECT_EQ(all, dbsat::decodeLine(dbsat::encodeLine(all)));
    // The letter A is written with a blank after it.
    EXPECT_EQ(std::string("^ "), dbsat::encodeLine("A"));
    EXPECT_EQ(std::string("body"), dbsat::decodeLine(dbsat::encodeLine("body")));
}

class RegionFromSat : public ::testing::Test {
protected:
    void SetUp() override
    {
        Edge circle;
        circle.circular = true;
        circle.center = AcGePoint3d(5, 5, 0);
        circle.radius = 2.0;
        // The start must lie on the circle: 5 + 2 gives x = 7. It is the only vertex of this loop.
        circle.start = AcGePoint3d(7, 5, 0);
        std::vector<std::string> damaged = satFace({square(0, 0, 10)});
        // The square has 26 records. Losing the end marker and three of them leaves the last edge,
        // record 22, pointing to a vertex and a curve that are gone.
        damaged.resize(damaged.size() - 4);  // the last records and the end marker are cut off
        std::vector<std::string> curved = satFace({square(0, 0, 10)});
        curved[7] = "spline-surface $-1 -1 $-1 forward { exactsur 3 3 } I I I I #";
        std::vector<std::string> dangling = satFace({square(0, 0, 10)});
        dangling[6] = "face $-1 -1 $-1 $-1 $5 $2 $-1 $99 forward double out #";
        // The tests use these positions: 0 is the plain square, 2 and 3 the half discs, 4 the
        // transformed square, and 5 to 7 the ones that give no curves. A new model needs its place
        // in the table of expected results too.
        sats = {satFace({square(0, 0, 10)}),
                satFace({square(0, 0, 10), {circle}}),
                satFace({halfDisc(false)}),
                satFace({halfDisc(true)}),
                satFace({square(0, 0, 10)},
                        "1 0 0 0 1 0 0 0 1 100 0 0 2 no_rotate no_reflect no_shear"),
                damaged,
                dangling,
                curved};
        // One folder per test: ctest runs the tests of this fixture side by side.
        dir = scratchDir(std::string("regions_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = writeRegions(dir, sats);
        // The log is emptied just before the read, so a test that counts its messages sees only
        // those from this drawing.
        PlvDebugLogClear();
        ASSERT_EQ(Acad::eOk, db.readDxfFile(widen(path).c_str())) << db.lastDxfError();
    }

    std::vector<std::vector<std::string>> sats;
    std::string dir, path;
    // The database is made with false because the drawing read in SetUp supplies its contents.
    AcDbDatabase db{false};
};

TEST_F(RegionFromSat, PlanarFacesGiveTheirBoundaryAndOtherModelsSayWhyTheyGiveNone)
{
    std::vector<AcDbRegion*> regions = openRegions(db);
    ASSERT_EQ(sats.size(), regions.size());
    struct Expected {
        const char* name;
        std::vector<std::wstring> classes;
        double length;
    };
    // The entries stand in the order of sats. The hole adds 2π times 2, which is 4π, the half
    // circle is 5π, and the scale of 2 turns the square's 40 into 80.
    const std::vector<Expected> cases = {
        {"square", {L"AcDbLine", L"AcDbLine", L"AcDbLine", L"AcDbLine"}, 40.0},
        {"square with a round hole",
         {L"AcDbLine", L"AcDbLine", L"AcDbLine", L"AcDbLine", L"AcDbCircle"},
         40.0 + 4 * kPi},
        {"half disc", {L"AcDbLine", L"AcDbArc"}, 10.0 + 5 * kPi},
        {"half disc with a reversed arc edge", {L"AcDbArc", L"AcDbLine"}, 10.0 + 5 * kPi},
        {"moved and scaled square", {L"AcDbLine", L"AcDbLine", L"AcDbLine", L"AcDbLine"}, 80.0},
        {"cut-off text", {}, 0.0},
        {"pointer to no record", {}, 0.0},
        {"face on a curved surface", {}, 0.0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::vector<Piece> got = pieces(regions[i]);
        ASSERT_EQ(cases[i].classes.size(), got.size());
        double length = 0.0;
        // The order of the pieces counts too: outer loop before the hole, and edges as the loop
        // lists them, so the reversed half disc begins with its arc.
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(cases[i].classes[k], got[k].className);
            length += got[k].length;
        }
        EXPECT_NEAR(cases[i].length, length, 1e-9);
        // Curves and a problem text exclude each other: a region gives either one or the other.
        EXPECT_EQ(got.empty(), !regions[i]->modelerProblem().empty());
    }
    // The arcs of both half discs are the upper half of the circle.
    for (size_t i : {2, 3}) {
        for (const Piece& p : pieces(regions[i]))
            if (p.className == L"AcDbArc") {
                EXPECT_NEAR(5.0 * kPi, p.length, 1e-9);
                // Both arcs must run anticlockwise from the right end to the left, even though the
                // reversed edge is walked from left to right in its loop.
                expectPoint(AcGePoint3d(10, 0, 0), p.start);
                expectPoint(AcGePoint3d(0, 0, 0), p.end);
            }
    }
    const std::vector<Piece> moved = pieces(regions[4]);
    // The scale acts before the move: (10,0) becomes (20,0) and then (120,0), while the corner at
    // the origin only moves.
    expectPoint(AcGePoint3d(100, 0, 0), moved[0].start);
    expectPoint(AcGePoint3d(120, 0, 0), moved[0].end);
    const std::wstring log = PlvDebugLogText();
    size_t reported = 0;
    for (size_t at = log.find(L"Region: "); at != std::wstring::npos;
         at = log.find(L"Region: ", at + 1))
        ++reported;
    // The log now covers both the read and the explosions, so three means one message for each
    // failing region and none for the others.
    EXPECT_EQ(3u, reported) << "each region without curves is reported";
    for (AcDbRegion* r : regions)
        r->close();
}

TEST_F(RegionFromSat, ReadRegionsAreWrittenBackByteForByteDamagedOnesIncluded)
{
    std::string written;
    ASSERT_EQ(Acad::eOk, db.writeDxfString(written));
    const std::vector<std::string> before = regionRecords(readFile(path));
    const std::vector<std::string> after = regionRecords(written);
    ASSERT_EQ(sats.size(), before.size());
    ASSERT_EQ(before.size(), after.size());
    // The whole record is compared, so the group codes and values around the modeller text must
    // agree as well as the text.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], after[i]) << "region " << i;
}

TEST_F(RegionFromSat, AMovedRegionCarriesItsModellerDataAlong)
{
    std::vector<AcDbRegion*> regions = openRegions(db);
    // The transforms work on clones that belong to no database, so the originals need only be open
    // for read and can be closed at once.
    std::unique_ptr<AcDbRegion> square(static_cast<AcDbRegion*>(regions[0]->clone()));
    std::unique_ptr<AcDbRegion> damaged(static_cast<AcDbRegion*>(regions[5]->clone()));
    for (AcDbRegion* r : regions)
        r->close();

    const AcGeMatrix3d stretch = AcGeMatrix3d::scaling(AcGeScale3d(1, 2, 1));
    // This scale changes y but not x, both of which lie in the region's plane, so circles in such
    // a plane would stop being circles.
    EXPECT_EQ(Acad::eCannotScaleNonUniformly, square->transformBy(stretch));
    // A scale that differs only across the region's plane (as inserts with a z scale of 1 have)
    // keeps the region as it is within the plane.
    std::unique_ptr<AcDbRegion> flat(static_cast<AcDbRegion*>(square->clone()));
    ASSERT_EQ(Acad::eOk, flat->transformBy(AcGeMatrix3d::scaling(AcGeScale3d(2, 2, 1))));
    const std::vector<Piece> doubled = pieces(flat.get());
    ASSERT_EQ(4u, doubled.size());
    // The third corner goes from (10,10) to (20,20), which also shows that the refused stretch
    // left the square as it was before it was cloned.
    expectPoint(AcGePoint3d(20, 20, 0), doubled[2].start);
    // No geometry could be read from the damaged text, so there is nothing to move, and the call
    // reports that instead of succeeding.
    EXPECT_EQ(Acad::eNotApplicable,
              damaged->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))));

    // The factors act from right to left: scale, turn, move. The corner (10,0) becomes (30,0),
    // then (0,30), then (0,80).
    const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(0, 50, 0)) *
                              AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis) *
                              AcGeMatrix3d::scaling(3.0);
    ASSERT_EQ(Acad::eOk, square->transformBy(move));
    const std::vector<Piece> moved = pieces(square.get());
    ASSERT_EQ(4u, moved.size());
    expectPoint(AcGePoint3d(0, 50, 0), moved[0].start);
    expectPoint(AcGePoint3d(0, 80, 0), moved[0].end);

    // Written and read again, the region has the boundary it was moved to.
    AcDbDatabase out;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(space, out.modelSpaceId(), AcDb::kForWrite));
    ASSERT_EQ(Acad::eOk, space->appendAcDbEntity(square.get()));
    // The pointer lets go only after the append has succeeded. If the append fails, the test ends
    // with the region still owned here; afterwards the database deletes it.
    AcDbRegion* appended = square.release();
    appended->close();
    space->close();
    std::string text;
    ASSERT_EQ(Acad::eOk, out.writeDxfString(text));
    AcDbDatabase back(false);
    ASSERT_EQ(Acad::eOk, back.readDxfString(text)) << back.lastDxfError();
    std::vector<AcDbRegion*> again = openRegions(back);
    ASSERT_EQ(1u, again.size());
    EXPECT_TRUE(again[0]->modelerProblem().empty())
        << std::string(again[0]->modelerProblem().begin(), again[0]->modelerProblem().end());
    const std::vector<Piece> reread = pieces(again[0]);
    ASSERT_EQ(4u, reread.size());
    // The curves are compared one by one, so the round trip must keep the order and direction of
    // the edges as well as their places.
    for (size_t i = 0; i < 4; ++i) {
        expectPoint(moved[i].start, reread[i].start);
        expectPoint(moved[i].end, reread[i].end);
    }
    again[0]->close();
}

}  // namespace
