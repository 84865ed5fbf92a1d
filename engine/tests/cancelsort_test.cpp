/*
 * Sorts the same shuffled data with a cancellable sort and with its standard library counterpart,
 * and compares the results. A SortCase pairs the two sorters, and both parameterized tests run for
 * each pair. An element carries its starting position beside its key, so comparing whole vectors
 * also compares the order of equal keys. The cancel flag is a global, which the fixture clears on
 * both sides of a test so that a raised flag cannot leak into the next one.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cancelsort.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"

namespace {

typedef std::pair<int, int> Keyed;  // key, then the position it started at

std::vector<Keyed> Shuffled(std::size_t count)
{
    // The fixed seed gives the same data on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<Keyed> values;
    for (std::size_t i = 0; i < count; ++i)
        values.emplace_back(static_cast<int>(random() % 1000), static_cast<int>(i));
    return values;
}

typedef std::function<void(std::vector<Keyed>&, std::function<bool(const Keyed&, const Keyed&)>)>
    Sorter;

struct SortCase {
    const char* name;
    Sorter cancellable;
    Sorter plain;
};

class CancelSortTest : public ::testing::TestWithParam<SortCase> {
protected:
    void SetUp() override { g_CancelFlag = false; }
    void TearDown() override { g_CancelFlag = false; }
};

TEST_P(CancelSortTest, SortsAsThePlainSort)
{
    // 20000 values share 1000 possible keys, about 20 to a key, so ties are plentiful. Even the
    // unstable sort must therefore leave equal keys in the same order as std::sort does.
    std::vector<Keyed> mine = Shuffled(20000);
    std::vector<Keyed> plain = mine;
    const auto byKey = [](const Keyed& a, const Keyed& b) { return a.first < b.first; };
    GetParam().cancellable(mine, byKey);
    GetParam().plain(plain, byKey);
    EXPECT_EQ(plain, mine);
}

// The flag goes up part-way through, as the progress dialog raises it: the sort must stop within
// a few thousand comparisons, not run to its end.
TEST_P(CancelSortTest, ACancelStopsTheSortSoon)
{
    std::vector<Keyed> values = Shuffled(200000);
    uint64_t calls = 0;
    uint64_t callsAfterCancel = 0;
    const auto byKey = [&](const Keyed& a, const Keyed& b) {
        // The comparison that raises the flag is itself counted below, so the limit of 4096
        // includes it.
        if (++calls == 50000)
            g_CancelFlag = true;
        if (g_CancelFlag)
            ++callsAfterCancel;
        return a.first < b.first;
    };
    bool cancelled = false;
    try {
        GetParam().cancellable(values, byKey);
    } catch (const mrv_exception& e) {
        // An exception of another kind leaves cancelled false and fails the test.
        cancelled = IsCancel(e);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_LE(callsAfterCancel, 4096u);
    EXPECT_EQ(200000u, values.size());
}

INSTANTIATE_TEST_SUITE_P(
    Sorts, CancelSortTest,
    ::testing::Values(
        SortCase{"Sort",
                 [](std::vector<Keyed>& v, std::function<bool(const Keyed&, const Keyed&)> less) {
                     CancellableSort(v.begin(), v.end(), less);
                 },
                 [](std::vector<Keyed>& v, std::function<bool(const Keyed&, const Keyed&)> less) {
                     std::sort(v.begin(), v.end(), less);
                 }},
        SortCase{"StableSort",
                 [](std::vector<Keyed>& v, std::function<bool(const Keyed&, const Keyed&)> less) {
                     CancellableStableSort(v.begin(), v.end(), less);
                 },
                 [](std::vector<Keyed>& v, std::function<bool(const Keyed&, const Keyed&)> less) {
                     std::stable_sort(v.begin(), v.end(), less);
                 }}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

}  // namespace
