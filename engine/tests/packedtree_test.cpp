#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <gtest/gtest.h>

#include "engine/packedtree.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
typedef bg::model::d2::point_xy<double> Point;
typedef bg::model::box<Point> Box;

// A value that counts its live copies and raises the cancel flag at a chosen copy, as a cancel
// arriving while the packing fills its leaves would, or when its box is taken for the last time
// before the entries are sorted.
struct CountedValue {
    static int s_Live;
    static int s_Copies;
    static int s_CancelAtCopy;
    Point m_Point;
    std::size_t m_Index = 0;
    CountedValue(Point point, std::size_t index) : m_Point(point), m_Index(index) { ++s_Live; }
    CountedValue(const CountedValue& other) : m_Point(other.m_Point), m_Index(other.m_Index)
    {
        ++s_Live;
        if (++s_Copies == s_CancelAtCopy)
            g_CancelFlag = true;
    }
    CountedValue& operator=(const CountedValue&) = default;
    ~CountedValue() { --s_Live; }
    bool operator==(const CountedValue& other) const { return m_Index == other.m_Index; }
};
int CountedValue::s_Live = 0;
int CountedValue::s_Copies = 0;
int CountedValue::s_CancelAtCopy = 0;

struct PointOf {
    static int s_Calls;
    static int s_CancelAtCall;
    typedef const Point& result_type;
    result_type operator()(const CountedValue& value) const
    {
        if (++s_Calls == s_CancelAtCall)
            g_CancelFlag = true;
        return value.m_Point;
    }
};
int PointOf::s_Calls = 0;
int PointOf::s_CancelAtCall = 0;

typedef bgi::rtree<CountedValue, bgi::quadratic<16, 4>, PointOf> CountedTree;
typedef bgi::rtree<CountedValue, bgi::quadratic<16, 4>, PointOf, bgi::equal_to<CountedValue>,
                   CancelPollingAllocator<CountedValue>>
    PollingTree;

class PackedTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_CancelFlag = false;
        CountedValue::s_Copies = 0;
        CountedValue::s_CancelAtCopy = 0;
        PointOf::s_Calls = 0;
        PointOf::s_CancelAtCall = 0;
        for (std::size_t i = 0; i < 5000; ++i)
            m_Values.emplace_back(Point(static_cast<double>(i % 71), static_cast<double>(i / 71)),
                                  i);
    }
    void TearDown() override { g_CancelFlag = false; }

    // Indices of the values in the box, in the order the tree gives them.
    template <class Tree>
    static std::vector<std::size_t> Found(const Tree& tree, const Box& box)
    {
        std::vector<CountedValue> found;
        tree.query(bgi::intersects(box), std::back_inserter(found));
        std::vector<std::size_t> indices;
        for (const CountedValue& value : found)
            indices.push_back(value.m_Index);
        return indices;
    }

    // True when the work ends by the user's cancel.
    template <class Work>
    static bool Cancels(Work work)
    {
        try {
            work();
        } catch (const mrv_exception& e) {
            return IsCancel(e);
        }
        return false;
    }

    std::vector<CountedValue> m_Values;
};

TEST_F(PackedTreeTest, PacksTheSameTreeAsThePlainPacking)
{
    const std::deque<CountedValue> spread(m_Values.begin(), m_Values.end());
    const CountedTree plain(m_Values.begin(), m_Values.end());
    const CountedTree fromBlock = PackTree<CountedTree>(m_Values);
    const CountedTree fromRange = PackTree<CountedTree>(spread.begin(), spread.end());
    ASSERT_EQ(plain.size(), fromBlock.size());
    ASSERT_EQ(plain.size(), fromRange.size());
    for (const Box& box : {Box(Point(3, 3), Point(20, 9)), Box(Point(-1, -1), Point(100, 100)),
                           Box(Point(70.5, 0), Point(80, 2))}) {
        EXPECT_EQ(Found(plain, box), Found(fromBlock, box));
        EXPECT_EQ(Found(plain, box), Found(fromRange, box));
    }
}

TEST_F(PackedTreeTest, ACancelEndsThePackingAndFreesWhatItBuilt)
{
    const int liveBefore = CountedValue::s_Live;
    const int valueCount = static_cast<int>(m_Values.size());
    struct Case {
        const char* name;
        int cancelAtCopy;  // 0 for both: the flag is up before the packing starts
        int cancelAtBox;
    } cases[] = {{"before the packing", 0, 0},
                 {"while the entries are sorted", -1, valueCount},
                 {"while the leaves fill", 1500, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedValue::s_Copies = 0;
        CountedValue::s_CancelAtCopy = c.cancelAtCopy;
        PointOf::s_Calls = 0;
        PointOf::s_CancelAtCall = c.cancelAtBox;
        g_CancelFlag = c.cancelAtCopy == 0 && c.cancelAtBox == 0;
        EXPECT_TRUE(Cancels([&] { PackTree<CountedTree>(m_Values); }));
        EXPECT_LT(CountedValue::s_Copies, static_cast<int>(m_Values.size()));
        EXPECT_EQ(liveBefore, CountedValue::s_Live);
        g_CancelFlag = false;
    }
}

// A copy of a large tree allocates node after node inside the tree's own code: the cancel must
// stop it there, and the part already copied must be freed.
TEST_F(PackedTreeTest, ACancelStopsACopyOfATreeThatAllocatesThroughThePollingAllocator)
{
    const PollingTree original = PackTree<PollingTree>(m_Values);
    const int liveBefore = CountedValue::s_Live;
    CountedValue::s_Copies = 0;
    CountedValue::s_CancelAtCopy = static_cast<int>(m_Values.size() / 2);
    EXPECT_TRUE(Cancels([&] { const PollingTree copy(original); }));
    EXPECT_LT(CountedValue::s_Copies, static_cast<int>(m_Values.size()));
    EXPECT_EQ(liveBefore, CountedValue::s_Live);

    g_CancelFlag = false;
    CountedValue::s_CancelAtCopy = 0;
    const PollingTree copy(original);
    EXPECT_EQ(original.size(), copy.size());
    const Box all(Point(-1, -1), Point(100, 100));
    EXPECT_EQ(Found(original, all), Found(copy, all));
}

}  // namespace
