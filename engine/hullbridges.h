// Working over all hulls of one refinement together: curves that cross a closed outline are
// cut where they cross it, outlines that cross one another get common vertices, and hulls that
// lie close but do not touch are joined by bridge lines.
#pragma once

#include <deque>
#include <list>
#include <utility>
#include <vector>

#include "engine/hullgrouping.h"

struct CompareElementPositionsById {
    bool operator()(const ElementList::iterator& a, const ElementList::iterator& b) const
    {
        return (*a)->m_Id < (*b)->m_Id;
    }
};
// Element positions, each once and in id order, with the parameters at which outlines cross
// them. A vector, not a map of holders: a large set cuts tens of thousands of elements, and a
// node and a holder for each cost more than the cutting that reads them in order once.
typedef std::vector<std::pair<ElementList::iterator, std::list<double>>> HullSplitTable;

// 700 for an empty hull list, else 100: fills the split table, inserts crossing points into the
// outlines and appends the bridge lines to the end of `output`.
int ProcessHulls(HullList& hulls, ElementList& working, ElementList& output,
                 HullSplitTable& splits);
// 100; appends the parameters on the element's curve where the closed outline crosses it, and
// inserts the crossing points into the outline.
int IntersectHullWithCurve(CMrvConvexHull& hull, const CMrvElement& element,
                           std::list<double>& params);
// True when the two outlines share any point: touching edges and overlapping interiors alike.
bool HullsTouch(const CMrvConvexHull& a, const CMrvConvexHull& b);
// Inserts the points where the two outlines cross into both of them, so the segments made from
// them meet in common vertices; returns the number of points inserted.
int InsertOutlineCrossings(CMrvConvexHull& a, CMrvConvexHull& b);
// 100; `points` receives the point of b nearest to a's outline, then the point of a nearest to it.
int MatchNearestHullPoints(const CMrvConvexHull& a, const CMrvConvexHull& b,
                           std::deque<AcGePoint2d>& points);
