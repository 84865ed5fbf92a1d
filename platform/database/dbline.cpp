/*
 * Implements a line whose parameter is the distance from its start point, running from 0 to its
 * length. Distances and parameters are therefore the same number, and converting one to the other
 * takes only a range check and a clamp. Evaluation divides by the current length, so each such
 * method deals with a zero-length line first.
 */
#include "database/dbline.h"

#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>

ACRX_DXF_DEFINE_MEMBERS(AcDbLine, AcDbCurve, L"LINE");

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p)
{
    assertWriteEnabled();
    m_start = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p)
{
    assertWriteEnabled();
    m_end = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setThickness(double t)
{
    assertWriteEnabled();
    m_thickness = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& n)
{
    // Rejects a zero vector before the division below; (0, 0, 5) is stored as (0, 0, 1).
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_normal = n / n.length();
    return Acad::eOk;
}

AcGePoint3d AcDbLine::pointAt(double param) const
{
    const double len = endParam();
    if (len <= 0.0)
        return m_start;
    return m_start + (m_end - m_start) * (param / len);
}

AcGeVector3d AcDbLine::derivAt(double) const
{
    const double len = endParam();
    return len > 0.0 ? (m_end - m_start) / len : AcGeVector3d();
}

double AcDbLine::closestParam(const AcGePoint3d& point) const
{
    const double len = endParam();
    if (len <= 0.0)
        return 0.0;
    const AcGeVector3d dir = (m_end - m_start) / len;
    // Projects the point on the line, then holds the result to the segment: a projection of 12 on
    // a length of 10 gives 10, the end point.
    return std::clamp((point - m_start).dotProduct(dir), 0.0, len);
}

Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const
{
    if (!paramInRange(param))
        return Acad::eInvalidInput;
    dist = std::clamp(param, 0.0, endParam());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtDist(double dist, double& param) const
{
    if (!paramInRange(dist))
        return Acad::eInvalidInput;
    param = std::clamp(dist, 0.0, endParam());
    return Acad::eOk;
}

AcDbCurve* AcDbLine::piece(double from, double to) const
{
    auto* line = static_cast<AcDbLine*>(clone());
    // Both points are evaluated on this line, not on the clone, so overwriting the clone's start
    // cannot shift its end.
    line->m_start = pointAt(from);
    line->m_end = pointAt(to);
    return line;
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform)
{
    assertWriteEnabled();
    m_start.transformBy(xform);
    m_end.transformBy(xform);
    AcGeVector3d n = m_normal;
    n.transformBy(xform);
    if (!n.isZeroLength())
        m_normal = n / n.length();
    m_thickness *= xform.scale();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    extents.addPoint(m_start);
    extents.addPoint(m_end);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const AcGeVector3d d = m_end - m_start;
    AcGeVector3d n = m_normal;
    // The plane has to contain the line. A line along Z with the default normal fails this test
    // and takes a perpendicular of its own direction instead; a zero-length line keeps the stored
    // normal.
    if (!d.isZeroLength() && !n.isPerpendicularTo(d))
        n = d.perpVector();
    plane.set(m_start, n);
    planarity = AcDb::kLinear;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::dxfInClassFields(DxfInFiler& filer)
{
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 10:
            m_start = filer.readPoint(g);
            break;
        case 11:
            m_end = filer.readPoint(g);
            break;
        case 39:
            m_thickness = DxfInFiler::asDouble(g);
            break;
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_normal = AcGeVector3d(p.x, p.y, p.z);
            break;
        }
        default:
            break;
        }
    }
    return Acad::eOk;
}

void AcDbLine::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbLine");
    if (m_thickness != 0.0)
        filer.writeDouble(39, m_thickness);
    filer.writePoint3d(10, m_start);
    filer.writePoint3d(11, m_end);
    // Left out at its default, as thickness is; reading into a new line then leaves the member's
    // initial value in place.
    if (m_normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_normal);
}
