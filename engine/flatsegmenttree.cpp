#include "engine/flatsegmenttree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "run/runflags.h"
#include "shell/mrvexception.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// The arithmetic below is the library's own, called on the same types: the tree's choices
// compare sums and products of coordinates (in long double, as the library takes them), and a
// single different rounding would send an entry elsewhere.
const bg::default_strategy kStrategy;
typedef bgi::detail::default_content_result<SegmentBox>::type Content;
typedef bgi::detail::bounded_view<Segment, SegmentBox, bg::default_strategy> SegmentBounds;

SegmentBox BoundsOf(const Segment& segment)
{
    SegmentBox box;
    bgi::detail::bounds(segment, box, kStrategy);
    return box;
}

SegmentBox BoundsOf(const SegmentBox& box)
{
    SegmentBox bounds;
    bgi::detail::bounds(box, bounds, kStrategy);
    return bounds;
}

Content ContentOf(const Segment& segment)
{
    return bgi::detail::content(SegmentBounds(segment, kStrategy));
}

Content ContentOf(const SegmentBox& box)
{
    return bgi::detail::content(box);
}

// Most of a split's and of a descent's candidates lose by far. Their areas taken in doubles tell
// those apart before the library's arithmetic is asked: an area, and a sum or difference of a few
// areas, taken in doubles instead of long doubles differs from the library's by a few units in the
// last place of the largest area involved, and the margin is many times that. A candidate within
// the margin, and every number that is no finite number, goes to the library's arithmetic.
[[gnu::always_inline]] inline double EstimateMargin(double magnitude)
{
    return 4e-15 * magnitude + 1e-300;
}

[[gnu::always_inline]] inline double AreaEstimate(const SegmentBox& box)
{
    return (box.max_corner().x() - box.min_corner().x()) *
           (box.max_corner().y() - box.min_corner().y());
}

// The area of `box` grown by `by`, the way the library grows a box: a coordinate that is no
// number in `by` leaves the box as it is.
[[gnu::always_inline]] inline double GrownAreaEstimate(const SegmentBox& box, const SegmentBox& by)
{
    const double width = std::max(box.max_corner().x(), by.max_corner().x()) -
                         std::min(box.min_corner().x(), by.min_corner().x());
    const double height = std::max(box.max_corner().y(), by.max_corner().y()) -
                          std::min(box.min_corner().y(), by.min_corner().y());
    return width * height;
}

// A double no greater than `value`, and one no smaller: the library's long doubles compared
// with estimates in doubles.
[[gnu::always_inline]] inline double Below(Content value)
{
    const double near = static_cast<double>(value);
    return near - std::fabs(near) * 1e-15;
}

[[gnu::always_inline]] inline double Above(Content value)
{
    const double near = static_cast<double>(value);
    return near + std::fabs(near) * 1e-15;
}

bool IsFinite(const SegmentBox& box)
{
    return std::isfinite(box.min_corner().x()) && std::isfinite(box.min_corner().y()) &&
           std::isfinite(box.max_corner().x()) && std::isfinite(box.max_corner().y());
}

// Every box in the tree is the very box of what its node holds: packing, growing and splitting
// take the union of their elements' boxes, and a removal takes it anew along its path. A value
// whose box lies strictly inside its leaf's on every side leaves each side to another value, so
// the box taken anew would be the box there is (but for the sign of a zero, which no comparison
// and no area the tree takes can tell), and so would every box above it.
bool StrictlyInside(const SegmentBox& inner, const SegmentBox& outer)
{
    return outer.min_corner().x() < inner.min_corner().x() &&
           inner.max_corner().x() < outer.max_corner().x() &&
           outer.min_corner().y() < inner.min_corner().y() &&
           inner.max_corner().y() < outer.max_corner().y();
}

bool SameBox(const SegmentBox& a, const SegmentBox& b)
{
    return a.min_corner().x() == b.min_corner().x() && a.min_corner().y() == b.min_corner().y() &&
           a.max_corner().x() == b.max_corner().x() && a.max_corner().y() == b.max_corner().y();
}

