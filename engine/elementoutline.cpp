#include "engine/element.h"

#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

namespace {

// Bulge of a half circle: the tangent of a quarter of pi.
constexpr double kHalfCircleBulge = 1.0;

const AcGeCircArc2d* CircleOf(const CMrvElement& element)
{
    if (element.m_Type != ELEMENT_ARC && element.m_Type != ELEMENT_CIRCLE)
        return nullptr;
    return dynamic_cast<const AcGeCircArc2d*>(element.m_Curve.get());
}

}  // namespace

int CMrvElement::GetClosedOutline(OutlineVertexList& vertices) const
{
    vertices.clear();
    if (const AcGeCircArc2d* circle = CircleOf(*this)) {
        const AcGePoint2d c = circle->center();
        const double r = circle->radius();
        vertices.push_back(OutlineVertex{c.x - r, c.y, kHalfCircleBulge});
        vertices.push_back(OutlineVertex{c.x + r, c.y, kHalfCircleBulge});
        return RESULT_DONE;
    }
    if (!IsElementClosed())
        return RESULT_DONE;
    if (m_Samples.empty()) {
        ShowWarningBox(L"\nError 22-11-09");
        return RESULT_DONE;
    }
    std::deque<AcGePoint2d> points;
    GetSamplePoints(points);
    for (const AcGePoint2d& p : points)
        vertices.push_back(OutlineVertex{p.x, p.y, 0.0});
    return RESULT_DONE;
}

// Two counter-clockwise half circles, the upper one first, from the right-most point to the
// left-most and back; an arc stands for its whole circle.
int CMrvElement::SplitCircleIntoArcs(ElementList& target) const
{
    const AcGeCircArc2d* circle = CircleOf(*this);
    if (!circle)
        return RESULT_DONE;
    const AcGePoint2d c = circle->center();
    const double r = circle->radius();
    const AcGePoint2d right(c.x + r, c.y);
    const AcGePoint2d left(c.x - r, c.y);
    target.push_back(
        new CMrvElement(new AcGeCircArc2d(right, left, kHalfCircleBulge, false), ELEMENT_ARC));
    target.push_back(
        new CMrvElement(new AcGeCircArc2d(left, right, kHalfCircleBulge, false), ELEMENT_ARC));
    return RESULT_DONE;
}
