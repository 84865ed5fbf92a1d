/*
 * Pins the numbers that come out of the tolerance derivation, in automatic and in custom mode,
 * including its fallbacks for lengths or settings that cannot be used. Tests go through
 * DeriveTolerancesFromLengths, except the one that calls ComputeTrimmedStatistics directly. The
 * results are global variables, so a test has to derive its own set before it reads them.
 */
#include "engine/tolerances.h"

#include <cmath>
#include <deque>
#include <limits>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "shell/mrvexception.h"

namespace {

// Gives 1, 2, ..., n, so the value at sorted position i is i + 1 and the trimmed means can be
// worked out by hand.
std::deque<double> Ascending(size_t n)
{
    std::deque<double> lengths(n);
    std::iota(lengths.begin(), lengths.end(), 1.0);
    return lengths;
}

}  // namespace

// The length is chosen so that 1800 / 1800 gives a main tolerance of exactly 1. From that follow 1
// / 10, 7 * 1 and 2 * 7, while the polygon length is 1800 / 200 = 9. The custom value 0.001 must
// have no influence in this mode.
TEST(ToleranceSet, OneCurveOf1800InAutomaticModeGivesTheReferenceTable)
{
    CurveLengthStatistics record;
    EXPECT_EQ(RESULT_DONE,
              DeriveTolerancesFromLengths(record, {1800.0}, TOLERANCE_AUTOMATIC, 0.001));
    EXPECT_EQ(RESULT_DONE, record.m_Status);
    EXPECT_EQ(1800.0, record.m_MaxLength);
    EXPECT_EQ(1800.0, record.m_AverageLength);
    EXPECT_EQ(1.0, m_MainFuzz);
    EXPECT_DOUBLE_EQ(0.1, m_SubFuzz);
    EXPECT_EQ(7.0, m_DivCurveLength);
    EXPECT_EQ(14.0, m_DoubleDivCurveLength);
    EXPECT_EQ(9.0, m_DivPolygonLength);
    EXPECT_EQ(1e-5, m_ElementalFuzz);
    EXPECT_EQ(1e-5, g_EngineTolerance.equalPoint());
    EXPECT_EQ(1e-5, g_EngineTolerance.equalVector());
    EXPECT_EQ(1e-8, g_FineTolerance.equalPoint());
    EXPECT_EQ(1e-8, g_FineTolerance.equalVector());
}

// The main tolerance is 0.09 / 1800 = 5e-5 and a tenth of it is 5e-6. That is below the base of
// 1e-5, so the elemental value becomes a tenth of 5e-6 instead of the base.
TEST(ToleranceSet, TinyDrawingLowersTheElementalFuzzBelowItsBase)
{
    CurveLengthStatistics record;
    DeriveTolerancesFromLengths(record, {0.09}, TOLERANCE_AUTOMATIC, 0.001);
    EXPECT_DOUBLE_EQ(5e-5, m_MainFuzz);
    EXPECT_DOUBLE_EQ(5e-6, m_SubFuzz);
    EXPECT_DOUBLE_EQ(5e-7, m_ElementalFuzz);
    EXPECT_DOUBLE_EQ(5e-7, g_EngineTolerance.equalPoint());
}

TEST(ToleranceSet, CustomModeDivisionLengthFollowsTheRatioToTheBase)
{
    struct Case {
        double maxLength;
        // The switch needs a ratio above 7, so the step is not monotonic: the longer curve of 18
        // gets 0.01 while 12.6 gets 0.049.
        double expectedDivCurveLength;
    } cases[] = {
        {18.0, 0.01},   // base 0.01: ratio 10 > 7, the base itself
        {12.6, 0.049},  // base 0.007: ratio 7, seven bases
        {1800.0, 1.0},  // base 1: ratio 1000
    };
    for (const Case& c : cases) {
        CurveLengthStatistics record;
        EXPECT_EQ(RESULT_DONE,
                  DeriveTolerancesFromLengths(record, {c.maxLength}, TOLERANCE_CUSTOM, 0.001));
        EXPECT_EQ(0.001, m_MainFuzz) << c.maxLength;
        EXPECT_NEAR(c.expectedDivCurveLength, m_DivCurveLength, 1e-12) << c.maxLength;
        // The polygon length depends on the longest curve alone, even when the user sets the main
        // tolerance: 18 / 200 = 0.09.
        EXPECT_DOUBLE_EQ(c.maxLength / 200.0, m_DivPolygonLength);
    }
}