// Whether a candidate whose value lies within `margin` of `estimate` can still be the greatest
// of those seen, given that one of them is at least `threshold`; if so, its upper bound goes to
// `high` and the threshold rises to its lower bound.
[[gnu::always_inline]] inline bool MayBeGreatest(double estimate, double margin, double& threshold,
                                                 double& high)
{
    high = estimate + margin;
    if (high < threshold)
        return false;
    const double low = estimate - margin;
    if (threshold < low)
        threshold = low;
    return true;
}

// Takes `kept`, a node's box in its parent, anew from the node's `count` items (the segments of a
// leaf's values or the boxes of an internal node's children, as `indexable` gives them), as the
// library does after a removal; whether it came out as it was.
template <class Items, class Indexable>
bool RetakeBox(SegmentBox& kept, const Items& items, std::uint32_t count, Indexable indexable)
{
    SegmentBox box;
    bg::assign_inverse(box);
    if (count > 0) {
        box = BoundsOf(indexable(items[0]));
        for (std::uint32_t k = 1; k < count; ++k)
            bgi::detail::expand(box, indexable(items[k]), kStrategy);
    }
    const bool same = SameBox(box, kept);
    kept = box;
    return same;
}

bool SameValue(const SegmentEntry& a, const SegmentEntry& b)
{
    // Both parts must match; the ids are the cheaper test and neither test has effects.
    return a.second == b.second && bgi::detail::equals<Segment>::apply(a.first, b.first, kStrategy);
}

// Orders the packing's entries by one coordinate of their centres.
template <std::size_t Dimension>
struct CentreLess {
    template <class Entry>
    bool operator()(const Entry& a, const Entry& b) const
    {
        return bg::get<Dimension>(a.m_Centre) < bg::get<Dimension>(b.m_Centre);
    }
};

