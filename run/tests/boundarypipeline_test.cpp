/*
 * Drives the boundary pipeline with curves built in memory, and once with a drawing read from a
 * file, and compares areas, perimeters, messages and leftovers with known results. The fixture
 * holds the run: a test fills m_Run with Add, Run() executes the pipeline and marks where its
 * command line text begins, and Found, NotFoundMessages and the Expect helpers read the outcome.
 * Tests that loop over cases call TearDown and SetUp themselves to get a fresh run, so curves must
 * be added after that pair. The run state, the cancel flag and the stage observer live outside the
 * fixture, which is why SetUp and TearDown set them.
 */
#include "run/tests/rundrawing.h"
#include "run/tests/runenvironment.h"

#include "run/boundarypipeline.h"
#include "run/collection.h"
#include "run/divdata.h"
#include "run/pipelinecurves.h"
#include "run/runflags.h"

#include "engine/element.h"
#include "engine/elementlist.h"
#include "engine/setsequence.h"
#include "engine/tolerances.h"
#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

#include "database/dbarc.h"
#include "database/dbellipse.h"
#include "database/dbline.h"
#include "database/dbspline.h"
#include "geometry/gecircarc2d.h"
#include "editor/selection.h"
#include "windows/debugout.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <functional>
#include <memory>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const double kPi = 3.14159265358979323846;
// Must match the text shown by the pipeline character for character, since the tests count it in
// the command line output.
const std::string kNotFound = "Closed area was not found!";

// Counts matches that do not overlap, because the search resumes behind the match just found: "aa"
// is counted once in "aaa". The part must not be empty, as the search position would then stand
// still.
int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The line is allocated here and handed over to the caller; both ends get the same z, so it lies
// in a horizontal plane.
AcDbLine* Line(double x1, double y1, double x2, double y2, double z = 0.0)
{
    return new AcDbLine(AcGePoint3d(x1, y1, z), AcGePoint3d(x2, y2, z));
}

// Four separate lines head to tail, counter-clockwise from the lower left corner for positive
// sizes. Neighbours compute their common corner with the same expression, so the ends meet exactly
// and no tolerance is needed to close the outline. Rectangle(2, 2, 6, 6) runs through (2, 2), (8,
// 2), (8, 8) and (2, 8).
std::vector<AcDbEntity*> Rectangle(double x, double y, double width, double height, double z = 0.0)
{
    return {Line(x, y, x + width, y, z), Line(x + width, y, x + width, y + height, z),
            Line(x + width, y + height, x, y + height, z), Line(x, y + height, x, y, z)};
}

// A line that behaves like any other but cannot be projected onto a plane.
class UnprojectableLine : public AcDbLine {
public:
    UnprojectableLine(const AcGePoint3d& start, const AcGePoint3d& end) : AcDbLine(start, end) {}
    // Counting deletions lets a test prove that a curve left out of the run was also freed, and
    // freed once.
    ~UnprojectableLine() override { ++s_Deleted; }
    Acad::ErrorStatus getOrthoProjectedCurve(const AcGePlane&, AcDbCurve*& projected) const override
    {
        // The output is cleared as well as the status failed, so that the caller gets no stale
        // pointer.
        projected = nullptr;
        return Acad::eNotApplicable;
    }
    // Shared by all objects of the class, so a test has to set it to zero before it counts.
    static int s_Deleted;
};
int UnprojectableLine::s_Deleted = 0;

// A line that can be measured where it was drawn but no longer once it is moved into the
// working plane's coordinates, so that no length is left to derive the tolerances from.
class UnmeasurableAfterMoveLine : public AcDbLine {
public:
    UnmeasurableAfterMoveLine(const AcGePoint3d& start, const AcGePoint3d& end)
        : AcDbLine(start, end)
    {}
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override
    {
        // Set before the base call, so the line counts as moved whatever that call returns.
        m_Moved = true;
        return AcDbLine::transformBy(xform);
    }
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override
    {
        // Before the move the true distance is returned, so the line passes as an ordinary one
        // until its coordinates are changed.
        return m_Moved ? Acad::eNotApplicable : AcDbLine::getDistAtParam(param, dist);
    }

private:
    bool m_Moved = false;
};

// Runs a callback at the beginning of one named stage, and records the order of all stages.
class StageHook : public PipelineStageObserver {
public:
    StageHook(std::wstring stage, std::function<void()> onBegin)
        : m_Stage(std::move(stage)), m_OnBegin(std::move(onBegin))
    {}
    // The event is recorded before the callback runs. A callback that throws therefore still
    // leaves its "+" entry, and the order of the stages stays complete.
    void StageBegin(const wchar_t* stage) override
    {
        m_Events.push_back(std::wstring(L"+") + stage);
        // An empty callback is allowed: the hook then only records. The comparison is by text, not
        // by pointer, and a stage name that the pipeline does not use simply never fires.
        if (m_OnBegin && m_Stage == stage)
            m_OnBegin();
    }
    void StageEnd(const wchar_t* stage) override { m_Events.push_back(std::wstring(L"-") + stage); }

    // One entry per call in order of arrival: "+" and the stage name at its beginning, "-" and the
    // name at its end.
    std::vector<std::wstring> m_Events;

private:
    std::wstring m_Stage;
    std::function<void()> m_OnBegin;
};

