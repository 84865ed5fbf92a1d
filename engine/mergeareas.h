// Merge of selected areas: the selected area objects that share elements are joined group by
// group into new area objects, the outlines of their unions, with their islands as holes.
#pragma once

#include <deque>
#include <set>

#include "engine/closedloop.h"

// One group of selected areas that share elements, and the new elements its union is traced
// from (copies of the elements that occur once in the group; the elements shared inside the
// group are gone). The group owns its elements until they are handed over.
struct MergeGroup {
    MergeGroup() = default;
    MergeGroup(MergeGroup&& other);
    MergeGroup(const MergeGroup&) = delete;
    MergeGroup& operator=(const MergeGroup&) = delete;
    ~MergeGroup();

    std::set<int> m_AreaIds;
    ElementList m_Elements;
};
typedef std::deque<MergeGroup> MergeGroupList;

// Sorts the list by element id (stable) and takes out every element whose id occurs more than
// once, all its occurrences: only the elements that occur exactly once remain. The elements
// themselves are not freed. 100.
int RemoveRepeatedElements(ElementList& elements);

// Groups the selected area objects that share an element (an element may belong to several
// areas) and fills one group per connected set, in ascending order of its lowest area id. An
// area that is one closed element brings that element, so it merges with the container that
// lists it as an island. With at least one group, the selection is reduced to the areas of the
// groups, in queue order; otherwise it is left as it is. 100. Raises the cancel.
int BuildMergeGroups(LoopPositionDeque& selection, MergeGroupList& groups);

// Traces each group's union again and post-processes the new area objects as the main run
// does (islands become holes with island detection on; off, an area keeps its full outer
// area). The new area objects of a group that gave at least one area that is no island are
// appended to `newAreas` and its elements to `newElements` (the caller keeps them alive as
// long as the areas); a group that fails or gives nothing leaves no trace. When groups exist,
// the selection is reduced to the areas of the groups that gave areas, so that exactly those
// are replaced and no other selected area is lost. A failure other than the cancel ends the
// merge with what earlier groups gave. 100. Raises the cancel with the outputs holding what
// earlier groups gave and the selection reduced to their areas.
int TraceMergedBoundary(LoopPositionDeque& selection, ElementList& newElements,
                        ClosedLoopList& newAreas);
