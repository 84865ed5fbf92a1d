// The view of the drawing window and the editor's coordinate systems.
//
// The drawing window (adsw_acadDocWnd) shows model space as the view system variables say:
// VIEWCTR, the centre (in the UCS), and VIEWSIZE, the height shown in drawing units, over the
// SCREENSIZE pixels of the window, looking along VIEWDIR at TARGET, turned by VIEWTWIST. The
// UCS is the world system here: the stand-in has no UCS command.
#pragma once

#include "editor/adsdefs.h"
#include "geometry/gebasics.h"
#include "windows/wintypes.h"

class AcDbDatabase;
class AcDbExtents;
class AcDbViewTableRecord;
class AcDbViewport;

// Systems of acedTrans, as result buffers: RTSHORT 0 world, 1 user, 2 display (of the current
// viewport); RT3DPOINT the object system of that extrusion direction. 3 (paper-space display)
// and entity names answer RTERROR. With disp non-zero the point is a displacement: it turns
// with the axes and does not move with the origins.
int acedTrans(const ads_point pt, const struct resbuf* from, const struct resbuf* to, int disp,
              ads_point result);

// Makes the record the current view: its centre (display coordinates), direction, target,
// twist, lens length and clipping; the height is shown whole, and the width only decides the
// zoom when it needs more room than the height. The viewport must be null (the current one).
Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* pVwRec, AcDbViewport* pVP);

// ---- for the host and the stand-in

// How often the view has changed: tests see a view re-applied.
unsigned PlvViewChangeCount();
// The extents of model space of the database; false when it has nothing with extents.
bool PlvModelSpaceExtents(AcDbDatabase* db, AcDbExtents& extents);
// Shows the box whole and centred (a zoom window); the view direction stays.
void PlvZoomWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2);
// Shows all of model space of the working database; false (view unchanged) when it is empty.
bool PlvZoomExtents();
// The drawing point under a screen point, on the XY plane of the UCS; false when the point is
// not over the drawing window.
bool PlvDrawingPointAt(POINT screen, AcGePoint3d& point);
// The screen pixel that shows a drawing point; false when it is outside the drawing window.
bool PlvScreenPointOf(const AcGePoint3d& point, POINT& screen);
