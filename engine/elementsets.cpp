#include "engine/elementsets.h"
#include "engine/packedtree.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/cancelsort.h"
#include "engine/debugoutput.h"
#include "engine/tolerances.h"
#include "runtime/largepages.h"
#include "shell/mrvexception.h"

namespace bgi = boost::geometry::index;

namespace {

typedef std::vector<ElementList::iterator>::iterator PositionIterator;

}  // namespace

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
    ReserveInLargePages(keyed, list.size());
    for (ElementList::iterator it = list.begin(); it != list.end(); ++it)
        keyed.emplace_back(GrownArea(*it), it);
    std::stable_sort(
        keyed.begin(), keyed.end(),
        [](const std::pair<double, ElementList::iterator>& a,
           const std::pair<double, ElementList::iterator>& b) { return a.first < b.first; });
    for (const auto& entry : keyed)
        list.splice(list.end(), list, entry.second);
}

namespace {

// Sorts the positions by their element's id and drops every position after the first with the
// same id, as inserting them one by one into a set would; returns the end of those kept.
PositionIterator UniqueById(PositionIterator first, PositionIterator last)
{
    const ElementComparator2 byId;
    CancellableStableSort(first, last, byId);
    return std::unique(first, last,
                       [&byId](const ElementList::iterator& a, const ElementList::iterator& b) {
                           return !byId(a, b);
                       });
}

}  // namespace

