/*
 * Cleans, groups and flattens the curves collected in run->m_Curves, a two-way map between source
 * ids and entities. The map owns its entities, so each deletion here goes together with erasing or
 * replacing the pair. Candidate lists and plane groups hold iterators into the left view, not
 * entities, and an entry must leave its list when its pair is erased. The longer loops call
 * ThrowIfCancelled between curves, when map and lists agree again.
 */
#include "run/pipelinecurves.h"

#include "engine/debugoutput.h"
#include "engine/selfintersection.h"
#include "engine/tolerancederivation.h"
#include "shell/globals.h"
#include "shell/guard.h"

#include "database/dbarc.h"
#include "database/dbcurve.h"
#include "database/dbellipse.h"
#include "database/dbspline.h"

#include <iterator>
#include <memory>
#include <utility>

namespace {

const double kTwoPi = 6.28318530717958647692;

AcDbEntity* CurveOf(const CurveList::value_type& entry)
{
    return entry->second;
}

// Deletes every pair the predicate picks, walking in the order of the left index.
template <class Predicate>
int DeletePairsIf(CDivData* run, Predicate drop)
{
    int deleted = 0;
    for (auto it = run->m_Curves.left.begin(); it != run->m_Curves.left.end();) {
        // Taken before the predicate runs, because deleting the pair makes its own iterator
        // unusable but not the following one.
        auto next = std::next(it);
        if (drop(it->second)) {
            DeleteCurvePair(run, it);
            ++deleted;
        }
        it = next;
        ThrowIfCancelled();
    }
    return deleted;
}

// An ellipse whose normal is reversed runs its parameter the other way round: the points of
// [s, e] are those of [2pi - e, 2pi - s] about the reversed normal.
void AlignEllipseNormal(AcDbEllipse* ellipse, const AcGeVector3d& normal)
{
    if (ellipse->normal().isCodirectionalTo(normal, g_ProgramTolerance))
        return;
    // A closed ellipse keeps the full range. An open one is mirrored: 0 to pi/2 becomes 3pi/2 to
    // 2pi. The normal passed in is expected to be parallel or opposite to the present one.
    double start = 0.0, end = kTwoPi;
    if (!ellipse->isClosed()) {
        ellipse->getStartParam(start);
        ellipse->getEndParam(end);
        const double reversedStart = kTwoPi - end;
        end = kTwoPi - start;
        start = reversedStart;
    }
    ellipse->setByParams(ellipse->center(), normal.normal(), ellipse->majorAxis(),
                         ellipse->radiusRatio(), start, end);
}

// Takes every curve after the first that lies on the plane out of the list; the number of
// curves on the plane, the first one included.
int TakeCurvesOnPlane(CurveList& pending, const AcGePlane& plane)
{
    // The first curve is counted untested and stays for the caller to remove, so the list must not
    // be empty. With A, B, C, D pending and B and D on A's plane, the result is 3 and A and C
    // remain.
    int count = 1;
    for (auto it = std::next(pending.begin()); it != pending.end();) {
        if (IsCurveOnPlane(CurveOf(*it), plane)) {
            it = pending.erase(it);
            ++count;
        } else {
            ++it;
        }
    }
    return count;
}

}  // namespace

void DeleteCurvePair(CDivData* run, CollectedCurveMap::left_iterator position)
{
    // The entity is deleted first because the position cannot be read after the erase. Any list
    // entry holding this position is invalid from then on.
    delete position->second;
    run->m_Curves.left.erase(position);
}

int DropInvalidCurves(CDivData* run)
{
    return DeletePairsIf(run, [](const AcDbEntity* curve) {
        // Finiteness is tested first, so the plane test never computes with infinite or undefined
        // coordinates.
        return !IsCurveDataFinite(curve) || !IsCurveOnOwnPlane(curve);
    });
}

int DropShortCurves(CDivData* run, double minimumLength)
{
    return DeletePairsIf(run, [minimumLength](const AcDbEntity* curve) {
        // The comparison is strict: a curve exactly as long as the minimum stays.
        return GetCurveLength(static_cast<const AcRxObject*>(curve)) < minimumLength;
    });
}

void BuildCandidateList(CDivData* run, CurveList& candidates)
{
    candidates.clear();
    for (auto it = run->m_Curves.left.begin(); it != run->m_Curves.left.end(); ++it) {
        const AcRxClass* cls = it->second->isA();
        // An arc or circle fixes a plane by itself, which a straight line cannot, so these lead
        // the list. Pushing to the front reverses them: line, arc, spline, circle becomes circle,
        // arc, line, spline.
        if (cls == AcDbArc::desc() || cls == AcDbCircle::desc())
            candidates.push_front(it);
        else
            candidates.push_back(it);
    }
}