// The quadratic split of an overflowing node's elements into two groups: seeds that waste the
// most area together, then the element whose groups' growths differ most, each to the group it
// grows less, until one group needs every remaining element to reach the minimum.
// Each element's bounds and their area are taken once: the bounds of a segment are the very
// numbers the library's view of it gives, and a box grown by them is the box grown by the
// segment's ends.
template <class Element, class IndexableOf>
void Redistribute(const Element* all, Element* first, std::uint32_t& firstCount, Element* second,
                  std::uint32_t& secondCount, SegmentBox& box1, SegmentBox& box2,
                  IndexableOf indexable)
{
    const std::size_t count = FlatSegmentTree::kMaxEntries + 1;
    // Written before read: a value's own construction would only clear what is copied over.
    struct Elements {
        Elements() {}
        union {
            Element m_Items[count];
        };
    } elements;
    Element* const copy = elements.m_Items;
    SegmentBox boxes[count];
    Content contents[count];
    double estimates[count];
    bool finite = true;
    for (std::size_t k = 0; k < count; ++k) {
        ::new (static_cast<void*>(copy + k)) Element(all[k]);
        boxes[k] = BoundsOf(indexable(all[k]));
        contents[k] = ContentOf(indexable(all[k]));
        estimates[k] = AreaEstimate(boxes[k]);
        finite = finite && IsFinite(boxes[k]);
    }
    std::size_t left = count;

    // The estimates come first: a pair whose estimate cannot reach the greatest lower bound seen
    // so far cannot be the seeds, and only the pairs left are taken exactly, in the same order.
    const std::size_t pairCount = count * (count - 1) / 2;
    std::uint16_t candidates[pairCount];
    double candidateHigh[pairCount];
    std::size_t candidateCount = 0;
    double threshold = 0.0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            double high = 0.0;
            if (finite) {
                const double area = GrownAreaEstimate(boxes[i], boxes[j]);
                const double free = (area - estimates[i]) - estimates[j];
                const double margin = EstimateMargin(area + estimates[i] + estimates[j]);
                if (!MayBeGreatest(free, margin, threshold, high))
                    continue;
            }
            candidates[candidateCount] = static_cast<std::uint16_t>(i * count + j);
            candidateHigh[candidateCount++] = high;
        }
    }
    Content greatest = 0;
    double greatestBelow = threshold;
    std::size_t seed1 = 0;
    std::size_t seed2 = 1;
    for (std::size_t c = 0; c < candidateCount; ++c) {
        if (finite && candidateHigh[c] < greatestBelow)
            continue;
        const std::size_t i = candidates[c] / count;
        const std::size_t j = candidates[c] % count;
        SegmentBox enlarged(boxes[i]);
        bgi::detail::expand(enlarged, boxes[j], kStrategy);
        const Content free = (bgi::detail::content(enlarged) - contents[i]) - contents[j];
        if (greatest < free) {
            greatest = free;
            greatestBelow = std::max(greatestBelow, Below(free));
            seed1 = i;
            seed2 = j;
        }
    }

    firstCount = 0;
    secondCount = 0;
    first[firstCount++] = copy[seed1];
    second[secondCount++] = copy[seed2];
    box1 = boxes[seed1];
    box2 = boxes[seed2];
    // An element leaves the copy by the last one taking its place.
    const auto take = [&](std::size_t k) {
        if (k != left - 1) {
            copy[k] = copy[left - 1];
            boxes[k] = boxes[left - 1];
            estimates[k] = estimates[left - 1];
        }
        --left;
    };
    if (seed1 < seed2) {
        take(seed2);
        take(seed1);
    } else {
        take(seed1);
        take(seed2);
    }

    Content content1 = bgi::detail::content(box1);
    Content content2 = bgi::detail::content(box2);
    double estimate1 = AreaEstimate(box1);
    double estimate2 = AreaEstimate(box2);
    std::size_t remaining = left;
    while (left > 0) {
        std::size_t chosen = left - 1;
        bool intoFirst = false;
        if (firstCount + remaining <= FlatSegmentTree::kMinEntries) {
            intoFirst = true;
        } else if (secondCount + remaining <= FlatSegmentTree::kMinEntries) {
            intoFirst = false;
        } else {
            // As for the seeds: estimates first, then the candidates left, in the same order.
            std::uint8_t candidates[count];
            double candidateHigh[count];
            std::size_t candidateCount = 0;
            double threshold = 0.0;
            for (std::size_t k = left; k-- > 0;) {
                double high = 0.0;
                if (finite) {
                    const double area1 = GrownAreaEstimate(box1, boxes[k]);
                    const double area2 = GrownAreaEstimate(box2, boxes[k]);
                    const double diff = std::fabs((area1 - estimate1) - (area2 - estimate2));
                    const double margin = EstimateMargin(area1 + estimate1 + area2 + estimate2);
                    if (!MayBeGreatest(diff, margin, threshold, high))
                        continue;
                }
                candidates[candidateCount] = static_cast<std::uint8_t>(k);
                candidateHigh[candidateCount++] = high;
            }
            Content greatestDiff = 0;
            double greatestDiffBelow = threshold;
            Content increase1 = 0;
            Content increase2 = 0;
            // From the last element to the first.
            for (std::size_t c = 0; c < candidateCount; ++c) {
                if (finite && candidateHigh[c] < greatestDiffBelow)
                    continue;
                const std::size_t k = candidates[c];
                SegmentBox enlarged1(box1);
                SegmentBox enlarged2(box2);
                bgi::detail::expand(enlarged1, boxes[k], kStrategy);
                bgi::detail::expand(enlarged2, boxes[k], kStrategy);
                const Content grow1 = bgi::detail::content(enlarged1) - content1;
                const Content grow2 = bgi::detail::content(enlarged2) - content2;
                const Content diff = grow1 < grow2 ? grow2 - grow1 : grow1 - grow2;
                if (greatestDiff < diff) {
                    greatestDiff = diff;
                    greatestDiffBelow = std::max(greatestDiffBelow, Below(diff));
                    chosen = k;
                    increase1 = grow1;
                    increase2 = grow2;
                }
            }
            intoFirst =
                increase1 < increase2 ||
                (increase1 == increase2 &&
                 (content1 < content2 || (content1 == content2 && firstCount <= secondCount)));
        }
        if (intoFirst) {
            first[firstCount++] = copy[chosen];
            bgi::detail::expand(box1, boxes[chosen], kStrategy);
            content1 = bgi::detail::content(box1);
            estimate1 = AreaEstimate(box1);
        } else {
            second[secondCount++] = copy[chosen];
            bgi::detail::expand(box2, boxes[chosen], kStrategy);
            content2 = bgi::detail::content(box2);
            estimate2 = AreaEstimate(box2);
        }
        take(chosen);
        --remaining;
    }
}

}  // namespace

