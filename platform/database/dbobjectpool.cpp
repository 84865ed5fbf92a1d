#include "database/dbobjectpool.h"

#include "runtime/largepages.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace dbpool {

// The head of a pool block: the objects made in it that are not deleted yet, plus one while a
// pool still fills it.
struct alignas(64) Block {
    std::atomic<std::size_t> live{1};
};

}  // namespace dbpool

namespace {

using dbpool::Block;

// One large page: a block smaller than that would not get one.
const std::size_t kBlockBytes = std::size_t(2) << 20;
// Larger objects (a polyline with many vertices keeps them elsewhere anyway) are left to the
// heap, so that a block is not ended early by one of them.
const std::size_t kLargestPooledBytes = std::size_t(4) << 10;

// Before every object: where its memory came from, so that delete needs nothing else.
struct alignas(16) Tag {
    Block* block;  // null for the heap
};
static_assert(sizeof(Tag) == 16, "objects stay aligned to 16 bytes");

thread_local DbObjectPool* t_pool = nullptr;

void releaseBlock(Block* block) noexcept
{
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    block->~Block();
    FreeLargeBlock(block);
}

}  // namespace

DbObjectPool::~DbObjectPool()
{
    if (m_block)
        releaseBlock(m_block);
}

DbObjectPoolScope::DbObjectPoolScope(DbObjectPool& pool) noexcept : m_outer(t_pool)
{
    t_pool = &pool;
}

DbObjectPoolScope::~DbObjectPoolScope()
{
    t_pool = m_outer;
}

void* DbObjectPool::allocate(std::size_t bytes)
{
    const std::size_t whole = sizeof(Tag) + (bytes + 15) / 16 * 16;
    if (!m_block || whole > static_cast<std::size_t>(m_end - m_next)) {
        char* memory = static_cast<char*>(AllocateLargeBlock(kBlockBytes));
        Block* fresh = ::new (memory) Block;
        if (m_block)
            releaseBlock(m_block);
        m_block = fresh;
        m_next = memory + sizeof(Block);
        m_end = memory + kBlockBytes;
    }
    m_block->live.fetch_add(1, std::memory_order_relaxed);
    Tag* tag = ::new (m_next) Tag{m_block};
    m_next += whole;
    return tag + 1;
}

namespace dbpool {

void* allocateObject(std::size_t bytes)
{
    if (t_pool && bytes <= kLargestPooledBytes)
        return t_pool->allocate(bytes);
    if (bytes > SIZE_MAX - sizeof(Tag))
        throw std::bad_alloc();
    Tag* tag = ::new (::operator new(sizeof(Tag) + bytes)) Tag{nullptr};
    return tag + 1;
}

void freeObject(void* object) noexcept
{
    if (!object)
        return;
    Tag* tag = static_cast<Tag*>(object) - 1;
    if (Block* block = tag->block)
        releaseBlock(block);
    else
        ::operator delete(tag);
}

}  // namespace dbpool
