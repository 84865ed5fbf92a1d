/*
 * Turns cursor movement into a preview and measures of the area under it. An input point passes
 * from monitorInputPoint to Follow, which looks up the area, compares it with the one shown last
 * and, on a change, hands over new values, clears the old preview and builds the next. The preview
 * entities stay in the run's m_PreviewEntities from ShowHoverPreview until ClearHoverPreview, so
 * the clear has to come before the next build. The outline width reaches this path through the
 * run's m_PreviewWidth.
 */
#include "run/hovermonitor.h"

#include "run/curvegeometry.h"
#include "run/pickmessages.h"
#include "shell/globals.h"
#include "shell/guard.h"
#include "shell/numberformat.h"

#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "editor/adsdefs.h"
#include "editor/sysvars.h"
#include "editor/transients.h"
#include "engine/tolerances.h"
#include "windows/wndapi.h"

#include <boost/tuple/tuple.hpp>

#include <cmath>

namespace {

const Adesk::UInt16 kPreviewHatchColor = 2;     // yellow
const Adesk::UInt16 kPreviewOutlineColor = 10;  // red
const Adesk::UInt16 kPreviewHairlineColor = 11;
const double kPreviewHatchAlpha = 0.45;
// The outline is 2.4 pixels wide on screen, whatever the zoom.
const double kPreviewPixels = 3.0 * 0.8;
const double kWidthChangeTolerance = 1e-6;

void ShowTransient(AcDbEntity* entity, const AcArray<int>& viewports)
{
    // Outlines stay visible over every fill, the hovered area's own included.
    const AcGiTransientDrawingMode mode = AcDbHatch::cast(entity) ? kAcGiMain : kAcGiDirectTopmost;
    acgiGetTransientManager()->addTransient(entity, mode, 0, viewports);
}

}  // namespace

// The end iterator stands for "no area", so hovered and shown start out equal and the first move
// over empty space changes nothing. The widths are held as pointers into the run, so a later
// change of m_PreviewWidth is seen by the next preview.
AsdkInputPointMonitor::AsdkInputPointMonitor(CDivData* run, AreaIndex* index, AreaRefs* refs,
                                             const AcGePlane& plane, HWND resultsWindow,
                                             HWND infoWindow)
    : m_Run(run), m_Index(index), m_Refs(refs), m_Plane(plane), m_End(run->m_FoundAreas.end()),
      m_Hovered(m_End), m_Shown(m_End), m_PreviewWidth(&run->m_PreviewWidth),
      m_AppliedWidth(&run->m_AppliedWidth), m_ResultsWindow(resultsWindow), m_InfoWindow(infoWindow)
{}

// The areas are searched in flat XY coordinates, so the world point is first carried from the work
// plane into XY; its remaining z is ignored.
ClosedLoopList::iterator AsdkInputPointMonitor::AreaAtWorldPoint(const AcGePoint3d& point) const
{
    AcGePoint3d onPlane = point;
    onPlane.transformBy(PlaneToXYTransform(m_Plane));
    return FindAreaAt(*m_Index, *m_Refs, LoopPoint(onPlane.x, onPlane.y), m_ElementalFuzz, m_End);
}

Acad::ErrorStatus AsdkInputPointMonitor::monitorInputPoint(const AcEdInputPoint& input,
                                                           AcEdInputPointMonitorResult&)
{
    // The host calls the monitor from its message loop: nothing may leave it.
    GuardTop(L"Hover monitor", [this, &input] { Follow(input); });
    return Acad::eOk;
}

void AsdkInputPointMonitor::Follow(const AcEdInputPoint& input)
{
    // Without a computed point there is no position to look up, so the preview and values stay as
    // they are.
    if (!input.pointComputed()) {
        if (input.history() & Acad::eCyclingPt) {
            const AcGePoint3d& p = input.osnappedPoint();
            acutPrintf(L"\nNo point computed, but new cycling osnap: %.2f, %.2f, %.2f\n", p.x, p.y,
                       p.z);
        }
        return;
    }
    // While the middle button pans, the preview and the values stay as they were.
    if (g_PanActive)
        return;
    // Posted before the area is compared, so that the window keeps following the cursor while it
    // moves within one area.
    PostPickMessage(m_InfoWindow, WM_INFO_FOLLOWCURSOR);

    m_Hovered = AreaAtWorldPoint(input.computedPoint());
    // Rebuilding only on a change spares the hatch and outline work for every move inside the same
    // area.
    if (m_Hovered == m_Shown)
        return;
    ShowValuesOf(m_Hovered);
    // ShowHoverPreview appends to the run's list and then shows the whole list, so entities left
    // in it would be added a second time.
    ClearHoverPreview(m_Run);
    if (m_Hovered != m_End)
        ShowHoverPreview(*this, m_Hovered);
    m_Shown = m_Hovered;
}

