/*
 * Turns database entities into engine elements and checks that type, parameter range, length and
 * source link come out right. An entity first goes into the list of collected curves, the
 * conversion works from its position there, and the fixture keeps the resulting element. Linked
 * elements point back to their entity, so the entities must outlive them. Further tests cut curves
 * at given parameters or at their own crossings, and derive the tolerances from the collected
 * lengths.
 */
#include "engine/curveconversion.h"

#include <cmath>
#include <limits>
#include <list>
#include <memory>

#include "database/dbarc.h"
#include "database/dbcurve.h"
#include "database/dbellipse.h"
#include "database/dbline.h"
#include "database/dbpoint.h"
#include "database/dbpolyline.h"
#include "database/dbspline.h"
#include "engine/elementsplit.h"
#include "engine/selfintersection.h"
#include "engine/tests/enginetestsupport.h"
#include "engine/tolerancederivation.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The run's list of collected curves: owns its objects for the test.
class ConversionTest : public EngineTest {
protected:
    void TearDown() override
    {
        // The base class cleans up first, while the entities that linked elements point to still
        // exist.
        EngineTest::TearDown();
        // The list may hold null entries, for which delete does nothing.
        for (AcRxObject* object : m_Curves)
            delete object;
    }

    CollectedCurveList::iterator Add(AcRxObject* object)
    {
        // Gives back the position of the new entry, because the conversion takes an iterator into
        // the list and not an entity pointer.
        m_Curves.push_back(object);
        return std::prev(m_Curves.end());
    }

    CMrvElement* Convert(AcRxObject* object)
    {
        // Ownership passes from the returned smart pointer to the fixture. The entity itself stays
        // owned by m_Curves.
        return Keep(ConvertEntityToElement(Add(object)).release());
    }

    // Builds a cubic with clamped, evenly spaced knots, so the curve starts and ends at its outer
    // control points. Five points give 0, 0, 0, 0, 1, 2, 2, 2, 2, the 5 + 3 + 1 knots needed. At
    // least four points are required. The closed flag adds no point: callers repeat the first one
    // at the end. The caller also owns the result unless it hands it to Add or Convert.
    static AcDbSpline* Spline(std::initializer_list<AcGePoint3d> controlPoints, bool closed = false)
    {
        AcGePoint3dArray points;
        for (const AcGePoint3d& p : controlPoints)
            points.append(p);
        const int degree = 3;
        AcGeDoubleArray knots;
        const int n = points.length();
        for (int i = 0; i <= degree; ++i)
            knots.append(0.0);
        for (int i = 1; i < n - degree; ++i)
            knots.append(double(i));
        for (int i = 0; i <= degree; ++i)
            knots.append(double(n - degree));
        AcGeDoubleArray weights;
        AcDbSpline* spline = new AcDbSpline(degree, false, closed, false, points, knots, weights);
        return spline;
    }

    // A curve of a class the conversion has no exact element for.
    static AcDbPolyline* TwoVertexPolyline()
    {
        AcDbPolyline* polyline = new AcDbPolyline();
        polyline->addVertexAt(0, AcGePoint2d(0, 0));
        polyline->addVertexAt(1, AcGePoint2d(10, 0));
        return polyline;
    }

    static AcGeInterval IntervalOf(const CMrvElement& element)
    {
        return CurveInterval(*element.GetCurve());
    }

    CollectedCurveList m_Curves;
};

}  // namespace

