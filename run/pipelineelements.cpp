#include "run/pipelineelements.h"

#include "run/boundarypipeline.h"

#include "engine/curveconversion.h"
#include "engine/elementrelease.h"
#include "engine/elementlist.h"
#include "engine/splinesampling.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"
#include "shell/releasethread.h"
#include "shell/settingsdata.h"

#include "database/dbspline.h"

namespace {

const int kAcceleratedSplineMode = 1;
// Sampled splines are thinned to this share of the gap tolerance, so that the chain stays
// well inside what the later stages would join anyway.
const double kSplineThinningShare = 0.7;

bool IsSampledSpline(const AcRxObject* curve)
{
    const bool accelerated =
        g_Settings != nullptr && g_Settings->m_SplineMode == kAcceleratedSplineMode;
    return !accelerated && curve != nullptr && curve->isA() == AcDbSpline::desc();
}

void AppendSampledSpline(const AcDbSpline* spline, ElementList& target)
{
    SplinePointList points;
    SampleSplinePoints(spline, points);
    SimplifyPointList(points, kSplineThinningShare * m_MainFuzz);
    PointListToElements(points, target);
}

}  // namespace

int BuildMainElements(CDivData*, CollectedCurveList& curves, ElementList& target)
{
    for (auto position = curves.begin(); position != curves.end(); ++position) {
        if (IsSampledSpline(*position))
            AppendSampledSpline(AcDbSpline::cast(*position), target);
        else
            target.push_back(ConvertEntityToElement(position).release());
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

void DropSourceLinks(CDivData* run)
{
    for (CMrvElement* element : run->m_MainElements)
        element->DropSourceLink();
    for (CMrvElement* element : run->m_ClosedElements)
        element->DropSourceLink();
}

void FreeRunElements(CDivData* run)
{
    run->m_FoundAreas.clear();
    run->m_OuterLoops.clear();
    run->m_ElementSets.clear();
    FreeElementList(run->m_MainElements);
    FreeElementList(run->m_ClosedElements);
}

void ReleaseRunElementsInBackground(CDivData* run)
{
    // The release thread frees in the order of handing over: areas before the elements they
    // refer to.
    ReleaseContentsInBackground(run->m_FoundAreas);
    ReleaseContentsInBackground(run->m_OuterLoops);
    ReleaseContentsInBackground(run->m_ElementSets);
    ReleaseElementListInBackground(run->m_MainElements);
    ReleaseElementListInBackground(run->m_ClosedElements);
}