void CollectPointsInBox(PointTree& tree, const PointPositionDeque& positions, const SegmentBox& box,
                        ElementSet& set)
{
    if (tree.empty())
        return;
    std::vector<PointTreeValue> found;
    tree.query(bgi::within(box), std::back_inserter(found));
    if (found.empty())
        return;
    // Merged into the set in one pass: one insertion at a time moves the set's tail each time.
    std::vector<ElementList::iterator> points;
    points.reserve(found.size());
    for (const PointTreeValue& value : found)
        points.push_back(positions[value.second]);
    set.insert(boost::container::ordered_unique_range, points.begin(),
               UniqueById(points.begin(), points.end()));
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

bool ExtentsWithin(const ElementExtents& extents, const SegmentBox& box)
{
    return !extents.IsEmpty() && extents.m_Min.x >= box.min_corner().x() &&
           extents.m_Min.y >= box.min_corner().y() && extents.m_Max.x <= box.max_corner().x() &&
           extents.m_Max.y <= box.max_corner().y();
}

// The curves of the partition and a tree of their boxes. A box stands for all of its curve's
// segments, so the tree holds one value per curve instead of one per chord, and a query's
// candidates are confirmed segment by segment. The few segments of a line or a short arc are
// kept; the chords of a long curve (a hundred for a column's circle) are made again when the
// curve is looked at, which is rarer than keeping them all is costly.
typedef std::pair<SegmentBox, std::size_t> CurveBoxValue;
typedef std::vector<ElementList::iterator> PositionVector;

// The curves' boxes in a tree packed once and only asked afterwards. A query answers which
// boxes meet a box and, after the first round of a growing set, lie apart from the box asked
// before: the same answers an R-tree gives, in another order, which the growth does not
// depend on. The nodes sit in one block, level after level, and the boxes in another in the
// order of the leaves, so the packing allocates nothing per node and a query walks no pointers.
class CurveBoxIndex {
public:
    static const std::size_t kFanout = 16;

    // Takes the values (the vector is left empty) and packs them.
    void Pack(std::vector<CurveBoxValue>& values);

    // Hands `out` the index of every curve whose box meets `box` and, with `apart`, is
    // disjoint from it.
    template <class Out>
    void Query(const SegmentBox& box, const SegmentBox* apart, Out&& out);

private:
    struct Node {
        SegmentBox box;
        // Children [first, first + count): values for a leaf, nodes of the level below else.
        std::size_t first;
        std::size_t count;
    };

    static bool Disjoint(const SegmentBox& a, const SegmentBox& b)
    {
        return a.max_corner().x() < b.min_corner().x() || a.min_corner().x() > b.max_corner().x() ||
               a.max_corner().y() < b.min_corner().y() || a.min_corner().y() > b.max_corner().y();
    }
    static bool CoveredBy(const SegmentBox& inner, const SegmentBox& outer)
    {
        return outer.min_corner().x() <= inner.min_corner().x() &&
               inner.max_corner().x() <= outer.max_corner().x() &&
               outer.min_corner().y() <= inner.min_corner().y() &&
               inner.max_corner().y() <= outer.max_corner().y();
    }
    // A box whose corners are finite and in order: only such boxes are packed, so that every
    // node's box holds its children's and the centres sort. The others are asked one by one.
    static bool IsPackable(const SegmentBox& box)
    {
        return std::isfinite(box.min_corner().x()) && std::isfinite(box.min_corner().y()) &&
               std::isfinite(box.max_corner().x()) && std::isfinite(box.max_corner().y()) &&
               box.min_corner().x() <= box.max_corner().x() &&
               box.min_corner().y() <= box.max_corner().y();
    }
    // Sorts the items into tiles: vertical slices by centre x, each slice by centre y, so that
    // every run of kFanout items lies close together.
    template <class BoxOf>
    void Tile(std::vector<std::size_t>& order, BoxOf&& boxOf);
    // Nodes over runs of kFanout of the `count` children starting at `first`, appended.
    template <class BoxOf>
    void Group(std::size_t first, std::size_t count, BoxOf&& boxOf);

    std::vector<CurveBoxValue> m_Values;
    std::vector<CurveBoxValue> m_Loose;
    std::vector<Node> m_Nodes;
    std::size_t m_Leaves = 0;
    std::vector<std::size_t> m_Stack;
    std::vector<std::pair<double, std::size_t>> m_Keys;
};

template <class BoxOf>
void CurveBoxIndex::Tile(std::vector<std::size_t>& order, BoxOf&& boxOf)
{
    const std::size_t count = order.size();
    const std::size_t runs = (count + kFanout - 1) / kFanout;
    const std::size_t slices =
        static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(runs))));
    const std::size_t sliceSize = slices * kFanout;
    const auto byKey = [](const std::pair<double, std::size_t>& a,
                          const std::pair<double, std::size_t>& b) { return a.first < b.first; };
    m_Keys.clear();
    for (const std::size_t item : order) {
        const SegmentBox& box = boxOf(item);
        m_Keys.emplace_back(box.min_corner().x() + box.max_corner().x(), item);
    }
    CancellableSort(m_Keys.begin(), m_Keys.end(), byKey);
    for (std::size_t start = 0; start < count; start += sliceSize) {
        const std::size_t end = std::min(count, start + sliceSize);
        for (std::size_t i = start; i < end; ++i) {
            const SegmentBox& box = boxOf(m_Keys[i].second);
            m_Keys[i].first = box.min_corner().y() + box.max_corner().y();
        }
        CancellableSort(m_Keys.begin() + start, m_Keys.begin() + end, byKey);
    }
    for (std::size_t i = 0; i < count; ++i)
        order[i] = m_Keys[i].second;
}

template <class BoxOf>
void CurveBoxIndex::Group(std::size_t first, std::size_t count, BoxOf&& boxOf)
{
    for (std::size_t start = 0; start < count; start += kFanout) {
        Node node;
        node.first = first + start;
        node.count = std::min(kFanout, count - start);
        node.box = boxOf(node.first);
        for (std::size_t k = 1; k < node.count; ++k)
            boost::geometry::expand(node.box, boxOf(node.first + k));
        m_Nodes.push_back(node);
    }
    ThrowIfCancelled();
}

