// R-trees packed from a range of values with the cancel flag asked as the values are copied in.
// Packing the segments of a large drawing takes several hundred milliseconds in one call; a
// cancel must not wait for its end. The packing frees whatever part of the tree it has built
// when a value's copy throws, so a cancel leaves nothing behind.
#pragma once

#include <iterator>
#include <vector>

#include <boost/iterator/transform_iterator.hpp>

#include "shell/mrvexception.h"

// Passes a value through unchanged, after asking the cancel flag.
template <class Value>
struct CancelPollingView {
    const Value& operator()(const Value& value) const
    {
        ThrowIfCancelled();
        return value;
    }
};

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