struct FlatSegmentTree::PackEntry {
    SegmentPoint m_Centre;
    std::uint32_t m_Value;
};

struct FlatSegmentTree::RemoveState {
    const SegmentEntry& m_Value;
    SegmentBox m_Bounds;
    bool m_Removed;
    bool m_Underflow;
    // Whether the box of the node the value left is the box it had.
    bool m_BoxKept;
};

namespace {

// An empty node of either kind: a freed slot first, so the arrays grow only when none is left.
template <class Nodes>
std::uint32_t TakeNode(Nodes& nodes, std::vector<std::uint32_t>& freed)
{
    std::uint32_t index;
    if (!freed.empty()) {
        index = freed.back();
        freed.pop_back();
    } else {
        nodes.emplace_back();
        index = static_cast<std::uint32_t>(nodes.size() - 1);
    }
    nodes[index].m_Count = 0;
    return index;
}

}  // namespace

FlatSegmentTree::NodeIndex FlatSegmentTree::NewLeaf()
{
    return TakeNode(m_Leaves, m_FreeLeaves);
}

FlatSegmentTree::NodeIndex FlatSegmentTree::NewInternal()
{
    return TakeNode(m_Internals, m_FreeInternals);
}

void FlatSegmentTree::FreeLeaf(NodeIndex leaf)
{
    m_FreeLeaves.push_back(leaf);
}

void FlatSegmentTree::FreeInternal(NodeIndex node)
{
    m_FreeInternals.push_back(node);
}

FlatSegmentTree::FlatSegmentTree(const SegmentEntryVector& values)
{
    if (values.empty())
        return;
    if (values.size() >= std::numeric_limits<NodeIndex>::max())
        throw std::bad_alloc();
    // Each value's centre beside its index: the packing splits these into packets by repeated
    // selection along the longer side of each packet's box.
    std::vector<PackEntry, LargeBlockAllocator<PackEntry>> entries;
    entries.reserve(values.size());
    SegmentBox hint;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const Segment& segment = values[k].first;
        if (k == 0)
            bgi::detail::bounds(segment, hint, kStrategy);
        else
            bgi::detail::expand(hint, segment, kStrategy);
        SegmentPoint centre;
        bg::centroid(segment, centre);
        entries.push_back(PackEntry{centre, static_cast<std::uint32_t>(k)});
        if ((k & 0xFFF) == 0)
            ThrowIfCancelled();
    }

    const std::size_t count = values.size();
    std::size_t maxCount = 1;
    m_LeafsLevel = 0;
    for (std::size_t most = kMaxEntries; most < count; most *= kMaxEntries, ++m_LeafsLevel)
        maxCount = most;
    const std::size_t minCount = kMinEntries * (maxCount / kMaxEntries);

    // Room for the packed nodes and for the splits of the removals' reinsertions.
    const std::size_t leaves = count / kMaxEntries + count / (4 * kMaxEntries) + 2;
    m_Leaves.reserve(leaves);
    m_Internals.reserve(leaves / kMinEntries + 2);
    const Child root =
        PackLevel(entries.data(), entries.data() + count, hint, count, maxCount, minCount, values);
    m_Root = root.m_Node;
    m_Size = count;
}

FlatSegmentTree::Child FlatSegmentTree::PackLevel(PackEntry* first, PackEntry* last,
                                                  const SegmentBox& hint, std::size_t count,
                                                  std::size_t maxCount, std::size_t minCount,
                                                  const SegmentEntryVector& values)
{
    if (maxCount <= 1) {
        ThrowIfCancelled();
        const NodeIndex leaf = NewLeaf();
        Leaf& node = m_Leaves[leaf];
        SegmentBox box = BoundsOf(values[first->m_Value].first);
        node.m_Values[node.m_Count++] = values[first->m_Value];
        for (++first; first != last; ++first) {
            const SegmentEntry& value = values[first->m_Value];
            bgi::detail::expand(box, value.first, kStrategy);
            node.m_Values[node.m_Count++] = value;
        }
        return Child{box, leaf};
    }
    const NodeIndex node = NewInternal();
    SegmentBox box;
    bool boxSet = false;
    PackPackets(first, last, hint, count, maxCount, minCount, maxCount / kMaxEntries,
                minCount / kMaxEntries, node, box, boxSet, values);
    return Child{box, node};
}

