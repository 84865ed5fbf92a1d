#include "engine/curvemeasures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/tolerances.h"
#include "geometry/geellipsearc2d.h"
#include "geometry/genurbcurve2d.h"

namespace {

// Nodes and weights of the 8-point Gauss-Legendre rule on [-1, 1], symmetric about 0: exact
// for polynomials up to degree 15, so for every polynomial span of a cubic or quintic spline.
const std::array<double, 4> kGaussNodes{0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                        0.9602898564975363};
const std::array<double, 4> kGaussWeights{0.3626837833783620, 0.3137066458778873,
                                          0.2223810344533745, 0.1012285362903763};

// Pieces each knot span is cut into, so that the rule stays exact to rounding on the rational
// spans of a NURBS circle or conic as well.
constexpr int kPiecesPerSpan = 4;

// Area swept by the ray from `origin` as the curve runs over [from, to]: half the integral of
// (P - origin) x P' by the Gauss-Legendre rule.
double SweptArea(const AcGeCurve2d& curve, const AcGePoint2d& origin, double from, double to)
{
    const double half = (to - from) / 2.0;
    const double middle = (to + from) / 2.0;
    double sum = 0.0;
    AcGeVector2dArray derivatives;
    for (size_t i = 0; i < kGaussNodes.size(); ++i) {
        for (const double side : {-1.0, 1.0}) {
            const AcGePoint2d p =
                curve.evalPoint(middle + side * half * kGaussNodes[i], 1, derivatives);
            if (derivatives.length() < 1)
                return 0.0;
            sum += kGaussWeights[i] * (p - origin).crossProduct(derivatives[0]);
        }
    }
    return sum * half / 2.0;
}

// The parameters inside (from, to) where the curve's pieces meet: a NURBS curve's inner knots.
std::vector<double> BreakParams(const AcGeCurve2d& curve, double from, double to)
{
    std::vector<double> breaks{from};
    if (const AcGeNurbCurve2d* nurbs = dynamic_cast<const AcGeNurbCurve2d*>(&curve)) {
        for (int i = 0; i < nurbs->numKnots(); ++i) {
            const double knot = nurbs->knotAt(i);
            if (knot > breaks.back() && knot < to)
                breaks.push_back(knot);
        }
    }
    breaks.push_back(to);
    return breaks;
}

double EllipseChordArea(const AcGeEllipArc2d& ellipse, double from, double to)
{
    const AcGeVector2d major = ellipse.majorAxis() * ellipse.majorRadius();
    const AcGeVector2d minor = ellipse.minorAxis() * ellipse.minorRadius();
    const double sweep = to - from;
    return major.crossProduct(minor) * (sweep - std::sin(sweep)) / 2.0;
}

}  // namespace

CurveExcess& CurveExcess::operator+=(const CurveExcess& other)
{
    area += other.area;
    length += other.length;
    return *this;
}

CurveExcess CurveExcess::Reversed() const
{
    CurveExcess reversed;
    reversed.area = -area;
    reversed.length = length;
    return reversed;
}

double ChordToCurveArea(const AcGeCurve2d& curve, double from, double to)
{
    if (!(to != from))
        return 0.0;
    if (const AcGeEllipArc2d* ellipse = dynamic_cast<const AcGeEllipArc2d*>(&curve))
        return EllipseChordArea(*ellipse, from, to);
    const AcGePoint2d origin = curve.evalPoint(from);
    const std::vector<double> breaks = BreakParams(curve, std::min(from, to), std::max(from, to));
    double area = 0.0;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        const double step = (breaks[i + 1] - breaks[i]) / kPiecesPerSpan;
        for (int k = 0; k < kPiecesPerSpan; ++k) {
            const double a = breaks[i] + k * step;
            const double b = k + 1 == kPiecesPerSpan ? breaks[i + 1] : a + step;
            area += SweptArea(curve, origin, a, b);
        }
    }
    return to > from ? area : -area;
}

CurveExcess ExcessOverChords(const AcGeCurve2d& curve, const std::vector<double>& params)
{
    CurveExcess excess;
    if (params.size() < 2)
        return excess;
    double chords = 0.0;
    AcGePoint2d previous = curve.evalPoint(params.front());
    for (size_t i = 0; i + 1 < params.size(); ++i) {
        const AcGePoint2d next = curve.evalPoint(params[i + 1]);
        chords += previous.distanceTo(next);
        excess.area += ChordToCurveArea(curve, params[i], params[i + 1]);
        previous = next;
    }
    excess.length =
        curve.length(params.front(), params.back(), g_EngineTolerance.equalPoint()) - chords;
    return excess;
}

std::vector<double> SampleParamsOfElement(const CMrvElement& element)
{
    std::vector<double> params;
    for (const CMrvElement::SampleEntry& entry : element.m_Samples) {
        const CMrvElement::SampleValue* const* value =
            boost::any_cast<const CMrvElement::SampleValue*>(&entry.second);
        if (value && *value)
            params.push_back(entry.first);
    }
    if (element.m_Curve && element.IsElementClosed() && !params.empty()) {
        const double end = CurveInterval(*element.m_Curve).upperBound();
        if (end > params.back())
            params.push_back(end);
    }
    return params;
}

CurveExcess SampledElementExcess(const CMrvElement& element)
{
    if (!element.m_Curve || (element.m_Type != ELEMENT_SPLINE && element.m_Type != ELEMENT_ELLIPSE))
        return CurveExcess();
    return ExcessOverChords(*element.m_Curve, SampleParamsOfElement(element));
}
