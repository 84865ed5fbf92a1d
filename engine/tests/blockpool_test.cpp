#include <cstdint>
#include <cstring>
#include <list>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/blockpool.h"
#include "engine/element.h"
#include "engine/elementlist.h"

namespace {

BlockPool g_TestPool(40, 4096);
BlockPool g_MappedPool(100, 2 * 1024 * 1024);

BlockPool& TestPool()
{
    return g_TestPool;
}

}  // namespace

// Blocks never overlap, keep the heap's alignment for their size, are handed out again once
// freed, and the chunks go back with the last block: chunks from the heap, and chunks of a huge
// page mapped on their own, whose blocks are carved granule by granule as they are asked for.
TEST(BlockPoolTest, BlocksAreDistinctReusedAndReleasedWithTheLast)
{
    struct Case {
        const char* name;
        BlockPool& pool;
        int blocks;
    } cases[] = {
        {"small chunks from the heap", g_TestPool, 500},
        {"huge page chunks", g_MappedPool, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockPool& pool = c.pool;
        std::vector<void*> blocks;
        std::set<std::uintptr_t> starts;
        for (int i = 0; i < c.blocks; ++i) {
            void* block = pool.Allocate();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u);
            std::memset(block, i & 0xff, pool.BlockSize());
            blocks.push_back(block);
            starts.insert(reinterpret_cast<std::uintptr_t>(block));
        }
        EXPECT_EQ(starts.size(), blocks.size());
        for (auto it = starts.begin(); std::next(it) != starts.end(); ++it)
            EXPECT_GE(*std::next(it) - *it, pool.BlockSize());
        EXPECT_EQ(pool.LiveBlocks(), static_cast<std::size_t>(c.blocks));
        EXPECT_GT(pool.ChunkCount(), 1u);
        int damaged = 0;
        for (int i = 0; i < c.blocks; ++i)
            damaged += static_cast<unsigned char*>(blocks[i])[pool.BlockSize() - 1] != (i & 0xff);
        EXPECT_EQ(damaged, 0);

        void* freed = blocks.back();
        blocks.pop_back();
        pool.Free(freed);
        void* again = pool.Allocate();
        EXPECT_EQ(again, freed);
        blocks.push_back(again);

        // Freed in an order unlike the one they were made in, across chunks and granules.
        for (std::size_t k = 0; k < blocks.size(); k += 2)
            pool.Free(blocks[k]);
        for (std::size_t k = 1; k < blocks.size(); k += 2)
            pool.Free(blocks[k]);
        EXPECT_EQ(pool.LiveBlocks(), 0u);
        EXPECT_EQ(pool.ChunkCount(), 0u);
    }
}

// The engine's worker thread and the UI or release thread make and free blocks at once: each
// thread's blocks keep the pattern it wrote, and the pool ends empty.
TEST(BlockPoolTest, ThreadsShareOnePoolSafely)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr int kBlocksPerRound = 64;
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &damaged] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<unsigned char*> mine;
                for (int i = 0; i < kBlocksPerRound; ++i) {
                    auto* block = static_cast<unsigned char*>(g_TestPool.Allocate());
                    std::memset(block, t + 1, g_TestPool.BlockSize());
                    mine.push_back(block);
                }
                for (unsigned char* block : mine) {
                    for (std::size_t k = 0; k < g_TestPool.BlockSize(); ++k)
                        damaged[t] += block[k] != t + 1;
                    g_TestPool.Free(block);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(damaged[t], 0) << "thread " << t;
    EXPECT_EQ(g_TestPool.LiveBlocks(), 0u);
    EXPECT_EQ(g_TestPool.ChunkCount(), 0u);
}

