// The main tree list stage: finds every crossing, touch and near-touch within the gap tolerance
// among the elements of one set, through the size-class segment trees, and cuts the elements
// there so that elements which meet do so at their ends.
#pragma once

#include <cstddef>
#include <vector>

#include <boost/any.hpp>

#include "engine/cleaningstages.h"
#include "engine/element.h"
#include "engine/elementsets.h"

// Points where elements cross, each with the ids of the elements that meet there: the two of a
// crossing as the pair search finds it, or those of every record merged into it. The ids of all
// records share one block: a set of its own per crossing cost three heap blocks, and a large plan
// has well over a hundred thousand crossings.
class IntersectionList {
public:
    struct Record {
        AcGePoint2d m_Point;
        // The record's ids in the shared block, ascending, each once.
        std::size_t m_First;
        std::size_t m_Count;
        // False once the record was merged into another.
        bool m_Held;
    };

    // A crossing of the elements with ids `a` and `b`.
    void Add(const AcGePoint2d& point, int a, int b);
    // Makes record `i` hold the union of the ids of the records at `merged` (which may include
    // `i`), and those records give theirs up.
    void Join(std::size_t i, const std::vector<std::size_t>& merged);

    std::size_t size() const { return m_Records.size(); }
    bool empty() const { return m_Records.empty(); }
    void clear()
    {
        m_Records.clear();
        m_Ids.clear();
    }
    const Record& operator[](std::size_t i) const { return m_Records[i]; }
    std::vector<Record>::const_iterator begin() const { return m_Records.begin(); }
    std::vector<Record>::const_iterator end() const { return m_Records.end(); }
    const int* IdsBegin(const Record& record) const { return m_Ids.data() + record.m_First; }
    const int* IdsEnd(const Record& record) const { return IdsBegin(record) + record.m_Count; }

private:
    std::vector<Record> m_Records;
    std::vector<int> m_Ids;
};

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
