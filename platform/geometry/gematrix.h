// Affine transformations: 3x3 matrices for the plane, 4x4 matrices for space, and scale triples.
// Points are column vectors: p' = M * p, so A * B applies B first.
#pragma once

#include "geometry/gebasics.h"

// Declarations are enough here because these types appear only as reference parameters; code that
// builds a line or plane to pass in needs the full headers.
class AcGeLine2d;
class AcGePlane;
class AcGeLine3d;

// A plane transform that starts out as the identity. The setTo methods change the object and
// return it for chaining, while the static functions of similar name return a new matrix.
class AcGeMatrix2d {
public:
    // Indexed as [row][column]. Columns 0 and 1 are the images of the x and y axes, column 2 is
    // the translation, and the bottom row is 0 0 1 for an affine transform. The array is public,
    // so nothing enforces that row.
    double entry[3][3];

    AcGeMatrix2d();
    static const AcGeMatrix2d kIdentity;

    // Indices are not checked; both must lie in 0 to 2.
    double operator()(unsigned row, unsigned col) const { return entry[row][col]; }
    double& operator()(unsigned row, unsigned col) { return entry[row][col]; }

    AcGeMatrix2d& setToIdentity();
    AcGeMatrix2d& setToTranslation(const AcGeVector2d& v);
    AcGeMatrix2d& setToRotation(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin);
    AcGeMatrix2d& setToScaling(double scale, const AcGePoint2d& center = AcGePoint2d::kOrigin);
    AcGeMatrix2d& setToMirroring(const AcGePoint2d& pnt);
    AcGeMatrix2d& setToMirroring(const AcGeLine2d& line);
    // The axes are used as given, so their lengths become scale factors of the matrix.
    AcGeMatrix2d& setCoordSystem(const AcGePoint2d& origin, const AcGeVector2d& xAxis,
                                 const AcGeVector2d& yAxis);
    void getCoordSystem(AcGePoint2d& origin, AcGeVector2d& xAxis, AcGeVector2d& yAxis) const;
    AcGeMatrix2d& setToAlignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromXAxis,
                                     const AcGeVector2d& fromYAxis, const AcGePoint2d& toOrigin,
                                     const AcGeVector2d& toXAxis, const AcGeVector2d& toYAxis);

    static AcGeMatrix2d translation(const AcGeVector2d& v);
    static AcGeMatrix2d rotation(double angle, const AcGePoint2d& center = AcGePoint2d::kOrigin);
    static AcGeMatrix2d scaling(double scale, const AcGePoint2d& center = AcGePoint2d::kOrigin);
    static AcGeMatrix2d mirroring(const AcGePoint2d& pnt);
    static AcGeMatrix2d mirroring(const AcGeLine2d& line);

    AcGeMatrix2d operator*(const AcGeMatrix2d& m) const;
    AcGeMatrix2d& operator*=(const AcGeMatrix2d& m);
    // Makes this matrix left * this, so left acts last; postMultBy makes it this * right, so right
    // acts first.
    AcGeMatrix2d& preMultBy(const AcGeMatrix2d& left);
    AcGeMatrix2d& postMultBy(const AcGeMatrix2d& right);
    AcGeMatrix2d& setToProduct(const AcGeMatrix2d& a, const AcGeMatrix2d& b);

    double det() const;
    // Uses a tolerance, while invert() gives up only on a determinant that is exactly zero or not
    // finite. A matrix reported as singular here may therefore still be inverted.
    bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const;
    // A singular matrix is left unchanged (inverse() returns it as it is).
    AcGeMatrix2d& invert();
    AcGeMatrix2d inverse() const;
    AcGeMatrix2d& transposeIt();
    AcGeMatrix2d transpose() const;
    // Reads the shift out of the matrix; the static overload with an argument builds a matrix from
    // a shift.
    AcGeVector2d translation() const { return {entry[0][2], entry[1][2]}; }
    AcGeMatrix2d& setTranslation(const AcGeVector2d& v);
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    // The longer of the two transformed unit axes, not negative even for a mirror.
    double scale() const;
    bool isEqualTo(const AcGeMatrix2d& m, const AcGeTol& tol = AcGeContext::gTol) const;
    // Equality is within the global tolerance and so not transitive: a may equal b and b equal c
    // while a differs from c. Do not use it as a basis for hashing or ordered keys.
    bool operator==(const AcGeMatrix2d& m) const { return isEqualTo(m); }
    bool operator!=(const AcGeMatrix2d& m) const { return !isEqualTo(m); }
};

// Scale factors along x, y and z, which default to 1. Negative factors mirror, and a zero factor
// flattens its axis, which makes the resulting matrix singular.
class AcGeScale3d {
public:
    double sx = 1.0, sy = 1.0, sz = 1.0;

    AcGeScale3d() = default;
    // Explicit, so that a bare number does not silently turn into a scale triple.
    explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
    AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    static const AcGeScale3d kIdentity;

