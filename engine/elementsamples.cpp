/*
 * Cuts curves into points: a range of curve parameters is divided into steps, and each parameter
 * is then evaluated to a point. Divisions by length all go through DivideInterval, whether they
 * come from an element, a bare curve, a segment or a circle's ring; SampleByCount steps the range
 * itself. An element's stored samples start as a parameter set, which ThinSampleParams can reduce.
 * BuildSampleIndex evaluates the set and ElementSamples::Assign ties each entry to its value in a
 * spatial index. GetSamplePoints later reads the positions back from that index, not from the
 * curve.
 */
#include "engine/element.h"

#include "engine/cleaningstages.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "engine/debugoutput.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"

namespace {

// The last inner division parameter keeps this share of a step away from the curve's end.
constexpr double kDivisionEndShare = 0.9;
constexpr double kPi = 3.14159265358979323846;
// A full circle's ring has at least this many points, however coarse the tolerances are.
constexpr double kMinimumRingPointsOnCircle = 32.0;

double DistanceToSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b)
{
    const AcGeVector2d ab = b - a;
    const double lengthSqrd = ab.lengthSqrd();
    // A segment without extent has no direction to project on, so the distance to its one point is
    // taken; the negated test catches a NaN length too.
    if (!(lengthSqrd > 0.0))
        return p.distanceTo(a);
    double t = (p - a).dotProduct(ab) / lengthSqrd;
    // Clamping keeps the foot on the segment: for a (0,0), b (10,0) and p (13,4), t is 1.3,
    // becomes 1, and the distance is 5 to b, not 4 to the line.
    t = std::min(1.0, std::max(0.0, t));
    return p.distanceTo(a + ab * t);
}

// DivideCurveRange on the curve's interval [a, b].
void DivideInterval(double a, double b, double length, bool closed, double divisionLength,
                    std::vector<double>& params)
{
    params.clear();
    params.push_back(a);
    // A division length that is no distance, or an interval without extent, gives no step.
    if (divisionLength > 0.0)
        divisionLength = std::max(divisionLength, length / kMaxCurveDivisions);
    // The inner parameters rise and stay below b, so the list stays in order; a step too small
    // to move off a adds nothing.
    if (divisionLength > 0.0 && std::isfinite(divisionLength) && length > divisionLength && b > a) {
        // A share of the length is taken as the same share of the parameter range, so pieces are
        // equal in parameter; their true lengths differ where the curve's speed varies.
        const double step = (b - a) * divisionLength / length;
        // A short remainder joins the last piece instead of making a sliver. On [0, 10] with
        // length 10 and division length 3, the limit is 7.3: 3 and 6 are kept, 9 is not, and an
        // open curve gives 0, 3, 6, 10. It also keeps rounding in t from adding a near copy of b.
        const double end = b - kDivisionEndShare * step;
        for (double t = a + step; t < end;) {
            if (t > params.back())
                params.push_back(t);
            // As t grows, a tiny step can be lost in rounding so that t + step equals t; without
            // this test the loop would never end.
            const double next = t + step;
            if (!(next > t))
                break;
            t = next;
        }
    }
    // On a closed curve b is the start point again, so it is left out.
    if (!closed) {
        // A reversed interval gets b in front to keep the list rising; equal bounds leave a single
        // parameter.
        if (b > params.back())
            params.push_back(b);
        else if (b < a)
            params.insert(params.begin(), b);
    }
}

// The division length that cuts a curve of this length into whole steps nearest to `step`.
double SampleDivisionLength(double length, double step)
{
    // Rounds to the nearest whole count: length 10 with step 3 gives 3 pieces of 3.33, with step 4
    // also 3, as 2.5 rounds up. A step of zero, below zero or not finite gives one piece, for
    // which DivideInterval adds no inner parameters.
    double count = 1.0;
    if (step > 0.0 && std::isfinite(step))
        count = std::max(1.0, std::floor(length / step + 0.5));
    return length / count;
}

}  // namespace

int DivideCurveRange(const AcGeCurve2d& curve, double length, bool closed, double divisionLength,
                     std::vector<double>& params)
{
    const AcGeInterval interval = CurveInterval(curve);
    DivideInterval(interval.lowerBound(), interval.upperBound(), length, closed, divisionLength,
                   params);
    return RESULT_DONE;
}

