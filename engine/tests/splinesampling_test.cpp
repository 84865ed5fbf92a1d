/*
 * Follows a curve through three separate steps: sampling it into points, thinning those points
 * within a tolerance, and turning them into line and arc elements. The sampling and conversion
 * tests first derive the global tolerances for a length of 18, because the sampling step
 * m_DivCurveLength is a global. The thinning tests pass their tolerance as an argument and need no
 * such setup. Elements made by a conversion stay in the fixture's list, so a test that converts
 * twice has to free the list in between.
 */
#include <cmath>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "database/dbspline.h"
#include "engine/splinesampling.h"
#include "engine/tests/graphtestsupport.h"

namespace {

using graphtest::OwnedElements;

SplinePointList Points(std::initializer_list<AcGePoint2d> points)
{
    return SplinePointList(points);
}

struct SimplifyCase {
    const char* name;
    SplinePointList points;
    double tolerance;
    int status;
    SplinePointList expected;
};

TEST(SimplifyPointList, ThinsStraightRunsAndKeepsBothEnds)
{
    // In the last case (1, 0.05) lies 0.05 off the line from (0, 0) to (2, 0), within the 0.1
    // allowed, so it goes. The point (2, 0) lies about 0.63 off the line from (0, 0) to (3, 1), so
    // it stays.
    const SimplifyCase cases[] = {
        {"too short", Points({{0, 0}, {1, 0}}), 0.1, RESULT_EMPTY, Points({{0, 0}, {1, 0}})},
        {"three on a line", Points({{0, 0}, {1, 0}, {2, 0}}), 0.1, RESULT_DONE,
         Points({{0, 0}, {2, 0}})},
        {"corner stays", Points({{0, 0}, {1, 1}, {2, 0}}), 0.1, RESULT_DONE,
         Points({{0, 0}, {1, 1}, {2, 0}})},
        // The point after a removed one starts the next window; a later pass removes it.
        {"straight run", Points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}), 0.1, RESULT_DONE,
         Points({{0, 0}, {4, 0}})},
        {"bump below tolerance", Points({{0, 0}, {1, 0.05}, {2, 0}, {3, 1}}), 0.1, RESULT_DONE,
         Points({{0, 0}, {2, 0}, {3, 1}})},
    };
    for (const SimplifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is thinned in place, so each case works on a copy of its constant input.
        SplinePointList points = c.points;
        EXPECT_EQ(SimplifyPointList(points, c.tolerance), c.status);
        EXPECT_EQ(points, c.expected);
    }
}

TEST(SimplifySampleList, RemovesRecordsWithTheirPayload)
{
    SampleRecordList records;
    for (int i = 0; i < 3; ++i)
        records.push_back(SampleRecord{AcGePoint2d(i, 0), boost::any(i)});
    EXPECT_EQ(SimplifySampleList(records, 0.1), RESULT_DONE);
    ASSERT_EQ(records.size(), 2u);
    // The payload holds the original index, so 2 at the back shows that the last record kept its
    // own payload when the middle one went.
    EXPECT_EQ(boost::any_cast<int>(records.back().payload), 2);
}

class PointListToElementsTest : public ::testing::Test {
protected:
    void SetUp() override { graphtest::DeriveTolerancesFor(18.0); }

    struct Made {
        short type;
        AcGePoint2d start, end;
    };
    // Reports the whole of made.list, including elements left by an earlier call in the same test.
    std::vector<Made> Convert(const SplinePointList& points, int expectedStatus = RESULT_DONE)
    {
        EXPECT_EQ(PointListToElements(points, made.list), expectedStatus);
        std::vector<Made> result;
        for (CMrvElement* e : made.list) {
            std::deque<AcGePoint2d> ends;
            e->GetEndPoints(ends);
            result.push_back(Made{e->m_Type, ends.front(), ends.back()});
        }
        return result;
    }

    // A member, not a local of Convert, so that a test can still count or free the elements
    // afterwards.
    OwnedElements made;
};

TEST_F(PointListToElementsTest, TwoPointsGiveOneLine)
{
    const auto m = Convert(Points({{0, 0}, {3, 4}}));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, ELEMENT_LINE);
    // A single point makes nothing.
    EXPECT_EQ(PointListToElements(Points({{0, 0}}), made.list), RESULT_EMPTY);
    // The line from the first call is still there: an empty result neither adds to the list nor
    // clears it.
    EXPECT_EQ(made.list.size(), 1u);
}

TEST_F(PointListToElementsTest, StraightTripleBecomesOneLine)
{
    const auto m = Convert(Points({{0, 0}, {1, 0}, {2, 0}}));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, ELEMENT_LINE);
    EXPECT_EQ(m[0].end, AcGePoint2d(2, 0));
}

// The steps are 3 and about 1.12 long. The first step becomes a line by itself, and its end point
// (3, 0) begins the next element.
TEST_F(PointListToElementsTest, UnevenStepsGiveALineAndMoveOnByOne)
{
    const auto m = Convert(Points({{0, 0}, {3, 0}, {3.5, 1}}));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].type, ELEMENT_LINE);
    EXPECT_EQ(m[0].end, AcGePoint2d(3, 0));
    EXPECT_EQ(m[1].start, AcGePoint2d(3, 0));
}