struct Measure {
    double area;
    double perimeter;
};

class BoundaryPipelineTest : public RunDrawingTest {
protected:
    // The run is created after the base class has set up and is destroyed before the base class
    // tears down, so it lives entirely within the base's set-up.
    void SetUp() override
    {
        RunDrawingTest::SetUp();
        m_Run.reset(new CDivData());
        // A run that finds areas moves this to 2. Starting from 1 lets ExpectNoArea see that it
        // was left untouched.
        g_RunState = 1;
    }
    void TearDown() override
    {
        // The observer is a local object of the test and is already gone when the framework calls
        // TearDown, so the pointer to it is dropped first.
        SetPipelineStageObserver(nullptr);
        m_Run.reset();
        // A cancel set by one case would otherwise end the next run as well.
        g_CancelFlag = false;
        RunDrawingTest::TearDown();
    }

    void Add(AcDbEntity* curve)
    {
        // Curves made in memory have no database id, so all of them are entered under the null id.
        // The container has to keep several entries with equal ids, or a square would shrink to
        // one line. The test does not delete the curve afterwards.
        m_Run->m_Curves.insert(CollectedCurveMap::value_type(AcDbObjectId(), curve));
    }
    void Add(const std::vector<AcDbEntity*>& curves)
    {
        for (AcDbEntity* curve : curves)
            Add(curve);
    }

    int Run()
    {
        // Taken before the pipeline starts, so messages of earlier runs in the same test are not
        // counted again by RunText.
        m_TextBefore = CommandLineText().size();
        return RunBoundaryPipeline(m_Run.get());
    }
    // What the last run showed on the command line, its boxes included.
    std::string RunText() const { return CommandLineText().substr(m_TextBefore); }

    // Net areas and perimeters of the found areas, by ascending area.
    std::vector<Measure> Found()
    {
        std::vector<Measure> measures;
        for (CMrvClosedLoop& loop : m_Run->m_FoundAreas)
            measures.push_back({loop.GetArea(), loop.GetPerimeter()});
        // Sorting makes the comparison independent of the order in which the areas were found;
        // each perimeter moves along with its area.
        std::sort(measures.begin(), measures.end(),
                  [](const Measure& a, const Measure& b) { return a.area < b.area; });
        return measures;
    }

    int NotFoundMessages() const { return CountOccurrences(RunText(), kNotFound); }

    // A run that ends without areas: no curve is left and the pick mode does not start.
    void ExpectNoArea()
    {
        // Looks only at curves, areas, element sets and run state. Outer loops and elements may
        // remain after a run that ended normally, which is what ExpectNothingLeft adds.
        EXPECT_TRUE(m_Run->m_Curves.empty());
        EXPECT_TRUE(m_Run->m_FoundAreas.empty());
        EXPECT_TRUE(m_Run->m_ElementSets.empty());
        // Still the value given by SetUp.
        EXPECT_EQ(1, g_RunState.load());
    }
    // A run that was cancelled or failed: not even an element or an outer loop is left.
    void ExpectNothingLeft()
    {
        ExpectNoArea();
        EXPECT_TRUE(m_Run->m_OuterLoops.empty());
        EXPECT_TRUE(m_Run->m_MainElements.empty());
        EXPECT_TRUE(m_Run->m_ClosedElements.empty());
    }

    // Must stay ahead of m_Settings, which is bound to a member of it. m_Run comes last and is
    // therefore destroyed first, while the environment still exists.
    RunEnvironment m_Environment;
    CSettingsData& m_Settings = m_Environment.m_Settings;
    std::size_t m_TextBefore = 0;
    std::unique_ptr<CDivData> m_Run;
};

struct AreaCase {
    const char* name;
    // A function rather than a list, so that the curves are made only when the case runs and the
    // run under test can take them over.
    std::function<std::vector<AcDbEntity*>()> curves;
    int islandDetection;
    std::vector<double> areas;  // ascending
    // The edges of islands are not included: the square with a hole has the net area 64 but the
    // perimeter 40, not 40 + 24.
    std::vector<double>
        perimeters;  // outer perimeters in the order of the areas; empty: not checked
    // Multiplied by the expected value, but by no less than 1: an area of 100 may be off by 1e-4,
    // one of 0.785 by 1e-6.
    double relativeTolerance = 1e-6;
    std::size_t outerLoops = 1;  // the outlines of the groups of touching curves
};

// Pi / 4 is a quarter of a disc of radius 1, the shape of the case that uses it.
const double kHalfCircleArea = kPi / 4.0;

