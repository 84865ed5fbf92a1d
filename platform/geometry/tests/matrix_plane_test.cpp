/*
 * These tests check the geometry library's matrices, planes, vectors, intervals and knot vectors
 * against values that can be worked out by hand. The cases build their own objects and share only
 * the two comparison helpers and kPi, so they can run in any order. Most transform a point or
 * frame with a known answer, and several go back through the inverse or a getter to show that
 * nothing was lost. Results that carry rounding are compared within a small tolerance, while
 * counts, flags and a few exact values are compared directly.
 */
#include "geometry/acge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;

// EXPECT_NEAR does not stop the test, so one call reports every coordinate that is off. The
// tolerance applies to each coordinate separately, not to the distance between the points.
void expectNear(const AcGePoint3d& a, const AcGePoint3d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
void expectNear(const AcGeVector3d& a, const AcGeVector3d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Matrix3d, AlignCoordSysMapsOneFrameOntoTheOther)
{
    // A tilted plane's frame onto the world XY frame and back.
    const AcGePlane plane(AcGePoint3d(3, -2, 5), AcGeVector3d(1, 2, 2));
    AcGePoint3d o;
    AcGeVector3d u, v;
    plane.getCoordSystem(o, u, v);
    AcGeMatrix3d toXY;
    toXY.setToAlignCoordSys(o, u, v, plane.normal(), AcGePoint3d::kOrigin, AcGeVector3d::kXAxis,
                            AcGeVector3d::kYAxis, AcGeVector3d::kZAxis);
    // The point lies 2 along u and 3 along v with nothing along the normal, so in the aligned
    // frame it must read (2, 3, 0), wherever the plane put its origin o.
    AcGePoint3d p = o + u * 2.0 + v * 3.0;
    p.transformBy(toXY);
    expectNear(p, AcGePoint3d(2, 3, 0));
    // transformBy changes the object it is called on, so the normal is first taken into a variable
    // of its own.
    AcGeVector3d n = plane.normal();
    expectNear(n.transformBy(toXY), AcGeVector3d::kZAxis);

    AcGeMatrix3d back = toXY.inverse();
    AcGePoint3d q(2, 3, 0);
    expectNear(q.transformBy(back), o + u * 2.0 + v * 3.0);
    EXPECT_TRUE((toXY * back).isEqualTo(AcGeMatrix3d::kIdentity));
}

TEST(Matrix3d, RotationScalingMirroringAndTranslation)
{
    AcGePoint3d p(1, 0, 0);
    // A positive angle turns counter-clockwise seen from the tip of the axis: a quarter turn about
    // Z takes +X to +Y.
    p.transformBy(AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis, AcGePoint3d(0, 0, 0)));
    expectNear(p, AcGePoint3d(0, 1, 0));

    // Scaling keeps its centre fixed: 1 + 3 * (2 - 1) = 4 in each coordinate.
    AcGePoint3d s(2, 2, 2);
    s.transformBy(AcGeMatrix3d::scaling(3.0, AcGePoint3d(1, 1, 1)));
    expectNear(s, AcGePoint3d(4, 4, 4));

    AcGePoint3d m(1, 2, 3);
    m.transformBy(AcGeMatrix3d::mirroring(AcGePlane::kXYPlane));
    expectNear(m, AcGePoint3d(1, 2, -3));

    AcGeMatrix3d t = AcGeMatrix3d::translation(AcGeVector3d(5, 6, 7));
    expectNear(t.translation(), AcGeVector3d(5, 6, 7));
    AcGeVector3d v(1, 1, 1);
    expectNear(v.transformBy(t), AcGeVector3d(1, 1, 1));  // vectors ignore translation

    // A rotation has determinant 1 and scaling by 2 in three dimensions gives 2 * 2 * 2 = 8. The
    // axis (1, 1, 0) is not of unit length, so the checks also need rotation() to cope with that.
    const AcGeMatrix3d rs =
        AcGeMatrix3d::rotation(0.3, AcGeVector3d(1, 1, 0)) * AcGeMatrix3d::scaling(2.0);
    EXPECT_TRUE(rs.isUniScaledOrtho());
    EXPECT_NEAR(rs.det(), 8.0, 1e-12);
    // Stretching Y alone changes the angles between oblique directions, so this matrix is not a
    // uniform scaling of an orthogonal one.
    EXPECT_FALSE(AcGeMatrix3d::scaling(AcGeScale3d(1, 2, 1)).isUniScaledOrtho());
    // Projection flattens every point onto the plane, which loses the height and leaves a matrix
    // with no inverse.
    EXPECT_TRUE(AcGeMatrix3d::projection(AcGePlane::kXYPlane, AcGeVector3d::kZAxis).isSingular());
}

