/*
 * Stores a hatch as boundary loops in a plane given by normal and elevation, and edits, measures,
 * transforms, reads and writes them. A loop is either a list of vertices with bulges or a list of
 * edges. loopPath turns both kinds into one planar path, on which the area, transform, extents and
 * evaluation code rests; it declines loops with elliptic or spline edges, and each caller decides
 * what that means. Changing the loops or the pattern clears m_evaluated, while evaluateHatch and
 * reading from DXF set it. Pattern data that is not modelled is kept as raw groups in
 * m_patternTail.
 */
#include "database/dbhatch.h"

#include "database/dbocs.h"
#include "database/dbsymtb.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbHatch, AcDbEntity, L"HATCH");

using dbmath::kPi;

Acad::ErrorStatus AcDbHatch::setNormal(const AcGeVector3d& n)
{
    // A zero vector has no direction and cannot be made a unit normal, so it is refused before
    // anything is changed.
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_normal = dbocs::unitNormal(n);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setElevation(double elev)
{
    assertWriteEnabled();
    m_elevation = elev;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setAssociative(bool on)
{
    assertWriteEnabled();
    m_associative = on;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const ACHAR* name)
{
    if (!name || !*name)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_patternType = type;
    m_patternName = name;
    // The kept groups describe the previous pattern. Once they are cleared, dxfOutClassFields
    // writes default pattern values in their place.
    m_patternTail.clear();
    m_evaluated = false;
    return Acad::eOk;
}

bool AcDbHatch::isSolidFill() const
{
    // The name alone decides. The solid flag written as group 70 is derived from it, so the two
    // cannot disagree.
    return acdbNamesEqual(m_patternName, L"SOLID");
}

Acad::ErrorStatus AcDbHatch::setHatchStyle(HatchStyle style)
{
    assertWriteEnabled();
    m_style = style;
    return Acad::eOk;
}

Adesk::Int32 AcDbHatch::loopTypeAt(int index) const
{
    return (index >= 0 && index < numLoops()) ? m_loops[static_cast<size_t>(index)].type : 0;
}

Acad::ErrorStatus AcDbHatch::insertLoopAt(int index, Adesk::Int32 loopType,
                                          const AcGePoint2dArray& vertices,
                                          const AcGeDoubleArray& bulges)
{
    // An index equal to the number of loops is allowed and appends, which is how appendLoop uses
    // this method.
    if (index < 0 || index > numLoops())
        return Acad::eInvalidIndex;
    // Bulges are either absent, meaning straight segments, or one per vertex. All the input checks
    // come before assertWriteEnabled, so a refused call leaves the hatch unmodified.
    if (vertices.length() < 2 || (!bulges.isEmpty() && bulges.length() != vertices.length()))
        return Acad::eInvalidInput;
    for (const AcGePoint2d& p : vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return Acad::eInvalidInput;
    assertWriteEnabled();
    AcDbHatchLoop loop;
    // The data is stored as vertices, so the polyline bit is forced on whatever type the caller
    // passed; the other bits are kept.
    loop.type = loopType | kPolyline;
    loop.vertices.assign(vertices.begin(), vertices.end());
    loop.bulges.assign(vertices.length(), 0.0);
    for (int i = 0; i < bulges.length(); ++i)
        loop.bulges[static_cast<size_t>(i)] = bulges[i];
    // A closing vertex that repeats the first is implied by the closed loop.
    if (loop.vertices.size() > 2 && loop.vertices.front().isEqualTo(loop.vertices.back())) {
        // For (0,0), (4,0), (4,4), (0,0) three vertices remain. The last bulge goes too, as it
        // belonged to a segment of no length and the two lists must stay equally long. The size
        // test keeps at least two vertices.
        loop.vertices.pop_back();
        loop.bulges.pop_back();
    }
    m_loops.insert(m_loops.begin() + index, std::move(loop));
    m_evaluated = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                        const AcGeDoubleArray& bulges)
{
    return insertLoopAt(numLoops(), loopType, vertices, bulges);
}

Acad::ErrorStatus AcDbHatch::appendLoop(const AcDbHatchLoop& loop)
{
    // A polyline loop is judged by its vertices and an edge loop by its edges, since only the one
    // list carries the boundary. The loop is stored as given, without the clean-up insertLoopAt
    // does.
    if (loop.isPolyline() ? loop.vertices.size() < 2 : loop.edges.empty())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_loops.push_back(loop);
    m_evaluated = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getLoopAt(int index, Adesk::Int32& loopType,
                                       AcGePoint2dArray& vertices, AcGeDoubleArray& bulges) const
{
    if (index < 0 || index >= numLoops())
        return Acad::eInvalidIndex;
    const AcDbHatchLoop& loop = m_loops[static_cast<size_t>(index)];
    loopType = loop.type;
    // Cleared only after the index check, so a bad index leaves the caller's arrays alone, whereas
    // a loop that loopPath declines leaves them empty with loopType set.
    vertices.removeAll();
    bulges.removeAll();
    if (loop.isPolyline()) {
        for (size_t i = 0; i < loop.vertices.size(); ++i) {
            vertices.append(loop.vertices[i]);
            bulges.append(loop.bulges[i]);
        }
        return Acad::eOk;
    }
    // Edge loops of lines and arcs are answered as vertices with bulges too.
    PlanarPath path;
    if (!loopPath(loop, path))
        return Acad::eNotApplicable;
    for (size_t i = 0; i < path.points.size(); ++i) {
        vertices.append(path.points[i]);
        bulges.append(path.bulges[i]);
    }
    return Acad::eOk;
}

const AcDbHatchLoop* AcDbHatch::loopAt(int index) const
{
    // Points into m_loops, so adding or removing loops can invalidate it; it should not be held
    // across such calls.
    return (index >= 0 && index < numLoops()) ? &m_loops[static_cast<size_t>(index)] : nullptr;
}

Acad::ErrorStatus AcDbHatch::removeLoopAt(int index)
{
    if (index < 0 || index >= numLoops())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    m_loops.erase(m_loops.begin() + index);
    m_evaluated = false;
    return Acad::eOk;
}

// Describes a loop as a closed path in the hatch plane. Each edge adds just its start point and
// the bulge of the segment leaving it; its end is taken to be the start of the next edge, so edges
// must run head to tail. The answer is false for an elliptic or spline edge and for fewer than two
// points, and path may then be partly filled.
bool AcDbHatch::loopPath(const AcDbHatchLoop& loop, PlanarPath& path) const
{
    path = PlanarPath();
    path.normal = m_normal;
    path.elevation = m_elevation;
    path.closed = true;
    if (loop.isPolyline()) {
        path.points = loop.vertices;
        path.bulges = loop.bulges;
        // Pads missing bulges with zero, so users of the path can index both lists alike.
        path.bulges.resize(path.points.size(), 0.0);
        return path.points.size() >= 2;
    }
    for (const AcDbHatchEdge& e : loop.edges) {
        if (e.type == kLine) {
            path.points.push_back(e.p0);
            path.bulges.push_back(0.0);
        } else if (e.type == kCirArc) {
            // Clockwise arcs store their angles mirrored.
            double a0 = e.startAngle, a1 = e.endAngle;
            // With start 0 and end 90 degrees a clockwise arc runs from 0 to -90: the sweep is -90
            // degrees and the bulge tan(-22.5°), about -0.414. The negative sign marks the
            // clockwise turn.
            if (!e.ccw) {
                a0 = -a0;
                a1 = -a1;
            }
            double sweep = e.ccw ? a1 - a0 : a1 - a0;
            // An arc may pass through angle zero. Counterclockwise from 270 to 90 degrees gives
            // -180, and adding a full turn makes it 180. The next test does the same downwards for
            // clockwise arcs.
            if (e.ccw && sweep <= 0.0)
                sweep += 2.0 * kPi;
            if (!e.ccw && sweep >= 0.0)
                sweep -= 2.0 * kPi;
            path.points.emplace_back(e.p0.x + e.radius * std::cos(a0),
                                     e.p0.y + e.radius * std::sin(a0));
            // A bulge is the tangent of a quarter of the swept angle, so a half circle gives 1 or
            // -1 and a straight segment 0.
            path.bulges.push_back(std::tan(sweep / 4.0));
        } else {
            return false;
        }
    }
    return path.points.size() >= 2;
}

// Computes no fill lines; it only checks the loops and sets the flag. A loop that loopPath can
// describe needs a positive area, and the negated comparison also refuses NaN. Loops it cannot
// describe pass as long as they have edges.
Acad::ErrorStatus AcDbHatch::evaluateHatch(bool)
{
    if (m_loops.empty())
        return Acad::eDegenerateGeometry;
    for (const AcDbHatchLoop& loop : m_loops) {
        PlanarPath path;
        if (loopPath(loop, path) && !(path.area() > 0.0))
            return Acad::eDegenerateGeometry;
        if (!loop.isPolyline() && loop.edges.empty())
            return Acad::eDegenerateGeometry;
    }
    m_evaluated = true;
    return Acad::eOk;
}

// Adds the outer loops and subtracts the others. Loops flagged external or outermost count as
// outer; if no loop has either flag, the first one does. Unflagged loops of 100, 20 and 5 thus
// give 75. One loop that loopPath declines makes the whole call fail, and area then holds only a
// partial sum.
Acad::ErrorStatus AcDbHatch::getArea(double& area) const
{
    area = 0.0;
    bool haveExternal = false;
    for (const AcDbHatchLoop& loop : m_loops)
        if (loop.type & (kExternal | kOutermost))
            haveExternal = true;
    bool first = true;
    for (const AcDbHatchLoop& loop : m_loops) {
        PlanarPath path;
        if (!loopPath(loop, path))
            return Acad::eNotApplicable;
        const bool outer = haveExternal ? (loop.type & (kExternal | kOutermost)) != 0 : first;
        area += outer ? path.area() : -path.area();
        first = false;
    }
    // Inner loops can outweigh the outer ones, as 10 - 12 would, and the result is then held at
    // zero.
    area = std::max(area, 0.0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& xform)
{
    // Work goes on in copies that are stored only at the end, so a refusal halfway through the
    // loops leaves the hatch as it was.
    std::vector<AcDbHatchLoop> loops = m_loops;
    AcGeVector3d newNormal = m_normal;
    double newElevation = m_elevation;
    for (AcDbHatchLoop& loop : loops) {
        if (!loop.isPolyline()) {
            // Edge loops of lines and arcs become polyline loops; other edges cannot follow.
            PlanarPath path;
            if (!loopPath(loop, path))
                return Acad::eNotApplicable;
            // From here on the loop is stored as vertices, so the type bit has to change along
            // with the lists. The original edges are gone after a successful transform.
            loop.type |= kPolyline;
            loop.edges.clear();
            loop.vertices = path.points;
            loop.bulges = path.bulges;
        }
        PlanarPath path;
        // Each loop starts from the old plane, since its vertices are still expressed in it. Using
        // newNormal from the loop before would apply the transform to the plane twice.
        path.normal = m_normal;
        path.elevation = m_elevation;
        path.closed = true;
        path.points = loop.vertices;
        path.bulges = loop.bulges;
        double scale;
        if (!path.transform(xform, scale))
            return Acad::eCannotScaleNonUniformly;
        loop.vertices = path.points;
        loop.bulges = path.bulges;
        newNormal = path.normal;
        newElevation = path.elevation;
    }
    // With no loop there is no path to supply the new plane, so the normal is transformed
    // directly. One that collapses to zero length is dropped and the old normal kept.
    if (loops.empty()) {
        AcGeVector3d n = m_normal;
        n.transformBy(xform);
        if (!n.isZeroLength())
            newNormal = dbocs::unitNormal(n);
    }
    assertWriteEnabled();
    m_loops = loops;
    m_normal = newNormal;
    m_elevation = newElevation;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    for (const AcDbHatchLoop& loop : m_loops) {
        PlanarPath path;
        // Loops of lines and arcs are measured as paths. The code below is the estimate for loops
        // that have no path, built from spline control points and ellipse sizes.
        if (loopPath(loop, path)) {
            path.addExtents(extents);
            continue;
        }
        PlanarPath pts;
        pts.normal = m_normal;
        pts.elevation = m_elevation;
        for (const AcDbHatchEdge& e : loop.edges) {
            for (const AcGePoint2d& p : e.controlPoints)
                extents.addPoint(pts.toWorld(p));
            if (e.type == kEllArc) {
                // p1 is measured from the centre p0, so its length is the long radius: (3, 4)
                // gives 5. That radius is used in both directions, regardless of the ratio and the
                // arc's angles.
                const double r = std::hypot(e.p1.x, e.p1.y);
                extents.addPoint(pts.toWorld(AcGePoint2d(e.p0.x - r, e.p0.y - r)));
                extents.addPoint(pts.toWorld(AcGePoint2d(e.p0.x + r, e.p0.y + r)));
            }
        }
    }
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    // The origin is the point at the elevation on the hatch's own z axis, taken to world
    // coordinates: normal (0, 0, 1) with elevation 5 gives (0, 0, 5).
    plane.set(dbocs::toWorld(m_normal, AcGePoint3d(0.0, 0.0, m_elevation)), m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

namespace {

AcGePoint2d read2d(DxfInFiler& filer, const DxfGroup& g)
{
    AcGePoint3d p = filer.readPoint(g);
    return AcGePoint2d(p.x, p.y);
}

// Looks without consuming. The small readers below build on it: a missing optional group yields
// the fallback and stays in place for whoever reads next.
bool nextIs(DxfInFiler& filer, int code)
{
    return !filer.atEnd() && filer.peek().code == code;
}

double readDouble(DxfInFiler& filer, int code, double fallback = 0.0)
{
    return nextIs(filer, code) ? DxfInFiler::asDouble(filer.next()) : fallback;
}

int readInt(DxfInFiler& filer, int code, int fallback = 0)
{
    return nextIs(filer, code) ? DxfInFiler::asInt(filer.next()) : fallback;
}

AcGePoint2d readPoint2(DxfInFiler& filer, int code)
{
    if (!nextIs(filer, code))
        return AcGePoint2d();
    const DxfGroup& g = filer.next();
    return read2d(filer, g);
}

// Groups are taken in a fixed order because their codes mean different things by edge type: 40 is
// a radius, an axis ratio or a knot. Reordering the calls would make groups look absent and leave
// defaults behind. Types other than line, circular arc and elliptic arc are read as splines.
AcDbHatchEdge readEdge(DxfInFiler& filer, int type)
{
    AcDbHatchEdge e;
    e.type = type;
    switch (type) {
    case AcDbHatch::kLine:
        e.p0 = readPoint2(filer, 10);
        e.p1 = readPoint2(filer, 11);
        break;
    case AcDbHatch::kCirArc:
        e.p0 = readPoint2(filer, 10);
        e.radius = readDouble(filer, 40);
        // The file holds degrees and the edge radians, so 90 becomes about 1.5708; writeEdge
        // converts back.
        e.startAngle = readDouble(filer, 50) * kPi / 180.0;
        e.endAngle = readDouble(filer, 51) * kPi / 180.0;
        e.ccw = readInt(filer, 73, 1) != 0;
        break;
    case AcDbHatch::kEllArc:
        e.p0 = readPoint2(filer, 10);
        e.p1 = readPoint2(filer, 11);
        e.ratio = readDouble(filer, 40, 1.0);
        e.startAngle = readDouble(filer, 50) * kPi / 180.0;
        e.endAngle = readDouble(filer, 51) * kPi / 180.0;
        e.ccw = readInt(filer, 73, 1) != 0;
        break;
    default: {
        e.degree = readInt(filer, 94, 3);
        e.rational = readInt(filer, 73) != 0;
        e.periodic = readInt(filer, 74) != 0;
        const int nKnots = readInt(filer, 95);
        const int nCtrl = readInt(filer, 96);
        // The count from the file is only an upper limit: reading stops at the first group of
        // another code, so too large a count does not swallow what follows, and a negative one
        // reads nothing.
        for (int i = 0; i < nKnots && nextIs(filer, 40); ++i)
            e.knots.push_back(DxfInFiler::asDouble(filer.next()));
        for (int i = 0; i < nCtrl && nextIs(filer, 10); ++i) {
            e.controlPoints.push_back(readPoint2(filer, 10));
            // A weight belongs to the control point just read, so it has to be looked for inside
            // this loop.
            if (nextIs(filer, 42))
                e.weights.push_back(DxfInFiler::asDouble(filer.next()));
        }
        if (nextIs(filer, 97)) {
            const int nFit = DxfInFiler::asInt(filer.next());
            for (int i = 0; i < nFit && nextIs(filer, 11); ++i)
                e.fitPoints.push_back(readPoint2(filer, 11));
            if (nextIs(filer, 12)) {
                AcGePoint2d t = readPoint2(filer, 12);
                e.startTangent = AcGeVector2d(t.x, t.y);
            }
            if (nextIs(filer, 13)) {
                AcGePoint2d t = readPoint2(filer, 13);
                e.endTangent = AcGeVector2d(t.x, t.y);
            }
        }
        break;
    }
    }
    return e;
}

// Lines and arcs are written in the order in which readEdge expects them; a change to one needs
// the same change in the other.
void writeEdge(DxfOutFiler& filer, const AcDbHatchEdge& e)
{
    filer.writeInt(72, e.type);
    switch (e.type) {
    case AcDbHatch::kLine:
        filer.writePoint2d(10, e.p0);
        filer.writePoint2d(11, e.p1);
        break;
    case AcDbHatch::kCirArc:
        filer.writePoint2d(10, e.p0);
        filer.writeDouble(40, e.radius);
        filer.writeDouble(50, e.startAngle * 180.0 / kPi);
        filer.writeDouble(51, e.endAngle * 180.0 / kPi);
        filer.writeInt(73, e.ccw ? 1 : 0);
        break;
    case AcDbHatch::kEllArc:
        filer.writePoint2d(10, e.p0);
        filer.writePoint2d(11, e.p1);
        filer.writeDouble(40, e.ratio);
        filer.writeDouble(50, e.startAngle * 180.0 / kPi);
        filer.writeDouble(51, e.endAngle * 180.0 / kPi);
        filer.writeInt(73, e.ccw ? 1 : 0);
        break;
    default:
        filer.writeInt(94, e.degree);
        filer.writeInt(73, e.rational ? 1 : 0);
        filer.writeInt(74, e.periodic ? 1 : 0);
        filer.writeInt(95, static_cast<long long>(e.knots.size()));
        filer.writeInt(96, static_cast<long long>(e.controlPoints.size()));
        for (double k : e.knots)
            filer.writeDouble(40, k);
        for (size_t i = 0; i < e.controlPoints.size(); ++i) {
            filer.writePoint2d(10, e.controlPoints[i]);
            // Weights are written only for a rational spline, and the size check covers an edge
            // with fewer weights than control points.
            if (e.rational && i < e.weights.size())
                filer.writeDouble(42, e.weights[i]);
        }
        if (!e.fitPoints.empty()) {
            filer.writeInt(97, static_cast<long long>(e.fitPoints.size()));
            for (const AcGePoint2d& p : e.fitPoints)
                filer.writePoint2d(11, p);
            filer.writePoint2d(12, AcGePoint2d(e.startTangent.x, e.startTangent.y));
            filer.writePoint2d(13, AcGePoint2d(e.endTangent.x, e.endTangent.y));
        }
        break;
    }
}

}  // namespace

// Reads in three stages: the head up to the loop count, the loops in strict order, then the tail.
// The stages matter because codes are reused: 72 tells of bulges in a polyline loop but gives the
// type of an edge. Loops and kept pattern groups are cleared first, so reading again does not add
// to old ones.
Acad::ErrorStatus AcDbHatch::dxfInClassFields(DxfInFiler& filer)
{
    m_loops.clear();
    m_patternTail.clear();
    // Head: up to the number of loops.
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        if (g.code == 100)
            continue;
        if (g.code == 91) {
            const int count = DxfInFiler::asInt(g);
            // Each loop must open with its type in group 92. If it does not, reading of loops ends
            // early, whatever count was announced.
            for (int l = 0; l < count && nextIs(filer, 92); ++l) {
                AcDbHatchLoop loop;
                loop.type = DxfInFiler::asInt(filer.next());
                if (loop.isPolyline()) {
                    const bool hasBulge = readInt(filer, 72) != 0;
                    loop.closed = readInt(filer, 73, 1) != 0;
                    const int n = readInt(filer, 93);
                    for (int i = 0; i < n && nextIs(filer, 10); ++i) {
                        loop.vertices.push_back(readPoint2(filer, 10));
                        // A bulge is stored for each vertex even when the file has none, which
                        // keeps both lists equally long.
                        loop.bulges.push_back(hasBulge ? readDouble(filer, 42) : 0.0);
                    }
                } else {
                    const int n = readInt(filer, 93);
                    for (int i = 0; i < n && nextIs(filer, 72); ++i)
                        loop.edges.push_back(readEdge(filer, DxfInFiler::asInt(filer.next())));
                }
                if (nextIs(filer, 97)) {
                    const int n = DxfInFiler::asInt(filer.next());
                    for (int i = 0; i < n && nextIs(filer, 330); ++i)
                        loop.sourceObjects.push_back(filer.next());
                }
                m_loops.push_back(std::move(loop));
            }
            // Leaves the head loop, not the switch below; what follows the loops belongs to the
            // tail.
            break;
        }
        switch (g.code) {
        case 10:
            // Only z of this point is used, as the loops carry their own x and y.
            m_elevation = filer.readPoint(g).z;
            break;
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_normal = dbocs::unitNormal(AcGeVector3d(p.x, p.y, p.z));
            break;
        }
        case 2:
            m_patternName = DxfInFiler::asString(g);
            break;
        case 71:
            m_associative = DxfInFiler::asInt(g) != 0;
            break;
        // Other head groups are dropped. The solid flag needs no storing, since isSolidFill()
        // derives it from the name.
        default:
            break;
        }
    }
    // Tail: style and pattern type modelled, the pattern definition and the rest kept.
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        // Style and pattern type are picked out because dxfOutClassFields writes them itself; left
        // in the tail they would be written twice. The other groups keep their order.
        if (g.code == 75)
            m_style = static_cast<HatchStyle>(DxfInFiler::asInt(g));
        else if (g.code == 76)
            m_patternType = static_cast<HatchPatternType>(DxfInFiler::asInt(g));
        else
            m_patternTail.push_back(g);
    }
    // A hatch from a file counts as evaluated without its loops being checked.
    m_evaluated = true;
    return Acad::eOk;
}

void AcDbHatch::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbHatch");
    filer.writePoint3d(10, AcGePoint3d(0.0, 0.0, m_elevation));
    filer.writeVector3d(210, m_normal);
    filer.writeString(2, m_patternName);
    filer.writeInt(70, isSolidFill() ? 1 : 0);
    filer.writeInt(71, m_associative ? 1 : 0);
    filer.writeInt(91, numLoops());
    for (const AcDbHatchLoop& loop : m_loops) {
        filer.writeInt(92, loop.type);
        if (loop.isPolyline()) {
            bool hasBulge = false;
            // One bulge other than zero makes the whole loop carry group 42. If all are zero the
            // groups are left out, and the reader fills in zeros.
            for (double b : loop.bulges)
                hasBulge = hasBulge || b != 0.0;
            filer.writeInt(72, hasBulge ? 1 : 0);
            filer.writeInt(73, loop.closed ? 1 : 0);
            filer.writeInt(93, static_cast<long long>(loop.vertices.size()));
            for (size_t i = 0; i < loop.vertices.size(); ++i) {
                filer.writePoint2d(10, loop.vertices[i]);
                // A loop can hold fewer bulges than vertices; the missing ones are written as
                // straight segments.
                if (hasBulge)
                    filer.writeDouble(42, i < loop.bulges.size() ? loop.bulges[i] : 0.0);
            }
        } else {
            filer.writeInt(93, static_cast<long long>(loop.edges.size()));
            for (const AcDbHatchEdge& e : loop.edges)
                writeEdge(filer, e);
        }
        filer.writeInt(97, static_cast<long long>(loop.sourceObjects.size()));
        filer.writeRaw(loop.sourceObjects);
    }
    filer.writeInt(75, m_style);
    filer.writeInt(76, m_patternType);
    // Groups kept from reading go back unchanged. With none, as for a new hatch or after
    // setPattern, defaults are written: for a pattern that is not solid, angle 0, scale 1, not
    // double and no definition lines.
    if (!m_patternTail.empty()) {
        filer.writeRaw(m_patternTail);
    } else {
        if (!isSolidFill()) {
            filer.writeDouble(52, 0.0);
            filer.writeDouble(41, 1.0);
            filer.writeInt(77, 0);
            filer.writeInt(78, 0);
        }
        // Written for solid and patterned hatches alike: no seed points.
        filer.writeInt(98, 0);
    }
}
