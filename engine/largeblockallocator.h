// An allocator for the engine's large working tables: a table of a large page or more takes
// whole large pages of its own, and elements of plain types are left as they are until the
// table's own pass writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/largepages.h"

template <class T>
class LargeBlockAllocator {
public:
    typedef T value_type;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {}

    // A fresh small page costs a fault of several microseconds in this machine's virtual
    // memory: a table of tens of megabytes filled in one pass spent most of its time on them.
    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        void* block = nullptr;
        if (bytes < kLargePageBytes) {
            block = std::malloc(bytes ? bytes : 1);
        } else {
            if (bytes > SIZE_MAX - kLargePageBytes)
                throw std::bad_alloc();
            const std::size_t whole =
                (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
            block = std::aligned_alloc(kLargePageBytes, whole);
            if (block)
                AdviseLargePages(block, whole);
        }
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }

    // Growing a table of plain values writes nothing: the pass that fills it writes every
    // element it reads, and a zero fill first would touch every page twice.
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
