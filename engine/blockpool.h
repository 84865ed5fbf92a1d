// Blocks of one size carved from large chunks, for the engine's many small objects of one kind
// (elements, list entries): one lock and a pointer swap per block instead of a heap search, and
// the objects of a run lie close together.
#pragma once

#include <cstddef>
#include <mutex>

// Thread-safe: the engine runs on a worker thread while the UI thread and the release of a
// finished run free objects of their own. The chunks go back to the heap as soon as the last
// block is freed, so a pool holds nothing between runs and nothing once the module is unloaded.
// A pool is built at load time and never destroyed (its destructor is trivial), so an object
// freed during the module's own static destruction still finds it.
class BlockPool {
public:
    constexpr BlockPool(std::size_t blockSize, std::size_t chunkBytes) noexcept
        : m_BlockSize(RoundUp(blockSize)), m_BlocksPerChunk(BlocksPerChunk(blockSize, chunkBytes))
    {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    std::size_t BlockSize() const { return m_BlockSize; }
    // Throws std::bad_alloc like operator new.
    void* Allocate();
    void Free(void* block) noexcept;

    std::size_t LiveBlocks() const;
    std::size_t ChunkCount() const;

private:
    struct FreeBlock {
        FreeBlock* m_Next;
    };
    struct Chunk {
        Chunk* m_Next;
    };

    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    static constexpr std::size_t RoundUp(std::size_t size)
    {
        const std::size_t least = size < sizeof(FreeBlock) ? sizeof(FreeBlock) : size;
        return (least + alignof(FreeBlock) - 1) / alignof(FreeBlock) * alignof(FreeBlock);
    }
    static constexpr std::size_t BlocksPerChunk(std::size_t blockSize, std::size_t chunkBytes)
    {
        const std::size_t count = chunkBytes / RoundUp(blockSize);
        return count > 0 ? count : 1;
    }
    // Blocks start after the chunk's header, kept at the heap's own alignment.
    static constexpr std::size_t kHeaderBytes =
        (sizeof(Chunk) + kAlignment - 1) / kAlignment * kAlignment;

    void ReleaseChunks() noexcept;

    mutable std::mutex m_Mutex;
    const std::size_t m_BlockSize;
    const std::size_t m_BlocksPerChunk;
    FreeBlock* m_Free = nullptr;
    // The part of the newest chunk never handed out yet.
    char* m_Fresh = nullptr;
    char* m_FreshEnd = nullptr;
    Chunk* m_Chunks = nullptr;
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