void FlatSegmentTree::PackPackets(PackEntry* first, PackEntry* last, const SegmentBox& hint,
                                  std::size_t count, std::size_t maxCount, std::size_t minCount,
                                  std::size_t nextMax, std::size_t nextMin, NodeIndex node,
                                  SegmentBox& nodeBox, bool& boxSet,
                                  const SegmentEntryVector& values)
{
    if (count <= maxCount) {
        const Child child = PackLevel(first, last, hint, count, nextMax, nextMin, values);
        Internal& parent = m_Internals[node];
        parent.m_Children[parent.m_Count++] = child;
        if (!boxSet) {
            nodeBox = BoundsOf(child.m_Box);
            boxSet = true;
        } else {
            bgi::detail::expand(nodeBox, child.m_Box, kStrategy);
        }
        return;
    }

    std::size_t n = count / maxCount;
    std::size_t r = count % maxCount;
    std::size_t median = (n / 2) * maxCount;
    if (r != 0) {
        if (minCount <= r) {
            median = ((n + 1) / 2) * maxCount;
        } else {
            const std::size_t rest = count - minCount;
            n = rest / maxCount;
            r = rest % maxCount;
            if (r == 0)
                median = ((n + 1) / 2) * maxCount;
            else if (n == 0)
                median = r;
            else
                median = ((n + 2) / 2) * maxCount;
        }
    }

    const double width = bg::get<bg::max_corner, 0>(hint) - bg::get<bg::min_corner, 0>(hint);
    const double height = bg::get<bg::max_corner, 1>(hint) - bg::get<bg::min_corner, 1>(hint);
    // One selection over all of a large plan's segments takes a few milliseconds: asking the
    // flag between them answers a cancel in time.
    ThrowIfCancelled();
    SegmentBox left = hint;
    SegmentBox right = hint;
    if (!(width < height)) {
        std::nth_element(first, first + median, last, CentreLess<0>());
        const double middle = bg::get<bg::min_corner, 0>(hint) + width / 2;
        bg::set<bg::max_corner, 0>(left, middle);
        bg::set<bg::min_corner, 0>(right, middle);
    } else {
        std::nth_element(first, first + median, last, CentreLess<1>());
        const double middle = bg::get<bg::min_corner, 1>(hint) + height / 2;
        bg::set<bg::max_corner, 1>(left, middle);
        bg::set<bg::min_corner, 1>(right, middle);
    }
    PackPackets(first, first + median, left, median, maxCount, minCount, nextMax, nextMin, node,
                nodeBox, boxSet, values);
    PackPackets(first + median, last, right, count - median, maxCount, minCount, nextMax, nextMin,
                node, nodeBox, boxSet, values);
}

const SegmentEntry& FlatSegmentTree::Front() const
{
    NodeIndex node = m_Root;
    for (std::size_t level = 0; level < m_LeafsLevel; ++level)
        node = m_Internals[node].m_Children[0].m_Node;
    return m_Leaves[node].m_Values[0];
}

void FlatSegmentTree::Query(const SegmentQueryBox& box, std::vector<SegmentEntry>& found) const
{
    if (m_Root != kNoNode)
        QueryNode(m_Root, 0, box, found);
}

void FlatSegmentTree::QueryNode(NodeIndex node, std::size_t level, const SegmentQueryBox& box,
                                std::vector<SegmentEntry>& found) const
{
    if (level == m_LeafsLevel) {
        const Leaf& leaf = m_Leaves[node];
        for (std::uint32_t k = 0; k < leaf.m_Count; ++k) {
            const SegmentEntry& value = leaf.m_Values[k];
            if (bgi::detail::spatial_predicate_call<bgi::detail::predicates::intersects_tag>::apply(
                    value.first, box, kStrategy))
                found.push_back(value);
        }
        return;
    }
    const Internal& internal = m_Internals[node];
    for (std::uint32_t k = 0; k < internal.m_Count; ++k) {
        const Child& child = internal.m_Children[k];
        if (bgi::detail::spatial_predicate_call<bgi::detail::predicates::intersects_tag>::apply(
                child.m_Box, box, kStrategy))
            QueryNode(child.m_Node, level + 1, box, found);
    }
}

