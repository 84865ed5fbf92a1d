// The lightweight polyline: 2D vertices with bulges and widths in one plane.
#pragma once

#include "database/dbcurve.h"
#include "database/dbplanarpath.h"

// Combines a PlanarPath with the data that only this entity has. Public calls address vertices by
// index, while the protected overrides give the curve base class a parameter range from 0 to the
// segment count and forward the evaluation to the path.
class AcDbPolyline : public AcDbCurve {
    ACDB_DECLARE_COPY(AcDbPolyline)
public:
    ACRX_DECLARE_MEMBERS(AcDbPolyline);
    // The result of segType: kCoincident is a segment without length, kPoint a polyline of a
    // single vertex, and kEmpty an index that starts no segment.
    enum SegType { kLine, kArc, kCoincident, kPoint, kEmpty };

    explicit AcDbPolyline(unsigned int numVerts = 0);

    // The points list sets the count; the other per-vertex lists must have the same size.
    unsigned int numVerts() const { return static_cast<unsigned int>(m_path.points.size()); }
    // Inserts before index (index == numVerts appends). Negative widths take the default 0.
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0,
                                  Adesk::Int32 vertexIdentifier = 0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
    // The vertex in world coordinates.
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
    // Takes object coordinates, like the 2D getPointAt; the world overload's result can't be
    // passed back.
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    // The bulge belongs to the segment that starts at this vertex. On the last vertex of an open
    // polyline it is stored but shapes nothing until the polyline is closed.
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
    // Returns eInvalidInput when widths differ, which piece and dxfOutClassFields use as a test.
    Acad::ErrorStatus getConstantWidth(double& width) const;
    Acad::ErrorStatus setConstantWidth(double width);
    SegType segType(unsigned int index) const;
    bool hasBulges() const { return m_path.hasBulges(); }
    bool hasWidth() const;
    bool isOnlyLines() const { return !hasBulges(); }
    // Changes only the flag; no vertex is added or removed, yet the segment count and the end
    // parameter change by one for 2 or more vertices.
    void setClosed(bool closed);
    // The closed flag of the polyline (isClosed also counts coinciding ends).
    bool closed() const { return m_path.closed; }
    double elevation() const { return m_path.elevation; }
    void setElevation(double elev);
    AcGeVector3d normal() const { return m_path.normal; }
    // Ignores a zero vector without reporting it.
    void setNormal(const AcGeVector3d& n);
    double thickness() const { return m_thickness; }
    Acad::ErrorStatus setThickness(double t);
    bool hasPlinegen() const { return m_plinegen; }
    void setPlinegen(bool on);
    // The outline as the shared planar path (vertices in object coordinates).
    const PlanarPath& path() const { return m_path; }

    bool isClosed() const override;
    Acad::ErrorStatus getArea(double& area) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    bool isPlanar() const override { return true; }
    // Lines and arcs, one per segment (zero-length segments give nothing).
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane& plane,
                                             AcDbCurve*& projCurve) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    // A memberwise copy is enough, as the members declared here are values and vectors that own
    // their contents.
    AcDbPolyline(const AcDbPolyline&) = default;
    double startParam() const override { return 0.0; }
    double endParam() const override { return m_path.endParam(); }
    AcGePoint3d pointAt(double param) const override { return m_path.pointAt(param); }
    AcGeVector3d derivAt(double param) const override { return m_path.derivAt(param); }
    double lengthTo(double param) const override { return m_path.lengthTo(param); }
    double closestParam(const AcGePoint3d& point) const override
    {
        return m_path.closestParam(point);
    }
    // Returns a new open polyline that the caller owns.
    AcDbCurve* piece(double from, double to) const override;

private:
    PlanarPath m_path;
    // Widths at the start and end of the segment that leaves each vertex, parallel to
    // m_path.points and never negative when set through addVertexAt, setWidthsAt or
    // setConstantWidth.
    std::vector<double> m_startWidths, m_endWidths;
    // Caller-supplied vertex identifiers; 0 means none and is left out of the DXF output.
    std::vector<Adesk::Int32> m_ids;
    double m_thickness = 0.0;
    bool m_plinegen = false;
};

// Lines and arcs for the segments of a planar path, with the properties of the source entity.
void explodePlanarPath(const PlanarPath& path, const AcDbEntity* source,
                       AcDbVoidPtrArray& entitySet);
