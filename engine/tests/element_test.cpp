/*
 * Exercises single elements: how they take ids, stay well defined on bad numbers, measure and
 * sample themselves, report ends and parameters, intersect, copy, and move between lists. Tests
 * build elements through the fixture's helpers and compare them with geometry worked out by hand.
 * Parameters returned by one method are often turned back into points by another, so the two check
 * each other. Some tests change the sampling tolerances or the cancel flag while they run, which
 * makes the order of their steps matter.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <set>
#include <thread>
#include <vector>

#include "engine/tests/enginetestsupport.h"
#include "run/runflags.h"
#include "shell/mrvexception.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class ElementTest : public EngineTest {};

}  // namespace

// Each helper makes exactly one element, so the ids run n, n + 1, n + 2, n + 3 without a gap. The
// copy constructor takes a new id instead of carrying over its source's. The counter holds the
// last id given out, not the next one.
TEST_F(ElementTest, IdsIncreaseAcrossEveryConstructor)
{
    const CMrvElement* line = Line(0, 0, 1, 0);
    const CMrvElement* point = Keep(new CMrvElement(AcGePoint2d(1, 1)));
    const CMrvElement* circle = Circle(0, 0, 5);
    const CMrvElement* copy = Keep(new CMrvElement(*circle));
    EXPECT_GT(line->GetId(), 0);
    EXPECT_EQ(line->GetId() + 1, point->GetId());
    EXPECT_EQ(point->GetId() + 1, circle->GetId());
    EXPECT_EQ(circle->GetId() + 1, copy->GetId());
    EXPECT_EQ(g_ElementCounter.load(), copy->GetId());
}

// The worker thread and the release of a cancelled run may make elements at once: every id is
// taken once, and together they leave no gap.
TEST_F(ElementTest, IdsTakenOnSeveralThreadsAtOnceAreDistinct)
{
    constexpr int kThreads = 4;
    constexpr int kIdsPerThread = 20000;
    // Sized before the threads start, so the outer vector never reallocates and each thread
    // appends to its own entry without a lock.
    std::vector<std::vector<int>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kIdsPerThread; ++i)
                taken[t].push_back(TakeElementId());
        });
    }
    // The joins must come before the reads below; until then the vectors may still be growing.
    for (std::thread& thread : threads)
        thread.join();
    std::set<int> ids;
    // Other threads may take ids in between, but those seen by one thread must still rise.
    for (const std::vector<int>& mine : taken) {
        for (std::size_t i = 1; i < mine.size(); ++i)
            EXPECT_LT(mine[i - 1], mine[i]);
        ids.insert(mine.begin(), mine.end());
    }
    // 80000 distinct values show that no id was given twice. A span of 80000 from lowest to
    // highest then shows that none was skipped.
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kIdsPerThread));
    EXPECT_EQ(*ids.rbegin() - *ids.begin() + 1, kThreads * kIdsPerThread);
}

// Whatever goes wrong with the numbers, an element is fully defined: an id, the type no stage
// takes for geometry, an empty box, length 0 and no geometry to misread.
TEST_F(ElementTest, InvalidElementsAreFullyDefined)
{
    // The entries go through different constructors: 2D and 3D point lists, a lone point that is
    // bad in x or in y, a curve with a NaN centre, and a null curve. One bad coordinate among good
    // ones is enough to make the element invalid.
    std::vector<CMrvElement*> invalid = {
        Keep(new CMrvElement(std::vector<AcGePoint2d>{{0, 0}, {kNaN, 1}})),
        Keep(new CMrvElement(std::vector<AcGePoint3d>{
            {0, 0, 0}, {1, 1, 0}, {std::numeric_limits<double>::infinity(), 0, 0}})),
        Keep(new CMrvElement(AcGePoint2d(kNaN, 0))),
        Keep(new CMrvElement(AcGePoint2d(0, kNaN))),
        Keep(new CMrvElement(new AcGeCircArc2d(AcGePoint2d(kNaN, 0), 1.0), ELEMENT_CIRCLE)),
        Keep(new CMrvElement(nullptr, ELEMENT_LINE)),
        // Three points on one line make no arc.
        Keep(new CMrvElement(std::vector<AcGePoint2d>{{0, 0}, {1, 0}, {2, 0}})),
    };
    for (const CMrvElement* element : invalid) {
        EXPECT_TRUE(element->m_Invalid);
        EXPECT_GT(element->GetId(), 0);
        // The requested type is not kept: the null curve passed as ELEMENT_LINE comes out as
        // ELEMENT_NONE.
        EXPECT_EQ(ELEMENT_NONE, element->m_Type);
        EXPECT_EQ(nullptr, element->GetCurve());
        EXPECT_EQ(nullptr, element->GetPoint());
        EXPECT_TRUE(element->GetExtents().IsEmpty());
        EXPECT_EQ(0.0, element->GetLength());
        EXPECT_EQ(0.0, element->m_ParamTolerance);
    }
}

TEST_F(ElementTest, MeasuresAndExtentsByType)
{
    const CMrvElement* line = Line(0, 0, 3, 4);
    EXPECT_DOUBLE_EQ(5.0, line->GetLength());
    // The tolerance turns a distance into a parameter step: the fuzz as a share of the length,
    // times the parameter interval, times 0.45. With a fuzz of 0.01 on this line of length 5 that
    // is 0.002 * 0.45 = 0.0009 of the interval.
    EXPECT_DOUBLE_EQ(m_ElementalFuzz / 5.0 * CurveInterval(*line->GetCurve()).length() * 0.45,
                     line->m_ParamTolerance);
    EXPECT_POINT_NEAR(AcGePoint2d(0, 0), line->GetExtents().m_Min, 0.0);
    EXPECT_POINT_NEAR(AcGePoint2d(3, 4), line->GetExtents().m_Max, 0.0);

    // A quarter arc reaches the top of its circle only at its end; the box holds the arc alone.
    const CMrvElement* arc = Arc(0, 0, 2, 0, kPi / 2);
    EXPECT_NEAR(kPi, arc->GetLength(), 1e-12);
    EXPECT_POINT_NEAR(AcGePoint2d(0, 0), arc->GetExtents().m_Min, 1e-12);
    EXPECT_POINT_NEAR(AcGePoint2d(2, 2), arc->GetExtents().m_Max, 1e-12);

    // Left half: through the left-most point of the circle.
    const CMrvElement* left = Arc(0, 0, 2, kPi / 2, 3 * kPi / 2);
    // Both ends of this arc lie at x = 0, so a box made from them alone would miss -2; the extreme
    // point at angle pi has to be added. The y of -2 is an end.
    EXPECT_POINT_NEAR(AcGePoint2d(-2, -2), left->GetExtents().m_Min, 1e-12);

    const CMrvElement* circle = Circle(1, 1, 2);
    EXPECT_POINT_NEAR(AcGePoint2d(-1, -1), circle->GetExtents().m_Min, 0.0);
    EXPECT_POINT_NEAR(AcGePoint2d(3, 3), circle->GetExtents().m_Max, 0.0);

    const CMrvElement* point = Keep(new CMrvElement(AcGePoint2d(4, 5)));
    EXPECT_EQ(0.0, point->GetLength());
    EXPECT_POINT_NEAR(AcGePoint2d(4, 5), point->GetExtents().m_Min, 0.0);
    EXPECT_POINT_NEAR(AcGePoint2d(4, 5), point->GetExtents().m_Max, 0.0);
}

// The parameter tolerance is a quotient by the length, so length 0 needs its own answer: 0, not
// infinity or NaN. Such a line is still valid and keeps its curve.
TEST_F(ElementTest, ZeroLengthLineHasNoParameterSpeed)
{
    const CMrvElement* line = Line(2, 2, 2, 2);
    EXPECT_FALSE(line->m_Invalid);
    EXPECT_EQ(0.0, line->GetLength());
    EXPECT_EQ(0.0, line->m_ParamTolerance);
    EXPECT_TRUE(std::isfinite(line->m_ParamTolerance));
    // Its ends coincide, so it counts as closed: the start parameter alone.
    std::set<double> params;
    EXPECT_EQ(RESULT_DONE, DivideParameterRange(*line, 1.0, params));
    EXPECT_EQ(1u, params.size());
    std::vector<AcGePoint2d> samples;
    line->SampleByLength(0.5, samples);
    ASSERT_EQ(1u, samples.size());
    EXPECT_POINT_NEAR(AcGePoint2d(2, 2), samples.front(), 0.0);
}

TEST_F(ElementTest, DivisionParametersKeepAwayFromTheEnd)
{
    // A line of 2.85 d: start, d, end; 2 d is not below 2.85 d - 0.9 d.
    const CMrvElement* line = Line(0, 0, 2.85, 0);
    std::set<double> params;
    // The cut-off is 2.85 - 0.9 = 1.95. Step 1 lies below it and stays; step 2 would leave a last
    // piece of only 0.85 and is dropped, so the last piece is 1.85 long.
    DivideParameterRange(*line, 1.0, params);
    ASSERT_EQ(3u, params.size());
    EXPECT_POINT_NEAR(AcGePoint2d(1.0, 0.0), line->GetPointAtParam(*std::next(params.begin())),
                      1e-12);

    // Not longer than the division length: the ends only.
    DivideParameterRange(*line, 2.85, params);
    // The set is reused without being cleared, so falling from three entries to two also shows
    // that a call replaces the old contents.
    EXPECT_EQ(2u, params.size());

    // A closed curve: its start and the steps, never its end.
    const CMrvElement* circle = Circle(0, 0, 1);
    // A quarter of the circumference gives the steps 0, 1, 2 and 3 quarters; a fourth would be the
    // start point again. At length 100 no step fits and the start remains alone.
    DivideParameterRange(*circle, 2 * kPi / 4, params);
    EXPECT_EQ(4u, params.size());
    EXPECT_EQ(0.0, *params.begin());
    EXPECT_LT(*params.rbegin(), 2 * kPi - 0.1);
    DivideParameterRange(*circle, 100.0, params);
    EXPECT_EQ(1u, params.size());
}

TEST_F(ElementTest, DivisionLengthThatIsNoDistanceGivesTheEndsOnly)
{
    const CMrvElement* line = Line(0, 0, 10, 0);
    // Each value upsets a plain division differently: zero gives infinity, -1 a negative count,
    // NaN fails ordered comparisons, and infinity gives zero steps. They fall back to the two ends
    // and still report RESULT_DONE.
    for (double d : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()}) {
        std::set<double> params;
        EXPECT_EQ(RESULT_DONE, DivideParameterRange(*line, d, params));
        EXPECT_EQ(2u, params.size()) << d;
    }
}

TEST_F(ElementTest, ATinyDivisionLengthGivesAtMostTheBoundedNumberOfDivisions)
{
    // However fine the tolerance, one curve's points stay within memory.
    const CMrvElement* line = Line(0, 0, 10, 0);
    // 10 / 1e-12 asks for 1e13 steps, and 10 divided by the smallest denormal overflows to
    // infinity, which has no integer value, so the bound must act before the count becomes an
    // integer. The lower check shows that the curve is still divided finely rather than reduced to
    // its ends.
    for (double d : {1e-12, std::numeric_limits<double>::denorm_min()}) {
        std::set<double> params;
        EXPECT_EQ(RESULT_DONE, DivideParameterRange(*line, d, params));
        // An open curve cut into n divisions has n + 1 parameters, hence the extra one.
        EXPECT_LE(params.size(), static_cast<size_t>(kMaxCurveDivisions) + 1) << d;
        EXPECT_GT(params.size(), static_cast<size_t>(kMaxCurveDivisions) / 2) << d;
    }
}

TEST_F(ElementTest, EllipseSamplesAreThinnedAndIndexed)
{
    // An ellipse far flatter than m_MainFuzz over most of its length keeps few samples; the
    // samples run in parameter order and every sample entry and index value point at each other.
    const CMrvElement* ellipse = Ellipse(0, 0, 200, 1);
    ASSERT_FALSE(ellipse->m_Invalid);
    EXPECT_TRUE(ellipse->IsElementClosed());
    ASSERT_GE(ellipse->m_Samples.size(), 3u);
    // The right side is the count that even steps of three gap tolerances would give; thinning
    // must stay below it.
    EXPECT_LT(ellipse->m_Samples.size(), ellipse->GetLength() / (3 * m_MainFuzz));
    EXPECT_EQ(ellipse->m_Samples.size(), ellipse->m_Samples.Index().size());
    std::deque<AcGePoint2d> points;
    ellipse->GetSamplePoints(points);
    ASSERT_EQ(ellipse->m_Samples.size(), points.size());
    size_t i = 0;
    // An entry's key is a curve parameter. Evaluating it must give the point that GetSamplePoints
    // puts at the same position, and the keys must rise strictly, so no parameter occurs twice.
    for (const CMrvElement::SampleEntry& entry : ellipse->m_Samples) {
        EXPECT_POINT_NEAR(ellipse->GetCurve()->evalPoint(entry.first), points[i], 1e-9);
        if (i > 0) {
            EXPECT_GT(entry.first, std::prev(ellipse->m_Samples.begin() + i)->first);
        }
        ++i;
    }
    // The nearest sample and the box both come from the kept samples.
    const AcGePoint2d query(-250, 3);
    const auto nearest = ellipse->NearestSample(query);
    ASSERT_NE(ellipse->m_Samples.end(), nearest);
    double best = std::numeric_limits<double>::max();
    double minX = best;
    for (const AcGePoint2d& p : points) {
        best = std::min(best, p.distanceTo(query));
        minX = std::min(minX, p.x);
    }
    // Distances are compared instead of the samples themselves, since two samples could be equally
    // near.
    EXPECT_DOUBLE_EQ(best, ellipse->GetCurve()->evalPoint(nearest->first).distanceTo(query));
    // The box is that of the samples, so it may fall a little short of the true tip at -200; the
    // next check allows 10 for that.
    EXPECT_DOUBLE_EQ(minX, ellipse->GetExtents().m_Min.x);
    EXPECT_LT(minX, -190.0);
}

TEST_F(ElementTest, CopyIsIndependentOfItsOriginal)
{
    // Not handed to Keep, because the test deletes it itself further down.
    CMrvElement* original = new CMrvElement(
        new AcGeEllipArc2d(AcGePoint2d(5, 5), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 40, 20),
        ELEMENT_ELLIPSE);
    original->m_SplitParams.insert(0.5);
    std::deque<AcGePoint2d> originalSamples;
    original->GetSamplePoints(originalSamples);
    const CMrvElement* copy = Keep(new CMrvElement(*original));
    const int originalId = original->GetId();
    // Deleted before the copy is read, so geometry or samples shared between the two would be used
    // after their release.
    delete original;

    EXPECT_GT(copy->GetId(), originalId);
    // Working state stays behind: the copy has no source link and no split parameters, although
    // the original held 0.5.
    EXPECT_FALSE(copy->HasSourceLink());
    EXPECT_TRUE(copy->m_SplitParams.empty());
    std::deque<AcGePoint2d> copySamples;
    copy->GetSamplePoints(copySamples);
    ASSERT_EQ(originalSamples.size(), copySamples.size());
    for (size_t i = 0; i < copySamples.size(); ++i)
        EXPECT_POINT_NEAR(originalSamples[i], copySamples[i], 0.0);
    EXPECT_NEAR(45.0, copy->GetExtents().m_Max.x, 1e-9);
}

// On an open curve a parameter within the tolerance of an end counts as that end: half a tolerance
// away is not inner, two tolerances away is.
TEST_F(ElementTest, ParametersInsideAnOpenCurve)
{
    const CMrvElement* line = Line(0, 0, 10, 0);
    const AcGeInterval interval = CurveInterval(*line->GetCurve());
    const double tol = line->m_ParamTolerance;
    // With a tolerance of 0 the cases near an end would fall exactly on it and test nothing of
    // their own.
    ASSERT_GT(tol, 0.0);
    struct Case {
        double param;
        bool inner;
    } cases[] = {{interval.lowerBound(), false},
                 {interval.lowerBound() + 0.5 * tol, false},
                 {interval.lowerBound() + 2 * tol, true},
                 {(interval.lowerBound() + interval.upperBound()) / 2, true},
                 {interval.upperBound() - 0.5 * tol, false},
                 {interval.upperBound(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inner, line->IsInnerParam(c.param)) << c.param;

    // A closed curve has no ends to keep away from, so even its seam at 0 and 2 pi is inner. A
    // point element has no curve, so nothing is inner to it.
    const CMrvElement* circle = Circle(0, 0, 1);
    EXPECT_TRUE(circle->IsInnerParam(0.0));
    EXPECT_TRUE(circle->IsInnerParam(2 * kPi));
    EXPECT_FALSE(Keep(new CMrvElement(AcGePoint2d(0, 0)))->IsInnerParam(0.0));
}

TEST_F(ElementTest, EndPointsAndMiddles)
{
    const CMrvElement* point = Keep(new CMrvElement(AcGePoint2d(3, 4)));
    // Seeded with a stray point to show that the call replaces the contents. A point element
    // reports RESULT_EMPTY and yet hands back its position as the single entry, so a caller must
    // not take that code to mean an empty container.
    std::deque<AcGePoint2d> ends{AcGePoint2d(9, 9)};
    EXPECT_EQ(RESULT_EMPTY, point->GetEndPoints(ends));
    ASSERT_EQ(1u, ends.size());
    EXPECT_POINT_NEAR(AcGePoint2d(3, 4), ends.front(), 0.0);

    const CMrvElement* arc = Arc(0, 0, 1, 0, kPi);
    EXPECT_EQ(RESULT_DONE, arc->GetEndPoints(ends));
    EXPECT_POINT_NEAR(AcGePoint2d(1, 0), ends.front(), 1e-12);
    EXPECT_POINT_NEAR(AcGePoint2d(-1, 0), ends.back(), 1e-12);
    EXPECT_POINT_NEAR(AcGePoint2d(0, 1), arc->GetMidPoint(), 1e-12);

    double param = 0.0;
    EXPECT_TRUE(arc->GetParamAtPoint(AcGePoint2d(0, 1), param));
    EXPECT_NEAR(kPi / 2, param, 1e-9);
    // (0, -1) lies on the arc's circle but on the half the arc does not cover, so matching the
    // circle alone must not count.
    EXPECT_FALSE(arc->GetParamAtPoint(AcGePoint2d(0, -1), param));
}

namespace {

// Compares bytes because == holds 0.0 and -0.0 to be equal, and some cases below differ in just
// that sign.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

}  // namespace

// The ends of a line, and whether it is closed, are read without its curve: they must be the
// very bits the curve gives, whichever way the line runs, and stay so in a copy and a relocated
// element.
TEST_F(ElementTest, LineEndsAreTheBitsOfItsCurve)
{
    // The last two cases use this tolerance diagonally: sqrt(0.36 + 0.49) = 0.92 of it lies
    // within, while sqrt(0.36 + 0.81) = 1.08 lies just beyond.
    const double fine = g_FineTolerance.equalPoint();
    struct Case {
        const char* name;
        AcGePoint2d from, to;
    } cases[] = {
        {"rising right", {0.1, 0.7}, {0.3, 2.9}},
        {"falling left", {7.3, 5.1}, {-2.2, 0.3}},
        {"rising left", {1e6 + 0.1, -3.3}, {-1e6 - 0.7, 4.4}},
        {"falling right", {-0.3, 0.9}, {0.7, -1e-9}},
        {"horizontal", {3.0, 1.1}, {-3.0, 1.1}},
        {"vertical", {2.5, -1.0}, {2.5, 1.0}},
        {"negative zero start", {-0.0, -0.0}, {0.0, 1.0}},
        {"negative zero end", {0.0, 2.0}, {-0.0, -0.0}},
        {"zero length", {1.5, 1.5}, {1.5, 1.5}},
        {"within the fine tolerance", {1.5, 1.5}, {1.5 + 0.6 * fine, 1.5 - 0.7 * fine}},
        {"just beyond the fine tolerance", {1.5, 1.5}, {1.5 + 0.6 * fine, 1.5 - 0.9 * fine}},
    };
    for (const Case& c : cases) {
        CMrvElement* built = Line(c.from.x, c.from.y, c.to.x, c.to.y);
        CMrvElement* copy = Keep(new CMrvElement(*built));
        CMrvElement* moved = Keep(CMrvElement::Relocate(*Keep(new CMrvElement(*built))));
        for (const CMrvElement* line : {built, copy, moved}) {
            ASSERT_NE(nullptr, line->GetCurve()) << c.name;
            // The curve evaluated at its interval bounds is the reference, not the coordinates
            // passed in: evaluating a line can miss the given end by a rounding, and the stored
            // ends must show the same rounding.
            const AcGeInterval interval = CurveInterval(*line->GetCurve());
            const AcGePoint2d start = line->GetCurve()->evalPoint(interval.lowerBound());
            const AcGePoint2d end = line->GetCurve()->evalPoint(interval.upperBound());
            ElementEnds ends;
            ASSERT_EQ(RESULT_DONE, line->GetEndPoints(ends)) << c.name;
            ASSERT_TRUE(ends.IsPair()) << c.name;
            EXPECT_TRUE(SameBits(start.x, ends.front().x) && SameBits(start.y, ends.front().y))
                << c.name;
            EXPECT_TRUE(SameBits(end.x, ends.back().x) && SameBits(end.y, ends.back().y)) << c.name;
            EXPECT_EQ(line->GetCurve()->isClosed(g_FineTolerance), line->IsElementClosed())
                << c.name;
        }
    }
}

// The bulge is the tangent of a quarter of the sweep, positive for counter-clockwise: 180 degrees
// gives 1, 90 gives 0.4142 and 270 gives 2.4142. Start and end alone fit many arcs, so the middle
// point settles both direction and size.
TEST_F(ElementTest, BulgeFollowsTheSignedSweep)
{
    const double r = 2.0;
    const double d = r / std::sqrt(2.0);
    struct Case {
        AcGePoint2d start, middle, end;
        double bulge;
    } cases[] = {
        {{r, 0}, {0, r}, {-r, 0}, 1.0},                      // counter-clockwise half
        {{r, 0}, {d, d}, {0, r}, std::tan(kPi / 8)},         // counter-clockwise quarter
        {{0, r}, {d, d}, {r, 0}, -std::tan(kPi / 8)},        // clockwise quarter
        {{-r, 0}, {0, r}, {r, 0}, -1.0},                     // clockwise half over the top
        {{0, r}, {d, -d}, {-r, 0}, -std::tan(3 * kPi / 8)},  // clockwise three quarters
        {{r, 0}, {-d, d}, {0, -r}, std::tan(3 * kPi / 8)},   // counter-clockwise three quarters
    };
    for (const Case& c : cases) {
        const CMrvElement* arc =
            Keep(new CMrvElement(std::vector<AcGePoint2d>{c.start, c.middle, c.end}));
        ASSERT_EQ(ELEMENT_ARC, arc->m_Type);
        const double bulge = arc->GetArcBulge();
        EXPECT_NEAR(c.bulge, bulge, 1e-9) << c.middle.x << " " << c.middle.y;
        // Its size matches the arc's length, and the middle lies on the side the sign says: a
        // positive (counter-clockwise) bulge lies to the right of the chord's direction.
        EXPECT_NEAR(std::tan(arc->GetLength() / r / 4), std::fabs(bulge), 1e-9);
        const AcGeVector2d chord = c.end - c.start;
        EXPECT_EQ(bulge > 0, chord.crossProduct(c.middle - c.start) < 0);
    }
    EXPECT_NEAR(std::tan(kPi / 8), Arc(0, 0, 2, 0, kPi / 2)->GetArcBulge(), 1e-12);
    // A straight line has bulge 0. A full circle would need the tangent of 90 degrees, which has
    // no value, so it reports 0 as well.
    EXPECT_EQ(0.0, Line(0, 0, 1, 1)->GetArcBulge());
    EXPECT_EQ(0.0, Circle(0, 0, 1)->GetArcBulge());
}

TEST_F(ElementTest, CircleSamplingAndOutline)
{
    // The ring of a circle follows it within the gap tolerance, in equal steps no longer than
    // the polygon step, and has never fewer than 32 points.
    struct RingCase {
        const char* name;
        double radius, polygonStep, gap;
        size_t points;
    };
    // The counts follow from the stricter limit. Case one needs few points and gets the floor of
    // 32. Case two: 2 pi / 0.01 = 628.3, rounded up to 629. Case three: a gap of 0.01 at radius
    // 100 allows a step of 2 * acos(0.9999) = 0.02828 rad, and 2 pi / 0.02828 = 222.1, rounded up
    // to 223.
    const RingCase cases[] = {
        {"coarse polygon step and gap", 1.0, 10.0, 1.0, 32u},
        {"fine polygon step", 1.0, 0.01, 1.0, 629u},
        {"gap finer than the polygon step", 100.0, 1000.0, 0.01, 223u},
    };
    const double savedGap = m_MainFuzz;
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_DivPolygonLength = c.polygonStep;
        m_MainFuzz = c.gap;
        CMrvElement::CirclePointMap ring;
        SampleCirclePoints(*Circle(0, 0, c.radius), ring);
        ASSERT_EQ(c.points, ring.size());
        EXPECT_POINT_NEAR(AcGePoint2d(c.radius, 0), ring.at(0).first, 1e-12 * c.radius);
        const double chord = ring.at(0).first.distanceTo(ring.at(1).first);
        for (size_t k = 0; k < ring.size(); ++k) {
            const AcGePoint2d& a = ring.at(static_cast<int>(k)).first;
            // The modulo pairs the last point with the first, so the closing step is held to the
            // same length as the others.
            const AcGePoint2d& b = ring.at(static_cast<int>((k + 1) % ring.size())).first;
            EXPECT_NEAR(c.radius, a.asVector().length(), 1e-9 * c.radius);
            EXPECT_NEAR(chord, a.distanceTo(b), 1e-9 * c.radius);
        }
        // The circle strays furthest from a chord at the chord's middle. In the third case the
        // chord is about 2.82, which gives about 0.00992, just under the gap of 0.01.
        const double sagitta = c.radius - std::sqrt(c.radius * c.radius - chord * chord / 4);
        EXPECT_LE(sagitta, c.gap);
        EXPECT_LE(chord, c.polygonStep);
    }
    // Put back before the arc is sampled, so that the last case's gap does not shape that ring.
    m_MainFuzz = savedGap;

    m_DivPolygonLength = 1.0;
    CMrvElement::CirclePointMap ofArc;
    // The arc itself is 1 long, a single step. The 60 or more points come from the circumference
    // of about 62.8 at a step of 1.
    SampleCirclePoints(*Arc(0, 0, 10, 0, 0.1), ofArc);  // the arc's whole circle
    EXPECT_GE(ofArc.size(), 60u);

    OutlineVertexList outline;
    // Two vertices at the ends of the horizontal diameter, each with bulge 1, describe the circle
    // as two counter-clockwise halves.
    Circle(3, 4, 2)->GetClosedOutline(outline);
    ASSERT_EQ(2u, outline.size());
    EXPECT_EQ(1.0, outline.front().x);
    EXPECT_EQ(5.0, outline.back().x);
    EXPECT_EQ(1.0, outline.front().bulge);
    EXPECT_EQ(1.0, outline.back().bulge);
}

TEST_F(ElementTest, CircleSplitsIntoUpperThenLowerHalf)
{
    ElementList halves;
    // Declared after its list, the guard is destroyed first, while the list still exists.
    ElementListGuard guard(halves);
    // The arc covers only 0.2 rad, but its whole circle is split: the halves meet at (3, 1) and
    // (-1, 1), neither of which lies on the arc.
    Arc(1, 1, 2, 0.2, 0.4)->SplitCircleIntoArcs(halves);
    ASSERT_EQ(2u, halves.size());
    const CMrvElement* upper = halves.front();
    const CMrvElement* lower = halves.back();
    EXPECT_EQ(ELEMENT_ARC, upper->m_Type);
    EXPECT_POINT_NEAR(AcGePoint2d(3, 1), Ends(*upper).front(), 1e-12);
    EXPECT_POINT_NEAR(AcGePoint2d(-1, 1), Ends(*upper).back(), 1e-12);
    EXPECT_POINT_NEAR(AcGePoint2d(1, 3), upper->GetMidPoint(), 1e-12);
    EXPECT_POINT_NEAR(AcGePoint2d(1, -1), lower->GetMidPoint(), 1e-12);
    EXPECT_NEAR(1.0, upper->GetArcBulge(), 1e-12);

    ElementList none;
    // A line has no circle to split, so the call adds nothing and the list needs no guard.
    Line(0, 0, 1, 1)->SplitCircleIntoArcs(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ElementTest, IntersectionParameters)
{
    const CMrvElement* a = Line(0, 0, 10, 0);
    const CMrvElement* b = Line(5, -5, 5, 5);
    std::list<double> own, other;
    ASSERT_TRUE(a->GetIntersectionParams(*b, own, other));
    ASSERT_EQ(1u, own.size());
    ASSERT_EQ(1u, other.size());
    EXPECT_POINT_NEAR(AcGePoint2d(5, 0), a->GetPointAtParam(own.front()), 1e-9);
    EXPECT_POINT_NEAR(AcGePoint2d(5, 0), b->GetPointAtParam(other.front()), 1e-9);

    // Both lists are emptied so that the checks below see the results of the next call alone.
    own.clear();
    other.clear();
    const CMrvElement* point = Keep(new CMrvElement(AcGePoint2d(3, 1)));
    // The point lies 1 above the line, yet the call succeeds: own receives the parameter of the
    // nearest point on the line, (3, 0), and other stays empty.
    ASSERT_TRUE(a->GetIntersectionParams(*point, own, other));
    EXPECT_TRUE(other.empty());
    EXPECT_POINT_NEAR(AcGePoint2d(3, 0), a->GetPointAtParam(own.front()), 1e-9);

    own.clear();
    EXPECT_FALSE(a->GetIntersectionParams(*Line(0, 1, 10, 1), own, other));
    EXPECT_TRUE(own.empty());
}

// Two wall pieces drawn over one another, turned by about 1e-4 rad against each other, cross
// in their middle. Far from the origin the crossing computed on each lies a unit in the last
// place apart, more than the geometry library's default point tolerance: it must still count.
TEST_F(ElementTest, NearlyParallelPiecesCrossAtEveryDistanceFromTheOrigin)
{
    // At 1e8 neighbouring doubles lie 1.5e-8 apart. The slopes differ by about 1.2e-4, so a y
    // error of half that spacing moves the crossing by about 6e-5 in x, close to the 1e-4 allowed
    // below.
    for (double offset : {0.0, 1e3, 1e6, 1e8}) {
        SCOPED_TRACE(offset);
        const CMrvElement* a = Line(offset + 100.0084805884, offset + 0.0013602724,
                                    offset + 199.9708203987, offset - 0.0013602724);
        // Runs from right to left, against the first line, so the two parameters grow in opposite
        // directions.
        const CMrvElement* b = Line(offset + 199.9708201982, offset + 0.0046781683,
                                    offset + 100.0084807889, offset - 0.0046781683);
        std::list<double> own, other;
        ASSERT_TRUE(a->GetIntersectionParams(*b, own, other));
        ASSERT_EQ(1u, own.size());
        EXPECT_TRUE(a->IsInnerParam(own.front()));
        EXPECT_TRUE(b->IsInnerParam(other.front()));
        const AcGePoint2d crossing = a->GetPointAtParam(own.front());
        EXPECT_NEAR(offset + 149.98965, crossing.x, 1e-4);
        EXPECT_NEAR(offset, crossing.y, 1e-4);
    }
}

TEST_F(ElementTest, ListMovesKeepPositions)
{
    ElementList source;
    ElementListGuard sourceGuard(source);
    source.push_back(new CMrvElement(std::vector<AcGePoint2d>{{0, 0}, {1, 0}}));
    source.push_back(new CMrvElement(new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), ELEMENT_CIRCLE));
    source.push_back(new CMrvElement(AcGePoint2d(2, 2)));
    source.push_back(new CMrvElement(new AcGeCircArc2d(AcGePoint2d(5, 0), 1.0), ELEMENT_CIRCLE));
    // Taken before the move: the iterator must still name the same circle once that circle sits in
    // the other list, which holds when nodes are relinked and not copied.
    const ElementList::iterator secondCircle = std::prev(source.end());

    ElementList closed;
    ElementListGuard closedGuard(closed);
    SpliceClosedElements(source, closed);
    ASSERT_EQ(2u, closed.size());
    // The line and the point stay behind, so a point does not count as a closed element here.
    EXPECT_EQ(2u, source.size());
    EXPECT_EQ(secondCircle, std::prev(closed.end()));

    ElementList points;
    ElementListGuard pointsGuard(points);
    short type = ELEMENT_POINT;
    EXPECT_EQ(RESULT_DONE, MoveElementsOfType(source, type, points));
    EXPECT_EQ(1u, points.size());
    EXPECT_EQ(1u, source.size());
    // RESULT_EMPTY tells an empty source apart from a finished move.
    ElementList empty;
    EXPECT_EQ(RESULT_EMPTY, MoveElementsOfType(empty, type, points));
}

TEST_F(ElementTest, CancelledMoveFreesWhatItMovedAndRaisesTheCancel)
{
    ElementList source;
    ElementListGuard sourceGuard(source);
    for (int i = 0; i < 3; ++i)
        source.push_back(new CMrvElement(AcGePoint2d(i, 0)));
    source.push_back(new CMrvElement(std::vector<AcGePoint2d>{{0, 0}, {1, 0}}));
    ElementList destination;
    ElementListGuard destinationGuard(destination);
    destination.push_back(new CMrvElement(AcGePoint2d(9, 9)));
    short type = ELEMENT_POINT;
    // Set once the lists are filled and cleared right after the call, so that the checks and the
    // clean-up run without a pending cancel.
    g_CancelFlag = true;
    bool cancelled = false;
    try {
        MoveElementsOfType(source, type, destination);
    } catch (const mrv_exception& e) {
        cancelled = IsCancel(e);
    }
    g_CancelFlag = false;
    EXPECT_TRUE(cancelled);
    // The point at (9, 9), there before the call, survives; the points the call had moved in are
    // gone.
    EXPECT_EQ(1u, destination.size());
    // How many points left the source before the cancel was noticed is left open. The line is not
    // of the type asked for, so at least one element must remain.
    EXPECT_GE(source.size(), 1u);
}
