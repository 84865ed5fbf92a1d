// Sorts that answer a cancel while they run. Sorting the million end records of a large drawing
// takes tens of milliseconds in one call, too long to hold a cancel. The comparison asks the
// flag every few thousand calls; a cancel throws out of the sort and leaves the range in an
// unspecified order, so these are for ranges the cancelled step throws away.
#pragma once

#include <algorithm>
#include <cstdint>

#include "run/runflags.h"
#include "shell/mrvexception.h"

template <class Compare>
class CancelPollingLess {
public:
    CancelPollingLess(Compare less, uint32_t* calls) : m_Less(less), m_Calls(calls) {}
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        // The sort copies its comparison into every recursion: the count lives with the caller.
        if ((++*m_Calls & 0xFFF) == 0 && g_CancelFlag.load(std::memory_order_relaxed))
            ThrowCancel();
        return m_Less(a, b);
    }

private:
    Compare m_Less;
    uint32_t* m_Calls;
};

template <class Iterator, class Compare>
void CancellableSort(Iterator first, Iterator last, Compare less)
{
    uint32_t calls = 0;
    std::sort(first, last, CancelPollingLess<Compare>(less, &calls));
}

template <class Iterator, class Compare>
void CancellableStableSort(Iterator first, Iterator last, Compare less)
{
    uint32_t calls = 0;
    std::stable_sort(first, last, CancelPollingLess<Compare>(less, &calls));
}
