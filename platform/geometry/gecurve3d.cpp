/*
 * Decides whether a space curve is flat and hands back its plane, working from 65 samples. The
 * farthest sample from the start gives one direction, the sample farthest off that line gives the
 * normal, and every sample is then checked against the plane.
 */
#include "geometry/gecurve3d.h"

#include "geometry/gecurvebaseimpl.h"
#include "geometry/geplane.h"

template class AcGeCurveBase<AcGeCurve3d, gedim_detail::Dim3>;

bool AcGeCurve3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const
{
    // The plane through the start point spanned by the chord and the sample farthest from it.
    AcGePoint3dArray pts;
    getSamplePoints(65, pts);
    AcGePoint3d far = pts.first();
    double best = 0.0;
    for (const AcGePoint3d& p : pts) {
        const double d = p.distanceTo(pts.first());
        if (d > best) {
            best = d;
            far = p;
        }
    }
    const AcGeVector3d u = far - pts.first();
    if (u.length() <= tol.equalPoint())
        return false;
    AcGeVector3d n;
    double bestN = 0.0;
    // The length of c is the length of u times the sample's distance from the line along u, so the
    // largest one gives the best-conditioned normal.
    for (const AcGePoint3d& p : pts) {
        const AcGeVector3d c = u.crossProduct(p - pts.first());
        if (c.length() > bestN) {
            bestN = c.length();
            n = c;
        }
    }
    if (bestN / u.length() <= tol.equalPoint()) {
        // Straight: any plane through it; the one nearest to horizontal.
        AcGeVector3d nn = u.crossProduct(AcGeVector3d::kZAxis.crossProduct(u));
        if (nn.isZeroLength())
            nn = u.perpVector();
        if (nn.z < 0.0)
            nn = -nn;
        plane.set(pts.first(), nn);
        return true;
    }
    // The plane is set before the check, so it is overwritten even when the result is false.
    plane.set(pts.first(), n);
    for (const AcGePoint3d& p : pts)
        if (!plane.isOn(p, tol))
            return false;
    return true;
}
