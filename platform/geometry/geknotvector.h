// The knots of a NURBS curve: a non-decreasing sequence of doubles with its own tolerance, under
// which knots closer than the tolerance count as one (for multiplicities and distinct knots).
#pragma once

#include "geometry/gearrays.h"
#include "geometry/geinterval.h"

class AcGeKnotVector {
public:
    // The knot tolerance of vectors made without one.
    static double globalKnotTolerance;

    AcGeKnotVector(int arrSize = 0, int arrGrowSize = 8);
    AcGeKnotVector(int size, const double source[], double tol = globalKnotTolerance);
    AcGeKnotVector(const AcGeDoubleArray& dblArray, double tol = globalKnotTolerance);
    // Every knot of the source repeated plusMult more times.
    AcGeKnotVector(int plusMult, const AcGeKnotVector& source);

    double& operator[](int i) { return m_data[i]; }
    double operator[](int i) const { return m_data[i]; }
    bool isEqualTo(const AcGeKnotVector& other) const;
    bool operator==(const AcGeKnotVector& other) const { return isEqualTo(other); }

    double startParam() const;
    double endParam() const;
    // Number of knots equal to the knot at index within the tolerance.
    int multiplicityAt(int i) const;
    int multiplicityAt(double param) const;
    // Number of non-empty spans between distinct knots.
    int numIntervals() const;
    // Index i with knot[i] <= param < knot[i+1] among the spans of a curve of the given order,
    // and that span as an interval; -1 when param lies outside the curve's domain.
    int getInterval(int order, double param, AcGeInterval& interval) const;
    void getDistinctKnots(AcGeDoubleArray& knots, AcGeIntArray* multiplicity = nullptr) const;
    bool contains(double param) const;
    bool isOn(double knot) const;

    AcGeKnotVector& reverse();
    AcGeKnotVector& removeAt(int i);
    AcGeKnotVector& removeSubArray(int startIndex, int endIndex);
    AcGeKnotVector& insertAt(int i, double u, int multiplicity = 1);
    // Inserts u at its sorted place.
    AcGeKnotVector& insert(double u);
    int append(double val);
    AcGeKnotVector& append(const AcGeKnotVector& tail, double knotRatio = 0.0);
    // Maps the knots linearly onto [lower, upper].
    AcGeKnotVector& setRange(double lower, double upper);

    double tolerance() const { return m_tol; }
    AcGeKnotVector& setTolerance(double tol)
    {
        m_tol = tol;
        return *this;
    }

    int length() const { return m_data.length(); }
    bool isEmpty() const { return m_data.isEmpty(); }
    int logicalLength() const { return m_data.logicalLength(); }
    AcGeKnotVector& setLogicalLength(int n)
    {
        m_data.setLogicalLength(n);
        return *this;
    }
    int physicalLength() const { return m_data.physicalLength(); }
    AcGeKnotVector& setPhysicalLength(int n)
    {
        m_data.setPhysicalLength(n);
        return *this;
    }
    const double* getPtr() const { return m_data.asArrayPtr(); }
    const double* asArrayPtr() const { return m_data.asArrayPtr(); }
    double* asArrayPtr() { return m_data.asArrayPtr(); }
    AcGeKnotVector& set(int size, const double source[], double tol = globalKnotTolerance);
    const AcGeDoubleArray& knots() const { return m_data; }

private:
    AcGeDoubleArray m_data;
    double m_tol = globalKnotTolerance;
};