std::vector<AreaCase> AreaCases()
{
    return {
        {"square", [] { return Rectangle(0, 0, 10, 10); }, 1, {100.0}, {40.0}},
        {"unit circle",
         [] {
             return std::vector<AcDbEntity*>{
                 new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 1.0)};
         },
         1,
         {kPi},
         {2.0 * kPi}},
        {"square with square inside, islands on",
         [] {
             // With island detection the inner square is an area of its own, 6 * 6 = 36, and is
             // also cut out of the outer one: 100 - 36 = 64.
             std::vector<AcDbEntity*> curves = Rectangle(0, 0, 10, 10);
             for (AcDbEntity* inner : Rectangle(2, 2, 6, 6))
                 curves.push_back(inner);
             return curves;
         },
         1,
         {36.0, 64.0},
         {24.0, 40.0}},
        {"square with square inside, islands off",
         [] {
             // The same curves without island detection: the inner square is neither reported nor
             // subtracted, so a single area of 100 remains.
             std::vector<AcDbEntity*> curves = Rectangle(0, 0, 10, 10);
             for (AcDbEntity* inner : Rectangle(2, 2, 6, 6))
                 curves.push_back(inner);
             return curves;
         },
         0,
         {100.0},
         {40.0}},
        // About -Z the arc from 0 to pi/2 runs from (-1, 0) to (0, 1): with the two lines it
        // closes a quarter disc only when it is read as its mirror image about +Z.
        {"quarter disc with an arc of normal -Z",
         [] {
             return std::vector<AcDbEntity*>{
                 new AcDbArc(AcGePoint3d::kOrigin, -AcGeVector3d::kZAxis, 1.0, 0.0, kPi / 2.0),
                 Line(0, 1, 0, 0), Line(0, 0, -1, 0)};
         },
         1,
         {kHalfCircleArea},
         {kPi / 2.0 + 2.0}},
        {"closed arc like a circle",
         [] { return std::vector<AcDbEntity*>{new AcDbArc(AcGePoint3d(3, 3, 0), 2.0, 1.0, 1.0)}; },
         1,
         {4.0 * kPi},
         {4.0 * kPi}},
        {"full ellipse alone",
         [] {
             // Half axes 2 and 2 * 0.5 = 1 give the area 2 * pi. The inscribed polygon misses that
             // slightly, hence the wider tolerance and no perimeter.
             return std::vector<AcDbEntity*>{new AcDbEllipse(
                 AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5)};
         },
         // Measured on the polygon the engine divides it into.
         1,
         {2.0 * kPi},
         {},
         1e-2},
        {"tilted square",
         [] {
             // Turns the XY plane about the X axis by 0.5 radians. As c * c + s * s = 1, lengths
             // are kept: sides of 4 and 5, area 20, perimeter 18.
             const double c = std::cos(0.5), s = std::sin(0.5);
             auto point = [&](double x, double y) { return AcGePoint3d(x, y * c, y * s); };
             return std::vector<AcDbEntity*>{
                 new AcDbLine(point(0, 0), point(4, 0)), new AcDbLine(point(4, 0), point(4, 5)),
                 new AcDbLine(point(4, 5), point(0, 5)), new AcDbLine(point(0, 5), point(0, 0))};
         },
         1,
         {20.0},
         {18.0}},
        {"two squares apart",
         [] {
             // The second square begins at x = 20, ten units from the first. They do not touch, so
             // two outer loops are expected instead of one.
             std::vector<AcDbEntity*> curves = Rectangle(0, 0, 10, 10);
             for (AcDbEntity* other : Rectangle(20, 0, 5, 5))
                 curves.push_back(other);
             return curves;
         },
         1,
         {25.0, 100.0},
         {20.0, 40.0},
         1e-6,
         2},
    };
}

TEST_F(BoundaryPipelineTest, ClosedShapesGiveTheirAreasAndPerimeters)
{
    for (const AreaCase& c : AreaCases()) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp for the test, so the pair starts with TearDown
        // and leaves one SetUp open for the final TearDown.
        TearDown();
        SetUp();
        m_Settings.m_IslandDetection = c.islandDetection;
        Add(c.curves());
        EXPECT_EQ(RESULT_DONE, Run());
        const std::vector<Measure> found = Found();
        // A differing count ends the test here, because the loop below indexes both lists by the
        // same position.
        ASSERT_EQ(c.areas.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(c.areas[i], found[i].area, c.relativeTolerance * std::max(1.0, c.areas[i]));
            if (!c.perimeters.empty()) {
                EXPECT_NEAR(c.perimeters[i], found[i].perimeter,
                            c.relativeTolerance * std::max(1.0, c.perimeters[i]));
            }
        }
        EXPECT_EQ(c.outerLoops, m_Run->m_OuterLoops.size());
        // The run state moves to 2 only when there are areas to pick from.
        EXPECT_EQ(2, g_RunState.load());
        EXPECT_EQ(0, NotFoundMessages());
        EXPECT_TRUE(m_Run->m_Curves.empty());
        EXPECT_TRUE(m_Run->m_ElementSets.empty());
        EXPECT_FALSE(m_Run->m_OutputLayerId.isNull());
        // The working plane is turned to face upwards, or is vertical with z = 0, whichever way
        // the curves were drawn.
        EXPECT_GE(g_WorkPlane.normal().z, 0.0);
    }
}

