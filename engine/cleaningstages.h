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

// The collapse points of pieces that the main tree list cut and found too small to stay curves,
// so that it never made them: the collapse after it takes their points where the pieces would
// have stood in its walk. Pieces are cut in the order of their ids and follow one another in the
// list, so each group is placed by its piece's id; the point elements that the main tree list
// puts behind its pieces (the first of them is the boundary) come after every group.
class CollapsedPieces {
public:
    // Room for this many more points and pieces, so that the blocks are not copied while they
    // grow; pages of them that are never written cost nothing.
    void Reserve(std::size_t points, std::size_t pieces);
    // When the line piece from `from` to `to` would collapse as an element, keeps its points
    // under the id the element would have had (the id is taken) and returns true: the caller
    // then makes no element of it.
    bool TakeLine(const AcGePoint2d& from, const AcGePoint2d& to);
    bool empty() const { return m_Groups.empty(); }
    std::size_t PointCount() const { return m_Points.size(); }
    void clear();
    // Appends the groups of `other` (cut later) and empties it.
    void Append(CollapsedPieces& other);
    void SetBoundary(const CMrvElement* first) { m_Boundary = first; }

    // For the collapse, which walks its list and calls these in the order of the walk.
    // Hands `emit` the points of every group that comes before `element` in the walk (all of
    // them before the boundary), group after group.
    template <typename Emit>
    void EmitBefore(const CMrvElement& element, Emit&& emit)
    {
        while (IsBefore(element))
            EmitGroup(emit);
    }
    template <typename Emit>
    void EmitRest(Emit&& emit)
    {
        while (m_Next < m_Groups.size())
            EmitGroup(emit);
    }
    // Passes over the groups that come before `element`, leaving their points for Merge.
    void SkipBefore(const CMrvElement& element)
    {
        while (IsBefore(element))
            ++m_Next;
    }
    // The number of groups passed so far: a point of the walk collapsed now comes after them.
    std::size_t Passed() const { return m_Next; }
    // Appends the points of every group, and each of `others` (groups passed, point) after the
    // groups passed when it was made, to `loosePoints` as the collapse would append them one by
    // one. The points are moved, not copied, when nothing else is to be appended.
    void Merge(LoosePointVector& loosePoints,
               const std::vector<std::pair<std::size_t, AcGePoint2d>>& others);

private:
    bool IsBefore(const CMrvElement& element) const
    {
        return m_Next < m_Groups.size() &&
               (&element == m_Boundary || m_Groups[m_Next].first < element.m_Id);
    }
    template <typename Emit>
    void EmitGroup(Emit& emit)
    {
        const std::size_t first = m_Next == 0 ? 0 : m_Groups[m_Next - 1].second;
        for (std::size_t i = first; i < m_Groups[m_Next].second; ++i)
            emit(m_Points[i]);
        ++m_Next;
    }

    std::vector<AcGePoint2d> m_Points;
    // (id of the piece, end of its points in m_Points), in cutting order.
    std::vector<std::pair<int, std::size_t>> m_Groups;
    std::size_t m_Next = 0;
    const CMrvElement* m_Boundary = nullptr;
    std::vector<AcGePoint2d> m_Scratch;
};

// Replaces every element that is too small to stay a curve by point elements at its collapse
// points (appended at the end). With `loosePoints`, the finite collapse points are appended
// there, in the same order, instead of becoming point elements; a point on the very spot of the
// one appended before it is not appended again. With `collapsed`, the points of its pieces are
// taken in their places as if the pieces were in the list. The number of collapse points.
int CollapseTinyElements(ElementList& list, LoosePointVector* loosePoints = nullptr,
                         CollapsedPieces* collapsed = nullptr);

// The points that stand for an element too small to stay a curve; none when it stays. 100.
int GetCollapsePoints(const CMrvElement& element, std::vector<AcGePoint2d>& points);

// DivideParameterRange and SampleByLength for a curve of this length and closure, element or not.
int DivideCurveRange(const AcGeCurve2d& curve, double length, bool closed, double divisionLength,
                     std::vector<double>& params);
int SampleCurveByLength(const AcGeCurve2d& curve, double length, bool closed, double step,
                        std::vector<AcGePoint2d>& points);
// SampleCurveByLength for a segment, to the last bit, without a virtual call per sample.
int SampleSegmentByLength(const AcGeLineSeg2d& line, double length, bool closed, double step,
                          std::vector<AcGePoint2d>& points);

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
