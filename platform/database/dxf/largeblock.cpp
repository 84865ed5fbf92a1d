#include "database/dxf/largeblock.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {

// The size of the system's large pages on the machines we run on; a smaller block is left to
// the ordinary heap.
const std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace

namespace dxf {

void* allocateLargeBlock(std::size_t bytes)
{
    if (bytes < kLargePage) {
        if (void* block = std::malloc(bytes ? bytes : 1))
            return block;
        throw std::bad_alloc();
    }
    if (bytes > SIZE_MAX - kLargePage)
        throw std::bad_alloc();
    const std::size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* block = std::aligned_alloc(kLargePage, whole);
    if (!block)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no large pages to give, the block is ordinary memory.
    madvise(block, whole, MADV_HUGEPAGE);
#endif
    return block;
}

void freeLargeBlock(void* block) noexcept
{
    std::free(block);
}

}  // namespace dxf
