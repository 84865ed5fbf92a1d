/*
 * Checks a grid index over point records: how many cells it makes, which records a tolerance query
 * returns, and how it copes with empty, non-finite or outlying input. Building an index rewrites
 * the caller's records in place to local coordinates and sets the thread's origin, so the tests
 * copy query points from the records after construction, or write them directly in local
 * coordinates. Queries go through SetQueryPoints followed by QueryRings or QueryAll, or straight
 * through ForEachNear. Results point into the caller's record vector, which therefore has to
 * outlive the index and must not be resized while it is in use.
 */
#include "engine/ringindex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tolerances.h"
#include "windows/debugout.h"

namespace {

class RingIndexTest : public ::testing::Test {
protected:
    // The margin of 2.0 is what the expected numbers below are computed from: the region starts 2
    // below the smallest coordinate and ends 2 above the largest. It lives outside the fixture and
    // one test changes it, so it is set again before each test.
    void SetUp() override
    {
        m_DoubleDivCurveLength = 2.0;
        m_ElementalFuzz = 1e-5;
    }

    // Payloads number the points in the order given, so an id in a result is also the position in
    // the vector.
    static RingRecordVector Records(std::initializer_list<std::pair<double, double>> points)
    {
        RingRecordVector records;
        size_t id = 0;
        for (const auto& p : points) {
            records.push_back(RingRecord{p.first, p.second, id++});
        }
        return records;
    }

    // Queries around the indexed record i with a one-record copy, as the engine's stages do.
    static size_t QueryAround(CRingIndex& index, const RingRecord& record, double tolerance,
                              RingRecordDeque& out)
    {
        // The query vector lives only for this call, so each call sets its own query points first.
        // The record must already be in local coordinates, as an indexed record is once the
        // constructor has run.
        RingRecordVector query(1, record);
        index.SetQueryPoints(&query);
        return index.QueryRings(0, tolerance, out);
    }

    static size_t IdOf(const RingRecord* record) { return record->payload; }
};

}  // namespace

// The cases sit on both sides of perfect squares: 99 records give 9 because the root 9.95 is cut,
// not rounded, and 100 give 10.
TEST_F(RingIndexTest, GridSizeIsTheTruncatedSquareRoot)
{
    struct Case {
        size_t n;
        uint64_t grid;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {99, 9}, {100, 10}};
    for (const Case& c : cases) {
        RingRecordVector records;
        for (size_t i = 0; i < c.n; ++i)
            records.push_back(RingRecord{double(i), double(i * 7 % 5)});
        CRingIndex index(records);
        EXPECT_EQ(c.grid, index.GetGridSize()) << c.n;
    }
}

TEST_F(RingIndexTest, SingleRecordFindsItself)
{
    RingRecordVector records = Records({{5.0, 5.0}});
    CRingIndex index(records);
    RingRecordDeque out;
    EXPECT_EQ(1u, QueryAround(index, records[0], 1e-5, out));
    // Compares addresses, not values: the result refers to the caller's own record, not to a copy
    // inside the index.
    EXPECT_EQ(&records[0], out.front());
}

// The tolerance 0.25 and the shifted coordinates 2.0 and 2.25 are exact in binary, so the record
// at precisely the tolerance is not lost to rounding, while the one 1e-9 further out is rejected.
TEST_F(RingIndexTest, ToleranceIsInclusive)
{
    const double tol = 0.25;
    RingRecordVector records = Records({{0.0, 0.0}, {tol, 0.0}, {0.0, tol + 1e-9}, {3.0, 3.0}});
    CRingIndex index(records);
    RingRecordDeque out;
    QueryAround(index, records[0], tol, out);
    std::vector<int> ids;
    for (const RingRecord* r : out)
        ids.push_back(IdOf(r));
    // Sorted so that the check does not depend on the order in which cells are visited.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int>{0, 1}), ids);
}

