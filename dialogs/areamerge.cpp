/*
 * Runs the merge of selected areas and then puts its result in the place of the inputs.
 * MergeSelectedAreas works into separate containers and hands over the new elements only after a
 * completed pass. AdoptMergedAreas then takes the inputs out of the index and splices the new
 * areas into the found areas. An index entry does not hold an area itself but a position in the
 * reference list, which ReferencedArea resolves.
 */
#include "dialogs/areamerge.h"

#include "engine/elementlist.h"
#include "engine/mergeareas.h"
#include "shell/guard.h"

#include <algorithm>
#include <iterator>

namespace {

const int kMergeDone = 100;
const int kMergeDropped = 700;

const ClosedLoopList::iterator* ReferencedArea(const AreaRefs& refs, std::size_t position)
{
    // The pointer form of any_cast gives null when the slot holds another type, so callers need a
    // single null test for that and for a position past the end.
    return position < refs.size() ? boost::any_cast<ClosedLoopList::iterator>(&refs[position])
                                  : nullptr;
}

}  // namespace

int MergeSelectedAreas(LoopPositionDeque& inputs, ClosedLoopList& merged, ElementList& keep)
{
    ElementList made;
    // The pass ends any failure of its own with what it made; what leaves it is a cancel, or a
    // failure it could not end itself.
    const WorkEnd end =
        GuardTop(L"MergeThreadBody", [&] { TraceMergedBoundary(inputs, made, merged); });
    if (end != WorkEnd::Completed) {
        // Nothing of a pass that did not finish replaces anything.
        inputs.clear();
        // The areas go before the elements they are made of. Clearing the inputs drops positions
        // only; the areas themselves stay in the run.
        merged.clear();
        FreeElementList(made);
        return kMergeDropped;
    }
    // The splice moves the list nodes without copying, so what the merged areas refer to keeps its
    // address.
    keep.splice(keep.end(), made);
    return kMergeDone;
}

bool RemoveAreaFromIndex(ClosedLoopList::iterator area, const AreaRefs& refs, AreaIndex& index)
{
    for (const AreaIndexEntry& entry : index) {
        const ClosedLoopList::iterator* held = ReferencedArea(refs, entry.second);
        if (held && *held == area) {
            // The entry is copied because the reference points into the index that is about to
            // change, and the loop is left at once for the same reason.
            const AreaIndexEntry found = entry;
            index.remove(found);
            return true;
        }
    }
    return false;
}

std::vector<ClosedLoopList::iterator> UnlistedIndexedAreas(const AreaIndex& index,
                                                           const AreaRefs& refs)
{
    std::vector<ClosedLoopList::iterator> areas;
    for (const AreaIndexEntry& entry : index) {
        const ClosedLoopList::iterator* held = ReferencedArea(refs, entry.second);
        if (held && !(*held)->IsFilled())
            areas.push_back(*held);
    }
    return areas;
}

std::deque<ClosedLoopList::iterator> AdoptMergedAreas(const LoopPositionDeque& inputs,
                                                      ClosedLoopList& merged,
                                                      ClosedLoopList& foundAreas, AreaRefs& refs,
                                                      AreaIndex& index)
{
    std::deque<ClosedLoopList::iterator> adopted;
    const bool replaces = std::any_of(merged.begin(), merged.end(),
                                      [](const CMrvClosedLoop& a) { return !a.IsRemovalMarked(); });
    // Islands alone replace nothing: the inputs stay indexed, listed and filled.
    if (!replaces)
        return adopted;
    for (const ClosedLoopList::iterator& input : inputs)
        RemoveAreaFromIndex(input, refs, index);
    // The last old area is remembered because the new ones will follow it. With three found areas
    // and two merged ones, the walk starts at the successor of the third. An empty list has no
    // such area, so there it starts at begin().
    const ClosedLoopList::iterator first =
        foundAreas.empty() ? foundAreas.end() : std::prev(foundAreas.end());
    const bool hadAreas = !foundAreas.empty();
    foundAreas.splice(foundAreas.end(), merged);
    ClosedLoopList::iterator moved = hadAreas ? std::next(first) : foundAreas.begin();
    std::vector<ClosedLoopList::iterator> movedAreas;
    for (; moved != foundAreas.end(); ++moved)
        movedAreas.push_back(moved);
    for (auto area = movedAreas.rbegin(); area != movedAreas.rend(); ++area) {
        // An outer area with two islands thus adds three areas to the found list, but one to the
        // index and to the result.
        if ((*area)->IsRemovalMarked())
            continue;
        AddAreaToIndex(*area, refs, index);
        adopted.push_back(*area);
    }
    return adopted;
}
