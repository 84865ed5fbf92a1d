// A closed outline as polyline vertices with bulges, and its exact measures: the area and the
// length that a closed lightweight polyline through the same vertices would report.
#pragma once

#include "engine/element.h"
#include "geometry/gebasics.h"

// A vertex is the element's outline vertex (x, y and the bulge of the segment that starts
// there: tan(theta / 4) of the segment's included angle, positive for a counter-clockwise arc,
// negative for a clockwise one, 0 for a straight segment), so that an element writes its own
// closed outline straight into a vertex list.
typedef OutlineVertex PolylineVertex;

// One closed outline; the segment from the last vertex back to the first belongs to the last.
typedef OutlineVertexList VertexList;

inline PolylineVertex MakeVertex(const AcGePoint2d& point, double bulge)
{
    PolylineVertex vertex;
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.bulge = bulge;
    return vertex;
}

inline AcGePoint2d VertexPoint(const PolylineVertex& vertex)
{
    return AcGePoint2d(vertex.x, vertex.y);
}

// The bulge of an arc that sweeps `sweep` radians; negative sweeps run clockwise.
double BulgeOfSweep(double sweep);

// Signed area between the chord from `from` to `to` and the arc of that bulge: positive when
// the arc lies to the right of the chord's direction (a counter-clockwise arc).
double BulgeSegmentArea(const AcGePoint2d& from, const AcGePoint2d& to, double bulge);

// Length of the straight or arc segment from `from` to `to` with that bulge.
double BulgeSegmentLength(const AcGePoint2d& from, const AcGePoint2d& to, double bulge);

// Signed area enclosed by the closed outline, arcs included: positive counter-clockwise.
double VertexListSignedArea(const VertexList& vertices);

// Length of the closed outline, arcs included.
double VertexListLength(const VertexList& vertices);
