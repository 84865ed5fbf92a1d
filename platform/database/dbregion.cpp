#include "database/dbregion.h"

#include "database/dbcurve.h"
#include "database/dbsat.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"
#include "windows/debugout.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbRegion, AcDbEntity, L"REGION");

namespace {

using CurvePtr = std::unique_ptr<AcDbCurve>;

// Polylines go in as their segments, so that a region's boundary is made of simple curves.
void addSimpleCurves(const AcDbCurve* curve, std::vector<CurvePtr>& out)
{
    const std::wstring name = curve->isA()->name();
    if (name == L"AcDbPolyline" || name == L"AcDb2dPolyline" || name == L"AcDb3dPolyline") {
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

AcDbRegion::~AcDbRegion() = default;

AcDbRegion::AcDbRegion(const AcDbRegion& other)
    : AcDbEntity(other), m_modelerGroups(other.m_modelerGroups), m_modelerProblem(other.m_modelerProblem)
{
    for (const auto& c : other.m_boundary)
        m_boundary.emplace_back(static_cast<AcDbCurve*>(c->clone()));
}

Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions)
{
    const AcGeTol& tol = AcGeContext::gTol;
    std::vector<CurvePtr> open;
    int made = 0;
    for (int i = 0; i < curveSegments.length(); ++i) {
        auto* curve = AcDbCurve::cast(static_cast<AcRxObject*>(curveSegments[i]));
        if (!curve)
            continue;
        AcGePoint3d s, e;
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
        AcGePoint3d start, tip;
        if (!ends(*open[first], start, tip))
            continue;
        std::vector<size_t> chain{first};
        used[first] = true;
        bool grew = true;
        while (!tip.isEqualTo(start, tol) && grew) {
            grew = false;
            for (size_t k = 0; k < open.size() && !grew; ++k) {
                AcGePoint3d s, e;
                if (used[k] || !ends(*open[k], s, e))
                    continue;
                if (s.isEqualTo(tip, tol) || e.isEqualTo(tip, tol)) {
                    tip = s.isEqualTo(tip, tol) ? e : s;
                    used[k] = true;
                    chain.push_back(k);
                    grew = true;
                }
            }
        }
        if (!tip.isEqualTo(start, tol) || chain.size() < 2) {
            for (size_t k : chain)
                used[k] = false;
            used[first] = true;  // an open chain bounds nothing; its first curve is not tried again
            continue;
        }
        auto* region = new AcDbRegion;
        region->setPropertiesFrom(open[first].get());
        for (size_t k : chain)
            region->m_boundary.push_back(std::move(open[k]));
        regions.append(region);
        ++made;
    }
    return made > 0 ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbRegion::transformBy(const AcGeMatrix3d& xform)
{
    DxfGroupList movedGroups;
    if (!m_modelerGroups.empty()) {
        std::vector<std::string> text = dbsat::textOfGroups(m_modelerGroups);
        if (!m_modelerProblem.empty() || text.empty())
            return Acad::eNotApplicable;
        std::wstring reason;
        if (!dbsat::transformText(text, xform, reason))
            return xform.isUniScaledOrtho() ? Acad::eNotApplicable : Acad::eCannotScaleNonUniformly;
        movedGroups = dbsat::groupsWithText(m_modelerGroups, text);
    }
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
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::explode(AcDbVoidPtrArray& entitySet) const
{
    for (const auto& c : m_boundary) {
        auto* piece = static_cast<AcDbEntity*>(c->clone());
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
    while (!filer.atEnd())
        m_modelerGroups.push_back(filer.next());
    const std::vector<std::string> text = dbsat::textOfGroups(m_modelerGroups);
    if (text.empty())
        m_modelerProblem = L"the record carries no modeller text";
    else
        dbsat::readPlanarBoundary(text, m_boundary, m_modelerProblem);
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
    filer.writeRaw(m_modelerGroups);
}
