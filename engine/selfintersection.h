// Cutting a spline that crosses itself at its crossings, so that every loop it draws becomes
// a curve of its own before the curves turn into elements.
#pragma once

#include "engine/element.h"
#include "engine/tolerances.h"

// When `object` is a spline (or derived) that crosses itself, appends its pieces between the
// crossings to `pieces` as new, non-resident curves the caller owns; appends nothing otherwise.
// Reads only x and y: call it once the curves lie in the working plane, and after the run's
// tolerances are derived, since crossings closer than `elementalFuzz` of length are one cut.
int SplitSelfIntersectingSpline(const AcRxObject* object, CollectedCurveList& pieces,
                                double elementalFuzz = m_ElementalFuzz);
