// Cutting one element, a database curve or a 2D curve at parameters of its curve. The element
// given is never changed: its pieces are new elements, and the caller replaces it by them.
#pragma once

#include <deque>
#include <list>
#include <vector>

#include <boost/container/flat_set.hpp>

#include "engine/element.h"

class CollapsedPieces;

// Sorts the parameters (stable) and drops those nearer than `tolerance` to the kept parameter
// before them; the first and the last are always kept. 700 for an empty list, else 100.
int ThinParameterList(std::list<double>& params, double tolerance);

// Appends a new element for every piece of `element` cut at `params`, in parameter order:
// 100 when pieces were appended (the list is then empty), 700 when nothing was cut.
int SplitElementsAtIntersections(const CMrvElement& element, std::list<double>& params,
                                 ElementList& output);

// The same cut for a line at the sorted parameters of a set, gathered in `buffer`, which the
// caller keeps from one line to the next: no list node per parameter. Any other element is cut
// by SplitElementsAtIntersections. With `collapsed`, a piece too small to stay a curve goes there
// instead of to `output`. 100 when the line was cut, 700 when nothing was cut.
int SplitLineAtParams(const CMrvElement& element, const boost::container::flat_set<double>& params,
                      std::vector<double>& buffer, ElementList& output,
                      CollapsedPieces* collapsed = nullptr);

// Cuts the database curve at the parameters (its exact start and end parameter are skipped)
// and appends the new, non-resident pieces to `pieces`, which the caller owns. 100 or 700.
int SplitDatabaseCurve(const AcRxObject* object, std::list<double>& params,
                       CollectedCurveList& pieces);

// Cuts a 2D curve at the parameters into new pieces that the caller takes over; the curve
// itself is not changed. The pieces always cover the curve's whole interval. 100 or 700.
int SplitCurve2d(const AcGeCurve2d& curve, std::list<double>& params,
                 std::deque<AcGeCurve2d*>& pieces);
