/*
 * Cuts lines, arcs, circles, ellipses and a raw curve at lists of parameters, then checks the
 * number of pieces, their ends, their summed length and the result code. Parameters are first
 * thinned so that near neighbours give one cut; the later tests see this only through the pieces
 * that come out. Splitting an element with something to cut returns RESULT_DONE and appends new
 * elements to an output list, and RESULT_EMPTY means that nothing was appended. The tests own the
 * pieces and free them between splits, so the counts cover one split at a time. A split may empty
 * the parameter list it is given, so expected values are worked out before the call.
 */
#include "engine/elementsplit.h"

#include <cmath>
#include <deque>
#include <list>
#include <utility>
#include <vector>

#include "engine/tests/enginetestsupport.h"
#include "shell/mrvexception.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class ElementSplitTest : public EngineTest {
protected:
    // Pieces written to m_Output are not handed to Keep, so they are freed here. TearDown also
    // runs when an ASSERT has left the test body early, so a failed test does not leak them.
    void TearDown() override
    {
        FreeElementList(m_Output);
        EngineTest::TearDown();
    }

    // Parameter of a share of the element's interval.
    static double At(const CMrvElement& element, double share)
    {
        const AcGeInterval interval = CurveInterval(*element.GetCurve());
        return interval.lowerBound() + share * interval.length();
    }

    ElementList m_Output;
};

// A line whose cut at one parameter cannot give a second piece, as a curve of the library may
// answer for a parameter it cannot cut at.
class UncuttableAtLine : public AcGeLineSeg2d {
public:
    UncuttableAtLine(const AcGePoint2d& a, const AcGePoint2d& b, double badParam)
        : AcGeLineSeg2d(a, b), m_Bad(badParam)
    {}
    // Returns the derived type, so a copy carries m_Bad along and refuses the same cut as its
    // source.
    UncuttableAtLine* copy() const override { return new UncuttableAtLine(*this); }
    void getSplitCurves(double param, AcGeCurve2d*& piece1, AcGeCurve2d*& piece2) const override
    {
        // The base makes both pieces first, then the second is deleted and nulled; piece1 still
        // goes to the caller, who must delete it. The exact comparison with m_Bad works because
        // the test gives the same literal, 0.5, to the constructor and to the parameter list.
        AcGeLineSeg2d::getSplitCurves(param, piece1, piece2);
        if (param == m_Bad) {
            delete piece2;
            piece2 = nullptr;
        }
    }

private:
    double m_Bad;
};

}  // namespace

// Thinning sorts the list in place, keeps its first and last values and drops inner ones nearer
// than the tolerance to a kept one. With 0.1, the 0.05 in {0, 0.05, 0.5, 1} goes because it lies
// only 0.05 from 0. Nearness is strict: with tolerance 0 the three equal values of the last case
// all stay, their distance 0 not being less than 0.
TEST(ThinParameterList, KeepsTheEndsAndSpacesTheRest)
{
    struct Case {
        std::list<double> in;
        double tolerance;
        std::list<double> out;
    } cases[] = {
        {{0.5, 0.0, 1.0}, 0.1, {0.0, 0.5, 1.0}},
        {{0.0, 0.05, 0.5, 1.0}, 0.1, {0.0, 0.5, 1.0}},
        {{0.0, 0.5, 0.95, 1.0},
         0.1,
         {0.0, 0.5, 1.0}},                // the last stays, its too-near predecessor goes
        {{0.0, 0.05}, 0.1, {0.0, 0.05}},  // first and last both stay
        {{0.3, 0.3, 0.3}, 0.0, {0.3, 0.3, 0.3}},
    };
    for (Case& c : cases) {
        EXPECT_EQ(RESULT_DONE, ThinParameterList(c.in, c.tolerance));
        EXPECT_EQ(c.out, c.in);
    }
    std::list<double> empty;
    EXPECT_EQ(RESULT_EMPTY, ThinParameterList(empty, 0.1));
}