int DivideParameterRange(const CMrvElement& element, double divisionLength,
                         std::vector<double>& params)
{
    params.clear();
    if (!element.m_Curve)
        return RESULT_EMPTY;
    const bool closed = element.IsElementClosed();
    DivideCurveRange(*element.m_Curve, element.m_Length, closed, divisionLength, params);
    // A single parameter means a closed spline that got no inner cuts, or an open one whose bounds
    // coincide. This is only reported; the parameters and the result stay as they are.
    if (params.size() == 1 && element.m_Type == ELEMENT_SPLINE) {
        const AcGeInterval interval = CurveInterval(*element.m_Curve);
        const double a = interval.lowerBound();
        const double b = interval.upperBound();
        if (closed) {
            const double measured = element.m_Curve->length(a, b, AcGeContext::gTol.equalPoint());
            WriteDebugOutput(
                L"\nInputDivLength: %f, m_Length: %f, RLength: %f\nLowerBound: %f, UpperBound: %f",
                divisionLength, element.m_Length, measured, a, b);
            WriteDebugOutput(L"\nClosed");
        } else {
            WriteDebugOutput(L"\nNot Closed");
        }
    }
    return RESULT_DONE;
}

int DivideParameterRange(const CMrvElement& element, double divisionLength,
                         std::set<double>& params)
{
    // The vector already rises strictly, so the set keeps every parameter; for an element without
    // a curve the set ends up empty.
    std::vector<double> ordered;
    const int result = DivideParameterRange(element, divisionLength, ordered);
    params.clear();
    params.insert(ordered.begin(), ordered.end());
    return result;
}

// Drops the middle of every three consecutive samples that lies within m_MainFuzz of the chord
// of its neighbours, pass after pass, so long flat stretches of an ellipse keep few samples.
int ThinSampleParams(const CMrvElement& element, std::set<double>& params)
{
    // With fewer than three samples there is no middle to drop, and the set is left untouched.
    if (params.size() < 3 || !element.m_Curve)
        return RESULT_EMPTY;
    std::list<std::pair<double, AcGePoint2d>> samples;
    for (double t : params)
        samples.emplace_back(t, element.m_Curve->evalPoint(t));
    // The first and last samples are never a middle, so both survive. Each further pass needs an
    // erasure in the one before, which bounds the loop.
    bool erased = true;
    while (erased && samples.size() >= 3) {
        erased = false;
        auto first = samples.begin();
        while (true) {
            auto middle = std::next(first);
            if (middle == samples.end())
                break;
            auto third = std::next(middle);
            if (third == samples.end())
                break;
            if (DistanceToSegment(middle->second, first->second, third->second) < m_MainFuzz) {
                samples.erase(middle);
                erased = true;
                // Going on from the third sample keeps neighbours from being dropped in the same
                // pass. Five samples 0 to 4 on a straight line become 0, 2, 4 in the first pass
                // and 0, 4 in the second.
                first = third;
            } else {
                first = middle;
            }
        }
    }
    params.clear();
    for (const auto& sample : samples)
        params.insert(sample.first);
    return RESULT_DONE;
}

void BuildSampleIndex(CMrvElement& element, const std::set<double>& params)
{
    // Too few parameters are only reported; the samples are still built and replace the old ones.
    if (params.empty())
        WriteDebugOutput(L"\nIncorrect Set Length 1!");
    else if (params.size() == 1)
        WriteDebugOutput(L"\nIncorrect Set Length 2!");

    CMrvElement::SampleDeque samples;
    samples.reserve(params.size());
    for (double t : params)
        samples.emplace_back(t, boost::any());
    // Points follow the order of the entries, since Assign pairs them by position. Without a curve
    // there are none, and the entries stay without an index value.
    std::vector<CMrvElement::SamplePoint> points;
    if (element.m_Curve) {
        points.reserve(samples.size());
        for (const CMrvElement::SampleEntry& entry : samples) {
            const AcGePoint2d p = element.m_Curve->evalPoint(entry.first);
            points.emplace_back(p.x, p.y);
        }
    }
    element.m_Samples.Assign(std::move(samples), points);
}

