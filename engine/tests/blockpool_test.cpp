#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/blockpool.h"
#include "engine/element.h"
#include "engine/elementlist.h"

namespace {

BlockPool g_TestPool(40, 4096);

BlockPool& TestPool()
{
    return g_TestPool;
}

}  // namespace

// Blocks never overlap, keep the heap's alignment for their size, are handed out again once
// freed, and the chunks go back to the heap with the last block.
TEST(BlockPoolTest, BlocksAreDistinctReusedAndReleasedWithTheLast)
{
    std::vector<void*> blocks;
    std::set<std::uintptr_t> starts;
    for (int i = 0; i < 500; ++i) {
        void* block = g_TestPool.Allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u);
        std::memset(block, i & 0xff, g_TestPool.BlockSize());
        blocks.push_back(block);
        starts.insert(reinterpret_cast<std::uintptr_t>(block));
    }
    EXPECT_EQ(starts.size(), blocks.size());
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, g_TestPool.BlockSize());
    EXPECT_EQ(g_TestPool.LiveBlocks(), 500u);
    EXPECT_GT(g_TestPool.ChunkCount(), 1u);

    void* freed = blocks.back();
    blocks.pop_back();
    g_TestPool.Free(freed);
    void* again = g_TestPool.Allocate();
    EXPECT_EQ(again, freed);
    blocks.push_back(again);

    for (void* block : blocks)
        g_TestPool.Free(block);
    EXPECT_EQ(g_TestPool.LiveBlocks(), 0u);
    EXPECT_EQ(g_TestPool.ChunkCount(), 0u);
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
