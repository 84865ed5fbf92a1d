#include "run/divdata.h"

#include "run/layers.h"
#include "run/runflags.h"
#include "run/tempblock.h"
#include "shell/guard.h"
#include "shell/releasethread.h"

#include "database/dbentity.h"
#include "editor/selection.h"
#include "engine/elementlist.h"

#include <string>

CDivData* g_CurrentRun = nullptr;
AcGePlane g_WorkPlane;
std::deque<std::wstring> g_ExplodeClassNames;
const std::wstring g_TemporaryBlockName = L"Mrv_Tmp_Btr_1";

namespace {

const wchar_t* const kExplodeClassNames[] = {
    L"AeccDbLotLine", L"AeccDbFeatureLine", L"AeccDbAlignment",  L"AeccDbSurfaceTin",
    L"AcmPartList",   L"AmgStdPart",        L"AcDbZombieEntity",
};

void TakePickfirstSelection(ads_name pickfirstSet)
{
    if (acedSSGet(L"_I", nullptr, nullptr, nullptr, pickfirstSet) != RTNORM)
        ads_name_clear(pickfirstSet);
}

}  // namespace

// Every step of building and tearing down the run context is guarded on its own: the drawing
// must be cleaned up whatever happened before, and nothing may leave the constructor or the
// destructor.
CDivData::CDivData()
{
    ads_name_clear(m_WorkingSet);
    ads_name_clear(m_PickfirstSet);
    // What a cancelled run before left to the release thread is freed before this run begins.
    JoinReleaseThread();
    GuardTop(L"Run context: creating the temporary block",
             [] { CreateTemporaryBlock(g_TemporaryBlockName); });
    g_CurrentRun = this;
    g_CancelFlag = false;
    GuardTop(L"Run context: taking the pickfirst selection",
             [this] { TakePickfirstSelection(m_PickfirstSet); });
    GuardTop(L"Run context: listing the classes to explode", [] {
        g_ExplodeClassNames.assign(std::begin(kExplodeClassNames), std::end(kExplodeClassNames));
    });
    GuardTop(L"Run context: unlocking the locked layers", [this] {
        RememberLockedLayers(m_LockedLayers);
        SetLayersLocked(m_LockedLayers, false);
    });
}

CDivData::~CDivData()
{
    // A worker still running would go on writing into the members freed below.
    GuardTop(L"Run context: stopping the worker threads", [this] { StopWorkerThreads(); });
    // The area objects refer to the elements, so both area lists go before the elements.
    GuardTop(L"Run context: freeing the areas", [this] {
        m_FoundAreas.clear();
        m_OuterLoops.clear();
    });
    GuardTop(L"Run context: erasing the temporary block", [] { EraseTemporaryBlock(true); });
    GuardTop(L"Run context: freeing the elements", [this] {
        FreeElementList(m_MainElements);
        FreeElementList(m_ClosedElements);
    });
    GuardTop(L"Run context: locking the layers again",
             [this] { SetLayersLocked(m_LockedLayers, true); });
    // Curves are left only when the run ended before the boundary pipeline freed them.
    GuardTop(L"Run context: freeing the curves", [this] { ClearCurves(); });
    GuardTop(L"Run context: freeing the selection sets", [this] { ReleaseSelectionSets(); });
    if (g_CurrentRun == this)
        g_CurrentRun = nullptr;
}

namespace {

void DeleteCurves(CollectedCurveMap& curves)
{
    for (const CollectedCurveMap::left_value_type& pair : curves.left)
        delete pair.second;
    curves.clear();
}

}  // namespace

int CDivData::ClearCurves()
{
    DeleteCurves(m_Curves);
    return RESULT_DONE;
}

void CDivData::ReleaseCurvesInBackground()
{
    // The collected curves belong to no database, so any thread may delete them.
    ReleaseContentsInBackground(m_Curves, DeleteCurves);
}

int CDivData::RunPickingSession()
{
    return RunPickMode();
}

void CDivData::ReleaseSelectionSets()
{
    if (!ads_name_nil(m_PickfirstSet) && !ads_name_equal(m_PickfirstSet, m_WorkingSet))
        acedSSFree(m_PickfirstSet);
    ads_name_clear(m_PickfirstSet);
    if (!ads_name_nil(m_WorkingSet))
        acedSSFree(m_WorkingSet);
    ads_name_clear(m_WorkingSet);
}

void CDivData::StopWorkerThreads()
{
    if (!m_CollectThread.joinable() && !m_BoundaryThread.joinable())
        return;
    g_CancelFlag = true;
    if (m_CollectThread.joinable())
        m_CollectThread.join();
    if (m_BoundaryThread.joinable())
        m_BoundaryThread.join();
}