// A line is cut, from a list of parameters in any order or from a set, into the pieces between
// the parameters thinned as a list is thinned, to the last bit: parameters near the ends, crowded
// within the tolerance, repeated, out of order, beyond the interval.
TEST_F(ElementSplitTest, LineCutFromAListOrASetIsCutAtTheThinnedList)
{
    // Parameters outside the line are neither clamped nor dropped. In "before the start" the
    // sorted list begins two tolerances below the lower bound, and the bound itself, being further
    // off than one tolerance, stays as a cut: four ends, three pieces. In "next to the start" the
    // shift of 0.3 tolerances is thinned away, which leaves one piece as long as the line.
    const CMrvElement* line = Line(1, 2, 11, 7);
    const double tol = line->m_ParamTolerance;
    struct Case {
        const char* name;
        // Each parameter as a share of the interval and a shift in parameter tolerances.
        std::vector<std::pair<double, double>> params;
    } cases[] = {
        {"one inner", {{0.4, 0.0}}},
        {"several inner", {{0.1, 0.0}, {0.35, 0.0}, {0.6, 0.0}, {0.9, 0.0}}},
        {"out of order", {{0.6, 0.0}, {0.1, 0.0}, {0.9, 0.0}, {0.35, 0.0}}},
        {"repeated", {{0.3, 0.0}, {0.7, 0.0}, {0.3, 0.0}}},
        {"crowded within the tolerance", {{0.5, 0.0}, {0.5, 0.4}, {0.5, 0.8}}},
        {"crowded, out of order", {{0.5, 0.8}, {0.5, 0.0}, {0.5, 0.4}}},
        {"next to the start", {{0.0, 0.3}}},
        {"next to the end", {{1.0, -0.3}}},
        {"the ends only", {{0.0, 0.0}, {1.0, 0.0}}},
        {"before the start", {{0.0, -2.0}, {0.5, 0.0}}},
        {"beyond the end", {{0.5, 0.0}, {1.0, 2.0}}},
    };
    // The pieces' ends from the parameters bracketed by the line's ends and thinned as a list.
    const auto expectedEnds = [line](std::list<double> params) {
        const AcGeInterval interval = CurveInterval(*line->GetCurve());
        params.push_front(interval.lowerBound());
        params.push_back(interval.upperBound());
        ThinParameterList(params, line->m_ParamTolerance);
        std::vector<AcGePoint2d> ends;
        for (double t : params)
            ends.push_back(line->GetPointAtParam(t));
        return ends;
    };
    // An ASSERT here leaves only the lambda, not the test, which then goes on to free the pieces.
    // Ends are compared exactly, so neighbouring pieces must meet in the very same point.
    const auto expectPieces = [](const std::vector<AcGePoint2d>& ends, const ElementList& pieces) {
        ASSERT_EQ(ends.size(), pieces.size() + 1);
        size_t i = 0;
        for (const CMrvElement* piece : pieces) {
            const std::deque<AcGePoint2d> got = Ends(*piece);
            EXPECT_EQ(ends[i].x, got.front().x) << i;
            EXPECT_EQ(ends[i].y, got.front().y) << i;
            EXPECT_EQ(ends[i + 1].x, got.back().x) << i;
            EXPECT_EQ(ends[i + 1].y, got.back().y) << i;
            ++i;
        }
    };
    // Shared by all the cases, so a later call gets the buffer as the one before left it and must
    // still give the right pieces.
    std::vector<double> buffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::list<double> listed;
        for (const auto& param : c.params)
            listed.push_back(At(*line, param.first) + param.second * tol);
        const boost::container::flat_set<double> set(listed.begin(), listed.end());
        // Both expectations must be computed before the split below, which empties the list. The
        // set is already sorted and without repeats: "repeated" has three listed parameters but
        // two in the set, and both give the same pieces.
        const std::vector<AcGePoint2d> fromList = expectedEnds(listed);
        const std::vector<AcGePoint2d> fromSet =
            expectedEnds(std::list<double>(set.begin(), set.end()));

        ElementList general, own;
        EXPECT_EQ(RESULT_DONE, SplitElementsAtIntersections(*line, listed, general));
        EXPECT_TRUE(listed.empty());
        EXPECT_EQ(RESULT_DONE, SplitLineAtParams(*line, set, buffer, own));
        expectPieces(fromList, general);
        expectPieces(fromSet, own);
        FreeElementList(general);
        FreeElementList(own);
    }
}

TEST_F(ElementSplitTest, LineCutsAtInnerParametersOnly)
{
    const CMrvElement* line = Line(0, 0, 10, 0);
    const double tol = line->m_ParamTolerance;
    struct Case {
        std::list<double> params;
        std::vector<double> cutsX;  // x of the ends of the pieces
    } cases[] = {
        {{At(*line, 0.7), At(*line, 0.3)}, {0, 3, 7, 10}},
        {{At(*line, 0.0) + 0.5 * tol, At(*line, 0.5)}, {0, 5, 10}},
        {{At(*line, 1.0) - 0.5 * tol}, {0, 10}},  // one new line equal to the old one
    };
    for (Case& c : cases) {
        // Frees the pieces of the case before; those of the last case are left to TearDown.
        FreeElementList(m_Output);
        ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*line, c.params, m_Output));
        EXPECT_TRUE(c.params.empty());
        ASSERT_EQ(c.cutsX.size() - 1, m_Output.size());
        size_t i = 0;
        for (const CMrvElement* piece : m_Output) {
            EXPECT_EQ(ELEMENT_LINE, piece->m_Type);
            EXPECT_NE(line->GetId(), piece->GetId());
            EXPECT_POINT_NEAR(AcGePoint2d(c.cutsX[i], 0), Ends(*piece).front(), 1e-9);
            EXPECT_POINT_NEAR(AcGePoint2d(c.cutsX[i + 1], 0), Ends(*piece).back(), 1e-9);
            ++i;
        }
    }
}

