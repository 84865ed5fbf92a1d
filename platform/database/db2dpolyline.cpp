/*
 * Implements the 2D and 3D polylines that own their vertices, from geometry queries to reading and
 * writing DXF. The shared template keeps the vertex list, the flag bits and the sub-record
 * traffic, while the two classes supply the fields. Geometry is computed from a point list built
 * afresh per call, by path() in 2D and curvePoints() in 3D, which leaves out the control frame of
 * a splined polyline. Reading takes the class fields first and then one sub-record per vertex,
 * whose groups are also kept raw. Writing hands those raw groups back while the polyline is
 * unmodified and otherwise writes from the fields, so code that changes a vertex has to make sure
 * the stale groups are not used.
 */
#include "database/db2dpolyline.h"

#include "database/dbline.h"
#include "database/dbocs.h"
#include "database/dbsetfield.h"
#include "database/dbpolyline.h"
#include "database/dbdatabase.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cmath>

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbVertex, AcDbEntity);
ACRX_DXF_DEFINE_MEMBERS(AcDb2dVertex, AcDbVertex, L"VERTEX");
ACRX_DXF_DEFINE_MEMBERS(AcDb3dPolylineVertex, AcDbVertex, L"VERTEX");
ACRX_DXF_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve, L"POLYLINE");
ACRX_DXF_DEFINE_MEMBERS(AcDb3dPolyline, AcDbCurve, L"POLYLINE");

namespace {

// Vertex flags of the file.
constexpr int kFitVertex = 1, kTangent = 2, kSplineVertex = 8, kFrameControl = 16;

// Writes what the vertices of both polylines have in common, up to the AcDbVertex marker; the
// caller adds its own marker and fields. The handle is a reference, so a number reserved here
// stays with the vertex and is used again at the next save. The layer is the one of the polyline.
void writeVertexHead(DxfOutFiler& filer, Adesk::UInt64& handle, AcDbDatabase* db,
                     const AcDbEntity* owner)
{
    if (handle == 0 && db)
        handle = db->reserveNextHandle();
    filer.writeUtf8(0, "VERTEX");
    filer.writeHandle(5, AcDbHandle(handle));
    filer.writeHandle(330, owner->handle());
    filer.writeSubclass("AcDbEntity");
    filer.writeString(8, owner->layerName());
    filer.writeSubclass("AcDbVertex");
}

void writeRawRecord(DxfOutFiler& filer, const char* name, Adesk::UInt64& handle, AcDbDatabase* db,
                    const AcDbEntity* owner, const DxfGroupList& raw)
{
    // The handle is reserved before the record is built from it, so that the record and the
    // caller's variable carry the same number.
    if (handle == 0 && db)
        handle = db->reserveNextHandle();
    DxfSubRecordList list{DxfSubRecord{name, handle, raw}};
    dxfWriteSubRecords(filer, db, list, owner->handle());
}

// Ends the vertex sequence. The groups read from a file are repeated only when the caller allows
// it and there are some; a polyline made in memory has none and gets a plain record on the layer
// of its owner.
void writeSeqend(DxfOutFiler& filer, Adesk::UInt64& handle, AcDbDatabase* db,
                 const AcDbEntity* owner, const DxfGroupList& raw, bool useRaw)
{
    if (useRaw && !raw.empty()) {
        writeRawRecord(filer, "SEQEND", handle, db, owner, raw);
        return;
    }
    if (handle == 0 && db)
        handle = db->reserveNextHandle();
    filer.writeUtf8(0, "SEQEND");
    filer.writeHandle(5, AcDbHandle(handle));
    filer.writeHandle(330, owner->handle());
    filer.writeSubclass("AcDbEntity");
    filer.writeString(8, owner->layerName());
}

// Reads a point whose y and z follow as codes 10 and 20 higher, for example 10, 20, 30. The index
// is left on the last group used, so the caller's own increment moves on correctly: starting at 4
// with all three present it ends at 6. A missing coordinate stays 0, and z is looked for only
// after y was found.
AcGePoint3d readPointFrom(const DxfGroupList& groups, size_t& i)
{
    AcGePoint3d p(DxfInFiler::asDouble(groups[i]), 0.0, 0.0);
    const int code = groups[i].code;
    if (i + 1 < groups.size() && groups[i + 1].code == code + 10) {
        p.y = DxfInFiler::asDouble(groups[++i]);
        if (i + 1 < groups.size() && groups[i + 1].code == code + 20)
            p.z = DxfInFiler::asDouble(groups[++i]);
    }
    return p;
}

}  // namespace

