/*
 * Converts single groups to numbers and points for the reading filer, and writes an object id as
 * its handle.
 */
#include "database/dxf/dxffiler.h"

double DxfInFiler::asDouble(const DxfGroup& g)
{
    double v = 0.0;
    dxf::parseDouble(g.value, v);
    return v;
}

int DxfInFiler::asInt(const DxfGroup& g)
{
    long long v = 0;
    dxf::parseInt(g.value, v);
    return static_cast<int>(v);
}

Adesk::UInt64 DxfInFiler::asHandle(const DxfGroup& g)
{
    Adesk::UInt64 v = 0;
    dxf::parseHandle(g.value, v);
    return v;
}

AcGePoint3d DxfInFiler::readPoint(const DxfGroup& xGroup)
{
    AcGePoint3d p(asDouble(xGroup), 0.0, 0.0);
    // After an x of code 10 only a directly following 20 and then 30 are consumed; a group with
    // another code stays unread for the caller.
    if (!atEnd() && peek().code == xGroup.code + 10) {
        p.y = asDouble(next());
        if (!atEnd() && peek().code == xGroup.code + 20)
            p.z = asDouble(next());
    }
    return p;
}

void DxfOutFiler::writeObjectId(int code, const AcDbObjectId& id)
{
    writeHandle(code, id.handle());
}
