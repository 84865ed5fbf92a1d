/*
 * Implements the lightweight polyline on top of PlanarPath, which does the curve geometry, while
 * this class adds widths, vertex identifiers, thickness and the linetype flag. Five lists run in
 * parallel, one entry per vertex, and adding, removing, cutting and DXF input keep them equally
 * long, so the accessors check an index once against numVerts. Edits validate their input first,
 * then call assertWriteEnabled, then write, so a refused call changes nothing. explodePlanarPath
 * is a free function, so it can serve any entity that has a PlanarPath.
 */
#include "database/dbpolyline.h"

#include "database/dbarc.h"
#include "database/dbline.h"
#include "database/dbocs.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, L"LWPOLYLINE");

AcDbPolyline::AcDbPolyline(unsigned int numVerts)
{
    // Only reserves room: the new polyline has no vertices until addVertexAt is called.
    m_path.points.reserve(numVerts);
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge,
                                            double startWidth, double endWidth,
                                            Adesk::Int32 vertexIdentifier)
{
    // An index equal to the vertex count is allowed here and appends; the other vertex methods
    // refuse it.
    if (index > numVerts())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    const long i = static_cast<long>(index);
    // The five insertions must use the same index, or the widths, bulges and identifiers of later
    // vertices would slip onto their neighbours.
    m_path.points.insert(m_path.points.begin() + i, pt);
    m_path.bulges.insert(m_path.bulges.begin() + i, bulge);
    m_startWidths.insert(m_startWidths.begin() + i, startWidth < 0.0 ? 0.0 : startWidth);
    m_endWidths.insert(m_endWidths.begin() + i, endWidth < 0.0 ? 0.0 : endWidth);
    m_ids.insert(m_ids.begin() + i, vertexIdentifier);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index)
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    const long i = static_cast<long>(index);
    // The bulge leaves with its vertex, so the segment that now joins the two neighbours keeps the
    // bulge of the earlier one.
    m_path.points.erase(m_path.points.begin() + i);
    m_path.bulges.erase(m_path.bulges.begin() + i);
    m_startWidths.erase(m_startWidths.begin() + i);
    m_endWidths.erase(m_endWidths.begin() + i);
    m_ids.erase(m_ids.begin() + i);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& pt) const
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    // This overload gives raw object coordinates, without elevation or normal.
    pt = m_path.points[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    pt = m_path.toWorld(m_path.points[index]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt)
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    m_path.points[index] = pt;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    bulge = m_path.bulges[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    // An infinite or NaN bulge would spread into the radius, centre and length of the segment.
    if (!std::isfinite(bulge))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_path.bulges[index] = bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth,
                                            double& endWidth) const
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    startWidth = m_startWidths[index];
    endWidth = m_endWidths[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
    if (index >= numVerts())
        return Acad::eInvalidIndex;
    // Unlike addVertexAt, which turns a negative width into 0, this refuses it.
    if (startWidth < 0.0 || endWidth < 0.0)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_startWidths[index] = startWidth;
    m_endWidths[index] = endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const
{
    width = m_startWidths.empty() ? 0.0 : m_startWidths.front();
    // Both ends of every vertex must match the first start width exactly. A polyline without
    // vertices counts as constant with width 0; on failure width still holds the first start
    // width.
    for (size_t i = 0; i < m_startWidths.size(); ++i)
        if (m_startWidths[i] != width || m_endWidths[i] != width)
            return Acad::eInvalidInput;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width)
{
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with negative widths.
    if (!(width >= 0.0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    std::fill(m_startWidths.begin(), m_startWidths.end(), width);
    std::fill(m_endWidths.begin(), m_endWidths.end(), width);
    return Acad::eOk;
}

bool AcDbPolyline::hasWidth() const
{
    for (size_t i = 0; i < m_startWidths.size(); ++i)
        if (m_startWidths[i] != 0.0 || m_endWidths[i] != 0.0)
            return true;
    return false;
}

AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const
{
    const unsigned int n = numVerts();
    if (n == 0)
        return kEmpty;
    if (n == 1)
        return kPoint;
    // The last vertex of an open polyline starts no segment. With 3 vertices, index 2 is kEmpty
    // when open and the closing segment when closed.
    if (index >= n || (!m_path.closed && index == n - 1))
        return kEmpty;
    const BulgeSegment s = m_path.segment(static_cast<int>(index));
    // Tested before the arc check, so a segment whose ends coincide is kCoincident even if it has
    // a bulge.
    if (s.chord() == 0.0)
        return kCoincident;
    return s.isArc() ? kArc : kLine;
}

void AcDbPolyline::setClosed(bool closed)
{
    assertWriteEnabled();
    m_path.closed = closed;
}

void AcDbPolyline::setElevation(double elev)
{
    assertWriteEnabled();
    // Vertices are stored without height, so this one value moves the whole polyline along its
    // normal.
    m_path.elevation = elev;
}

void AcDbPolyline::setNormal(const AcGeVector3d& n)
{
    if (n.isZeroLength())
        return;
    assertWriteEnabled();
    // The 2D vertices keep their numbers, so a new normal swings the polyline to another place in
    // the world; to move it in space, use transformBy.
    m_path.normal = dbocs::unitNormal(n);
}

Acad::ErrorStatus AcDbPolyline::setThickness(double t)
{
    assertWriteEnabled();
    m_thickness = t;
    return Acad::eOk;
}

void AcDbPolyline::setPlinegen(bool on)
{
    assertWriteEnabled();
    m_plinegen = on;
}

bool AcDbPolyline::isClosed() const
{
    if (m_path.closed)
        return true;
    // Coinciding end vertices count as closed without the flag. At least 3 vertices are needed, so
    // a lone vertex or a two-vertex segment of no length does not pass.
    return numVerts() > 2 && m_path.points.front().isEqualTo(m_path.points.back());
}

Acad::ErrorStatus AcDbPolyline::getArea(double& area) const
{
    area = m_path.area();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const
{
    if (!paramInRange(param))
        return Acad::eInvalidInput;
    dist = m_path.lengthTo(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getParamAtDist(double dist, double& param) const
{
    const double total = m_path.lengthTo(endParam());
    // Distances slightly outside the curve, as rounding produces, are let through and clamped
    // below. For a total of 10 the lower limit is -1e-9 and the upper one about 10 + 1.1e-11.
    if (!std::isfinite(dist) || dist < -1e-10 * std::max(1.0, total) ||
        dist > total * (1.0 + 1e-12) + 1e-12)
        return Acad::eInvalidInput;
    param = m_path.paramAtLength(std::clamp(dist, 0.0, total));
    return Acad::eOk;
}

AcDbCurve* AcDbPolyline::piece(double from, double to) const
{
    // Cloning first carries over thickness, linetype flag and entity properties; the path and the
    // per-vertex lists are then replaced. The caller owns the result.
    auto* pl = static_cast<AcDbPolyline*>(clone());
    pl->m_path = m_path.piece(from, to);
    const size_t n = pl->m_path.points.size();
    double w = 0.0;
    // A constant width carries over to the piece. Varying widths become 0, since the old entries
    // no longer match the new vertices.
    const bool constant = getConstantWidth(w) == Acad::eOk;
    pl->m_startWidths.assign(n, constant ? w : 0.0);
    pl->m_endWidths.assign(n, constant ? w : 0.0);
    // The cut may add vertices and shift the old ones, so identifiers start again at 0.
    pl->m_ids.assign(n, 0);
    return pl;
}

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform)
{
    // The transform runs on a copy, so a refusal leaves the polyline as it was and comes before
    // assertWriteEnabled.
    PlanarPath moved = m_path;
    double scale = 1.0;
    if (!moved.transform(xform, scale))
        return Acad::eCannotScaleNonUniformly;
    assertWriteEnabled();
    m_path = moved;
    // Widths and thickness are lengths, so they follow the scale reported by the path: a width of
    // 0.5 under a scale of 2 becomes 1.
    for (double& w : m_startWidths)
        w *= scale;
    for (double& w : m_endWidths)
        w *= scale;
    m_thickness *= scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    // Without vertices there is nothing to enclose, and the caller gets an error together with the
    // empty extents.
    if (m_path.points.empty())
        return Acad::eInvalidExtents;
    m_path.addExtents(extents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    // The plane passes through the object coordinate origin at the polyline's elevation, so it is
    // defined even with no vertices or with all of them on one line.
    plane.set(m_path.toWorld(AcGePoint2d()), m_path.normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getOrthoProjectedCurve(const AcGePlane& plane,
                                                       AcDbCurve*& projCurve) const
{
    projCurve = nullptr;
    // Seen at an angle, a circular arc becomes an ellipse, which a bulge can't describe. Straight
    // segments project onto any plane, so only polylines with bulges are held back.
    if (hasBulges() && !m_path.normal.isParallelTo(plane.normal()))
        return Acad::eNotApplicable;
    return AcDbCurve::getOrthoProjectedCurve(plane, projCurve);
}

void explodePlanarPath(const PlanarPath& path, const AcDbEntity* source,
                       AcDbVoidPtrArray& entitySet)
{
    for (int i = 0; i < path.segmentCount(); ++i) {
        const BulgeSegment s = path.segment(i);
        // Coinciding ends give neither a line with a direction nor an arc with a usable centre.
        if (s.chord() == 0.0)
            continue;
        AcDbEntity* piece = nullptr;
        if (s.isArc()) {
            const AcGePoint2d c2 = s.center();
            // Both angles are measured in object coordinates, the same frame that the normal
            // defines for the new arc. A clockwise quarter from 90 to 0 degrees becomes an arc
            // from 0 to 90.
            const double a0 = std::atan2(s.p0.y - c2.y, s.p0.x - c2.x);
            const double a1 = std::atan2(s.p1.y - c2.y, s.p1.x - c2.x);
            // Arcs run counter-clockwise about their normal: a clockwise segment swaps its ends.
            const bool ccw = s.bulge > 0.0;
            piece = new AcDbArc(path.toWorld(c2), path.normal, s.radius(), ccw ? a0 : a1,
                                ccw ? a1 : a0);
        } else {
            piece = new AcDbLine(path.toWorld(s.p0), path.toWorld(s.p1));
        }
        if (source)
            piece->setPropertiesFrom(source);
        // Ownership of each new entity passes to whoever holds the array.
        entitySet.append(piece);
    }
}

Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entitySet) const
{
    explodePlanarPath(m_path, this, entitySet);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::dxfInClassFields(DxfInFiler& filer)
{
    // Vertices are appended while reading, so anything left from before would end up in front of
    // them.
    m_path = PlanarPath();
    m_startWidths.clear();
    m_endWidths.clear();
    m_ids.clear();
    // Negative means that no constant width has been read.
    double constantWidth = -1.0;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 70: {
            // Bit 1 is the closed flag and bit 128 the linetype generation flag, so 129 sets both.
            const int flags = DxfInFiler::asInt(g);
            m_path.closed = (flags & 1) != 0;
            m_plinegen = (flags & 128) != 0;
            break;
        }
        case 43:
            constantWidth = DxfInFiler::asDouble(g);
            break;
        case 38:
            m_path.elevation = DxfInFiler::asDouble(g);
            break;
        case 39:
            m_thickness = DxfInFiler::asDouble(g);
            break;
        // Each group 10 opens a new vertex with defaults in all five lists. The groups 40, 41, 42
        // and 91 that follow refine the latest vertex and are ignored while there is none.
        case 10: {
            AcGePoint3d p = filer.readPoint(g);
            m_path.points.emplace_back(p.x, p.y);
            m_path.bulges.push_back(0.0);
            // Uses the constant width read so far, so group 43 has to come before the vertices, as
            // dxfOutClassFields writes it.
            m_startWidths.push_back(constantWidth > 0.0 ? constantWidth : 0.0);
            m_endWidths.push_back(constantWidth > 0.0 ? constantWidth : 0.0);
            m_ids.push_back(0);
            break;
        }
        case 40:
            if (!m_startWidths.empty())
                m_startWidths.back() = DxfInFiler::asDouble(g);
            break;
        case 41:
            if (!m_endWidths.empty())
                m_endWidths.back() = DxfInFiler::asDouble(g);
            break;
        case 42:
            if (!m_path.bulges.empty())
                m_path.bulges.back() = DxfInFiler::asDouble(g);
            break;
        case 91:
            if (!m_ids.empty())
                m_ids.back() = DxfInFiler::asInt(g);
            break;
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_path.normal = dbocs::unitNormal(AcGeVector3d(p.x, p.y, p.z));
            break;
        }
        default:
            break;
        }
    }
    return Acad::eOk;
}

void AcDbPolyline::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbPolyline");
    filer.writeInt(90, static_cast<long long>(numVerts()));
    // Writes the stored flag rather than isClosed, so a polyline whose ends merely coincide isn't
    // given an extra closing segment when read back.
    filer.writeInt(70, (m_path.closed ? 1 : 0) | (m_plinegen ? 128 : 0));
    double constant = 0.0;
    const bool isConstant = getConstantWidth(constant) == Acad::eOk;
    if (isConstant)
        filer.writeDouble(43, constant);
    if (m_path.elevation != 0.0)
        filer.writeDouble(38, m_path.elevation);
    if (m_thickness != 0.0)
        filer.writeDouble(39, m_thickness);
    for (size_t i = 0; i < m_path.points.size(); ++i) {
        filer.writePoint2d(10, m_path.points[i]);
        // Group 43 already covers every vertex when the width is constant; otherwise each vertex
        // carries its own pair.
        if (!isConstant) {
            filer.writeDouble(40, m_startWidths[i]);
            filer.writeDouble(41, m_endWidths[i]);
        }
        if (m_path.bulges[i] != 0.0)
            filer.writeDouble(42, m_path.bulges[i]);
        if (m_ids[i] != 0)
            filer.writeInt(91, m_ids[i]);
    }
    if (m_path.normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_path.normal);
}