void CurveBoxIndex::Pack(std::vector<CurveBoxValue>& values)
{
    m_Values.clear();
    m_Loose.clear();
    m_Nodes.clear();
    std::vector<std::size_t> order;
    order.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (IsPackable(values[i].first))
            order.push_back(i);
        else
            m_Loose.push_back(values[i]);
    }
    m_Keys.reserve(order.size());
    Tile(order, [&values](std::size_t i) -> const SegmentBox& { return values[i].first; });
    ReserveInLargePages(m_Values, order.size());
    for (const std::size_t i : order)
        m_Values.push_back(values[i]);
    values = std::vector<CurveBoxValue>();
    Group(0, m_Values.size(),
          [this](std::size_t i) -> const SegmentBox& { return m_Values[i].first; });
    m_Leaves = m_Nodes.size();
    // Each level is tiled like the boxes and grouped into the level above it, up to one root.
    std::size_t levelFirst = 0;
    std::vector<Node> level;
    while (m_Nodes.size() - levelFirst > 1) {
        const std::size_t levelCount = m_Nodes.size() - levelFirst;
        order.resize(levelCount);
        for (std::size_t i = 0; i < levelCount; ++i)
            order[i] = levelFirst + i;
        Tile(order, [this](std::size_t i) -> const SegmentBox& { return m_Nodes[i].box; });
        level.clear();
        for (const std::size_t i : order)
            level.push_back(m_Nodes[i]);
        std::copy(level.begin(), level.end(), m_Nodes.begin() + levelFirst);
        Group(levelFirst, levelCount,
              [this](std::size_t i) -> const SegmentBox& { return m_Nodes[i].box; });
        levelFirst += levelCount;
    }
    m_Keys = std::vector<std::pair<double, std::size_t>>();
}

template <class Out>
void CurveBoxIndex::Query(const SegmentBox& box, const SegmentBox* apart, Out&& out)
{
    const auto answer = [&](const CurveBoxValue& value) {
        if (!Disjoint(value.first, box) && (!apart || Disjoint(value.first, *apart)))
            out(value.second);
    };
    if (!m_Nodes.empty()) {
        m_Stack.clear();
        m_Stack.push_back(m_Nodes.size() - 1);
        while (!m_Stack.empty()) {
            const Node& node = m_Nodes[m_Stack.back()];
            m_Stack.pop_back();
            // Every box under a node inside the box asked before was handed out then.
            if (Disjoint(node.box, box) || (apart && CoveredBy(node.box, *apart)))
                continue;
            const std::size_t end = node.first + node.count;
            if (&node < m_Nodes.data() + m_Leaves) {
                for (std::size_t i = node.first; i < end; ++i)
                    answer(m_Values[i]);
            } else {
                for (std::size_t i = node.first; i < end; ++i)
                    m_Stack.push_back(i);
            }
        }
    }
    for (const CurveBoxValue& value : m_Loose)
        answer(value);
}

class PartitionCurves {
public:
    static const std::size_t kKeptSegments = 4;

    PartitionCurves() : m_First(1, 0) {}

    // Room for the segments of this many curves, most of them lines of one segment each: the
    // blocks of a large plan fill megabytes, written once from the front.
    void Reserve(std::size_t curves)
    {
        ReserveInLargePages(m_Positions, curves);
        ReserveInLargePages(m_Kept, curves);
        ReserveInLargePages(m_First, curves + 1);
    }

    std::size_t size() const { return m_Positions.size(); }
    CurveBoxIndex& Boxes() { return m_Boxes; }

    // Makes the segments of the curve at `position` (its extents become their box) and keeps
    // them or notes that they are to be made again; false when it gave none.
    bool Add(ElementList::iterator position)
    {
        const std::size_t index = m_Positions.size();
        m_Positions.push_back(position);
        m_Taken.push_back(false);
        // A long arc or circle is only boxed now: its chords would be made again anyway.
        if (BuildLongCircularBox(**position, m_ArcMinimum, m_CircleMinimum, kKeptSegments)) {
            m_First.push_back(m_Kept.size());
            m_Remade.push_back(true);
            return true;
        }
        m_Made.clear();
        BuildElementSegments(position, m_Made, index, m_ArcMinimum, m_CircleMinimum);
        if (m_Made.size() <= kKeptSegments)
            for (const SegmentEntry& entry : m_Made)
                m_Kept.push_back(entry.first);
        m_First.push_back(m_Kept.size());
        m_Remade.push_back(m_Made.size() > kKeptSegments);
        return !m_Made.empty();
    }

