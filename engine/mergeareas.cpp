#include "engine/mergeareas.h"

#include <algorithm>
#include <map>
#include <queue>
#include <utility>
#include <vector>

#include "engine/elementlist.h"
#include "engine/looppostprocess.h"
#include "engine/looptrace.h"
#include "engine/nodegraph.h"
#include "shell/guard.h"
#include "shell/settingsdata.h"

MergeGroup::MergeGroup(MergeGroup&& other) : m_AreaIds(std::move(other.m_AreaIds))
{
    m_Elements.splice(m_Elements.end(), other.m_Elements);
}

MergeGroup::~MergeGroup()
{
    FreeElementList(m_Elements);
}

namespace {

typedef std::map<int, ClosedLoopList::iterator> SelectedAreas;
typedef std::map<int, std::set<int>> LinkTable;

void AppendTracedElements(const CMrvClosedLoop& loop, ElementList& elements)
{
    for (const auto& item : loop.m_TracedLoop.right)
        if (item.second.HasElement())
            elements.push_back(item.second.GetElement());
}

// The elements of an area object's islands, each island's walls shared with a neighbouring
// island dropped: a closed-element island brings its element, a traced island its loop.
void AppendIslandElements(const CMrvClosedLoop& loop, ElementList& elements)
{
    ElementList islands;
    for (const ClosedLoopList::iterator& island : loop.m_Islands) {
        if (island->m_Element != nullptr)
            islands.push_back(island->m_Element);
        else if (island->m_TracedLoop.size() > 1)
            AppendTracedElements(*island, islands);
    }
    RemoveRepeatedElements(islands);
    elements.splice(elements.end(), islands);
}

// The elements through which an area object meets the other selected ones: its closed
// element or its traced loop, and its islands' elements (a closed curve that holds islands
// meets them as a traced container does).
void LinkingElements(const CMrvClosedLoop& loop, ElementList& elements)
{
    if (loop.m_Element != nullptr && loop.m_TracedLoop.empty())
        elements.push_back(loop.m_Element);
    else if (loop.m_TracedLoop.size() > 1)
        AppendTracedElements(loop, elements);
    AppendIslandElements(loop, elements);
}

// The elements an area object brings into its group. A closed-element area brings its own
// element too, so that merged with the container that lists it as an island it occurs twice
// and drops out, as a traced island does.
void GatheringElements(const CMrvClosedLoop& loop, ElementList& elements)
{
    AppendTracedElements(loop, elements);
    if (loop.m_Element != nullptr)
        elements.push_back(loop.m_Element);
    AppendIslandElements(loop, elements);
}

SelectedAreas SelectedById(const LoopPositionDeque& selection)
{
    SelectedAreas areas;
    for (const ClosedLoopList::iterator& position : selection)
        areas.emplace(position->m_Id, position);
    return areas;
}

// Links every two selected areas that share an element, in both directions.
LinkTable LinkSharedElements(const LoopPositionDeque& selection)
{
    std::set<std::pair<int, int>> elementAreas;  // (element id, area id)
    for (const ClosedLoopList::iterator& position : selection) {
        ElementList elements;
        LinkingElements(*position, elements);
        for (const CMrvElement* element : elements)
            elementAreas.emplace(element->m_Id, position->m_Id);
        ThrowIfCancelled();
    }
    LinkTable links;
    for (auto run = elementAreas.begin(); run != elementAreas.end();) {
        auto next = std::next(run);
        for (; next != elementAreas.end() && next->first == run->first; ++next) {
            links[run->second].insert(next->second);
            links[next->second].insert(run->second);
        }
        run = next;
        ThrowIfCancelled();
    }
    return links;
}

// The connected sets of the link table, each started at its lowest area id.
std::vector<std::set<int>> ConnectedGroups(LinkTable links)
{
    std::vector<std::set<int>> groups;
    while (!links.empty()) {
        std::set<int> group;
        std::queue<int> pending;
        pending.push(links.begin()->first);
        while (!pending.empty()) {
            const int id = pending.front();
            pending.pop();
            const auto found = links.find(id);
            if (found == links.end())
                continue;
            for (int linked : found->second)
                pending.push(linked);
            links.erase(found);
            group.insert(id);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// The group's elements that occur once, replaced by new ones: a circle by its two half arcs,
// any other element by a copy that carries the id of the element it replaces.
void FillGroupElements(const std::set<int>& areaIds, const SelectedAreas& selected,
                       ElementList& target)
{
    ElementList gathered;
    for (int id : areaIds)
        GatheringElements(*selected.at(id), gathered);
    RemoveRepeatedElements(gathered);
    for (const CMrvElement* element : gathered) {
        if (element->m_Type == ELEMENT_CIRCLE) {
            element->SplitCircleIntoArcs(target);
        } else {
            CMrvElement* copy = new CMrvElement(*element);
            copy->SetId(element->m_Id);
            target.push_back(copy);
        }
    }
}

void ReduceSelection(LoopPositionDeque& selection, const std::set<int>& keptIds)
{
    LoopPositionDeque reduced;
    for (const ClosedLoopList::iterator& position : selection)
        if (keptIds.count(position->m_Id) != 0)
            reduced.push_back(position);
    selection.swap(reduced);
}

// The faces of the group's node graph, and one area object per closed element (which has no
// place in the graph), so that a closed spline or ellipse island stays a hole.
void TraceGroupAreas(ElementList& elements, ClosedLoopList& areas)
{
    ElementList closed;
    SpliceClosedElements(elements, closed);
    // However the tracing ends, the closed elements go back to the group.
    const ScopeExit giveBack([&] { elements.splice(elements.end(), closed); });
    NodeMap map;
    BuildNodeMap(map, elements);
    RunFacePass(map, [&](CTracedLoop& loop) {
        areas.emplace_back(loop);
        if (areas.back().GetSignedArea() < 0.0)
            areas.pop_back();
    });
    for (CMrvElement* element : closed)
        areas.emplace_back(element);
}

bool HasAreaThatIsNoIsland(const ClosedLoopList& areas)
{
    return std::any_of(areas.begin(), areas.end(),
                       [](const CMrvClosedLoop& area) { return !area.IsRemovalMarked(); });
}

}  // namespace

int RemoveRepeatedElements(ElementList& elements)
{
    elements.sort([](const CMrvElement* a, const CMrvElement* b) { return a->m_Id < b->m_Id; });
    for (ElementList::iterator it = elements.begin(); it != elements.end();) {
        ElementList::iterator next = std::next(it);
        while (next != elements.end() && (*next)->m_Id == (*it)->m_Id)
            ++next;
        if (std::next(it) != next)
            it = elements.erase(it, next);
        else
            it = next;
    }
    return RESULT_DONE;
}

int BuildMergeGroups(LoopPositionDeque& selection, MergeGroupList& groups)
{
    const std::vector<std::set<int>> connected = ConnectedGroups(LinkSharedElements(selection));
    if (connected.empty())
        return RESULT_DONE;
    std::set<int> grouped;
    for (const std::set<int>& ids : connected)
        grouped.insert(ids.begin(), ids.end());
    ReduceSelection(selection, grouped);

    const SelectedAreas selected = SelectedById(selection);
    for (const std::set<int>& ids : connected) {
        groups.emplace_back();
        groups.back().m_AreaIds = ids;
        FillGroupElements(ids, selected, groups.back().m_Elements);
        ThrowIfCancelled();
    }
    return RESULT_DONE;
}

int TraceMergedBoundary(LoopPositionDeque& selection, ElementList& newElements,
                        ClosedLoopList& newAreas)
{
    MergeGroupList groups;
    GuardStep(L"BuildMergeGroups", [&] { BuildMergeGroups(selection, groups); });
    if (groups.empty())
        return RESULT_DONE;

    const bool islandDetection = IsIslandDetectionOn();
    std::set<int> mergedIds;
    // However the merge ends, the selection keeps only the areas that were merged.
    const ScopeExit reduce([&] { ReduceSelection(selection, mergedIds); });
    GuardStep(L"TraceMergedBoundary", [&] {
        for (MergeGroup& group : groups) {
            ClosedLoopList areas;
            TraceGroupAreas(group.m_Elements, areas);
            PostProcessAreas(areas, islandDetection);
            if (HasAreaThatIsNoIsland(areas)) {
                mergedIds.insert(group.m_AreaIds.begin(), group.m_AreaIds.end());
                newAreas.splice(newAreas.end(), areas);
                newElements.splice(newElements.end(), group.m_Elements);
            }
            ThrowIfCancelled();
        }
    });
    return RESULT_DONE;
}