void ElementSamples::Assign(SampleDeque&& entries, const std::vector<SamplePoint>& points)
{
    // The new store is completed before it replaces m_Store, so an exception while it is built
    // leaves the old samples in place.
    auto store = std::make_unique<Store>();
    // The entries must be in their final place before iterators to them are taken below; adding or
    // removing entries later could invalidate the iterators the index holds.
    store->m_Entries = std::move(entries);
    std::vector<SampleValue> values;
    values.reserve(points.size());
    for (std::size_t i = 0; i < points.size() && i < store->m_Entries.size(); ++i)
        values.emplace_back(points[i], store->m_Entries.begin() + i);
    // The links run both ways: a tree value holds the iterator of its entry, and the entry's
    // boost::any receives a pointer to that value. The stored type must stay exactly const
    // SampleValue*, or the any_cast in GetSamplePoints finds nothing.
    store->m_Index = SampleIndex(values.begin(), values.end());
    // The tree's values stay where they are as long as the tree is not changed, which it never
    // is after this bulk load.
    for (const SampleValue& value : store->m_Index)
        value.second->second = &value;
    m_Store = std::move(store);
}

const ElementSamples::SampleDeque& ElementSamples::Entries() const
{
    // An element never given samples has no store; the shared empty container still lets callers
    // iterate and compare with end().
    static const SampleDeque none;
    return m_Store ? m_Store->m_Entries : none;
}

const ElementSamples::SampleIndex& ElementSamples::Index() const
{
    // A query on this empty tree finds nothing, which NearestSample turns into end().
    static const SampleIndex none;
    return m_Store ? m_Store->m_Index : none;
}

int CMrvElement::SampleByCount(int count, std::list<AcGePoint2d>& points) const
{
    if (!m_Curve)
        return RESULT_DONE;
    const AcGeInterval interval = CurveInterval(*m_Curve);
    const double a = interval.lowerBound();
    const double b = interval.upperBound();
    points.push_back(m_Curve->evalPoint(a));
    // A count of 4 on [0, 8] gives 0, 2, 4, 6 and 8. Without extent or a positive count only the
    // two ends are added; a closed curve gets its start point twice.
    if (b - a > 0.0 && count > 0) {
        const double step = (b - a) / count;
        double t = a;
        for (int k = 1; k < count; ++k) {
            t += step;
            points.push_back(m_Curve->evalPoint(t));
        }
    }
    // Evaluated at b itself, so the rounding gathered in t does not shift the last point.
    points.push_back(m_Curve->evalPoint(b));
    return RESULT_DONE;
}

int SampleCurveByLength(const AcGeCurve2d& curve, double length, bool closed, double step,
                        std::vector<AcGePoint2d>& points)
{
    // Kept from one call to the next: the collapse samples hundreds of thousands of pieces.
    thread_local std::vector<double> params;
    // DivideCurveRange clears the kept parameters first, whereas the points are appended to what
    // the caller already holds.
    DivideCurveRange(curve, length, closed, SampleDivisionLength(length, step), params);
    for (double t : params)
        points.push_back(curve.evalPoint(t));
    return RESULT_DONE;
}

int SampleSegmentByLength(const AcGeLineSeg2d& line, double length, bool closed, double step,
                          std::vector<AcGePoint2d>& points)
{
    // The segment's own members, named: the very arithmetic of its virtual calls, without them.
    AcGeInterval interval;
    line.AcGeLineSeg2d::getInterval(interval);
    thread_local std::vector<double> params;
    // Uses the same division as SampleCurveByLength; a change to one has to be made in the other,
    // or segments are cut differently depending on the route.
    DivideInterval(interval.lowerBound(), interval.upperBound(), length, closed,
                   SampleDivisionLength(length, step), params);
    for (double t : params)
        points.push_back(line.pointAt(t));
    return RESULT_DONE;
}

int CMrvElement::SampleByLength(double step, std::vector<AcGePoint2d>& points) const
{
    if (!m_Curve)
        return RESULT_DONE;
    return SampleCurveByLength(*m_Curve, m_Length, IsElementClosed(), step, points);
}