TEST_F(ConversionTest, EachCurveClassKeepsItsExactGeometry)
{
    const CMrvElement* line = Convert(new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(11, 2, 0)));
    EXPECT_EQ(ELEMENT_LINE, line->m_Type);
    // A line element keeps no link to its entity, while the arc, ellipse and point below do.
    EXPECT_FALSE(line->HasSourceLink());
    EXPECT_DOUBLE_EQ(10.0, line->GetLength());

    AcDbArc* dbArc = new AcDbArc(AcGePoint3d(0, 0, 0), 10.0, kPi / 6, 2 * kPi / 3);
    const CMrvElement* arc = Convert(dbArc);
    EXPECT_EQ(ELEMENT_ARC, arc->m_Type);
    EXPECT_TRUE(arc->HasSourceLink());
    EXPECT_EQ(dbArc, arc->GetSourceEntity());
    double s = 0.0, e = 0.0;
    dbArc->getStartParam(s);
    dbArc->getEndParam(e);
    // Both curves must run over the same parameter range, so that a parameter found on one can be
    // used on the other.
    EXPECT_DOUBLE_EQ(s, IntervalOf(*arc).lowerBound());
    EXPECT_DOUBLE_EQ(e, IntervalOf(*arc).upperBound());
    // The sweep from pi / 6 to 2 pi / 3 is a quarter turn.
    EXPECT_NEAR(10.0 * kPi / 2, arc->GetLength(), 1e-9);

    const CMrvElement* circle =
        Convert(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2.0));
    EXPECT_EQ(ELEMENT_CIRCLE, circle->m_Type);
    EXPECT_TRUE(circle->IsElementClosed());
    EXPECT_NEAR(4 * kPi, circle->GetLength(), 1e-9);

    AcDbEllipse* dbEllipse = new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                             AcGeVector3d(20, 0, 0), 0.5, 0.0, kPi);
    const CMrvElement* ellipse = Convert(dbEllipse);
    EXPECT_EQ(ELEMENT_ELLIPSE, ellipse->m_Type);
    dbEllipse->getStartParam(s);
    dbEllipse->getEndParam(e);
    EXPECT_DOUBLE_EQ(s, IntervalOf(*ellipse).lowerBound());
    EXPECT_DOUBLE_EQ(e, IntervalOf(*ellipse).upperBound());
    EXPECT_FALSE(ellipse->m_Samples.empty());

    const CMrvElement* point = Convert(new AcDbPoint(AcGePoint3d(3, 4, 7)));
    EXPECT_EQ(ELEMENT_POINT, point->m_Type);
    // The z value of 7 is dropped, as elements are flat.
    EXPECT_POINT_NEAR(AcGePoint2d(3, 4), *point->GetPoint(), 0.0);
    EXPECT_TRUE(point->HasSourceLink());
}

TEST_F(ConversionTest, CurvesNotLongerThanSubFuzzBecomePointsAtTheirStart)
{
    // Each case stays under the sub tolerance in length, not just in size: the line is 0.4 of it,
    // the quarter arc 0.4 * pi / 2 = 0.63, and the circle 0.4 * 2 pi / 7 = 0.36.
    const double tiny = 0.4 * m_SubFuzz;
    struct Case {
        AcRxObject* object;
        AcGePoint2d start;
    } cases[] = {
        {new AcDbLine(AcGePoint3d(1, 1, 0), AcGePoint3d(1 + tiny, 1, 0)), AcGePoint2d(1, 1)},
        {new AcDbArc(AcGePoint3d(0, 0, 0), tiny, 0.0, kPi / 2), AcGePoint2d(tiny, 0)},
        {new AcDbCircle(AcGePoint3d(2, 0, 0), AcGeVector3d::kZAxis, tiny / 7),
         AcGePoint2d(2 + tiny / 7, 0)},
    };
    for (const Case& c : cases) {
        const CMrvElement* element = Convert(c.object);
        EXPECT_EQ(ELEMENT_POINT, element->m_Type);
        // The point keeps its link even when it came from a line, which as a line element would
        // have none.
        EXPECT_TRUE(element->HasSourceLink());
        EXPECT_POINT_NEAR(c.start, *element->GetPoint(), 1e-12);
    }
}

