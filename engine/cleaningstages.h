// The cleaning stages that bring one element set's working list into a state the node graph
// can be built on: no unusable numbers, no curve so small it is really a point, no point lying
// on a curve end, no shallow arc, every element cut at its left-most point.
#pragma once

#include <list>
#include <set>
#include <utility>
#include <vector>

#include "engine/element.h"

// 700 for an empty list, else 100; every element marked invalid is freed.
int PurgeInvalidElements(ElementList& list);

// Points that stand for collapsed pieces and serve the refinement only as fix points.
typedef std::vector<AcGePoint2d> LoosePointVector;

// Replaces every element that is too small to stay a curve by point elements at its collapse
// points (appended at the end). With `loosePoints`, the finite collapse points are appended
// there, in the same order, instead of becoming point elements; a point on the very spot of the
// one appended before it is not appended again. The number of collapse points.
int CollapseTinyElements(ElementList& list, LoosePointVector* loosePoints = nullptr);

// The points that stand for an element too small to stay a curve; none when it stays. 100.
int GetCollapsePoints(const CMrvElement& element, std::vector<AcGePoint2d>& points);

// Frees every point element that lies within 3 * m_ElementalFuzz of a curve end or of an
// earlier point element; the point elements end at the back of the list. 100.
int DropPointElements(ElementList& list);

// An element end: the element's position and its end code (1 start, 2 end, 4 point element).
typedef std::pair<ElementList::iterator, char> ElementEnd;
struct CompareElementEnds {
    bool operator()(const ElementEnd& a, const ElementEnd& b) const
    {
        if ((*a.first)->m_Id != (*b.first)->m_Id)
            return (*a.first)->m_Id < (*b.first)->m_Id;
        return a.second < b.second;
    }
};
typedef std::set<ElementEnd, CompareElementEnds> CoveredEndSet;

const char END_START = 1;
const char END_END = 2;
const char END_POINT = 4;

// Moves the point elements to the end of the list and puts into `covered` every element end
// that lies within `tolerance` of an end of another element.
void CollectCoveredEnds(ElementList& list, double& tolerance, CoveredEndSet& covered);

// Replaces every arc whose middle lies within m_SubFuzz of its chord by a line, in place. 100.
int FlattenShallowArcs(ElementList& list);

// Frees every curve element that repeats an earlier one (the same middle and end points within
// m_ElementalFuzz, in either direction), as the refinement would after the cuts: a plan pasted
// twice or a block exploded over itself then costs no pairwise work per copy. Copies that
// differ by more are left to the refinement, which takes them apart piece by piece, so the areas
// stay what they were. The number of elements freed.
int RemoveDuplicateElements(ElementList& list);

// Cuts every arc, open spline and open ellipse at its left-most point. 100.
int SplitAtExtremePoints(ElementList& list);
// True when the element was cut there and its pieces appended to `output`.
bool SplitAtLeftmostPoint(const CMrvElement& element, ElementList& output);

// 700 for an empty list, else the number of curve elements no longer than m_ElementalFuzz
// freed; point elements stay.
int RemoveShortElements(ElementList& list);