TEST(Matrix3d, CoordSystemRoundTrip)
{
    AcGeMatrix3d m;
    // The axes are the world's turned a quarter turn about Z, so an exchange of rows and columns
    // would flip signs and show up in the x and y checks.
    m.setCoordSystem(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0),
                     AcGeVector3d(0, 0, 1));
    AcGePoint3d o;
    AcGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    expectNear(o, AcGePoint3d(1, 2, 3));
    expectNear(x, AcGeVector3d(0, 1, 0));
    expectNear(y, AcGeVector3d(-1, 0, 0));
}

TEST(Matrix2d, AlignAndInverse)
{
    AcGeMatrix2d m;
    m.setToAlignCoordSys(AcGePoint2d(1, 1), AcGeVector2d(0, 1), AcGeVector2d(-1, 0),
                         AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1));
    // Seen from the origin (1, 1), the point is offset by (0, 2). That is 2 along the first axis
    // (0, 1) and 0 along the second axis (-1, 0), hence (2, 0).
    AcGePoint2d p(1, 3);
    p.transformBy(m);
    EXPECT_NEAR(p.x, 2.0, 1e-12);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
    AcGePoint2d q = p;
    q.transformBy(m.inverse());
    EXPECT_NEAR(q.x, 1.0, 1e-12);
    EXPECT_NEAR(q.y, 3.0, 1e-12);
    AcGePoint2d r(2, 5);
    // The mirror is the horizontal line y = 1, so y = 5 goes to 2 * 1 - 5 = -3.
    r.transformBy(AcGeMatrix2d::mirroring(AcGeLine2d(AcGePoint2d(0, 1), AcGeVector2d(1, 0))));
    EXPECT_NEAR(r.y, -3.0, 1e-12);
}

TEST(Plane, AxesFollowTheArbitraryAxisRule)
{
    AcGePoint3d o;
    AcGeVector3d u, v;
    // For a normal along Z the rule takes u as world Y cross the normal, which is X, and v as the
    // normal cross u, which is Y.
    AcGePlane().getCoordSystem(o, u, v);
    expectNear(u, AcGeVector3d::kXAxis);
    expectNear(v, AcGeVector3d::kYAxis);
    AcGePlane(AcGePoint3d(1, 1, 1), AcGeVector3d(0, 0, 5)).getCoordSystem(o, u, v);
    expectNear(u, AcGeVector3d::kXAxis);
    expectNear(v, AcGeVector3d::kYAxis);
    EXPECT_TRUE(AcGePlane::kXYPlane.normal().isEqualTo(AcGeVector3d::kZAxis));

    // Any normal: a right-handed orthonormal frame.
    const AcGePlane tilted(AcGePoint3d(0, 0, 0), AcGeVector3d(0.3, -0.5, 0.8));
    tilted.getCoordSystem(o, u, v);
    // With u of unit length and square to v, the cross product equals the unit normal only if v
    // also has length 1 and the frame is right-handed.
    EXPECT_NEAR(u.length(), 1.0, 1e-12);
    EXPECT_NEAR(u.dotProduct(v), 0.0, 1e-12);
    expectNear(u.crossProduct(v), tilted.normal());
}