int CMrvElement::GetDivisionPoints3d(double divisionLength, std::deque<AcGePoint3d>& points) const
{
    points.clear();
    std::vector<double> params;
    DivideParameterRange(*this, divisionLength, params);
    for (double t : params) {
        // The parameters come from m_Curve, but GetPointAtParam asks the source entity when one is
        // linked, so both must share one parametrisation.
        const AcGePoint2d p = GetPointAtParam(t);
        points.emplace_back(p.x, p.y, 0.0);
    }
    return RESULT_DONE;
}

int CMrvElement::GetSamplePoints(std::deque<AcGePoint2d>& points) const
{
    // Without samples the caller's points are left as they were, not cleared.
    if (m_Samples.empty())
        return RESULT_DONE;
    std::deque<AcGePoint2d> result;
    for (const SampleEntry& entry : m_Samples) {
        // The pointer form of any_cast gives null for an entry that was never linked, and such an
        // entry is skipped.
        const SampleValue* const* value = boost::any_cast<const SampleValue*>(&entry.second);
        if (value && *value)
            result.push_back(SampleValuePoint(**value));
    }
    points.swap(result);
    return RESULT_DONE;
}

// The smallest of up to three limits wins. For radius 10 the 32 points allow 1.96; a m_MainFuzz of
// 0.01 allows an angle of 2 acos(0.999), about 0.0894, hence a step of 0.89.
double RingStepOnCircle(double radius)
{
    const double circumference = 2.0 * kPi * radius;
    double step = circumference / kMinimumRingPointsOnCircle;
    if (m_DivPolygonLength > 0.0)
        step = std::min(step, m_DivPolygonLength);
    // A chord of the angle a strays r (1 - cos(a / 2)) from its arc.
    if (m_MainFuzz > 0.0 && m_MainFuzz < radius)
        step = std::min(step, radius * 2.0 * std::acos(1.0 - m_MainFuzz / radius));
    return step;
}

double RingDivisionLength(double length, double radius)
{
    const double step = RingStepOnCircle(radius);
    if (!(step > 0.0) || !(length > step))
        return length;
    // Rounds the count up, so no piece exceeds the step: length 62.83 with step 0.8945 gives 70.2,
    // hence 71 pieces of 0.885.
    return length / std::ceil(length / step);
}

int SampleCirclePoints(const CMrvElement& element, CMrvElement::CirclePointMap& points)
{
    // An arc is sampled as its whole circle, through a temporary element that is freed on return.
    std::unique_ptr<CMrvElement> temporary;
    const CMrvElement* circle = nullptr;
    if (element.m_Type == ELEMENT_CIRCLE) {
        circle = &element;
    } else if (element.m_Type == ELEMENT_ARC) {
        const AcGeCircArc2d* arc = dynamic_cast<const AcGeCircArc2d*>(element.m_Curve.get());
        if (!arc)
            return RESULT_DONE;
        temporary.reset(
            new CMrvElement(new AcGeCircArc2d(arc->center(), arc->radius()), ELEMENT_CIRCLE));
        circle = temporary.get();
    } else {
        return RESULT_DONE;
    }
    if (!circle->m_Curve)
        return RESULT_DONE;
    // The cast is unchecked: it relies on a circle element holding an AcGeCircArc2d.
    const double radius = static_cast<const AcGeCircArc2d&>(*circle->m_Curve).radius();
    double step = RingDivisionLength(circle->m_Length, radius);
    // A ring needs at least three points to enclose an area; a third of the length gives a closed
    // circle the parameters at 0, 1/3 and 2/3 of its range.
    if (!(step > 0.0) || 3.0 * step > circle->m_Length)
        step = circle->m_Length / 3.0;
    std::vector<double> params;
    DivideParameterRange(*circle, step, params);
    // Keys number the points from 0 in parameter order on each call, and the map is not cleared
    // first.
    int key = 0;
    for (double t : params)
        points.emplace(key++, std::make_pair(circle->GetPointAtParam(t), boost::any()));
    return RESULT_DONE;
}
