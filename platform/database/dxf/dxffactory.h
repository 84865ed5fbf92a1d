// Makes the object that models a record of a drawing file.
#pragma once

#include "database/dxf/dxfgroup.h"

class AcDbEntity;
class AcDbObject;
class DbObjectArena;

// An entity of the class that models the record, or an unknown entity that keeps it whole; a
// modelled one is made in the arena when one is given (that of the database it joins at once).
AcDbEntity* dxfCreateEntity(const std::string& recordName, const DxfGroupList& groups, size_t begin,
                            size_t end, DbObjectArena* arena = nullptr);
// An object of the objects section.
AcDbObject* dxfCreateObject(const std::string& recordName);
