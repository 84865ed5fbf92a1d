// Times the stages of one run (wall and CPU time) and the peak resident memory during each: the stages the tool
// runs itself and those the boundary pipeline reports to its observer. Stages may nest; a
// stage's peak covers its nested stages.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The CPU time (user and system) of the whole process so far. The machine is shared: wall time
// counts what other processes take, CPU time does not.
double ProcessCpuMilliseconds();

struct StageRecord {
    std::string name;
    int depth = 0;  // 0 for a stage of the tool, one more for each enclosing stage
    double milliseconds = 0.0;
    double cpuMilliseconds = 0.0;  // CPU time of the process (user + system) while it ran
    int64_t peakKib = -1;          // the peak resident size while the stage ran; -1 unknown
    bool ended = false;  // false: cut short, by the end of its enclosing stage or of the run
};

class StageClock {
public:
    StageClock();

    void Begin(const std::string& stage);
    // Ends the innermost open stage of that name and every stage opened inside it; a name
    // that is not open is ignored.
    void End(const std::string& stage);
    // Ends every stage still open (a run that stopped early).
    void EndAll();
    // Called with the name of every stage that begins, after its clock started.
    void SetBeginListener(std::function<void(const std::string&)> listener)
    {
        m_BeginListener = std::move(listener);
    }

    const std::vector<StageRecord>& Records() const { return m_Records; }
    // The highest peak seen since the clock was made; -1 unknown.
    int64_t ProcessPeakKib() const { return m_ProcessPeakKib; }
    // True when every stage's peak was measured from that stage's start; false when the kernel
    // kept the peak from the process start.
    bool PeaksPerStage() const { return m_PeaksPerStage; }

    // The table of the stages, nested stages indented, then the total of the tool's stages.
    std::string Report() const;

private:
    typedef std::chrono::steady_clock Clock;

    void CreditPeak();
    void EndAt(size_t openIndex, bool byName);

    std::vector<StageRecord> m_Records;
    std::vector<size_t> m_Open;                // indices into m_Records, innermost last
    std::vector<Clock::time_point> m_Started;  // beside m_Open
    std::vector<double> m_CpuStarted;          // beside m_Open, milliseconds
    int64_t m_ProcessPeakKib = -1;
    bool m_PeaksPerStage = true;
    std::function<void(const std::string&)> m_BeginListener;
};
