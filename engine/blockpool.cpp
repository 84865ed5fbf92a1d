/*
 * Hands out blocks of one size, cut from large chunks, and gives emptied chunks back to the
 * system. A chunk consists of aligned granules that each begin with a pointer to the chunk, so a
 * freed block finds its chunk from its address alone. Each chunk is on one of three lists: with
 * room, full, or evacuating. Evacuation takes sparse chunks out of allocation so that their blocks
 * can drain. Allocate, Free, the evacuation calls and the counters take the mutex; the helpers
 * rely on it being held.
 */
#include "engine/blockpool.h"

#include "runtime/largepages.h"

#include <cstdint>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

static_assert(std::is_trivially_destructible<BlockPool>::value,
              "a pool must outlive every object freed during static destruction");

namespace {

constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

// The pages of a released chunk go back to the system before the chunk goes back to the heap:
// the heap keeps a freed block's pages, and a chunk freed in the middle of it would stay in the
// process however little the stages after it need. The first page is kept for the heap's own
// records of the freed block.
void DropPages(void* memory, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory);
    // Rounded up so that at least one whole page stays: with 4096-byte pages a start of 65536
    // gives 69632, and 65540 gives 73728. The end is rounded down, since its last page may also
    // hold memory of others.
    const std::uintptr_t first = (start + 2 * page - 1) / page * page;
    const std::uintptr_t last = (start + bytes) / page * page;
    if (page > 0 && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace

// Works only for blocks of this pool and needs a granule size that is a power of two. With 64 KiB
// granules, address 0x12345678 is masked to 0x12340000, where the chunk pointer lies.
BlockPool::Chunk* BlockPool::ChunkOf(const void* block) const
{
    const std::uintptr_t granule =
        reinterpret_cast<std::uintptr_t>(block) & ~static_cast<std::uintptr_t>(m_GranuleBytes - 1);
    return *reinterpret_cast<Chunk* const*>(granule);
}

// Depends on the chunk size alone, so a chunk is returned the same way it was fetched.
bool BlockPool::IsMapped() const
{
#if defined(__linux__)
    return m_ChunkBytes >= kHugePageBytes;
#else
    return false;
#endif
}

char* BlockPool::FetchChunkMemory()
{
#if defined(__linux__)
    if (IsMapped()) {
        // The system aligns a mapping to a page only: twice the size holds a chunk that starts
        // on a multiple of its size, and the rest goes back at once.
        const std::size_t span = 2 * m_ChunkBytes;
        void* mapped =
            mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        char* base = static_cast<char*>(mapped);
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(base);
        // With 2 MiB chunks and a mapping at 5 MiB, the chunk starts at 6 MiB; the 1 MiB before it
        // and the 1 MiB after 8 MiB are unmapped. The outer remainder makes the shift zero when
        // the start is already aligned.
        char* memory = base + ((m_ChunkBytes - start % m_ChunkBytes) % m_ChunkBytes);
        if (memory > base)
            munmap(base, static_cast<std::size_t>(memory - base));
        char* end = base + span;
        if (end > memory + m_ChunkBytes)
            munmap(memory + m_ChunkBytes, static_cast<std::size_t>(end - memory - m_ChunkBytes));
        AdviseLargePages(memory, m_ChunkBytes);
        return memory;
    }
#endif
    return static_cast<char*>(::operator new(m_ChunkBytes, std::align_val_t(m_GranuleBytes)));
}

void BlockPool::ReturnChunkMemory(char* memory) noexcept
{
#if defined(__linux__)
    if (IsMapped()) {
        munmap(memory, m_ChunkBytes);
        return;
    }
#endif
    DropPages(memory, m_ChunkBytes);
    ::operator delete(memory, std::align_val_t(m_GranuleBytes));
}

// The memory is fetched first, so if that throws, the pool is unchanged. The Chunk record lies in
// the first granule behind its pointer, and kHeaderBytes must cover both, or the first block would
// overlap them.
BlockPool::Chunk* BlockPool::NewChunk()
{
    char* memory = FetchChunkMemory();
    Chunk* chunk = reinterpret_cast<Chunk*>(memory + kGranuleHeaderBytes);
    *reinterpret_cast<Chunk**>(memory) = chunk;
    chunk->m_Prev = nullptr;
    chunk->m_Next = nullptr;
    chunk->m_Free = nullptr;
    chunk->m_Carve = memory + kHeaderBytes;
    chunk->m_CarveLeft = m_BlocksPerGranule;
    chunk->m_NextGranule = 1;
    chunk->m_Live = 0;
    chunk->m_State = kRoom;
    chunk->m_Next = m_Room;
    if (m_Room)
        m_Room->m_Prev = chunk;
    m_Room = chunk;
    ++m_ChunkCount;
    return chunk;
}

// Called only while the chunk has blocks never handed out.
void* BlockPool::Carve(Chunk* chunk) noexcept
{
    // A granule's pointer is written only when carving reaches it, before its first block goes
    // out, because ChunkOf reads it as soon as that block is freed.
    if (chunk->m_CarveLeft == 0) {
        char* granule = reinterpret_cast<char*>(chunk) - kGranuleHeaderBytes +
                        chunk->m_NextGranule * m_GranuleBytes;
        ++chunk->m_NextGranule;
        *reinterpret_cast<Chunk**>(granule) = chunk;
        chunk->m_Carve = granule + kHeaderBytes;
        chunk->m_CarveLeft = m_BlocksPerGranule;
    }
    void* block = chunk->m_Carve;
    chunk->m_Carve += m_BlockSize;
    --chunk->m_CarveLeft;
    return block;
}

// Returns the list head by reference, so that Unlink and Move can change it.
BlockPool::Chunk*& BlockPool::ListOf(ChunkState state)
{
    switch (state) {
    case kFull:
        return m_Full;
    case kEvacuating:
        return m_Evacuating;
    case kRoom:
        break;
    }
    return m_Room;
}

// The list is chosen by m_State, so the state must still be the old one here. The chunk's own
// links stay stale until Move sets them.
void BlockPool::Unlink(Chunk* chunk) noexcept
{
    Chunk*& list = ListOf(chunk->m_State);
    if (chunk->m_Prev)
        chunk->m_Prev->m_Next = chunk->m_Next;
    else
        list = chunk->m_Next;
    if (chunk->m_Next)
        chunk->m_Next->m_Prev = chunk->m_Prev;
}

void BlockPool::Move(Chunk* chunk, ChunkState state) noexcept
{
    Unlink(chunk);
    Chunk*& to = ListOf(state);
    chunk->m_Prev = nullptr;
    chunk->m_Next = to;
    if (to)
        to->m_Prev = chunk;
    to = chunk;
    chunk->m_State = state;
}

void* BlockPool::Allocate()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Chunk* chunk = m_Room ? m_Room : NewChunk();
    void* block;
    if (chunk->m_Free) {
        block = chunk->m_Free;
        chunk->m_Free = chunk->m_Free->m_Next;
    } else {
        block = Carve(chunk);
    }
    ++chunk->m_Live;
    if (chunk == m_Spare)
        m_Spare = nullptr;
    // A chunk leaves the room list as soon as its last block is out: none freed, none left in the
    // granule and no granule unopened. Allocate can therefore take the list's first chunk without
    // searching.
    if (!chunk->m_Free && chunk->m_CarveLeft == 0 &&
        chunk->m_NextGranule == m_ChunkBytes / m_GranuleBytes)
        Move(chunk, kFull);
    ++m_Live;
    return block;
}

void BlockPool::Free(void* block) noexcept
{
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Chunk* chunk = ChunkOf(block);
    // The link is kept in the freed block itself, so a block must be large enough for a pointer
    // and its contents are lost on freeing.
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->m_Next = chunk->m_Free;
    chunk->m_Free = freed;
    --chunk->m_Live;
    --m_Live;
    // Only a full chunk returns to the room list. An evacuating one stays where it is, so its
    // freed blocks are not handed out again.
    if (chunk->m_State == kFull)
        Move(chunk, kRoom);
    if (chunk->m_Live > 0)
        return;
    // One empty chunk is kept as a spare, so that freeing and allocating around a chunk's edge
    // does not fetch and return memory each time. An evacuating chunk is never kept.
    if (chunk->m_State == kEvacuating || (m_Spare && m_Spare != chunk)) {
        ReleaseChunk(chunk);
    } else {
        m_Spare = chunk;
    }
    if (m_Live == 0 && m_Spare) {
        // Nothing lives: not even a spare is kept between runs.
        ReleaseChunk(m_Spare);
    }
}

void BlockPool::ReleaseChunk(Chunk* chunk) noexcept
{
    Unlink(chunk);
    if (chunk == m_Spare)
        m_Spare = nullptr;
    --m_ChunkCount;
    ReturnChunkMemory(reinterpret_cast<char*>(chunk) - kGranuleHeaderBytes);
}

void BlockPool::BeginEvacuation()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // With 1000 blocks to a chunk, those with fewer than 250 live blocks are evacuated.
    const std::size_t sparse = m_BlocksPerChunk / 4;
    for (ChunkState state : {kRoom, kFull}) {
        for (Chunk* chunk = ListOf(state); chunk;) {
            // Read before Move, which rewrites m_Next for the list the chunk goes to.
            Chunk* next = chunk->m_Next;
            // The spare is left out: it has no live block, so no Free would come to release it
            // from the evacuating list.
            if (chunk != m_Spare && chunk->m_Live < sparse)
                Move(chunk, kEvacuating);
            chunk = next;
        }
    }
}

bool BlockPool::IsEvacuating(const void* block) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return ChunkOf(block)->m_State == kEvacuating;
}

void BlockPool::EndEvacuation()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Move takes the head off the list, so the loop ends. These chunks still have live blocks and
    // serve allocations again.
    while (m_Evacuating)
        Move(m_Evacuating, kRoom);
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