TEST_F(ConversionTest, StraightSplinesBecomeLinesAndCurvedOnesNurbs)
{
    const CMrvElement* straight =
        Convert(Spline({{0, 0, 0}, {10, 0.01, 0}, {20, -0.01, 0}, {30, 0, 0}, {40, 0, 0}}));
    EXPECT_EQ(ELEMENT_LINE, straight->m_Type);
    EXPECT_FALSE(straight->HasSourceLink());

    // Short enough that no sample is tested: straight whatever its shape.
    const CMrvElement* shortOne = Convert(Spline({{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 0, 0}}));
    EXPECT_EQ(ELEMENT_LINE, shortOne->m_Type);

    AcDbSpline* dbCurved = Spline({{0, 0, 0}, {10, 30, 0}, {30, 30, 0}, {40, 0, 0}, {60, 0, 0}});
    const CMrvElement* curved = Convert(dbCurved);
    EXPECT_EQ(ELEMENT_SPLINE, curved->m_Type);
    EXPECT_TRUE(curved->HasSourceLink());
    EXPECT_GE(curved->m_Samples.size(), 10u);
    double s = 0.0, e = 0.0;
    dbCurved->getStartParam(s);
    dbCurved->getEndParam(e);
    // As with the arc, the parameter range of the database spline is kept.
    EXPECT_DOUBLE_EQ(s, IntervalOf(*curved).lowerBound());
    EXPECT_DOUBLE_EQ(e, IntervalOf(*curved).upperBound());
    double dbLength = 0.0;
    dbCurved->getDistAtParam(e, dbLength);
    EXPECT_NEAR(dbLength, curved->GetLength(), 1e-6 * dbLength);

    AcDbSpline* closed = Spline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, true);
    EXPECT_FALSE(IsSplineStraight(closed));
    // This spline was not given to Add, so the test frees it itself.
    delete closed;
}

// Every element the conversion returns has an id; the ones with nothing usable are invalid and
// carry no geometry, whatever the reason.
TEST_F(ConversionTest, UnusableObjectsGiveInvalidElementsWithIds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three kinds of unusable input: coordinates that are not numbers, a sound curve of a class
    // without an exact element, and a null entry in the list. Convert adds them to m_Curves, so
    // the fixture deletes them.
    AcRxObject* unusable[] = {
        new AcDbPoint(AcGePoint3d(nan, 0, 0)),
        new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(nan, 1, 0)),
        new AcDbArc(AcGePoint3d(nan, 0, 0), 5.0, 0.0, 1.0),
        TwoVertexPolyline(),
        nullptr,
    };
    for (AcRxObject* object : unusable) {
        const CMrvElement* element = Convert(object);
        EXPECT_TRUE(element->m_Invalid);
        EXPECT_GT(element->GetId(), 0);
        EXPECT_EQ(ELEMENT_NONE, element->m_Type);
        EXPECT_EQ(nullptr, element->GetCurve());
        EXPECT_EQ(nullptr, element->GetPoint());
        EXPECT_TRUE(element->GetExtents().IsEmpty());
    }
}

TEST_F(ConversionTest, LinkedElementsAskTheirDatabaseCurve)
{
    AcDbArc* dbArc = new AcDbArc(AcGePoint3d(0, 0, 0), 10.0, 0.0, kPi);
    CMrvElement* arc = Convert(dbArc);
    std::deque<AcGePoint2d> ends;
    EXPECT_EQ(RESULT_DONE, arc->GetEndPoints(ends));
    // The ends come in curve order, with the start at the front.
    EXPECT_POINT_NEAR(AcGePoint2d(10, 0), ends.front(), 1e-9);
    EXPECT_POINT_NEAR(AcGePoint2d(0, 10), arc->GetMidPoint(), 1e-9);
    EXPECT_FALSE(arc->IsElementClosed());
    // Once the link is dropped the element's own curve answers the same.
    arc->DropSourceLink();
    EXPECT_EQ(nullptr, arc->GetSourceEntity());
    EXPECT_POINT_NEAR(AcGePoint2d(0, 10), arc->GetMidPoint(), 1e-9);
}