// ---- Both polylines -----------------------------------------------------------------------------

template <class Vertex>
AcDbVertexPolyline<Vertex>::AcDbVertexPolyline(const AcDbVertexPolyline& other)
    : AcDbCurve(other), m_flags(other.m_flags), m_curveType(other.m_curveType)
{
    for (const auto& v : other.m_vertices) {
        auto copy = std::unique_ptr<Vertex>(static_cast<Vertex*>(v->clone()));
        // The copy must not share the identity of the source: with handle 0 it gets its own at the
        // first write, and without raw groups it is written from its fields.
        copy->m_fileHandle = 0;
        copy->m_raw.clear();
        m_vertices.push_back(std::move(copy));
    }
}

template <class Vertex>
Acad::ErrorStatus AcDbVertexPolyline<Vertex>::makeClosed()
{
    assertWriteEnabled();
    // Bit 1 is the closed mark. It adds the closing segment without adding a vertex.
    m_flags |= 1;
    return Acad::eOk;
}

template <class Vertex>
Acad::ErrorStatus AcDbVertexPolyline<Vertex>::makeOpen()
{
    assertWriteEnabled();
    // Clears only the mark; a polyline whose last point lies on its first still answers true to
    // isClosed().
    m_flags = static_cast<Adesk::Int16>(m_flags & ~1);
    return Acad::eOk;
}

template <class Vertex>
Acad::ErrorStatus AcDbVertexPolyline<Vertex>::appendVertex(Vertex* vertex)
{
    AcDbObjectId id;
    return appendVertex(id, vertex);
}

// Takes ownership of the vertex on eOk only; after an error it still belongs to the caller. The id
// comes back null even on success, because the vertex is kept in the polyline's own list and is
// not given an id here.
template <class Vertex>
Acad::ErrorStatus AcDbVertexPolyline<Vertex>::appendVertex(AcDbObjectId& outVertexId,
                                                           Vertex* vertex)
{
    outVertexId.setNull();
    if (!vertex)
        return Acad::eNullObjectPointer;
    if (vertex->isDatabaseResident())
        return Acad::eAlreadyInDb;
    assertWriteEnabled();
    m_vertices.emplace_back(vertex);
    return Acad::eOk;
}

// The pointer stays the property of the polyline. An index outside 0 to vertexCount() - 1 gives
// null.
template <class Vertex>
const Vertex* AcDbVertexPolyline<Vertex>::vertexAt(int index) const
{
    return (index >= 0 && index < vertexCount()) ? m_vertices[static_cast<size_t>(index)].get()
                                                 : nullptr;
}

// Stores a record as the end mark or, under whatever other name, as a new vertex at the end of the
// list, so the order of the records is the order of the vertices. The callback receives the index
// by reference and may step over the groups it has used, as readPointFrom() does for a point.
template <class Vertex>
template <class ReadGroup>
bool AcDbVertexPolyline<Vertex>::readSubRecord(const DxfSubRecord& record, ReadGroup readGroup)
{
    if (record.name == "SEQEND") {
        m_seqendHandle = record.handle;
        m_seqendRaw = record.groups;
        return true;
    }
    auto v = std::make_unique<Vertex>();
    v->m_fileHandle = record.handle;
    v->m_raw = record.groups;
    bool inVertex = false;
    for (size_t i = 0; i < record.groups.size(); ++i) {
        const DxfGroup& g = record.groups[i];
        if (g.code == 100) {
            // Groups count as vertex fields only after a subclass marker other than AcDbEntity, so
            // that a code of the common entity part is not taken for a vertex value.
            inVertex = g.value != "AcDbEntity";
            continue;
        }
        if (inVertex)
            readGroup(*v, record.groups, i);
    }
    v->setOpenMode(AcDb::kForRead);
    m_vertices.push_back(std::move(v));
    return true;
}

