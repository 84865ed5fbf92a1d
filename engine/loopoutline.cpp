// The outline of a traced loop as polyline vertices with the bulges of its arcs.
#include <cmath>
#include <iterator>

#include <boost/math/constants/constants.hpp>

#include "engine/closedloop.h"
#include "engine/tolerances.h"
#include "shell/guard.h"
#include "shell/messageboxes.h"

namespace {

const double kTwoPi = boost::math::constants::two_pi<double>();

AcGePoint2d To2d(const AcGePoint3d& p)
{
    return AcGePoint2d(p.x, p.y);
}

// The angle swept from `from` to `to` about `centre`, turning counter-clockwise when
// `counterClockwise`, clockwise otherwise; in [0, 2pi).
double SweepAbout(const AcGePoint2d& centre, const AcGePoint2d& from, const AcGePoint2d& to,
                  bool counterClockwise)
{
    const AcGeVector2d u = from - centre;
    const AcGeVector2d v = to - centre;
    double angle = std::atan2(u.crossProduct(v), u.dotProduct(v));
    if (!counterClockwise)
        angle = -angle;
    if (angle < 0.0)
        angle += kTwoPi;
    return angle >= kTwoPi ? 0.0 : angle;
}

// The bulge of an arc entry walked from its near end. The walk's turning sense comes from the
// arc itself, so arcs of either orientation and walks against the curve get their sign right.
// Where the walk does not go on from the arc's own far end (after a gap, and for the last
// entry, which closes at the first vertex) the arc is taken up to the point where it does.
double ArcEntryBulge(const CMrvBoundaryNode& entry, const AcGePoint2d* walkGoesOnAt)
{
    const CMrvElement* element = entry.GetElement();
    const AcGeCircArc2d& arc = static_cast<const AcGeCircArc2d&>(*element->m_Curve);
    EndHeading heading;
    if (!entry.GetElementEndHeading(entry.NearEnd(), heading))
        return 0.0;
    const bool counterClockwise = heading.curvature > 0.0;
    const double sense = counterClockwise ? 1.0 : -1.0;
    double sweep = 0.0;
    if (walkGoesOnAt != nullptr) {
        const AcGePoint2d nearPoint = To2d(entry.GetElementEndPoint(entry.NearEnd()));
        sweep = SweepAbout(arc.center(), nearPoint, *walkGoesOnAt, counterClockwise);
    } else {
        const AcGeInterval interval = CurveInterval(arc);
        sweep = interval.upperBound() - interval.lowerBound();
    }
    return sense * BulgeOfSweep(sweep);
}

// The vertices one entry contributes, from its near end on, without its far end.
void AppendEntryVertices(const CMrvBoundaryNode& entry, const AcGePoint2d* walkGoesOnAt,
                         VertexList& vertices)
{
    // Most entries are lines, and a line gives nothing but its near point, which the entry
    // keeps: reading the type from the element would visit every element of every loop.
    if (entry.m_IsLine && entry.m_HasNearPoint) {
        vertices.push_back(MakeVertex(entry.m_NearPoint, 0.0));
        return;
    }
    const CMrvElement* element = entry.GetElement();
    const AcGePoint2d nearPoint = To2d(entry.GetElementEndPoint(entry.NearEnd()));
    switch (element->m_Type) {
    case ELEMENT_LINE:
        vertices.push_back(MakeVertex(nearPoint, 0.0));
        break;
    case ELEMENT_ARC:
        vertices.push_back(MakeVertex(nearPoint, ArcEntryBulge(entry, walkGoesOnAt)));
        break;
    case ELEMENT_CIRCLE:
    case ELEMENT_POINT:
        break;
    default: {
        PointDeque samples;
        element->GetSamplePoints(samples);
        if (samples.size() < 2) {
            ShowWarningBox(L"Error 181-12");
            break;
        }
        const AcGePoint2d farPoint = To2d(entry.GetElementEndPoint(entry.m_FarEnd));
        if (nearPoint.distanceTo(samples.front()) < m_SubFuzz) {
            for (auto it = samples.begin(); it != std::prev(samples.end()); ++it)
                vertices.push_back(MakeVertex(*it, 0.0));
        } else if (farPoint.distanceTo(samples.front()) < m_SubFuzz) {
            for (auto it = samples.rbegin(); it != std::prev(samples.rend()); ++it)
                vertices.push_back(MakeVertex(*it, 0.0));
        } else {
            ShowWarningBox(L"Error 181-11");
        }
        break;
    }
    }
}

// The outline's vertices, one element of the loop after the other in walking order.
void AppendLoopVertices(const CTracedLoop& loop, VertexList& vertices)
{
    const auto first = loop.right.begin();
    // An entry gives one vertex, unless it is a spline or an ellipse: one block for the most.
    vertices.reserve(vertices.size() + loop.size());
    for (auto it = loop.right.begin(); it != loop.right.end(); ++it) {
        const auto next = std::next(it);
        AcGePoint2d goesOnAt;
        const AcGePoint2d* walkGoesOnAt = nullptr;
        if (next == loop.right.end()) {
            goesOnAt = To2d(first->second.GetElementEndPoint(first->second.NearEnd()));
            walkGoesOnAt = &goesOnAt;
        } else if (next->first > it->first + 1.0f) {
            goesOnAt = To2d(next->second.GetElementEndPoint(next->second.NearEnd()));
            walkGoesOnAt = &goesOnAt;
        }
        AppendEntryVertices(it->second, walkGoesOnAt, vertices);
        ThrowIfCancelled();
    }
}

}  // namespace

int CMrvClosedLoop::BuildVertexBulges(const CTracedLoop& loop, VertexList& vertices)
{
    GuardStep(
        L"BuildVertexBulges", [&] { AppendLoopVertices(loop, vertices); },
        [&] { vertices.clear(); });
    return RESULT_DONE;
}
