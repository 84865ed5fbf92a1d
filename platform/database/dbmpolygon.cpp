/*
 * Keeps a polygon as closed loops of points and bulges, in a plane set by one shared normal and
 * elevation. loopPath combines a loop with that plane into the PlanarPath that area, extents and
 * transform work on. How loops nest is not stored; getArea works it out from point tests. DXF
 * reading finds the end of the loops by their announced counts and keeps what follows as raw
 * groups, which writing puts back unchanged.
 */
#include "database/dbmpolygon.h"

#include "database/dbocs.h"
#include "database/dbpolyline.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbMPolygon, AcDbEntity, L"MPOLYGON");

Acad::ErrorStatus AcDbMPolygon::appendMPolygonLoop(const AcGePoint2dArray& vertices,
                                                   const AcGeDoubleArray& bulges, bool, double tol)
{
    // Bulges may be left out for straight edges, otherwise each vertex needs one. Two vertices can
    // do, because arcs between them enclose an area.
    if (vertices.length() < 2 || (bulges.length() != 0 && bulges.length() != vertices.length()))
        return Acad::eInvalidInput;
    // Built aside so that rejected input leaves the polygon unchanged.
    Loop loop;
    for (int i = 0; i < vertices.length(); ++i) {
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y))
            return Acad::eInvalidInput;
        const double bulge = bulges.length() ? bulges[i] : 0.0;
        if (!std::isfinite(bulge))
            return Acad::eInvalidInput;
        loop.points.push_back(vertices[i]);
        loop.bulges.push_back(bulge);
    }
    // A closing vertex that repeats the first is dropped: the loop closes by itself.
    if (loop.points.size() > 2 && loop.points.back().distanceTo(loop.points.front()) <= tol) {
        loop.points.pop_back();
        loop.bulges.pop_back();
    }
    PlanarPath path;
    path.points = loop.points;
    path.bulges = loop.bulges;
    path.closed = true;
    if (path.area() <= tol)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_loops.push_back(std::move(loop));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::getMPolygonLoopAt(int index, AcGePoint2dArray& vertices,
                                                  AcGeDoubleArray& bulges) const
{
    if (index < 0 || index >= numMPolygonLoops())
        return Acad::eInvalidIndex;
    vertices.setLogicalLength(0);
    bulges.setLogicalLength(0);
    const Loop& loop = m_loops[static_cast<size_t>(index)];
    for (size_t i = 0; i < loop.points.size(); ++i) {
        vertices.append(loop.points[i]);
        bulges.append(loop.bulges[i]);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::removeMPolygonLoopAt(int index)
{
    if (index < 0 || index >= numMPolygonLoops())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    // Later loops move down by one index.
    m_loops.erase(m_loops.begin() + index);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::setNormal(const AcGeVector3d& normal)
{
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    // The points keep their plane coordinates and are read in the new plane, so the polygon moves
    // in space.
    m_normal = normal / normal.length();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::setElevation(double elevation)
{
    if (!std::isfinite(elevation))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_elevation = elevation;
    return Acad::eOk;
}

PlanarPath AcDbMPolygon::loopPath(size_t index) const
{
    PlanarPath path;
    path.points = m_loops[index].points;
    path.bulges = m_loops[index].bulges;
    path.closed = true;
    path.normal = m_normal;
    path.elevation = m_elevation;
    return path;
}

namespace {

// Whether a point lies inside a closed loop, its bulges taken as their chords.
bool insideChords(const PlanarPath& path, const AcGePoint2d& p)
{
    // A ray from p towards +x flips the state at each edge it crosses. In the square from (0,0) to
    // (4,4), the ray from (1,1) crosses only the edge at x = 4, so p is inside.
    bool inside = false;
    const size_t n = path.points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const AcGePoint2d& a = path.points[i];
        const AcGePoint2d& b = path.points[j];
        // Comparing y strictly on one side skips horizontal edges, so the division never sees
        // equal y values, and a path passing through a vertex at that height is counted once.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

// Loops at even depth add their area and those at odd depth subtract it: a 10 by 10 square with a
// 4 by 4 hole holding a 2 by 2 island gives 100 - 16 + 4 = 88.
Acad::ErrorStatus AcDbMPolygon::getArea(double& area) const
{
    area = 0.0;
    for (size_t i = 0; i < m_loops.size(); ++i) {
        const PlanarPath path = loopPath(i);
        int depth = 0;
        // One point stands for the whole loop, which holds as long as loops do not cross.
        for (size_t j = 0; j < m_loops.size(); ++j)
            if (j != i && insideChords(loopPath(j), path.segment(0).pointAt(0.5)))
                ++depth;
        area += (depth % 2 == 0 ? 1.0 : -1.0) * path.area();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::transformBy(const AcGeMatrix3d& xform)
{
    // The loops stay in their own plane: the transform is applied in world coordinates and the
    // plane is taken again from the moved normal.
    AcGeVector3d n = m_normal;
    n.transformBy(xform);
    if (n.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    n = n / n.length();
    // A mirror turns every arc the other way about the new normal.
    const bool mirrored = xform.det() < 0.0;
    // Results go to copies because loopPath reads the old points, normal and elevation until the
    // loops are done.
    std::vector<Loop> moved = m_loops;
    double elevation = m_elevation;
    for (size_t i = 0; i < m_loops.size(); ++i) {
        const PlanarPath path = loopPath(i);
        for (size_t k = 0; k < path.points.size(); ++k) {
            AcGePoint3d w = path.toWorld(path.points[k]);
            w.transformBy(xform);
            const AcGePoint3d o = dbocs::toOcs(n, w);
            moved[i].points[k] = AcGePoint2d(o.x, o.y);
            // The z in the new plane is the elevation. Bulges do not depend on size, so just a
            // mirror changes them: 0.5 becomes -0.5.
            elevation = o.z;
            if (mirrored)
                moved[i].bulges[k] = -moved[i].bulges[k];
        }
    }
    assertWriteEnabled();
    m_loops = std::move(moved);
    m_normal = n;
    m_elevation = elevation;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::explode(AcDbVoidPtrArray& entitySet) const
{
    for (const Loop& loop : m_loops) {
        auto* pline = new AcDbPolyline;
        for (size_t k = 0; k < loop.points.size(); ++k)
            pline->addVertexAt(static_cast<unsigned int>(k), loop.points[k], loop.bulges[k]);
        pline->setClosed(true);
        pline->setNormal(m_normal);
        pline->setElevation(m_elevation);
        pline->setPropertiesFrom(this);
        entitySet.append(pline);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMPolygon::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    for (size_t i = 0; i < m_loops.size(); ++i)
        loopPath(i).addExtents(extents);
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

// Before 91, group 10 carries the elevation in z; after it, a vertex, as long as group 93 still
// owes the loop some. Once the last loop has its last vertex, the remaining groups are kept
// unread.
Acad::ErrorStatus AcDbMPolygon::dxfInClassFields(DxfInFiler& filer)
{
    m_loops.clear();
    m_fillGroups.clear();
    int loopsLeft = -1;  // before group 91
    int verticesLeft = 0;
    bool hasBulges = false;
    bool inFill = false;  // every loop read: the pattern and fill groups follow
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        if (inFill) {
            m_fillGroups.push_back(g);
            continue;
        }
        switch (g.code) {
        case 10: {
            const AcGePoint3d p = filer.readPoint(g);
            if (loopsLeft < 0)
                m_elevation = p.z;
            else if (verticesLeft > 0 && !m_loops.empty()) {
                m_loops.back().points.emplace_back(p.x, p.y);
                m_loops.back().bulges.push_back(0.0);
                --verticesLeft;
                if (verticesLeft == 0 && loopsLeft == 0) {
                    inFill = true;
                    // The last bulge must be taken here, or the next pass would store it with the
                    // fill groups.
                    if (hasBulges && !filer.atEnd() && filer.peek().code == 42)
                        m_loops.back().bulges.back() = DxfInFiler::asDouble(filer.next());
                }
            }
            break;
        }
        case 42:
            if (!m_loops.empty() && !m_loops.back().bulges.empty())
                m_loops.back().bulges.back() = DxfInFiler::asDouble(g);
            break;
        case 210: {
            const AcGePoint3d p = filer.readPoint(g);
            m_normal = dbocs::unitNormal(AcGeVector3d(p.x, p.y, p.z));
            break;
        }
        case 2:
            m_patternName = DxfInFiler::asString(g);
            break;
        case 71:
            m_solidFill = DxfInFiler::asInt(g);
            break;
        case 91:
            loopsLeft = std::max(0, DxfInFiler::asInt(g));
            inFill = loopsLeft == 0;
            break;
        case 92:
            if (loopsLeft > 0) {
                --loopsLeft;
                m_loops.emplace_back();
            }
            break;
        case 72:
            hasBulges = DxfInFiler::asInt(g) != 0;
            break;
        case 93:
            verticesLeft = std::max(0, DxfInFiler::asInt(g));
            // An empty last loop ends the boundary at once, as no vertex will come to do it.
            inFill = verticesLeft == 0 && loopsLeft == 0;
            break;
        default:
            break;
        }
    }
    // A damaged loop of fewer than two vertices encloses nothing and is left out.
    m_loops.erase(std::remove_if(m_loops.begin(), m_loops.end(),
                                 [](const Loop& l) { return l.points.size() < 2; }),
                  m_loops.end());
    return Acad::eOk;
}

void AcDbMPolygon::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbMPolygon");
    filer.writeInt(70, 1);
    filer.writePoint3d(10, AcGePoint3d(0.0, 0.0, m_elevation));
    filer.writeVector3d(210, m_normal);
    filer.writeString(2, m_patternName);
    filer.writeInt(71, m_solidFill);
    filer.writeInt(91, static_cast<long long>(m_loops.size()));
    for (const Loop& loop : m_loops) {
        filer.writeInt(92, 3);
        // Bulges are written for each vertex of a loop or for none, and 72 says which: 0, 0.5, 0
        // gives three 42 groups. The reader relies on 72 and 93 coming before the vertices.
        bool bulged = false;
        for (double b : loop.bulges)
            bulged = bulged || b != 0.0;
        filer.writeInt(72, bulged ? 1 : 0);
        filer.writeInt(73, 1);
        filer.writeInt(93, static_cast<long long>(loop.points.size()));
        for (size_t k = 0; k < loop.points.size(); ++k) {
            filer.writePoint2d(10, loop.points[k]);
            if (bulged)
                filer.writeDouble(42, loop.bulges[k]);
        }
    }
    if (!m_fillGroups.empty()) {
        // Returning keeps the fixed tail below from following the groups already kept.
        filer.writeRaw(m_fillGroups);
        return;
    }
    filer.writeInt(76, 1);
    filer.writeDouble(52, 0.0);
    filer.writeDouble(41, 1.0);
    filer.writeInt(77, 0);
    filer.writeInt(78, 0);
    filer.writePoint2d(11, AcGePoint2d());
    filer.writeInt(99, 0);
}
