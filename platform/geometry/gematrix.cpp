/*
 * Builds, combines, inverts and applies affine transforms for the plane and for space. The setTo
 * methods overwrite a whole matrix and return it, the static builders run them on a fresh
 * temporary, and the transformBy methods of points and vectors apply the entries. Transforms about
 * a centre share one scheme: the linear part is chosen first, and the translation is derived from
 * it so that the centre maps to itself. Changes of coordinate system are composed from
 * setCoordSystem, inversion and setToProduct. Products and inverses are worked out in local
 * storage before the entries are replaced, so a matrix can be its own input.
 */
#include "geometry/gematrix.h"

#include "geometry/gelinear2d.h"
#include "geometry/gelinear3d.h"
#include "geometry/geplane.h"

#include <algorithm>
#include <cstring>

// The matrix constants get their values from a constructor that runs during static initialisation,
// so a static object in another source file must not rely on them in its own constructor.
const AcGeMatrix2d AcGeMatrix2d::kIdentity;
const AcGeMatrix3d AcGeMatrix3d::kIdentity;
const AcGeScale3d AcGeScale3d::kIdentity;

// ---------------------------------------------------------------------------------------------
// AcGeMatrix2d

AcGeMatrix2d::AcGeMatrix2d()
{
    setToIdentity();
}

AcGeMatrix2d& AcGeMatrix2d::setToIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToTranslation(const AcGeVector2d& v)
{
    setToIdentity();
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

// A positive angle, in radians, turns counterclockwise when x points right and y points up. A
// quarter turn about (1, 0) has c = 0 and s = 1, so the translation becomes (1, -1) and the point
// (2, 0) lands on (1, 1).
AcGeMatrix2d& AcGeMatrix2d::setToRotation(double angle, const AcGePoint2d& center)
{
    const double c = std::cos(angle), s = std::sin(angle);
    setToIdentity();
    entry[0][0] = c;
    entry[0][1] = -s;
    entry[1][0] = s;
    entry[1][1] = c;
    // The translation is the centre minus the rotated centre, which is what keeps the centre in
    // place.
    entry[0][2] = center.x - (c * center.x - s * center.y);
    entry[1][2] = center.y - (s * center.x + c * center.y);
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToScaling(double scale, const AcGePoint2d& center)
{
    setToIdentity();
    entry[0][0] = entry[1][1] = scale;
    // A coordinate maps to scale * x + center.x * (1 - scale). With scale 3 and center.x 2 the
    // translation is -4, and x = 2 gives 6 - 4 = 2 again.
    entry[0][2] = center.x * (1.0 - scale);
    entry[1][2] = center.y * (1.0 - scale);
    return *this;
}

// In the plane a reflection in a point equals a half turn about it, so the determinant stays
// positive.
AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGePoint2d& pnt)
{
    return setToScaling(-1.0, pnt);
}

AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGeLine2d& line)
{
    // The reflection formula holds only for a unit direction; any other length would add a stretch
    // along the line.
    const AcGeVector2d d = line.direction().normal();
    const AcGePoint2d p = line.pointOnLine();
    // Reflection across the direction d: R = 2 d d^T - I, about a point of the line.
    setToIdentity();
    entry[0][0] = 2.0 * d.x * d.x - 1.0;
    entry[0][1] = 2.0 * d.x * d.y;
    entry[1][0] = 2.0 * d.x * d.y;
    entry[1][1] = 2.0 * d.y * d.y - 1.0;
    // These two lines read the linear entries set just above, so they have to come last. A
    // horizontal line through (0, 5) gives entry[1][2] = 5 + 5 = 10, and y = 3 goes to -3 + 10 =
    // 7.
    entry[0][2] = p.x - (entry[0][0] * p.x + entry[0][1] * p.y);
    entry[1][2] = p.y - (entry[1][0] * p.x + entry[1][1] * p.y);
    return *this;
}