TEST(Plane, ThreePointsDistanceProjectionAndIsOn)
{
    // The three points span the X axis and the direction (0, 1, 1), which is the plane y = z.
    const AcGePlane p(AcGePoint3d(1, 0, 0), AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 1));
    EXPECT_TRUE(p.isOn(AcGePoint3d(5, 2, 2)));
    EXPECT_FALSE(p.isOn(AcGePoint3d(5, 2, 2.01)));
    // The distance from y = z is |y - z| / sqrt(2), here sqrt(0.5). The sign depends on which way
    // the normal points, so only the size is compared.
    EXPECT_NEAR(std::fabs(p.signedDistanceTo(AcGePoint3d(0, 0, 1))), std::sqrt(0.5), 1e-12);
    const AcGePoint3d foot = AcGePoint3d(0, 0, 1).orthoProject(p);
    EXPECT_TRUE(p.isOn(foot));
    EXPECT_NEAR(foot.distanceTo(AcGePoint3d(0, 0, 1)), std::sqrt(0.5), 1e-12);
    // The point is 0.0005 / sqrt(2), about 0.00035, off the plane: within 0.001.
    AcGeTol loose;
    loose.setEqualPoint(0.001);
    EXPECT_TRUE(p.isOn(AcGePoint3d(5, 2, 2.0005), loose));

    AcGePlane r = p;
    r.reverseNormal();
    expectNear(r.normal(), -p.normal());
    EXPECT_TRUE(r.isCoplanarTo(p));
    AcGePoint3d hit;
    // The line is infinite both ways: the hit lies 5 units behind its base point, against its
    // direction.
    EXPECT_TRUE(AcGePlane::kXYPlane.intersectWith(
        AcGeLine3d(AcGePoint3d(1, 1, 5), AcGeVector3d(0, 0, 1)), hit));
    expectNear(hit, AcGePoint3d(1, 1, 0));
}

TEST(Vector3d, AngleToAboutReferenceIsCounterClockwise)
{
    const AcGeVector3d x = AcGeVector3d::kXAxis;
    EXPECT_NEAR(x.angleTo(AcGeVector3d(0, 1, 0), AcGeVector3d::kZAxis), kPi / 2, 1e-15);
    // The angle runs the full circle about the reference vector, so -Y is three quarters of a turn
    // about +Z but only one quarter about -Z.
    EXPECT_NEAR(x.angleTo(AcGeVector3d(0, -1, 0), AcGeVector3d::kZAxis), 1.5 * kPi, 1e-15);
    EXPECT_NEAR(x.angleTo(AcGeVector3d(0, -1, 0), -AcGeVector3d::kZAxis), kPi / 2, 1e-15);
    EXPECT_EQ(x.angleTo(x, AcGeVector3d::kZAxis), 0.0);
}

TEST(Interval, ContainsWithItsBoundTolerance)
{
    const AcGeInterval i(1.0, 2.0, 1e-12);
    EXPECT_TRUE(i.contains(1.0));
    // The tolerance widens the bounds: 5e-13 past the end is still inside 1e-12, while 1e-11 is
    // not.
    EXPECT_TRUE(i.contains(2.0 + 5e-13));
    EXPECT_FALSE(i.contains(2.0 + 1e-11));
    EXPECT_DOUBLE_EQ(i.length(), 1.0);
    AcGeInterval r;
    EXPECT_TRUE(i.intersectWith(AcGeInterval(1.5, 3.0), r));
    EXPECT_DOUBLE_EQ(r.lowerBound(), 1.5);
    EXPECT_DOUBLE_EQ(r.upperBound(), 2.0);
    EXPECT_FALSE(i.intersectWith(AcGeInterval(2.5, 3.0), r));
    EXPECT_TRUE(AcGeInterval().isUnBounded());
    // With true the given bound is the lower one, so there is no upper limit to reject 1e300.
    EXPECT_TRUE(AcGeInterval(true, 0.0).contains(1e300));
}

TEST(KnotVector, MultiplicityDistinctKnotsAndTolerance)
{
    AcGeDoubleArray k{0, 0, 0, 1, 2, 2 + 1e-12, 3, 3, 3};
    const AcGeKnotVector kv(k);
    EXPECT_EQ(kv.tolerance(), AcGeKnotVector::globalKnotTolerance);
    EXPECT_EQ(kv.length(), 9);
    EXPECT_EQ(kv.multiplicityAt(0), 3);
    EXPECT_EQ(kv.multiplicityAt(4), 2);  // 2 and 2 + 1e-12 are one knot
    AcGeDoubleArray distinct;
    kv.getDistinctKnots(distinct);
    // The distinct knots are 0, 1, 2 and 3, which bound three intervals of non-zero length.
    EXPECT_EQ(distinct.length(), 4);
    EXPECT_EQ(kv.numIntervals(), 3);
    EXPECT_DOUBLE_EQ(kv.startParam(), 0.0);
    EXPECT_DOUBLE_EQ(kv.endParam(), 3.0);
    AcGeInterval span;
    // The first argument is the order, and the result is the index of the knot that starts the
    // span: 1.5 lies between knot 3 (value 1) and knot 4 (value 2).
    EXPECT_EQ(kv.getInterval(3, 1.5, span), 3);
    EXPECT_DOUBLE_EQ(span.lowerBound(), 1.0);
}
