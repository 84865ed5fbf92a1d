#include "database/dbarena.h"

#include "database/dbobject.h"
#include "runtime/largepages.h"

#include <algorithm>
#include <cstdint>

namespace {

// Blocks grow from the first to the largest size, so that a small drawing keeps a small
// footprint; a request above the own-block size (a record with a very long list of groups) gets
// a block of its own, so that little of a block is left over.
const std::size_t kFirstBlockBytes = std::size_t(64) << 10;
const std::size_t kLargestBlockBytes = std::size_t(2) << 20;
const std::size_t kOwnBlockBytes = std::size_t(32) << 10;

}  // namespace

DbObjectArena::~DbObjectArena()
{
    for (void* block : m_blocks)
        FreeLargeBlock(block);
}

// Not locked: only the reader allocates, while it fills a database that no other thread sees
// until the read is done.
void* DbObjectArena::allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes > kOwnBlockBytes) {
        keepRoomForBlock();
        void* block = AllocateLargeBlock(bytes);
        m_blocks.push_back(block);
        return block;
    }
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(m_next) + alignment - 1) &
                              ~static_cast<std::uintptr_t>(alignment - 1);
    if (!m_next || at + bytes > reinterpret_cast<std::uintptr_t>(m_end)) {
        keepRoomForBlock();
        const std::size_t blockBytes =
            m_start ? std::min(2 * static_cast<std::size_t>(m_end - m_start), kLargestBlockBytes)
                    : kFirstBlockBytes;
        char* block = static_cast<char*>(AllocateLargeBlock(blockBytes));
        m_blocks.push_back(block);
        m_start = block;
        m_next = block + bytes;
        m_end = block + blockBytes;
        return block;
    }
    m_next = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

void DbObjectArena::keepRoomForBlock()
{
    // Room first, so that a block once taken is always kept for freeing.
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(2 * m_blocks.size() + 8);
}

void DbObjectArena::markInArena(AcDbObject* object) noexcept
{
    object->m_inArena = true;
}

void DbObjectArena::dispose(AcDbObject* object) noexcept
{
    if (!object)
        return;
    if (object->m_inArena)
        object->~AcDbObject();
    else
        delete object;
}
