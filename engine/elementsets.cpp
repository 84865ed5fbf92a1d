#include "engine/elementsets.h"
#include "engine/packedtree.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/debugoutput.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"

namespace bgi = boost::geometry::index;

namespace {

double GrownArea(const CMrvElement* element)
{
    const ElementExtents& box = element->m_Extents;
    if (box.IsEmpty())
        return 0.0;
    const double e = m_ElementalFuzz;
    double area = (box.m_Max.x - box.m_Min.x + 2.0 * e) * (box.m_Max.y - box.m_Min.y + 2.0 * e);
    if (area < 0.0) {
        WriteDebugOutput(L"\nArea Error");
        area = -area;
    }
    return area;
}

}  // namespace

bool CompareByAbsoluteArea(const CMrvElement* a, const CMrvElement* b)
{
    return GrownArea(a) < GrownArea(b);
}

void SortByAbsoluteArea(ElementList& list)
{
    if (list.size() < 2)
        return;
    // Each area is measured once and the sort runs over a contiguous table, not through the
    // list's scattered entries; a stable sort keeps equal areas in list order, as a list sort
    // does, and the entries are relinked in that order.
    std::vector<std::pair<double, ElementList::iterator>> keyed;
    keyed.reserve(list.size());
    for (ElementList::iterator it = list.begin(); it != list.end(); ++it)
        keyed.emplace_back(GrownArea(*it), it);
    std::stable_sort(
        keyed.begin(), keyed.end(),
        [](const std::pair<double, ElementList::iterator>& a,
           const std::pair<double, ElementList::iterator>& b) { return a.first < b.first; });
    for (const auto& entry : keyed)
        list.splice(list.end(), list, entry.second);
}

void CollectPointsInBox(PointTree& tree, const PointPositionDeque& positions, const SegmentBox& box,
                        ElementSet& set)
{
    if (tree.empty())
        return;
    std::vector<PointTreeValue> found;
    tree.query(bgi::within(box), std::back_inserter(found));
    for (const PointTreeValue& value : found)
        set.insert(positions[value.second]);
    tree.remove(found.begin(), found.end());
}

namespace {

// An element nothing can be built from: no stage could clean it, and it would sit in a set
// without a box.
bool IsUnusable(const CMrvElement& element)
{
    if (element.m_Invalid)
        return true;
    if (element.m_Type == ELEMENT_POINT)
        return !element.m_Point;
    return !element.m_Curve;
}

void PurgeUnusableElements(ElementList& list)
{
    for (ElementList::iterator it = list.begin(); it != list.end();) {
        if (IsUnusable(**it)) {
            delete *it;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void AddBox(SegmentBox& box, const ElementExtents& extents)
{
    if (extents.IsEmpty())
        return;
    boost::geometry::expand(box, SegmentPoint(extents.m_Min.x, extents.m_Min.y));
    boost::geometry::expand(box, SegmentPoint(extents.m_Max.x, extents.m_Max.y));
}

// A box that holds at least one point; a box of a horizontal line has no area but still counts.
bool HasExtent(const SegmentBox& box)
{
    return box.min_corner().x() <= box.max_corner().x() &&
           box.min_corner().y() <= box.max_corner().y();
}

SegmentBox Grown(const SegmentBox& box, double margin)
{
    return SegmentBox(SegmentPoint(box.min_corner().x() - margin, box.min_corner().y() - margin),
                      SegmentPoint(box.max_corner().x() + margin, box.max_corner().y() + margin));
}

// Grows one set from its seed: every element with a segment in the set's box grown by the gap
// tolerance joins, and the box takes in each new member's extents, until nothing more reaches
// in. The tree stays whole: the grown box only ever widens, and every free segment that
// reached into the last one has joined, so each round asks only for the segments that reach
// into the new box and not into the last, and skips those of elements already in a set.
SegmentBox GrowSet(const SegmentTree& tree, TraitsDeque& traits, std::size_t seedIndex,
                   ElementSet& set)
{
    ElementList::iterator seed = boost::get<0>(traits[seedIndex]);
    SegmentBox box;
    boost::geometry::assign_inverse(box);
    AddBox(box, (*seed)->m_Extents);
    set.insert(seed);
    boost::get<1>(traits[seedIndex]) = true;

    std::vector<SegmentEntry> found;
    bool first = true;
    SegmentBox searched;
    while (HasExtent(box)) {
        const SegmentBox grown = Grown(box, m_MainFuzz);
        found.clear();
        if (first)
            tree.query(bgi::intersects(grown), std::back_inserter(found));
        else
            tree.query(bgi::intersects(grown) && bgi::disjoint(searched),
                       std::back_inserter(found));
        first = false;
        searched = grown;
        bool joined = false;
        for (const SegmentEntry& entry : found) {
            TraitsEntry& traitsEntry = traits[entry.second];
            if (!boost::get<1>(traitsEntry).empty())
                continue;
            boost::get<1>(traitsEntry) = true;
            set.insert(boost::get<0>(traitsEntry));
            AddBox(box, (*boost::get<0>(traitsEntry))->m_Extents);
            joined = true;
        }
        ThrowIfCancelled();
        if (!joined)
            break;
    }
    return box;
}

OutlinePolygon BoxOutline(const SegmentBox& box)
{
    OutlinePolygon outline;
    boost::geometry::convert(box, outline);
    return outline;
}

}  // namespace

int PartitionElementSets(ElementList& mainList, ElementSetList& sets, OutlineList& outlines)
{
    PurgeUnusableElements(mainList);
    SortByAbsoluteArea(mainList);

    PointPositionDeque pointPositions;
    std::vector<PointTreeValue> pointValues;
    TraitsDeque traits;
    SegmentEntryDeque entries;
    double arcMinimum = PARTITION_ARC_CHORDS;
    double circleMinimum = PARTITION_CIRCLE_CHORDS;
    for (ElementList::iterator it = mainList.begin(); it != mainList.end(); ++it) {
        CMrvElement& element = **it;
        if (element.m_Type == ELEMENT_POINT) {
            pointPositions.push_back(it);
            pointValues.emplace_back(SegmentPoint(element.m_Point->x, element.m_Point->y),
                                     pointPositions.size() - 1);
            continue;
        }
        traits.emplace_back(it, boost::any());
        BuildElementSegments(it, entries, traits.size() - 1, arcMinimum, circleMinimum);
        ThrowIfCancelled();
    }
    PointTree pointTree = PackTree<PointTree>(pointValues);
    pointValues.clear();

    SegmentTree tree;
    if (!entries.empty())
        tree = PackTree<SegmentTree>(entries.begin(), entries.end());
    else
        WriteDebugOutput(L"\nError!");
    entries.clear();

    // Every curve seeds a set unless an earlier set took it, so a curve that gave no segment is
    // still cleaned in a set of its own rather than left behind in the main list.
    for (std::size_t i = 0; i < traits.size(); ++i) {
        if (!boost::get<1>(traits[i]).empty())
            continue;
        ElementSet set;
        const SegmentBox box = GrowSet(tree, traits, i, set);
        if (HasExtent(box)) {
            CollectPointsInBox(pointTree, pointPositions, box, set);
            outlines.push_back(BoxOutline(box));
        }
        sets.push_back(std::move(set));
        ThrowIfCancelled();
    }

    if (!pointTree.empty()) {
        ElementSet leftOver;
        for (const PointTreeValue& value : pointTree)
            leftOver.insert(pointPositions[value.second]);
        if (!leftOver.empty())
            sets.push_back(std::move(leftOver));
    }
    return RESULT_DONE;
}
