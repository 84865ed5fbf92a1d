/*
 * Keeps, per area id, the hatches that fill an area and the entities that mark it as selected, and
 * puts them on screen through the transient manager. Attach comes first, because Add moves the
 * entities onto the plane it stores. Add builds both sets but shows the fills alone; ShowHighlight
 * and HideHighlight later switch the second set on and off. The transient manager works with raw
 * pointers while the entries in m_Entries own the entities, so each path that frees entities hides
 * them first.
 */
#include "dialogs/areafills.h"

#include "dialogs/areaentities.h"
#include "dialogs/viewcapture.h"
#include "run/curvegeometry.h"

#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "editor/transients.h"

namespace {

const double kOpaque = 1.0;

AcCmTransparency Transparency(double alphaPercent)
{
    AcCmTransparency transparency;
    transparency.setAlphaPercent(alphaPercent);
    return transparency;
}

// Hatches are drawn with the drawing, everything else over it.
AcGiTransientDrawingMode DrawingModeOf(const AcDbEntity* entity)
{
    return AcDbHatch::cast(entity) ? kAcGiMain : kAcGiDirectTopmost;
}

}  // namespace

void CAreaFills::Attach(const AcGePlane& plane, const AcArray<int>* viewports)
{
    // The plane is copied, but the viewport array is kept as a pointer and has to outlive its use
    // here. Show and Hide both read it at the time of the call, so changing it while fills are
    // shown makes them name different viewports.
    m_Plane = plane;
    m_Viewports = viewports;
}

void CAreaFills::Add(const AcCmColor& color, const CMrvClosedLoop& area)
{
    // A new id gets an empty entry here, for which Forget has nothing to take down. References
    // into a std::map stay valid, so both lambdas below can fill the entry through this one.
    AreaFillEntry& entry = m_Entries[area.GetId()];
    Forget(entry);

    ForEachAreaEntity<AcDbHatch>(
        area, OUTPUT_HATCH, [&](AcDbHatch* hatch, std::unique_ptr<AcDbEntity> entity) {
            hatch->setNormal(AcGeVector3d::kZAxis);
            hatch->setColor(color, true);
            AlignEntityToPlane(hatch, m_Plane);
            hatch->setTransparency(Transparency(kFillAlpha), true);
            // The clone is taken once the hatch has its normal and its place on the plane, so the
            // copy needs just its own colour and transparency.
            std::unique_ptr<AcDbHatch> copy(AcDbHatch::cast(hatch->clone()));
            entry.m_Fills.push_back(std::move(entity));
            // The fill is already stored at this point; without a copy the area merely lacks this
            // part of its highlight.
            if (!copy)
                return;
            copy->setColorIndex(kHighlightColor, true);
            copy->setTransparency(Transparency(kOpaque), true);
            entry.m_Highlights.push_back(std::move(copy));
        });
    ForEachAreaEntity<AcDbPolyline>(area, OUTPUT_POLYLINES,
                                    [&](AcDbPolyline* outline, std::unique_ptr<AcDbEntity> entity) {
                                        outline->setNormal(AcGeVector3d::kZAxis);
                                        outline->setColorIndex(kOutlineColor, true);
                                        AlignEntityToPlane(outline, m_Plane);
                                        outline->setTransparency(Transparency(kOpaque), true);
                                        entry.m_Highlights.push_back(std::move(entity));
                                    });
    Show(entry.m_Fills);
}

bool CAreaFills::HideFill(int areaId)
{
    const auto entry = m_Entries.find(areaId);
    if (entry == m_Entries.end())
        return false;
    Hide(entry->second.m_Fills);
    return true;
}

bool CAreaFills::ShowHighlight(int areaId)
{
    const auto entry = m_Entries.find(areaId);
    if (entry == m_Entries.end())
        return false;
    // Without this test a second call would add the same entities to the transient manager again.
    if (!entry->second.m_HighlightShown)
        Show(entry->second.m_Highlights);
    entry->second.m_HighlightShown = true;
    return true;
}

bool CAreaFills::HideHighlight(int areaId)
{
    const auto entry = m_Entries.find(areaId);
    if (entry == m_Entries.end())
        return false;
    Hide(entry->second.m_Highlights);
    entry->second.m_HighlightShown = false;
    return true;
}

void CAreaFills::Clear(ViewRefreshCounter& refresh)
{
    for (auto& entry : m_Entries) {
        // Erasing the map entries alone would free entities that the transient manager still
        // draws.
        Forget(entry.second);
        refresh.Step();
    }
    m_Entries.clear();
}

const AreaFillEntry* CAreaFills::Find(int areaId) const
{
    const auto entry = m_Entries.find(areaId);
    return entry == m_Entries.end() ? nullptr : &entry->second;
}

void CAreaFills::Show(const std::deque<std::unique_ptr<AcDbEntity>>& entities)
{
    for (const auto& entity : entities)
        acgiGetTransientManager()->addTransient(entity.get(), DrawingModeOf(entity.get()), 0,
                                                Viewports());
}

void CAreaFills::Hide(const std::deque<std::unique_ptr<AcDbEntity>>& entities)
{
    for (const auto& entity : entities)
        acgiGetTransientManager()->eraseTransient(entity.get(), Viewports());
}

// Takes the entry's entities off the screen and frees them, leaving an empty entry.
void CAreaFills::Forget(AreaFillEntry& entry)
{
    // Both sets are erased from the screen whether or not they are shown now, and before clear()
    // destroys the entities.
    Hide(entry.m_Fills);
    Hide(entry.m_Highlights);
    entry.m_Fills.clear();
    entry.m_Highlights.clear();
    entry.m_HighlightShown = false;
}

const AcArray<int>& CAreaFills::Viewports() const
{
    // m_EveryViewport is never filled; it exists so that a reference to an empty array can be
    // returned when no viewports were attached.
    return m_Viewports ? *m_Viewports : m_EveryViewport;
}
