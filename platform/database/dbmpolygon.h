// Multi-polygons: closed loops with bulges in one plane, filled like a hatch. The host takes
// one apart into a closed polyline per loop.
#pragma once

#include "database/dbentity.h"
#include "database/dbplanarpath.h"

#include <vector>

class AcDbMPolygon : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbMPolygon)
public:
    ACRX_DECLARE_MEMBERS(AcDbMPolygon);
    AcDbMPolygon() = default;

    // A loop of at least three vertices in the entity's plane; bulges may be empty (all straight).
    Acad::ErrorStatus appendMPolygonLoop(const AcGePoint2dArray& vertices,
                                         const AcGeDoubleArray& bulges, bool excludeCrossing = true,
                                         double tol = 1e-10);
    int numMPolygonLoops() const { return static_cast<int>(m_loops.size()); }
    Acad::ErrorStatus getMPolygonLoopAt(int index, AcGePoint2dArray& vertices,
                                        AcGeDoubleArray& bulges) const;
    Acad::ErrorStatus removeMPolygonLoopAt(int index);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double elevation() const { return m_elevation; }
    Acad::ErrorStatus setElevation(double elevation);
    // The outer loops less the holes: loops nested an odd number of times count negative.
    Acad::ErrorStatus getArea(double& area) const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // One closed polyline per loop, with the loop's bulges, in the entity's plane.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool isPlanar() const override { return true; }

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbMPolygon(const AcDbMPolygon&) = default;

private:
    PlanarPath loopPath(size_t index) const;

    struct Loop {
        std::vector<AcGePoint2d> points;
        std::vector<double> bulges;
    };
    std::vector<Loop> m_loops;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_elevation = 0.0;
    std::wstring m_patternName = L"SOLID";
    int m_solidFill = 0;
    DxfGroupList m_fillGroups;  // pattern and fill groups after the loops, as read
};