TEST_F(ElementSplitTest, NothingToCut)
{
    const CMrvElement* arc = Arc(0, 0, 5, 0, kPi / 2);
    // Half a tolerance from the end is thinned away. An arc then gives RESULT_EMPTY and no piece,
    // whereas a line in the same position gives RESULT_DONE and one new line.
    std::list<double> nearEnd{At(*arc, 1.0) - 0.5 * arc->m_ParamTolerance};
    EXPECT_EQ(RESULT_EMPTY, SplitElementsAtIntersections(*arc, nearEnd, m_Output));
    EXPECT_TRUE(m_Output.empty());

    std::list<double> none;
    EXPECT_EQ(RESULT_EMPTY, SplitElementsAtIntersections(*Line(0, 0, 1, 0), none, m_Output));
    std::list<double> one{0.5};
    EXPECT_EQ(RESULT_EMPTY, SplitElementsAtIntersections(*Keep(new CMrvElement(AcGePoint2d(1, 1))),
                                                         one, m_Output));
    EXPECT_EQ(RESULT_EMPTY, SplitElementsAtIntersections(*Circle(0, 0, 5), one, m_Output));
    EXPECT_TRUE(m_Output.empty());
}

TEST_F(ElementSplitTest, ArcPiecesAreArcsCoveringTheArc)
{
    const CMrvElement* arc = Arc(0, 0, 5, 0, kPi);
    std::list<double> params{kPi / 3, 2 * kPi / 3};
    ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*arc, params, m_Output));
    ASSERT_EQ(3u, m_Output.size());
    // The summed length, 5 pi, shows that no part is lost or doubled; the outer ends checked below
    // show that the pieces run in order from (5, 0) to (-5, 0).
    double total = 0.0;
    for (const CMrvElement* piece : m_Output) {
        EXPECT_EQ(ELEMENT_ARC, piece->m_Type);
        total += piece->GetLength();
    }
    EXPECT_NEAR(arc->GetLength(), total, 1e-9);
    EXPECT_POINT_NEAR(AcGePoint2d(5, 0), Ends(*m_Output.front()).front(), 1e-9);
    EXPECT_POINT_NEAR(AcGePoint2d(-5, 0), Ends(*m_Output.back()).back(), 1e-9);
}

TEST_F(ElementSplitTest, CircleHalvesAndFlatPieces)
{
    const CMrvElement* circle = Circle(0, 0, 5);
    // Given out of order. Sorted, the first piece runs from 0 to pi through (0, 5), and the second
    // from pi across the seam back to 0 through (0, -5).
    std::list<double> halves{kPi, 0.0};
    ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*circle, halves, m_Output));
    ASSERT_EQ(2u, m_Output.size());
    EXPECT_EQ(ELEMENT_ARC, m_Output.front()->m_Type);
    EXPECT_POINT_NEAR(AcGePoint2d(0, 5), m_Output.front()->GetMidPoint(), 1e-9);
    EXPECT_POINT_NEAR(AcGePoint2d(0, -5), m_Output.back()->GetMidPoint(), 1e-9);
    EXPECT_POINT_NEAR(AcGePoint2d(-5, 0), Ends(*m_Output.back()).front(), 1e-9);
    EXPECT_POINT_NEAR(AcGePoint2d(5, 0), Ends(*m_Output.back()).back(), 1e-9);

    // 100 steps round a unit circle: every sagitta is about 0.0005, below m_SubFuzz.
    FreeElementList(m_Output);
    // A piece flatter than this becomes a line: here the sagitta is 1 - cos(pi / 100), about
    // 0.00049. The halves above, with a sagitta of 5, stayed arcs.
    m_SubFuzz = 0.001;
    const CMrvElement* unit = Circle(0, 0, 1);
    std::list<double> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(2 * kPi * i / 100);
    ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*unit, many, m_Output));
    // As many pieces as cuts, because the last one runs from the final parameter across the seam
    // to the first.
    ASSERT_EQ(100u, m_Output.size());
    for (const CMrvElement* piece : m_Output)
        EXPECT_EQ(ELEMENT_LINE, piece->m_Type);
}