TEST_F(ConversionTest, DatabaseCurveSkipsItsExactStartParameter)
{
    AcDbArc arc(AcGePoint3d(0, 0, 0), 10.0, 0.0, kPi);
    double start = 0.0;
    arc.getStartParam(start);
    // The first value equals the start of the arc exactly and is passed over, which leaves one cut
    // at pi / 2 and so two pieces.
    std::list<double> params{start, kPi / 2};
    CollectedCurveList pieces;
    ASSERT_EQ(RESULT_DONE, SplitDatabaseCurve(&arc, params, pieces));
    EXPECT_EQ(2u, pieces.size());
    // The pieces are new objects that the caller has to delete.
    for (AcRxObject* piece : pieces)
        delete piece;
    std::list<double> onlyEnds{start};
    // With the start passed over no cut is left, and this is reported as empty instead of
    // returning a copy of the whole arc.
    EXPECT_EQ(RESULT_EMPTY, SplitDatabaseCurve(&arc, onlyEnds, pieces));
    std::list<double> any{1.0};
    EXPECT_EQ(RESULT_EMPTY, SplitDatabaseCurve(nullptr, any, pieces));
}

TEST_F(ConversionTest, LinkedArcSplitsThroughItsDatabaseCurve)
{
    CMrvElement* arc = Convert(new AcDbArc(AcGePoint3d(0, 0, 0), 10.0, 0.0, kPi));
    std::list<double> params{kPi / 2};
    ElementList pieces;
    ElementListGuard guard(pieces);
    ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*arc, params, pieces));
    ASSERT_EQ(2u, pieces.size());
    for (const CMrvElement* piece : pieces) {
        EXPECT_EQ(ELEMENT_ARC, piece->m_Type);
        // A piece must not link to the entity, which still describes the whole arc.
        EXPECT_FALSE(piece->HasSourceLink());
        // The half circle is 10 pi long, so the cut at its middle gives two pieces of 5 pi.
        EXPECT_NEAR(5 * kPi, piece->GetLength(), 1e-9);
    }
    // The pieces come in curve order, so the first one ends at the cut.
    EXPECT_POINT_NEAR(AcGePoint2d(0, 10), Ends(*pieces.front()).back(), 1e-9);
}

