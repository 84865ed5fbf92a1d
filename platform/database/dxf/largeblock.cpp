#include "database/dxf/largeblock.h"

#include "runtime/largepages.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A block smaller than a large page is left to the ordinary heap.
const std::size_t kLargePage = kLargePageBytes;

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
    AdviseLargePages(block, whole);
    return block;
}

void freeLargeBlock(void* block) noexcept
{
    std::free(block);
}

}  // namespace dxf
