// A parameter range, bounded or not on each side, compared with its own tolerance.
#pragma once

class AcGeInterval {
public:
    // Inline, as is set(lower, upper): the curves hand out intervals by value on every
    // evaluation, and a call into the library cost more than the copy.
    explicit AcGeInterval(double tol = 1.0e-12) : m_tol(tol) {}
    AcGeInterval(double lower, double upper, double tol = 1.0e-12) : m_tol(tol)
    {
        set(lower, upper);
    }
    // Bounded on one side only: below (boundedBelow true) or above.
    AcGeInterval(bool boundedBelow, double bound, double tol = 1.0e-12);

    double lowerBound() const { return m_lower; }
    double upperBound() const { return m_upper; }
    // Some value inside: the lower bound, else the upper bound, else 0.
    double element() const;
    void getBounds(double& lower, double& upper) const
    {
        lower = m_lower;
        upper = m_upper;
    }
    double length() const;
    double tolerance() const { return m_tol; }

    AcGeInterval& set(double lower, double upper)
    {
        // std::min and std::max, spelled out: equal bounds (and NaNs) keep the same picks.
        m_lower = upper < lower ? upper : lower;
        m_upper = lower < upper ? upper : lower;
        m_boundedBelow = m_boundedAbove = true;
        return *this;
    }
    AcGeInterval& set(bool boundedBelow, double bound);
    AcGeInterval& set();
    AcGeInterval& setUpper(double upper);
    AcGeInterval& setLower(double lower);
    AcGeInterval& setTolerance(double tol)
    {
        m_tol = tol;
        return *this;
    }

    bool isBounded() const { return m_boundedBelow && m_boundedAbove; }
    bool isBoundedAbove() const { return m_boundedAbove; }
    bool isBoundedBelow() const { return m_boundedBelow; }
    bool isUnBounded() const { return !m_boundedBelow && !m_boundedAbove; }
    bool isSingleton() const;

    // The bounds count as inside, widened by the tolerance.
    bool contains(double val) const;
    bool contains(const AcGeInterval& other) const;
    bool isEqualAtUpper(double value) const;
    bool isEqualAtLower(double value) const;
    bool isEqualAtUpper(const AcGeInterval& other) const;
    bool isEqualAtLower(const AcGeInterval& other) const;
    bool intersectWith(const AcGeInterval& other, AcGeInterval& result) const;
    bool isOverlapping(const AcGeInterval& other) const;

    bool operator==(const AcGeInterval& other) const;
    bool operator!=(const AcGeInterval& other) const { return !(*this == other); }

private:
    double m_lower = 0.0;
    double m_upper = 0.0;
    double m_tol = 1.0e-12;
    bool m_boundedBelow = false;
    bool m_boundedAbove = false;
};