// The same drawing moved far away, turned into a tilted plane, mirrored or scaled gives the same
// areas, up to the square of the scale.
TEST_F(BoundaryPipelineTest, AreasDoNotDependOnWhereAndHowTheDrawingLies)
{
    struct Case {
        const char* name;
        AcGeMatrix3d transform;
        double scale;
    };
    AcGeMatrix3d mirror;
    // A vertical mirror plane keeps the drawing in its plane but reverses the sense of rotation of
    // its outlines.
    mirror.setToMirroring(AcGePlane(AcGePoint3d(3, 0, 0), AcGeVector3d(1, 0.5, 0)));
    const std::vector<Case> cases = {
        {"as drawn", AcGeMatrix3d::kIdentity, 1.0},
        {"far away", AcGeMatrix3d::translation(AcGeVector3d(1e5, -2e5, 3e4)), 1.0},
        {"tilted", AcGeMatrix3d::rotation(0.7, AcGeVector3d(1, 2, 3), AcGePoint3d(4, 5, 6)), 1.0},
        {"mirrored", mirror, 1.0},
        {"scaled", AcGeMatrix3d::scaling(1000.0, AcGePoint3d(1, 1, 0)), 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The square, a smaller square and a circle inside it, and an arc on its right side. No
        // setting is made here: the expected values rest on island detection being on to begin
        // with.
        std::vector<AcDbEntity*> curves = Rectangle(0, 0, 10, 10);
        for (AcDbEntity* inner : Rectangle(2, 2, 3, 3))
            curves.push_back(inner);
        curves.push_back(new AcDbCircle(AcGePoint3d(7, 7, 0), AcGeVector3d::kZAxis, 1.0));
        // A half disc on the square's right side.
        curves.push_back(new AcDbArc(AcGePoint3d(10, 5, 0), 2.0, -kPi / 2.0, kPi / 2.0));
        for (AcDbEntity* curve : curves) {
            // Transformed before it is added, so the pipeline sees only the final position.
            ASSERT_EQ(Acad::eOk, curve->transformBy(c.transform));
            Add(curve);
        }
        EXPECT_EQ(RESULT_DONE, Run());
        const double s2 = c.scale * c.scale;
        // In ascending order: the circle of radius 1; the half disc of radius 2, pi * 4 / 2; the
        // small square, 3 * 3; and the rest of the large one, 100 - 9 - pi, about 87.86. The arc
        // ends at (10, 3) and (10, 7), in the middle of the side, so the half disc closes only if
        // that side is divided there. At scale 1000 the values grow by 1e6.
        const std::vector<double> expected = {kPi * s2, 2.0 * kPi * s2, 9.0 * s2,
                                              (100.0 - 9.0 - kPi) * s2};
        const std::vector<Measure> found = Found();
        ASSERT_EQ(expected.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(expected[i], found[i].area, 1e-6 * expected[i]);
    }
}

TEST_F(BoundaryPipelineTest, ASingleLineTellsOnceThatNoAreaWasFound)
{
    Add(Line(0, 0, 10, 0));
    // A lone line yields RESULT_EMPTY, whereas the open chain of two lines in the next test yields
    // RESULT_DONE. Callers cannot read "no area" from the result alone.
    EXPECT_EQ(RESULT_EMPTY, Run());
    EXPECT_EQ(1, NotFoundMessages());
    ExpectNothingLeft();
}

TEST_F(BoundaryPipelineTest, RunsWithoutAreasTellSoExactlyOnce)
{
    struct Case {
        const char* name;
        std::function<std::vector<AcDbEntity*>()> curves;
    };
    // The tiny square encloses 0.002 * 0.002 = 4e-6. It is properly closed, so only its size keeps
    // it out, while the chain fails because its outer ends do not meet.
    const std::vector<Case> cases = {
        // Its area is below the smallest area a run reports.
        {"tiny square", [] { return Rectangle(0, 0, 0.002, 0.002); }},
        {"open chain",
         [] {
             return std::vector<AcDbEntity*>{Line(0, 0, 10, 0), Line(10, 0, 10, 10)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Add(c.curves());
        EXPECT_EQ(RESULT_DONE, Run());
        EXPECT_EQ(1, NotFoundMessages());
        // The weaker check, since these runs ended normally and may keep elements and outer loops.
        ExpectNoArea();
    }
}

TEST_F(BoundaryPipelineTest, TheWorkingPlaneIsTheFullestPlaneCountedLastAndTheOthersAreProjected)
{
    // Two triangles of three lines at z = 0 and z = 5, and two lines of a tilted plane.
    Add({Line(0, 0, 10, 0), Line(10, 0, 0, 10), Line(0, 10, 0, 0)});
    // As many lines as the triangle at z = 0, so the count alone does not decide: the plane
    // counted last wins the tie.
    Add({Line(20, 0, 26, 0, 5), Line(26, 0, 20, 6, 5), Line(20, 6, 20, 0, 5)});
    // Projected onto z = 5 these two lines share the end (50, 0), but their other ends stay 5
    // apart, so they add no area.
    Add({new AcDbLine(AcGePoint3d(40, 0, 0), AcGePoint3d(50, 0, 10)),
         new AcDbLine(AcGePoint3d(50, 0, 10), AcGePoint3d(40, 5, 0))});
    EXPECT_EQ(RESULT_DONE, Run());
    // A point of the second triangle; the plane z = 0 would fail here.
    EXPECT_TRUE(g_WorkPlane.isOn(AcGePoint3d(20, 0, 5), g_ProgramTolerance));
    EXPECT_TRUE(g_WorkPlane.normal().isCodirectionalTo(AcGeVector3d::kZAxis, g_ProgramTolerance));
    const std::vector<Measure> found = Found();
    ASSERT_EQ(2u, found.size());
    // The legs of 6 give 18, and the legs of 10 give 50. The latter shows that the triangle of the
    // losing plane was projected and not dropped.
    EXPECT_NEAR(18.0, found[0].area, 1e-9);
    EXPECT_NEAR(50.0, found[1].area, 1e-9);
}

TEST_F(BoundaryPipelineTest, AWorkingPlaneFacingDownIsTurnedUpwardsWithItsCurves)
{
    // A circle and a square in one plane whose normal, as the circle gives it, points down.
    const AcGeVector3d down(0, -0.6, -0.8);
    const AcGeVector3d u(1, 0, 0);
    // Gives (0, -0.8, 0.6), a unit vector at right angles to u and to the normal. Points built
    // from u and v therefore lie in the plane and keep their distances.
    const AcGeVector3d v = down.crossProduct(u);
    auto at = [&](double x, double y) { return AcGePoint3d::kOrigin + u * x + v * y; };
    Add(new AcDbCircle(AcGePoint3d::kOrigin, down, 1.0));
    Add({new AcDbLine(at(5, 0), at(7, 0)), new AcDbLine(at(7, 0), at(7, 2)),
         new AcDbLine(at(7, 2), at(5, 2)), new AcDbLine(at(5, 2), at(5, 0))});
    EXPECT_EQ(RESULT_DONE, Run());
    // Turned around, the normal is (0, 0.6, 0.8), whose z is positive.
    EXPECT_TRUE(g_WorkPlane.normal().isCodirectionalTo(-down, g_ProgramTolerance));
    // The far corner, (7, -1.6, 1.2) in space, must still lie in the plane: turning the normal may
    // not shift the plane away from its curves.
    EXPECT_TRUE(g_WorkPlane.isOn(at(7, 2), g_ProgramTolerance));
    const std::vector<Measure> found = Found();
    ASSERT_EQ(2u, found.size());
    EXPECT_NEAR(kPi, found[0].area, 1e-6);
    EXPECT_NEAR(4.0, found[1].area, 1e-9);
}

TEST_F(BoundaryPipelineTest, ACurveThatCannotBeProjectedIsReportedAndLeftOut)
{
    UnprojectableLine::s_Deleted = 0;
    // Four lines at z = 5 against one at z = 0 make z = 5 the working plane, so the single line is
    // the one that has to be projected.
    Add(Rectangle(0, 0, 10, 10, 5));
    Add(new UnprojectableLine(AcGePoint3d(0, 20, 0), AcGePoint3d(10, 20, 0)));
    std::size_t curvesAfterProjection = 0;
    // The tolerances stage begins after the projection, so the hook sees the curves that survived
    // it. After the run the container is empty and would tell nothing.
    StageHook hook(L"tolerances", [&] { curvesAfterProjection = m_Run->m_Curves.size(); });
    SetPipelineStageObserver(&hook);
    EXPECT_EQ(RESULT_DONE, Run());
    EXPECT_EQ(4u, curvesAfterProjection);
    EXPECT_EQ(1, UnprojectableLine::s_Deleted);
    // The failure goes to the debug log and does not stop the run: the square is still found.
    EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(L"getOrthoProjectedCurve Error: ("));
    const std::vector<Measure> found = Found();
    ASSERT_EQ(1u, found.size());
    EXPECT_NEAR(100.0, found[0].area, 1e-9);
}

TEST_F(BoundaryPipelineTest, AProjectedArcTakesTheNormalOfThePlane)
{
    // A vertical working plane: its normal may point either way along X.
    const AcGePlane plane(AcGePoint3d::kOrigin, AcGeVector3d(-1, 0, 0));
    AcDbArc* arc = new AcDbArc(AcGePoint3d(3, 0, 0), AcGeVector3d(0.6, -0.8, 0), 2.0, 0.2, 1.4);
    // The points are taken before the arc is handed over, because it may be replaced by its
    // projection and is not touched again afterwards.
    AcGePoint3d start, end, middle;
    arc->getStartPoint(start);
    arc->getEndPoint(end);
    GetCurveMidPoint(arc, middle);
    const AcGeMatrix3d projection = AcGeMatrix3d::projection(plane, plane.normal());
    Add(arc);
    CurveList group;
    // The group holds positions in the run's container, not curves, so the curve has to be added
    // to the run first.
    group.push_back(m_Run->m_Curves.left.begin());
    EXPECT_EQ(0, ProjectCurveGroup(m_Run.get(), group, plane));
    ASSERT_EQ(1u, group.size());
    // Read through the group, which must refer to the projected curve once the call returns.
    const AcDbEntity* projected = group.front()->second;
    AcGePlane ownPlane;
    AcDb::Planarity planarity;
    ASSERT_EQ(Acad::eOk, projected->getPlane(ownPlane, planarity));
    EXPECT_TRUE(ownPlane.normal().isCodirectionalTo(plane.normal(), g_ProgramTolerance));
    // The same points, whichever way the projection ran.
    AcGePoint3d projectedStart, projectedEnd, projectedMiddle;
    GetCurveEndPoints(projected, projectedStart, projectedEnd);
    GetCurveMidPoint(projected, projectedMiddle);
    const std::vector<AcGePoint3d> expected = {start.transformBy(projection),
                                               end.transformBy(projection)};
    // Giving the curve the opposite normal reverses its direction, so start and end may have
    // changed places.
    const bool sameWay = projectedStart.isEqualTo(expected[0], g_ProgramTolerance) &&
                         projectedEnd.isEqualTo(expected[1], g_ProgramTolerance);
    const bool otherWay = projectedStart.isEqualTo(expected[1], g_ProgramTolerance) &&
                          projectedEnd.isEqualTo(expected[0], g_ProgramTolerance);
    EXPECT_TRUE(sameWay || otherWay);
    // The end points alone would also fit the complementary part of the closed curve; the middle
    // point tells the two apart.
    EXPECT_TRUE(projectedMiddle.isEqualTo(middle.transformBy(projection), g_ProgramTolerance));
}

TEST_F(BoundaryPipelineTest, AnEllipseTurnedToTheOtherNormalCoversTheSamePoints)
{
    AcDbEllipse ellipse(AcGePoint3d(1, 2, 0), -AcGeVector3d::kZAxis, AcGeVector3d(3, 1, 0), 0.4,
                        0.5, 2.0);
    AcGePoint3d start, end, middle;
    ellipse.getStartPoint(start);
    ellipse.getEndPoint(end);
    GetCurveMidPoint(&ellipse, middle);
    // Works on the object itself, which lives on the stack here, so the function must neither
    // replace nor delete it.
    AlignCurveToNormal(m_Run.get(), &ellipse, AcGeVector3d::kZAxis);
    EXPECT_TRUE(ellipse.normal().isEqualTo(AcGeVector3d::kZAxis));
    AcGePoint3d newStart, newEnd, newMiddle;
    ellipse.getStartPoint(newStart);
    ellipse.getEndPoint(newEnd);
    GetCurveMidPoint(&ellipse, newMiddle);
    // About the opposite normal an angle t becomes -t, so the range 0.5 to 2.0 turns into -2.0 to
    // -0.5. The old end is the new start, and the middle stays where it was.
    EXPECT_TRUE(newStart.isEqualTo(end, g_ProgramTolerance));
    EXPECT_TRUE(newEnd.isEqualTo(start, g_ProgramTolerance));
    EXPECT_TRUE(newMiddle.isEqualTo(middle, g_ProgramTolerance));
}

TEST_F(BoundaryPipelineTest, ASplineThatCrossesItselfGivesTheLoopOfItsPieces)
{
    // Control points drawing a loop whose ends cross over: alone, the spline has two dead ends
    // and encloses nothing.
    AcGePoint3dArray fit;
    for (const AcGePoint3d& p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0), AcGePoint3d(14, 4, 0),
          AcGePoint3d(10, 0, 0), AcGePoint3d(0, 10, 0)})
        fit.append(p);
    Add(new AcDbSpline(fit));
    EXPECT_EQ(RESULT_DONE, Run());
    const std::vector<Measure> found = Found();
    ASSERT_EQ(1u, found.size());
    // A lower bound is enough: it shows that the loop itself was found and not a sliver at the
    // crossing.
    EXPECT_GT(found[0].area, 10.0);
    EXPECT_EQ(0, NotFoundMessages());
}

TEST_F(BoundaryPipelineTest, ANonPlanarSplineIsDropped)
{
    AcGePoint3dArray fit;
    // The heights 0, 3, -2 and 4 at the corners fit no common plane, although the spline returns
    // to its starting point.
    for (const AcGePoint3d& p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 3), AcGePoint3d(10, 10, -2),
          AcGePoint3d(0, 10, 4), AcGePoint3d(0, 0, 0)})
        fit.append(p);
    Add(new AcDbSpline(fit));
    // Starts at a value that cannot be the result, so a 0 proves that the hook was called.
    std::size_t curvesAfterValidation = 99;
    StageHook hook(L"output layer", [&] { curvesAfterValidation = m_Run->m_Curves.size(); });
    SetPipelineStageObserver(&hook);
    EXPECT_EQ(RESULT_EMPTY, Run());
    EXPECT_EQ(0u, curvesAfterValidation);
    EXPECT_EQ(1, NotFoundMessages());
    ExpectNothingLeft();
}

