// Control points of a spline through given fit points: global interpolation with knots from
// the accumulated chord lengths, clamped at both ends.
#pragma once

#include "geometry/gebasics.h"

#include <vector>

// Fills control points and knots of a spline of the given degree (lowered when there are too
// few points) through the points; false for fewer than two distinct points.
bool interpolateFitPoints(const std::vector<AcGePoint3d>& fitPoints, int& degree,
                          std::vector<AcGePoint3d>& controlPoints, std::vector<double>& knots);
