// Records of drawings older than version 2000 carry no subclass markers (group 100): their
// fields follow the record name in one run. The objects read their fields by subclass, so such a
// record is given the markers it would carry in a newer file before it is read; the fields keep
// their order within each subclass.
#pragma once

#include "database/dxf/dxfgroup.h"

#include <string>

// True when the groups [begin, end) hold no subclass marker.
bool dxfLacksSubclassMarkers(const DxfGroupList& groups, size_t begin, size_t end);

// The groups of an entity record (or a record that follows one: VERTEX, ATTRIB, SEQEND) with
// its subclass markers added: head groups (handle, owner, reactors), then AcDbEntity with the
// common entity fields, then the record's own subclasses. Extended data stays last.
DxfGroupList dxfEntityWithMarkers(const std::string& recordName, const DxfGroupList& groups,
                                  size_t begin, size_t end);

// The groups of a table record (LAYER, LTYPE, ...) with AcDbSymbolTableRecord and the table's own
// record subclass added after the head groups.
DxfGroupList dxfTableRecordWithMarkers(const std::string& tableName, const DxfGroupList& groups,
                                       size_t begin, size_t end);

// The groups of a BLOCK or ENDBLK record with AcDbEntity and AcDbBlockBegin or AcDbBlockEnd.
DxfGroupList dxfBlockFrameWithMarkers(bool begin, const DxfGroupList& groups, size_t first,
                                      size_t end);
