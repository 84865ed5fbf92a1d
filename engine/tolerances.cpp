/*
 * Holds the global tolerances and derives them from curve lengths. Usable lengths are sorted and
 * reduced to an average and a maximum, ApplyToleranceSet turns these into the main tolerance and
 * the step lengths, and the remaining values follow from those. When the lengths cannot give a
 * usable scale, a fallback fills the same globals. The elemental fuzz must hold its base value
 * before the statistics run, because custom mode filters with it. Every derivation replaces the
 * set for the whole program.
 */
#include "engine/tolerances.h"

#include <cfloat>
#include <cmath>

#include <boost/sort/spreadsort/spreadsort.hpp>

#include "shell/mrvexception.h"

// These are zero until the first derivation, so code that divides by them or steps by them must
// run after it.
double m_ElementalFuzz = 0.0;
double m_MainFuzz = 0.0;
double m_SubFuzz = 0.0;
double m_DivCurveLength = 0.0;
double m_DoubleDivCurveLength = 0.0;
double m_DivPolygonLength = 0.0;

AcGeTol g_EngineTolerance = AcGeContext::gTol;
AcGeTol g_FineTolerance = AcGeContext::gTol;

// Raises the point tolerance to the rounding of coordinates of the given size, since a smaller
// distance could not be told apart there. DBL_EPSILON * 1e6 is about 2.2e-10, times the factor in
// ulps. The tolerance is never lowered, the vector part stays as it was, and an infinite or NaN
// magnitude changes nothing.
AcGeTol ResolvableTolerance(const AcGeTol& tolerance, double magnitude)
{
    AcGeTol resolvable = tolerance;
    const double rounding = kCoordinateRoundingUlps * DBL_EPSILON * std::fabs(magnitude);
    if (std::isfinite(rounding) && rounding > tolerance.equalPoint())
        resolvable.setEqualPoint(rounding);
    return resolvable;
}