// Writes the vertices in list order and then the end mark. writeFields has to begin with the
// marker of its own vertex class, as the head stops at AcDbVertex. Handles still at 0 are filled
// in on the way, although the method is const.
template <class Vertex>
template <class WriteFields>
void AcDbVertexPolyline<Vertex>::writeSubRecords(DxfOutFiler& filer, AcDbDatabase* db,
                                                 WriteFields writeFields) const
{
    const bool raw = !isModifiedSinceRead();
    for (const auto& v : m_vertices) {
        // Raw groups also carry the values this class does not parse, so an unmodified polyline
        // keeps them through a save. A vertex without raw groups is written from its fields even
        // then.
        if (raw && !v->m_raw.empty()) {
            writeRawRecord(filer, "VERTEX", v->m_fileHandle, db, this, v->m_raw);
            continue;
        }
        writeVertexHead(filer, v->m_fileHandle, db, this);
        writeFields(*v);
    }
    writeSeqend(filer, m_seqendHandle, db, this, m_seqendRaw, raw);
}

// The template bodies are in this source file, so other sources can link only against the vertex
// types named here; a further vertex type needs its own line. The member templates for sub-records
// are not covered by it and are instantiated by the calls below.
template class AcDbVertexPolyline<AcDb2dVertex>;
template class AcDbVertexPolyline<AcDb3dPolylineVertex>;

// ---- Vertices -----------------------------------------------------------------------------------

AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth,
                           double endWidth, double tangent, Adesk::Int32 vertexIdentifier)
    : m_position(position), m_bulge(bulge), m_startWidth(startWidth), m_endWidth(endWidth),
      m_tangent(tangent), m_identifier(vertexIdentifier)
{}

// The bits may be combined, so the order of the tests decides: 24, that is 16 and 8, is a control
// vertex and not a spline fit vertex.
AcDb::Vertex2dType AcDb2dVertex::vertexType() const
{
    if (m_flags & kFrameControl)
        return AcDb::k2dSplineCtlVertex;
    if (m_flags & kSplineVertex)
        return AcDb::k2dSplineFitVertex;
    if (m_flags & kFitVertex)
        return AcDb::k2dCurveFitVertex;
    return AcDb::k2dVertex;
}

Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& p)
{
    return acdbSetField(*this, m_position, p);
}

Acad::ErrorStatus AcDb2dVertex::setBulge(double b)
{
    // The last argument is the condition for accepting the value; NaN and infinity fail it.
    return acdbSetField(*this, m_bulge, b, std::isfinite(b));
}

Acad::ErrorStatus AcDb2dVertex::setStartWidth(double w)
{
    return acdbSetField(*this, m_startWidth, w);
}

Acad::ErrorStatus AcDb2dVertex::setEndWidth(double w)
{
    return acdbSetField(*this, m_endWidth, w);
}

// There is no curve fit type in 3D, so a vertex with only bit 1 counts as simple.
AcDb::Vertex3dType AcDb3dPolylineVertex::vertexType() const
{
    if (m_flags & kFrameControl)
        return AcDb::k3dControlVertex;
    if (m_flags & kSplineVertex)
        return AcDb::k3dFitVertex;
    return AcDb::k3dSimpleVertex;
}

Acad::ErrorStatus AcDb3dPolylineVertex::setPosition(const AcGePoint3d& p)
{
    return acdbSetField(*this, m_position, p);
}

// ---- 2D polyline --------------------------------------------------------------------------------

AcDb2dPolyline::AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices,
                               double elevation, bool closed, double defStartWidth,
                               double defEndWidth, const AcGeDoubleArray* bulges)
    : m_elevation(elevation), m_defStartWidth(defStartWidth), m_defEndWidth(defEndWidth)
{
    // Has to come before setPolyType(), which changes only bits 2 and 4 and leaves the closed mark
    // alone; the other way round this assignment would wipe out the type.
    m_flags = closed ? 1 : 0;
    setPolyType(type);
    for (int i = 0; i < vertices.length(); ++i) {
        // The bulges may be null or fewer than the vertices; the rest become straight. With five
        // vertices and three bulges, the last two vertices get 0.
        const double b = (bulges && i < bulges->length()) ? (*bulges)[i] : 0.0;
        // The z of the given points is dropped in favour of the elevation, since a 2D polyline
        // lies in one plane.
        auto v = std::make_unique<AcDb2dVertex>(
            AcGePoint3d(vertices[i].x, vertices[i].y, elevation), b, defStartWidth, defEndWidth);
        m_vertices.push_back(std::move(v));
    }
}