TEST_F(RingIndexTest, NeighboursAcrossACellBoundaryFindEachOther)
{
    // 16 records on a 4 x 4 grid of cells; two pairs straddle cell borders, one of them at the
    // border of the first column.
    RingRecordVector records;
    for (int i = 0; i < 12; ++i)
        records.push_back(
            RingRecord{double(i % 4) * 10.0 + 5.0, double(i / 4) * 10.0 + 5.0, size_t(100 + i)});
    // The region runs from x = 3 (min x less the margin) over 34 units: the first column
    // ends at working-plane x = 3 + 34 / 4.
    const double border = 3.0 + 34.0 / 4.0;
    records.push_back(RingRecord{border - 0.01, 17.0, 1});
    records.push_back(RingRecord{border + 0.01, 17.0, 2});
    records.push_back(RingRecord{5.0, 5.0 + 0.001, 3});
    records.push_back(RingRecord{35.0, 25.0, 4});
    CRingIndex index(records);
    ASSERT_EQ(4u, index.GetGridSize());
    // Both records have y = 17 and so share a row; x = 11.49 and 11.51 lie on either side of the
    // border at 11.5, so the cells differ by column alone. A search confined to the query's own
    // cell would find one record instead of two.
    EXPECT_NE(index.CellOf(records[12].x, records[12].y),
              index.CellOf(records[13].x, records[13].y));

    RingRecordDeque out;
    QueryAround(index, records[12], 0.05, out);
    ASSERT_EQ(2u, out.size());
    QueryAround(index, records[13], 0.05, out);
    ASSERT_EQ(2u, out.size());
    QueryAround(index, records[0], 0.01, out);
    EXPECT_EQ(2u, out.size());
}

TEST_F(RingIndexTest, RecordsOnOneVerticalLineShareTheMiddleColumn)
{
    RingRecordVector records;
    for (int i = 0; i < 9; ++i)
        records.push_back(RingRecord{4.0, double(i), size_t(i)});
    CRingIndex index(records);
    ASSERT_EQ(3u, index.GetGridSize());
    // Dividing a cell number by the grid size gives its column. With x = 4 throughout, the region
    // is just the two margins, 2 to 6, and its centre falls in column 1 of 0 to 2.
    for (const RingRecord& r : records)
        EXPECT_EQ(1, index.CellOf(r.x, r.y) / 3);
}

TEST_F(RingIndexTest, RecordsMoveToLocalCoordinatesAndTheThreadOriginMapsThemBack)
{
    RingRecordVector records = Records({{100.0, 200.0}, {110.0, 190.0}});
    CRingIndex index(records);
    // The origin combines the smallest x and the smallest y, here from different records: 100 - 2
    // = 98 and 190 - 2 = 188.
    const AcGePoint2d origin = GetThreadOrigin();
    EXPECT_EQ(98.0, origin.x);
    EXPECT_EQ(188.0, origin.y);
    EXPECT_EQ(100.0, records[0].x + origin.x);
    EXPECT_EQ(200.0, records[0].y + origin.y);
    EXPECT_EQ(110.0, records[1].x + origin.x);

    // Each thread keeps its own origin.
    AcGePoint2d otherThreadOrigin(-1.0, -1.0);
    // The new thread builds no index, so it reads a zero origin. Starting from -1 proves that the
    // value was really written, and the join makes it ready to read.
    std::thread([&] { otherThreadOrigin = GetThreadOrigin(); }).join();
    EXPECT_EQ(0.0, otherThreadOrigin.x);
    EXPECT_EQ(0.0, otherThreadOrigin.y);
}

// Each query record replaces the result of the one before. The last is a copy of record 2, which
// coincides with record 1, so ids 1 and 2 remain and record 0 from the first query is gone.
TEST_F(RingIndexTest, QueryAllLeavesTheResultOfTheLastQueryRecord)
{
    RingRecordVector records = Records({{0.0, 0.0}, {5.0, 5.0}, {5.0, 5.0}, {9.0, 9.0}});
    CRingIndex index(records);
    RingRecordVector queries(records.begin(), records.begin() + 3);
    index.SetQueryPoints(&queries);
    RingRecordDeque out;
    index.QueryAll(out, 0.1);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(1, IdOf(out[0]));
    EXPECT_EQ(2, IdOf(out[1]));
}