void CountCandidatePlanes(const CurveList& candidates, PlaneTable& planes)
{
    // A copy, because the counting uses the list up and the caller still needs its candidates.
    CurveList pending(candidates);
    GuardStep(
        L"Counting the planes of the curves",
        [&] {
            while (!pending.empty()) {
                AcGePlane plane;
                if (PlaneOfCurveGroup(pending, plane) == RESULT_DONE)
                    planes.emplace(TakeCurvesOnPlane(pending, plane), plane);
                // Removes the first curve in both cases, counted or without a plane, so each round
                // shortens the list and the loop ends.
                pending.pop_front();
                ThrowIfCancelled();
            }
        },
        [&] { planes.clear(); });
}

AcGePlane OrientedPlane(const AcGePlane& plane)
{
    // Flips only a normal that points down, such as (0,0,-1) to (0,0,1). A vertical plane, with z
    // equal to 0, is returned as it is.
    if (!(plane.normal().z < 0.0))
        return plane;
    AcGePoint3d origin;
    AcGeVector3d xAxis, yAxis;
    plane.getCoordSystem(origin, xAxis, yAxis);
    return AcGePlane(origin, -plane.normal());
}

int AlignCurveToNormal(CDivData* run, AcDbEntity* curve, const AcGeVector3d& normal)
{
    // Ellipses go their own way because turning the normal also reverses their parameter range.
    if (curve != nullptr && curve->isA() == AcDbEllipse::desc())
        AlignEllipseNormal(AcDbEllipse::cast(curve), normal);
    else
        AlignCurveNormal(run, curve, normal);
    return RESULT_DONE;
}

int ProjectCurveGroup(CDivData* run, CurveList& group, const AcGePlane& plane)
{
    int leftOut = 0;
    for (auto it = group.begin(); it != group.end();) {
        const AcDbCurve* curve = AcDbCurve::cast(CurveOf(*it));
        AcDbCurve* projected = nullptr;
        const Acad::ErrorStatus status = curve != nullptr
                                             ? curve->getOrthoProjectedCurve(plane, projected)
                                             : Acad::eNotApplicable;
        if (status != Acad::eOk || projected == nullptr) {
            WriteDebugOutput(L"\ngetOrthoProjectedCurve Error: (%d)", static_cast<int>(status));
            delete projected;
            // The pair is erased while the list entry still exists, since that entry is what
            // locates it.
            DeleteCurvePair(run, *it);
            it = group.erase(it);
            ++leftOut;
            continue;
        }
        AlignCurveToNormal(run, projected, plane.normal());
        delete (*it)->second;
        // Replacing the data keeps the map iterator valid, so the group's entry now leads to the
        // projected curve under the same source id.
        run->m_Curves.left.replace_data(*it, projected);
        ++it;
        ThrowIfCancelled();
    }
    return leftOut;
}

void ProjectOtherPlanes(CDivData* run, CurveList& candidates, CurveList& workingPlaneCurves,
                        const AcGePlane& workPlane)
{
    while (!candidates.empty()) {
        CurveList group;
        AcGePlane groupPlane;
        if (TakeNextPlaneGroup(run, candidates, group, groupPlane) != RESULT_DONE)
            break;
        groupPlane = OrientedPlane(groupPlane);
        for (const auto& entry : group)
            AlignCurveToNormal(run, entry->second, groupPlane.normal());
        ProjectCurveGroup(run, group, workPlane);
        // Moves the entries that survived the projection; the failed ones have already left both
        // group and map.
        workingPlaneCurves.splice(workingPlaneCurves.end(), group);
        ThrowIfCancelled();
    }
}

int SplitSelfIntersectingSplines(CDivData* run, CollectedCurveList& engineCurves)
{
    int replaced = 0;
    for (auto it = engineCurves.begin(); it != engineCurves.end();) {
        ThrowIfCancelled();
        if (*it == nullptr || !(*it)->isKindOf(AcDbSpline::desc())) {
            ++it;
            continue;
        }
        CollectedCurveList pieces;
        SplitSelfIntersectingSpline(*it, pieces, m_ElementalFuzz);
        const auto pair = run->m_Curves.right.find(AcDbEntity::cast(*it));
        // Without pieces, or for a spline the map does not know, the original stays and any pieces
        // are freed.
        if (pieces.empty() || pair == run->m_Curves.right.end()) {
            for (AcRxObject* piece : pieces)
                delete piece;
            ++it;
            continue;
        }
        // Copied before the erase, because every piece is entered under the id of the spline it
        // came from.
        const AcDbObjectId sourceId = pair->second;
        delete pair->first;
        run->m_Curves.right.erase(pair);
        it = engineCurves.erase(it);
        for (AcRxObject* piece : pieces) {
            AcDbEntity* entity = AcDbEntity::cast(piece);
            if (entity == nullptr ||
                !run->m_Curves.left.insert(CollectedCurveMap::left_value_type(sourceId, entity))
                     .second) {
                // A piece the map did not take has no owner and is freed here.
                delete piece;
                continue;
            }
            // Inserting before the current position puts the pieces where the spline was and does
            // not visit them again: A, S, B with S split into P and Q becomes A, P, Q, B, and the
            // loop goes on at B.
            engineCurves.insert(it, entity);
        }
        ++replaced;
    }
    return replaced;
}