AcDb2dPolyline::~AcDb2dPolyline() = default;

// The base clones the vertices; the fields here are copied by name, so a new field has to be added
// to this list or copies lose it.
AcDb2dPolyline::AcDb2dPolyline(const AcDb2dPolyline& other)
    : AcDbVertexPolyline(other), m_elevation(other.m_elevation), m_thickness(other.m_thickness),
      m_defStartWidth(other.m_defStartWidth), m_defEndWidth(other.m_defEndWidth),
      m_normal(other.m_normal)
{}

// The spline bit wins over the fit bit. Only curve type 5 means quadratic; another value, 0
// included, is reported as cubic.
AcDb::Poly2dType AcDb2dPolyline::polyType() const
{
    if (m_flags & 4)
        return m_curveType == 5 ? AcDb::k2dQuadSplinePoly : AcDb::k2dCubicSplinePoly;
    if (m_flags & 2)
        return AcDb::k2dFitCurvePoly;
    return AcDb::k2dSimplePoly;
}

// Changes the marks and leaves the vertices as they are. The old type is cleared first so that two
// types never mix: a closed quadratic polyline has flags 5 and curve type 5; made a fit curve, 5
// becomes 1, then 3, and the curve type 0.
Acad::ErrorStatus AcDb2dPolyline::setPolyType(AcDb::Poly2dType type)
{
    assertWriteEnabled();
    m_flags = static_cast<Adesk::Int16>(m_flags & ~6);
    m_curveType = 0;
    if (type == AcDb::k2dFitCurvePoly)
        m_flags |= 2;
    else if (type == AcDb::k2dQuadSplinePoly || type == AcDb::k2dCubicSplinePoly) {
        m_flags |= 4;
        m_curveType = type == AcDb::k2dQuadSplinePoly ? 5 : 6;
    }
    return Acad::eOk;
}

// Moves the whole polyline along its normal without touching the vertices, because
// vertexPosition() and path() take the height from here and not from the z of a vertex.
Acad::ErrorStatus AcDb2dPolyline::setElevation(double elev)
{
    return acdbSetField(*this, m_elevation, elev);
}

// Vertices are stored in the coordinates of the polyline's plane, so a new normal swings the whole
// shape while their x and y stay the same. A zero vector has no direction and fails the condition.
Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& n)
{
    return acdbSetField(*this, m_normal, dbocs::unitNormal(n), !n.isZeroLength());
}

AcGePoint3d AcDb2dPolyline::vertexPosition(const AcDb2dVertex* vertex) const
{
    return dbocs::toWorld(m_normal,
                          AcGePoint3d(vertex->m_position.x, vertex->m_position.y, m_elevation));
}

// Collects the drawn curve in plane coordinates. Points and bulges are pushed together and must
// stay of equal length, as bulge i shapes the segment that starts at point i. The indices match
// m_vertices only if no control vertex was skipped.
PlanarPath AcDb2dPolyline::path() const
{
    PlanarPath p;
    p.normal = m_normal;
    p.elevation = m_elevation;
    p.closed = (m_flags & 1) != 0;
    const bool splined = (m_flags & 4) != 0;
    for (const auto& v : m_vertices) {
        if (splined && (v->m_flags & kFrameControl))
            continue;
        p.points.emplace_back(v->m_position.x, v->m_position.y);
        p.bulges.push_back(v->m_bulge);
    }
    return p;
}

bool AcDb2dPolyline::isClosed() const
{
    if (m_flags & 1)
        return true;
    // Without the mark, coinciding ends close it too, but only from three points on, so that two
    // equal points do not count as a closed curve.
    const PlanarPath p = path();
    return p.points.size() > 2 && p.points.front().isEqualTo(p.points.back());
}

