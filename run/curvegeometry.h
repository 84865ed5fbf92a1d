// Planes of curves and of groups of curves, and the moves of curves between a plane and the
// world XY plane, for the curves of a run before they become engine elements.
#pragma once

#include "run/divdata.h"

#include "geometry/gematrix.h"
#include "geometry/geplane.h"

#include <list>

class AcDbEntity;
class AcRxObject;

// Positions in the run's collected curves; the curve of an entry is the right side of its pair.
// The lists hold every collected curve, and are copied and split plane by plane: their entries
// come from a pool of their own rather than from the heap one at a time.
struct CurveListEntries;
typedef std::list<CollectedCurveMap::left_iterator,
                  NodePoolAllocator<CollectedCurveMap::left_iterator, CurveListEntries>>
    CurveList;

// The plane that a group could not fix.
const int RESULT_NO_GROUP_PLANE = 1000;

// The plane of one curve; the XY plane for a curve that has none of its own. Always 100.
int PlaneOfCurve(const AcRxObject* curve, AcGePlane& plane);
// The plane the chords of the list's curves fix with its first curve: 100 when they fixed one,
// 1000 when only the first curve's own plane could be given.
int PlaneOfCurveGroup(const CurveList& curves, AcGePlane& plane);
int GetCurveEndPoints(const AcRxObject* curve, AcGePoint3d& start, AcGePoint3d& end);
int GetCurveMidPoint(const AcRxObject* curve, AcGePoint3d& point);
// Start, end and mid point lie on the plane within the program's tolerance.
bool IsCurveOnPlane(const AcRxObject* curve, const AcGePlane& plane);
bool IsCurveOnOwnPlane(const AcRxObject* curve);
// The curve's defining numbers are all finite (and there is at least one).
bool IsCurveDataFinite(const AcRxObject* curve);
// Moves the source entries on the plane to the emptied target, keeping their order; 700 for an
// empty source, else 100.
int MoveCurvesOnPlane(CurveList& source, CurveList& target, const AcGePlane& plane);
// Takes the next group of curves sharing one plane out of the list into group. The group is
// never empty when 100 is answered, so that a loop over the list always ends. 700 when the
// list has no planar curve left.
int TakeNextPlaneGroup(CDivData* run, CurveList& curves, CurveList& group, AcGePlane& plane);
// Turns a line, arc or circle whose normal points the other way to the given normal, keeping
// the points it covers. Always 100.
int AlignCurveNormal(CDivData* run, AcDbEntity* curve, const AcGeVector3d& normal);
// The transform that carries the plane's coordinate system onto the world XY plane.
AcGeMatrix3d PlaneToXYTransform(const AcGePlane& plane);
// The transform that carries the world XY plane onto the plane's coordinate system.
AcGeMatrix3d XYToPlaneTransform(const AcGePlane& plane);
// 700 when the entity refuses the transform, else 100.
int MoveEntityToXYPlane(AcRxObject* entity, const AcGePlane& plane);
int MoveCurvesToXYPlane(CDivData* run, const CurveList& curves, const AcGePlane& plane);
// Moves an entity drawn on the world XY plane onto the plane. Always 100.
int AlignEntityToPlane(AcRxObject* entity, const AcGePlane& plane);
// Moves an entity drawn on the world XY plane onto the run's working plane. Always 100.
int MovePlaneEntityToWorkPlane(AcRxObject* entity);
