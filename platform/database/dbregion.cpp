/*
 * Builds regions from boundary curves and keeps them in step with the modeller text of a drawing.
 * A region has two sources: createFromCurves fills m_boundary with simple curves, while
 * dxfInClassFields stores the raw groups and derives the boundary and plane from their text.
 * planeOf prefers the stored plane and otherwise works one out from the boundary. Transforms must
 * change text, curves and plane alike, and output returns the raw groups, so a record that
 * couldn't be understood still survives a round trip.
 */
#include "database/dbregion.h"

#include "database/dbcurve.h"
#include "database/dbocs.h"
#include "database/dbsat.h"
#include "geometry/geplane.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "windows/debugout.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbRegion, AcDbEntity, L"REGION");

namespace {

using CurvePtr = std::unique_ptr<AcDbCurve>;

// Polylines go in as their segments, so that a region's boundary is made of simple curves.
void addSimpleCurves(const AcDbCurve* curve, std::vector<CurvePtr>& out)
{
    const std::wstring name = curve->isA()->name();
    if (name == L"AcDbPolyline" || name == L"AcDb2dPolyline" || name == L"AcDb3dPolyline") {
        // Exploding creates new objects that this function must place or free: curves go to out,
        // anything else is deleted. The curve passed in stays with its owner, here and in the
        // clone below.
        AcDbVoidPtrArray pieces;
        curve->explode(pieces);
        for (int i = 0; i < pieces.length(); ++i) {
            auto* obj = static_cast<AcRxObject*>(pieces[i]);
            if (auto* c = AcDbCurve::cast(obj))
                out.emplace_back(c);
            else
                delete obj;
        }
        return;
    }
    out.emplace_back(static_cast<AcDbCurve*>(curve->clone()));
}

bool ends(const AcDbCurve& c, AcGePoint3d& s, AcGePoint3d& e)
{
    return c.getStartPoint(s) == Acad::eOk && c.getEndPoint(e) == Acad::eOk;
}

}  // namespace

// Defined here because destroying the boundary's unique_ptrs needs the complete AcDbCurve type.
AcDbRegion::~AcDbRegion() = default;

AcDbRegion::AcDbRegion(const AcDbRegion& other)
    : AcDbEntity(other), m_modelerGroups(other.m_modelerGroups),
      m_modelerProblem(other.m_modelerProblem), m_hasPlane(other.m_hasPlane),
      m_planeOrigin(other.m_planeOrigin), m_planeNormal(other.m_planeNormal)
{
    // The boundary is held by unique_ptr and can't be copied memberwise, so each curve is cloned
    // and the two regions share nothing.
    for (const auto& c : other.m_boundary)
        m_boundary.emplace_back(static_cast<AcDbCurve*>(c->clone()));
}

Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curveSegments,
                                               AcDbVoidPtrArray& regions)
{
    const AcGeTol& tol = AcGeContext::gTol;
    std::vector<CurvePtr> open;
    int made = 0;
    for (int i = 0; i < curveSegments.length(); ++i) {
        auto* curve = AcDbCurve::cast(static_cast<AcRxObject*>(curveSegments[i]));
        if (!curve)
            continue;
        AcGePoint3d s, e;
        // A curve counts as a loop by its own report or because its ends meet within tolerance.
        // Such a curve becomes a region alone; the rest wait in open to be chained.
        const bool closedLoop = curve->isClosed() || (ends(*curve, s, e) && s.isEqualTo(e, tol));
        if (!closedLoop) {
            addSimpleCurves(curve, open);
            continue;
        }
        auto* region = new AcDbRegion;
        addSimpleCurves(curve, region->m_boundary);
        region->setPropertiesFrom(curve);
        regions.append(region);
        ++made;
    }
    // Chains of open curves: each grows from its first curve until it comes back to its start.
    std::vector<bool> used(open.size(), false);
    for (size_t first = 0; first < open.size(); ++first) {
        if (used[first])
            continue;
        // The chain leaves the first curve at its end point, and start stays fixed as the goal.
        AcGePoint3d start, tip;
        if (!ends(*open[first], start, tip))
            continue;
        std::vector<size_t> chain{first};
        used[first] = true;
        bool grew = true;
        while (!tip.isEqualTo(start, tol) && grew) {
            grew = false;
            // Takes the first unused curve that touches the tip, then searches again from the new
            // tip. The pass ends without growth when nothing fits, which stops the outer loop.
            for (size_t k = 0; k < open.size() && !grew; ++k) {
                AcGePoint3d s, e;
                if (used[k] || !ends(*open[k], s, e))
                    continue;
                if (s.isEqualTo(tip, tol) || e.isEqualTo(tip, tol)) {
                    // Curves may point either way: one that touches with its end is walked
                    // backwards, so its start becomes the new tip.
                    tip = s.isEqualTo(tip, tol) ? e : s;
                    used[k] = true;
                    chain.push_back(k);
                    grew = true;
                }
            }
        }
        // A single curve whose ends already meet never enters the loop above and is turned down
        // here by the size test. The other curves of a failed chain are released for later
        // attempts.
        if (!tip.isEqualTo(start, tol) || chain.size() < 2) {
            for (size_t k : chain)
                used[k] = false;
            used[first] = true;  // an open chain bounds nothing; its first curve is not tried again
            continue;
        }
        auto* region = new AcDbRegion;
        region->setPropertiesFrom(open[first].get());
        // Moving leaves null pointers in open, but these entries stay marked as used, and used is
        // tested before the pointer is read.
        for (size_t k : chain)
            region->m_boundary.push_back(std::move(open[k]));
        regions.append(region);
        ++made;
    }
    // One region is enough for success; curves that found no loop are left out without an error.
    return made > 0 ? Acad::eOk : Acad::eInvalidInput;
}