// Stores the axes as columns without normalising them or testing that they are perpendicular, so
// scaled, skewed or mirrored systems are kept as given. The result turns coordinates local to that
// system into outer ones.
AcGeMatrix2d& AcGeMatrix2d::setCoordSystem(const AcGePoint2d& origin, const AcGeVector2d& xAxis,
                                           const AcGeVector2d& yAxis)
{
    setToIdentity();
    entry[0][0] = xAxis.x;
    entry[0][1] = yAxis.x;
    entry[0][2] = origin.x;
    entry[1][0] = xAxis.y;
    entry[1][1] = yAxis.y;
    entry[1][2] = origin.y;
    return *this;
}

// Reads back the columns that setCoordSystem writes. For a matrix built in another way these are
// the images of the origin and of the two unit axes.
void AcGeMatrix2d::getCoordSystem(AcGePoint2d& origin, AcGeVector2d& xAxis,
                                  AcGeVector2d& yAxis) const
{
    origin.set(entry[0][2], entry[1][2]);
    xAxis.set(entry[0][0], entry[1][0]);
    yAxis.set(entry[0][1], entry[1][1]);
}

// Goes through local coordinates: the inverse of from expresses a point in the source system, and
// to places the same coordinates in the target system. The source axes must be linearly
// independent, because inverse() hands back a singular matrix unchanged.
AcGeMatrix2d&
AcGeMatrix2d::setToAlignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromXAxis,
                                 const AcGeVector2d& fromYAxis, const AcGePoint2d& toOrigin,
                                 const AcGeVector2d& toXAxis, const AcGeVector2d& toYAxis)
{
    AcGeMatrix2d from, to;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis);
    return setToProduct(to, from.inverse());
}

AcGeMatrix2d AcGeMatrix2d::translation(const AcGeVector2d& v)
{
    return AcGeMatrix2d().setToTranslation(v);
}
AcGeMatrix2d AcGeMatrix2d::rotation(double a, const AcGePoint2d& c)
{
    return AcGeMatrix2d().setToRotation(a, c);
}
AcGeMatrix2d AcGeMatrix2d::scaling(double s, const AcGePoint2d& c)
{
    return AcGeMatrix2d().setToScaling(s, c);
}
AcGeMatrix2d AcGeMatrix2d::mirroring(const AcGePoint2d& p)
{
    return AcGeMatrix2d().setToMirroring(p);
}
AcGeMatrix2d AcGeMatrix2d::mirroring(const AcGeLine2d& l)
{
    return AcGeMatrix2d().setToMirroring(l);
}