void FlatSegmentTree::AppendValues(std::vector<SegmentEntry>& values) const
{
    if (m_Root != kNoNode)
        AppendNode(m_Root, 0, values);
}

void FlatSegmentTree::AppendNode(NodeIndex node, std::size_t level,
                                 std::vector<SegmentEntry>& values) const
{
    if (level == m_LeafsLevel) {
        const Leaf& leaf = m_Leaves[node];
        values.insert(values.end(), leaf.m_Values, leaf.m_Values + leaf.m_Count);
        return;
    }
    const Internal& internal = m_Internals[node];
    for (std::uint32_t k = 0; k < internal.m_Count; ++k)
        AppendNode(internal.m_Children[k].m_Node, level + 1, values);
}

// Insertion ------------------------------------------------------------------------------------

namespace {

// The child whose box grows least in area to take the indexable; of equal growths the smaller
// box, of equal boxes the first.
template <class Children>
std::size_t ChooseChild(const Children* children, std::size_t count, const SegmentBox& indexable)
{
    std::size_t chosen = 0;
    Content smallestDiff = std::numeric_limits<Content>::max();
    double smallestDiffAbove = std::numeric_limits<double>::infinity();
    Content smallest = std::numeric_limits<Content>::max();
    const bool finite = IsFinite(indexable);
    for (std::size_t i = 0; i < count; ++i) {
        if (finite) {
            // A box that is no finite box gives no finite estimate and goes on.
            const double grown = GrownAreaEstimate(children[i].m_Box, indexable);
            const double own = AreaEstimate(children[i].m_Box);
            const double diff = grown - own;
            if (diff - EstimateMargin(grown + own) > smallestDiffAbove)
                continue;
        }
        SegmentBox grown(children[i].m_Box);
        bgi::detail::expand(grown, indexable, kStrategy);
        const Content content = bgi::detail::content(grown);
        const Content diff = content - bgi::detail::content(children[i].m_Box);
        if (diff < smallestDiff || (diff == smallestDiff && content < smallest)) {
            smallestDiff = diff;
            smallestDiffAbove = Above(diff);
            smallest = content;
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace

void FlatSegmentTree::ReserveForInsert()
{
    // A split per level and a new root at most: no node array moves while an insertion holds
    // places in it.
    if (m_Leaves.capacity() - m_Leaves.size() < 1 && m_FreeLeaves.empty())
        m_Leaves.reserve(m_Leaves.size() + m_Leaves.size() / 4 + 8);
    if (m_Internals.capacity() - m_Internals.size() < m_LeafsLevel + 2 &&
        m_FreeInternals.size() < m_LeafsLevel + 2)
        m_Internals.reserve(m_Internals.size() + m_Internals.size() / 4 + m_LeafsLevel + 8);
}

void FlatSegmentTree::Insert(const SegmentEntry& value)
{
    if (m_Root == kNoNode) {
        m_Root = NewLeaf();
        m_LeafsLevel = 0;
    }
    InsertValue(value);
    ++m_Size;
}

void FlatSegmentTree::InsertValue(const SegmentEntry& value)
{
    ReserveForInsert();
    const SegmentBox bounds = BoundsOf(value.first);
    if (m_LeafsLevel == 0) {
        Leaf& leaf = m_Leaves[m_Root];
        leaf.m_Values[leaf.m_Count++] = value;
        if (leaf.m_Count > kMaxEntries)
            SplitLeaf(m_Root, kNoNode, 0);
    } else {
        InsertValueBelow(m_Root, 0, kNoNode, 0, value, bounds);
    }
}

void FlatSegmentTree::InsertValueBelow(NodeIndex node, std::size_t level, NodeIndex parent,
                                       std::size_t childIndex, const SegmentEntry& value,
                                       const SegmentBox& bounds)
{
    Internal& internal = m_Internals[node];
    const std::size_t chosen = ChooseChild(internal.m_Children, internal.m_Count, bounds);
    Child& child = internal.m_Children[chosen];
    bgi::detail::expand(child.m_Box, bounds, kStrategy);
    if (level + 1 == m_LeafsLevel) {
        Leaf& leaf = m_Leaves[child.m_Node];
        leaf.m_Values[leaf.m_Count++] = value;
        if (leaf.m_Count > kMaxEntries)
            SplitLeaf(child.m_Node, node, chosen);
    } else {
        InsertValueBelow(child.m_Node, level + 1, node, chosen, value, bounds);
    }
    if (m_Internals[node].m_Count > kMaxEntries)
        SplitInternal(node, parent, childIndex);
}

void FlatSegmentTree::InsertChild(const Child& child, std::size_t relativeLevel)
{
    ReserveForInsert();
    const std::size_t targetLevel = m_LeafsLevel - relativeLevel;
    InsertChildBelow(m_Root, 0, kNoNode, 0, child, targetLevel);
}

void FlatSegmentTree::InsertChildBelow(NodeIndex node, std::size_t level, NodeIndex parent,
                                       std::size_t childIndex, const Child& child,
                                       std::size_t targetLevel)
{
    if (level < targetLevel) {
        Internal& internal = m_Internals[node];
        const std::size_t chosen = ChooseChild(internal.m_Children, internal.m_Count, child.m_Box);
        Child& next = internal.m_Children[chosen];
        bgi::detail::expand(next.m_Box, child.m_Box, kStrategy);
        InsertChildBelow(next.m_Node, level + 1, node, chosen, child, targetLevel);
    } else {
        Internal& internal = m_Internals[node];
        internal.m_Children[internal.m_Count++] = child;
    }
    if (m_Internals[node].m_Count > kMaxEntries)
        SplitInternal(node, parent, childIndex);
}

void FlatSegmentTree::SplitLeaf(NodeIndex leaf, NodeIndex parent, std::size_t childIndex)
{
    const NodeIndex second = NewLeaf();
    Leaf& node = m_Leaves[leaf];
    Leaf& other = m_Leaves[second];
    SegmentBox box1, box2;
    // Redistribute reads the elements before it writes the node.
    Redistribute(node.m_Values, node.m_Values, node.m_Count, other.m_Values, other.m_Count, box1,
                 box2, [](const SegmentEntry& value) -> const Segment& { return value.first; });
    AttachSplit(leaf, box1, second, box2, parent, childIndex);
}

void FlatSegmentTree::SplitInternal(NodeIndex node, NodeIndex parent, std::size_t childIndex)
{
    const NodeIndex second = NewInternal();
    Internal& internal = m_Internals[node];
    Internal& other = m_Internals[second];
    SegmentBox box1, box2;
    Redistribute(internal.m_Children, internal.m_Children, internal.m_Count, other.m_Children,
                 other.m_Count, box1, box2,
                 [](const Child& child) -> const SegmentBox& { return child.m_Box; });
    AttachSplit(node, box1, second, box2, parent, childIndex);
}

void FlatSegmentTree::AttachSplit(NodeIndex node, const SegmentBox& box1, NodeIndex second,
                                  const SegmentBox& box2, NodeIndex parent, std::size_t childIndex)
{
    if (parent != kNoNode) {
        Internal& up = m_Internals[parent];
        up.m_Children[childIndex].m_Box = box1;
        up.m_Children[up.m_Count++] = Child{box2, second};
        return;
    }
    const NodeIndex root = NewInternal();
    Internal& top = m_Internals[root];
    top.m_Children[0] = Child{box1, node};
    top.m_Children[1] = Child{box2, second};
    top.m_Count = 2;
    m_Root = root;
    ++m_LeafsLevel;
}

// Removal --------------------------------------------------------------------------------------

bool FlatSegmentTree::Remove(const SegmentEntry& value)
{
    if (m_Root == kNoNode)
        return false;
    RemoveState state{value, BoundsOf(value.first), false, false, false};
    m_Underflowed.clear();
    if (m_LeafsLevel == 0)
        RemoveFromLeaf(m_Root, kNoNode, 0, state);
    else
        RemoveFromInternal(m_Root, 0, kNoNode, 0, state);
    if (state.m_Removed)
        --m_Size;
    return state.m_Removed;
}

std::size_t FlatSegmentTree::Remove(const SegmentEntry* first, const SegmentEntry* last)
{
    std::size_t removed = 0;
    for (; first != last; ++first)
        removed += Remove(*first) ? 1 : 0;
    return removed;
}

void FlatSegmentTree::RemoveFromLeaf(NodeIndex leaf, NodeIndex parent, std::size_t childIndex,
                                     RemoveState& state)
{
    Leaf& node = m_Leaves[leaf];
    // The value that goes may differ from the one asked for: the library calls near copies equal.
    SegmentBox gone;
    for (std::uint32_t k = 0; k < node.m_Count; ++k) {
        if (SameValue(node.m_Values[k], state.m_Value)) {
            gone = BoundsOf(node.m_Values[k].first);
            if (k != node.m_Count - 1)
                node.m_Values[k] = node.m_Values[node.m_Count - 1];
            --node.m_Count;
            state.m_Removed = true;
            break;
        }
    }
    if (!state.m_Removed)
        return;
    state.m_Underflow = node.m_Count < kMinEntries;
    if (parent != kNoNode) {
        SegmentBox& kept = m_Internals[parent].m_Children[childIndex].m_Box;
        if (StrictlyInside(gone, kept)) {
            state.m_BoxKept = true;
            return;
        }
        state.m_BoxKept =
            RetakeBox(kept, node.m_Values, node.m_Count,
                      [](const SegmentEntry& value) -> const Segment& { return value.first; });
    }
}

void FlatSegmentTree::RemoveFromInternal(NodeIndex node, std::size_t level, NodeIndex parent,
                                         std::size_t childIndex, RemoveState& state)
{
    std::size_t k = 0;
    for (; k < m_Internals[node].m_Count; ++k) {
        // The library's test views the segment as the box of its ends, as these bounds are.
        if (!bg::covered_by(state.m_Bounds, m_Internals[node].m_Children[k].m_Box))
            continue;
        const NodeIndex child = m_Internals[node].m_Children[k].m_Node;
        if (level + 1 == m_LeafsLevel)
            RemoveFromLeaf(child, node, k, state);
        else
            RemoveFromInternal(child, level + 1, node, k, state);
        if (state.m_Removed)
            break;
    }
    if (!state.m_Removed)
        return;

    Internal& internal = m_Internals[node];
    if (state.m_Underflow) {
        m_Underflowed.emplace_back(m_LeafsLevel - level, internal.m_Children[k].m_Node);
        if (k != internal.m_Count - 1)
            internal.m_Children[k] = internal.m_Children[internal.m_Count - 1];
        --internal.m_Count;
        state.m_Underflow = internal.m_Count < kMinEntries;
        state.m_BoxKept = false;
    }
    if (parent != kNoNode) {
        // Its children's boxes as they were: so is the box around them.
        if (state.m_BoxKept)
            return;
        SegmentBox& kept = m_Internals[parent].m_Children[childIndex].m_Box;
        state.m_BoxKept =
            RetakeBox(kept, internal.m_Children, internal.m_Count,
                      [](const Child& child) -> const SegmentBox& { return child.m_Box; });
        return;
    }

    Reinsert();
    // The old root keeps a single child or none: the tree loses a level.
    if (m_Internals[node].m_Count <= 1) {
        const NodeIndex old = m_Root;
        if (m_Internals[node].m_Count == 0)
            m_Root = kNoNode;
        else
            m_Root = m_Internals[node].m_Children[0].m_Node;
        --m_LeafsLevel;
        FreeInternal(old);
    }
}

void FlatSegmentTree::Reinsert()
{
    // Nodes nearer the root first; each node's entries in their order.
    for (std::size_t u = m_Underflowed.size(); u-- > 0;) {
        const std::size_t relative = m_Underflowed[u].first;
        const NodeIndex node = m_Underflowed[u].second;
        if (relative == 1) {
            // The leaf stays out of the free list until its values are in: they are read from it.
            for (std::uint32_t k = 0; k < m_Leaves[node].m_Count; ++k) {
                const SegmentEntry value = m_Leaves[node].m_Values[k];
                InsertValue(value);
            }
            FreeLeaf(node);
        } else {
            for (std::uint32_t k = 0; k < m_Internals[node].m_Count; ++k) {
                const Child child = m_Internals[node].m_Children[k];
                InsertChild(child, relative - 1);
            }
            FreeInternal(node);
        }
    }
}
