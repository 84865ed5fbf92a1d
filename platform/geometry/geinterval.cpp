/*
 * Answers questions about a parameter range in which either side may be open. Two flags say which
 * bounds are real, and the tests read a flag before the number beside it, since the number on an
 * open side means nothing. The comparisons stretch the range by the object's own tolerance and
 * ignore that of the other operand. Equality and overlap are built on the one-sided tests and on
 * the intersection.
 */
#include "geometry/geinterval.h"

#include <algorithm>
#include <cmath>
#include <limits>

AcGeInterval::AcGeInterval(bool boundedBelow, double bound, double tol) : m_tol(tol)
{
    set(boundedBelow, bound);
}

double AcGeInterval::element() const
{
    if (m_boundedBelow)
        return m_lower;
    if (m_boundedAbove)
        return m_upper;
    return 0.0;
}

double AcGeInterval::length() const
{
    return isBounded() ? m_upper - m_lower : std::numeric_limits<double>::infinity();
}

// Both numbers take the one bound, so lowerBound() and upperBound() agree even though just one
// side is closed.
AcGeInterval& AcGeInterval::set(bool boundedBelow, double bound)
{
    m_boundedBelow = boundedBelow;
    m_boundedAbove = !boundedBelow;
    m_lower = m_upper = bound;
    return *this;
}

AcGeInterval& AcGeInterval::set()
{
    m_boundedBelow = m_boundedAbove = false;
    m_lower = m_upper = 0.0;
    return *this;
}

AcGeInterval& AcGeInterval::setUpper(double upper)
{
    m_upper = upper;
    m_boundedAbove = true;
    // A new bound that crosses the old one trades places with it: [2, 5] with its upper bound set
    // to 1 becomes [1, 2], and the 5 is gone.
    if (m_boundedBelow && m_lower > m_upper)
        std::swap(m_lower, m_upper);
    return *this;
}

AcGeInterval& AcGeInterval::setLower(double lower)
{
    m_lower = lower;
    m_boundedBelow = true;
    if (m_boundedAbove && m_lower > m_upper)
        std::swap(m_lower, m_upper);
    return *this;
}

bool AcGeInterval::isSingleton() const
{
    return isBounded() && m_upper - m_lower <= m_tol;
}

bool AcGeInterval::contains(double val) const
{
    if (m_boundedBelow && val < m_lower - m_tol)
        return false;
    if (m_boundedAbove && val > m_upper + m_tol)
        return false;
    return true;
}

bool AcGeInterval::contains(const AcGeInterval& other) const
{
    // An open side of the other range cannot fit inside a closed side here, whatever its stored
    // number is.
    if (m_boundedBelow && (!other.m_boundedBelow || other.m_lower < m_lower - m_tol))
        return false;
    if (m_boundedAbove && (!other.m_boundedAbove || other.m_upper > m_upper + m_tol))
        return false;
    return true;
}

bool AcGeInterval::isEqualAtUpper(double value) const
{
    return m_boundedAbove && std::fabs(m_upper - value) <= m_tol;
}

bool AcGeInterval::isEqualAtLower(double value) const
{
    return m_boundedBelow && std::fabs(m_lower - value) <= m_tol;
}

bool AcGeInterval::isEqualAtUpper(const AcGeInterval& other) const
{
    // Two open sides count as equal; an open side never equals a closed one.
    if (m_boundedAbove != other.m_boundedAbove)
        return false;
    return !m_boundedAbove || std::fabs(m_upper - other.m_upper) <= m_tol;
}

bool AcGeInterval::isEqualAtLower(const AcGeInterval& other) const
{
    if (m_boundedBelow != other.m_boundedBelow)
        return false;
    return !m_boundedBelow || std::fabs(m_lower - other.m_lower) <= m_tol;
}

bool AcGeInterval::intersectWith(const AcGeInterval& other, AcGeInterval& result) const
{
    const double inf = std::numeric_limits<double>::infinity();
    // Infinities stand in for open sides, so one max and one min cover every mix of flags. Both
    // are worked out before result is written, so result may be one of the operands.
    const double lo =
        std::max(m_boundedBelow ? m_lower : -inf, other.m_boundedBelow ? other.m_lower : -inf);
    const double hi =
        std::min(m_boundedAbove ? m_upper : inf, other.m_boundedAbove ? other.m_upper : inf);
    if (lo > hi + m_tol)
        return false;
    result.m_tol = m_tol;
    result.m_boundedBelow = std::isfinite(lo);
    result.m_boundedAbove = std::isfinite(hi);
    result.m_lower = result.m_boundedBelow ? lo : 0.0;
    // Ranges that miss each other by no more than the tolerance still meet. There lo exceeds hi,
    // and taking the larger keeps the bounds in order and gives a single point.
    result.m_upper = result.m_boundedAbove ? std::max(hi, lo) : 0.0;
    if (!result.m_boundedBelow && result.m_boundedAbove)
        result.m_lower = result.m_upper;
    if (result.m_boundedBelow && !result.m_boundedAbove)
        result.m_upper = result.m_lower;
    return true;
}

bool AcGeInterval::isOverlapping(const AcGeInterval& other) const
{
    AcGeInterval r;
    return intersectWith(other, r);
}

bool AcGeInterval::operator==(const AcGeInterval& other) const
{
    return isEqualAtLower(other) && isEqualAtUpper(other);
}