bool AcDbRegion::planeOf(AcGePoint3d& origin, AcGeVector3d& normal) const
{
    if (m_hasPlane) {
        origin = m_planeOrigin;
        normal = m_planeNormal;
        return true;
    }
    // Three points of the boundary that are not on one line.
    std::vector<AcGePoint3d> points;
    for (const auto& c : m_boundary) {
        AcGePoint3d s, e;
        if (ends(*c, s, e)) {
            points.push_back(s);
            points.push_back(e);
        }
        // A curve that knows its plane settles the matter at once; the collected points serve only
        // when none does.
        AcGePlane plane;
        AcDb::Planarity planarity = AcDb::kNonPlanar;
        if (c->getPlane(plane, planarity) == Acad::eOk && planarity == AcDb::kPlanar) {
            origin = plane.pointOnPlane();
            normal = plane.normal();
            return true;
        }
    }
    for (size_t i = 2; i < points.size(); ++i) {
        const AcGeVector3d n = (points[1] - points[0]).crossProduct(points[i] - points[0]);
        // The cross product divided by the base length is the distance of the third point from the
        // line through the first two. For (0,0), (4,0) and (4,3) that is 12 / 4 = 3, which must
        // exceed the point tolerance.
        if (!n.isZeroLength() &&
            n.length() > AcGeContext::gTol.equalPoint() * (points[1] - points[0]).length()) {
            origin = points[0];
            normal = n.normal();
            return true;
        }
    }
    return false;
}