TEST_F(BoundaryPipelineTest, CurvesTooShortToCountDoNotLowerTheAutomaticTolerance)
{
    Add(Rectangle(0, 0, 10, 10));
    Run();
    // Copied before the second run derives its own value.
    const double mainFuzz = m_MainFuzz;
    TearDown();
    SetUp();
    Add(Rectangle(0, 0, 10, 10));
    // Only 0.000005 long and far from the square. If it counted, it would be the shortest length
    // of the drawing.
    Add(Line(50, 50, 50.000005, 50));
    Run();
    // Compared exactly, not within a margin: the short line must have no influence at all.
    EXPECT_EQ(mainFuzz, m_MainFuzz);
    ASSERT_EQ(1u, Found().size());
}

TEST_F(BoundaryPipelineTest, AFailedToleranceDerivationEndsTheRun)
{
    Add({new UnmeasurableAfterMoveLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)),
         new UnmeasurableAfterMoveLine(AcGePoint3d(10, 0, 0), AcGePoint3d(0, 10, 0))});
    // The run reports RESULT_DONE to its caller although it failed; the failure is recorded only
    // in the status of the statistics, checked next.
    EXPECT_EQ(RESULT_DONE, Run());
    EXPECT_EQ(RESULT_EMPTY, m_Run->m_Statistics.m_Status);
    EXPECT_EQ(1, CountOccurrences(RunText(), "Critical FUZZ error."));
    // The tolerance message takes the place of the usual one, so the user is not told twice.
    EXPECT_EQ(0, NotFoundMessages());
    ExpectNothingLeft();
}