AcGeMatrix2d& AcGeMatrix2d::setToProduct(const AcGeMatrix2d& a, const AcGeMatrix2d& b)
{
    // The local array lets a or b be this very matrix; writing straight into entry would overwrite
    // factors that later sums still read.
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a.entry[i][0] * b.entry[0][j] + a.entry[i][1] * b.entry[1][j] +
                      a.entry[i][2] * b.entry[2][j];
    std::memcpy(entry, r, sizeof r);
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::operator*(const AcGeMatrix2d& m) const
{
    return AcGeMatrix2d().setToProduct(*this, m);
}
AcGeMatrix2d& AcGeMatrix2d::operator*=(const AcGeMatrix2d& m)
{
    return setToProduct(AcGeMatrix2d(*this), m);
}
// The new factor acts after the present transform. If this matrix scales by 2 about the origin and
// left shifts x by 1, the origin goes to 1; with postMultBy the shift comes first and the origin
// goes to 2.
AcGeMatrix2d& AcGeMatrix2d::preMultBy(const AcGeMatrix2d& left)
{
    return setToProduct(left, AcGeMatrix2d(*this));
}
AcGeMatrix2d& AcGeMatrix2d::postMultBy(const AcGeMatrix2d& right)
{
    return setToProduct(AcGeMatrix2d(*this), right);
}

// Expands along the first row. With a bottom row of 0 0 1 this reduces to the determinant of the
// 2x2 linear part, whose sign turns negative when the transform mirrors.
double AcGeMatrix2d::det() const
{
    const double(&e)[3][3] = entry;
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

bool AcGeMatrix2d::isSingular(const AcGeTol& tol) const
{
    // Relative to the size of the linear part, so that tiny but regular scalings are not singular.
    double norm = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            norm = std::max(norm, std::fabs(entry[i][j]));
    return norm == 0.0 || std::fabs(det()) <= tol.equalVector() * norm * norm * norm;
}

AcGeMatrix2d& AcGeMatrix2d::invert()
{
    const double d = det();
    // A zero determinant would divide by zero, and an infinite or NaN one would spoil the entries,
    // so the matrix stays as it is. The return value does not tell the caller which case occurred.
    if (d == 0.0 || !std::isfinite(d))
        return *this;
    const double(&e)[3][3] = entry;
    // Uses the adjugate divided by d. The reference e looks into entry itself, so the results wait
    // in r until the last one has been computed.
    double r[3][3];
    r[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) / d;
    r[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
    r[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
    r[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
    r[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
    r[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
    r[2][0] = (e[1][0] * e[2][1] - e[1][1] * e[2][0]) / d;
    r[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
    r[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
    std::memcpy(entry, r, sizeof r);
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::inverse() const
{
    return AcGeMatrix2d(*this).invert();
}

AcGeMatrix2d& AcGeMatrix2d::transposeIt()
{
    // Starting j at i + 1 swaps each pair once; a full loop would swap every pair back.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            std::swap(entry[i][j], entry[j][i]);
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::transpose() const
{
    return AcGeMatrix2d(*this).transposeIt();
}

// Replaces only the translation column and keeps the linear part, whereas setToTranslation resets
// the whole matrix first.
AcGeMatrix2d& AcGeMatrix2d::setTranslation(const AcGeVector2d& v)
{
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

bool AcGeMatrix2d::isUniScaledOrtho(const AcGeTol& tol) const
{
    const AcGeVector2d x(entry[0][0], entry[1][0]), y(entry[0][1], entry[1][1]);
    const double lx = x.length(), ly = y.length();
    // Collapsed axes are turned down first, since two zero columns have equal lengths and would
    // pass the length comparison below.
    if (lx <= tol.equalVector() || ly <= tol.equalVector())
        return false;
    // The length difference is judged relative to the longer axis, so large scales are not
    // rejected for rounding. The determinant's sign is not looked at, so mirrored matrices pass
    // too.
    return std::fabs(lx - ly) <= tol.equalVector() * std::max(lx, ly) &&
           x.isPerpendicularTo(y, tol);
}

double AcGeMatrix2d::scale() const
{
    return std::max(AcGeVector2d(entry[0][0], entry[1][0]).length(),
                    AcGeVector2d(entry[0][1], entry[1][1]).length());
}

// Compares entry by entry with an absolute tolerance, so translations far from the origin get no
// more slack than the axis entries.
bool AcGeMatrix2d::isEqualTo(const AcGeMatrix2d& m, const AcGeTol& tol) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalVector())
                return false;
    return true;
}

AcGePoint2d& AcGePoint2d::transformBy(const AcGeMatrix2d& m)
{
    // The new x is held back because the next line still needs the old one. The bottom row is not
    // read, so it is taken to be 0 0 1.
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2];
    y = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2];
    x = nx;
    return *this;
}

// Leaves out the translation column, because a displacement does not change when the whole plane
// is shifted.
AcGeVector2d& AcGeVector2d::transformBy(const AcGeMatrix2d& m)
{
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y;
    y = m.entry[1][0] * x + m.entry[1][1] * y;
    x = nx;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// AcGeScale3d

bool AcGeScale3d::isProportional(const AcGeTol& tol) const
{
    const double m = std::max({std::fabs(sx), std::fabs(sy), std::fabs(sz)});
    // The tolerance grows with the largest factor but never drops below the absolute one. With a
    // vector tolerance of 1e-9, factors near 1000 may differ by about 1e-6, and factors near 0.01
    // by 1e-9.
    const double t = tol.equalVector() * std::max(m, 1.0);
    // Signs count here: (1, 1, -1) is not proportional, as 1 and -1 differ by 2.
    return std::fabs(sx - sy) <= t && std::fabs(sy - sz) <= t && std::fabs(sx - sz) <= t;
}

bool AcGeScale3d::isEqualTo(const AcGeScale3d& s, const AcGeTol& tol) const
{
    return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector() &&
           std::fabs(sz - s.sz) <= tol.equalVector();
}

// ---------------------------------------------------------------------------------------------
// AcGeMatrix3d

AcGeMatrix3d::AcGeMatrix3d()
{
    setToIdentity();
}

AcGeMatrix3d& AcGeMatrix3d::setToIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v)
{
    setToIdentity();
    return setTranslation(v);
}

// Touches only the translation column, so a linear part set earlier survives.
AcGeMatrix3d& AcGeMatrix3d::setTranslation(const AcGeVector3d& v)
{
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

namespace {
// Fills the linear part and makes the centre a fixed point.
void setLinearAbout(AcGeMatrix3d& m, const double lin[3][3], const AcGePoint3d& center)
{
    // Restores the bottom row to 0 0 0 1, as the loop below writes only the first three rows.
    m.setToIdentity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.entry[i][j] = lin[i][j];
        // Subtracting the transformed centre makes it a fixed point: doubling about x = 3 gives a
        // translation of 3 - 6 = -3, and 3 maps to 6 - 3 = 3.
        m.entry[i][3] =
            center[i] - (lin[i][0] * center.x + lin[i][1] * center.y + lin[i][2] * center.z);
    }
}
}  // namespace

// Rodrigues' rotation formula written out as a matrix; positive angles follow the right-hand rule
// about the axis. For a quarter turn about z the first column becomes (0, 1, 0), so the x axis
// turns onto the y axis.
AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis,
                                          const AcGePoint3d& center)
{
    // The formula needs a unit axis, otherwise the matrix would no longer keep lengths.
    const AcGeVector3d k = axis.normal();
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double lin[3][3] = {
        {t * k.x * k.x + c, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
        {t * k.x * k.y + s * k.z, t * k.y * k.y + c, t * k.y * k.z - s * k.x},
        {t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, t * k.z * k.z + c},
    };
    setLinearAbout(*this, lin, center);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double scale, const AcGePoint3d& center)
{
    return setToScaling(AcGeScale3d(scale), center);
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(const AcGeScale3d& s, const AcGePoint3d& center)
{
    const double lin[3][3] = {{s.sx, 0, 0}, {0, s.sy, 0}, {0, 0, s.sz}};
    setLinearAbout(*this, lin, center);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePlane& plane)
{
    // I - 2 n n^T flips the component along a unit normal and keeps the rest. For n = (0, 0, 1) it
    // is diag(1, 1, -1), which reverses orientation.
    const AcGeVector3d n = plane.normal().normal();
    double lin[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            lin[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
    setLinearAbout(*this, lin, plane.pointOnPlane());
    return *this;
}

// Unlike in the plane, negating three axes reverses orientation, so the determinant is -1.
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& pnt)
{
    return setToScaling(-1.0, pnt);
}

// Reflection in a line of space is a half turn about it: the component along d stays and the two
// across it flip. For d = (0, 0, 1) the linear part is diag(-1, -1, 1), which keeps orientation.
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGeLine3d& line)
{
    const AcGeVector3d d = line.direction().normal();
    double lin[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            lin[i][j] = 2.0 * d[i] * d[j] - (i == j ? 1.0 : 0.0);
    setLinearAbout(*this, lin, line.pointOnLine());
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToProjection(const AcGePlane& plane, const AcGeVector3d& projectDir)
{
    const AcGeVector3d n = plane.normal().normal();
    AcGeVector3d d = projectDir;
    // A direction that is zero or almost parallel to the plane never meets it properly, so the
    // normal takes over and dn stays clear of zero. Scaling the bound by the length of d makes the
    // test depend on the angle only.
    if (d.isZeroLength() ||
        std::fabs(d.dotProduct(n)) <= AcGeContext::gTol.equalVector() * d.length())
        d = n;
    // p' = p - d * ((p - o).n / d.n)
    const double dn = d.dotProduct(n);
    double lin[3][3];
    // The length of d cancels in d[i] / dn, so it needs no normalising. With n = (0, 0, 1), d =
    // (1, 0, 1) and the plane z = 0, the point (5, 0, 2) goes to (3, 0, 0). The result flattens
    // space and has no inverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            lin[i][j] = (i == j ? 1.0 : 0.0) - d[i] * n[j] / dn;
    setLinearAbout(*this, lin, plane.pointOnPlane());
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                           const AcGeVector3d& yAxis, const AcGeVector3d& zAxis)
{
    setToIdentity();
    for (int i = 0; i < 3; ++i) {
        entry[i][0] = xAxis[i];
        entry[i][1] = yAxis[i];
        entry[i][2] = zAxis[i];
        entry[i][3] = origin[i];
    }
    return *this;
}

void AcGeMatrix3d::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                                  AcGeVector3d& zAxis) const
{
    for (int i = 0; i < 3; ++i) {
        xAxis[i] = entry[i][0];
        yAxis[i] = entry[i][1];
        zAxis[i] = entry[i][2];
        origin[i] = entry[i][3];
    }
}

AcGeMatrix3d&
AcGeMatrix3d::setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                 const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                 const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                 const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis)
{
    AcGeMatrix3d from, to;
    // With the same unit axes on both sides, a source origin of (1, 0, 0) and a target origin of
    // (5, 0, 0), the inverse shifts x by -1 and the product shifts it by 4.
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    return setToProduct(to, from.inverse());
}

AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGeVector3d& normal)
{
    return setToWorldToPlane(AcGePlane(AcGePoint3d::kOrigin, normal));
}

// Inverts the plane-to-world matrix, so the point o + a * u + b * v of the plane comes back as (a,
// b, 0).
AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGePlane& plane)
{
    return setToPlaneToWorld(plane).invert();
}

AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGeVector3d& normal)
{
    return setToPlaneToWorld(AcGePlane(AcGePoint3d::kOrigin, normal));
}

AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGePlane& plane)
{
    AcGePoint3d o;
    AcGeVector3d u, v;
    // The plane supplies its origin and two in-plane axes, and its normal becomes the local z
    // axis, so (a, b, 0) maps to o + a * u + b * v.
    plane.getCoordSystem(o, u, v);
    return setCoordSystem(o, u, v, plane.normal());
}

AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v)
{
    return AcGeMatrix3d().setToTranslation(v);
}
AcGeMatrix3d AcGeMatrix3d::rotation(double a, const AcGeVector3d& axis, const AcGePoint3d& c)
{
    return AcGeMatrix3d().setToRotation(a, axis, c);
}
AcGeMatrix3d AcGeMatrix3d::scaling(double s, const AcGePoint3d& c)
{
    return AcGeMatrix3d().setToScaling(s, c);
}
AcGeMatrix3d AcGeMatrix3d::scaling(const AcGeScale3d& s, const AcGePoint3d& c)
{
    return AcGeMatrix3d().setToScaling(s, c);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePlane& p)
{
    return AcGeMatrix3d().setToMirroring(p);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& p)
{
    return AcGeMatrix3d().setToMirroring(p);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGeLine3d& l)
{
    return AcGeMatrix3d().setToMirroring(l);
}
AcGeMatrix3d AcGeMatrix3d::projection(const AcGePlane& p, const AcGeVector3d& d)
{
    return AcGeMatrix3d().setToProjection(p, d);
}
AcGeMatrix3d AcGeMatrix3d::alignCoordSys(const AcGePoint3d& fo, const AcGeVector3d& fx,
                                         const AcGeVector3d& fy, const AcGeVector3d& fz,
                                         const AcGePoint3d& to, const AcGeVector3d& tx,
                                         const AcGeVector3d& ty, const AcGeVector3d& tz)
{
    return AcGeMatrix3d().setToAlignCoordSys(fo, fx, fy, fz, to, tx, ty, tz);
}
AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGeVector3d& n)
{
    return AcGeMatrix3d().setToWorldToPlane(n);
}
AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGePlane& p)
{
    return AcGeMatrix3d().setToWorldToPlane(p);
}
AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGeVector3d& n)
{
    return AcGeMatrix3d().setToPlaneToWorld(n);
}
AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGePlane& p)
{
    return AcGeMatrix3d().setToPlaneToWorld(p);
}