namespace {

// The coincidence distance every derivation starts from; smaller only for tiny drawings.
constexpr double kBaseElementalFuzz = 1e-5;
// Main tolerance when automatic mode finds no length to scale with.
constexpr double kFallbackMainFuzz = 0.01;
// The main tolerance is one 1800th (120 * 15) of the typical longest length.
constexpr double kLengthsPerMainFuzz1 = 120.0;
constexpr double kLengthsPerMainFuzz2 = 15.0;
// Serves twice: as the factor from main tolerance to curve step, and as the ratio above which
// custom mode uses the unmultiplied base.
constexpr double kDivCurveFactor = 7.0;
constexpr double kPolygonDivisor = 200.0;
constexpr double kFallbackPolygonFactor = 6.0;
constexpr double kSubFuzzDivisor = 10.0;
// Applied only when the sub fuzz is below the base: 5e-6 becomes 5e-7.
constexpr double kElementalFromSubFuzz = 0.1;
constexpr double kFineTolerance = 1e-8;

bool IsUsableDistance(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Trimmed maximum: the longest length for short lists, otherwise the mean of the n/50 lengths
// that lie below the top n/200, which keeps a few stray giant curves from setting the scale.
double MaximumStatistic(const std::deque<double>& sorted)
{
    // The list must be sorted ascending and not empty. With 200 lengths, one is skipped and
    // positions 198 down to 195 are averaged. Below 200 the skip would be zero and the longest
    // length would stay in the mean.
    const size_t n = sorted.size();
    if (n < 200)
        return sorted.back();
    const size_t skipped = n / 200;
    const size_t count = n / 50;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += sorted[n - 1 - skipped - i];
    return sum / static_cast<double>(count);
}

// Middle-third mean for long lists, plain mean for short ones.
double AverageStatistic(const std::deque<double>& sorted)
{
    const size_t n = sorted.size();
    double sum = 0.0;
    if (n <= 100) {
        for (double length : sorted)
            sum += length;
        return sum / static_cast<double>(n);
    }
    // With 101 lengths k is 33 and positions 33 to 65 are averaged. More than 100 lengths are
    // certain here, so k is never zero.
    const size_t k = n / 3;
    for (size_t i = k; i < 2 * k; ++i)
        sum += sorted[i];
    return sum / static_cast<double>(k);
}

// Expects the effective mode, because the custom tolerance is used unchecked. The status changes
// only in automatic mode; a custom value counts as a full result even without lengths.
void SetFromMainFuzzFallback(int mode, double customTolerance, int& status)
{
    if (mode == TOLERANCE_CUSTOM) {
        m_MainFuzz = customTolerance;
    } else {
        m_MainFuzz = kFallbackMainFuzz;
        status = RESULT_EMPTY;
    }
    m_DivPolygonLength = m_MainFuzz * kFallbackPolygonFactor;
    m_DivCurveLength = m_MainFuzz * kDivCurveFactor;
}

// Must run after m_MainFuzz and m_DivCurveLength are final, on the derived path and on the
// fallback alike.
void SetDependentValues()
{
    m_SubFuzz = m_MainFuzz / kSubFuzzDivisor;
    m_DoubleDivCurveLength = 2.0 * m_DivCurveLength;
    // Set anew each time, so that the smaller value of an earlier tiny drawing does not carry
    // over.
    m_ElementalFuzz = kBaseElementalFuzz;
    if (m_SubFuzz < kBaseElementalFuzz)
        m_ElementalFuzz = m_SubFuzz * kElementalFromSubFuzz;
    g_EngineTolerance.setEqualPoint(m_ElementalFuzz);
    g_EngineTolerance.setEqualVector(m_ElementalFuzz);
}

}  // namespace

int EffectiveToleranceMode(int mode, double customTolerance)
{
    if (mode == TOLERANCE_CUSTOM && IsUsableDistance(customTolerance))
        return TOLERANCE_CUSTOM;
    return TOLERANCE_AUTOMATIC;
}

int ComputeTrimmedStatistics(std::deque<double>& lengths, int effectiveMode,
                             std::vector<double>& statistics)
{
    // Two zeros even for an empty list, so both positions can always be read.
    statistics.assign(2, 0.0);
    boost::sort::spreadsort::spreadsort(lengths.begin(), lengths.end());
    if (effectiveMode == TOLERANCE_CUSTOM) {
        // Relies on the ascending order: the loop can stop at the first length above the limit. A
        // length equal to the limit is removed.
        while (!lengths.empty() && !(lengths.front() > m_ElementalFuzz))
            lengths.pop_front();
    }
    if (lengths.empty())
        return RESULT_EMPTY;
    statistics[0] = AverageStatistic(lengths);
    statistics[1] = MaximumStatistic(lengths);
    return RESULT_DONE;
}

int ApplyToleranceSet(int gatherStatus, const std::vector<double>& statistics, int mode,
                      double customTolerance, CurveLengthStatistics& record)
{
    const int effectiveMode = EffectiveToleranceMode(mode, customTolerance);
    int status = RESULT_DONE;
    bool derived = false;
    if (gatherStatus == RESULT_DONE && statistics.size() == 2) {
        const double average = statistics[0];
        const double maximum = statistics[1];
        // Written before the usability check, so the record keeps the measured lengths even if the
        // fallback then supplies the tolerances.
        record.m_AverageLength = average;
        record.m_MaxLength = maximum;
        // Kept in this order of evaluation so that the values match bit for bit.
        const double base =
            average * (maximum / average) / kLengthsPerMainFuzz1 / kLengthsPerMainFuzz2;
        m_DivPolygonLength = maximum / kPolygonDivisor;
        m_DivCurveLength = base * kDivCurveFactor;
        if (effectiveMode == TOLERANCE_CUSTOM) {
            m_MainFuzz = customTolerance;
            // With a maximum of 18 the base is 0.01. A custom tolerance of 0.001 gives a ratio of
            // 10, so the step is 0.01 and not 0.07.
            if (base / customTolerance > kDivCurveFactor)
                m_DivCurveLength = base;
        } else {
            m_MainFuzz = base;
        }
        // Lengths so small that the steps underflow cannot scale a tolerance.
        derived = IsUsableDistance(m_MainFuzz) && IsUsableDistance(m_DivCurveLength) &&
                  IsUsableDistance(m_DivPolygonLength);
    }
    // Replaces the main tolerance and both step lengths together, so values from a failed
    // derivation never mix with fallback values.
    if (!derived)
        SetFromMainFuzzFallback(effectiveMode, customTolerance, status);
    SetDependentValues();
    return status;
}

int DeriveTolerancesFromLengths(CurveLengthStatistics& record, std::deque<double> lengths, int mode,
                                double customTolerance)
{
    g_FineTolerance.setEqualPoint(kFineTolerance);
    g_FineTolerance.setEqualVector(kFineTolerance);
    m_ElementalFuzz = kBaseElementalFuzz;
    std::deque<double> usable;
    for (double length : lengths) {
        // NaN, infinite, zero and negative lengths go before the sort, in both modes.
        if (IsUsableDistance(length))
            usable.push_back(length);
    }
    std::vector<double> statistics;
    const int gatherStatus =
        ComputeTrimmedStatistics(usable, EffectiveToleranceMode(mode, customTolerance), statistics);
    record.m_Status = ApplyToleranceSet(gatherStatus, statistics, mode, customTolerance, record);
    return record.m_Status;
}
