// Hatches: loops of a boundary in the plane of the normal (polyline loops with bulges, or
// loops of line, arc, ellipse and spline edges), filled solid or with a pattern.
#pragma once

#include "database/dbentity.h"
#include "database/dbplanarpath.h"

#include <vector>

struct AcDbHatchEdge {
    int type = 1;  // AcDbHatch::HatchEdgeType
    // Line: p0 to p1. Arc: centre p0. Ellipse: centre p0, end of the major axis p1 (relative).
    AcGePoint2d p0, p1;
    double radius = 0.0, ratio = 1.0;
    double startAngle = 0.0, endAngle = 0.0;  // radians, as the file stores them
    bool ccw = true;
    int degree = 3;
    bool rational = false, periodic = false;
    std::vector<double> knots, weights;
    std::vector<AcGePoint2d> controlPoints, fitPoints;
    AcGeVector2d startTangent, endTangent;
};

struct AcDbHatchLoop {
    Adesk::Int32 type = 0;
    std::vector<AcGePoint2d> vertices;  // polyline loops
    std::vector<double> bulges;
    bool closed = true;
    std::vector<AcDbHatchEdge> edges;  // edge loops
    DxfGroupList sourceObjects;        // handles of associated boundary objects, as read
    bool isPolyline() const { return (type & 2) != 0; }
};

class AcDbHatch : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbHatch)
public:
    ACRX_DECLARE_MEMBERS(AcDbHatch);
    enum HatchLoopType {
        kDefault = 0,
        kExternal = 1,
        kPolyline = 2,
        kDerived = 4,
        kTextbox = 8,
        kOutermost = 0x10,
        kNotClosed = 0x20,
        kSelfIntersecting = 0x40,
        kTextIsland = 0x80,
        kDuplicate = 0x100
    };
    enum HatchEdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };
    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchObjectType { kHatchObject = 0, kGradientObject = 1 };

    AcDbHatch() = default;

    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double elevation() const { return m_elevation; }
    Acad::ErrorStatus setElevation(double elev);
    bool associative() const { return m_associative; }
    Acad::ErrorStatus setAssociative(bool on);
    HatchPatternType patternType() const { return m_patternType; }
    const ACHAR* patternName() const { return m_patternName.c_str(); }
    Acad::ErrorStatus setPattern(HatchPatternType type, const ACHAR* name);
    bool isSolidFill() const;
    HatchStyle hatchStyle() const { return m_style; }
    Acad::ErrorStatus setHatchStyle(HatchStyle style);

    int numLoops() const { return static_cast<int>(m_loops.size()); }
    Adesk::Int32 loopTypeAt(int index) const;
    // A polyline loop; the vertices are in the hatch's plane (object coordinates).
    Acad::ErrorStatus appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                 const AcGeDoubleArray& bulges);
    Acad::ErrorStatus insertLoopAt(int index, Adesk::Int32 loopType,
                                   const AcGePoint2dArray& vertices, const AcGeDoubleArray& bulges);
    Acad::ErrorStatus getLoopAt(int index, Adesk::Int32& loopType, AcGePoint2dArray& vertices,
                                AcGeDoubleArray& bulges) const;
    // An edge loop given by its edges.
    Acad::ErrorStatus appendLoop(const AcDbHatchLoop& loop);
    const AcDbHatchLoop* loopAt(int index) const;
    Acad::ErrorStatus removeLoopAt(int index);
    // Checks the boundary and prepares the fill: every loop must close and enclose an area.
    Acad::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
    bool isEvaluated() const { return m_evaluated; }
    // Area of the external loops less the others, with bulge segments counted exactly.
    Acad::ErrorStatus getArea(double& area) const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    bool isPlanar() const override { return true; }
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbHatch(const AcDbHatch&) = default;

private:
    // A polyline loop (or an edge loop of lines and arcs) as a closed planar path.
    bool loopPath(const AcDbHatchLoop& loop, PlanarPath& path) const;

    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_elevation = 0.0;
    bool m_associative = false;
    HatchPatternType m_patternType = kPreDefined;
    std::wstring m_patternName = L"SOLID";
    HatchStyle m_style = kNormal;
    std::vector<AcDbHatchLoop> m_loops;
    DxfGroupList m_patternTail;  // pattern definition, seeds, gradient: as read
    bool m_evaluated = false;
};
