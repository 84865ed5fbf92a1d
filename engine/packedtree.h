// R-trees packed from a range of values with the cancel flag asked as the values are copied in
// and while their entries are sorted. Packing the segments of a large drawing takes several
// hundred milliseconds in one call; a cancel must not wait for its end. The packing frees
// whatever part of the tree it has built when a copy or a sort throws, so a cancel leaves nothing
// behind.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include <boost/iterator/transform_iterator.hpp>

#include "engine/blockpool.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"

// Passes a value through unchanged, after asking the cancel flag. The packing keeps one iterator
// per value beside the value's centre and splits those entries into packets by repeated selection,
// all before it fills the first leaf: on 600,000 segments that is 150 ms and more without a single
// value read. Each entry moved in those selections assigns this view, so the flag is asked there
// too; the check stays inline because it runs millions of times per packing.
template <class Value>
struct CancelPollingView {
    CancelPollingView() = default;
    CancelPollingView(const CancelPollingView&) = default;
    CancelPollingView& operator=(const CancelPollingView&)
    {
        if (g_CancelFlag.load(std::memory_order_relaxed))
            ThrowCancel();
        return *this;
    }
    const Value& operator()(const Value& value) const
    {
        ThrowIfCancelled();
        return value;
    }
};

// A huge page: a pool this size is mapped on its own and faults once per chunk.
constexpr std::size_t kTreeNodeChunkBytes = std::size_t(2) << 20;

// A pool of blocks of one size for tree nodes. A tree takes and frees its nodes one at a time
// while it grows, splits and shrinks: hundreds of thousands of blocks of several hundred bytes,
// which the heap would keep merging and splitting, and leave scattered in its free lists once the
// trees are gone. The chunks of the pool go back to the system with their last node.
template <std::size_t Bytes>
BlockPool& TreeNodePool()
{
    // Constant-initialized and never destroyed: a tree released during static destruction still
    // finds its pool.
    static BlockPool pool(Bytes, kTreeNodeChunkBytes);
    return pool;
}

// Allocates a tree's nodes after asking the cancel flag. Copying the segment tree of a large plan
// takes close to 100 ms inside the tree's own code, one node allocation after the other; this is
// where such a copy can stop. The trees free what they built when an allocation throws.
// Single nodes come from the pool of their size; the tree's behaviour depends on nothing but the
// values, so only where its nodes live changes.
template <class T>
struct CancelPollingAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        typedef CancelPollingAllocator<U> other;
    };
    CancelPollingAllocator() = default;
    template <class U>
    CancelPollingAllocator(const CancelPollingAllocator<U>&) noexcept
    {}
    T* allocate(std::size_t count)
    {
        if (g_CancelFlag.load(std::memory_order_relaxed))
            ThrowCancel();
        static_assert(alignof(T) <= alignof(void*), "pool blocks keep the alignment of a pointer");
        if (count == 1)
            return static_cast<T*>(TreeNodePool<sizeof(T)>().Allocate());
        return std::allocator<T>::allocate(count);
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        if (count == 1)
            TreeNodePool<sizeof(T)>().Free(block);
        else
            std::allocator<T>::deallocate(block, count);
    }
};

template <class T, class U>
bool operator==(const CancelPollingAllocator<T>&, const CancelPollingAllocator<U>&)
{
    return true;
}

template <class T, class U>
bool operator!=(const CancelPollingAllocator<T>&, const CancelPollingAllocator<U>&)
{
    return false;
}

// The tree packed from the values, exactly as Tree(values.begin(), values.end()) packs it.
template <class Tree, class Value>
Tree PackTree(const std::vector<Value>& values)
{
    // The packing sorts entries that each hold an iterator: plain pointers keep them small.
    const CancelPollingView<Value> view;
    const Value* first = values.data();
    return Tree(boost::make_transform_iterator(first, view),
                boost::make_transform_iterator(first + values.size(), view));
}

// The same from any range, gathered into one block first.
template <class Tree, class Iterator>
Tree PackTree(Iterator first, Iterator last)
{
    typedef typename std::iterator_traits<Iterator>::value_type Value;
    const std::vector<Value> values(first, last);
    ThrowIfCancelled();
    return PackTree<Tree>(values);
}