TEST_F(ConversionTest, SelfCrossingSplineIsCutAtItsCrossing)
{
    // A loop: the curve comes back across its own first stretch.
    AcDbSpline* loop = Spline({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, -20, 0}});
    CollectedCurveList pieces;
    SplitSelfIntersectingSpline(loop, pieces);
    // The curve passes its crossing point at two parameters. Cutting at both leaves the stretch
    // before the loop, the loop itself and the stretch after it.
    EXPECT_EQ(3u, pieces.size());
    double total = 0.0;
    for (AcRxObject* piece : pieces) {
        const AcDbCurve* curve = AcDbCurve::cast(piece);
        ASSERT_NE(nullptr, curve);
        double end = 0.0, length = 0.0;
        curve->getEndParam(end);
        curve->getDistAtParam(end, length);
        total += length;
        delete piece;
    }
    double end = 0.0, length = 0.0;
    loop->getEndParam(end);
    loop->getDistAtParam(end, length);
    // The lengths must add up to the original, so no stretch is lost or doubled at the cuts.
    EXPECT_NEAR(length, total, 1e-6 * length);
    // Splitting leaves its input alone, so the original still has to be freed.
    delete loop;

    // The same loop drawn upright in the XZ plane: seen from above it is a line, but it still
    // crosses itself in its own plane.
    AcDbSpline* upright = Spline({{0, 5, 0}, {40, 5, 0}, {40, 5, 20}, {20, 5, 20}, {20, 5, -20}});
    CollectedCurveList uprightPieces;
    SplitSelfIntersectingSpline(upright, uprightPieces);
    EXPECT_EQ(3u, uprightPieces.size());
    for (AcRxObject* piece : uprightPieces)
        delete piece;
    delete upright;

    AcDbSpline* plain = Spline({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}});
    CollectedCurveList none;
    SplitSelfIntersectingSpline(plain, none);
    // An empty result means that there was nothing to cut, and the original curve remains the one
    // to use.
    EXPECT_TRUE(none.empty());
    delete plain;
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    // A curve that is not a spline is passed over in the same way.
    SplitSelfIntersectingSpline(&line, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ConversionTest, DerivationMeasuresTheCollectedCurves)
{
    // The null entry and the point add no length, so the line alone sets the maximum.
    Add(nullptr);
    Add(new AcDbPoint(AcGePoint3d(1, 1, 0)));
    Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1800, 0, 0)));
    CSettingsData settings;
    settings.m_ToleranceMode = TOLERANCE_AUTOMATIC;
    // Besides returning the record, this call sets the shared tolerances that are read below.
    const CurveLengthStatistics record = DeriveTolerances(m_Curves, &settings);
    EXPECT_EQ(RESULT_DONE, record.m_Status);
    EXPECT_EQ(1800.0, record.m_MaxLength);
    EXPECT_EQ(1.0, m_MainFuzz);
    EXPECT_EQ(7.0, m_DivCurveLength);
    EXPECT_EQ(1800.0, GetCurveLength(m_Curves.back()));
    EXPECT_EQ(0.0, GetCurveLength(nullptr));

    CollectedCurveList onlyPoints;
    // The front entry is the null one added first, so this list has an entry but no length to
    // measure. The main tolerance then becomes 0.01 and does not keep the 1.0 from the call
    // before.
    onlyPoints.push_back(m_Curves.front());
    const CurveLengthStatistics empty = DeriveTolerances(onlyPoints, &settings);
    EXPECT_EQ(RESULT_EMPTY, empty.m_Status);
    EXPECT_EQ(0.01, m_MainFuzz);
}

TEST_F(ConversionTest, NurbsKeepsWeightsAndClosedness)
{
    AcGePoint3dArray points;
    for (const AcGePoint3d& p :
         {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)})
        points.append(p);
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
        knots.append(k);
    AcGeDoubleArray weights;
    // The middle weight is the cosine of half the quarter turn, which makes the quadratic an exact
    // arc.
    for (double w : {1.0, std::sqrt(0.5), 1.0})
        weights.append(w);
    // A rational quadratic quarter circle of radius 10 about (0, 10).
    AcDbSpline rational(2, true, false, false, points, knots, weights);
    std::unique_ptr<AcGeNurbCurve2d> curve = SplineToNurbs2d(&rational);
    ASSERT_NE(nullptr, curve);
    const AcGePoint2d middle = curve->evalPoint(0.5);
    // If the weights were lost, the middle would be (7.5, 2.5), about 10.61 from the centre, and
    // this would fail.
    EXPECT_NEAR(10.0, middle.distanceTo(AcGePoint2d(0, 10)), 1e-9);

    AcDbSpline* closed = Spline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, true);
    std::unique_ptr<AcGeNurbCurve2d> closedCurve = SplineToNurbs2d(closed);
    ASSERT_NE(nullptr, closedCurve);
    EXPECT_TRUE(closedCurve->isClosed());
    delete closed;
}