Acad::ErrorStatus AcDbRegion::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    AcGePoint3d origin;
    AcGeVector3d normal;
    if (!planeOf(origin, normal)) {
        planarity = AcDb::kNonPlanar;
        return Acad::eNotApplicable;
    }
    plane.set(origin, normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

namespace {

// The rigid move with a uniform scale that acts on the plane as the transform does; false when
// the transform scales unevenly or shears within the plane itself.
bool similarityOnPlane(const AcGeMatrix3d& xform, const AcGePoint3d& origin,
                       const AcGeVector3d& normal, AcGeMatrix3d& similarity)
{
    AcGeVector3d u, v;
    dbocs::axes(normal, u, v);
    AcGeVector3d a = u, b = v;
    a.transformBy(xform);
    b.transformBy(xform);
    const double la = a.length(), lb = b.length();
    const double tol = 1e-9 * std::max(la, lb);
    // The images of the two unit axes must be equally long and at right angles, within a relative
    // tolerance. The test for zero length also protects the division below.
    if (la <= 0.0 || std::fabs(la - lb) > tol ||
        std::fabs(a.dotProduct(b)) > tol * std::max(la, lb))
        return false;
    // Dividing by one length leaves a normal as long as the images of the axes, which makes the
    // scale uniform. Scaling by (2, 2, 5) in the XY plane gives a = (2,0,0), b = (0,2,0) and n =
    // (0,0,2), a plain scale of 2.
    const AcGeVector3d n = a.crossProduct(b) / la;
    AcGePoint3d image = origin;
    image.transformBy(xform);
    AcGeMatrix3d fromPlane, toImage;
    fromPlane.setCoordSystem(origin, u, v, normal.normal());
    toImage.setCoordSystem(image, a, b, n);
    // Reads a point in the frame of the original plane, then rebuilds it with the same coordinates
    // in the image frame.
    similarity = toImage * fromPlane.inverse();
    return true;
}

}  // namespace

Acad::ErrorStatus AcDbRegion::transformBy(const AcGeMatrix3d& requested)
{
    AcGeMatrix3d xform = requested;
    AcGePoint3d planeOrigin;
    AcGeVector3d planeNormal;
    const bool planar = planeOf(planeOrigin, planeNormal);
    // An uneven transform is replaced by a similarity with the same effect on the plane, so
    // stretching only along the normal is accepted. Everything below uses xform, not requested.
    if (!xform.isUniScaledOrtho() && planar &&
        !similarityOnPlane(requested, planeOrigin, planeNormal, xform))
        return Acad::eCannotScaleNonUniformly;
    DxfGroupList movedGroups;
    if (!m_modelerGroups.empty()) {
        std::vector<std::string> text = dbsat::textOfGroups(m_modelerGroups);
        // Modeller data that couldn't be read can't be moved either, and moving only the curves
        // would let the two drift apart.
        if (!m_modelerProblem.empty() || text.empty())
            return Acad::eNotApplicable;
        std::wstring reason;
        if (!dbsat::transformText(text, xform, reason))
            return xform.isUniScaledOrtho() ? Acad::eNotApplicable : Acad::eCannotScaleNonUniformly;
        movedGroups = dbsat::groupsWithText(m_modelerGroups, text);
    }
    // Text and curves are transformed as copies first. Any failure returns before
    // assertWriteEnabled, with the region unchanged.
    std::vector<CurvePtr> moved;
    for (const auto& c : m_boundary) {
        moved.emplace_back(static_cast<AcDbCurve*>(c->clone()));
        if (Acad::ErrorStatus es = moved.back()->transformBy(xform); es != Acad::eOk)
            return es;
    }
    assertWriteEnabled();
    m_boundary = std::move(moved);
    if (!movedGroups.empty())
        m_modelerGroups = std::move(movedGroups);
    if (m_hasPlane) {
        m_planeOrigin.transformBy(xform);
        m_planeNormal.transformBy(xform);
        // The scale of the transform stretches the normal too, so it is brought back to unit
        // length.
        m_planeNormal.normalize();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::explode(AcDbVoidPtrArray& entitySet) const
{
    for (const auto& c : m_boundary) {
        auto* piece = static_cast<AcDbEntity*>(c->clone());
        // The pieces take the properties of the region, replacing those of the boundary curves.
        // The clones belong to the caller.
        piece->setPropertiesFrom(this);
        entitySet.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    for (const auto& c : m_boundary) {
        AcDbExtents e;
        // Curves without extents are skipped; the call fails only if none of them contributes.
        if (c->getGeomExtents(e) == Acad::eOk)
            extents.addExt(e);
    }
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::dxfInClassFields(DxfInFiler& filer)
{
    m_boundary.clear();
    m_modelerGroups.clear();
    m_modelerProblem.clear();
    // Every group is kept in order, because output returns them unchanged and transformBy rebuilds
    // its text from them.
    while (!filer.atEnd())
        m_modelerGroups.push_back(filer.next());
    const std::vector<std::string> text = dbsat::textOfGroups(m_modelerGroups);
    // Cleared first, so that a record without text can't keep the plane of an earlier read.
    m_hasPlane = false;
    if (text.empty())
        m_modelerProblem = L"the record carries no modeller text (newer drawings keep it in binary "
                           L"form elsewhere)";
    else
        m_hasPlane = dbsat::readPlanarBoundary(text, m_boundary, m_planeOrigin, m_planeNormal,
                                               m_modelerProblem);
    if (!m_modelerProblem.empty()) {
        // The record stays as it was read, so nothing is lost when the drawing is written.
        const std::wstring message =
            L"Region: " + m_modelerProblem + L"; it is kept as read and gives no curves.\n";
        OutputDebugStringW(message.c_str());
    }
    return Acad::eOk;
}

void AcDbRegion::dxfOutClassFields(DxfOutFiler& filer) const
{
    // A region made in code has no modeller data to write: it goes out as an empty region.
    if (m_modelerGroups.empty()) {
        filer.writeSubclass("AcDbModelerGeometry");
        filer.writeInt(70, 1);
        return;
    }
    // The stored groups already include whatever transformBy rewrote, so they go out as they are.
    filer.writeRaw(m_modelerGroups);
}
