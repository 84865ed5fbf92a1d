// The boundary polylines of listed areas, written into the drawing as ordinary objects: one
// colour per area as the settings' colour mode says, the settings' polyline width, the output
// layer, moved onto the working plane, each recorded under its area as an inserted object.
#pragma once

#include "dialogs/insertedobjects.h"
#include "run/fillcolors.h"

#include "database/dbcolor.h"
#include "database/dbid.h"
#include "geometry/geplane.h"

#include <vector>

class AcDbDatabase;
class CMrvClosedLoop;
class CSettingsData;

enum BoundaryColorMode {
    BOUNDARY_COLOR_CURRENT = 0,   // the drawing's current entity colour (CECOLOR)
    BOUNDARY_COLOR_FAVORITE = 1,  // the settings' favourite colour
    BOUNDARY_COLOR_RANDOM = 2,    // a random colour per area
};

// The colours of one boundary command, one per area.
class CBoundaryColors {
public:
    CBoundaryColors(const CSettingsData& settings, const AcDbDatabase* database);
    AcCmColor Next();

private:
    int m_Mode;
    AcCmColor m_Fixed;
    CFillColorGenerator m_Random;
};

// Where boundaries go: the block that receives them, their layer, the plane they lie on.
struct BoundaryTarget {
    AcDbObjectId blockId;
    AcDbObjectId layerId;
    AcGePlane plane;
};

// Appends the boundary polylines of the areas, in the order given, and registers each under
// its area's id. A polyline the drawing refuses is reported, left out, and the rest go on.
void InsertAreaBoundaries(const std::vector<const CMrvClosedLoop*>& areas,
                          const BoundaryTarget& target, const CSettingsData& settings,
                          InsertedObjectsMap& inserted);