void AsdkInputPointMonitor::ShowValuesOf(ClosedLoopList::iterator area)
{
    // The values go to the window that shows them; without it there is nobody to tell.
    if (!m_InfoWindow)
        return;
    // OnRefresh in the info window accepts exactly this tuple type, area first and perimeter
    // second. The values are stored before the message is posted, so the handler finds them ready.
    if (area == m_End)
        g_InfoValues = boost::tuple<double, double>(0.0, 0.0);
    else
        g_InfoValues = boost::tuple<double, double>(area->GetArea() * GetUnitScale(2.0),
                                                    area->GetPerimeter() * GetUnitScale(1.0));
    PostPickMessage(m_InfoWindow, WM_INFO_REFRESH);
}

int ShowHoverPreview(AsdkInputPointMonitor& monitor, ClosedLoopList::iterator area)
{
    EntityList shapes;
    area->CreateEntities(OUTPUT_HATCH_AND_POLYLINES, shapes);
    // Kept apart from the shapes: appended to the list being walked, each hairline would itself be
    // visited and cloned again.
    EntityList hairlines;
    for (AcDbEntity* entity : shapes) {
        if (AcDbHatch* hatch = AcDbHatch::cast(entity)) {
            // The normal is set while the hatch still lies in XY; setting it after the transform
            // would undo the tilt onto the plane.
            hatch->setNormal(AcGeVector3d::kZAxis);
            hatch->setColorIndex(kPreviewHatchColor, true);
            hatch->setVisibility(AcDb::kVisible, true);
            AcCmTransparency transparency;
            transparency.setAlphaPercent(kPreviewHatchAlpha);
            hatch->setTransparency(transparency, true);
            TransformEntityToPlane(hatch, monitor.m_Plane);
        } else if (AcDbPolyline* outline = AcDbPolyline::cast(entity)) {
            outline->setNormal(AcGeVector3d::kZAxis);
            outline->setColorIndex(kPreviewOutlineColor, true);
            // The width used is recorded as the applied one, the value a later width can be
            // compared with through IsPreviewWidthChanged.
            outline->setConstantWidth(*monitor.m_PreviewWidth);
            *monitor.m_AppliedWidth = *monitor.m_PreviewWidth;
            outline->setVisibility(AcDb::kVisible, true);
            TransformEntityToPlane(outline, monitor.m_Plane);
            // The hairline keeps the outline exact where the wide one blurs a narrow area.
            AcDbPolyline* hairline = AcDbPolyline::cast(outline->clone());
            // The clone is taken after the transform and so already lies on the plane. A failed
            // clone costs only the hairline.
            if (hairline) {
                hairline->setConstantWidth(0.0);
                hairline->setColorIndex(kPreviewHairlineColor, true);
                hairlines.push_back(hairline);
            }
        }
    }
    RunEntityList& preview = monitor.m_Run->m_PreviewEntities;
    // Splicing moves the list nodes without copying entities. From here on the run's list owns
    // them, and ClearHoverPreview deletes them.
    preview.splice(preview.end(), shapes);
    preview.splice(preview.end(), hairlines);
    for (AcDbEntity* entity : preview)
        ShowTransient(entity, monitor.m_Run->m_Viewports);
    return RESULT_DONE;
}

void ClearHoverPreview(CDivData* run)
{
    if (!run)
        return;
    for (AcDbEntity* entity : run->m_PreviewEntities) {
        if (!entity)
            continue;
        // The transient manager works with the entity's pointer, so it must let go before the
        // delete. The viewport list has to match the one used when the entity was added.
        acgiGetTransientManager()->eraseTransient(entity, run->m_Viewports);
        delete entity;
    }
    // The pointers are dangling now; an emptied list makes a second call do nothing.
    run->m_PreviewEntities.clear();
}

void TransformEntityToPlane(AcRxObject* object, const AcGePlane& plane)
{
    if (AcDbEntity* entity = AcDbEntity::cast(object))
        entity->transformBy(XYToPlaneTransform(plane));
}

double ComputePreviewWidth()
{
    resbuf screen{};
    resbuf viewSize{};
    // An unreadable variable or a screen height of zero gives width 0.0 instead of a division by
    // zero.
    if (acedGetVar(L"SCREENSIZE", &screen) != RTNORM ||
        acedGetVar(L"VIEWSIZE", &viewSize) != RTNORM || screen.resval.rpoint[1] <= 0.0)
        return 0.0;
    // View height in drawing units over screen height in pixels gives units per pixel: 500 units
    // on 1000 pixels is 0.5, so the outline gets 1.2 units.
    return viewSize.resval.rreal / screen.resval.rpoint[1] * kPreviewPixels;
}

bool IsPreviewWidthChanged(double width, double applied)
{
    // NaN needs its own test, since a comparison with a NaN difference is false and would report
    // no change.
    return std::isnan(applied) || std::fabs(width - applied) > kWidthChangeTolerance;
}
