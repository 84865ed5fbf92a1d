// Advice that a large block takes large pages: the one place that knows their size and how to
// ask for them, for the reader's blocks, the engine's pools and its large tables alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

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

// A block of `bytes` in whole large pages of its own where it holds one or more; a smaller block
// is left to the ordinary heap. Throws std::bad_alloc when the memory cannot be had; freed with
// FreeLargeBlock.
inline void* AllocateLargeBlock(std::size_t bytes)
{
    if (bytes < kLargePageBytes) {
        if (void* block = std::malloc(bytes ? bytes : 1))
            return block;
        throw std::bad_alloc();
    }
    if (bytes > SIZE_MAX - kLargePageBytes)
        throw std::bad_alloc();
    const std::size_t whole = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    void* block = std::aligned_alloc(kLargePageBytes, whole);
    if (!block)
        throw std::bad_alloc();
    AdviseLargePages(block, whole);
    return block;
}

inline void FreeLargeBlock(void* block) noexcept
{
    std::free(block);
}

// An allocator for large tables and buffers filled in one pass: a block of a large page or more
// takes whole large pages of its own, and elements of plain types are left as the memory was
// until the pass that fills them writes them.
template <class T>
class LargeBlockAllocator {
public:
    typedef T value_type;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t) noexcept { FreeLargeBlock(block); }

    // Sizing a table writes nothing: a zero fill before the pass that fills it would touch every
    // page twice.
    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const LargeBlockAllocator<U>&) const noexcept
    {
        return false;
    }
};