TEST_F(RingIndexTest, QueryPastTheQueryRecordsIsARangeError)
{
    RingRecordVector records = Records({{0.0, 0.0}});
    CRingIndex index(records);
    RingRecordVector queries(records);
    index.SetQueryPoints(&queries);
    RingRecordDeque out;
    EXPECT_THROW(index.QueryRings(1, 0.1, out), std::out_of_range);
}

TEST_F(RingIndexTest, QueryFindingNothingReturnsZeroAndEmptiesTheResult)
{
    RingRecordVector records = Records({{0.0, 0.0}, {50.0, 50.0}, {0.0, 50.0}, {50.0, 0.0}});
    CRingIndex index(records);
    RingRecordDeque out;
    // A leftover entry, there to show that a query without hits clears the result instead of
    // leaving it untouched.
    out.push_back(&records[0]);
    // Written in local coordinates. The origin here is (-2, -2), so the expected message shows the
    // query's coordinates as passed, 25, not the working-plane value 23.
    RingRecord lonely{25.0, 25.0};
    // The log is compared as a whole, so earlier text has to go first; two failing queries must
    // then leave exactly one line.
    PlvDebugLogClear();
    EXPECT_EQ(0u, QueryAround(index, lonely, 0.1, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0u, QueryAround(index, lonely, 0.1, out));
    // Reported to the debugger output once per index, never in a box that would stop a worker.
    const std::wstring log = PlvDebugLogText();
    const std::wstring line =
        L"ERROR: querying out in rings found no points at all. Point: (25.000000, 25.000000).\n";
    EXPECT_EQ(line, log);
}

// Messy input: a NaN or infinite coordinate, an empty vector, no margin, a query outside the
// region. None of them may reach a cell outside the grid or widen the region.
TEST_F(RingIndexTest, NonFiniteRecordsStayOutOfTheGrid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RingRecordVector records =
        Records({{1.0, 1.0}, {nan, 2.0}, {3.0, inf}, {-inf, nan}, {2.0, 2.0}});
    CRingIndex index(records);
    // Only the two finite records count towards the grid: the root of 2 is cut to 1, whereas five
    // records would give 2. The origin likewise comes from the finite minimum, 1 - 2 = -1, and a
    // record with a non-finite coordinate gets cell -1.
    EXPECT_EQ(1u, index.GetGridSize());
    EXPECT_EQ(-1.0, GetThreadOrigin().x);
    EXPECT_EQ(-1, index.CellOf(records[1].x, records[1].y));
    RingRecordDeque out;
    EXPECT_EQ(1u, QueryAround(index, records[0], 0.5, out));
    EXPECT_EQ(0u, QueryAround(index, records[1], 0.5, out));
}

TEST_F(RingIndexTest, EmptyIndexAnswersEveryQueryWithNothing)
{
    RingRecordVector records;
    CRingIndex index(records);
    EXPECT_EQ(0u, index.GetGridSize());
    RingRecord query{0.0, 0.0};
    RingRecordDeque out;
    EXPECT_EQ(0u, QueryAround(index, query, 1.0, out));
}

TEST_F(RingIndexTest, CoincidentRecordsWithoutMarginAndOutsideQueriesStayInTheGrid)
{
    // With no margin and four equal points the region has neither width nor height, so a cell
    // cannot be found by plainly dividing by its extent. The grid still has size 2, and a
    // tolerance of zero still matches equal points.
    m_DoubleDivCurveLength = 0.0;  // before any derivation
    RingRecordVector records = Records({{7.0, 7.0}, {7.0, 7.0}, {7.0, 7.0}, {7.0, 7.0}});
    CRingIndex index(records);
    ASSERT_EQ(2u, index.GetGridSize());
    RingRecordDeque out;
    EXPECT_EQ(4u, QueryAround(index, records[0], 0.0, out));

    // Set before the next index is built, because the margin goes into the region at construction.
    m_DoubleDivCurveLength = 2.0;
    RingRecordVector spread = Records({{0.0, 0.0}, {10.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}});
    CRingIndex spreadIndex(spread);
    for (const auto& p :
         {std::make_pair(-100.0, -100.0), std::make_pair(1e9, 1e9), std::make_pair(-5.0, 1e9)}) {
        // Far outside points are brought to a border cell, so the number stays within the 2 x 2
        // grid, 0 to 3, even when one coordinate is too low and the other too high.
        const int64_t cell = spreadIndex.CellOf(p.first, p.second);
        EXPECT_GE(cell, 0);
        EXPECT_LT(cell, 4);
    }
    // The corner record is at local (12, 12) and the region ends at 14, so (15, 15) lies outside.
    // The corner is about 4.24 away, within the tolerance of 5, and must still be found.
    RingRecord beyond{spread[3].x + 3.0, spread[3].y + 3.0};  // past the far corner
    EXPECT_EQ(1u, QueryAround(spreadIndex, beyond, 5.0, out));
}

// The marking passes take their neighbours through ForEachNear, the ordered callers through
// QueryRings: both must find the same records, at the grid's edges and corners too.
TEST_F(RingIndexTest, ForEachNearVisitsTheRecordsQueryRingsFinds)
{
    // The counts give grids of 1, 2 and 20 cells a side. With 400 records a cell is about 2.6
    // wide, so the tolerance of 4.0 reaches past the adjacent cells, while 0.3 mostly stays within
    // one.
    struct Case {
        const char* name;
        size_t count;
        double tolerance;
    } cases[] = {{"one cell", 3, 0.5},
                 {"two by two", 6, 2.0},
                 {"wide grid, small tolerance", 400, 0.3},
                 {"wide grid, cell-wide tolerance", 400, 4.0}};
    for (const Case& c : cases) {
        RingRecordVector records;
        // Clusters of nearly coincident points along a diagonal and a row, so that queries
        // meet neighbours across cell borders and in the first and last rows and columns.
        for (size_t i = 0; i < c.count; ++i) {
            const double x = double(i % 20) * 2.5 + (i % 3) * 0.1;
            const double y = double(i / 20) * 2.5 + (i % 7) * 0.05;
            records.push_back(RingRecord{x, y, i});
        }
        CRingIndex index(records);
        RingRecordVector queries(records);
        // Two queries off the low corner and off the high x side, too far away to match anything;
        // both search paths have to agree on an empty result.
        queries.push_back(RingRecord{-10.0, -10.0, 0});
        queries.push_back(RingRecord{1e6, 3.0, 0});
        index.SetQueryPoints(&queries);
        RingRecordDeque out;
        for (size_t q = 0; q < queries.size(); ++q) {
            index.QueryRings(q, c.tolerance, out);
            std::vector<size_t> ordered;
            for (const RingRecord* r : out)
                ordered.push_back(IdOf(r));
            std::vector<size_t> visited;
            const size_t n =
                index.ForEachNear(queries[q].x, queries[q].y, c.tolerance,
                                  [&](const RingRecord& r) { visited.push_back(IdOf(&r)); });
            // The visit that takes the coordinates gets the same records, each with its own
            // local coordinates to the bit.
            std::vector<size_t> placed;
            index.ForEachNear(queries[q].x, queries[q].y, c.tolerance,
                              [&](const RingRecord& r, double x, double y) {
                                  placed.push_back(IdOf(&r));
                                  EXPECT_EQ(r.x, x) << c.name << ", query " << q;
                                  EXPECT_EQ(r.y, y) << c.name << ", query " << q;
                              });
            // The two paths may deliver records in different orders; only the sets of ids are
            // compared, and a record visited twice would still show.
            std::sort(ordered.begin(), ordered.end());
            std::sort(visited.begin(), visited.end());
            std::sort(placed.begin(), placed.end());
            EXPECT_EQ(ordered, visited) << c.name << ", query " << q;
            EXPECT_EQ(visited, placed) << c.name << ", query " << q;
            EXPECT_EQ(visited.size(), n) << c.name << ", query " << q;
        }
    }
}
