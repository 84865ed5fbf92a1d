// Shared set-up of the engine tests: a known tolerance set and small element builders.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/element.h"
#include "engine/elementlist.h"
#include "engine/tolerances.h"

// The tolerance set of a drawing whose typical longest curve is 1800 units: main 1, sub 0.1,
// division 7, polygon division 9, elemental 1e-5.
inline void UseReferenceTolerances()
{
    CurveLengthStatistics record;
    DeriveTolerancesFromLengths(record, {1800.0}, TOLERANCE_AUTOMATIC, 0.0);
}

// Tolerances live in globals that an earlier test may have changed, so SetUp derives them again
// before each test; TearDown frees the elements but does not put the globals back. The shape
// builders return raw pointers to elements held in m_List, usable until TearDown.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { UseReferenceTolerances(); }
    void TearDown() override { FreeElementList(m_List); }

    // Elements kept for the test's lifetime.
    CMrvElement* Keep(CMrvElement* element)
    {
        // The list takes over the element, so it must come from new, and a test must neither
        // delete it nor add it to a second list that is freed.
        m_List.push_back(element);
        return element;
    }
    CMrvElement* Line(double x1, double y1, double x2, double y2)
    {
        return Keep(new CMrvElement(std::vector<AcGePoint2d>{{x1, y1}, {x2, y2}}));
    }
    CMrvElement* Circle(double cx, double cy, double r)
    {
        return Keep(new CMrvElement(new AcGeCircArc2d(AcGePoint2d(cx, cy), r), ELEMENT_CIRCLE));
    }
    CMrvElement* Arc(double cx, double cy, double r, double startAngle, double endAngle,
                     bool clockwise = false)
    {
        // Both angles are in radians and refer to the +x axis.
        return Keep(new CMrvElement(new AcGeCircArc2d(AcGePoint2d(cx, cy), r, startAngle, endAngle,
                                                      AcGeVector2d::kXAxis, clockwise),
                                    ELEMENT_ARC));
    }
    CMrvElement* Ellipse(double cx, double cy, double a, double b)
    {
        // No angles are passed, so this is the full ellipse, with a along x and b along y.
        return Keep(new CMrvElement(new AcGeEllipArc2d(AcGePoint2d(cx, cy), AcGeVector2d::kXAxis,
                                                       AcGeVector2d::kYAxis, a, b),
                                    ELEMENT_ELLIPSE));
    }

    static std::deque<AcGePoint2d> Ends(const CMrvElement& element)
    {
        std::deque<AcGePoint2d> ends;
        element.GetEndPoints(ends);
        return ends;
    }

    ElementList m_List;
};

// Each argument is evaluated twice, once per coordinate, so pass no expression with side effects.
// The do/while wrapper makes the two checks one statement, which keeps an unbraced if working.
#define EXPECT_POINT_NEAR(expected, actual, tol)                                                   \
    do {                                                                                           \
        EXPECT_NEAR((expected).x, (actual).x, tol);                                                \
        EXPECT_NEAR((expected).y, (actual).y, tol);                                                \
    } while (0)
