/*
 * Turns the name of a file record into a newly created object. For entities the choice falls
 * through three stages: a modelled class, then a foreign entity, then an unknown entity that
 * carries the record name, so a name nobody recognises still yields an object. Objects of the
 * objects section are chosen by exact, case-sensitive name, with an unknown object as the last
 * resort.
 */
#include "database/dxf/dxffactory.h"

#include "database/dbassocarray.h"
#include "database/dbdict.h"
#include "database/dbforeign.h"
#include "database/dbmline.h"
#include "database/dbtablestyle.h"
#include "database/dbunknown.h"
#include "database/dxf/dxffiler.h"

#include <functional>
#include <unordered_map>

namespace {

// Only the first group 66 decides for an INSERT: a value of 1 gives true, while 0 or no such group
// gives false. A POLYLINE needs no look at its groups.
bool hasFollowers(const std::string& name, const DxfGroupList& groups, size_t begin, size_t end)
{
    if (name == "POLYLINE")
        return true;
    if (name == "INSERT") {
        for (size_t i = begin; i < end; ++i)
            if (groups[i].code == 66)
                return DxfInFiler::asInt(groups[i]) != 0;
    }
    return false;
}

}  // namespace

AcDbEntity* dxfCreateModelledEntity(const std::string& recordName, const DxfGroupList& groups,
                                    size_t begin, size_t end, DbObjectArena* arena);

AcDbEntity* dxfCreateEntity(const std::string& recordName, const DxfGroupList& groups, size_t begin,
                            size_t end, DbObjectArena* arena)
{
    if (AcDbEntity* ent = dxfCreateModelledEntity(recordName, groups, begin, end, arena))
        return ent;
    // The follower flag is set here only on the two fallback kinds; a modelled entity has already
    // been returned.
    if (AcDbForeignEntity* foreign = AcDbForeignEntity::createForRecord(recordName)) {
        foreign->setHasSubRecords(hasFollowers(recordName, groups, begin, end));
        return foreign;
    }
    auto* unknown = new AcDbUnknownEntity(recordName);
    unknown->setHasSubRecords(hasFollowers(recordName, groups, begin, end));
    return unknown;
}

AcDbObject* dxfCreateObject(const std::string& recordName)
{
    if (recordName == "DICTIONARY")
        return new AcDbDictionary;
    if (recordName == "GROUP")
        return new AcDbGroup;
    if (recordName == "MLINESTYLE")
        return new AcDbMlineStyle;
    if (recordName == "TABLESTYLE")
        return new AcDbTableStyle;
    if (recordName == "ACDBASSOCARRAYACTIONBODY")
        return new AcDbAssocArrayActionBody;
    return new AcDbUnknownObject(recordName);
}