AcGeMatrix3d& AcGeMatrix3d::setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b)
{
    // Collected locally so that either factor may be this matrix, as operator*= and the two MultBy
    // methods would otherwise have to guard against.
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a.entry[i][0] * b.entry[0][j] + a.entry[i][1] * b.entry[1][j] +
                      a.entry[i][2] * b.entry[2][j] + a.entry[i][3] * b.entry[3][j];
    std::memcpy(entry, r, sizeof r);
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const
{
    return AcGeMatrix3d().setToProduct(*this, m);
}
AcGeMatrix3d& AcGeMatrix3d::operator*=(const AcGeMatrix3d& m)
{
    return setToProduct(AcGeMatrix3d(*this), m);
}
AcGeMatrix3d& AcGeMatrix3d::preMultBy(const AcGeMatrix3d& left)
{
    return setToProduct(left, AcGeMatrix3d(*this));
}
AcGeMatrix3d& AcGeMatrix3d::postMultBy(const AcGeMatrix3d& right)
{
    return setToProduct(AcGeMatrix3d(*this), right);
}

double AcGeMatrix3d::det() const
{
    // Laplace expansion over 2x2 minors of the first two rows.
    const double(&m)[4][4] = entry;
    const double s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const double s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const double s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const double s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const double s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const double s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    // Each c is a minor of the last two rows over the columns its s partner leaves out. With a
    // bottom row of 0 0 0 1, c3, c1 and c0 vanish and the sum is the determinant of the 3x3 linear
    // part.
    const double c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const double c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const double c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const double c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const double c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const double c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

// Dividing out the cube of the largest linear entry makes the test independent of uniform scale: a
// scaling by 0.001 has determinant 1e-9 and norm cubed 1e-9, a ratio of 1.
bool AcGeMatrix3d::isSingular(const AcGeTol& tol) const
{
    double norm = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            norm = std::max(norm, std::fabs(entry[i][j]));
    return norm == 0.0 || std::fabs(det()) <= tol.equalVector() * norm * norm * norm;
}

bool AcGeMatrix3d::inverse(AcGeMatrix3d& inv, double tol) const
{
    // Gauss-Jordan with partial pivoting: exact enough for the well-conditioned matrices of
    // drawings, and it reports a singular matrix instead of dividing by a tiny pivot.
    double a[4][8];
    // The left half holds the matrix and the right half the identity. The row operations that turn
    // the left half into the identity turn the right half into the inverse.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = entry[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int piv = col;
        // Taking the largest remaining entry of the column limits rounding growth and also copes
        // with a zero on the diagonal.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col]))
                piv = r;
        // tol is an absolute bound on the pivot, so a fitting value depends on the size of the
        // entries.
        if (std::fabs(a[piv][col]) <= tol)
            return false;
        if (piv != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[piv][j], a[col][j]);
        // Copied first, because the loop overwrites a[col][col] itself while the rest of the row
        // still needs the divisor.
        const double p = a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            // Kept in a local for the same reason: the subtraction clears a[r][col] partway
            // through the row.
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    // The output is written only after full success, so inv keeps its old contents when false is
    // returned and may even be this matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inv.entry[i][j] = a[i][j + 4];
    return true;
}

AcGeMatrix3d& AcGeMatrix3d::invert()
{
    AcGeMatrix3d inv;
    // With a tolerance of 0.0 only an exactly zero pivot counts as singular, so a nearly singular
    // matrix is still inverted. Code that must know about failure can call the two-argument
    // inverse.
    if (inverse(inv, 0.0))
        *this = inv;
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::inverse() const
{
    return AcGeMatrix3d(*this).invert();
}

// Moves the translation into the bottom row, where the point transform reads it as part of w. For
// a pure rotation about the origin the transpose equals the inverse.
AcGeMatrix3d& AcGeMatrix3d::transposeIt()
{
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap(entry[i][j], entry[j][i]);
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::transpose() const
{
    return AcGeMatrix3d(*this).transposeIt();
}

// Column lengths carry no sign, so a mirror cannot be seen here: a scaling by (2, -3, 1) reports
// (2, 3, 1).
AcGeScale3d AcGeMatrix3d::scaleFactors() const
{
    return {AcGeVector3d(entry[0][0], entry[1][0], entry[2][0]).length(),
            AcGeVector3d(entry[0][1], entry[1][1], entry[2][1]).length(),
            AcGeVector3d(entry[0][2], entry[1][2], entry[2][2]).length()};
}

// Tests only that the three columns are mutually perpendicular; their lengths may differ, and
// mirrored systems are accepted.
bool AcGeMatrix3d::isScaledOrtho(const AcGeTol& tol) const
{
    const AcGeVector3d x(entry[0][0], entry[1][0], entry[2][0]);
    const AcGeVector3d y(entry[0][1], entry[1][1], entry[2][1]);
    const AcGeVector3d z(entry[0][2], entry[1][2], entry[2][2]);
    return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) &&
           x.isPerpendicularTo(z, tol);
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const
{
    return isScaledOrtho(tol) && scaleFactors().isProportional(tol);
}

double AcGeMatrix3d::scale() const
{
    // Takes the longest column, so a scaling by (2, -3, 1) gives 3.
    const AcGeScale3d s = scaleFactors();
    return std::max({s.sx, s.sy, s.sz});
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalVector())
                return false;
    return true;
}

// Drops the z row and z column and moves the translation from column 3 to column 2. The input's z
// is thereby ignored, so x and y agree with the 3D result for points at z = 0.
AcGeMatrix2d AcGeMatrix3d::convertToLocal2d() const
{
    AcGeMatrix2d m;
    m.entry[0][0] = entry[0][0];
    m.entry[0][1] = entry[0][1];
    m.entry[0][2] = entry[0][3];
    m.entry[1][0] = entry[1][0];
    m.entry[1][1] = entry[1][1];
    m.entry[1][2] = entry[1][3];
    return m;
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m)
{
    // Works from a copy of the coordinates, so each row sees the original point.
    const double p[3] = {x, y, z};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m.entry[i][0] * p[0] + m.entry[i][1] * p[1] + m.entry[i][2] * p[2] + m.entry[i][3];
    const double w =
        m.entry[3][0] * p[0] + m.entry[3][1] * p[1] + m.entry[3][2] * p[2] + m.entry[3][3];
    // An affine matrix gives w = 1 and skips the division. Other bottom rows get the perspective
    // divide, except at w = 0, where the undivided values are kept.
    if (w != 1.0 && w != 0.0)
        for (double& c : r)
            c /= w;
    set(r[0], r[1], r[2]);
    return *this;
}

// Uses neither the translation nor the bottom row, and does not renormalise, so the length changes
// with the matrix's scale.
AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m)
{
    const double v[3] = {x, y, z};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m.entry[i][0] * v[0] + m.entry[i][1] * v[1] + m.entry[i][2] * v[2];
    set(r[0], r[1], r[2]);
    return *this;
}
