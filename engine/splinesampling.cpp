/*
 * Samples a database curve at equal steps of arc length, thins the sampled points and turns them
 * into line and three-point elements. SampleSplinePoints draws its parameters from
 * SplineSampleParams, while thinning and element building are separate calls that work on the
 * resulting list in place or read it in order. The points keep only x and y, so a curve outside
 * the XY plane is seen in projection. m_DivCurveLength sets the sampling density and m_SubFuzz the
 * flatness limit, so both must hold their values for the run before these functions are called.
 */
#include "engine/splinesampling.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "database/dbcurve.h"
#include "database/dbspline.h"
#include "engine/debugoutput.h"
#include "engine/tolerances.h"
#include "shell/mrvexception.h"

namespace {

// The share of the chord beyond which the middle point of three is a corner, not a bend.
const double kCornerSagittaRatio = 0.4;
// Neighbouring steps whose lengths differ more than this factor are not one smooth bend.
const double kStepLengthRatio = 2.5;

// Distance from p to its closest point on the segment from a to c.
double DistanceToChord(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& c)
{
    const AcGeVector2d chord = c - a;
    const double lengthSqrd = chord.lengthSqrd();
    // The ends coincide when three samples close on themselves; the division below would then be
    // by zero.
    if (lengthSqrd == 0.0)
        return p.distanceTo(a);
    double t = (p - a).dotProduct(chord) / lengthSqrd;
    // Clamping keeps the foot on the segment, so a point that overshoots an end is measured to
    // that end and not to the infinite line.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return p.distanceTo(a + chord * t);
}

// One thinning pass over a list of anything with a point; true when it removed a point.
template <class List, class PointOf>
bool ThinOnePass(List& items, double tolerance, PointOf pointOf)
{
    // Needs a list that is not empty, which ThinList ensures. The first and last points are never
    // removed.
    bool removed = false;
    auto a = items.begin();
    while (true) {
        auto b = std::next(a);
        if (b == items.end())
            break;
        auto c = std::next(b);
        if (c == items.end())
            break;
        if (DistanceToChord(pointOf(*b), pointOf(*a), pointOf(*c)) < tolerance) {
            items.erase(b);
            removed = true;
            // Going on from c keeps it for this pass, so two neighbours never go together. Five
            // collinear points 0 to 4 lose 1 and 3 in the first pass and 2 in the second.
            a = c;
        } else {
            a = b;
        }
    }
    return removed;
}

template <class List, class PointOf>
int ThinList(List& items, double tolerance, PointOf pointOf)
{
    if (items.size() < 3)
        return RESULT_EMPTY;
    while (ThinOnePass(items, tolerance, pointOf) && items.size() >= 3) {}
    return RESULT_DONE;
}

void AppendLine(const AcGePoint2d& from, const AcGePoint2d& to, ElementList& elements)
{
    elements.push_back(new CMrvElement(std::vector<AcGePoint2d>{from, to}));
}

}  // namespace

int SplineSampleParams(const AcRxObject* object, SplineParamList& params)
{
    const AcDbCurve* curve = AcDbCurve::cast(object);
    if (curve == nullptr)
        return RESULT_DONE;
    params.clear();
    double startParam = 0.0, endParam = 0.0, length = 0.0;
    curve->getStartParam(startParam);
    curve->getEndParam(endParam);
    curve->getDistAtParam(endParam, length);
    params.push_back(startParam);
    WriteDebugOutput(L"\nLength: %f StartParam: %f EndParam: %f", length, startParam, endParam);

    // Equal steps no longer than m_DivCurveLength, so the last step is as long as the others
    // instead of a sliver before the end point.
    if (m_DivCurveLength > 0.0 && length > m_DivCurveLength) {
        // A length of 10 with a limit of 3 gives 4 steps of 2.5. The kMaxCurveDivisions cap takes
        // precedence, so steps on a very long curve can exceed the limit.
        const double steps = std::min(std::ceil(length / m_DivCurveLength), kMaxCurveDivisions);
        const double step = length / steps;
        for (double k = 1.0; k < steps; k += 1.0) {
            double param = 0.0;
            if (curve->getParamAtDist(k * step, param) == Acad::eOk)
                params.push_back(param);
        }
    }
    // A closed curve ends where it starts, so its end is left out and a caller that needs a closed
    // chain must repeat the start.
    if (!curve->isClosed())
        params.push_back(endParam);
    return RESULT_DONE;
}

int SampleSplinePoints(const AcDbSpline* spline, SplinePointList& points)
{
    SplineParamList params;
    SplineSampleParams(spline, params);
    // Repeating the first parameter makes the last point equal the first. A null spline leaves the
    // list empty, so the loop below never dereferences it.
    if (spline != nullptr && spline->isClosed() && !params.empty())
        params.push_back(params.front());
    points.clear();
    for (double param : params) {
        AcGePoint3d point;
        if (spline->getPointAtParam(param, point) == Acad::eOk)
            points.push_back(AcGePoint2d(point.x, point.y));
    }
    return RESULT_DONE;
}

int SimplifyPointList(SplinePointList& points, double tolerance)
{
    return ThinList(points, tolerance,
                    [](const AcGePoint2d& p) -> const AcGePoint2d& { return p; });
}

int SimplifySampleList(SampleRecordList& records, double tolerance)
{
    return ThinList(records, tolerance,
                    [](const SampleRecord& r) -> const AcGePoint2d& { return r.point; });
}

int PointListToElements(const SplinePointList& points, ElementList& elements)
{
    if (points.size() < 2)
        return RESULT_EMPTY;
    auto a = points.begin();
    while (std::next(a) != points.end()) {
        const auto b = std::next(a);
        const auto c = std::next(b);
        // Two points are left over when the triples do not come out even; they become a plain
        // line.
        if (c == points.end()) {
            AppendLine(*a, *b, elements);
            break;
        }
        const double ab = a->distanceTo(*b);
        const double bc = b->distanceTo(*c);
        const double ratio = ab > bc ? ab / bc : bc / ab;
        // Steps of 1 and 3 give 3, above 2.5: only the first step becomes a line, and the next
        // triple starts at b.
        if (ratio > kStepLengthRatio) {
            AppendLine(*a, *b, elements);
            a = b;
            continue;
        }
        const double sagitta = DistanceToChord(*b, *a, *c);
        if (sagitta <= m_SubFuzz) {
            // For a chord of 10 the limit is 4: a middle point 3 away gives one three-point
            // element, one 5 away gives two lines that keep the corner.
            AppendLine(*a, *c, elements);
        } else if (sagitta < kCornerSagittaRatio * a->distanceTo(*c)) {
            // A positive product means a right turn, as for (0,0), (1,1), (2,0); reversing the
            // points makes every three-point element run counterclockwise.
            const bool clockwise = (*a - *b).crossProduct(*c - *b) > 0.0;
            elements.push_back(new CMrvElement(clockwise ? std::vector<AcGePoint2d>{*c, *b, *a}
                                                         : std::vector<AcGePoint2d>{*a, *b, *c}));
        } else {
            AppendLine(*b, *c, elements);
            AppendLine(*a, *b, elements);
        }
        a = c;
    }
    return RESULT_DONE;
}
