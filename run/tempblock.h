// The temporary block: the scratch block table record of a run into which block references
// and associative arrays are deep-cloned and exploded, so that the user's objects are never
// changed. It is created by the run context, used by the collection and erased at the end of
// the run together with whatever it still holds.
#pragma once

#include "database/dbid.h"

#include <deque>
#include <string>

class AcDbDatabase;
class AcRxClass;

// The temporary block of the run under way; null when this run has none. Only a block that
// the run made itself is ever named here, so that nothing else is emptied or erased.
extern AcDbObjectId g_TemporaryBlockId;

// The block table record of that name (compared without regard to case, erased records
// skipped); null when there is none or the block table cannot be read.
AcDbObjectId FindSymbolRecord(AcDbDatabase* database, const std::wstring& name);

// Adds a new block table record to the working database and makes it the temporary block.
// When a block of that name already exists it was not made by this run: it is left alone and
// the record gets the first free name made of the given one and a number. Always 100; when the
// drawing cannot take the record, the run goes on without a temporary block.
int CreateTemporaryBlock(const std::wstring& name);

// Erases every entity of the temporary block and, when eraseRecord is set, the block record
// itself. Returns the number of entities erased.
unsigned int EraseTemporaryBlock(bool eraseRecord);

// Erases one object of the drawing under a document lock; each failure is shown.
void EraseObject(AcDbObjectId id);

// The coded messages of the three ways an erase can fail.
struct EraseFailureTexts {
    const wchar_t* open;     // not openable, erased already among others
    const wchar_t* upgrade;  // not openable for write
    const wchar_t* erase;    // the erase refused
};

// Erases one object under a document lock without showing anything: the coded message of a
// failure ("ID IS NOT VALID" for an id that is not valid, "SSDell Error!" for an exception, one
// of the texts otherwise), empty when the object is erased now or the lock was refused.
std::wstring TryEraseObject(AcDbObjectId id, const EraseFailureTexts& texts);

// Appends the ids of the temporary block's entities to ids: all of them without a class; of
// exactly that class when exclude is false; of every other class when it is true. 700 when
// there is no temporary block, else 100.
int CollectTemporaryBlockIds(AcRxClass* entityClass, std::deque<AcDbObjectId>& ids, bool exclude);

// True when the temporary block holds no entity that is not erased, or cannot be read.
bool IsTemporaryBlockEmpty();

// The first entity of the temporary block of exactly the class; null when there is none.
AcDbObjectId FindTemporaryBlockEntity(AcRxClass* entityClass);