// Returns a new polyline that the caller owns. It is built from the cut path, so the control frame
// is absent, and the flags are not copied, because a part of a closed or splined polyline is
// neither.
AcDbCurve* AcDb2dPolyline::piece(double from, double to) const
{
    const PlanarPath part = path().piece(from, to);
    auto* pl = new AcDb2dPolyline;
    pl->setPropertiesFrom(this);
    pl->m_normal = m_normal;
    pl->m_elevation = m_elevation;
    pl->m_thickness = m_thickness;
    for (size_t i = 0; i < part.points.size(); ++i)
        pl->m_vertices.push_back(std::make_unique<AcDb2dVertex>(
            AcGePoint3d(part.points[i].x, part.points[i].y, m_elevation), part.bulges[i]));
    return pl;
}

Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& xform)
{
    // Built by hand instead of with path(), because the control frame must move along with the
    // curve and the loop below relies on point i belonging to vertex i.
    PlanarPath all;
    all.normal = m_normal;
    all.elevation = m_elevation;
    for (const auto& v : m_vertices) {
        all.points.emplace_back(v->m_position.x, v->m_position.y);
        all.bulges.push_back(v->m_bulge);
    }
    double scale = 1.0;
    // Tried on the copy first, so that a matrix the path cannot follow, such as one that would
    // turn arcs into ellipses, leaves the polyline unchanged.
    if (!all.transform(xform, scale))
        return Acad::eCannotScaleNonUniformly;
    assertWriteEnabled();
    m_normal = all.normal;
    m_elevation = all.elevation;
    // Lengths that are not coordinates follow the scale by hand: at scale 2 a width of 0.5 becomes
    // 1.
    m_thickness *= scale;
    m_defStartWidth *= scale;
    m_defEndWidth *= scale;
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        AcDb2dVertex& v = *m_vertices[i];
        v.m_position = AcGePoint3d(all.points[i].x, all.points[i].y, m_elevation);
        v.m_bulge = all.bulges[i];
        v.m_startWidth *= scale;
        v.m_endWidth *= scale;
        // The groups as read hold the old coordinates; without them the vertex is written from its
        // fields.
        v.m_raw.clear();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    if (m_vertices.empty())
        return Acad::eInvalidExtents;
    path().addExtents(extents);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    // The origin of the plane is the point at the elevation on the normal: with the Z axis and
    // elevation 5 it is (0, 0, 5). No vertex is needed, so an empty polyline has a plane as well.
    plane.set(dbocs::toWorld(m_normal, AcGePoint3d(0.0, 0.0, m_elevation)), m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::getArea(double& area) const
{
    area = path().area();
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& entitySet) const
{
    explodePlanarPath(path(), this, entitySet);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::dxfInClassFields(DxfInFiler& filer)
{
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 10:
            // The point of the header carries only the elevation in its z; x and y are not used.
            m_elevation = filer.readPoint(g).z;
            break;
        case 39:
            m_thickness = DxfInFiler::asDouble(g);
            break;
        case 70:
            m_flags = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            break;
        case 40:
            m_defStartWidth = DxfInFiler::asDouble(g);
            break;
        case 41:
            m_defEndWidth = DxfInFiler::asDouble(g);
            break;
        case 75:
            m_curveType = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            break;
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_normal = dbocs::unitNormal(AcGeVector3d(p.x, p.y, p.z));
            break;
        }
        default:
            break;
        }
    }
    return Acad::eOk;
}

void AcDb2dPolyline::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDb2dPolyline");
    // Announces that vertex records follow, up to SEQEND.
    filer.writeInt(66, 1);
    filer.writePoint3d(10, AcGePoint3d(0.0, 0.0, m_elevation));
    // Groups with their default value are left out here and below, and the reader then leaves the
    // member as it was constructed.
    if (m_thickness != 0.0)
        filer.writeDouble(39, m_thickness);
    filer.writeInt(70, m_flags);
    if (m_defStartWidth != 0.0)
        filer.writeDouble(40, m_defStartWidth);
    if (m_defEndWidth != 0.0)
        filer.writeDouble(41, m_defEndWidth);
    if (m_curveType != 0)
        filer.writeInt(75, m_curveType);
    if (m_normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_normal);
}

