// The view of the drawing window: coordinate systems, the current view as the results dialog
// captures and restores it, and the mapping between screen pixels and drawing points.
#include "editortest.h"

#include "database/dbline.h"

#include <cmath>
#include <ostream>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Names a coordinate system for acedTrans by number: 0 is world, 1 user, 2 display and 3 paper
// space display. The restype has to agree with the union member that is filled.
resbuf systemRb(short kind)
{
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = kind;
    return rb;
}

// A 3D point in place of a number makes acedTrans use the object coordinate system of that
// extrusion direction.
resbuf normalRb(double x, double y, double z)
{
    resbuf rb{};
    rb.restype = RT3DPOINT;
    rb.resval.rpoint[0] = x;
    rb.resval.rpoint[1] = y;
    rb.resval.rpoint[2] = z;
    return rb;
}

// Reports a failed read without stopping the test, since a function that returns a value cannot
// use ASSERT. The zeroed buffer then yields the origin.
AcGePoint3d pointVar(const wchar_t* name)
{
    resbuf rb{};
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM) << name;
    return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}

// Reads the real member without looking at restype, so it is only for variables that hold a real.
double realVar(const wchar_t* name)
{
    resbuf rb{};
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM) << name;
    return rb.resval.rreal;
}

// A failed ASSERT leaves this helper but not the test that called it, which goes on with the old
// value.
void setVar(const wchar_t* name, const wchar_t* value)
{
    ASSERT_TRUE(PlvSetSysVarFromText(name, value)) << name;
}

// With disp set to 0 the triple is a point and the origins of both systems count; otherwise it is
// a displacement and only the axes matter.
AcGePoint3d trans(const AcGePoint3d& p, short from, short to, int disp)
{
    const resbuf fromRb = systemRb(from), toRb = systemRb(to);
    ads_point in = {p.x, p.y, p.z}, out = {0.0, 0.0, 0.0};
    EXPECT_EQ(acedTrans(in, &fromRb, &toRb, disp, out), RTNORM);
    return AcGePoint3d(out[0], out[1], out[2]);
}

// The current view into a record, read from the system variables as the results dialog does.
void captureView(AcDbViewTableRecord& record)
{
    resbuf rb{};
    acedGetVar(L"VIEWMODE", &rb);
    const short mode = rb.resval.rint;
    // VIEWMODE is a set of bits: 1 for perspective, 2 for front clipping, 4 for back clipping and
    // 16 for a front clip plane that is not at the eye, which is why that last test is negated.
    record.setPerspectiveEnabled(mode & 1);
    record.setFrontClipEnabled(mode & 2);
    record.setBackClipEnabled(mode & 4);
    record.setFrontClipAtEye(!(mode & 16));
    record.setBackClipDistance(realVar(L"BACKZ"));
    // The variable gives the centre in user coordinates while the record keeps it in display
    // coordinates. Without the conversion a view with a target or a twist would come back
    // displaced.
    record.setCenterPoint(trans(pointVar(L"VIEWCTR"), 1, 2, 0).convert2d());
    record.setFrontClipDistance(realVar(L"FRONTZ"));
    record.setLensLength(realVar(L"LENSLENGTH"));
    record.setTarget(trans(pointVar(L"TARGET"), 1, 0, 0));
    // Converted as a displacement, because a direction must not pick up the origin of a coordinate
    // system.
    record.setViewDirection(trans(pointVar(L"VIEWDIR"), 1, 0, 1).asVector());
    record.setHeight(realVar(L"VIEWSIZE"));
    // So narrow that the height decides the size when the view is restored, unless the view is
    // less than about 0.56 units high.
    record.setWidth(1.0);
    record.setViewTwist(realVar(L"VIEWTWIST"));
}

struct TransCase {
    const char* name;
    const wchar_t* target;
    const wchar_t* twist;
    AcGePoint3d point;
    resbuf from, to;
    int disp;
    // When this is not RTNORM the test stops after comparing it, and the expected point goes
    // unused.
    int rc;
    AcGePoint3d expected;
};

// The case's name, where ctest lists it.
void PrintTo(const TransCase& c, std::ostream* out)
{
    *out << c.name;
}

}  // namespace

class TransTest : public EditorTest, public ::testing::WithParamInterface<TransCase> {};

