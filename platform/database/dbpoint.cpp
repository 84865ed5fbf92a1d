/*
 * Implements the point entity: a world position with a normal, a thickness and a rotation. Setters
 * and transformBy call assertWriteEnabled before they change anything, and normals pass through
 * dbocs::unitNormal on every way in. The DXF reader and writer mirror each other, with the
 * rotation in radians in memory and in degrees in the file.
 */
#include "database/dbpoint.h"

#include "database/dbocs.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbPoint, AcDbEntity, L"POINT");

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& p)
{
    assertWriteEnabled();
    m_position = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& n)
{
    // A zero vector has no direction to normalize, so it is refused before the object is touched.
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_normal = dbocs::unitNormal(n);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& xform)
{
    assertWriteEnabled();
    m_position.transformBy(xform);
    AcGeVector3d n = m_normal;
    n.transformBy(xform);
    // A transform that flattens the normal to zero leaves the old one in place.
    if (!n.isZeroLength())
        m_normal = dbocs::unitNormal(n);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    extents.addPoint(m_position);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::dxfInClassFields(DxfInFiler& filer)
{
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 10:
            m_position = filer.readPoint(g);
            break;
        case 39:
            m_thickness = DxfInFiler::asDouble(g);
            break;
        case 50:
            // 90 in the file becomes about 1.5708 here.
            m_rotation = DxfInFiler::asDouble(g) * dbmath::kPi / 180.0;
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

void AcDbPoint::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbPoint");
    filer.writePoint3d(10, m_position);
    // Thickness, normal and rotation are written only when they differ from the member defaults,
    // which a newly made point already holds when it is read back.
    if (m_thickness != 0.0)
        filer.writeDouble(39, m_thickness);
    if (m_normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_normal);
    if (m_rotation != 0.0)
        filer.writeDouble(50, m_rotation * 180.0 / dbmath::kPi);
}