bool AcDb2dPolyline::dxfInSubRecord(const DxfSubRecord& record)
{
    return readSubRecord(record, [](AcDb2dVertex& v, const DxfGroupList& groups, size_t& i) {
        const DxfGroup& g = groups[i];
        switch (g.code) {
        case 10:
            v.m_position = readPointFrom(groups, i);
            break;
        case 40:
            v.m_startWidth = DxfInFiler::asDouble(g);
            break;
        case 41:
            v.m_endWidth = DxfInFiler::asDouble(g);
            break;
        case 42:
            v.m_bulge = DxfInFiler::asDouble(g);
            break;
        case 50:
            // The file holds degrees and the member radians, so 90 is stored as pi / 2;
            // dxfOutSubRecords() converts back.
            v.m_tangent = DxfInFiler::asDouble(g) * dbmath::kPi / 180.0;
            break;
        case 70:
            v.m_flags = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            break;
        case 91:
            v.m_identifier = DxfInFiler::asInt(g);
            break;
        default:
            break;
        }
    });
}

void AcDb2dPolyline::dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const
{
    writeSubRecords(filer, db, [&](const AcDb2dVertex& v) {
        filer.writeSubclass("AcDb2dVertex");
        // The height comes from the polyline, which keeps the file consistent after setElevation()
        // without updating the vertices.
        filer.writePoint3d(10, AcGePoint3d(v.m_position.x, v.m_position.y, m_elevation));
        if (v.m_startWidth != 0.0)
            filer.writeDouble(40, v.m_startWidth);
        if (v.m_endWidth != 0.0)
            filer.writeDouble(41, v.m_endWidth);
        if (v.m_bulge != 0.0)
            filer.writeDouble(42, v.m_bulge);
        filer.writeInt(70, v.m_flags);
        // A tangent direction is meaningful only with its flag, since 0 is a valid direction and
        // cannot stand for "none".
        if (v.m_flags & kTangent)
            filer.writeDouble(50, v.m_tangent * 180.0 / dbmath::kPi);
    });
}

// ---- 3D polyline --------------------------------------------------------------------------------

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed)
{
    // Bit 8 marks the polyline as 3D in the file. A closed cubic spline gets 8 + 1 + 4 = 13 with
    // curve type 6, a closed simple one 9 with curve type 0.
    m_flags =
        static_cast<Adesk::Int16>(8 | (closed ? 1 : 0) | (type != AcDb::k3dSimplePoly ? 4 : 0));
    m_curveType = type == AcDb::k3dQuadSplinePoly ? 5 : (type == AcDb::k3dCubicSplinePoly ? 6 : 0);
    for (const AcGePoint3d& p : vertices)
        m_vertices.push_back(std::make_unique<AcDb3dPolylineVertex>(p));
}

AcDb3dPolyline::~AcDb3dPolyline() = default;

AcDb3dPolyline::AcDb3dPolyline(const AcDb3dPolyline& other) = default;

AcDb::Poly3dType AcDb3dPolyline::polyType() const
{
    if (m_flags & 4)
        return m_curveType == 5 ? AcDb::k3dQuadSplinePoly : AcDb::k3dCubicSplinePoly;
    return AcDb::k3dSimplePoly;
}

// The points the curve runs through. For a closed polyline the first point is repeated at the end,
// so callers treat the closing segment like the others: four vertices give five points and the
// parameters 0 to 4. The list is built anew per call, so take it once and not inside a loop.
std::vector<AcGePoint3d> AcDb3dPolyline::curvePoints() const
{
    std::vector<AcGePoint3d> pts;
    const bool splined = (m_flags & 4) != 0;
    for (const auto& v : m_vertices)
        if (!(splined && (v->m_flags & kFrameControl)))
            pts.push_back(v->m_position);
    if ((m_flags & 1) && pts.size() > 1)
        pts.push_back(pts.front());
    return pts;
}

bool AcDb3dPolyline::isClosed() const
{
    if (m_flags & 1)
        return true;
    const std::vector<AcGePoint3d> pts = curvePoints();
    return pts.size() > 2 && pts.front().isEqualTo(pts.back());
}

// A parameter is the segment number plus the fraction along it, so the end is the number of
// segments; with fewer than two points it is 0.
double AcDb3dPolyline::endParam() const
{
    const size_t n = curvePoints().size();
    return n > 1 ? static_cast<double>(n - 1) : 0.0;
}

