// The old-style polylines: a 2D polyline of vertices with bulges in one plane, and a 3D
// polyline of straight segments. Their vertices belong to them and are written after them.
#pragma once

#include "database/dbcurve.h"
#include "database/dbplanarpath.h"

#include <memory>
#include <vector>

template <class Vertex>
class AcDbVertexPolyline;

class AcDbVertex : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(AcDbVertex);

protected:
    AcDbVertex() = default;
    AcDbVertex(const AcDbVertex&) = default;
};

class AcDb2dVertex : public AcDbVertex {
    ACDB_DECLARE_COPY(AcDb2dVertex)
public:
    ACRX_DECLARE_MEMBERS(AcDb2dVertex);
    AcDb2dVertex() = default;
    AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                 double endWidth = 0.0, double tangent = 0.0, Adesk::Int32 vertexIdentifier = 0);

    AcDb::Vertex2dType vertexType() const;
    // In the object coordinate system of the polyline, z the elevation.
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    double bulge() const { return m_bulge; }
    Acad::ErrorStatus setBulge(double b);
    double startWidth() const { return m_startWidth; }
    double endWidth() const { return m_endWidth; }
    Acad::ErrorStatus setStartWidth(double w);
    Acad::ErrorStatus setEndWidth(double w);
    double tangent() const { return m_tangent; }
    bool isTangentUsed() const { return (m_flags & 2) != 0; }
    Adesk::Int16 vertexFlags() const { return m_flags; }
    void setVertexFlags(Adesk::Int16 flags)
    {
        assertWriteEnabled();
        m_flags = flags;
    }

protected:
    AcDb2dVertex(const AcDb2dVertex&) = default;

private:
    friend class AcDb2dPolyline;
    template <class>
    friend class AcDbVertexPolyline;
    AcGePoint3d m_position;
    double m_bulge = 0.0, m_startWidth = 0.0, m_endWidth = 0.0, m_tangent = 0.0;
    Adesk::Int16 m_flags = 0;
    Adesk::Int32 m_identifier = 0;
    Adesk::UInt64 m_fileHandle = 0;
    DxfGroupList m_raw;
};

class AcDb3dPolylineVertex : public AcDbVertex {
    ACDB_DECLARE_COPY(AcDb3dPolylineVertex)
public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex);
    AcDb3dPolylineVertex() = default;
    explicit AcDb3dPolylineVertex(const AcGePoint3d& position) : m_position(position) {}

    AcDb::Vertex3dType vertexType() const;
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    Adesk::Int16 vertexFlags() const { return m_flags; }

protected:
    AcDb3dPolylineVertex(const AcDb3dPolylineVertex&) = default;

private:
    friend class AcDb3dPolyline;
    template <class>
    friend class AcDbVertexPolyline;
    AcGePoint3d m_position;
    Adesk::Int16 m_flags = 32;
    Adesk::UInt64 m_fileHandle = 0;
    DxfGroupList m_raw;
};

// What the 2D and the 3D polyline share: the vertices they own and write after themselves as
// VERTEX records ended by a SEQEND record, the closed flag and the kind of spline.
template <class Vertex>
class AcDbVertexPolyline : public AcDbCurve {
public:
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    // Takes the vertex over.
    Acad::ErrorStatus appendVertex(Vertex* vertex);
    Acad::ErrorStatus appendVertex(AcDbObjectId& outVertexId, Vertex* vertex);
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    const Vertex* vertexAt(int index) const;

    bool dxfHasSubRecords() const override { return true; }

protected:
    explicit AcDbVertexPolyline(Adesk::Int16 flags = 0) : m_flags(flags) {}
    // The vertices are copied without their places in a file.
    AcDbVertexPolyline(const AcDbVertexPolyline& other);

    // A VERTEX record becomes a new vertex, each group of the vertex's own subclasses given to
    // readGroup(vertex, groups, index); a SEQEND record is kept as it is.
    template <class ReadGroup>
    bool readSubRecord(const DxfSubRecord& record, ReadGroup readGroup);
    // Each vertex as it was read while nothing changed, else the head every vertex shares and
    // then writeFields(vertex); last the SEQEND record.
    template <class WriteFields>
    void writeSubRecords(DxfOutFiler& filer, AcDbDatabase* db, WriteFields writeFields) const;

    std::vector<std::unique_ptr<Vertex>> m_vertices;
    Adesk::Int16 m_flags;
    Adesk::Int16 m_curveType = 0;
    mutable Adesk::UInt64 m_seqendHandle = 0;
    DxfGroupList m_seqendRaw;
};

extern template class AcDbVertexPolyline<AcDb2dVertex>;
extern template class AcDbVertexPolyline<AcDb3dPolylineVertex>;

class AcDb2dPolyline : public AcDbVertexPolyline<AcDb2dVertex> {
    ACDB_DECLARE_COPY(AcDb2dPolyline)
public:
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline);
    AcDb2dPolyline() = default;
    // Vertices in the object coordinate system of the normal (z is ignored for the elevation).
    AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0.0,
                   bool closed = false, double defStartWidth = 0.0, double defEndWidth = 0.0,
                   const AcGeDoubleArray* bulges = nullptr);
    ~AcDb2dPolyline() override;

    AcDb::Poly2dType polyType() const;
    Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
    double elevation() const { return m_elevation; }
    Acad::ErrorStatus setElevation(double elev);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return m_thickness; }
    double defaultStartWidth() const { return m_defStartWidth; }
    double defaultEndWidth() const { return m_defEndWidth; }
    // A vertex in world coordinates.
    AcGePoint3d vertexPosition(const AcDb2dVertex* vertex) const;
    // The curve through the vertices that lie on it (spline frame points left out).
    PlanarPath path() const;

    bool isClosed() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getArea(double& area) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;
    bool dxfInSubRecord(const DxfSubRecord& record) override;
    void dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const override;

protected:
    AcDb2dPolyline(const AcDb2dPolyline& other);
    double startParam() const override { return 0.0; }
    double endParam() const override { return path().endParam(); }
    AcGePoint3d pointAt(double param) const override { return path().pointAt(param); }
    AcGeVector3d derivAt(double param) const override { return path().derivAt(param); }
    double lengthTo(double param) const override { return path().lengthTo(param); }
    double closestParam(const AcGePoint3d& point) const override
    {
        return path().closestParam(point);
    }
    AcDbCurve* piece(double from, double to) const override;

private:
    double m_elevation = 0.0, m_thickness = 0.0, m_defStartWidth = 0.0, m_defEndWidth = 0.0;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
};

class AcDb3dPolyline : public AcDbVertexPolyline<AcDb3dPolylineVertex> {
    ACDB_DECLARE_COPY(AcDb3dPolyline)
public:
    ACRX_DECLARE_MEMBERS(AcDb3dPolyline);
    AcDb3dPolyline() : AcDbVertexPolyline(8) {}
    AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& vertices, bool closed = false);
    ~AcDb3dPolyline() override;

    AcDb::Poly3dType polyType() const;

    bool isClosed() const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;
    bool dxfInSubRecord(const DxfSubRecord& record) override;
    void dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const override;

protected:
    AcDb3dPolyline(const AcDb3dPolyline& other);
    double startParam() const override { return 0.0; }
    double endParam() const override;
    AcGePoint3d pointAt(double param) const override;
    AcGeVector3d derivAt(double param) const override;
    double lengthTo(double param) const override;
    double closestParam(const AcGePoint3d& point) const override;
    AcDbCurve* piece(double from, double to) const override;

private:
    std::vector<AcGePoint3d> curvePoints() const;
};