// A chunk goes back with its last block even while other chunks live, and the survivors of a
// mass free moved out of the sparse chunks leave only well filled ones; blocks never moved keep
// their chunk and their contents.
TEST(BlockPoolTest, EmptiedAndEvacuatedChunksGoBack)
{
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 2000; ++i) {
        auto* block = static_cast<unsigned char*>(g_TestPool.Allocate());
        std::memset(block, i & 0xff, g_TestPool.BlockSize());
        blocks.push_back(block);
    }
    const std::size_t chunks = g_TestPool.ChunkCount();
    ASSERT_GT(chunks, 10u);
    // Every tenth block survives, spread over every chunk.
    std::vector<unsigned char*> kept;
    std::vector<int> keptPattern;
    for (int i = 0; i < 2000; ++i) {
        if (i % 10 == 0) {
            kept.push_back(blocks[i]);
            keptPattern.push_back(i & 0xff);
        } else {
            g_TestPool.Free(blocks[i]);
        }
    }
    EXPECT_EQ(g_TestPool.ChunkCount(), chunks);
    g_TestPool.BeginEvacuation();
    // The survivors of the first half of the chunks move; the others stay where they are.
    for (std::size_t k = 0; k < kept.size() / 2; ++k) {
        ASSERT_TRUE(g_TestPool.IsEvacuating(kept[k]));
        auto* moved = static_cast<unsigned char*>(g_TestPool.Allocate());
        EXPECT_FALSE(g_TestPool.IsEvacuating(moved));
        std::memcpy(moved, kept[k], g_TestPool.BlockSize());
        g_TestPool.Free(kept[k]);
        kept[k] = moved;
    }
    g_TestPool.EndEvacuation();
    EXPECT_LT(g_TestPool.ChunkCount(), chunks);
    EXPECT_EQ(g_TestPool.LiveBlocks(), kept.size());
    int damaged = 0;
    for (std::size_t k = 0; k < kept.size(); ++k)
        for (std::size_t b = 0; b < g_TestPool.BlockSize(); ++b)
            damaged += kept[k][b] != keptPattern[k];
    EXPECT_EQ(damaged, 0);

    // A block made and freed over and over keeps the pool at one chunk.
    for (unsigned char* block : kept)
        g_TestPool.Free(block);
    EXPECT_EQ(g_TestPool.ChunkCount(), 0u);
    void* lone = g_TestPool.Allocate();
    void* other = g_TestPool.Allocate();
    for (int i = 0; i < 100; ++i) {
        g_TestPool.Free(other);
        other = g_TestPool.Allocate();
        EXPECT_EQ(g_TestPool.ChunkCount(), 1u);
    }
    g_TestPool.Free(other);
    g_TestPool.Free(lone);
    EXPECT_EQ(g_TestPool.ChunkCount(), 0u);
}

// Compacting a list whose elements were mostly freed keeps its order, the elements' ids,
// geometry, split parameters and source links, and gives the emptied chunks back.
TEST(BlockPoolTest, CompactedListKeepsItsElements)
{
    const std::size_t chunksBefore = ElementPool().ChunkCount();
    CollectedCurveList sources(1, nullptr);
    ElementList list;
    ElementListGuard guard(list);
    for (int i = 0; i < 60000; ++i)
        list.push_back(new CMrvElement(std::vector<AcGePoint2d>{{i * 1.0, 0.0}, {i + 0.5, 2.0}}));
    const std::size_t grown = ElementPool().ChunkCount();
    int index = 0;
    for (auto it = list.begin(); it != list.end(); ++index) {
        if (index % 20 == 0) {
            ++it;
        } else {
            delete *it;
            it = list.erase(it);
        }
    }
    list.front()->m_SplitParams.insert(0.25);
    list.back()->SetSourceLink(sources.begin());
    std::vector<int> ids;
    std::vector<double> starts;
    for (const CMrvElement* element : list) {
        ids.push_back(element->GetId());
        starts.push_back(element->GetPointAtParam(0.0).x);
    }

    CompactElementList(list);

    EXPECT_LT(ElementPool().ChunkCount(), grown);
    EXPECT_LE(ElementPool().ChunkCount(), chunksBefore + (grown - chunksBefore) / 4 + 1);
    ASSERT_EQ(list.size(), ids.size());
    std::size_t k = 0;
    for (const CMrvElement* element : list) {
        EXPECT_EQ(element->GetId(), ids[k]);
        EXPECT_EQ(element->GetPointAtParam(0.0).x, starts[k]);
        EXPECT_EQ(element->m_Type, ELEMENT_LINE);
        ++k;
    }
    EXPECT_EQ(list.front()->m_SplitParams.size(), 1u);
    EXPECT_TRUE(list.back()->HasSourceLink());
}

