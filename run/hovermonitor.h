// The hover monitor of the pick mode: for every input point over the drawing it finds the
// area under the cursor, keeps the info window beside the cursor and filled with that area's
// measures, and shows the area as a preview (a translucent yellow hatch and a red outline drawn
// as transient graphics). A pick takes the area under the picked point the same way.
#pragma once

#include "run/areaindex.h"
#include "run/divdata.h"

#include "editor/inputpoints.h"
#include "geometry/geplane.h"
#include "windows/wndtypes.h"

class AsdkInputPointMonitor : public AcEdInputPointMonitor {
public:
    AsdkInputPointMonitor(CDivData* run, AreaIndex* index, AreaRefs* refs, const AcGePlane& plane,
                          HWND resultsWindow, HWND infoWindow);

    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointMonitorResult& output) override;

    // The area under a world point (end of the found areas for none).
    ClosedLoopList::iterator AreaAtWorldPoint(const AcGePoint3d& point) const;

    CDivData* m_Run;
    AreaIndex* m_Index;
    AreaRefs* m_Refs;
    AcGePlane m_Plane;
    ClosedLoopList::iterator m_End;
    ClosedLoopList::iterator m_Hovered;
    ClosedLoopList::iterator m_Shown;
    double* m_PreviewWidth;
    double* m_AppliedWidth;
    HWND m_ResultsWindow;
    HWND m_InfoWindow;

private:
    void Follow(const AcEdInputPoint& input);
    void ShowValuesOf(ClosedLoopList::iterator area);
};

// Builds the preview of one area (a yellow hatch at 45 % and the outline twice: wide in red
// and as a hairline) and shows it; 100.
int ShowHoverPreview(AsdkInputPointMonitor& monitor, ClosedLoopList::iterator area);

// Erases every entity of the run's hover-preview list from the transient graphics, deletes it
// and empties the list.
void ClearHoverPreview(CDivData* run);

// Moves an entity built in the world XY plane onto the plane; anything that is not an entity
// is left alone.
void TransformEntityToPlane(AcRxObject* entity, const AcGePlane& plane);

// The width of the preview outlines in drawing units for the current view: 2.4 pixels.
double ComputePreviewWidth();

// Whether a width differs from the one last applied; a width never applied (NaN) differs from
// any.
bool IsPreviewWidthChanged(double width, double applied);
