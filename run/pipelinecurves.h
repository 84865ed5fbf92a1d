// The curve steps of the boundary pipeline: the collected curves are cleaned, sorted into
// planes, projected onto the working plane and moved into its 2D coordinates, before the
// engine turns them into elements.
#pragma once

#include "run/curvegeometry.h"
#include "run/divdata.h"

#include "engine/element.h"
#include "geometry/geplane.h"

#include <map>

// Candidate planes by the number of curves each holds; equal counts keep their order of
// insertion, so the last entry is the fullest plane counted last.
typedef std::multimap<int, AcGePlane> PlaneTable;

// Curves shorter than this (drawing units) are dropped before the tolerances are derived, so
// that they cannot lower the automatic tolerance.
const double kShortestCurve = 1e-5;

// Deletes the curve of the pair and erases the pair; positions of other pairs stay valid.
void DeleteCurvePair(CDivData* run, CollectedCurveMap::left_iterator position);

// Deletes every pair whose curve has a non-finite defining number or does not lie in a plane.
// The number of pairs deleted.
int DropInvalidCurves(CDivData* run);
// Deletes every pair whose curve is shorter than `minimumLength`; the number deleted.
int DropShortCurves(CDivData* run, double minimumLength);

// Every curve of the run: arcs and circles at the front (in the reverse of the walk order),
// then the others in walk order.
void BuildCandidateList(CDivData* run, CurveList& candidates);

// One entry per candidate plane with the number of curves on it; a curve counted for one plane
// is not counted again. A cancel empties the table and is passed on; any other failure ends the
// count with the planes found so far.
void CountCandidatePlanes(const CurveList& candidates, PlaneTable& planes);

// The plane itself, or the plane through its own origin with the reversed normal when the
// normal points below the XY plane.
AcGePlane OrientedPlane(const AcGePlane& plane);

// Turns a line, arc, circle or ellipse whose normal points the other way to `normal`, keeping
// the points it covers; other curves stay as they are. Always 100.
int AlignCurveToNormal(CDivData* run, AcDbEntity* curve, const AcGeVector3d& normal);

// Projects every curve of the group orthogonally onto the plane and aligns the projection's
// normal with the plane's. A curve whose projection fails is reported to the debugger output,
// deleted and taken out of the group: it never reaches the engine unprojected. The number of
// curves left out.
int ProjectCurveGroup(CDivData* run, CurveList& group, const AcGePlane& plane);

// Moves every curve of the candidate list that does not lie on the working plane onto it, plane
// group by plane group, and appends them to the working-plane list; the candidate list ends
// empty. Polls the cancel flag once per group.
void ProjectOtherPlanes(CDivData* run, CurveList& candidates, CurveList& workingPlaneCurves,
                        const AcGePlane& workPlane);

// Replaces every spline of the engine curve list that crosses itself by its pieces, in its
// place in the list and in the run's collected curves (under the spline's source id). Needs
// the run's tolerances. The number of splines replaced.
int SplitSelfIntersectingSplines(CDivData* run, CollectedCurveList& engineCurves);