TEST(BlockPoolTest, AllocatorSendsArraysToTheHeap)
{
    PooledAllocator<double, TestPool> allocator;
    double* one = allocator.allocate(1);
    EXPECT_EQ(g_TestPool.LiveBlocks(), 1u);
    double* many = allocator.allocate(100);
    EXPECT_EQ(g_TestPool.LiveBlocks(), 1u);
    many[99] = 1.0;
    allocator.deallocate(many, 100);
    allocator.deallocate(one, 1);
    EXPECT_EQ(g_TestPool.ChunkCount(), 0u);
    EXPECT_TRUE((allocator == PooledAllocator<int, TestPool>()));
}

// Elements and list entries spliced between lists and freed through any of them leave both
// pools as they found them.
TEST(BlockPoolTest, ElementsAndListEntriesReturnToTheirPools)
{
    const std::size_t elementsBefore = ElementPool().LiveBlocks();
    const std::size_t entriesBefore = ElementListEntryPool().LiveBlocks();
    {
        ElementList first;
        ElementList second;
        ElementListGuard firstGuard(first);
        ElementListGuard secondGuard(second);
        for (int i = 0; i < 1000; ++i) {
            const AcGePoint2d start(i, 0);
            first.push_back(new CMrvElement(std::vector<AcGePoint2d>{start, {i + 0.5, 1.0}}));
            second.push_back(new CMrvElement(start));
        }
        EXPECT_EQ(ElementPool().LiveBlocks(), elementsBefore + 2000);
        EXPECT_EQ(ElementListEntryPool().LiveBlocks(), entriesBefore + 2000);
        second.splice(second.begin(), first, std::next(first.begin(), 10), first.end());
        first.push_back(new CMrvElement(*second.back()));
        EXPECT_EQ(first.size(), 11u);
        EXPECT_EQ(second.size(), 1990u);
    }
    EXPECT_EQ(ElementPool().LiveBlocks(), elementsBefore);
    EXPECT_EQ(ElementListEntryPool().LiveBlocks(), entriesBefore);
}

namespace {
struct FirstKind;
struct SecondKind;
}  // namespace

// Node containers of one kind take every node from their kind's pool and give it back, through
// splices, erasures and the end of the container; another kind's pool of the same size is left
// alone.
TEST(BlockPoolTest, NodeContainersUseThePoolOfTheirKind)
{
    typedef std::list<std::intptr_t, NodePoolAllocator<std::intptr_t, FirstKind>> FirstList;
    typedef std::list<std::intptr_t, NodePoolAllocator<std::intptr_t, SecondKind>> SecondList;
    // A list node holds two links and its value.
    constexpr std::size_t kNodeBytes = 3 * sizeof(void*);
    BlockPool& first = SizedNodePool<FirstKind, kNodeBytes>();
    BlockPool& second = SizedNodePool<SecondKind, kNodeBytes>();
    {
        FirstList a;
        FirstList b;
        SecondList other;
        for (int i = 0; i < 20000; ++i) {
            a.push_back(i);
            other.push_back(i);
        }
        EXPECT_EQ(first.LiveBlocks(), 20000u);
        EXPECT_EQ(second.LiveBlocks(), 20000u);
        b.splice(b.end(), a, std::next(a.begin(), 5000), a.end());
        a.erase(a.begin(), std::next(a.begin(), 1000));
        FirstList copy(b);
        EXPECT_EQ(first.LiveBlocks(), 4000u + 2 * 15000u);
        EXPECT_EQ(second.LiveBlocks(), 20000u);
        EXPECT_EQ(b.front(), 5000);
        EXPECT_EQ(copy.back(), 19999);
    }
    EXPECT_EQ(first.LiveBlocks(), 0u);
    EXPECT_EQ(first.ChunkCount(), 0u);
    EXPECT_EQ(second.ChunkCount(), 0u);
}
