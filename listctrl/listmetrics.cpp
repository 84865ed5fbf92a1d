/*
 * Turns row counts, heights and column widths into scroll ranges, animation steps and header hits,
 * using only its arguments. RowsInView also serves the scroll range, and a plan from
 * PlanSmoothScroll is passed to AdvanceSmoothScroll once per frame until that returns false.
 */
#include "listctrl/listmetrics.h"

#include <algorithm>

namespace {

const int kFewestSlowSteps = 4;
const int kMostSlowSteps = 8;
const int kDividerLeft = 5;
const int kDividerRight = 4;

}  // namespace

int RowsInView(int areaHeight, int rowHeight, bool partial)
{
    if (rowHeight <= 0)
        return 1;
    int rows = areaHeight / rowHeight;
    if (partial && areaHeight % rowHeight > 0)
        ++rows;
    return std::max(rows, 1);
}

int VerticalScrollMaximum(int itemCount, int rowHeight, int pageHeight)
{
    if (rowHeight <= 0 || itemCount * rowHeight <= pageHeight)
        return 0;
    int firstOfLastPage = std::max(0, itemCount - RowsInView(pageHeight, rowHeight, false));
    // Ten rows of 20 in a page of 90 show 4 whole rows, so the last page starts at row 6 and the
    // maximum is 120 + 90 - 1 = 209.
    return firstOfLastPage * rowHeight + std::max(pageHeight, 1) - 1;
}

SmoothScrollPlan PlanSmoothScroll(int rows, int rowHeight)
{
    SmoothScrollPlan plan;
    rows = std::abs(rows);
    plan.offset = rows * rowHeight;
    plan.slowSteps = std::clamp(rows, kFewestSlowSteps, kMostSlowSteps);
    // Three rows of 20 give offset 60, 4 slow steps and a step of 14: the offset runs 46, 32, 18,
    // 4, then falls by single pixels.
    plan.step = std::max(1, (plan.offset - plan.slowSteps) / plan.slowSteps);
    return plan;
}

bool AdvanceSmoothScroll(SmoothScrollPlan& plan)
{
    if (plan.offset > plan.slowSteps) {
        plan.offset -= plan.step;
        if (plan.offset < plan.step)
            plan.offset = plan.slowSteps;
    } else {
        plan.offset -= 1;
    }
    return plan.offset >= 0;
}

HeaderHit HitTestHeaderColumns(const std::vector<int>& widths, int scroll, int x)
{
    HeaderHit h;
    int count = (int)widths.size();
    int left = -scroll;
    for (int i = 0; i < count; ++i) {
        int edge = left + widths[i];
        if (x >= edge - kDividerLeft && x <= edge + kDividerRight) {
            h.hit = true;
            h.flags |= HEADER_HIT_DIVIDER;
            // With widths 100, 0, 0, 80, x = 98 gives column 0 and x = 102 gives column 2.
            if (x < edge || i >= count - 2) {
                h.flags |= HEADER_HIT_LEFT_OF_EDGE;
                h.column = i;
            } else {
                // Right of the edge: the divider belongs to the last of the zero-width columns
                // that follow, which could not be reached otherwise.
                int last = i;
                while (last + 1 < count && widths[last + 1] == 0)
                    ++last;
                h.flags |= HEADER_HIT_RIGHT_OF_EDGE;
                h.column = last;
            }
            return h;
        }
        if (x > left && x < edge) {
            h.hit = true;
            h.column = i;
            return h;
        }
        left = edge;
    }
    return h;
}
