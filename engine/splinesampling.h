// Splines in the standard spline mode: sampled at equal steps of arc length, thinned where the
// points run straight, and turned into a chain of line and arc elements.
#pragma once

#include <list>

#include <boost/any.hpp>
#include <boost/container/deque.hpp>

#include "geometry/gebasics.h"

#include "engine/element.h"

class AcRxObject;
class AcDbSpline;

typedef boost::container::deque<double> SplineParamList;
typedef std::list<AcGePoint2d> SplinePointList;

// A point with the caller's data, thinned by SimplifySampleList.
struct SampleRecord {
    AcGePoint2d point;
    boost::any payload;
};
typedef std::list<SampleRecord> SampleRecordList;

// The parameters of a database curve at equal steps of arc length, no step longer than
// m_DivCurveLength: its start, the inner steps and, unless the curve is closed, its end.
// A null object or one that is no curve leaves the list untouched. 100.
int SplineSampleParams(const AcRxObject* curve, SplineParamList& params);

// The points of a spline at those parameters; a closed spline repeats its start point last.
// 100.
int SampleSplinePoints(const AcDbSpline* spline, SplinePointList& points);

// Removes, pass after pass, the middle point of every window of three whose middle lies nearer
// than `tolerance` to the chord of the other two; the first and the last point stay.
// 700 for fewer than 3 points, else 100.
int SimplifyPointList(SplinePointList& points, double tolerance);

// The same thinning on records that carry a payload; a removed record goes with its payload.
int SimplifySampleList(SampleRecordList& records, double tolerance);

// Turns the point chain into elements appended to `elements`: a line where neighbouring steps
// differ too much in length or the middle point lies on the chord, an arc through three points
// that bend smoothly (always running counter-clockwise), two lines at a sharp corner.
// 700 for fewer than 2 points, else 100.
int PointListToElements(const SplinePointList& points, ElementList& elements);
