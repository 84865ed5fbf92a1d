// The second cleaning pass of an element set: pieces that lie twice go, coinciding element ends
// become one fix point, small gaps between ends are closed by hull outlines, curves crossing an
// outline are cut there, and no point element or element of no real length is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/cleaningstages.h"
#include "engine/element.h"
#include "engine/ringindex.h"

// 700 for an empty list and no loose points, else 100; the list is refined in place. The loose
// points are fix points like the ends of point elements, entered after them.
int RefineElementSet(ElementList& list, const LoosePointVector& loosePoints = LoosePointVector());
// The same, but the loose points' memory is given back as soon as they are entered, before the
// refinement makes its hulls and pieces; the vector is left empty.
int RefineElementSet(ElementList& list, LoosePointVector&& loosePoints);

// Told, on the refining thread, when the refinement begins each of its long steps ("redundant
// elements", "coincident ends", "hull grouping", "hull crossings", "hull segments"); for tests
// and measuring tools. An empty function: none.
void SetRefinementStepObserver(std::function<void(const wchar_t* step)> observer);
// The number of closed elements dropped because an earlier closed element repeats them.
int RemoveDuplicateClosedElements(ElementList& list);
// The number of elements dropped because an earlier element has the same middle point and the
// same end points, in either direction, within `tolerance`.
int RemoveRedundantElements(ElementList& list, double& tolerance);

// What an end-point record carries besides its point. Ends of one owner (an element or a loose
// point) share its number and never make each other redundant. Eight bytes: a large set has
// millions of ends, and the marks are read in no order while the ends are compared.
struct EndPointMark {
    char m_Redundant = 0;
    short m_Type = ELEMENT_NONE;  // the owner's; ELEMENT_POINT for a loose point
    std::uint32_t m_Owner = 0;
};
// Marks every end point that coincides with an earlier one of another element; 100. The
// records' payloads index `marks`; their points are left in working-plane coordinates.
int MarkCoincidentEndPoints(RingRecordVector& table, std::vector<EndPointMark>& marks,
                            double& elementalFuzz, double& subFuzz);
// True when a is strictly nearer to the reference point than b.
bool NearerToPoint(const AcGePoint2d& reference, const AcGePoint2d& a, const AcGePoint2d& b);
