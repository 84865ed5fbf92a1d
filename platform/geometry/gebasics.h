// Tolerances, points and vectors: the value types every other geometry class stands on.
#pragma once

#include <cmath>

// Declarations are enough here because these types are used only by reference.
class AcGeMatrix2d;
class AcGeMatrix3d;
class AcGePlane;

// Two distances: points closer than equalPoint are one point; vectors whose directions differ
// by less than equalVector (as an angle-like measure) are parallel.
class AcGeTol {
public:
    AcGeTol() = default;
    double equalPoint() const { return m_equalPoint; }
    double equalVector() const { return m_equalVector; }
    // The setters take any value unchecked. Zero makes the comparisons exact; a negative value
    // makes even equal points compare unequal.
    void setEqualPoint(double val) { m_equalPoint = val; }
    void setEqualVector(double val) { m_equalVector = val; }

private:
    // An absolute distance in drawing units, not scaled to the size of the coordinates.
    double m_equalPoint = 1.0e-10;
    // Serves both as a length, in isZeroLength and isEqualTo, and as the sine or cosine limit in
    // the direction tests.
    double m_equalVector = 1.0e-10;
};

struct AcGeContext {
    // The process-wide default tolerance used where a call passes none.
    static AcGeTol gTol;
};

// A direction with length but no position. Operators with an equals sign, and the methods that
// return a reference, change the vector itself and allow chaining; the others return a new one.
class AcGeVector2d {
public:
    double x = 0.0, y = 0.0;

    AcGeVector2d() = default;
    AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGeVector2d kIdentity;
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    // The divisor is not tested for zero here or in the assigning form; the caller must do so.
    AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
    AcGeVector2d& operator+=(const AcGeVector2d& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    AcGeVector2d& operator-=(const AcGeVector2d& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    AcGeVector2d& operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    AcGeVector2d& operator/=(double s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    // Index 0 is x and every other index is y, with no range check.
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }

    double length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root where lengths are only compared; the limit must then be squared as
    // well.
    double lengthSqrd() const { return x * x + y * y; }
    // Positive below a right angle, zero at it and negative beyond.
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    // The z component of the 3D cross product: positive when v lies counter-clockwise.
    double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }
    // Angle from +X, counter-clockwise, in [0, 2pi).
    double angle() const;
    // Unsigned angle between the two vectors, in [0, pi].
    double angleTo(const AcGeVector2d& v) const;
    // Works on a copy. The default tolerance is read at each call, so a change of gTol takes
    // effect at once.
    AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol);
    // A quarter turn counter-clockwise that keeps the length: (1, 0) becomes (0, 1).
    AcGeVector2d perpVector() const { return {-y, x}; }
    AcGeVector2d& negate()
    {
        x = -x;
        y = -y;
        return *this;
    }
    // The angle is in radians, counter-clockwise when positive.
    AcGeVector2d& rotateBy(double angle);
    AcGeVector2d& set(double xx, double yy)
    {
        x = xx;
        y = yy;
        return *this;
    }
    AcGeVector2d& transformBy(const AcGeMatrix2d& m);

    // Tests the length against the vector tolerance, so a very short vector counts as zero
    // although its components are not.
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    bool isParallelTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    // Parallel and pointing the same way, where isParallelTo alone also accepts opposite vectors.
    bool isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    // Compares the difference, length included, so (1, 0) and (2, 0) are parallel but not equal.
    bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    // Equality within the default tolerance is not transitive: a may equal b and b equal c while a
    // differs from c. It does not suit hashing or exact lookups.
    bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector2d& v) const { return !isEqualTo(v); }
};
// Lets the factor stand on the left as well.
inline AcGeVector2d operator*(double s, const AcGeVector2d& v)
{
    return v * s;
}

// A position, kept apart from vectors by type: the difference of two points is a vector, a point
// plus a vector is a point, and two points cannot be added.
class AcGePoint2d {
public:
    double x = 0.0, y = 0.0;

