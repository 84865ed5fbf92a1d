// Regions: areas bounded by closed loops of curves. The host keeps them as solid-modeller
// data; the stand-in keeps the boundary curves of regions made in code. A region read from a
// drawing keeps its modeller record whole; its boundary is read from it when the model is a
// set of faces on one plane with straight, circular and elliptical edges, otherwise the
// region has no curves and says why.
#pragma once

#include "database/dbunknown.h"

#include <memory>
#include <vector>

class AcDbCurve;

class AcDbRegion : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbRegion)
public:
    ACRX_DECLARE_MEMBERS(AcDbRegion);
    AcDbRegion() = default;
    ~AcDbRegion() override;

    // One region per closed curve, and one per closed chain of open curves (lines, arcs,
    // open splines and polylines) that meet end to end. The new regions are appended; the
    // curves are not changed. eInvalidInput when no region could be made.
    static Acad::ErrorStatus createFromCurves(const AcDbVoidPtrArray& curveSegments,
                                              AcDbVoidPtrArray& regions);

    bool isNull() const { return m_boundary.empty(); }
    int numBoundaryCurves() const { return static_cast<int>(m_boundary.size()); }

    // Empty when the region was made in code or its modeller data was read; otherwise why
    // the data gave no boundary.
    const std::wstring& modelerProblem() const { return m_modelerProblem; }

    // A region read from a drawing moves its modeller data along; that data can take rigid
    // moves with a uniform scale only (eCannotScaleNonUniformly otherwise), and none at all
    // when it could not be read (eNotApplicable).
    // A transform that scales unevenly only across the region's plane keeps the region as it is
    // within the plane, so the region takes it.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    // Copies of the boundary curves: lines, arcs, circles, ellipses and splines (polylines
    // are taken apart into their segments).
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    const char* dxfRecordName() const override { return "REGION"; }
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbRegion(const AcDbRegion& other);

private:
    std::vector<std::unique_ptr<AcDbCurve>> m_boundary;
    // The plane of the boundary; found from the curves when the modeller data does not give it.
    bool planeOf(AcGePoint3d& origin, AcGeVector3d& normal) const;

    DxfGroupList m_modelerGroups;  // the solid-modeller data as read
    std::wstring m_modelerProblem;
    bool m_hasPlane = false;
    AcGePoint3d m_planeOrigin;
    AcGeVector3d m_planeNormal;
};
