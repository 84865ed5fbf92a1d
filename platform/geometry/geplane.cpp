/*
 * Builds planes and answers questions about them, each held as an origin and a frame of unit
 * vectors u, v and normal. The set overloads funnel into setFrame, which derives v from the other
 * two, and input without a usable normal falls back to the world XY directions. Distance and
 * projection formulas rely on the normal having unit length. Line intersection and the point
 * projections at the end are built on project() and closestPointTo().
 */
#include "geometry/geplane.h"

#include "geometry/gelinear3d.h"
#include "geometry/gematrix.h"

// Literal values: the library's other constants may not be constructed yet.
const AcGePlane AcGePlane::kXYPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0),
                                    AcGeVector3d(0, 1, 0));
const AcGePlane AcGePlane::kYZPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 1, 0),
                                    AcGeVector3d(0, 0, 1));
// Z comes before X because Z cross X is +Y, while the other order would give -Y.
const AcGePlane AcGePlane::kZXPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1),
                                    AcGeVector3d(1, 0, 0));

// uAxis must already be perpendicular to normal: it is scaled to unit length but not straightened.
// v is normal cross u, which makes the frame right-handed.
void AcGePlanarEnt::setFrame(const AcGePoint3d& origin, const AcGeVector3d& uAxis,
                             const AcGeVector3d& normal)
{
    m_origin = origin;
    m_normal = normal.normal();
    m_uAxis = uAxis.normal();
    m_vAxis = m_normal.crossProduct(m_uAxis).normal();
}

void AcGePlanarEnt::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& axis1,
                                   AcGeVector3d& axis2) const
{
    origin = m_origin;
    axis1 = m_uAxis;
    axis2 = m_vAxis;
}

bool AcGePlanarEnt::isParallelTo(const AcGePlanarEnt& plane, const AcGeTol& tol) const
{
    return m_normal.isParallelTo(plane.m_normal, tol);
}

bool AcGePlanarEnt::isPerpendicularTo(const AcGePlanarEnt& plane, const AcGeTol& tol) const
{
    return m_normal.isPerpendicularTo(plane.m_normal, tol);
}

// With parallel normals, one point of the other plane lying on this one is enough.
bool AcGePlanarEnt::isCoplanarTo(const AcGePlanarEnt& plane, const AcGeTol& tol) const
{
    return isParallelTo(plane, tol) && isOn(plane.m_origin, tol);
}

AcGePoint3d AcGePlanarEnt::closestPointTo(const AcGePoint3d& pnt, const AcGeTol&) const
{
    return pnt - m_normal * (pnt - m_origin).dotProduct(m_normal);
}

// For the plane z = 0, the point (0, 0, 4) and the direction (1, 0, -2), dn is -2 and the factor 4
// / -2 = -2, giving (2, 0, 0). The length of projDir cancels out, and projPnt is left alone on
// failure.
bool AcGePlanarEnt::project(const AcGePoint3d& pnt, const AcGeVector3d& projDir,
                            AcGePoint3d& projPnt, const AcGeTol& tol) const
{
    const double len = projDir.length();
    const double dn = projDir.dotProduct(m_normal);
    // Scaling by len makes this a test of the angle between direction and plane, whatever the
    // length of projDir.
    if (len <= tol.equalVector() || std::fabs(dn) <= tol.equalVector() * len)
        return false;
    projPnt = pnt - projDir * ((pnt - m_origin).dotProduct(m_normal) / dn);
    return true;
}

