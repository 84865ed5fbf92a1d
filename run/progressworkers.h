// The work that the progress dialog's controller runs on worker threads. The collection and the
// boundary pipeline fill their slots when the module is loaded; tests put their own work in.
#pragma once

#include "run/divdata.h"
#include "editor/adsdefs.h"

#include <functional>

// The collection of the chosen objects into curves; answers its status.
typedef std::function<int(CDivData* run, const ads_name selection, CollectedCurveMap& curves)>
    CollectCurvesWork;
// The search for closed areas among the collected curves; answers its status.
typedef std::function<int(CDivData* run)> BoundaryPipelineWork;
// The merge of the results dialog's selected areas.
typedef std::function<void()> MergeWork;

struct ProgressWorkers {
    // The worker bodies of mode 100, run one after the other on their own threads.
    std::function<void(CDivData* run)> collectSelection;
    std::function<void(CDivData* run)> findBoundaries;
    // The worker of mode 150; empty until the merge command installs it.
    MergeWork merge;
};

// The table the controller uses; by default CollectSelectionThread and FindBoundariesThread.
const ProgressWorkers& GetProgressWorkers();
void SetProgressWorkers(const ProgressWorkers& workers);
// Back to the default bodies (the slots below stay as they are).
void ResetProgressWorkers();

void SetCollectCurvesWork(CollectCurvesWork work);
void SetBoundaryPipelineWork(BoundaryPipelineWork work);

// The first worker of a command run: takes the selection and collects its curves; g_RunState
// becomes 1 when at least one curve was collected.
void CollectSelectionThread(CDivData* run);
// The second worker: the search for closed areas.
void FindBoundariesThread(CDivData* run);
