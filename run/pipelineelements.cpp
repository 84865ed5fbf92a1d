#include "run/pipelineelements.h"

#include "run/boundarypipeline.h"

#include "engine/curveconversion.h"
#include "engine/debugoutput.h"
#include "engine/elementlist.h"
#include "engine/elementsets.h"
#include "engine/refinement.h"
#include "engine/splinesampling.h"
#include "engine/stages.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

#include "database/dbspline.h"
#include "geometry/gecircarc2d.h"

#include <memory>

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

bool IsClosedArc(const CMrvElement* element)
{
    return element->IsElementArc() && element->IsElementClosed();
}

// The per-set stages of one set, whose elements are already in `working`.
void RunStagesOfSet(CDivData* run, ElementList& working, ElementList& processed)
{
    ElementList closed;
    ElementListGuard closedGuard(closed);
    RunStages(working);
    SpliceClosedElements(working, closed);
    RemoveDuplicateClosedElements(closed);
    RefineElementSet(working);
    run->m_ClosedElements.splice(run->m_ClosedElements.end(), closed);
    processed.splice(processed.end(), working);
}

}  // namespace

int BuildMainElements(CDivData*, CollectedCurveList& curves, ElementList& target)
{
    for (auto position = curves.begin(); position != curves.end(); ++position) {
        if (IsSampledSpline(*position))
            AppendSampledSpline(AcDbSpline::cast(*position), target);
        else
            target.push_back(ConvertEntityToElement(position).release());
    }
    return RESULT_DONE;
}

void CloseArcToCircle(CMrvElement* element)
{
    if (element == nullptr || element->m_Type != ELEMENT_ARC || !element->m_Curve)
        return;
    const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>(element->m_Curve.get());
    std::unique_ptr<AcGeCurve2d> circle(new AcGeCircArc2d(arc->center(), arc->radius()));
    element->m_Type = ELEMENT_CIRCLE;
    element->m_Curve = std::move(circle);
    element->DropSourceLink();
    element->FinishCurveElement();
}

void RunElementSetStages(CDivData* run)
{
    OutlineList outlines;
    ElementList processed;
    ElementList working;
    try {
        PartitionElementSets(run->m_MainElements, run->m_ElementSets, outlines);
        for (ElementSet& set : run->m_ElementSets) {
            for (ElementList::iterator position : set)
                working.splice(working.end(), run->m_MainElements, position);
            set.clear();
            RunStagesOfSet(run, working, processed);
        }
    } catch (const mrv_exception& e) {
        run->m_ElementSets.clear();
        FreeElementList(working);
        if (IsCancel(e)) {
            FreeElementList(processed);
            FreeRunElements(run);
            throw;
        }
        WriteDebugOutput(L"\nThe stages of an element set failed: %d", GetMrvCode(e));
    } catch (...) {
        run->m_ElementSets.clear();
        FreeElementList(working);
        run->m_MainElements.splice(run->m_MainElements.end(), processed);
        throw;
    }
    run->m_ElementSets.clear();
    run->m_MainElements.splice(run->m_MainElements.end(), processed);
}

void SplitClosedCurves(CDivData* run)
{
    for (auto it = run->m_MainElements.begin(); it != run->m_MainElements.end();) {
        auto next = std::next(it);
        if (IsClosedArc(*it)) {
            CloseArcToCircle(*it);
            run->m_ClosedElements.splice(run->m_ClosedElements.end(), run->m_MainElements, it);
        }
        it = next;
    }
    for (CMrvElement* element : run->m_ClosedElements)
        if (IsClosedArc(element))
            CloseArcToCircle(element);

    ElementList circles;
    ElementListGuard circlesGuard(circles);
    short circleType = ELEMENT_CIRCLE;
    MoveElementsOfType(run->m_ClosedElements, circleType, circles);
    for (const CMrvElement* circle : circles)
        circle->SplitCircleIntoArcs(run->m_MainElements);
}

void MakeClosedElementAreas(CDivData* run)
{
    run->m_FoundAreas.clear();
    for (CMrvElement* element : run->m_ClosedElements)
        run->m_FoundAreas.emplace_back(element);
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
