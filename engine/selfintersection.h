// Cutting a spline that crosses itself at its crossings, so that every loop it draws becomes
// a curve of its own before the curves turn into elements.
#pragma once

#include "engine/element.h"
#include "engine/tolerances.h"

// When `object` is a spline (or derived) that crosses itself, appends its pieces between the
// crossings to `pieces` as new, non-resident curves the caller owns; appends nothing otherwise.
// The crossings are sought in the spline's own plane. Call it after the run's tolerances are
// derived: crossings closer than `elementalFuzz` of length along the curve are one cut.
int SplitSelfIntersectingSpline(const AcRxObject* object, CollectedCurveList& pieces,
                                double elementalFuzz = m_ElementalFuzz);