    AcGePoint2d() = default;
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGePoint2d kOrigin;

    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    // The vector leads from p to this point, so the order of the operands decides its direction.
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    AcGePoint2d& operator+=(const AcGeVector2d& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    AcGePoint2d& operator-=(const AcGeVector2d& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    // As with vectors, any index but 0 means y.
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }

    // The vector from the origin to this point.
    AcGeVector2d asVector() const { return {x, y}; }
    double distanceTo(const AcGePoint2d& p) const { return (*this - p).length(); }
    AcGePoint2d& set(double xx, double yy)
    {
        x = xx;
        y = yy;
        return *this;
    }
    AcGePoint2d& transformBy(const AcGeMatrix2d& m);
    // Turns about wrtPoint, which keeps its place; by default that is the origin.
    AcGePoint2d& rotateBy(double angle, const AcGePoint2d& wrtPoint = AcGePoint2d::kOrigin);
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const
    {
        // Points are compared by distance with equalPoint, while vectors use equalVector, so the
        // two limits can be set apart.
        return distanceTo(p) <= tol.equalPoint();
    }
    // Uses the default tolerance, so nearby points with different coordinates can be equal.
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint2d& p) const { return !isEqualTo(p); }
};

// The 3D counterpart of AcGeVector2d, with the same split between methods that change the vector
// and those that return a new one.
class AcGeVector3d {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    AcGeVector3d() = default;
    AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    // The zero vector; adding it changes nothing.
    static const AcGeVector3d kIdentity;
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;

    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // No test for zero here either.
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d& operator+=(const AcGeVector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    AcGeVector3d& operator-=(const AcGeVector3d& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    AcGeVector3d& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    AcGeVector3d& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Index 0 is x, 1 is y and anything else is z, without a range check.
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed, so X cross Y is Z, and swapping the operands flips the sign. The length is the
    // product of both lengths and the sine between them, so parallel vectors give zero.
    AcGeVector3d crossProduct(const AcGeVector3d& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // Unsigned, in [0, pi]; the overload with a reference vector tells the two directions of turn
    // apart.
    double angleTo(const AcGeVector3d& v) const;
    // Angle from this vector to v counter-clockwise about refVec, in [0, 2pi).
    double angleTo(const AcGeVector3d& v, const AcGeVector3d& refVec) const;
    // Radians, counter-clockwise when the axis points at the viewer. The axis may have any length
    // above the default tolerance, as it is normalised first.
    AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis);
    AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    // Leaves a vector within the tolerance of zero as it is, so check isZeroLength first where
    // unit length is essential.
    AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol);
    // Some vector perpendicular to this one (the arbitrary-axis choice is not promised).
    AcGeVector3d perpVector() const;
    AcGeVector3d& negate()
    {
        x = -x;
        y = -y;
        z = -z;
        return *this;
    }
    AcGeVector3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);
    // Drops z without projecting along any direction, so vectors that differ only in z become the
    // same.
    AcGeVector2d convert2d() const { return {x, y}; }

    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const
    {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    // Adds a positive dot product to the parallel test, so opposite vectors fail.
    bool isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    // The length of the difference is tested, not each component by itself.
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    // Tolerant like the 2D operator, and equally unsuited to hashing.
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const AcGeVector3d& v) const { return !isEqualTo(v); }
};
inline AcGeVector3d operator*(double s, const AcGeVector3d& v)
{
    return v * s;
}

// The 3D position type, with the same rules for mixing points and vectors as in 2D.
class AcGePoint3d {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    AcGePoint3d() = default;
    AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    static const AcGePoint3d kOrigin;

    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    // Leads from p to this point; distanceTo is the length of this vector.
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    AcGePoint3d& operator-=(const AcGeVector3d& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    // Needed where a position must go into dot or cross products, which only vectors have.
    AcGeVector3d asVector() const { return {x, y, z}; }
    // Keeps x and y and loses the height, so points one above the other coincide.
    AcGePoint2d convert2d() const { return {x, y}; }
    double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
    AcGePoint3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    // The axis runs through wrtPoint, so points on that line stay where they are.
    AcGePoint3d& rotateBy(double angle, const AcGeVector3d& axis,
                          const AcGePoint3d& wrtPoint = AcGePoint3d::kOrigin);
    // The foot of the perpendicular from this point on the plane.
    AcGePoint3d orthoProject(const AcGePlane& plane) const;
    // This point moved along dir onto the plane; itself when dir is parallel to the plane.
    AcGePoint3d project(const AcGePlane& plane, const AcGeVector3d& dir) const;
    // A straight-line distance: offsets in x, y and z add up, and a point may differ in each by
    // less than the limit and still be unequal.
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const AcGePoint3d& p) const { return !isEqualTo(p); }
};
