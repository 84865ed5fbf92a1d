// The geometry shared by the polylines that lie in one plane: vertices in the object
// coordinate system of the normal, at one elevation, with bulges. Parameter i is vertex i;
// along a segment the parameter runs by length (by angle on arcs).
#pragma once

#include "database/dbbulge.h"

#include <vector>

struct PlanarPath {
    std::vector<AcGePoint2d> points;
    std::vector<double> bulges;
    bool closed = false;
    AcGeVector3d normal{0.0, 0.0, 1.0};
    double elevation = 0.0;

    int segmentCount() const;
    BulgeSegment segment(int i) const;
    double endParam() const { return static_cast<double>(segmentCount()); }
    AcGePoint3d toWorld(const AcGePoint2d& p) const;
    AcGePoint2d toPlane(const AcGePoint3d& p) const;
    AcGeVector3d vectorToWorld(const AcGeVector2d& v) const;
    AcGePoint3d pointAt(double param) const;
    AcGeVector3d derivAt(double param) const;
    double lengthTo(double param) const;
    double paramAtLength(double length) const;
    double closestParam(const AcGePoint3d& p) const;
    // The absolute area enclosed, bulge caps included; an open path is closed by its chord.
    double area() const;
    void addExtents(class AcDbExtents& ext) const;
    // The part between two parameters (from < to) as an open path.
    PlanarPath piece(double from, double to) const;
    bool hasBulges() const;
    // Moves the path by a transform; false when it cannot stay a path of circular arcs.
    bool transform(const class AcGeMatrix3d& xform, double& widthScale);

private:
    void locate(double param, int& seg, double& f) const;
};
