// The run context of one command run: everything the selection, the collection, the worker
// threads, the boundary pipeline and the pick mode share. The command function creates it with
// new right after the application context and deletes it at the very end of the run.
#pragma once

#include "database/dbid.h"
#include "editor/adsdefs.h"
#include "engine/closedloop.h"
#include "engine/element.h"
#include "engine/elementsets.h"
#include "engine/tolerances.h"
#include "geometry/geplane.h"
#include "runtime/acarray.h"

#include <boost/bimap.hpp>
#include <boost/bimap/multiset_of.hpp>
#include <boost/bimap/set_of.hpp>
#include <boost/thread/thread.hpp>

#include <deque>
#include <list>
#include <string>

class AcDbEntity;

// The collected curves: (source object id, curve) pairs. The left index keeps the pairs of one
// source id in the order of insertion, ordered by id; the right index holds each curve once.
// The curves belong to no database and are owned by the run context. A large plan collects over
// a hundred thousand pairs that live through the whole run: from a pool of their own they take a
// few large pages instead of heap blocks scattered among the reader's leftovers.
struct CollectedCurveNodes;
typedef boost::bimap<boost::bimaps::multiset_of<AcDbObjectId>, boost::bimaps::set_of<AcDbEntity*>,
                     NodePoolAllocator<char, CollectedCurveNodes>>
    CollectedCurveMap;

typedef std::list<AcDbEntity*> RunEntityList;

class CDivData {
public:
    // Makes sure the temporary block exists, clears the cancel flag, takes the pickfirst
    // selection and unlocks the locked layers for the run. Never throws: a failing step
    // leaves its member empty.
    CDivData();
    // Erases the temporary block, locks the remembered layers again and frees the members.
    // Never throws, so that a run that ends by an exception still cleans up the drawing.
    ~CDivData();

    CDivData(const CDivData&) = delete;
    CDivData& operator=(const CDivData&) = delete;

    // The selection prompt with the settings and about keywords; 100 when at least one object
    // was chosen into m_WorkingSet, 700 otherwise.
    int SelectObjects();

    // Deletes every collected curve and empties m_Curves; 100.
    int ClearCurves();
    // The same on the release thread: m_Curves is empty at once, the curves are deleted behind
    // it. For a run that answers a cancel.
    void ReleaseCurvesInBackground();

    // The pick mode after a successful run; 100 when it ends.
    int RunPickMode();
    // The same pick mode under the name the command function uses.
    int RunPickingSession();

    ClosedLoopList m_FoundAreas;
    ClosedLoopList m_OuterLoops;
    RunEntityList m_PreviewEntities;
    boost::thread m_BoundaryThread;
    boost::thread m_CollectThread;
    CollectedCurveMap m_Curves;
    ads_name m_WorkingSet;
    ads_name m_PickfirstSet;
    double m_PreviewWidth = 0.0;
    double m_AppliedWidth = 0.0;
    AcArray<int> m_Viewports = AcArray<int>(0, 8);
    RunEntityList m_ShadedEntities;
    CurveLengthStatistics m_Statistics;
    // The element sets of the boundary pipeline; empty outside its per-set stages.
    ElementSetList m_ElementSets;
    AcDbObjectId m_OwnerBlockId;
    AcDbObjectId m_OutputLayerId;
    ElementList m_MainElements;
    ElementList m_ClosedElements;
    std::deque<AcDbObjectId> m_LockedLayers;

private:
    void ReleaseSelectionSets();
    void StopWorkerThreads();
};

// The run context of the command run under way; null outside a run.
extern CDivData* g_CurrentRun;

// The plane that holds the most curves of the run; the boundary pipeline sets it.
extern AcGePlane g_WorkPlane;

// The class names whose entities the collection explodes; filled by every run context.
extern std::deque<std::wstring> g_ExplodeClassNames;

// The name of the scratch block into which block references are cloned and exploded.
extern const std::wstring g_TemporaryBlockName;