    // Any index other than 0 and 1 selects sz, so an index out of range is not detected.
    double operator[](unsigned i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
    double& operator[](unsigned i) { return i == 0 ? sx : (i == 1 ? sy : sz); }
    // Multiplies factor by factor, which matches applying both scalings about the same centre: (2,
    // 3, 1) * (2, 1, 4) is (4, 3, 4).
    AcGeScale3d operator*(const AcGeScale3d& s) const { return {sx * s.sx, sy * s.sy, sz * s.sz}; }
    AcGeScale3d operator*(double f) const { return {sx * f, sy * f, sz * f}; }
    AcGeScale3d& set(double x, double y, double z)
    {
        sx = x;
        sy = y;
        sz = z;
        return *this;
    }
    // Equal factors up to the vector tolerance, taken relative to the largest factor.
    bool isProportional(const AcGeTol& tol = AcGeContext::gTol) const;
    // Compares each factor with an absolute tolerance, unlike isProportional, whose tolerance
    // grows with the factors.
    bool isEqualTo(const AcGeScale3d& s, const AcGeTol& tol = AcGeContext::gTol) const;
    bool operator==(const AcGeScale3d& s) const { return isEqualTo(s); }
    bool operator!=(const AcGeScale3d& s) const { return !isEqualTo(s); }
};

// The counterpart for space, with the same conventions as the plane matrix: identity by default,
// changing setTo methods and value-returning static functions.
class AcGeMatrix3d {
public:
    // Indexed as [row][column]. Columns 0 to 2 are the images of the axes, column 3 is the
    // translation, and the bottom row is 0 0 0 1 unless a caller writes it or transposes a matrix
    // with a translation.
    double entry[4][4];

    AcGeMatrix3d();
    static const AcGeMatrix3d kIdentity;

    // Both indices must lie in 0 to 3; they are not checked.
    double operator()(unsigned row, unsigned col) const { return entry[row][col]; }
    double& operator()(unsigned row, unsigned col) { return entry[row][col]; }

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
    // The angle is in radians and the axis may have any non-zero length, since only its direction
    // is used. The axis passes through center.
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToScaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToScaling(const AcGeScale3d& scale,
                               const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToMirroring(const AcGePlane& plane);
    AcGeMatrix3d& setToMirroring(const AcGePoint3d& pnt);
    AcGeMatrix3d& setToMirroring(const AcGeLine3d& line);
    // Orthogonal projection onto the plane along projDir (the plane's normal when it is zero).
    AcGeMatrix3d& setToProjection(const AcGePlane& projectionPlane, const AcGeVector3d& projectDir);
    // The matrix whose columns are the axes and the origin: it maps world coordinates given in
    // this system to world coordinates.
    AcGeMatrix3d& setCoordSystem(const AcGePoint3d& origin, const AcGeVector3d& xAxis,
                                 const AcGeVector3d& yAxis, const AcGeVector3d& zAxis);
    // Returns the raw columns, so the axes come back with whatever scale or skew the matrix holds.
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& xAxis, AcGeVector3d& yAxis,
                        AcGeVector3d& zAxis) const;
    // Maps the "from" system onto the "to" system: fromOrigin goes to toOrigin, fromXAxis to toXAxis...
    AcGeMatrix3d& setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                     const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                     const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                     const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis);
    // The overloads taking only a normal use the plane through the world origin.
    AcGeMatrix3d& setToWorldToPlane(const AcGeVector3d& normal);
    AcGeMatrix3d& setToWorldToPlane(const AcGePlane& plane);
    AcGeMatrix3d& setToPlaneToWorld(const AcGeVector3d& normal);
    AcGeMatrix3d& setToPlaneToWorld(const AcGePlane& plane);

    static AcGeMatrix3d translation(const AcGeVector3d& v);
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d scaling(const AcGeScale3d& scale,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    static AcGeMatrix3d mirroring(const AcGePlane& plane);
    static AcGeMatrix3d mirroring(const AcGePoint3d& pnt);
    static AcGeMatrix3d mirroring(const AcGeLine3d& line);
    static AcGeMatrix3d projection(const AcGePlane& projectionPlane,
                                   const AcGeVector3d& projectDir);
    static AcGeMatrix3d alignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                      const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                      const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                      const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis);
    static AcGeMatrix3d worldToPlane(const AcGeVector3d& normal);
    static AcGeMatrix3d worldToPlane(const AcGePlane& plane);
    static AcGeMatrix3d planeToWorld(const AcGeVector3d& normal);
    static AcGeMatrix3d planeToWorld(const AcGePlane& plane);

    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d& operator*=(const AcGeMatrix3d& m);
    // left is applied after the present transform, right of postMultBy before it.
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left);
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right);
    AcGeMatrix3d& setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b);

    double det() const;
    bool isSingular(const AcGeTol& tol = AcGeContext::gTol) const;
    // A singular matrix is left unchanged.
    AcGeMatrix3d& invert();
    // This form cannot report failure: a singular matrix comes back as it is. The form below
    // returns false instead and leaves inv untouched.
    AcGeMatrix3d inverse() const;
    bool inverse(AcGeMatrix3d& inv, double tol) const;
    AcGeMatrix3d& transposeIt();
    AcGeMatrix3d transpose() const;
    AcGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    AcGeMatrix3d& setTranslation(const AcGeVector3d& v);
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    // Perpendicular axes of any lengths; isUniScaledOrtho also asks for equal lengths.
    bool isScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    // The largest factor by which the matrix stretches a vector's length.
    double scale() const;
    // The lengths of the transformed axes.
    AcGeScale3d scaleFactors() const;
    bool isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol = AcGeContext::gTol) const;
    // Tolerant in the same way as the plane matrix's comparison, translation entries included.
    bool operator==(const AcGeMatrix3d& m) const { return isEqualTo(m); }
    bool operator!=(const AcGeMatrix3d& m) const { return !isEqualTo(m); }
    // The 2D matrix of the transform's x and y part (an orthogonal projection onto XY follows).
    AcGeMatrix2d convertToLocal2d() const;
};
