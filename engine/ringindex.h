// A uniform grid over 2D point records that answers "which records lie within a small
// tolerance of this one?" by looking at the record's cell and the ring of cells around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/container/deque.hpp>
#include <boost/container/vector.hpp>

#include "geometry/gebasics.h"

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

    uint64_t GetGridSize() const { return m_GridSize; }
    const AcGePoint2d& GetOrigin() const { return m_Origin; }
    // The cell a local point falls into, clamped to the grid; -1 for an empty grid or a point
    // that is not finite.
    int64_t CellOf(double x, double y) const;

private:
    void BuildBuckets();
    void ScanBucket(uint64_t cell, const RingRecord& query, double tolerance,
                    RingRecordDeque& out) const;
    void ScanRing(uint64_t ix, uint64_t iy, const RingRecord& query, double tolerance,
                  RingRecordDeque& out) const;
    void ReportEmptyQuery(const RingRecord& query);

    // A record as its bucket holds it: the coordinates beside the record, so that a scan
    // reads one run of memory instead of visiting every record it rejects.
    struct BucketEntry {
        double x;
        double y;
        RingRecord* record;
    };

    uint64_t m_GridSize = 0;
    uint64_t m_CellCount = 0;
    RingRecordVector* m_Points = nullptr;
    RingRecordVector* m_QueryPoints = nullptr;
    std::vector<uint64_t> m_CellStarts;
    std::vector<BucketEntry> m_Buckets;
    double m_Extent[2] = {0.0, 0.0};
    AcGePoint2d m_Origin;
    bool m_EmptyQueryReported = false;
};

// The origin of the index most recently built on the calling thread, (0, 0) when none was:
// add it to a found record's coordinates to get working-plane coordinates back.
void SetThreadOrigin(const AcGePoint2d& origin);
AcGePoint2d GetThreadOrigin();