// The points lie at 0, 45 and 90 degrees on the unit circle. Both drawing directions must give the
// same stored arc, so the direction of travel cannot be read back from the element.
TEST_F(PointListToElementsTest, BendsBecomeCounterClockwiseArcs)
{
    // Turning counter-clockwise: start A, end C.
    auto m = Convert(Points({{1, 0}, {0.7071067811865476, 0.7071067811865476}, {0, 1}}));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, ELEMENT_ARC);
    EXPECT_EQ(m[0].start, AcGePoint2d(1, 0));
    EXPECT_EQ(m[0].end, AcGePoint2d(0, 1));
    // Without this the first arc would still be in the list and the size check below would see two
    // elements.
    FreeElementList(made.list);
    // Turning clockwise: the arc runs from C to A.
    m = Convert(Points({{0, 1}, {0.7071067811865476, 0.7071067811865476}, {1, 0}}));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, ELEMENT_ARC);
    EXPECT_EQ(m[0].start, AcGePoint2d(1, 0));
    EXPECT_EQ(m[0].end, AcGePoint2d(0, 1));
}

// The path turns by 90 degrees at (1, 1), between two sides of equal length. The side leaving the
// corner is expected in the list before the side arriving there, so list order is not path order
// here.
TEST_F(PointListToElementsTest, SharpCornerGivesTwoLinesSecondFirst)
{
    const auto m = Convert(Points({{0, 0}, {1, 1}, {2, 0}, {3, 0.01}}));
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0].start, AcGePoint2d(1, 1));
    EXPECT_EQ(m[0].end, AcGePoint2d(2, 0));
    EXPECT_EQ(m[1].start, AcGePoint2d(0, 0));
    EXPECT_EQ(m[1].end, AcGePoint2d(1, 1));
    // The next element starts at the corner's third point.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2].start, AcGePoint2d(2, 0));
}

// Builds a degree 1 spline, which runs straight from point to point. The end knots are doubled,
// giving points + 2 knots: two points get 0, 0, 1, 1.
AcDbSpline StraightSpline(const std::vector<AcGePoint3d>& points)
{
    AcGePoint3dArray controls;
    for (const AcGePoint3d& p : points)
        controls.append(p);
    AcGeDoubleArray knots;
    knots.append(0.0);
    for (size_t i = 0; i < points.size(); ++i)
        knots.append(static_cast<double>(i));
    knots.append(static_cast<double>(points.size() - 1));
    return AcDbSpline(1, false, false, false, controls, knots, AcGeDoubleArray());
}

// In automatic mode a length of 18 gives steps of at most 0.07. Full steps would cover 9.94 and
// leave a rest of 0.06, so equal spacing takes 143 slightly shorter steps instead.
TEST(SampleSplinePoints, EqualStepsWithoutASliverAtTheEnd)
{
    graphtest::DeriveTolerancesFor(18.0);
    // Length 10 is not a whole number of m_DivCurveLength steps.
    const AcDbSpline spline = StraightSpline({AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)});
    SplinePointList points;
    SampleSplinePoints(&spline, points);
    ASSERT_GT(points.size(), 100u);
    EXPECT_EQ(points.front(), AcGePoint2d(0, 0));
    EXPECT_NEAR(points.back().x, 10.0, 1e-9);
    const double first = std::next(points.begin())->distanceTo(points.front());
    EXPECT_LE(first, m_DivCurveLength + 1e-12);
    for (auto it = std::next(points.begin()); it != points.end(); ++it)
        EXPECT_NEAR(it->distanceTo(*std::prev(it)), first, 1e-9);
}

// The length 0.05 is below one step of 0.07, so no point falls between the ends.
TEST(SampleSplinePoints, ShortSplineGivesItsEnds)
{
    graphtest::DeriveTolerancesFor(18.0);
    const AcDbSpline spline = StraightSpline({AcGePoint3d(0, 0, 0), AcGePoint3d(0.05, 0, 0)});
    SplinePointList points;
    SampleSplinePoints(&spline, points);
    EXPECT_EQ(points, Points({{0, 0}, {0.05, 0}}));
}

TEST(SampleSplinePoints, ClosedSplineReturnsToItsStart)
{
    graphtest::DeriveTolerancesFor(18.0);
    // The closed flag passed to the constructor is false; the spline counts as closed because its
    // first and last control points coincide.
    const AcDbSpline spline = StraightSpline(
        {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0), AcGePoint3d(0, 0, 0)});
    ASSERT_TRUE(spline.isClosed());
    SplinePointList points;
    SampleSplinePoints(&spline, points);
    ASSERT_GT(points.size(), 3u);
    EXPECT_EQ(points.front(), points.back());
}

TEST(SplineSampleParams, LeavesTheListForAnythingButACurve)
{
    // Filled beforehand, so that a call which cleared the list for a null pointer would be
    // noticed.
    SplineParamList params{1.0, 2.0};
    SplineSampleParams(nullptr, params);
    EXPECT_EQ(params.size(), 2u);
}

}  // namespace
