/*
 * Connects the collected drawing entities with the tolerance arithmetic: entities are measured,
 * their lengths reduced to an average and a maximum, and the global tolerance set is computed from
 * these. ComputeWithSettings does this for ComputeLengthStatistics and both DeriveTolerances
 * overloads; GatherCurveLengths stops at the statistics and leaves the globals alone. A cancel can
 * leave by exception while measuring, before the main tolerance and the step lengths have changed.
 */
#include "engine/tolerancederivation.h"

#include <cmath>
#include <deque>

#include "database/dbcurve.h"
#include "engine/debugoutput.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

namespace {

constexpr double kBaseElementalFuzz = 1e-5;
constexpr double kFineTolerance = 1e-8;

// The entity's length, or false when it is no curve or cannot be measured.
bool MeasureEntity(const AcRxObject* entity, double& length)
{
    // Zero from the start, so that GetCurveLength can ignore the return value and still give 0 for
    // an object that is no curve.
    length = 0.0;
    const AcDbCurve* curve = AcDbCurve::cast(entity);
    if (!curve)
        return false;
    double endParam = 0.0;
    if (curve->getEndParam(endParam) != Acad::eOk ||
        curve->getDistAtParam(endParam, length) != Acad::eOk) {
        WriteDebugOutput(L"\nError Length");
        // The failed call may have written something to length already.
        length = 0.0;
        return false;
    }
    return true;
}

std::deque<double> CollectLengths(const CollectedCurveList& curves)
{
    std::deque<double> lengths;
    for (const AcRxObject* entity : curves) {
        double length = 0.0;
        // Also keeps NaN away from the sorting in the statistics, which needs ordered values.
        if (MeasureEntity(entity, length) && length > 0.0 && std::isfinite(length))
            lengths.push_back(length);
        ThrowIfCancelled();
    }
    return lengths;
}

int ToleranceModeOf(const CSettingsData* settings)
{
    return settings ? settings->m_ToleranceMode : TOLERANCE_AUTOMATIC;
}

double CustomToleranceOf(const CSettingsData* settings)
{
    // Zero is no usable distance, so it could not select custom mode by itself.
    return settings ? settings->m_CustomTolerance : 0.0;
}

int ComputeWithSettings(CurveLengthStatistics& record, const CollectedCurveList& curves,
                        const CSettingsData* settings)
{
    // Has to come before the statistics, because custom mode drops lengths that are not above this
    // value.
    m_ElementalFuzz = kBaseElementalFuzz;
    std::deque<double> lengths = CollectLengths(curves);
    const int mode = ToleranceModeOf(settings);
    const double custom = CustomToleranceOf(settings);
    std::vector<double> statistics;
    // The statistics take the effective mode, while ApplyToleranceSet takes the raw one and
    // resolves it by the same function, so both steps agree.
    const int gatherStatus =
        ComputeTrimmedStatistics(lengths, EffectiveToleranceMode(mode, custom), statistics);
    return ApplyToleranceSet(gatherStatus, statistics, mode, custom, record);
}

}  // namespace

double GetCurveLength(const AcRxObject* entity)
{
    double length = 0.0;
    MeasureEntity(entity, length);
    return length;
}

int GatherCurveLengths(const CollectedCurveList& curves, const CSettingsData& settings,
                       std::vector<double>& statistics)
{
    // In custom mode the lengths are compared with m_ElementalFuzz as it stands at the call; it is
    // not reset here.
    std::deque<double> lengths = CollectLengths(curves);
    return ComputeTrimmedStatistics(
        lengths, EffectiveToleranceMode(settings.m_ToleranceMode, settings.m_CustomTolerance),
        statistics);
}

int ComputeLengthStatistics(CurveLengthStatistics& record, const CollectedCurveList& curves,
                            const CSettingsData& settings)
{
    // The status is only returned; unlike DeriveTolerances, this neither stores it in the record
    // nor sets g_FineTolerance.
    return ComputeWithSettings(record, curves, &settings);
}

CurveLengthStatistics& DeriveTolerances(CurveLengthStatistics& record,
                                        const CollectedCurveList& curves)
{
    g_FineTolerance.setEqualPoint(kFineTolerance);
    g_FineTolerance.setEqualVector(kFineTolerance);
    record.m_Status = ComputeWithSettings(record, curves, g_Settings);
    return record;
}

CurveLengthStatistics DeriveTolerances(const CollectedCurveList& curves,
                                       const CSettingsData* settings)
{
    g_FineTolerance.setEqualPoint(kFineTolerance);
    g_FineTolerance.setEqualVector(kFineTolerance);
    CurveLengthStatistics record;
    record.m_Status = ComputeWithSettings(record, curves, settings);
    return record;
}
