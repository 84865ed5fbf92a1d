// Blocks of one size carved from large chunks, for the engine's many small objects of one kind
// (elements, list entries): one lock and a pointer swap per block instead of a heap search, and
// the objects of a run lie close together.
#pragma once

#include <cstddef>
#include <mutex>

// Thread-safe: the engine runs on a worker thread while the UI thread and the release of a
// finished run free objects of their own. A chunk goes back to the heap as soon as its last block
// is freed (one empty chunk is kept while other blocks live, so a block made and freed over and
// over does not fetch a chunk each time), so a pool holds nothing between runs and nothing once
// the module is unloaded, and a stage that frees most of what an earlier one made can give the
// memory back by moving its survivors (see BeginEvacuation).
// A pool is built at load time and never destroyed (its destructor is trivial), so an object
// freed during the module's own static destruction still finds it.
class BlockPool {
public:
    // `chunkBytes` is a power of two. A chunk is made of granules of at most 64 KiB that lie on
    // multiples of their size and start with the address of their chunk, so a block finds its
    // chunk from its own address. Chunks of a huge page or more are mapped from the system on
    // their own and asked to be backed by huge pages: a run touches hundreds of megabytes once,
    // and a fault per small page costs more than the pool's whole bookkeeping.
    constexpr BlockPool(std::size_t blockSize, std::size_t chunkBytes) noexcept
        : m_BlockSize(RoundUp(blockSize)), m_ChunkBytes(chunkBytes),
          m_GranuleBytes(chunkBytes < kMaxGranuleBytes ? chunkBytes : kMaxGranuleBytes),
          m_BlocksPerGranule(BlocksPerGranule(blockSize, m_GranuleBytes)),
          m_BlocksPerChunk(m_BlocksPerGranule * (chunkBytes / m_GranuleBytes))
    {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    std::size_t BlockSize() const { return m_BlockSize; }
    // Throws std::bad_alloc like operator new.
    void* Allocate();
    void Free(void* block) noexcept;

    std::size_t LiveBlocks() const;
    std::size_t ChunkCount() const;

    // Marks the chunks less than a quarter full: no block is handed out from them until
    // EndEvacuation, so a caller that moves the objects they hold into new blocks empties them
    // and their memory goes back to the heap. Blocks never moved keep their chunk alive.
    void BeginEvacuation();
    bool IsEvacuating(const void* block) const;
    void EndEvacuation();

private:
    struct FreeBlock {
        FreeBlock* m_Next;
    };
    enum ChunkState : unsigned char { kRoom, kFull, kEvacuating };
    // Lies in its chunk's first granule, after the chunk's address.
    struct Chunk {
        Chunk* m_Prev;  // in the list of its state
        Chunk* m_Next;
        FreeBlock* m_Free;  // blocks freed since the chunk was made, last freed first
        // Blocks never handed out are carved in address order from the granule being carved, so
        // a new chunk's pages are first touched by the blocks that use them.
        char* m_Carve;
        std::size_t m_CarveLeft;  // blocks left in that granule
        std::size_t m_NextGranule;
        std::size_t m_Live;
        ChunkState m_State;
    };

    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    static constexpr std::size_t RoundUp(std::size_t size)
    {
        const std::size_t least = size < sizeof(FreeBlock) ? sizeof(FreeBlock) : size;
        return (least + alignof(FreeBlock) - 1) / alignof(FreeBlock) * alignof(FreeBlock);
    }
    static constexpr std::size_t kMaxGranuleBytes = 64 * 1024;
    // Blocks start after the granule's chunk address and room for the chunk's header (used in
    // the first granule only), kept at the heap's own alignment.
    static constexpr std::size_t kGranuleHeaderBytes = kAlignment;
    static constexpr std::size_t kHeaderBytes =
        kGranuleHeaderBytes + (sizeof(Chunk) + kAlignment - 1) / kAlignment * kAlignment;
    static constexpr std::size_t BlocksPerGranule(std::size_t blockSize, std::size_t granuleBytes)
    {
        const std::size_t count =
            granuleBytes > kHeaderBytes ? (granuleBytes - kHeaderBytes) / RoundUp(blockSize) : 0;
        return count > 0 ? count : 1;
    }

    Chunk* ChunkOf(const void* block) const;
    bool IsMapped() const;
    char* FetchChunkMemory();
    void ReturnChunkMemory(char* memory) noexcept;
    Chunk* NewChunk();
    void* Carve(Chunk* chunk) noexcept;
    Chunk*& ListOf(ChunkState state);
    // Takes the chunk out of the list of its state.
    void Unlink(Chunk* chunk) noexcept;
    void Move(Chunk* chunk, ChunkState state) noexcept;
    void ReleaseChunk(Chunk* chunk) noexcept;

    mutable std::mutex m_Mutex;
    const std::size_t m_BlockSize;
    const std::size_t m_ChunkBytes;
    const std::size_t m_GranuleBytes;
    const std::size_t m_BlocksPerGranule;
    const std::size_t m_BlocksPerChunk;
    // Every chunk is in the list of its state. Blocks are handed out from the first chunk with
    // room.
    Chunk* m_Room = nullptr;
    Chunk* m_Full = nullptr;
    Chunk* m_Evacuating = nullptr;
    // A chunk without live blocks kept for the next allocation; it is listed with room.
    Chunk* m_Spare = nullptr;
    std::size_t m_Live = 0;
    std::size_t m_ChunkCount = 0;
};

// A stateless allocator whose single objects come from one pool; arrays go to the heap. Every
// instance is equal, so containers using it can splice entries between one another.
template <class T, BlockPool& (*Pool)()>
class PooledAllocator {
public:
    typedef T value_type;
    template <class U>
    struct rebind {
        typedef PooledAllocator<U, Pool> other;
    };