// Every stage at whose beginning the user cancels ends the run with nothing left.
TEST_F(BoundaryPipelineTest, ACancelInAnyStageLeavesNoAreaElementOrCurve)
{
    // The names have to match those passed by the pipeline. With a name that never occurs the run
    // would finish, and the check for leftovers would fail.
    const std::vector<std::wstring> stages = {L"planes",          L"projection", L"tolerances",
                                              L"split splines",   L"elements",   L"element sets",
                                              L"closed elements", L"tracing",    L"result"};
    for (const std::wstring& stage : stages) {
        SCOPED_TRACE(std::string(stage.begin(), stage.end()));
        TearDown();
        SetUp();
        m_Settings.m_IslandDetection = 1;
        Add(Rectangle(0, 0, 10, 10));
        // An island and a separate circle make sure that there are nested loops and a second group
        // to clean up when the cancel comes.
        Add(Rectangle(2, 2, 6, 6));
        Add(new AcDbCircle(AcGePoint3d(20, 5, 0), AcGeVector3d::kZAxis, 2.0));
        // Only sets the flag, as a user's cancel would; the pipeline has to notice it by itself.
        StageHook hook(stage, [] { g_CancelFlag = true; });
        SetPipelineStageObserver(&hook);
        EXPECT_EQ(RESULT_DONE, Run());
        ExpectNothingLeft();
        // A cancelled run stays silent: the user knows why there is no result.
        EXPECT_EQ(0, NotFoundMessages());
        EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(L"THROW 2"));
    }
}

