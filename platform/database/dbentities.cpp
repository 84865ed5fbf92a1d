// The record names of drawing files and the classes that model them.
#include "database/db2dpolyline.h"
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

int firstInt(const DxfGroupList& groups, size_t begin, size_t end, int code, int fallback)
{
    for (size_t i = begin; i < end; ++i)
        if (groups[i].code == code)
            return DxfInFiler::asInt(groups[i]);
    return fallback;
}

}  // namespace

AcDbEntity* dxfCreateModelledEntity(const std::string& name, const DxfGroupList& groups,
                                    size_t begin, size_t end)
{
    if (name == "LINE")
        return new AcDbLine;
    if (name == "CIRCLE")
        return new AcDbCircle;
    if (name == "ARC")
        return new AcDbArc;
    if (name == "ELLIPSE")
        return new AcDbEllipse;
    if (name == "LWPOLYLINE")
        return new AcDbPolyline;
    if (name == "SPLINE")
        return new AcDbSpline;
    if (name == "POINT")
        return new AcDbPoint;
    if (name == "TEXT")
        return new AcDbText;
    if (name == "MTEXT")
        return new AcDbMText;
    if (name == "ACAD_TABLE")
        return new AcDbTable;
    if (name == "MPOLYGON")
        return new AcDbMPolygon;
    if (name == "REGION")
        return new AcDbRegion;
    if (name == "MLINE")
        return new AcDbMline;
    if (name == "HATCH")
        return new AcDbHatch;
    if (name == "INSERT") {
        const bool multiple =
            firstInt(groups, begin, end, 70, 1) > 1 || firstInt(groups, begin, end, 71, 1) > 1;
        AcDbBlockReference* ref = multiple ? new AcDbMInsertBlock : new AcDbBlockReference;
        ref->setHasAttributes(firstInt(groups, begin, end, 66, 0) != 0);
        return ref;
    }
    if (name == "POLYLINE") {
        const int flags = firstInt(groups, begin, end, 70, 0);
        if (flags & (16 | 64))
            return nullptr;  // meshes are kept as they are
        if (flags & 8)
            return new AcDb3dPolyline;
        return new AcDb2dPolyline;
    }
    return nullptr;
}
