// Deriving the run's tolerance set from the lengths of the collected curves and the tolerance
// option of the settings.
#pragma once

#include <vector>

#include "engine/element.h"
#include "engine/tolerances.h"

class CSettingsData;

// The length of a curve up to its end parameter; 0 for a null pointer, an object that is no
// curve, or a curve that cannot be measured.
double GetCurveLength(const AcRxObject* entity);

// Measures the curves (null entries and objects that are no curves are skipped) and computes
// the {average, maximum} statistics; 700 when no length remains, else 100.
int GatherCurveLengths(const CollectedCurveList& curves, const CSettingsData& settings,
                       std::vector<double>& statistics);

// Derives the whole tolerance set from the curves and the settings; 100, or 700 when automatic
// mode found no usable length (the set then comes from the fallback main tolerance).
int ComputeLengthStatistics(CurveLengthStatistics& record, const CollectedCurveList& curves,
                            const CSettingsData& settings);

// What the boundary pipeline calls once per run, with the settings of g_Settings; the status
// is also stored in the record. Without a settings record the mode is automatic.
CurveLengthStatistics& DeriveTolerances(CurveLengthStatistics& record,
                                        const CollectedCurveList& curves);
CurveLengthStatistics DeriveTolerances(const CollectedCurveList& curves,
                                       const CSettingsData* settings);