TEST_P(TransTest, MapsBetweenSystems)
{
    const TransCase& c = GetParam();
    setVar(L"TARGET", c.target);
    setVar(L"VIEWTWIST", c.twist);
    ads_point in = {c.point.x, c.point.y, c.point.z}, out = {0.0, 0.0, 0.0};
    ASSERT_EQ(acedTrans(in, &c.from, &c.to, c.disp, out), c.rc);
    if (c.rc != RTNORM)
        return;
    // The tolerance is needed for the twisted case, where the cosine of a quarter turn comes out
    // as a tiny number and not exactly 0.
    EXPECT_NEAR(out[0], c.expected.x, 1e-12);
    EXPECT_NEAR(out[1], c.expected.y, 1e-12);
    EXPECT_NEAR(out[2], c.expected.z, 1e-12);
}

// The display system has its origin at the target: world x 13 with the target at 10 becomes 3, and
// the way back adds the 10 again. The displacement 1,0,0 stays as it is because no origin applies.
// For the normal 0,0,-1 the object x axis is the world y axis crossed with the normal, which is
// -1,0,0, while y stays; so 1,2,3 becomes -1,2,-3.
INSTANTIATE_TEST_SUITE_P(
    Editor, TransTest,
    ::testing::Values(
        TransCase{"WorldIsUser",
                  L"10,0,0",
                  L"0",
                  {3, 4, 5},
                  systemRb(0),
                  systemRb(1),
                  0,
                  RTNORM,
                  {3, 4, 5}},
        TransCase{"DisplayStartsAtTheTarget",
                  L"10,0,0",
                  L"0",
                  {13, 4, 5},
                  systemRb(0),
                  systemRb(2),
                  0,
                  RTNORM,
                  {3, 4, 5}},
        TransCase{"DisplayBackToWorld",
                  L"10,0,0",
                  L"0",
                  {3, 4, 5},
                  systemRb(2),
                  systemRb(0),
                  0,
                  RTNORM,
                  {13, 4, 5}},
        TransCase{"DisplacementIgnoresTheTarget",
                  L"10,0,0",
                  L"0",
                  {1, 0, 0},
                  systemRb(0),
                  systemRb(2),
                  1,
                  RTNORM,
                  {1, 0, 0}},
        // A view turned a quarter counter-clockwise shows the world's x axis pointing up.
        TransCase{"TwistTurnsTheDisplayAxes",
                  L"0,0,0",
                  L"1.5707963267948966",
                  {1, 0, 0},
                  systemRb(0),
                  systemRb(2),
                  0,
                  RTNORM,
                  {0, 1, 0}},
        TransCase{"DownwardExtrusionMirrorsX",
                  L"0,0,0",
                  L"0",
                  {1, 2, 3},
                  systemRb(0),
                  normalRb(0, 0, -1),
                  0,
                  RTNORM,
                  {-1, 2, -3}},
        TransCase{"PaperSpaceDisplayIsRefused",
                  L"0,0,0",
                  L"0",
                  {1, 2, 3},
                  systemRb(3),
                  systemRb(0),
                  0,
                  RTERROR,
                  {0, 0, 0}}),
    [](const ::testing::TestParamInfo<TransCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, SettingTheCurrentViewShowsItsHeightUnlessTheWidthNeedsMore)
{
    struct Case {
        const char* name;
        double height, width;
        Acad::ErrorStatus status;
        double viewSize;
    } cases[] = {
        {"height decides", 50.0, 1.0, Acad::eOk, 50.0},
        // 400 wide on a 1280 x 720 window needs 225 in height.
        {"width decides", 50.0, 400.0, Acad::eOk, 225.0},
        {"no height", 0.0, 1.0, Acad::eInvalidInput, 225.0},
    };
    // The cases build on each other: the refused record without a height must leave the view at
    // the 225 set by the case before it.
    for (const Case& c : cases) {
        AcDbViewTableRecord record;
        record.setCenterPoint(AcGePoint2d(10.0, 20.0));
        record.setHeight(c.height);
        record.setWidth(c.width);
        // Counted as a difference, so earlier view changes do not matter: an accepted view adds
        // exactly one and a refused view none.
        const unsigned changes = PlvViewChangeCount();
        EXPECT_EQ(acedSetCurrentView(&record, nullptr), c.status) << c.name;
        EXPECT_EQ(PlvViewChangeCount() - changes, c.status == Acad::eOk ? 1u : 0u) << c.name;
        EXPECT_DOUBLE_EQ(realVar(L"VIEWSIZE"), c.viewSize) << c.name;
    }
    EXPECT_EQ(pointVar(L"VIEWCTR").x, 10.0);
    EXPECT_EQ(pointVar(L"VIEWCTR").y, 20.0);
}

TEST_F(EditorTest, ViewCapturedFromTheVariablesComesBackWhole)
{
    // An offset target and a twist make display coordinates differ from world coordinates, so an
    // error in converting the centre would show.
    setVar(L"TARGET", L"100,50,0");
    setVar(L"VIEWTWIST", L"0.5");
    PlvZoomWindow(AcGePoint3d(90.0, 40.0, 0.0), AcGePoint3d(130.0, 60.0, 0.0));
    AcDbViewTableRecord saved;
    captureView(saved);
    // Changed after the capture, so these flags can reach VIEWMODE only through the restored
    // record.
    saved.setBackClipEnabled(true);
    saved.setFrontClipAtEye(false);
    const AcGePoint3d centre = pointVar(L"VIEWCTR");
    const double size = realVar(L"VIEWSIZE");

    PlvZoomWindow(AcGePoint3d(0.0, 0.0, 0.0), AcGePoint3d(5000.0, 5000.0, 0.0));
    // Proves that the view really moved away; otherwise the checks after the restore would pass
    // without anything being restored.
    ASSERT_GT(realVar(L"VIEWSIZE"), size * 10.0);
    ASSERT_EQ(acedSetCurrentView(&saved, nullptr), Acad::eOk);
    EXPECT_LT(pointVar(L"VIEWCTR").distanceTo(centre), 1e-9);
    EXPECT_NEAR(realVar(L"VIEWSIZE"), size, 1e-9);
    EXPECT_DOUBLE_EQ(realVar(L"VIEWTWIST"), 0.5);
    resbuf mode{};
    acedGetVar(L"VIEWMODE", &mode);
    // 4 for the back clip and 16 for the front clip not at the eye; perspective and front clipping
    // stay off.
    EXPECT_EQ(mode.resval.rint, 4 | 16);
}

TEST_F(EditorTest, ScreenPixelsAndDrawingPointsMapBothWays)
{
    // 72 drawing units over 720 pixels: a tenth of a unit per pixel.
    setVar(L"VIEWCTR", L"5,2.5,0");
    setVar(L"VIEWSIZE", L"72");
    POINT pixel{};
    ASSERT_TRUE(PlvScreenPointOf(AcGePoint3d(5.0, 2.5, 0.0), pixel));
    // The centre of the view falls on the middle of a 1280 x 720 window.
    EXPECT_EQ(pixel.x, onView(640, 360).x);
    EXPECT_EQ(pixel.y, onView(640, 360).y);
    AcGePoint3d back;
    ASSERT_TRUE(PlvDrawingPointAt(pixel, back));
    // A pixel covers a tenth of a unit, so the way back may be off by half of that.
    EXPECT_LE(std::fabs(back.x - 5.0), 0.05);
    EXPECT_LE(std::fabs(back.y - 2.5), 0.05);
    // The middle of pixel 10, 5 of the window.
    ASSERT_TRUE(PlvScreenPointOf(AcGePoint3d(-57.95, 37.95, 0.0), pixel));
    // The view is 128 wide, so its left edge is at 5 - 64 = -59 and its top at 2.5 + 36 = 38.5.
    // The middle of the pixel is then -59 + 10.5 x 0.1 = -57.95 across and 38.5 - 5.5 x 0.1 =
    // 37.95, as rows count downwards.
    EXPECT_EQ(pixel.x, onView(10, 5).x);
    EXPECT_EQ(pixel.y, onView(10, 5).y);
    // The right edge is at 5 + 64 = 69, so x = 1000 has no pixel in the window.
    EXPECT_FALSE(PlvScreenPointOf(AcGePoint3d(1000.0, 2.5, 0.0), pixel));
    // Above the drawing window lies the host's toolbar, not the drawing.
    EXPECT_FALSE(PlvDrawingPointAt(onView(640, -20), back));
}

TEST_F(EditorTest, ZoomExtentsShowsAllOfModelSpace)
{
    // An empty model space has no extents to show, so the call reports false.
    EXPECT_FALSE(PlvZoomExtents());
    addToModelSpace(new AcDbLine(AcGePoint3d(0.0, 0.0, 0.0), AcGePoint3d(42.0, 5.0, 0.0)));
    ASSERT_TRUE(PlvZoomExtents());
    EXPECT_DOUBLE_EQ(pointVar(L"VIEWCTR").x, 21.0);
    EXPECT_DOUBLE_EQ(pointVar(L"VIEWCTR").y, 2.5);
    // The line is 42 wide and only 5 high, so the width decides: 42 x 720 / 1280 = 23.625, with no
    // margin added.
    EXPECT_DOUBLE_EQ(realVar(L"VIEWSIZE"), 42.0 * 720.0 / 1280.0);
}
