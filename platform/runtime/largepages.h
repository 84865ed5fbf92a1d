// Advice that a large block takes large pages: the one place that knows their size and how to
// ask for them, for the reader's blocks, the engine's pools and its large tables alike.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// The large pages wholly inside the block take one fault each instead of one per small page:
// in this machine's virtual memory a fault costs microseconds, and a block of tens of megabytes
// takes thousands of them. Only advice: a block without a whole large page, or a system without
// them, is left as it is.
// The size of the system's large pages on the machines we run on.
constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

inline void AdviseLargePages(const void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = kLargePageBytes;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t last = (start + bytes) / kLargePage * kLargePage;
    if (block && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Reserves room for `count` elements in a vector that is about to be filled, in large pages.
template <class Vector>
void ReserveInLargePages(Vector& vector, std::size_t count)
{
    vector.reserve(count);
    AdviseLargePages(vector.data(), vector.capacity() * sizeof(*vector.data()));
}