// A failure that is no cancel ends the run without areas, and the user is told so once.
TEST_F(BoundaryPipelineTest, AFailureInAnyStageEndsTheRunWithoutAreasAndSaysSo)
{
    struct Case {
        const wchar_t* stage;
        std::function<void()> fail;
        // True when a failure in this stage must leave no elements or outer loops either. From
        // tracing on, only areas, curves and element sets are required to be gone.
        bool elementsFreed;
    };
    // The exception is thrown out of the observer call, so it passes through the pipeline like a
    // failure of the stage itself. The runtime_error shows that foreign exception types are caught
    // too.
    const std::vector<Case> cases = {
        {L"planes", [] { throw MakeMrvException(1); }, true},
        {L"element sets", [] { throw std::runtime_error("out of order"); }, true},
        {L"closed elements", [] { throw MakeMrvException(1); }, true},
        {L"tracing", [] { throw MakeMrvException(1); }, false},
        {L"result", [] { throw MakeMrvException(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage, c.stage + std::wcslen(c.stage)));
        TearDown();
        SetUp();
        Add(Rectangle(0, 0, 10, 10));
        Add(new AcDbCircle(AcGePoint3d(20, 5, 0), AcGeVector3d::kZAxis, 2.0));
        StageHook hook(c.stage, c.fail);
        SetPipelineStageObserver(&hook);
        EXPECT_EQ(RESULT_DONE, Run());
        EXPECT_EQ(1, NotFoundMessages());
        if (c.elementsFreed)
            ExpectNothingLeft();
        else
            ExpectNoArea();
    }
}

TEST_F(BoundaryPipelineTest, EveryStageThatBeginsEndsAlsoWhenTheRunIsCancelled)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "whole run");
        TearDown();
        SetUp();
        Add(Rectangle(0, 0, 10, 10));
        StageHook hook(L"element sets", [cancel] { g_CancelFlag = cancel; });
        SetPipelineStageObserver(&hook);
        Run();
        // Used as a stack, so that nested stages are accepted: an end must belong to the stage
        // begun last and not yet ended.
        std::vector<std::wstring> open;
        for (const std::wstring& event : hook.m_Events) {
            if (event[0] == L'+') {
                open.push_back(event.substr(1));
            } else {
                // Ends the test before back() is called on an empty list.
                ASSERT_FALSE(open.empty());
                EXPECT_EQ(open.back(), event.substr(1));
                open.pop_back();
            }
        }
        EXPECT_TRUE(open.empty());
        // Without a minimum, a run that reported no stages at all would pass the checks above.
        EXPECT_GE(hook.m_Events.size(), 8u);
    }
}

