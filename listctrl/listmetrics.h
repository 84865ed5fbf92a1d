// The arithmetic of the list's geometry that owns no state: rows that fit a view, the vertical
// scroll range, the steps of a smooth scroll, and which header column or divider lies under a
// point.
#pragma once

#include <vector>

// Rows of rowHeight that fit in a height, at least 1; with partial, a row cut at the bottom
// counts too.
int RowsInView(int areaHeight, int rowHeight, bool partial);

// The maximum of the vertical scroll range (pixels) for a page of the given height: the range
// ends where the last row stands as the last whole row of the view, so the view never scrolls
// past it. 0 when all rows fit (no scroll bar).
int VerticalScrollMaximum(int itemCount, int rowHeight, int pageHeight);

// The plan of an animated scroll by a number of rows: the pixels still to go, the pixels of each
// fast step, and the count of single-pixel steps that end it (4 to 8).
struct SmoothScrollPlan {
    int offset = 0;
    int step = 0;
    int slowSteps = 0;
};
SmoothScrollPlan PlanSmoothScroll(int rows, int rowHeight);
// One frame: moves the offset on; false when the animation is over. Every plan ends, whatever
// its numbers: a step never stands still.
bool AdvanceSmoothScroll(SmoothScrollPlan& plan);

// Hit test of the header's columns by x, given the column widths in display order and the
// horizontal scroll position. The divider zone (from 5 pixels left to 4 pixels right of a
// column's right edge) is tested before the column's inside.
enum : unsigned {
    HEADER_HIT_DIVIDER = 1,        // the point is on a divider
    HEADER_HIT_LEFT_OF_EDGE = 2,   // left of the edge, or one of the last two columns
    HEADER_HIT_RIGHT_OF_EDGE = 4,  // right of the edge: the column is the last zero-width one
};
struct HeaderHit {
    bool hit = false;
    int column = -1;
    unsigned flags = 0;
};
HeaderHit HitTestHeaderColumns(const std::vector<int>& widths, int scroll, int x);