// 0 and 2 pi are one place on a circle: a parameter just below 2 pi must not leave a sliver
// piece between itself and 0.
TEST_F(ElementSplitTest, CircleParametersAreThinnedAcrossTheSeam)
{
    const CMrvElement* circle = Circle(0, 0, 5);
    // Without thinning across the seam there would be a third piece only 5e-9 long. The length
    // tolerance of 1e-6 allows for either of the two near parameters being the one kept.
    std::list<double> params{0.0, kPi, 2 * kPi - 1e-9};
    ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*circle, params, m_Output));
    ASSERT_EQ(2u, m_Output.size());
    for (const CMrvElement* piece : m_Output)
        EXPECT_NEAR(5 * kPi, piece->GetLength(), 1e-6);

    FreeElementList(m_Output);
    // These lie 2e-9 apart across the seam and count as one cut, which cannot divide a circle.
    std::list<double> twoAtTheSeam{1e-9, 2 * kPi - 1e-9};
    EXPECT_EQ(RESULT_EMPTY, SplitElementsAtIntersections(*circle, twoAtTheSeam, m_Output));
    EXPECT_TRUE(m_Output.empty());
}

TEST_F(ElementSplitTest, ClosedEllipseNeedsTwoCuts)
{
    const CMrvElement* ellipse = Ellipse(0, 0, 20, 10);
    ASSERT_TRUE(ellipse->IsElementClosed());
    std::list<double> one{1.0};
    EXPECT_EQ(RESULT_EMPTY, SplitElementsAtIntersections(*ellipse, one, m_Output));
    std::list<double> two{1.0, 3.0};
    ASSERT_EQ(RESULT_DONE, SplitElementsAtIntersections(*ellipse, two, m_Output));
    // Unlike a circle, where two cuts give two pieces, the ellipse is not joined across its seam:
    // the pieces run from the start to 1, from 1 to 3 and from 3 to the end.
    ASSERT_EQ(3u, m_Output.size());
    double total = 0.0;
    for (const CMrvElement* piece : m_Output) {
        EXPECT_EQ(ELEMENT_ELLIPSE, piece->m_Type);
        EXPECT_FALSE(piece->HasSourceLink());
        total += piece->GetLength();
    }
    EXPECT_NEAR(ellipse->GetLength(), total, 1e-6);
}

TEST(SplitCurve2d, PiecesCoverTheWholeCurveEvenWhenACutFails)
{
    const UncuttableAtLine line(AcGePoint2d(0, 0), AcGePoint2d(10, 0), 0.5);
    const AcGeInterval interval = CurveInterval(line);
    const double lo = interval.lowerBound();
    const double span = interval.length();
    struct Case {
        std::list<double> params;
        size_t pieces;
    } cases[] = {
        {{lo + 0.2 * span, lo + 0.7 * span}, 3},
        {{lo + 0.2 * span, 0.5}, 2},                // the failed cut leaves the tail whole
        {{lo, lo + 0.2 * span, lo + span}, 2},      // exact interval ends are skipped
        {{lo + 0.2 * span, lo + span + 5e-13}, 2},  // at the end, within the bound tolerance
    };
    for (Case& c : cases) {
        std::deque<AcGeCurve2d*> pieces;
        ASSERT_EQ(RESULT_DONE, SplitCurve2d(line, c.params, pieces));
        ASSERT_EQ(c.pieces, pieces.size());
        // Each piece is evaluated at the bounds of its own interval, which need not be those of
        // the whole line. This has to come before the loop below, which deletes the pieces.
        EXPECT_POINT_NEAR(AcGePoint2d(0, 0),
                          pieces.front()->evalPoint(CurveInterval(*pieces.front()).lowerBound()),
                          1e-9);
        EXPECT_POINT_NEAR(AcGePoint2d(10, 0),
                          pieces.back()->evalPoint(CurveInterval(*pieces.back()).upperBound()),
                          1e-9);
        // A total of 10 shows that a refused cut costs no length: with cuts at 0.2 of the span and
        // at 0.5, the pieces measure 2 and 8.
        double total = 0.0;
        for (AcGeCurve2d* piece : pieces) {
            const AcGeInterval own = CurveInterval(*piece);
            total += piece->length(own.lowerBound(), own.upperBound());
            delete piece;
        }
        EXPECT_NEAR(10.0, total, 1e-9);
    }
    std::list<double> onlyEnds{lo, lo + span};
    std::deque<AcGeCurve2d*> none;
    EXPECT_EQ(RESULT_EMPTY, SplitCurve2d(line, onlyEnds, none));
    // When the sole cut fails, the result is RESULT_EMPTY with no piece at all, not a copy of the
    // whole curve.
    std::list<double> onlyFailed{0.5};
    EXPECT_EQ(RESULT_EMPTY, SplitCurve2d(line, onlyFailed, none));
    EXPECT_TRUE(none.empty());
}