AcGePoint3d AcDb3dPolyline::pointAt(double param) const
{
    const std::vector<AcGePoint3d> pts = curvePoints();
    if (pts.empty())
        return AcGePoint3d();
    if (pts.size() == 1)
        return pts.front();
    param = std::clamp(param, 0.0, static_cast<double>(pts.size() - 1));
    // The end parameter would name a segment that does not exist. With three points, 2.0 is held
    // at segment 1 with fraction 1, which gives the last point instead of reading past the list.
    const size_t i = std::min(static_cast<size_t>(param), pts.size() - 2);
    return pts[i] + (pts[i + 1] - pts[i]) * (param - static_cast<double>(i));
}

// The derivative is constant along a segment, being its full vector because a segment spans one
// unit of parameter. At an inner vertex the segment that follows counts, at the end the last one.
AcGeVector3d AcDb3dPolyline::derivAt(double param) const
{
    const std::vector<AcGePoint3d> pts = curvePoints();
    if (pts.size() < 2)
        return AcGeVector3d();
    param = std::clamp(param, 0.0, static_cast<double>(pts.size() - 1));
    const size_t i = std::min(static_cast<size_t>(param), pts.size() - 2);
    return pts[i + 1] - pts[i];
}

// Adds the whole segments before the parameter and a share of the one it falls in: with lengths 3
// and 4, parameter 1.5 gives 3 + 4 * 0.5 = 5.
double AcDb3dPolyline::lengthTo(double param) const
{
    const std::vector<AcGePoint3d> pts = curvePoints();
    if (pts.size() < 2)
        return 0.0;
    param = std::clamp(param, 0.0, static_cast<double>(pts.size() - 1));
    const size_t i = std::min(static_cast<size_t>(param), pts.size() - 2);
    double len = 0.0;
    for (size_t k = 0; k < i; ++k)
        len += pts[k].distanceTo(pts[k + 1]);
    return len + pts[i].distanceTo(pts[i + 1]) * (param - static_cast<double>(i));
}

double AcDb3dPolyline::closestParam(const AcGePoint3d& point) const
{
    const std::vector<AcGePoint3d> pts = curvePoints();
    double best = 0.0, bestD = 1e300;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const AcGeVector3d d = pts[i + 1] - pts[i];
        const double len2 = d.lengthSqrd();
        // The projection onto the segment's line is held between its ends. A segment of zero
        // length would divide by zero, so its start point is taken.
        const double f =
            len2 > 0.0 ? std::clamp((point - pts[i]).dotProduct(d) / len2, 0.0, 1.0) : 0.0;
        const double dist = (pts[i] + d * f).distanceTo(point);
        // The strict comparison keeps the first of equally near places, so the start point of a
        // closed polyline yields 0 and not the end parameter.
        if (dist < bestD) {
            bestD = dist;
            best = static_cast<double>(i) + f;
        }
    }
    return best;
}

AcDbCurve* AcDb3dPolyline::piece(double from, double to) const
{
    const std::vector<AcGePoint3d> pts = curvePoints();
    AcGePoint3dArray out;
    out.append(pointAt(from));
    // Takes the vertices strictly between the two parameters, since the end points are added
    // separately and would otherwise be doubled. From 0.5 to 2.5 this gives points 1 and 2; from
    // 1.0 to 2.0 it gives none. A negative start does not survive the cast and must not be passed.
    for (size_t i = static_cast<size_t>(std::floor(from)) + 1;
         static_cast<double>(i) < to && i < pts.size(); ++i)
        out.append(pts[i]);
    out.append(pointAt(to));
    auto* pl = new AcDb3dPolyline(AcDb::k3dSimplePoly, out, false);
    pl->setPropertiesFrom(this);
    return pl;
}

