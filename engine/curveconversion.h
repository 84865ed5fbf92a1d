// Turning one database curve or point into one curve element that keeps its exact geometry,
// and the spline and ellipse conversions it needs.
#pragma once

#include <memory>

#include "engine/element.h"

class AcDbCurve;
class AcDbSpline;
class AcDbEllipse;
class AcGePlane;

// The element of the curve at `position`, valid or marked invalid; never null. The element
// keeps `position` as its source link, except lines and straight splines, which need none.
std::unique_ptr<CMrvElement> ConvertEntityToElement(CollectedCurveList::iterator position);

// An open spline that never leaves its chord by more than m_SubFuzz, tested every
// m_DivCurveLength of length. Closed splines are never straight.
bool IsSplineStraight(const AcDbCurve* spline);

// The x and y of the spline as a 2D NURBS curve; null (after a warning) when the spline has no
// usable NURBS data.
std::unique_ptr<AcGeNurbCurve2d> SplineToNurbs2d(const AcDbSpline* spline);
// The same in the coordinates of `plane` (its origin and axes); null means the XY plane.
std::unique_ptr<AcGeNurbCurve2d> SplineToNurbs2dInPlane(const AcDbSpline* spline,
                                                        const AcGePlane* plane);

std::unique_ptr<AcGeEllipArc2d> EllipseToEllipArc2d(const AcDbEllipse* ellipse);
