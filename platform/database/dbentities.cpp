// The record names of drawing files and the classes that model them.
#include "database/db2dpolyline.h"
#include "database/dbarena.h"
#include "database/dbarc.h"
#include "database/dbblockref.h"
#include "database/dbellipse.h"
#include "database/dbhatch.h"
#include "database/dbline.h"
#include "database/dbmpolygon.h"
#include "database/dbmline.h"
#include "database/dbpoint.h"
#include "database/dbpolyline.h"
#include "database/dbregion.h"
#include "database/dbspline.h"
#include "database/dbtable.h"
#include "database/dbtext.h"
#include "database/dxf/dxffactory.h"
#include "database/dxf/dxffiler.h"

namespace {

// Scans the half-open range from begin up to end and stops at the first match, so an earlier group
// wins over a later one of the same code. Indexing is unchecked: end must not exceed
// groups.size().
int firstInt(const DxfGroupList& groups, size_t begin, size_t end, int code, int fallback)
{
    for (size_t i = begin; i < end; ++i)
        if (groups[i].code == code)
            return DxfInFiler::asInt(groups[i]);
    return fallback;
}

}  // namespace

// Picks the class by exact, case-sensitive record name and creates it through the arena. The
// groups are consulted only where one name covers several classes or flags. Null means the record
// has no modelled class, so callers must test for it.
AcDbEntity* dxfCreateModelledEntity(const std::string& name, const DxfGroupList& groups,
                                    size_t begin, size_t end, DbObjectArena* arena)
{
    if (name == "LINE")
        return dbMakeObject<AcDbLine>(arena);
    if (name == "CIRCLE")
        return dbMakeObject<AcDbCircle>(arena);
    if (name == "ARC")
        return dbMakeObject<AcDbArc>(arena);
    if (name == "ELLIPSE")
        return dbMakeObject<AcDbEllipse>(arena);
    if (name == "LWPOLYLINE")
        return dbMakeObject<AcDbPolyline>(arena);
    if (name == "SPLINE")
        return dbMakeObject<AcDbSpline>(arena);
    if (name == "POINT")
        return dbMakeObject<AcDbPoint>(arena);
    if (name == "TEXT")
        return dbMakeObject<AcDbText>(arena);
    if (name == "MTEXT")
        return dbMakeObject<AcDbMText>(arena);
    if (name == "ACAD_TABLE")
        return dbMakeObject<AcDbTable>(arena);
    if (name == "MPOLYGON")
        return dbMakeObject<AcDbMPolygon>(arena);
    if (name == "REGION")
        return dbMakeObject<AcDbRegion>(arena);
    if (name == "MLINE")
        return dbMakeObject<AcDbMline>(arena);
    if (name == "HATCH")
        return dbMakeObject<AcDbHatch>(arena);
    if (name == "INSERT") {
        // Missing counts default to 1, so only a real grid gives the multiple insert: 70 = 3
        // without a 71 does, 70 = 1 with 71 = 1 does not.
        const bool multiple =
            firstInt(groups, begin, end, 70, 1) > 1 || firstInt(groups, begin, end, 71, 1) > 1;
        AcDbBlockReference* ref = multiple ? dbMakeObject<AcDbMInsertBlock>(arena)
                                           : dbMakeObject<AcDbBlockReference>(arena);
        ref->setHasAttributes(firstInt(groups, begin, end, 66, 0) != 0);
        return ref;
    }
    if (name == "POLYLINE") {
        const int flags = firstInt(groups, begin, end, 70, 0);
        // Mesh bits are tested first, so they win over bit 8. Flags 9 (8 + 1) give a 3D polyline,
        // 1 gives a 2D one, and 80 (64 + 16) gives null.
        if (flags & (16 | 64))
            return nullptr;  // meshes are kept as they are
        if (flags & 8)
            return dbMakeObject<AcDb3dPolyline>(arena);
        return dbMakeObject<AcDb2dPolyline>(arena);
    }
    return nullptr;
}