    bool IsTaken(std::size_t index) const { return m_Taken[index]; }
    ElementList::iterator Take(std::size_t index)
    {
        m_Taken[index] = true;
        return m_Positions[index];
    }

    // True when a segment of the curve at `index` meets the box.
    bool Reaches(std::size_t index, const SegmentBox& box)
    {
        if (!m_Remade[index]) {
            for (std::size_t k = m_First[index]; k < m_First[index + 1]; ++k)
                if (boost::geometry::intersects(m_Kept[k], box))
                    return true;
            return false;
        }
        // The curve's extents are the box of its chords' ends, made from the same chords when
        // it was added: inside the box, every chord meets it, and the chords need not be made
        // again. A column's circle within a room's set is asked this way time and again.
        const CMrvElement& curve = **m_Positions[index];
        if (ExtentsWithin(curve.m_Extents, box))
            return true;
        m_Chords.clear();
        BuildCurvedSegments(curve, m_ArcMinimum, m_CircleMinimum, m_Chords);
        for (const Segment& chord : m_Chords)
            if (boost::geometry::intersects(chord, box))
                return true;
        return false;
    }

private:
    PositionVector m_Positions;
    std::vector<bool> m_Taken;
    // The kept segments of the curve at index i are m_Kept[m_First[i], m_First[i + 1]);
    // m_Remade[i] tells that its chords are made again instead.
    std::vector<Segment> m_Kept;
    std::vector<std::size_t> m_First;
    std::vector<bool> m_Remade;
    CurveBoxIndex m_Boxes;
    SegmentEntryVector m_Made;
    std::deque<Segment> m_Chords;
    double m_ArcMinimum = PARTITION_ARC_CHORDS;
    double m_CircleMinimum = PARTITION_CIRCLE_CHORDS;
};

// A member of a growing set beside its element's id, read while the element is at hand: the
// set is ordered by ids, and reading them again through the positions costs a far read for
// every comparison of the sort.
typedef std::pair<int, ElementList::iterator> Member;
typedef std::vector<Member> MemberVector;

// Grows one set from its seed: every element with a segment in the set's box grown by the gap
// tolerance joins, and the box takes in each new member's extents, until nothing more reaches
// in. Which elements join does not depend on the order they are looked at: the set is the
// smallest that holds the seed and every free element reaching into its grown box. The grown
// box only ever widens, so each round asks the tree only for the curves whose boxes reach into
// the new box and not into the last, and looks again only at the free curves whose box came
// near before but none of whose segments did.
SegmentBox GrowSet(PartitionCurves& curves, std::size_t seedIndex, MemberVector& members,
                   std::vector<std::size_t>& found, std::vector<std::size_t>& near)
{
    ElementList::iterator seed = curves.Take(seedIndex);
    SegmentBox box;
    boost::geometry::assign_inverse(box);
    AddBox(box, (*seed)->m_Extents);
    members.emplace_back((*seed)->m_Id, seed);

    std::vector<std::size_t> stillNear;
    near.clear();
    bool first = true;
    SegmentBox searched;
    const auto collect = [&found](std::size_t index) { found.push_back(index); };
    while (HasExtent(box)) {
        const SegmentBox grown = Grown(box, m_MainFuzz);
        found.clear();
        curves.Boxes().Query(grown, first ? nullptr : &searched, collect);
        first = false;
        searched = grown;
        found.insert(found.end(), near.begin(), near.end());
        stillNear.clear();
        bool joined = false;
        for (const std::size_t index : found) {
            if (curves.IsTaken(index))
                continue;
            if (!curves.Reaches(index, grown)) {
                stillNear.push_back(index);
                continue;
            }
            const ElementList::iterator position = curves.Take(index);
            members.emplace_back((*position)->m_Id, position);
            AddBox(box, (*position)->m_Extents);
            joined = true;
        }
        near.swap(stillNear);
        ThrowIfCancelled();
        if (!joined)
            break;
    }
    return box;
}

