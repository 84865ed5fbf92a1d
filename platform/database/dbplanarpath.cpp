/*
 * Turns plane vertices and bulges into a curve that can be evaluated, measured, cut and
 * transformed. Evaluation runs through locate, which splits a parameter into a segment index and a
 * fraction, then segment, which builds the line or arc, and toWorld, which lifts the 2D result
 * into space. toPlane goes the other way for world points. Normal and elevation give the 2D points
 * their meaning, so a change of plane has to rewrite all of them together, as transform does.
 */
#include "database/dbplanarpath.h"

#include "database/dbentity.h"
#include "database/dbocs.h"
#include "geometry/gematrix.h"

#include <algorithm>
#include <cmath>

int PlanarPath::segmentCount() const
{
    const int n = static_cast<int>(points.size());
    if (n < 2)
        return 0;
    // The closing segment runs from the last vertex to the first: 4 vertices give 4 segments when
    // closed, 3 when open.
    return closed ? n : n - 1;
}

BulgeSegment PlanarPath::segment(int i) const
{
    const int n = static_cast<int>(points.size());
    // A missing bulge counts as 0, a straight segment. The index must be below segmentCount; the
    // modulo wraps the closing segment, so i = 3 of 4 runs from vertex 3 to vertex 0.
    const double b = i < static_cast<int>(bulges.size()) ? bulges[static_cast<size_t>(i)] : 0.0;
    return BulgeSegment(points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % n)],
                        b);
}

AcGePoint3d PlanarPath::toWorld(const AcGePoint2d& p) const
{
    return dbocs::toWorld(normal, AcGePoint3d(p.x, p.y, elevation));
}

AcGePoint2d PlanarPath::toPlane(const AcGePoint3d& p) const
{
    const AcGePoint3d o = dbocs::toOcs(normal, p);
    return AcGePoint2d(o.x, o.y);
}

AcGeVector3d PlanarPath::vectorToWorld(const AcGeVector2d& v) const
{
    AcGeVector3d ax, ay;
    dbocs::axes(normal, ax, ay);
    return ax * v.x + ay * v.y;
}

void PlanarPath::locate(double param, int& seg, double& f) const
{
    const int count = segmentCount();
    if (count == 0) {
        seg = 0;
        f = 0.0;
        return;
    }
    param = std::clamp(param, 0.0, static_cast<double>(count));
    // The end parameter stays on the last segment: with 4 segments, 4.0 gives segment 3 with
    // fraction 1.0, while 2.25 gives segment 2 with 0.25.
    seg = std::min(static_cast<int>(std::floor(param)), count - 1);
    f = param - seg;
}

AcGePoint3d PlanarPath::pointAt(double param) const
{
    if (points.empty())
        return AcGePoint3d();
    if (segmentCount() == 0)
        return toWorld(points.front());
    int seg;
    double f;
    locate(param, seg, f);
    return toWorld(segment(seg).pointAt(f));
}

AcGeVector3d PlanarPath::derivAt(double param) const
{
    if (segmentCount() == 0)
        return AcGeVector3d();
    int seg;
    double f;
    locate(param, seg, f);
    return vectorToWorld(segment(seg).derivAt(f));
}

double PlanarPath::lengthTo(double param) const
{
    int seg;
    double f;
    locate(param, seg, f);
    double len = 0.0;
    for (int i = 0; i < seg; ++i)
        len += segment(i).length();
    if (segmentCount() > 0)
        len += segment(seg).length() * f;
    return len;
}

double PlanarPath::paramAtLength(double length) const
{
    const int count = segmentCount();
    double acc = 0.0;
    for (int i = 0; i < count; ++i) {
        const double l = segment(i).length();
        // With segment lengths 3 and 4, length 5 passes the first segment and gives 1 + (5 - 3) /
        // 4 = 1.5. A zero-length segment yields its start instead of dividing by 0, and the last
        // segment takes any excess.
        if (acc + l >= length || i == count - 1)
            return i + (l > 0.0 ? std::clamp((length - acc) / l, 0.0, 1.0) : 0.0);
        acc += l;
    }
    return 0.0;
}

double PlanarPath::closestParam(const AcGePoint3d& p) const
{
    // Distances are compared within the plane, so the height of p above it plays no part; on a tie
    // the earlier segment wins.
    const AcGePoint2d q = toPlane(p);
    const int count = segmentCount();
    double best = 0.0, bestD = 1e300;
    for (int i = 0; i < count; ++i) {
        const BulgeSegment s = segment(i);
        const double f = s.closestFraction(q);
        const double d = s.pointAt(f).distanceTo(q);
        if (d < bestD) {
            bestD = d;
            best = i + f;
        }
    }
    return best;
}

double PlanarPath::area() const
{
    const int n = static_cast<int>(points.size());
    if (n < 2)
        return 0.0;
    double twice = 0.0;
    for (int i = 0; i < segmentCount(); ++i)
        twice += segment(i).twiceSignedArea();
    // The straight chord adds the term that closes the sum; without it the result would depend on
    // where the origin lies.
    if (!closed)
        twice += BulgeSegment(points.back(), points.front(), 0.0).twiceSignedArea();
    return std::fabs(0.5 * twice);
}

