/*
 * Represents an ellipse or elliptical arc by its center, unit normal, major axis vector, radius
 * ratio and a parameter range, with the minor axis derived on demand. Setters and the file reader
 * pass the range through normalizeRange, and closedness, extents and output rely on that form.
 * Callers may give geometric angles, which are converted to parameters before storing.
 * Transforming and projecting both map the two semi-axes and let fromConjugateAxes find the new
 * principal axes, which are then either copied back or returned as a new curve.
 */
#include "database/dbellipse.h"

#include "database/dbline.h"
#include "database/dbocs.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve, L"ELLIPSE");

using dbmath::kPi;
using dbmath::kTwoPi;

namespace {

// The parameter range [s, e] with e > s, as an ellipse keeps it.
void normalizeRange(double& s, double& e)
{
    // The full turn must be detected before folding, which loses the sweep: 0 to 3 pi would
    // otherwise shrink to 0 to pi. Longer sweeps are cut to exactly one turn.
    const bool full = std::fabs(e - s) >= kTwoPi - 1e-12;
    s = dbmath::normalizeAngle(s);
    if (full) {
        e = s + kTwoPi;
        return;
    }
    e = dbmath::normalizeAngle(e);
    // Keeps the end beyond the start: 270 to 90 degrees becomes 270 to 450. Equal ends come out as
    // a full turn, not an empty arc.
    if (e <= s)
        e += kTwoPi;
}

}  // namespace

// The status of set is not reported; with input it refuses, the object keeps the defaults from the
// class, a full circle of radius 1.
AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                         const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                         double endAngle)
{
    set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle);
}

// The normal has length 1 and is perpendicular to the major axis, so the cross product is as long
// as the major axis and the ratio scales it to the minor radius.
AcGeVector3d AcDbEllipse::minorAxis() const
{
    return m_normal.crossProduct(m_major) * m_ratio;
}

