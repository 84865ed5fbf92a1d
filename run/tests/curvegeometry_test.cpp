/*
 * Checks the geometry helpers that find the plane of a curve or group, turn arcs to a wanted
 * normal, reject unusable curves, sort curves into planes and move them to the XY plane and back.
 * The helpers work with global state: the fixture fixes g_ProgramTolerance for each test, and the
 * last test swaps g_WorkPlane for one call. Group tests hand over a list of positions in a map,
 * while the map's holder keeps ownership of the curves.
 */
#include "run/curvegeometry.h"

#include "database/dbarc.h"
#include "database/dbline.h"
#include "database/dbspline.h"
#include "shell/globals.h"
#include "shell/mrvexception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const double kPi = 3.14159265358979323846;

// The curves of a test in a map of the run's kind, with the list of their positions.
class CurveGroup {
public:
    // The group owns its curves. The right side of the map is keyed by the entity pointer, so each
    // curve is met there once and deleted once.
    ~CurveGroup()
    {
        for (auto& pair : m_Curves.right)
            delete pair.first;
    }
    void Add(AcDbEntity* curve)
    {
        // Every curve goes in under the same null source id, which works because the left side
        // accepts repeated keys. The list stores the iterator that insert returns, so its entries
        // are usable only while m_Curves lives.
        m_List.push_back(
            m_Curves.left.insert(CollectedCurveMap::left_value_type(AcDbObjectId(), curve)).first);
    }
    CurveList& List() { return m_List; }

private:
    CollectedCurveMap m_Curves;
    CurveList m_List;
};

class CurveGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tolerance is global and would carry over into other tests, so the old value is kept
        // here and put back in TearDown.
        m_SavedTolerance = g_ProgramTolerance;
        g_ProgramTolerance.setEqualPoint(0.001);
        g_ProgramTolerance.setEqualVector(0.001);
    }
    void TearDown() override { g_ProgramTolerance = m_SavedTolerance; }

private:
    AcGeTol m_SavedTolerance;
};

TEST_F(CurveGeometryTest, LinesGetTheirOwnPlaneAndAGroupOfLinesTheirCommonOne)
{
    AcGePlane plane;
    AcDbLine horizontal(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 6, 3));
    PlaneOfCurve(&horizontal, plane);
    EXPECT_TRUE(plane.normal().isCodirectionalTo(AcGeVector3d::kZAxis));
    EXPECT_TRUE(plane.isOn(AcGePoint3d(1, 2, 3)));

    // A vertical line lies on the plane it gets and so is never dropped as off its plane.
    AcDbLine vertical(AcGePoint3d(1, 1, 0), AcGePoint3d(1, 1, 5));
    PlaneOfCurve(&vertical, plane);
    EXPECT_NEAR(0.0, plane.normal().z, 1e-12);
    EXPECT_TRUE(IsCurveOnOwnPlane(&vertical));

    // Two crossing lines in a plane tilted about the X axis.
    const AcGeVector3d up(0, 1, 1);
    // The lines run from (0,0,0) to (4,2,2) and from (4,0,0) to (0,3,3). Both lie in the plane
    // spanned by X and (0,1,1), whose normal is X cross (0,1,1) = (0,-1,1). The check accepts
    // either sign of it.
    CurveGroup crossing;
    crossing.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0) + up * 2));
    crossing.Add(new AcDbLine(AcGePoint3d(4, 0, 0), AcGePoint3d(0, 0, 0) + up * 3));
    EXPECT_EQ(RESULT_DONE, PlaneOfCurveGroup(crossing.List(), plane));
    EXPECT_TRUE(plane.normal().isParallelTo(AcGeVector3d(0, -1, 1)));
    for (const auto& entry : crossing.List())
        EXPECT_TRUE(IsCurveOnPlane(entry->second, plane));

    // Both lines lie on the one line x = z, which fits infinitely many planes. The call reports
    // that no group plane exists but still fills in a usable one: (-1,0,1) is perpendicular to the
    // direction (1,0,1), and its z is positive.
    CurveGroup colinear;
    colinear.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 1)));
    colinear.Add(new AcDbLine(AcGePoint3d(2, 0, 2), AcGePoint3d(3, 0, 3)));
    EXPECT_EQ(RESULT_NO_GROUP_PLANE, PlaneOfCurveGroup(colinear.List(), plane));
    EXPECT_TRUE(plane.normal().isParallelTo(AcGeVector3d(-1, 0, 1)));
    EXPECT_GT(plane.normal().z, 0.0);
}