TEST(ToleranceSet, NoUsableLengthFallsBackByMode)
{
    // Custom mode drops lengths not above 1e-5 and derives everything from the user's value.
    CurveLengthStatistics custom;
    // The first length equals the limit and is dropped too, as only lengths above it stay. The
    // status is still RESULT_DONE, because the custom value alone is enough to build the set.
    EXPECT_EQ(RESULT_DONE,
              DeriveTolerancesFromLengths(custom, {1e-5, 5e-6}, TOLERANCE_CUSTOM, 0.002));
    EXPECT_EQ(0.002, m_MainFuzz);
    EXPECT_DOUBLE_EQ(0.012, m_DivPolygonLength);
    EXPECT_DOUBLE_EQ(0.014, m_DivCurveLength);
    // The fallback does not write the record's lengths, so they keep their starting value.
    EXPECT_EQ(0.0, custom.m_MaxLength);

    // Automatic mode with only zero lengths: the fixed fallback and the 700 status.
    CurveLengthStatistics automatic;
    EXPECT_EQ(RESULT_EMPTY,
              DeriveTolerancesFromLengths(automatic, {0.0, 0.0}, TOLERANCE_AUTOMATIC, 0.002));
    EXPECT_EQ(RESULT_EMPTY, automatic.m_Status);
    EXPECT_EQ(0.01, m_MainFuzz);
    EXPECT_DOUBLE_EQ(0.001, m_SubFuzz);
    EXPECT_DOUBLE_EQ(0.06, m_DivPolygonLength);
    EXPECT_DOUBLE_EQ(0.07, m_DivCurveLength);
    EXPECT_DOUBLE_EQ(0.14, m_DoubleDivCurveLength);
    EXPECT_EQ(0.0, automatic.m_MaxLength);
    EXPECT_EQ(0.0, automatic.m_AverageLength);
}

// The pairs 199 and 200, and 100 and 101, stand on either side of the two limits. With 199 or 200
// lengths the middle third covers the values 67 to 132, hence 99.5 for both.
TEST(ToleranceSet, TrimmedStatisticsAtTheirThresholds)
{
    struct Case {
        size_t n;  // lengths 1, 2, ..., n
        double average;
        double maximum;
    } cases[] = {
        {199, 99.5, 199.0},                          // below 200: the longest
        {200, 99.5, (199.0 + 198 + 197 + 196) / 4},  // skip 1, mean of the 4 below
        {100, 50.5, 100.0},                          // up to 100: plain mean
        {101, (34.0 + 66.0) / 2, 101.0},             // mean of sorted positions 33 to 65
    };
    for (const Case& c : cases) {
        // A fresh list for each case, as the statistics sort and may shorten the list they are
        // given.
        std::deque<double> lengths = Ascending(c.n);
        std::vector<double> statistics;
        ASSERT_EQ(RESULT_DONE, ComputeTrimmedStatistics(lengths, TOLERANCE_AUTOMATIC, statistics))
            << c.n;
        EXPECT_DOUBLE_EQ(c.average, statistics[0]) << c.n;
        EXPECT_DOUBLE_EQ(c.maximum, statistics[1]) << c.n;
    }
}

// The negative length and the NaN are filtered out before sorting. Three lengths remain, few
// enough for the plain mean and the plain maximum.
TEST(ToleranceSet, GatheringSortsLengthsGivenInAnyOrder)
{
    CurveLengthStatistics record;
    DeriveTolerancesFromLengths(record,
                                {3.0, 1800.0, 2.0, -4.0, std::numeric_limits<double>::quiet_NaN()},
                                TOLERANCE_AUTOMATIC, 0.0);
    EXPECT_EQ(1800.0, record.m_MaxLength);
    EXPECT_DOUBLE_EQ((3.0 + 1800.0 + 2.0) / 3, record.m_AverageLength);
}

// A mode value the settings never write, or a custom tolerance that is no distance, must not
// leave a zero or stale main tolerance behind: both count as automatic.
TEST(ToleranceSet, UnusableModeOrCustomToleranceCountsAsAutomatic)
{
    struct Case {
        int mode;
        double custom;
    } cases[] = {
        {5, 0.001},
        {0, 0.001},
        {TOLERANCE_CUSTOM, 0.0},
        {TOLERANCE_CUSTOM, -1.0},
        {TOLERANCE_CUSTOM, std::numeric_limits<double>::quiet_NaN()},
        {TOLERANCE_CUSTOM, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        // Cleared so that the 1.0 left by the case before cannot make the check pass.
        m_MainFuzz = 0.0;
        CurveLengthStatistics record;
        EXPECT_EQ(RESULT_DONE, DeriveTolerancesFromLengths(record, {1800.0}, c.mode, c.custom))
            << c.mode;
        EXPECT_EQ(1.0, m_MainFuzz) << c.mode << " " << c.custom;
        EXPECT_EQ(7.0, m_DivCurveLength);

        // The call above left 1.0 here; the empty list must replace it with the fixed fallback of
        // 0.01.
        m_MainFuzz = 0.0;
        CurveLengthStatistics empty;
        EXPECT_EQ(RESULT_EMPTY, DeriveTolerancesFromLengths(empty, {}, c.mode, c.custom)) << c.mode;
        EXPECT_EQ(0.01, m_MainFuzz);
        EXPECT_GT(m_DivCurveLength, 0.0);
        EXPECT_GT(m_DivPolygonLength, 0.0);
    }
}

// The smallest positive double passes the filter for usable lengths, but dividing it by 120 or by
// 200 gives zero. The derivation must notice this after the division and use the fallback instead
// of a zero step.
TEST(ToleranceSet, LengthsTooSmallToScaleFallBackToPositiveSteps)
{
    CurveLengthStatistics record;
    EXPECT_EQ(RESULT_EMPTY,
              DeriveTolerancesFromLengths(record, {std::numeric_limits<double>::denorm_min()},
                                          TOLERANCE_AUTOMATIC, 0.0));
    EXPECT_EQ(0.01, m_MainFuzz);
    EXPECT_GT(m_DivCurveLength, 0.0);
    EXPECT_GT(m_ElementalFuzz, 0.0);
}
