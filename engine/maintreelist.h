// The main tree list stage: finds every crossing, touch and near-touch within the gap tolerance
// among the elements of one set, through the size-class segment trees, and cuts the elements
// there so that elements which meet do so at their ends.
#pragma once

#include <boost/any.hpp>
#include <boost/container/vector.hpp>

#include "engine/cleaningstages.h"
#include "engine/element.h"
#include "engine/elementsets.h"

// A point where elements cross; the holder holds the ElementSet of those elements, or is empty
// once the record was merged into another.
struct IntersectionPoint {
    AcGePoint2d m_Point;
    boost::any m_Elements;
};
typedef boost::container::vector<IntersectionPoint> IntersectionList;

// A closest point, and its curve parameter when the search knows it.
struct ClosestPointResult {
    AcGePoint2d m_Point;
    boost::any m_Param;
};

// 700 when the list holds nothing but point elements (they stay); else 100, with the elements
// cut where they meet. With `collapsed`, pieces that the next collapse would take are left
// there instead of in the list.
int BuildMainTreeList(ElementList& list, CollapsedPieces* collapsed = nullptr);

// Merges the records that lie within m_ElementalFuzz of one record into it. 100.
int MergeIntersectionPoints(IntersectionList& points);

ClosestPointResult ClosestPointOnElement(const CMrvElement& element, const AcGePoint2d& point);

// Where the element is cut for a point that comes closer than the gap tolerance: the parameter
// of its closest point to `point`. False when the point stays farther or that closest point
// has no parameter on the curve.
bool NearCutParam(const CMrvElement& element, const AcGePoint2d& point, double& param);

// Cuts the element at its m_SplitParams (emptied afterwards); 700 without a curve or
// parameters, else the result of the split.
int SplitElementAtParams(CMrvElement& element, ElementList& output);
