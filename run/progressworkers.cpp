/*
 * Holds the replaceable worker table and the two work slots, and runs the default worker bodies.
 * CollectSelectionThread turns the selection into curves and records the outcome in g_RunState;
 * FindBoundariesThread then runs the pipeline on the same run. One mutex guards the setters and
 * the slot reads.
 */
#include "run/progressworkers.h"

#include "run/runflags.h"

#include "database/dbentity.h"
#include "editor/selection.h"

#include <boost/thread/thread.hpp>

#include <mutex>

namespace {

// The boundary worker lets the dialog show its last status a moment before it closes.
const int kAfterBoundariesMs = 100;

// Function-local statics are built on first use, so a registration made during another source
// file's static initialisation already finds the lock and slots constructed.
std::mutex& SlotsLock()
{
    static std::mutex lock;
    return lock;
}

ProgressWorkers DefaultWorkers()
{
    ProgressWorkers workers;
    workers.collectSelection = CollectSelectionThread;
    workers.findBoundaries = FindBoundariesThread;
    return workers;
}

ProgressWorkers& Workers()
{
    static ProgressWorkers workers = DefaultWorkers();
    return workers;
}

CollectCurvesWork& CollectSlot()
{
    static CollectCurvesWork work;
    return work;
}

BoundaryPipelineWork& BoundarySlot()
{
    static BoundaryPipelineWork work;
    return work;
}

// The first selected entity decides the owner block; when it cannot be read, m_OwnerBlockId keeps
// its value.
void SetOwnerBlock(CDivData* run)
{
    ads_name first;
    AcDbObjectId id;
    if (acedSSName(run->m_WorkingSet, 0, first) != RTNORM ||
        acdbGetObjectId(id, first) != Acad::eOk)
        return;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk || object == nullptr)
        return;
    if (AcDbEntity* entity = AcDbEntity::cast(object))
        run->m_OwnerBlockId = entity->blockId();
    object->close();
}

}  // namespace

const ProgressWorkers& GetProgressWorkers()
{
    return Workers();
}

void SetProgressWorkers(const ProgressWorkers& workers)
{
    std::lock_guard<std::mutex> guard(SlotsLock());
    Workers() = workers;
}

void ResetProgressWorkers()
{
    std::lock_guard<std::mutex> guard(SlotsLock());
    Workers() = DefaultWorkers();
}

void SetCollectCurvesWork(CollectCurvesWork work)
{
    std::lock_guard<std::mutex> guard(SlotsLock());
    CollectSlot() = std::move(work);
}

void SetBoundaryPipelineWork(BoundaryPipelineWork work)
{
    std::lock_guard<std::mutex> guard(SlotsLock());
    BoundarySlot() = std::move(work);
}

void CollectSelectionThread(CDivData* run)
{
    g_RunState = RUN_STATE_NOTHING_COLLECTED;
    if (run == nullptr)
        return;
    Adesk::Int32 length = 0;
    if (!ads_name_nil(run->m_PickfirstSet) &&
        acedSSLength(run->m_PickfirstSet, &length) == RTNORM && length != 0) {
        // The set changes hands: with the pickfirst name cleared, only m_WorkingSet refers to it
        // and it is freed once. With no pickfirst objects, the working set stays as the run
        // already had it.
        ads_name_set(run->m_PickfirstSet, run->m_WorkingSet);
        ads_name_clear(run->m_PickfirstSet);
    }
    // Needs the working set, so it must come before the set is freed below.
    SetOwnerBlock(run);
    CollectCurvesWork collect;
    {
        // Only the copy is made under the lock; the collection itself runs outside it and does not
        // hold up the setters.
        std::lock_guard<std::mutex> guard(SlotsLock());
        collect = CollectSlot();
    }
    if (collect)
        collect(run, run->m_WorkingSet, run->m_Curves);
    acedSSFree(run->m_WorkingSet);
    ads_name_clear(run->m_WorkingSet);
    // The collected curves decide the state, not the status that the collection returns.
    if (!run->m_Curves.empty())
        g_RunState = RUN_STATE_CURVES_COLLECTED;
}

void FindBoundariesThread(CDivData* run)
{
    BoundaryPipelineWork pipeline;
    {
        std::lock_guard<std::mutex> guard(SlotsLock());
        pipeline = BoundarySlot();
    }
    if (pipeline && run != nullptr)
        pipeline(run);
    boost::this_thread::sleep_for(boost::chrono::milliseconds(kAfterBoundariesMs));
}