TEST_F(ConversionTest, SplineMiddleIsByLength)
{
    // Control points crowded at the start: the middle parameter is far from the middle length.
    CMrvElement* spline =
        Convert(Spline({{0, 0, 0}, {1, 20, 0}, {2, 0, 0}, {3, 20, 0}, {60, 40, 0}, {120, 0, 0}}));
    ASSERT_EQ(ELEMENT_SPLINE, spline->m_Type);
    // The first answer is taken while the element is linked, the second after the link is dropped.
    // Both ways must find the same point.
    const AcGePoint2d linked = spline->GetMidPoint();
    spline->DropSourceLink();
    const AcGePoint2d own = spline->GetMidPoint();
    EXPECT_POINT_NEAR(linked, own, 1e-6);
    const AcGeInterval interval = IntervalOf(*spline);
    double param = 0.0;
    ASSERT_TRUE(spline->GetParamAtPoint(own, param));
    // Measures from the start to the parameter of the middle point. Half the parameter range would
    // give a different length here.
    EXPECT_NEAR(spline->GetLength() / 2, spline->GetCurve()->length(interval.lowerBound(), param),
                1e-6);
}

// The same drawing far from the origin gives the same elements, moved.
TEST_F(ConversionTest, ConversionIsTheSameFarFromTheOrigin)
{
    const double far = 1e6;
    const CMrvElement* elements[2][2];
    const double offsets[2] = {0.0, far};
    for (int i = 0; i < 2; ++i) {
        const double o = offsets[i];
        elements[i][0] = Convert(new AcDbArc(AcGePoint3d(o, o, 0), 10.0, 0.25, 2.0));
        elements[i][1] = Convert(new AcDbEllipse(AcGePoint3d(o, o, 0), AcGeVector3d::kZAxis,
                                                 AcGeVector3d(20, 5, 0), 0.5, 0.0, 2 * kPi));
    }
    // The sweep is 2.0 - 0.25 = 1.75 at radius 10.
    EXPECT_NEAR(10.0 * 1.75, elements[1][0]->GetLength(), 1e-9);
    for (int k = 0; k < 2; ++k) {
        const CMrvElement* near = elements[0][k];
        const CMrvElement* moved = elements[1][k];
        EXPECT_NEAR(near->GetLength(), moved->GetLength(), 1e-6);
        // An equal count shows that the sampling depends on the shape and not on where it lies.
        EXPECT_EQ(near->m_Samples.size(), moved->m_Samples.size());
        // Near 1e6 doubles are about 1e-10 apart, so a tolerance of 1e-6 leaves room for rounding
        // but not for a real shift.
        EXPECT_NEAR(near->GetExtents().m_Min.x, moved->GetExtents().m_Min.x - far, 1e-6);
        EXPECT_NEAR(near->GetExtents().m_Max.y, moved->GetExtents().m_Max.y - far, 1e-6);
    }
}

TEST_F(ConversionTest, ClosedSplineNeedsTwoInnerCuts)
{
    CMrvElement* spline = Convert(
        Spline({{0, 0, 0}, {40, -10, 0}, {50, 30, 0}, {10, 40, 0}, {-10, 20, 0}, {0, 0, 0}}, true));
    ASSERT_EQ(ELEMENT_SPLINE, spline->m_Type);
    ASSERT_TRUE(spline->IsElementClosed());
    const AcGeInterval interval = IntervalOf(*spline);
    const double lo = interval.lowerBound();
    const double span = interval.length();
    ElementList pieces;
    ElementListGuard guard(pieces);
    std::list<double> one{lo + 0.5 * span};
    // One inner cut on a closed spline is refused, and pieces stays empty, as the count of three
    // after the next call confirms.
    EXPECT_EQ(RESULT_EMPTY, SplitElementsAtIntersections(*spline, one, pieces));
    std::list<double> two{lo + 0.3 * span, lo + 0.6 * span};
    ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*spline, two, pieces));
    // The common start and end of the curve stays a cut as well: the pieces cover 0 to 0.3, 0.3 to
    // 0.6 and 0.6 to 1 of the range, and the last is not joined to the first.
    ASSERT_EQ(3u, pieces.size());
    double total = 0.0;
    for (const CMrvElement* piece : pieces) {
        EXPECT_FALSE(piece->HasSourceLink());
        total += piece->GetLength();
    }
    EXPECT_NEAR(spline->GetLength(), total, 1e-6 * total);
}
