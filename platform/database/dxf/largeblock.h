// Memory for the reader's few large blocks (the file's text, its list of groups). A block of a
// drawing of many megabytes is written once from start to end, and every first write to a
// 4 KiB page costs the system a fault of its own: those faults cost more than scanning the
// text. Large blocks are therefore asked of the system in whole large pages where it offers
// them, and their elements are left uninitialised until written.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace dxf {

// Throws std::bad_alloc when the memory cannot be had; freed with freeLargeBlock.
void* allocateLargeBlock(std::size_t bytes);
void freeLargeBlock(void* block) noexcept;

template <class T>
class LargeBlockAllocator {
public:
    typedef T value_type;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t n) { return static_cast<T*>(allocateLargeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { freeLargeBlock(p); }

    // A default-made element is left as the memory was (for bytes of text: unwritten), so that
    // sizing a block does not write every page of it once before it is filled.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
    friend bool operator!=(const LargeBlockAllocator&, const LargeBlockAllocator&) { return false; }
};

}  // namespace dxf