void PlanarPath::addExtents(AcDbExtents& ext) const
{
    if (points.empty())
        return;
    if (segmentCount() == 0) {
        ext.addPoint(toWorld(points.front()));
        return;
    }
    for (int i = 0; i < segmentCount(); ++i) {
        const BulgeSegment s = segment(i);
        if (!s.isArc()) {
            ext.addPoint(toWorld(s.p0));
            ext.addPoint(toWorld(s.p1));
            continue;
        }
        // The arc's world extremes: per world axis the two angles where that coordinate peaks.
        ext.addPoint(toWorld(s.p0));
        ext.addPoint(toWorld(s.p1));
        AcGeVector3d ax, ay;
        dbocs::axes(normal, ax, ay);
        const AcGePoint2d c = s.center();
        const double r = s.radius();
        const double a0 = std::atan2(s.p0.y - c.y, s.p0.x - c.x);
        const double sw = s.sweep();
        for (unsigned k = 0; k < 3; ++k) {
            // A world coordinate along the circle varies as ax[k] * cos t + ay[k] * sin t, which
            // peaks at this angle and is lowest half a turn away.
            const double base = std::atan2(ay[k], ax[k]);
            for (double t : {base, base + dbmath::kPi}) {
                // Measures the angle from the arc's start in its own direction of travel, hence
                // the sign flip for clockwise sweeps; only extremes within the sweep count.
                const double rel = dbmath::normalizeAngle((t - a0) * (sw < 0.0 ? -1.0 : 1.0));
                if (rel <= std::fabs(sw))
                    ext.addPoint(
                        toWorld(AcGePoint2d(c.x + r * std::cos(t), c.y + r * std::sin(t))));
            }
        }
    }
}

PlanarPath PlanarPath::piece(double from, double to) const
{
    PlanarPath out;
    out.normal = normal;
    out.elevation = elevation;
    out.closed = false;
    int s0, s1;
    double f0, f1;
    locate(from, s0, f0);
    locate(to, s1, f1);
    // An end parameter on a vertex is located at the start of the next segment. Stepping back, so
    // that 3.0 becomes segment 2 at fraction 1, keeps a zero-length segment off the end of the
    // piece.
    if (f1 == 0.0 && s1 > s0) {
        --s1;
        f1 = 1.0;
    }
    for (int i = s0; i <= s1; ++i) {
        const BulgeSegment seg = segment(i);
        const double a = (i == s0) ? f0 : 0.0;
        const double b = (i == s1) ? f1 : 1.0;
        out.points.push_back(seg.pointAt(a));
        out.bulges.push_back(seg.isArc() ? seg.bulgeBetween(a, b) : 0.0);
        // The last segment also supplies the end vertex; its bulge of 0 only keeps both lists
        // equally long.
        if (i == s1) {
            out.points.push_back(seg.pointAt(b));
            out.bulges.push_back(0.0);
        }
    }
    return out;
}

bool PlanarPath::hasBulges() const
{
    for (double b : bulges)
        if (b != 0.0)
            return true;
    return false;
}

bool PlanarPath::transform(const AcGeMatrix3d& xform, double& widthScale)
{
    // Uneven scaling would turn arcs into ellipses, which a bulge can't hold. Both failing returns
    // come before any member is changed.
    if (hasBulges() && !xform.isUniScaledOrtho())
        return false;
    AcGeVector3d ax, ay;
    dbocs::axes(normal, ax, ay);
    AcGeVector3d tx = ax, ty = ay;
    tx.transformBy(xform);
    ty.transformBy(xform);
    AcGeVector3d n = tx.crossProduct(ty);
    if (n.isZeroLength())
        return false;
    n = dbocs::unitNormal(n);
    const bool mirrored = xform.det() < 0.0;
    // Keep the normal on the side the transform carries it to; a mirror reverses the arcs.
    if (mirrored)
        n = -n;
    // World points must be taken before the normal is replaced, because toWorld reads the current
    // normal and elevation.
    std::vector<AcGePoint3d> world;
    for (const AcGePoint2d& p : points) {
        AcGePoint3d w = toWorld(p);
        w.transformBy(xform);
        world.push_back(w);
    }
    normal = n;
    double elev = 0.0;
    for (size_t i = 0; i < world.size(); ++i) {
        const AcGePoint3d o = dbocs::toOcs(normal, world[i]);
        points[i] = AcGePoint2d(o.x, o.y);
        elev = o.z;
    }
    if (world.empty()) {
        AcGePoint3d o = dbocs::toOcs(normal, toWorld(AcGePoint2d()));
        elev = o.z;
    }
    elevation = elev;
    if (mirrored)
        for (double& b : bulges)
            b = -b;
    widthScale = xform.scale();
    return true;
}
