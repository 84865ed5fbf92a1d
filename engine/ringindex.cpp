#include "engine/ringindex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "engine/debugoutput.h"
#include "engine/tolerances.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"
#include "windows/winthread.h"

std::map<uint32_t, AcGePoint2d> g_ThreadOrigins;

namespace {

// Engine workers run one after the other, but nothing else stops two threads from building
// indexes at once, so the shared map is guarded.
std::mutex g_ThreadOriginsMutex;

bool IsFiniteRecord(const RingRecord& record)
{
    return std::isfinite(record.x) && std::isfinite(record.y);
}

void ReportNonFinite(const RingRecord& record)
{
    if (!std::isfinite(record.x))
        WriteDebugOutput(L"\nQNAN_1!");
    if (!std::isfinite(record.y))
        WriteDebugOutput(L"\nQNAN!_2");
}

}  // namespace

void SetThreadOrigin(const AcGePoint2d& origin)
{
    std::lock_guard<std::mutex> lock(g_ThreadOriginsMutex);
    g_ThreadOrigins[GetCurrentThreadId()] = origin;
}

AcGePoint2d GetThreadOrigin()
{
    std::lock_guard<std::mutex> lock(g_ThreadOriginsMutex);
    const auto found = g_ThreadOrigins.find(GetCurrentThreadId());
    return found == g_ThreadOrigins.end() ? AcGePoint2d() : found->second;
}

CRingIndex::CRingIndex(RingRecordVector& points) : m_Points(&points)
{
    try {
        double minX = std::numeric_limits<double>::max();
        double minY = std::numeric_limits<double>::max();
        double maxX = std::numeric_limits<double>::lowest();
        double maxY = std::numeric_limits<double>::lowest();
        bool anyFinite = false;
        for (const RingRecord& record : points) {
            if (!IsFiniteRecord(record)) {
                ReportNonFinite(record);
                continue;
            }
            anyFinite = true;
            minX = std::min(minX, record.x);
            maxX = std::max(maxX, record.x);
            minY = std::min(minY, record.y);
            maxY = std::max(maxY, record.y);
        }
        if (!anyFinite)
            minX = maxX = minY = maxY = 0.0;

        const double margin = m_DoubleDivCurveLength;
        m_Origin.set(minX - margin, minY - margin);
        SetThreadOrigin(m_Origin);
        for (RingRecord& record : points) {
            record.x -= m_Origin.x;
            record.y -= m_Origin.y;
        }
        m_Extent[0] = maxX + margin - m_Origin.x;
        m_Extent[1] = maxY + margin - m_Origin.y;
    } catch (...) {
        ShowWarningBox(L"Error #PO01");
    }
    BuildBuckets();
}

CRingIndex::~CRingIndex() = default;

// Counting sort of the records into their cells: one count pass, one prefix sum, one placement
// pass, so building stays linear in the number of records. The cell starts serve as the counts
// and the placement cursors too, and a record's cell is worked out again rather than kept: a
// large plan's tables are megabytes, and every fresh page of them costs a fault.
void CRingIndex::BuildBuckets()
{
    try {
        size_t gridded = 0;
        for (const RingRecord& record : *m_Points) {
            if (IsFiniteRecord(record))
                ++gridded;
        }
        m_GridSize = static_cast<uint64_t>(std::sqrt(static_cast<double>(gridded)));
        while ((m_GridSize + 1) * (m_GridSize + 1) <= gridded)
            ++m_GridSize;
        while (m_GridSize * m_GridSize > gridded)
            --m_GridSize;
        m_CellCount = m_GridSize * m_GridSize;
        m_GridSizeValue = static_cast<double>(m_GridSize);
        m_LastColumnValue = static_cast<double>(m_GridSize - 1);
        m_CellStarts.assign(m_CellCount + 1, 0);
        if (m_CellCount == 0)
            return;

        // Counted one cell on, so that the prefix sum leaves every cell's start in place.
        for (const RingRecord& record : *m_Points) {
            const int64_t cell = CellOf(record.x, record.y);
            if (cell >= 0)
                ++m_CellStarts[static_cast<uint64_t>(cell) + 1];
        }
        for (uint64_t k = 0; k < m_CellCount; ++k)
            m_CellStarts[k + 1] += m_CellStarts[k];

        m_Buckets.resize(m_CellStarts[m_CellCount]);
        for (RingRecord& record : *m_Points) {
            const int64_t cell = CellOf(record.x, record.y);
            if (cell < 0)
                continue;
            m_Buckets[m_CellStarts[static_cast<uint64_t>(cell)]++] =
                BucketEntry{record.x, record.y, &record};
        }
        // Each start has moved on to its cell's end, which is the next cell's start.
        for (uint64_t k = m_CellCount; k > 0; --k)
            m_CellStarts[k] = m_CellStarts[k - 1];
        m_CellStarts[0] = 0;
    } catch (...) {
        ShowWarningBox(L"Error #PO03");
    }
}

void CRingIndex::ReportEmptyQuery(double x, double y)
{
    // A worker must not stop on a box for this, and one line per index is enough to show it.
    if (m_EmptyQueryReported)
        return;
    m_EmptyQueryReported = true;
    WriteDebugOutput(L"\nERROR: querying out in rings found no points at all. Point: (%f, %f).", x,
                     y);
}

size_t CRingIndex::QueryRings(size_t i, double tolerance, RingRecordDeque& out)
{
    if (!m_QueryPoints)
        throw std::out_of_range("vector::at out of range");
    const RingRecord& query = m_QueryPoints->at(i);
    // The query's own cell first, then the ring in this order: callers that keep the found
    // order see the records as they always did.
    static const int kRing[8][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, 1},
                                    {1, -1},  {1, 1},  {-1, 0}, {1, 0}};
    try {
        out.clear();
        auto push = [&out](RingRecord& record) { out.push_back(&record); };
        const int64_t cell = CellOf(query.x, query.y);
        if (cell >= 0) {
            const int64_t n = static_cast<int64_t>(m_GridSize);
            const int64_t ix = cell / n;
            const int64_t iy = cell % n;
            ScanBuckets(static_cast<uint64_t>(cell), static_cast<uint64_t>(cell) + 1, query.x,
                        query.y, tolerance, push);
            for (const auto& step : kRing) {
                const int64_t cx = ix + step[0];
                const int64_t cy = iy + step[1];
                if (cx < 0 || cy < 0 || cx >= n || cy >= n)
                    continue;
                const uint64_t k = static_cast<uint64_t>(n * cx + cy);
                ScanBuckets(k, k + 1, query.x, query.y, tolerance, push);
            }
        }
        if (out.empty())
            ReportEmptyQuery(query.x, query.y);
    } catch (...) {
        ShowWarningBox(L"Error #PO05");
    }
    return out.size();
}

int CRingIndex::QueryAll(RingRecordDeque& out, double tolerance)
{
    out.clear();
    const size_t count = m_QueryPoints ? m_QueryPoints->size() : 0;
    for (size_t i = 0; i < count; ++i)
        QueryRings(i, tolerance, out);
    return RESULT_DONE;
}