Acad::ErrorStatus AcDbEllipse::setCenter(const AcGePoint3d& c)
{
    assertWriteEnabled();
    m_center = c;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::setRadiusRatio(double ratio)
{
    // Written as a negated range test so that NaN is refused as well. A ratio above 1 would make
    // the minor axis the longer one.
    if (!(ratio > 0.0 && ratio <= 1.0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_ratio = ratio;
    return Acad::eOk;
}

// The point at parameter t lies at (cos t, ratio sin t) times the major radius, so the tangent of
// the angle is ratio times the tangent of t. With ratio 0.5, an angle of 45 degrees gives a
// parameter of about 63.4. Using atan2 keeps the quadrant.
double AcDbEllipse::paramAtAngle(double angle) const
{
    return dbmath::normalizeAngle(std::atan2(std::sin(angle), m_ratio * std::cos(angle)));
}

double AcDbEllipse::angleAtParam(double param) const
{
    return dbmath::normalizeAngle(std::atan2(m_ratio * std::sin(param), std::cos(param)));
}

Acad::ErrorStatus AcDbEllipse::setStartAngle(double angle)
{
    return setStartParam(paramAtAngle(angle));
}

Acad::ErrorStatus AcDbEllipse::setEndAngle(double angle)
{
    return setEndParam(paramAtAngle(angle));
}

// The end is folded again relative to the new start: a range of 0 to 90 degrees with its start
// moved to 180 becomes 180 to 450.
Acad::ErrorStatus AcDbEllipse::setStartParam(double param)
{
    if (!std::isfinite(param))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    double e = m_endParam;
    m_startParam = param;
    normalizeRange(m_startParam, e);
    m_endParam = e;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::setEndParam(double param)
{
    if (!std::isfinite(param))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    double s = m_startParam;
    m_endParam = param;
    normalizeRange(s, m_endParam);
    m_startParam = s;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio,
                                   double startAngle, double endAngle)
{
    if (majorAxis.isZeroLength() || unitNormal.isZeroLength() ||
        !(radiusRatio > 0.0 && radiusRatio <= 1.0) ||
        !unitNormal.isPerpendicularTo(majorAxis, AcGeTol()))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_center = center;
    m_normal = dbocs::unitNormal(unitNormal);
    m_major = majorAxis;
    m_ratio = radiusRatio;
    // Decided from the raw angles, because paramAtAngle folds each end into a single turn.
    // Rounding could then leave the end just above the start and turn a full ellipse into a
    // sliver.
    const bool full = std::fabs(endAngle - startAngle) >= kTwoPi - 1e-12;
    m_startParam = paramAtAngle(startAngle);
    m_endParam = full ? m_startParam + kTwoPi : paramAtAngle(endAngle);
    normalizeRange(m_startParam, m_endParam);
    return Acad::eOk;
}

// Stores the range as parameters without the angle conversion that set does. The major axis has to
// be perpendicular to the normal, since minorAxis depends on it.
Acad::ErrorStatus AcDbEllipse::setByParams(const AcGePoint3d& center,
                                           const AcGeVector3d& unitNormal,
                                           const AcGeVector3d& majorAxis, double radiusRatio,
                                           double startParam, double endParam)
{
    if (majorAxis.isZeroLength() || unitNormal.isZeroLength() ||
        !(radiusRatio > 0.0 && radiusRatio <= 1.0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_center = center;
    m_normal = dbocs::unitNormal(unitNormal);
    m_major = majorAxis;
    m_ratio = radiusRatio;
    m_startParam = startParam;
    m_endParam = endParam;
    normalizeRange(m_startParam, m_endParam);
    return Acad::eOk;
}

// normalizeRange caps the sweep at one turn; the small tolerance absorbs the rounding from adding
// and subtracting that turn.
bool AcDbEllipse::isClosed() const
{
    return m_endParam - m_startParam >= kTwoPi - 1e-12;
}

AcGePoint3d AcDbEllipse::pointAt(double t) const
{
    return m_center + m_major * std::cos(t) + minorAxis() * std::sin(t);
}

// Derivative by the parameter, not a unit tangent: its length is the minor radius at t = 0 and the
// major radius a quarter turn later.
AcGeVector3d AcDbEllipse::derivAt(double t) const
{
    return m_major * -std::sin(t) + minorAxis() * std::cos(t);
}

// Works on a clone so the piece keeps the other data of this ellipse; the caller owns the result.
AcDbCurve* AcDbEllipse::piece(double from, double to) const
{
    auto* e = static_cast<AcDbEllipse*>(clone());
    e->m_startParam = from;
    e->m_endParam = to;
    normalizeRange(e->m_startParam, e->m_endParam);
    return e;
}

Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& xform)
{
    // After a non-uniform scale these two vectors need not be perpendicular, but they still trace
    // the curve with the same parameter, which is all fromConjugateAxes needs.
    AcGeVector3d u = m_major, v = minorAxis();
    AcGePoint3d c = m_center;
    u.transformBy(xform);
    v.transformBy(xform);
    c.transformBy(xform);
    if (u.isZeroLength() || v.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    // A general affine map keeps it an ellipse; rebuild the principal axes from the conjugate ones.
    const double s = startParam(), e = endParam();
    auto* rebuilt = AcDbEllipse::cast(fromConjugateAxes(c, u, v, s, e, isClosed()));
    if (!rebuilt)
        return Acad::eCannotScaleNonUniformly;
    // The members are changed from here on, after the checks have passed, so a refused transform
    // leaves the ellipse as it was.
    assertWriteEnabled();
    m_center = rebuilt->m_center;
    m_normal = rebuilt->m_normal;
    m_major = rebuilt->m_major;
    m_ratio = rebuilt->m_ratio;
    m_startParam = rebuilt->m_startParam;
    m_endParam = rebuilt->m_endParam;
    delete rebuilt;
    return Acad::eOk;
}

AcDbCurve* AcDbEllipse::fromConjugateAxes(const AcGePoint3d& center, const AcGeVector3d& u,
                                          const AcGeVector3d& v, double from, double to, bool full)
{
    // Points c + u cos t + v sin t; the principal directions are at t0 with
    // tan(2 t0) = 2 u.v / (u.u - v.v).
    const double t0 = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.dotProduct(u) - v.dotProduct(v));
    // a is the point at t0 relative to the center and b the one a quarter turn later; this t0
    // makes them perpendicular. For u = (1, 0) and v = (1, 1), t0 is about 58.3 degrees and the
    // lengths are about 1.618 and 0.618.
    AcGeVector3d a = u * std::cos(t0) + v * std::sin(t0);
    AcGeVector3d b = u * -std::sin(t0) + v * std::cos(t0);
    double offset = t0;
    // The atan2 above already selects the longer axis, so this catches rounding on nearly circular
    // shapes. Negating the old a keeps the cross product, and with it the normal and the direction
    // of travel.
    if (b.length() > a.length()) {
        const AcGeVector3d na = b, nb = -a;
        a = na;
        b = nb;
        offset = t0 + 0.5 * kPi;
    }
    const double major = a.length(), minor = b.length();
    if (major <= 0.0)
        return nullptr;
    if (minor <= 1e-12 * major) {
        // Seen edge-on: the ellipse is flat, a line over the reach of the sweep.
        const AcGeVector3d dir = a / major;
        double lo = 1e300, hi = -1e300;
        auto reach = [&](double t) {
            const double x = (u * std::cos(t) + v * std::sin(t)).dotProduct(dir);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        };
        reach(from);
        reach(to);
        // Within the sweep the extremes along the line are at a and -a, half a turn apart. With u
        // = (3, 0), v zero and a sweep of 45 to 270 degrees, the ends reach about 2.12 and 0, but
        // 180 degrees reaches -3, so the line runs from -3 to 2.12.
        for (int k = -4; k <= 4; ++k) {
            const double t = offset + k * kPi;
            if (full || (t > from && t < to))
                reach(t);
        }
        if (hi - lo <= 0.0)
            return nullptr;
        return new AcDbLine(center + dir * lo, center + dir * hi);
    }
    const AcGeVector3d n = a.crossProduct(b).normal();
    auto* e = new AcDbEllipse;
    e->m_center = center;
    e->m_normal = n;
    e->m_major = a;
    e->m_ratio = std::min(1.0, minor / major);
    if (full) {
        e->m_startParam = 0.0;
        e->m_endParam = kTwoPi;
    } else {
        // Parameters now count from the new major axis, so the offset is taken off. For u = (1,
        // 0), v = (0, 2) and a sweep of 0 to 90 degrees the offset is 90, and -90 to 0 is
        // normalized to 270 to 360.
        e->m_startParam = from - offset;
        e->m_endParam = to - offset;
        normalizeRange(e->m_startParam, e->m_endParam);
    }
    return e;
}

Acad::ErrorStatus AcDbEllipse::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    const double s = startParam(), e = endParam();
    extents.addPoint(pointAt(s));
    extents.addPoint(pointAt(e));
    const AcGeVector3d mi = minorAxis();
    for (unsigned k = 0; k < 3; ++k) {
        // Along one coordinate the curve is a cosine term plus a sine term, which peaks at this
        // parameter and bottoms out half a turn later.
        const double base = std::atan2(mi[k], m_major[k]);
        for (double t0 : {base, base + kPi}) {
            // Moves the candidate to its first occurrence at or after the start, so one comparison
            // with the end decides. On an arc from 270 to 450 degrees, a candidate at 0 becomes
            // 360 and is included.
            const double t = s + dbmath::normalizeAngle(t0 - s);
            if (t <= e)
                extents.addPoint(pointAt(t));
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    plane.set(m_center, m_normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

// Projects along the plane's own normal. The caller owns the result, which is a line when the
// ellipse is seen edge-on; projCurve stays null on failure.
Acad::ErrorStatus AcDbEllipse::getOrthoProjectedCurve(const AcGePlane& plane,
                                                      AcDbCurve*& projCurve) const
{
    projCurve = nullptr;
    const AcGeMatrix3d proj = AcGeMatrix3d::projection(plane, plane.normal());
    AcGeVector3d u = m_major, v = minorAxis();
    AcGePoint3d c = m_center;
    u.transformBy(proj);
    v.transformBy(proj);
    c.transformBy(proj);
    AcDbCurve* curve = fromConjugateAxes(c, u, v, startParam(), endParam(), isClosed());
    if (!curve)
        return Acad::eNotApplicable;
    // fromConjugateAxes builds a bare curve from geometry alone, so the properties have to be
    // copied from this ellipse.
    curve->setPropertiesFrom(this);
    projCurve = curve;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dxfInClassFields(DxfInFiler& filer)
{
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 10:
            m_center = filer.readPoint(g);
            break;
        case 11: {
            // The major axis is a vector from the center, not a position, although it is read
            // through the point reader.
            AcGePoint3d p = filer.readPoint(g);
            m_major = AcGeVector3d(p.x, p.y, p.z);
            break;
        }
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_normal = dbocs::unitNormal(AcGeVector3d(p.x, p.y, p.z));
            break;
        }
        case 40:
            m_ratio = DxfInFiler::asDouble(g);
            break;
        case 41:
            m_startParam = DxfInFiler::asDouble(g);
            break;
        case 42:
            m_endParam = DxfInFiler::asDouble(g);
            break;
        default:
            break;
        }
    }
    // Waits until the loop is done because folding needs both ends, and groups 41 and 42 arrive
    // separately.
    normalizeRange(m_startParam, m_endParam);
    return Acad::eOk;
}

void AcDbEllipse::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbEllipse");
    filer.writePoint3d(10, m_center);
    filer.writeVector3d(11, m_major);
    filer.writeVector3d(210, m_normal);
    filer.writeDouble(40, m_ratio);
    // Both ends go out as parameters, not geometric angles, matching what dxfInClassFields stores.
    // The end may exceed one turn, as in 270 to 450 degrees, and reading folds it back to the same
    // range.
    filer.writeDouble(41, m_startParam);
    filer.writeDouble(42, m_endParam);
}
