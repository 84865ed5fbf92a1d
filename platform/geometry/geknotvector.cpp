/*
 * Stores the knots in an array and answers multiplicity, span and range queries by walking it from
 * the front. Nothing here sorts: the queries rely on ascending knots, and callers who write by
 * index, insertAt or append(val) must keep that order. Knots are matched by the vector's own
 * absolute tolerance, which the edits leave alone.
 */
#include "geometry/geknotvector.h"

#include <algorithm>
#include <cmath>

// Read whenever a vector is made without a tolerance, so a change affects later vectors and leaves
// existing ones as they are.
double AcGeKnotVector::globalKnotTolerance = 1.0e-9;

AcGeKnotVector::AcGeKnotVector(int arrSize, int arrGrowSize) : m_data(arrSize, arrGrowSize) {}

AcGeKnotVector::AcGeKnotVector(int size, const double source[], double tol) : m_tol(tol)
{
    set(size, source, tol);
}

AcGeKnotVector::AcGeKnotVector(const AcGeDoubleArray& dblArray, double tol)
    : m_data(dblArray), m_tol(tol)
{}

AcGeKnotVector::AcGeKnotVector(int plusMult, const AcGeKnotVector& source) : m_tol(source.m_tol)
{
    // With plusMult 1, {0, 1} becomes {0, 0, 1, 1}; a negative plusMult counts as 0 and gives a
    // plain copy.
    for (int i = 0; i < source.length(); ++i)
        for (int k = 0; k <= std::max(plusMult, 0); ++k)
            m_data.append(source[i]);
}

AcGeKnotVector& AcGeKnotVector::set(int size, const double source[], double tol)
{
    m_tol = tol;
    m_data.removeAll();
    for (int i = 0; i < size; ++i)
        m_data.append(source[i]);
    return *this;
}

bool AcGeKnotVector::isEqualTo(const AcGeKnotVector& other) const
{
    if (length() != other.length())
        return false;
    for (int i = 0; i < length(); ++i)
        if (std::fabs(m_data[i] - other[i]) > m_tol)
            return false;
    return true;
}

double AcGeKnotVector::startParam() const
{
    return isEmpty() ? 0.0 : m_data.first();
}
double AcGeKnotVector::endParam() const
{
    return isEmpty() ? 0.0 : m_data.last();
}

// The argument's type picks the overload: multiplicityAt(2) asks about the knot at index 2,
// multiplicityAt(2.0) about the value 2. An index out of range gives 0.
int AcGeKnotVector::multiplicityAt(int i) const
{
    if (i < 0 || i >= length())
        return 0;
    return multiplicityAt(m_data[i]);
}

int AcGeKnotVector::multiplicityAt(double param) const
{
    int n = 0;
    for (int k = 0; k < length(); ++k)
        if (std::fabs(m_data[k] - param) <= m_tol)
            ++n;
    return n;
}

int AcGeKnotVector::numIntervals() const
{
    AcGeDoubleArray distinct;
    getDistinctKnots(distinct);
    // The clamp makes an empty vector report 0 spans instead of -1.
    return std::max(distinct.length() - 1, 0);
}

int AcGeKnotVector::getInterval(int order, double param, AcGeInterval& interval) const
{
    const int degree = order - 1;
    const int n = length() - order;  // number of control points
    if (degree < 0 || n <= degree)
        return -1;
    // The curve's domain leaves out the first and last degree knots. For order 4 and
    // {0,0,0,0,1,2,2,2,2}, n is 5 and the domain runs from knot 3 to knot 5, that is [0, 2].
    const double lo = m_data[degree], hi = m_data[n];
    if (param < lo - m_tol || param > hi + m_tol)
        return -1;
    int span = degree;
    // Stopping at n - 1 puts the end of the domain in the last span: in that example both 1 and 2
    // return index 4 with [1, 2]. Passing equal knots skips empty spans inside the domain.
    while (span < n - 1 && param >= m_data[span + 1])
        ++span;
    interval.set(m_data[span], m_data[span + 1]);
    return span;
}

void AcGeKnotVector::getDistinctKnots(AcGeDoubleArray& knots, AcGeIntArray* multiplicity) const
{
    knots.removeAll();
    if (multiplicity)
        multiplicity->removeAll();
    for (int i = 0; i < length(); ++i) {
        // The comparison is with the first knot of the group, so close knots cannot chain. With
        // tolerance 1e-9, the knots 0, 0.8e-9 and 1.6e-9 give two distinct knots with counts 2 and
        // 1.
        if (!knots.isEmpty() && std::fabs(m_data[i] - knots.last()) <= m_tol) {
            if (multiplicity)
                ++multiplicity->last();
            continue;
        }
        knots.append(m_data[i]);
        if (multiplicity)
            multiplicity->append(1);
    }
}

bool AcGeKnotVector::contains(double param) const
{
    // Tests the full run from first to last knot, which can be wider than the domain getInterval
    // accepts.
    return !isEmpty() && param >= startParam() - m_tol && param <= endParam() + m_tol;
}

bool AcGeKnotVector::isOn(double knot) const
{
    return multiplicityAt(knot) > 0;
}

AcGeKnotVector& AcGeKnotVector::reverse()
{
    // Mirrored so that the knots stay ascending over the same range.
    const double a = startParam(), b = endParam();
    m_data.reverse();
    // For {0, 0, 1, 3} the reversed {3, 1, 0, 0} is taken from 0 + 3, giving {0, 2, 3, 3}.
    for (double& k : m_data)
        k = a + b - k;
    return *this;
}

AcGeKnotVector& AcGeKnotVector::removeAt(int i)
{
    m_data.removeAt(i);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::removeSubArray(int startIndex, int endIndex)
{
    m_data.removeSubArray(startIndex, endIndex);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::insertAt(int i, double u, int multiplicity)
{
    for (int k = 0; k < multiplicity; ++k)
        m_data.insertAt(i, u);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::insert(double u)
{
    int i = 0;
    // Passes equal knots, so u lands after its duplicates.
    while (i < length() && m_data[i] <= u)
        ++i;
    m_data.insertAt(i, u);
    return *this;
}

int AcGeKnotVector::append(double val)
{
    return m_data.append(val);
}

AcGeKnotVector& AcGeKnotVector::append(const AcGeKnotVector& tail, double knotRatio)
{
    if (tail.isEmpty())
        return *this;
    if (isEmpty()) {
        m_data = tail.m_data;
        return *this;
    }
    // The tail is shifted to start where this vector ends, and scaled by knotRatio when given.
    const double end = endParam();
    const double scale = knotRatio > 0.0 ? knotRatio : 1.0;
    // The tail's first knot lands on the old end and is kept as a repeat: {0, 1} with {2, 3, 5}
    // gives {0, 1, 1, 2, 4}, and a knotRatio of 2 gives {0, 1, 1, 3, 7}. The end is read
    // beforehand because each append moves it.
    for (int i = 0; i < tail.length(); ++i)
        m_data.append(end + (tail[i] - tail.startParam()) * scale);
    return *this;
}

AcGeKnotVector& AcGeKnotVector::setRange(double lower, double upper)
{
    const double a = startParam(), b = endParam();
    if (isEmpty() || b - a <= 0.0)
        return *this;
    // The tolerance is not scaled along, so squeezing the range can make distinct knots count as
    // one.
    for (double& k : m_data)
        k = lower + (k - a) * (upper - lower) / (b - a);
    return *this;
}
