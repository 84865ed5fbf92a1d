/*
 * Keeps one record per stage in the order they began, and a stack of the open ones in three
 * vectors that grow and shrink together. Every beginning and end first credits the kernel's peak
 * to the stages open at that moment and then resets it, which is how a nested stage's peak also
 * reaches those around it. The report is built from the records alone.
 */
#include "bench/stageclock.h"

#include "bench/peakmemory.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

double ProcessCpuMilliseconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return 0.0;
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

StageClock::StageClock()
{
    m_ProcessPeakKib = ReadPeakResidentKib();
}

// The peak so far belongs to every open stage; after the reset the next reading holds only
// what came later.
void StageClock::CreditPeak()
{
    // An unreadable peak is -1 and loses against any value already known.
    const int64_t peak = ReadPeakResidentKib();
    m_ProcessPeakKib = std::max(m_ProcessPeakKib, peak);
    for (size_t index : m_Open)
        m_Records[index].peakKib = std::max(m_Records[index].peakKib, peak);
    // After one refused reset no other is tried, and the report changes its column heading.
    if (m_PeaksPerStage && !ResetPeakResident())
        m_PeaksPerStage = false;
}

void StageClock::Begin(const std::string& stage)
{
    // This comes before the new stage is pushed, so earlier memory is not charged to it, and
    // before its clocks start.
    CreditPeak();
    StageRecord record;
    record.name = stage;
    record.depth = static_cast<int>(m_Open.size());
    m_Records.push_back(record);
    m_Open.push_back(m_Records.size() - 1);
    m_Started.push_back(Clock::now());
    m_CpuStarted.push_back(ProcessCpuMilliseconds());
    if (m_BeginListener)
        m_BeginListener(stage);
}

void StageClock::End(const std::string& stage)
{
    // The search runs from the innermost stage outwards, so of two open stages with the same name
    // the inner one ends.
    for (size_t i = m_Open.size(); i-- > 0;) {
        if (m_Records[m_Open[i]].name == stage) {
            EndAt(i, true);
            return;
        }
    }
}

void StageClock::EndAll()
{
    if (!m_Open.empty())
        EndAt(0, false);
}

// A stage left open inside the one that ends, or ended by EndAll, is marked as not ended.
void StageClock::EndAt(size_t openIndex, bool byName)
{
    // Both clocks are read before the peak, which keeps that file access out of the stage's time.
    // All stages closed here share this end.
    const Clock::time_point now = Clock::now();
    const double cpuNow = ProcessCpuMilliseconds();
    CreditPeak();
    while (m_Open.size() > openIndex) {
        StageRecord& record = m_Records[m_Open.back()];
        record.milliseconds =
            std::chrono::duration<double, std::milli>(now - m_Started.back()).count();
        record.cpuMilliseconds = cpuNow - m_CpuStarted.back();
        // With a, b and c open, ending b closes c first as not ended, and then b as ended.
        record.ended = byName && m_Open.size() == openIndex + 1;
        m_Open.pop_back();
        m_Started.pop_back();
        m_CpuStarted.pop_back();
    }
}

std::string StageClock::Report() const
{
    size_t width = 5;
    for (const StageRecord& record : m_Records)
        width = std::max(width, record.name.size() + 2 * record.depth);
    std::string report;
    char line[512];
    std::snprintf(line, sizeof(line), "%-*s %12s %12s %14s\n", static_cast<int>(width), "stage",
                  "time [ms]", "cpu [ms]", m_PeaksPerStage ? "peak RSS [KiB]" : "peak so far");
    report += line;
    double total = 0.0, totalCpu = 0.0;
    for (const StageRecord& record : m_Records) {
        const std::string name = std::string(2 * record.depth, ' ') + record.name;
        std::snprintf(line, sizeof(line), "%-*s %12.3f %12.3f %14lld%s\n", static_cast<int>(width),
                      name.c_str(), record.milliseconds, record.cpuMilliseconds,
                      static_cast<long long>(record.peakKib), record.ended ? "" : " (not ended)");
        report += line;
        // Nested time is already inside its outer stage: 100 ms with 60 ms nested adds 100 to the
        // total, not 160.
        if (record.depth == 0) {
            total += record.milliseconds;
            totalCpu += record.cpuMilliseconds;
        }
    }
    std::snprintf(line, sizeof(line), "%-*s %12.3f %12.3f %14lld\n", static_cast<int>(width),
                  "total", total, totalCpu, static_cast<long long>(m_ProcessPeakKib));
    report += line;
    return report;
}