namespace {
// The drawing convention for the x axis of a plane given by its normal alone.
AcGeVector3d arbitraryAxis(const AcGeVector3d& n)
{
    const double limit = 1.0 / 64.0;
    // Near the world Z axis the cross product with Z would almost vanish, so Y is used instead. A
    // normal of (0, 0, 1) gives the x axis (1, 0, 0).
    if (std::fabs(n.x) < limit && std::fabs(n.y) < limit)
        return AcGeVector3d::kYAxis.crossProduct(n).normal();
    return AcGeVector3d::kZAxis.crossProduct(n).normal();
}
}  // namespace

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& normal)
{
    if (normal.length() == 0.0 || !std::isfinite(normal.length())) {
        setFrame(origin, AcGeVector3d::kXAxis, AcGeVector3d::kZAxis);
        return *this;
    }
    const AcGeVector3d n = normal.normal();
    setFrame(origin, arbitraryAxis(n), n);
    return *this;
}

AcGePlane& AcGePlane::set(const AcGePoint3d& pntU, const AcGePoint3d& org, const AcGePoint3d& pntV)
{
    return set(org, pntU - org, pntV - org);
}

// vAxis only fixes the plane and its side; the stored v is made perpendicular to u. From (1, 0, 0)
// and (1, 1, 0) it becomes (0, 1, 0). Parallel axes end in the XY fallback.
AcGePlane& AcGePlane::set(const AcGePoint3d& org, const AcGeVector3d& uAxis,
                          const AcGeVector3d& vAxis)
{
    const AcGeVector3d n = uAxis.crossProduct(vAxis);
    if (n.length() == 0.0 || !std::isfinite(n.length()))
        return set(org, n);
    setFrame(org, uAxis, n);
    return *this;
}

// Takes ax + by + cz + d = 0 at any scale. For 0, 0, 2, -6 the origin is (0, 0, 3), and
// getCoefficients() returns 0, 0, 1, -3.
AcGePlane& AcGePlane::set(double a, double b, double c, double d)
{
    const AcGeVector3d n(a, b, c);
    const double l2 = n.lengthSqrd();
    if (l2 == 0.0)
        return set(AcGePoint3d::kOrigin, n);
    // The point of the plane nearest to the world origin.
    const AcGePoint3d o = AcGePoint3d::kOrigin + n * (-d / l2);
    return set(o, n);
}

AcGePlane& AcGePlane::transformBy(const AcGeMatrix3d& xfm)
{
    AcGePoint3d o = m_origin;
    AcGeVector3d u = m_uAxis, v = m_vAxis;
    o.transformBy(xfm);
    u.transformBy(xfm);
    v.transformBy(xfm);
    // The normal is rebuilt from the moved axes, so it stays perpendicular to the plane under
    // uneven scaling as well.
    return set(o, u, v);
}

void AcGePlane::getCoefficients(double& a, double& b, double& c, double& d) const
{
    a = m_normal.x;
    b = m_normal.y;
    c = m_normal.z;
    d = -m_normal.dotProduct(m_origin.asVector());
}

bool AcGePlane::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& pnt,
                              const AcGeTol& tol) const
{
    AcGePoint3d p;
    if (!project(line.pointOnLine(), line.direction(), p, tol))
        return false;
    // project() treats the line as endless, so the hit must still be checked against the entity
    // itself.
    if (!line.isOn(p, tol))
        return false;
    pnt = p;
    return true;
}

AcGePlane& AcGePlane::reverseNormal()
{
    // The origin stays; u is kept and v flips so that the frame stays right-handed.
    m_normal = -m_normal;
    m_vAxis = m_normal.crossProduct(m_uAxis).normal();
    return *this;
}

// Compares the planes as point sets: differing origins or u axes within the same plane do not
// matter.
bool AcGePlane::isEqualTo(const AcGePlane& plane, const AcGeTol& tol) const
{
    return isCoplanarTo(plane, tol);
}

AcGePoint3d AcGePoint3d::orthoProject(const AcGePlane& plane) const
{
    return plane.closestPointTo(*this);
}

// A direction parallel to the plane, or a zero one, returns the point unchanged.
AcGePoint3d AcGePoint3d::project(const AcGePlane& plane, const AcGeVector3d& dir) const
{
    AcGePoint3d p;
    return plane.project(*this, dir, p) ? p : *this;
}
