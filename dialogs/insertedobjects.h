// What the results dialog writes into the drawing for each listed area (labels and boundary
// polylines), kept by area id so that it can be erased again on request and grouped per area
// when the dialog closes; and the single appends and erasures behind it, each under its own
// document lock.
#pragma once

#include "database/dbid.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AcDbEntity;

enum InsertKind {
    INSERTED_LABEL = 0,
    INSERTED_BOUNDARY = 1,
};

// The objects inserted for one area, each deque in insertion order.
struct InsertedEntry {
    std::deque<AcDbObjectId> m_LabelIds;
    std::deque<AcDbObjectId> m_BoundaryIds;
};

// Area id to the objects inserted for that area.
typedef std::map<int, InsertedEntry> InsertedObjectsMap;

// Records an inserted object under its area; a null id is ignored (no entry is made for it).
void RegisterInsertedObject(InsertedObjectsMap& objects, int areaId, const AcDbObjectId& id,
                            InsertKind kind);

// Erases the labels of every area and, with `all`, the boundaries and the tables as well;
// entries left without boundaries leave the map. Objects that cannot be erased are reported in
// one warning box for the whole removal, each kind of failure once.
void RemoveInsertedObjects(InsertedObjectsMap& objects, std::deque<AcDbObjectId>& tableIds,
                           bool all);

// Puts the labels and boundaries of each area (in ascending area id order) into one anonymous
// group when the area has more than one of them still in the drawing, then empties the map.
void GroupInsertedObjects(InsertedObjectsMap& objects);

// Appends the entity to the block under the document lock of the working database and closes
// it; the id of the appended entity. When the entity cannot be appended (no lock, block not
// openable, append refused) it is deleted and the null id answered; failures other than the
// lock are shown.
AcDbObjectId AppendEntityToBlock(const AcDbObjectId& blockId, std::unique_ptr<AcDbEntity> entity);

// Erases one inserted entity under the document lock; the coded message of a failure (an id
// that is not valid, an entity erased already, an entity that cannot be opened for write or
// refuses the erase), empty when it is erased now or the lock was refused.
std::wstring EraseEntity(const AcDbObjectId& id);

// Puts the objects into one new anonymous group of the working database. The group is made
// only when every object joins it: nothing is left behind otherwise, and a group the drawing
// holds already is never replaced. False when no group was made.
bool GroupObjects(const std::vector<AcDbObjectId>& ids);
