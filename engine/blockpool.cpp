#include "engine/blockpool.h"

#include <new>
#include <type_traits>

static_assert(std::is_trivially_destructible<BlockPool>::value,
              "a pool must outlive every object freed during static destruction");

void* BlockPool::Allocate()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    void* block = nullptr;
    if (m_Free) {
        block = m_Free;
        m_Free = m_Free->m_Next;
    } else {
        if (m_Fresh == m_FreshEnd) {
            char* memory =
                static_cast<char*>(::operator new(kHeaderBytes + m_BlockSize * m_BlocksPerChunk));
            Chunk* chunk = reinterpret_cast<Chunk*>(memory);
            chunk->m_Next = m_Chunks;
            m_Chunks = chunk;
            ++m_ChunkCount;
            m_Fresh = memory + kHeaderBytes;
            m_FreshEnd = m_Fresh + m_BlockSize * m_BlocksPerChunk;
        }
        block = m_Fresh;
        m_Fresh += m_BlockSize;
    }
    ++m_Live;
    return block;
}

void BlockPool::Free(void* block) noexcept
{
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->m_Next = m_Free;
    m_Free = freed;
    if (--m_Live == 0)
        ReleaseChunks();
}

void BlockPool::ReleaseChunks() noexcept
{
    while (m_Chunks) {
        Chunk* next = m_Chunks->m_Next;
        ::operator delete(m_Chunks);
        m_Chunks = next;
    }
    m_ChunkCount = 0;
    m_Free = nullptr;
    m_Fresh = nullptr;
    m_FreshEnd = nullptr;
}

std::size_t BlockPool::LiveBlocks() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Live;
}

std::size_t BlockPool::ChunkCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ChunkCount;
}