TEST_F(CurveGeometryTest, AnArcTurnedToTheOtherNormalCoversTheSamePoints)
{
    // With the normal -Z the arc's own X axis points along world -X, so an angle a there is pi - a
    // when seen from +Z. The range 0.5 to 1.0 therefore becomes pi - 1.0 to pi - 0.5, and start
    // and end change places.
    AcDbArc arc(AcGePoint3d(1, 2, 0), -AcGeVector3d::kZAxis, 2.0, 0.5, 1.0);
    AcGePoint3d start, end, middle;
    GetCurveEndPoints(&arc, start, end);
    GetCurveMidPoint(&arc, middle);

    AlignCurveNormal(nullptr, &arc, AcGeVector3d::kZAxis);
    EXPECT_TRUE(arc.normal().isCodirectionalTo(AcGeVector3d::kZAxis));
    EXPECT_NEAR(kPi - 1.0, arc.startAngle(), 1e-9);
    EXPECT_NEAR(kPi - 0.5, arc.endAngle(), 1e-9);
    AcGePoint3d newStart, newEnd, newMiddle;
    GetCurveEndPoints(&arc, newStart, newEnd);
    GetCurveMidPoint(&arc, newMiddle);
    // The old end is the new start, while the middle stays put. Comparing the middle as well rules
    // out an arc that has the right ends but runs the other way round the circle.
    EXPECT_TRUE(newStart.isEqualTo(end, AcGeTol())) << newStart.x << "," << newStart.y;
    EXPECT_TRUE(newEnd.isEqualTo(start, AcGeTol()));
    EXPECT_TRUE(newMiddle.isEqualTo(middle, AcGeTol()));
}

TEST_F(CurveGeometryTest, CurvesWithUnusableNumbersAreFound)
{
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_TRUE(IsCurveDataFinite(&line));
    AcDbLine broken(AcGePoint3d(0, 0, 0),
                    AcGePoint3d(std::numeric_limits<double>::infinity(), 0, 0));
    EXPECT_FALSE(IsCurveDataFinite(&broken));
    EXPECT_FALSE(IsCurveDataFinite(nullptr));

    AcGePoint3dArray points;
    points.append(AcGePoint3d(0, 0, 0));
    points.append(AcGePoint3d(1, 1, 0));
    points.append(AcGePoint3d(2, 0, 0));
    points.append(AcGePoint3d(3, 1, 0));
    AcDbSpline spline(points);
    EXPECT_TRUE(IsCurveDataFinite(&spline));
    EXPECT_TRUE(IsCurveOnOwnPlane(&spline));

    AcGePoint3dArray twisted = points;
    // The first three points already fix the plane z = 0, so lifting the fourth to z = 2 leaves no
    // plane that holds them all.
    twisted[3] = AcGePoint3d(3, 1, 2);
    AcDbSpline nonPlanar(twisted);
    EXPECT_FALSE(IsCurveOnOwnPlane(&nonPlanar));
}

TEST_F(CurveGeometryTest, PlaneGroupsAreTakenOneByOneUntilTheListIsEmpty)
{
    CurveGroup curves;
    // The first and third curves lie at z = 0, the second and the arc at z = 5. They are added
    // interleaved, so a group has to be gathered from the whole list and not just from neighbours.
    curves.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    curves.Add(new AcDbLine(AcGePoint3d(0, 0, 5), AcGePoint3d(1, 1, 5)));
    curves.Add(new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0)));
    curves.Add(new AcDbArc(AcGePoint3d(0, 0, 5), 1.0, 0.0, 1.0));
    CurveList& list = curves.List();
    std::vector<size_t> sizes;
    CurveList group;
    AcGePlane plane;
    while (TakeNextPlaneGroup(nullptr, list, group, plane) == RESULT_DONE) {
        ASSERT_FALSE(group.empty());
        sizes.push_back(group.size());
        // Four curves can give four groups at most. The limit ends the loop if a call should fail
        // to take its group out of the list.
        ASSERT_LE(sizes.size(), 4u);
    }
    EXPECT_EQ((std::vector<size_t>{2, 2}), sizes);
    EXPECT_EQ(RESULT_EMPTY, TakeNextPlaneGroup(nullptr, list, group, plane));
}

TEST_F(CurveGeometryTest, CurvesMoveToTheXYPlaneAndBack)
{
    const AcGePlane tilted(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 1, 1));
    AcGePoint3d origin;
    AcGeVector3d u, v;
    tilted.getCoordSystem(origin, u, v);
    // In the plane's own coordinates the ends are (1,0) and (3,2), which is where they must land
    // in XY.
    AcDbLine line(origin + u, origin + u * 3 + v * 2);
    EXPECT_EQ(RESULT_DONE, MoveEntityToXYPlane(&line, tilted));
    EXPECT_TRUE(line.startPoint().isEqualTo(AcGePoint3d(1, 0, 0), AcGeTol()));
    EXPECT_TRUE(line.endPoint().isEqualTo(AcGePoint3d(3, 2, 0), AcGeTol()));

    // MovePlaneEntityToWorkPlane takes its target from the global g_WorkPlane, so the tilted plane
    // is set just for this call and the old one is restored before the checks can end the test.
    const AcGePlane saved = g_WorkPlane;
    g_WorkPlane = tilted;
    MovePlaneEntityToWorkPlane(&line);
    g_WorkPlane = saved;
    EXPECT_TRUE(line.startPoint().isEqualTo(origin + u, AcGeTol()));
    EXPECT_TRUE(line.endPoint().isEqualTo(origin + u * 3 + v * 2, AcGeTol()));
}

}  // namespace
