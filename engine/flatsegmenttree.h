// The segment tree of the pair search, with its nodes in two arrays instead of one heap block
// each. The pair search takes the tree's first segment, queries and removes segments in turn;
// which segment comes first after each removal decides the order in which pairs are examined,
// and the results depend on that order in their last bits. So this tree keeps exactly the nodes
// the library's quadratic R-tree (16 entries at most, 4 at least) would keep: the same packing,
// the same choice of subtree, the same split, the same removal with the reinsertion of what
// underflowing nodes held, and the same order of entries in every node. What it saves is the
// library's allocation, copying and visiting of one node at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/segmenttree.h"
#include "runtime/largepages.h"

class FlatSegmentTree {
public:
    static constexpr std::size_t kMaxEntries = 16;
    static constexpr std::size_t kMinEntries = 4;

    FlatSegmentTree() = default;
    // Packed from the values as the library's tree packs them. Asks the cancel flag while the
    // values are sorted into packets and the nodes filled.
    explicit FlatSegmentTree(const SegmentEntryVector& values);

    std::size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

    // The first value in depth-first order: what the library tree's begin() gives. Not for an
    // empty tree.
    const SegmentEntry& Front() const;

    // Appends the values whose segments meet the box, in the library's order.
    void Query(const SegmentQueryBox& box, std::vector<SegmentEntry>& found) const;

    // Removes one value equal to each of [first, last) in turn, equal as the library compares
    // values (the same id, and segments it calls equal, a reversed one among them); the number
    // removed.
    std::size_t Remove(const SegmentEntry* first, const SegmentEntry* last);
    bool Remove(const SegmentEntry& value);

    void Insert(const SegmentEntry& value);

    // Every value in depth-first order.
    void AppendValues(std::vector<SegmentEntry>& values) const;

private:
    typedef std::uint32_t NodeIndex;
    static constexpr NodeIndex kNoNode = ~NodeIndex(0);

    struct Leaf {
        // The values are left unset until written: a packed tree makes tens of thousands of
        // leaves, and a copy copies only the values a leaf holds.
        Leaf() {}
        Leaf(const Leaf& other) : m_Count(other.m_Count)
        {
            std::uninitialized_copy(other.m_Values, other.m_Values + m_Count, m_Values);
        }
        Leaf& operator=(const Leaf& other)
        {
            m_Count = other.m_Count;
            std::uninitialized_copy(other.m_Values, other.m_Values + m_Count, m_Values);
            return *this;
        }
        ~Leaf() {}

        std::uint32_t m_Count = 0;
        union {
            // One more than the most a node keeps: an insertion overflows it before it splits.
            SegmentEntry m_Values[kMaxEntries + 1];
        };
    };
    static_assert(std::is_trivially_destructible<SegmentEntry>::value &&
                      std::is_trivially_copy_constructible<SegmentEntry>::value,
                  "a leaf writes its values over whatever its memory holds");
    struct Child {
        SegmentBox m_Box;
        NodeIndex m_Node;
    };
    struct Internal {
        std::uint32_t m_Count;
        Child m_Children[kMaxEntries + 1];
    };
    struct PackEntry;
    struct RemoveState;

    NodeIndex NewLeaf();
    NodeIndex NewInternal();
    void FreeLeaf(NodeIndex leaf);
    void FreeInternal(NodeIndex node);
    void ReserveForInsert();

    Child PackLevel(PackEntry* first, PackEntry* last, const SegmentBox& hint, std::size_t count,
                    std::size_t maxCount, std::size_t minCount, const SegmentEntryVector& values);
    void PackPackets(PackEntry* first, PackEntry* last, const SegmentBox& hint, std::size_t count,
                     std::size_t maxCount, std::size_t minCount, std::size_t nextMax,
                     std::size_t nextMin, NodeIndex node, SegmentBox& nodeBox, bool& boxSet,
                     const SegmentEntryVector& values);

    void InsertValue(const SegmentEntry& value);
    void InsertValueBelow(NodeIndex node, std::size_t level, NodeIndex parent,
                          std::size_t childIndex, const SegmentEntry& value,
                          const SegmentBox& bounds);
    void InsertChildBelow(NodeIndex node, std::size_t level, NodeIndex parent,
                          std::size_t childIndex, const Child& child, std::size_t targetLevel);
    void InsertChild(const Child& child, std::size_t relativeLevel);
    void SplitLeaf(NodeIndex leaf, NodeIndex parent, std::size_t childIndex);
    void SplitInternal(NodeIndex node, NodeIndex parent, std::size_t childIndex);
    void AttachSplit(NodeIndex node, const SegmentBox& box1, NodeIndex second,
                     const SegmentBox& box2, NodeIndex parent, std::size_t childIndex);

    void RemoveFromInternal(NodeIndex node, std::size_t level, NodeIndex parent,
                            std::size_t childIndex, RemoveState& state);
    void RemoveFromLeaf(NodeIndex leaf, NodeIndex parent, std::size_t childIndex,
                        RemoveState& state);
    void Reinsert();

    void QueryNode(NodeIndex node, std::size_t level, const SegmentQueryBox& box,
                   std::vector<SegmentEntry>& found) const;
    void AppendNode(NodeIndex node, std::size_t level, std::vector<SegmentEntry>& values) const;

    // Node arrays in large pages: a large plan's tree takes tens of megabytes, which would
    // otherwise fault in one small page at a time, and again for every copy.
    std::vector<Leaf, LargeBlockAllocator<Leaf>> m_Leaves;
    std::vector<Internal, LargeBlockAllocator<Internal>> m_Internals;
    std::vector<NodeIndex> m_FreeLeaves;
    std::vector<NodeIndex> m_FreeInternals;
    // Nodes that underflowed in one removal, with their level counted up from the leaves (1 for
    // a leaf), in the order they left their parents.
    std::vector<std::pair<std::size_t, NodeIndex>> m_Underflowed;
    NodeIndex m_Root = kNoNode;
    // Depth of the leaves; 0 while the root is a leaf.
    std::size_t m_LeafsLevel = 0;
    std::size_t m_Size = 0;
};

// One tree per size class of the elements, in ascending class order.
typedef std::list<FlatSegmentTree> FlatTreeList;

// BuildTreeList for the pair search's trees.
int BuildTreeList(ElementList& list, FlatTreeList& trees, TraitsDeque& traits);
