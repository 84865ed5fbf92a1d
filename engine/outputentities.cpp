// Output entities of an area object: a solid hatch with the islands as holes, and closed
// lightweight polylines.
#include <memory>

#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "engine/closedloop.h"
#include "shell/mrvexception.h"

namespace {

// The hatch loop of one outline: its points with the first repeated, and the bulges.
void HatchLoopArrays(const VertexList& vertices, AcGePoint2dArray& points, AcGeDoubleArray& bulges)
{
    for (const PolylineVertex& vertex : vertices) {
        points.append(VertexPoint(vertex));
        bulges.append(vertex.bulge);
    }
    // The list must not be empty, since front() is read here; CreateHatch skips empty outlines
    // before calling. Repeating the bulge as well keeps both arrays the same length: 4 vertices
    // give 5 points and 5 bulges.
    points.append(VertexPoint(vertices.front()));
    bulges.append(vertices.front().bulge);
}

}  // namespace

// Appends the hatch first, then the outer polyline, then one per non-empty island. An unknown mode
// or an empty outer outline leaves the list as it was and still returns RESULT_DONE.
int CMrvClosedLoop::CreateEntities(int mode, EntityList& entities) const
{
    if (mode != OUTPUT_HATCH_AND_POLYLINES && mode != OUTPUT_POLYLINES && mode != OUTPUT_HATCH)
        return RESULT_DONE;
    VertexList outer;
    BuildOuterOutline(outer);
    if (outer.empty())
        return RESULT_DONE;
    if (mode == OUTPUT_HATCH_AND_POLYLINES || mode == OUTPUT_HATCH)
        CreateHatch(outer, entities);
    if (mode == OUTPUT_HATCH_AND_POLYLINES || mode == OUTPUT_POLYLINES) {
        CreatePolyline(outer, entities);
        for (const VertexList& island : m_IslandOutlines)
            CreatePolyline(island, entities);
    }
    return RESULT_DONE;
}

int CMrvClosedLoop::CreateHatch(const VertexList& outer, EntityList& entities) const
{
    if (outer.empty())
        return RESULT_DONE;
    // Owned here until release(), so an exception while the loops are built frees the hatch.
    std::unique_ptr<AcDbHatch> hatch(new AcDbHatch());
    hatch->setNormal(AcGeVector3d::kZAxis);
    hatch->setElevation(0.0);
    hatch->setAssociative(false);
    hatch->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    // The normal style alternates filled and unfilled areas from the outside inward, which turns
    // the islands into holes.
    hatch->setHatchStyle(AcDbHatch::kNormal);

    AcGePoint2dArray points;
    AcGeDoubleArray bulges;
    HatchLoopArrays(outer, points, bulges);
    hatch->appendLoop(AcDbHatch::kExternal, points, bulges);
    for (const VertexList& island : m_IslandOutlines) {
        if (island.empty())
            continue;
        AcGePoint2dArray islandPoints;
        AcGeDoubleArray islandBulges;
        HatchLoopArrays(island, islandPoints, islandBulges);
        hatch->appendLoop(AcDbHatch::kDefault, islandPoints, islandBulges);
    }
    // The fill is computed from the loops, so this follows the last appendLoop.
    hatch->evaluateHatch();
    entities.push_back(hatch.release());
    return RESULT_DONE;
}

int CMrvClosedLoop::CreatePolyline(const VertexList& vertices, EntityList& entities)
{
    if (vertices.empty())
        return RESULT_DONE;
    std::unique_ptr<AcDbPolyline> polyline(
        new AcDbPolyline(static_cast<unsigned int>(vertices.size())));
    unsigned int index = 0;
    for (const PolylineVertex& vertex : vertices) {
        polyline->addVertexAt(index, VertexPoint(vertex));
        // The bulge is set by index, so its vertex must be added first.
        polyline->setBulgeAt(index, vertex.bulge);
        ++index;
    }
    // Closing adds the last segment, shaped by the last vertex's bulge, so the first point is not
    // repeated as in the hatch loop.
    polyline->setClosed(true);
    entities.push_back(polyline.release());
    return RESULT_DONE;
}