    PooledAllocator() noexcept = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U, Pool>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count == 1 && sizeof(T) <= Pool().BlockSize())
            return static_cast<T*>(Pool().Allocate());
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        if (count == 1 && sizeof(T) <= Pool().BlockSize())
            Pool().Free(block);
        else
            ::operator delete(block);
    }

    template <class U>
    bool operator==(const PooledAllocator<U, Pool>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const PooledAllocator<U, Pool>&) const noexcept
    {
        return false;
    }
};

// A pool per block size for the node-based containers of one kind of use, named by `Tag`: the
// containers of another use keep their blocks apart, so the chunks of a short-lived container are
// not held by the nodes of a long-lived one. A large page per chunk, like the element pools.
template <class Tag, std::size_t Bytes>
BlockPool& SizedNodePool()
{
    // Constant-initialized and never destroyed: a container released during static destruction
    // still finds its pool.
    static BlockPool pool(Bytes, std::size_t(2) << 20);
    return pool;
}

// A stateless allocator whose single objects come from the pool of their own size; arrays go to
// the heap. For containers that make and free one node at a time in the hundreds of thousands.
template <class T, class Tag>
class NodePoolAllocator {
public:
    typedef T value_type;
    template <class U>
    struct rebind {
        typedef NodePoolAllocator<U, Tag> other;
    };

    NodePoolAllocator() noexcept = default;
    template <class U>
    NodePoolAllocator(const NodePoolAllocator<U, Tag>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(void*), "pool blocks keep the alignment of a pointer");
        if (count == 1)
            return static_cast<T*>(SizedNodePool<Tag, sizeof(T)>().Allocate());
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        if (count == 1)
            SizedNodePool<Tag, sizeof(T)>().Free(block);
        else
            ::operator delete(block);
    }

    template <class U>
    bool operator==(const NodePoolAllocator<U, Tag>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const NodePoolAllocator<U, Tag>&) const noexcept
    {
        return false;
    }
};
