#include "engine/setsequence.h"

#include <iterator>
#include <memory>
#include <utility>

#include "engine/elementlist.h"
#include "engine/refinement.h"
#include "engine/stages.h"
#include "geometry/gecircarc2d.h"
#include "shell/guard.h"

namespace {

bool IsClosedArc(const CMrvElement* element)
{
    return element->IsElementArc() && element->IsElementClosed();
}

}  // namespace

void RunElementSet(ElementList& working, ElementList& closed)
{
    ElementList setClosed;
    ElementListGuard setClosedGuard(setClosed);
    // The pieces collapsed at the end of the stages are needed only as fix points: kept as
    // bare points, the doubled walls of a large plan cost no million point elements.
    LoosePointVector loosePoints;
    RunStages(working, &loosePoints);
    // The cuts of the main tree list made most of the elements the collapse then freed: the
    // few left are gathered before the refinement needs memory of its own.
    CompactElementList(working);
    SpliceClosedElements(working, setClosed);
    RemoveDuplicateClosedElements(setClosed);
    RefineElementSet(working, std::move(loosePoints));
    closed.splice(closed.end(), setClosed);
}

size_t RunElementSets(ElementList& elements, ElementSetList& sets, ElementList& closed)
{
    size_t count = 0;
    ElementList processed;
    ElementList working;
    ElementListGuard workingGuard(working);
    // However the loop ends, the sets are gone and the open elements of the sets done stand
    // behind the elements of no set.
    const ScopeExit reassemble([&] {
        sets.clear();
        elements.splice(elements.end(), processed);
    });
    GuardStep(L"RunElementSets", [&] {
        PartitionElementSets(elements, sets);
        count = sets.size();
        for (ElementSet& set : sets) {
            for (ElementList::iterator position : set)
                working.splice(working.end(), elements, position);
            set = ElementSet();
            RunElementSet(working, closed);
            processed.splice(processed.end(), working);
        }
    });
    return count;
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

void SplitClosedCurves(ElementList& open, ElementList& closed)
{
    for (auto it = open.begin(); it != open.end();) {
        auto next = std::next(it);
        if (IsClosedArc(*it)) {
            CloseArcToCircle(*it);
            closed.splice(closed.end(), open, it);
        }
        it = next;
    }
    for (CMrvElement* element : closed)
        if (IsClosedArc(element))
            CloseArcToCircle(element);

    ElementList circles;
    ElementListGuard circlesGuard(circles);
    short circleType = ELEMENT_CIRCLE;
    MoveElementsOfType(closed, circleType, circles);
    for (const CMrvElement* circle : circles)
        circle->SplitCircleIntoArcs(open);
}
