// A uniform grid over 2D point records that answers "which records lie within a small
// tolerance of this one?" by looking at the record's cell and the ring of cells around it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <boost/container/deque.hpp>
#include <boost/container/vector.hpp>

#include "geometry/gebasics.h"
#include "runtime/largepages.h"

// One indexed point: working-plane coordinates before indexing, the index's local ones after.
// The payload is the caller's index of what the point stands for (a position in the caller's
// own table), so a record is plain data and costs no allocation of its own.
struct RingRecord {
    double x = 0.0;
    double y = 0.0;
    std::size_t payload = 0;
};
typedef boost::container::vector<RingRecord> RingRecordVector;
typedef boost::container::deque<RingRecord*> RingRecordDeque;

class CRingIndex {
public:
    // Moves every record of `points` into local coordinates and publishes the local origin for
    // the calling thread. The vector must neither be resized nor destroyed while the index
    // lives: the buckets point into it, and they keep the records' local coordinates as they
    // were when the index was built. Records with a coordinate that is not finite stay in the
    // vector but are left out of the grid.
    explicit CRingIndex(RingRecordVector& points);
    ~CRingIndex();

    CRingIndex(const CRingIndex&) = delete;
    CRingIndex& operator=(const CRingIndex&) = delete;

    // Query records, in this index's local coordinates; not owned.
    void SetQueryPoints(RingRecordVector* queryPoints) { m_QueryPoints = queryPoints; }

    // Empties `out`, then fills it with the indexed records within `tolerance` (inclusive) of
    // query record i, searching its cell and the one ring around it. Throws std::out_of_range
    // for an index past the query records.
    size_t QueryRings(size_t i, double tolerance, RingRecordDeque& out);

    // QueryRings for every query record in turn; `out` ends with the last record's result.
    int QueryAll(RingRecordDeque& out, double tolerance);

    // Calls visit(RingRecord&) for every indexed record within `tolerance` (inclusive) of the
    // local point (x, y): the records QueryRings would find, in no promised order. For callers
    // that only mark what they find: no result list is filled, and a column's three cells are
    // one run of buckets. Returns the number of records visited. A visit that also takes two
    // doubles gets the record's local coordinates from the bucket beside it: a caller that
    // tells the records by their place in the vector then never reads them, far apart in memory.
    template <class Visit>
    size_t ForEachNear(double x, double y, double tolerance, Visit&& visit);

    uint64_t GetGridSize() const { return m_GridSize; }
    const AcGePoint2d& GetOrigin() const { return m_Origin; }
    // The cell a local point falls into, clamped to the grid; -1 for an empty grid or a point
    // that is not finite. Inline: every record and every query takes one.
    int64_t CellOf(double x, double y) const
    {
        if (m_GridSize == 0 || !std::isfinite(x) || !std::isfinite(y))
            return -1;
        const uint64_t ix = GridCoordinate(x, m_Extent[0]);
        const uint64_t iy = GridCoordinate(y, m_Extent[1]);
        return static_cast<int64_t>(m_GridSize * ix + iy);
    }

private:
    void BuildBuckets();
    // Column or row of a local coordinate: clamped into the grid, so points on or beyond the far
    // edge fall into the last column and points below the origin into the first.
    uint64_t GridCoordinate(double value, double extent) const
    {
        if (!(extent > 0.0) || !(value > 0.0))
            return 0;
        // Not negative here, so truncation is the floor, and the floor is below the last column
        // exactly when the value itself is. The grid's size is converted once, not per call: an
        // unsigned 64-bit conversion takes a branch and several instructions each way.
        const double scaled = m_GridSizeValue * value / extent;
        if (!(scaled < m_LastColumnValue))
            return m_GridSize - 1;
        return static_cast<uint64_t>(static_cast<int64_t>(scaled));
    }
    // Visits the records of buckets [first, last) within the tolerance of (x, y).
    template <class Visit>
    size_t ScanBuckets(uint64_t first, uint64_t last, double x, double y, double tolerance,
                       Visit& visit) const;
    void ReportEmptyQuery(double x, double y);

    // A record as its bucket holds it: the coordinates beside the record, so that a scan
    // reads one run of memory instead of visiting every record it rejects.
    struct BucketEntry {
        double x;
        double y;
        RingRecord* record;
    };

    uint64_t m_GridSize = 0;
    uint64_t m_CellCount = 0;
    double m_GridSizeValue = 0.0;    // m_GridSize as a double
    double m_LastColumnValue = 0.0;  // m_GridSize - 1 as a double
    RingRecordVector* m_Points = nullptr;
    RingRecordVector* m_QueryPoints = nullptr;
    std::vector<uint64_t, LargeBlockAllocator<uint64_t>> m_CellStarts;
    std::vector<BucketEntry, LargeBlockAllocator<BucketEntry>> m_Buckets;
    double m_Extent[2] = {0.0, 0.0};
    AcGePoint2d m_Origin;
    bool m_EmptyQueryReported = false;
};

template <class Visit>
size_t CRingIndex::ScanBuckets(uint64_t first, uint64_t last, double x, double y, double tolerance,
                               Visit& visit) const
{
    const AcGePoint2d q(x, y);
    // A cell is far wider than the tolerance, so most of its records are off by more than the
    // tolerance along one axis: they are passed over without the root. The slack keeps every
    // record whose rounded distance could still come out within it.
    const double reach = tolerance * (1.0 + 1e-9);
    size_t found = 0;
    const BucketEntry* entry = m_Buckets.data() + m_CellStarts[first];
    const BucketEntry* const end = m_Buckets.data() + m_CellStarts[last];
    for (; entry != end; ++entry) {
        if (std::fabs(entry->x - x) > reach || std::fabs(entry->y - y) > reach)
            continue;
        if (entry->record && q.distanceTo(AcGePoint2d(entry->x, entry->y)) <= tolerance) {
            ++found;
            if constexpr (std::is_invocable_v<Visit&, RingRecord&, double, double>)
                visit(*entry->record, entry->x, entry->y);
            else
                visit(*entry->record);
        }
    }
    return found;
}

template <class Visit>
size_t CRingIndex::ForEachNear(double x, double y, double tolerance, Visit&& visit)
{
    size_t found = 0;
    const int64_t cell = CellOf(x, y);
    if (cell >= 0) {
        const uint64_t n = m_GridSize;
        const uint64_t ix = static_cast<uint64_t>(cell) / n;
        const uint64_t iy = static_cast<uint64_t>(cell) % n;
        const uint64_t fromY = iy > 0 ? iy - 1 : 0;
        const uint64_t toY = iy + 1 < n ? iy + 1 : iy;
        const uint64_t toX = ix + 1 < n ? ix + 1 : ix;
        for (uint64_t cx = ix > 0 ? ix - 1 : 0; cx <= toX; ++cx)
            found += ScanBuckets(n * cx + fromY, n * cx + toY + 1, x, y, tolerance, visit);
    }
    if (found == 0)
        ReportEmptyQuery(x, y);
    return found;
}

// The origin of the index most recently built on the calling thread, (0, 0) when none was:
// add it to a found record's coordinates to get working-plane coordinates back.
void SetThreadOrigin(const AcGePoint2d& origin);
AcGePoint2d GetThreadOrigin();