// The set of the members, built in one pass from their id order rather than one insertion at a
// time; of members with the same id the first stays, as a set's insertion keeps it.
ElementSet SetOfMembers(MemberVector& members)
{
    const auto byId = [](const Member& a, const Member& b) { return a.first < b.first; };
    CancellableStableSort(members.begin(), members.end(), byId);
    ElementSet::sequence_type sequence;
    sequence.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        if (i == 0 || members[i - 1].first != members[i].first)
            sequence.push_back(members[i].second);
    ElementSet set;
    set.adopt_sequence(boost::container::ordered_unique_range, std::move(sequence));
    return set;
}

OutlinePolygon BoxOutline(const SegmentBox& box)
{
    OutlinePolygon outline;
    boost::geometry::convert(box, outline);
    return outline;
}

}  // namespace

namespace {

int Partition(ElementList& mainList, ElementSetList& sets, OutlineList* outlines)
{
    PurgeUnusableElements(mainList);
    SortByAbsoluteArea(mainList);

    PointPositionDeque pointPositions;
    std::vector<PointTreeValue> pointValues;
    PartitionCurves curves;
    curves.Reserve(mainList.size());
    std::vector<CurveBoxValue> boxes;
    ReserveInLargePages(boxes, mainList.size());
    for (ElementList::iterator it = mainList.begin(); it != mainList.end(); ++it) {
        CMrvElement& element = **it;
        if (element.m_Type == ELEMENT_POINT) {
            pointPositions.push_back(it);
            pointValues.emplace_back(SegmentPoint(element.m_Point->x, element.m_Point->y),
                                     pointPositions.size() - 1);
            continue;
        }
        // A curve that gave no segment can only seed a set: no query may find it.
        if (curves.Add(it)) {
            SegmentBox box;
            boost::geometry::assign_inverse(box);
            AddBox(box, element.m_Extents);
            boxes.emplace_back(box, curves.size() - 1);
        }
        ThrowIfCancelled();
    }
    PointTree pointTree = PackTree<PointTree>(pointValues);
    pointValues.clear();

    if (boxes.empty())
        WriteDebugOutput(L"\nError!");
    curves.Boxes().Pack(boxes);

    // Every curve seeds a set unless an earlier set took it, so a curve that gave no segment is
    // still cleaned in a set of its own rather than left behind in the main list.
    std::vector<std::size_t> found;
    std::vector<std::size_t> near;
    MemberVector members;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (curves.IsTaken(i))
            continue;
        members.clear();
        const SegmentBox box = GrowSet(curves, i, members, found, near);
        ElementSet set = SetOfMembers(members);
        if (HasExtent(box)) {
            CollectPointsInBox(pointTree, pointPositions, box, set);
            if (outlines)
                outlines->push_back(BoxOutline(box));
        }
        sets.push_back(std::move(set));
        ThrowIfCancelled();
    }

    if (!pointTree.empty()) {
        std::vector<ElementList::iterator> leftOver;
        leftOver.reserve(pointTree.size());
        for (const PointTreeValue& value : pointTree)
            leftOver.push_back(pointPositions[value.second]);
        sets.emplace_back(boost::container::ordered_unique_range, leftOver.begin(),
                          UniqueById(leftOver.begin(), leftOver.end()));
    }
    return RESULT_DONE;
}

}  // namespace

int PartitionElementSets(ElementList& mainList, ElementSetList& sets, OutlineList& outlines)
{
    return Partition(mainList, sets, &outlines);
}

int PartitionElementSets(ElementList& mainList, ElementSetList& sets)
{
    return Partition(mainList, sets, nullptr);
}