TEST_F(BoundaryPipelineTest, SplinesBecomeChainsOfElementsOnlyInTheStandardMode)
{
    AcGePoint3dArray fit;
    for (const AcGePoint3d& p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0), AcGePoint3d(7, -2, 0), AcGePoint3d(10, 1, 0)})
        fit.append(p);
    AcDbSpline spline(fit);
    CurveLengthStatistics record;
    // BuildMainElements is called directly here, without the pipeline stage that derives the
    // tolerances, so they are set from three made-up lengths first.
    DeriveTolerancesFromLengths(record, {12.0, 12.0, 12.0}, TOLERANCE_AUTOMATIC, 0.0);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        m_Settings.m_SplineMode = mode;
        // The list points to the spline on the stack and does not own it. It is declared ahead of
        // the elements because they can hold a link into it and are destroyed first.
        CollectedCurveList curves = {&spline};
        ElementList elements;
        ElementListGuard guard(elements);
        BuildMainElements(m_Run.get(), curves, elements);
        if (mode == 0) {
            // More than two pieces show that the curve was really divided and not replaced by its
            // chord.
            EXPECT_GT(elements.size(), 2u);
            for (const CMrvElement* element : elements) {
                EXPECT_TRUE(element->m_Type == ELEMENT_LINE || element->m_Type == ELEMENT_ARC);
            }
        } else {
            ASSERT_EQ(1u, elements.size());
            EXPECT_EQ(ELEMENT_SPLINE, elements.front()->m_Type);
            // The link leads back to the curve the element came from, which an undivided spline
            // keeps.
            EXPECT_TRUE(elements.front()->HasSourceLink());
        }
    }
}

TEST_F(BoundaryPipelineTest, OnlyAnArcWithACurveIsClosedToACircle)
{
    // From 0.5 to 0.5 + 2 * pi is a full turn: a circle in shape, but still typed as an arc.
    CMrvElement arc(new AcGeCircArc2d(AcGePoint2d(1, 2), 3.0, 0.5, 0.5 + 2.0 * kPi,
                                      AcGeVector2d::kXAxis, false),
                    ELEMENT_ARC);
    // The entry may be null because only a position to link to is needed.
    CollectedCurveList curves = {nullptr};
    arc.SetSourceLink(curves.begin());
    CloseArcToCircle(&arc);
    EXPECT_EQ(ELEMENT_CIRCLE, arc.m_Type);
    // The link to the source curve is dropped along with the change of type, while centre and
    // radius are kept.
    EXPECT_FALSE(arc.HasSourceLink());
    const AcGeCircArc2d* circle = static_cast<const AcGeCircArc2d*>(arc.GetCurve());
    EXPECT_TRUE(circle->center().isEqualTo(AcGePoint2d(1, 2)));
    EXPECT_DOUBLE_EQ(3.0, circle->radius());
    EXPECT_TRUE(circle->isClosed());

    CMrvElement line(std::vector<AcGePoint2d>{AcGePoint2d(0, 0), AcGePoint2d(1, 0)});
    CloseArcToCircle(&line);
    EXPECT_EQ(ELEMENT_LINE, line.m_Type);
    // Null is accepted and ignored; there is nothing to check except that the call returns.
    CloseArcToCircle(nullptr);
}

// The bundled floor plan, read from its drawing file and collected as a user's selection of
// everything: a flat of 12 x 8 with a bay of radius 1.5 bulging into the living room, a
// partition wall and a column of radius 0.3 in the living room.
TEST_F(BoundaryPipelineTest, TheBundledFloorPlanGivesItsRooms)
{
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's drawing.
    const std::filesystem::path drawing = std::filesystem::path(PLANIVO_BINARY_DIR) /
                                          "run_pipeline_tests" /
                                          ("floorplan_" + std::to_string(::getpid()) + ".dxf");
    std::filesystem::create_directories(drawing.parent_path());
    // The quotes keep paths with spaces in one piece for the shell.
    const std::string generate = "/usr/bin/python3 '" + std::string(PLANIVO_SOURCE_DIR) +
                                 "/examples/make_floorplan.py' '" + drawing.string() + "'";
    ASSERT_EQ(0, std::system(generate.c_str()));
    // Half a disc of radius 1.5, about 3.534, taken from the living room of 48. With the column,
    // about 0.283, also cut out, 44.18 remains. The rooms add up to the flat: 24 + 24 + 48 = 12 *
    // 8.
    const double bay = kPi * 1.5 * 1.5 / 2.0;
    const double column = kPi * 0.3 * 0.3;
    struct Case {
        int islandDetection;
        std::vector<double> areas;
    };
    // Without island detection the column is neither listed nor subtracted, so one area fewer is
    // expected.
    for (const Case& c :
         {Case{1, {column, 24.0, 24.0, 48.0 - bay - column}}, Case{0, {24.0, 24.0, 48.0 - bay}}}) {
        SCOPED_TRACE(c.islandDetection);
        TearDown();
        SetUp();
        // The run made by SetUp is released before the drawing is read, and a new one is created
        // on the loaded drawing.
        m_Run.reset();
        ASSERT_EQ(Acad::eOk, Database()->readDxfFile(drawing.wstring().c_str()));
        m_Run.reset(new CDivData());
        m_Settings.m_IslandDetection = c.islandDetection;
        ads_name selection;
        // "_X" selects everything in the drawing without asking the user.
        ASSERT_EQ(RTNORM, acedSSGet(L"_X", nullptr, nullptr, nullptr, selection));
        CollectCurves(m_Run.get(), selection, m_Run->m_Curves);
        // The selection set is released by hand once its curves are collected, ahead of the checks
        // that could leave the test early.
        acedSSFree(selection);
        ASSERT_FALSE(m_Run->m_Curves.empty());
        EXPECT_EQ(RESULT_DONE, Run());
        const std::vector<Measure> found = Found();
        ASSERT_EQ(c.areas.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(c.areas[i], found[i].area, 1e-6);
        EXPECT_EQ(2, g_RunState.load());
    }
    std::filesystem::remove(drawing);
}

}  // namespace
