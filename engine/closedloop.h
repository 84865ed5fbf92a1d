// The area object: one closed region the engine found, as a counter-clockwise ring of points
// with its islands, measures, an inside point, its envelope, marks and an id.
#pragma once

#include <deque>
#include <list>
#include <map>
#include <vector>

#include <boost/container/deque.hpp>
#include <boost/container/list.hpp>

#include "engine/curvemeasures.h"
#include "engine/element.h"
#include "engine/looptrace.h"
#include "engine/ringgeometry.h"
#include "engine/vertexlist.h"

class AcDbEntity;
class CMrvClosedLoop;

// Area objects held by value; positions stay valid while the object stays in the list.
typedef boost::container::list<CMrvClosedLoop> ClosedLoopList;
typedef boost::container::deque<ClosedLoopList::iterator> LoopPositionDeque;

// The points of an outline under running keys, in key order, which is the order of insertion.
typedef std::vector<std::pair<int, AcGePoint3d>> TmpPointMap;
// The sample points of one spline or ellipse element.
typedef std::deque<AcGePoint2d> PointDeque;
// New entities in no database; the list's owner deletes them.
typedef std::list<AcDbEntity*> EntityList;

// The last area-object id handed out; never reset while the module is loaded.
extern int g_LoopCounter;

enum OutputEntityMode {
    OUTPUT_HATCH_AND_POLYLINES = 0,
    OUTPUT_POLYLINES = 1,
    OUTPUT_HATCH = 2,
};

class CMrvClosedLoop {
public:
    // Takes the loop's entries over (the caller's loop is left empty); needs two or more.
    explicit CMrvClosedLoop(CTracedLoop& loop);
    // Refers to one closed element (not owned).
    explicit CMrvClosedLoop(CMrvElement* element);
    // Everything but the islands, with a fresh id and measures to be computed again.
    CMrvClosedLoop(const CMrvClosedLoop& other);
    CMrvClosedLoop& operator=(const CMrvClosedLoop&) = default;
    ~CMrvClosedLoop();

    double GetSignedArea() const { return m_Area; }
    // Net area and perimeter, measured once and cached: the exact measures of the bulged
    // outlines whenever they can be had, the ring's otherwise; -1.0 when nothing is positive.
    double GetArea();
    double GetPerimeter();
    // Exact measures of the outlines, arcs by their bulges and splines and ellipses on their
    // own curves: outer area less the holes, and the outer length; both -1.0 when the object
    // has no outline.
    void AreaAndPerimeterByPolyline(double& area, double& perimeter) const;
    void ResetCachedMeasures();

    // Moves the inside point off the islands: after the islands are known, a point inside the
    // outer ring and outside every island ring.
    void RefreshInsidePoint();

    bool IsRemovalMarked() const { return m_RemovalMark != 0; }
    bool HasElement() const { return m_Element != nullptr; }
    CMrvElement* GetElement() const { return m_Element; }
    const LoopBox& GetEnvelope() const { return m_Envelope; }
    void SetEnvelope(const LoopBox& envelope) { m_Envelope = envelope; }
    bool IsFilled() const { return m_Filled != 0; }
    void SetFilled(bool filled) { m_Filled = filled ? 1 : 0; }
    int GetId() const { return m_Id; }
    const LoopPoint& GetInsidePoint() const { return m_Centroid; }

    // The closed outline as polyline vertices: the element's own outline, or the traced loop
    // walked with its bulges. Empty when the object has none.
    void BuildOuterOutline(VertexList& vertices) const;

    // Output entities: 0 hatch and polylines, 1 polylines, 2 hatch; others create nothing.
    int CreateEntities(int mode, EntityList& entities) const;
    int CreateHatch(const VertexList& outer, EntityList& entities) const;
    static int CreatePolyline(const VertexList& vertices, EntityList& entities);

    // The outline's points in walking order, arcs divided finely enough to follow their curves.
    static int BuildPointRings(const CTracedLoop& loop, TmpPointMap& points);
    // The outline's vertices in walking order with the bulges of its arcs. Raises the cancel
    // with the list emptied.
    static int BuildVertexBulges(const CTracedLoop& loop, VertexList& vertices);

    LoopPositionDeque m_Islands;
    LoopPolygon m_Polygon;
    CTracedLoop m_TracedLoop;
    std::vector<VertexList> m_IslandOutlines;
    CMrvElement* m_Element = nullptr;
    double m_Area = 0.0;
    double m_CachedArea = -1.0;
    LoopPoint m_Centroid{0.0, 0.0};
    double m_Perimeter = 0.0;
    double m_CachedPerimeter = -1.0;
    LoopBox m_Envelope{LoopPoint(0.0, 0.0), LoopPoint(0.0, 0.0)};
    char m_Filled = 0;
    char m_RemovalMark = 0;
    int m_Id = 0;

private:
    // The outer outline's exact measures once taken: its elements never change, so they
    // outlast every reset of the cached net measures, which islands change.
    struct OuterMeasures {
        bool taken = false;
        bool hasOutline = false;
        double signedArea = 0.0;
        double length = 0.0;
    };
    OuterMeasures m_OuterMeasures;

    void TakeOuterMeasures();
    void MeasureRing();
    void FillMeasureCaches();
    void PlaceInsidePoint(const std::vector<const LoopRing*>& holes);
    double OuterOutlineArea() const;
    // The outer outline's signed area and length, its spline and ellipse stretches measured on
    // the curves themselves; false when the object has no outline.
    bool MeasureOuterOutline(double& signedArea, double& length) const;
    CurveExcess OuterOutlineExcess() const;
    double IslandOutlinesArea() const;
};

// Appends the map's points in key order (forward) or reversed, then the first point again.
int AppendPointMapToRing(const TmpPointMap& points, LoopRing& ring, bool forward);