// Accepts non-uniform scaling, unlike the 2D polyline, because there are only points to move and
// no arcs or widths. The control frame moves too.
Acad::ErrorStatus AcDb3dPolyline::transformBy(const AcGeMatrix3d& xform)
{
    assertWriteEnabled();
    for (auto& v : m_vertices) {
        v->m_position.transformBy(xform);
        v->m_raw.clear();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    if (m_vertices.empty())
        return Acad::eInvalidExtents;
    // Runs over the stored vertices and not over curvePoints(), so the control frame of a spline
    // is inside the box as well.
    for (const auto& v : m_vertices)
        extents.addPoint(v->m_position);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const std::vector<AcGePoint3d> pts = curvePoints();
    // Set in advance, because the return for a point off the plane leaves it as the answer, with
    // eOk and the plane already filled in.
    planarity = AcDb::kNonPlanar;
    if (pts.empty())
        return Acad::eDegenerateGeometry;
    // The plane of the first three points that span one; then every point must lie on it.
    AcGeVector3d normal;
    for (size_t i = 1; i + 1 < pts.size() && normal.isZeroLength(); ++i)
        for (size_t j = i + 1; j < pts.size() && normal.isZeroLength(); ++j) {
            AcGeVector3d n = (pts[i] - pts[0]).crossProduct(pts[j] - pts[0]);
            // The cross product grows with the square of the size, so the limit does too: for a
            // first side of 1000 it is 1e-12 * 1e6 = 1e-6. Smaller products count as collinear.
            if (n.length() > 1e-12 * std::max(1.0, (pts[i] - pts[0]).lengthSqrd()))
                normal = n.normal();
        }
    if (normal.isZeroLength()) {
        // Points on one line fit many planes, so one perpendicular to the line's direction is
        // chosen as normal. If the first and last point coincide there is no direction, and the Z
        // axis is used.
        AcGeVector3d d = pts.size() > 1 ? pts.back() - pts.front() : AcGeVector3d::kXAxis;
        plane.set(pts.front(), d.isZeroLength() ? AcGeVector3d::kZAxis : d.perpVector());
        planarity = AcDb::kLinear;
        return Acad::eOk;
    }
    plane.set(pts.front(), normal);
    for (const AcGePoint3d& p : pts)
        if (std::fabs((p - pts.front()).dotProduct(normal)) >
            1e-10 * std::max(1.0, p.distanceTo(pts.front())))
            return Acad::eOk;
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

// Appends one new line per segment, the closing one included, and leaves what the array already
// holds. The lines take over the properties of the polyline.
Acad::ErrorStatus AcDb3dPolyline::explode(AcDbVoidPtrArray& entitySet) const
{
    const std::vector<AcGePoint3d> pts = curvePoints();
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        if (pts[i].distanceTo(pts[i + 1]) == 0.0)
            continue;
        auto* line = new AcDbLine(pts[i], pts[i + 1]);
        line->setPropertiesFrom(this);
        entitySet.append(line);
    }
    return Acad::eOk;
}

// Only the flags and the curve type are needed from the header; the coordinates come with the
// vertex records.
Acad::ErrorStatus AcDb3dPolyline::dxfInClassFields(DxfInFiler& filer)
{
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        if (g.code == 70)
            m_flags = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
        else if (g.code == 75)
            m_curveType = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
    }
    return Acad::eOk;
}

void AcDb3dPolyline::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDb3dPolyline");
    filer.writeInt(66, 1);
    // The header point is a placeholder at the origin, as heights are stored in the vertices.
    filer.writePoint3d(10, AcGePoint3d());
    // The 3D bit is forced, so that flags read without it still give a 3D polyline: 1 is written
    // as 9.
    filer.writeInt(70, m_flags | 8);
    if (m_curveType != 0)
        filer.writeInt(75, m_curveType);
}

bool AcDb3dPolyline::dxfInSubRecord(const DxfSubRecord& record)
{
    return readSubRecord(record,
                         [](AcDb3dPolylineVertex& v, const DxfGroupList& groups, size_t& i) {
                             const DxfGroup& g = groups[i];
                             if (g.code == 10)
                                 v.m_position = readPointFrom(groups, i);
                             else if (g.code == 70)
                                 v.m_flags = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
                         });
}

void AcDb3dPolyline::dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const
{
    writeSubRecords(filer, db, [&](const AcDb3dPolylineVertex& v) {
        filer.writeSubclass("AcDb3dPolylineVertex");
        filer.writePoint3d(10, v.m_position);
        // Bit 32 marks a vertex of a 3D polyline and is added only on writing, so a spline vertex
        // with 8 is written as 40.
        filer.writeInt(70, v.m_flags | 32);
    });
}
