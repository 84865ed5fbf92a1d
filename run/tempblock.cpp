#include "run/tempblock.h"

#include "engine/debugoutput.h"
#include "run/doclockscope.h"
#include "run/namecompare.h"
#include "run/workingdatabase.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

#include "database/dbdatabase.h"

#include <memory>
#include <mutex>
#include <vector>

AcDbObjectId g_TemporaryBlockId;

namespace {

// How many numbered names are tried when the temporary block's own name is taken.
const int kMaxNameAttempts = 1000;

bool IsTemporaryBlockKnown()
{
    return !g_TemporaryBlockId.isNull() && g_TemporaryBlockId.isValid();
}

// The given name when no block has it, else the first of name_2, name_3, ... that no block
// has; empty when all are taken.
std::wstring FindFreeBlockName(AcDbDatabase* database, const std::wstring& name)
{
    if (FindSymbolRecord(database, name).isNull())
        return name;
    for (int number = 2; number <= kMaxNameAttempts; ++number) {
        std::wstring candidate = name + L"_" + std::to_wstring(number);
        if (FindSymbolRecord(database, candidate).isNull())
            return candidate;
    }
    return std::wstring();
}

// Adds a block table record of the name; the id of the new record, null when the drawing
// refused it (the record is then freed again).
AcDbObjectId AddBlockRecord(AcDbDatabase* database, const std::wstring& name)
{
    AcDbObjectId newId;
    std::unique_ptr<AcDbBlockTableRecord> record(new AcDbBlockTableRecord());
    if (record->setName(name.c_str()) != Acad::eOk)
        return newId;
    AcDbBlockTable* table = nullptr;
    if (database->getSymbolTable(table, AcDb::kForWrite) != Acad::eOk || table == nullptr)
        return newId;
    if (table->add(newId, record.get()) == Acad::eOk) {
        record.release()->close();
    } else {
        newId.setNull();
    }
    table->close();
    return newId;
}

// Opens the temporary block for read as a block table record; null when it cannot be opened.
class TemporaryBlockReader {
public:
    TemporaryBlockReader() : m_Block(g_TemporaryBlockId, AcDb::kForRead) {}
    AcDbBlockTableRecord* Block() const
    {
        return m_Block.openStatus() == Acad::eOk ? m_Block.object() : nullptr;
    }

private:
    AcDbObjectPointer<AcDbBlockTableRecord> m_Block;
};

// How far the temporary block is known to hold erased entries only. Every block reference of
// a run is cloned into the block, taken apart and erased there again, and the erased entries
// stay in the record, so a walk from the first entry would step over all that the run erased
// before: a run would take time growing with the square of its references. The run erases the
// entities of its own scratch block and never brings one back, so an entry once seen erased
// before the first live one can be passed over by every later walk.
class ErasedPrefix {
public:
    // The position of the first entry that may be live; remembers the erased ones before it.
    size_t FirstLive(const AcDbBlockTableRecord* block)
    {
        const std::vector<AcDbObjectId>& ids = block->entityIds();
        std::lock_guard<std::mutex> guard(m_Mutex);
        if (m_Block != block->objectId() || m_Length > ids.size()) {
            m_Block = block->objectId();
            m_Length = 0;
        }
        while (m_Length < ids.size() && ids[m_Length].isErased())
            ++m_Length;
        return m_Length;
    }

private:
    std::mutex m_Mutex;
    AcDbObjectId m_Block;
    size_t m_Length = 0;
};

ErasedPrefix g_ErasedPrefix;

// Calls visit with the id of every entity of the block that is not erased, in block order,
// until visit answers false.
template <typename Visit>
void ForEachLiveEntity(const AcDbBlockTableRecord* block, Visit visit)
{
    const std::vector<AcDbObjectId>& ids = block->entityIds();
    for (size_t index = g_ErasedPrefix.FirstLive(block); index < ids.size(); ++index) {
        if (!ids[index].isErased() && !visit(ids[index]))
            return;
    }
}

// Erases one entity of the temporary block; true when it is erased now (also when it was
// already). Each failure is shown and leaves the entity as it was.
bool EraseBlockEntity(AcDbObjectId entityId)
{
    AcDbObjectPointer<AcDbEntity> entity(entityId, AcDb::kForRead);
    if (entity.openStatus() != Acad::eOk) {
        ShowWarningBox(L"Error 402-53");
        return false;
    }
    if (!entity->isWriteEnabled() && entity->upgradeOpen() != Acad::eOk) {
        ShowWarningBox(L"Error 401-05");
        return false;
    }
    if (!entity->isErased()) {
        entity->recordGraphicsModified(false);
        if (entity->erase(true) != Acad::eOk) {
            ShowWarningBox(L"Error 400-0013");
            return false;
        }
    }
    return true;
}

bool IsTakenByClassFilter(const AcDbEntity* entity, AcRxClass* entityClass, bool exclude)
{
    if (entityClass == nullptr)
        return true;
    const bool sameClass = entity->isA() == entityClass;
    return exclude ? !sameClass : sameClass;
}

}  // namespace

AcDbObjectId FindSymbolRecord(AcDbDatabase* database, const std::wstring& name)
{
    AcDbObjectId found;
    if (database == nullptr)
        return found;
    AcDbBlockTable* table = nullptr;
    if (database->getSymbolTable(table, AcDb::kForRead) != Acad::eOk || table == nullptr)
        return found;
    AcDbBlockTableIterator* rawIterator = nullptr;
    if (table->newIterator(rawIterator, true, true) != Acad::eOk)
        rawIterator = nullptr;
    std::unique_ptr<AcDbBlockTableIterator> iterator(rawIterator);
    for (; iterator && !iterator->done(); iterator->step(true, true)) {
        AcDbObjectId recordId;
        if (iterator->getRecordId(recordId) != Acad::eOk)
            continue;
        AcDbBlockTableRecord* record = nullptr;
        if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk)
            continue;
        const ACHAR* recordName = nullptr;
        const std::wstring readName =
            (record->getName(recordName) == Acad::eOk && recordName != nullptr) ? recordName : L"";
        const bool matches = IsSameNameNoCase(readName, name);
        if (matches)
            found = record->objectId();
        record->close();
        if (matches)
            break;
    }
    iterator.reset();
    table->close();
    return found;
}

int CreateTemporaryBlock(const std::wstring& name)
{
    // An id left from an earlier run names an erased record, or a record of another drawing.
    g_TemporaryBlockId.setNull();
    try {
        AcDbDatabase* database = WorkingDatabase();
        if (database == nullptr)
            return RESULT_DONE;
        const std::wstring freeName = FindFreeBlockName(database, name);
        if (freeName.empty())
            return RESULT_DONE;
        DocumentLockScope lock(database);
        if (!lock.IsLocked())
            return RESULT_DONE;
        g_TemporaryBlockId = AddBlockRecord(database, freeName);
    } catch (...) {
        ShowWarningBox(L"Error #886-17-01");
    }
    return RESULT_DONE;
}

unsigned int EraseTemporaryBlock(bool eraseRecord)
{
    if (!IsTemporaryBlockKnown())
        return 0;
    unsigned int erased = 0;
    try {
        DocumentLockScope lock(g_TemporaryBlockId.database());
        if (!lock.IsLocked()) {
            ShowWarningBox(L"Open error #4208");
            return 0;
        }
        AcDbObjectPointer<AcDbObject> object(g_TemporaryBlockId, AcDb::kForRead);
        if (object.openStatus() != Acad::eOk) {
            ShowWarningBox(L"Upgrade open error #4108");
            return 0;
        }
        if (object->upgradeOpen() != Acad::eOk)
            return 0;
        AcDbBlockTableRecord* block = AcDbBlockTableRecord::cast(object.object());
        if (block == nullptr)
            return 0;
        ForEachLiveEntity(block, [&](AcDbObjectId entityId) {
            if (EraseBlockEntity(entityId))
                ++erased;
            return true;
        });
        if (eraseRecord) {
            block->erase(true);
            g_TemporaryBlockId.setNull();
        }
    } catch (...) {
        ShowWarningBox(L"BTR Deletion error");
    }
    return erased;
}

std::wstring TryEraseObject(AcDbObjectId id, const EraseFailureTexts& texts)
{
    try {
        DocumentLockScope lock(id.isNull() ? WorkingDatabase() : id.database());
        if (!lock.IsLocked())
            return std::wstring();
        if (id.isNull() || !id.isValid()) {
            WriteDebugOutput(L"\nInvalid ObjectId: %lld", static_cast<long long>(id.asOldId()));
            return L"ID IS NOT VALID";
        }
        AcDbObjectPointer<AcDbObject> object(id, AcDb::kForRead);
        if (object.openStatus() != Acad::eOk)
            return texts.open;
        if (!object->isWriteEnabled()) {
            const Acad::ErrorStatus status = object->upgradeOpen();
            if (status != Acad::eOk) {
                WriteDebugOutput(L"\nUpgrade open error: %i", static_cast<int>(status));
                return texts.upgrade;
            }
        }
        if (!object->isErased()) {
            if (AcDbEntity* entity = AcDbEntity::cast(object.object()))
                entity->recordGraphicsModified(false);
            if (object->erase(true) != Acad::eOk)
                return texts.erase;
        }
    } catch (...) {
        return L"SSDell Error!";
    }
    return std::wstring();
}

void EraseObject(AcDbObjectId id)
{
    static const EraseFailureTexts kTexts = {L"Error 402-26", L"Error 401-01", L"Error 400-0014"};
    const std::wstring failure = TryEraseObject(id, kTexts);
    if (!failure.empty())
        ShowWarningBox(failure);
}

int CollectTemporaryBlockIds(AcRxClass* entityClass, std::deque<AcDbObjectId>& ids, bool exclude)
{
    if (!IsTemporaryBlockKnown())
        return RESULT_EMPTY;
    DocumentLockScope lock(g_TemporaryBlockId.database());
    if (!lock.IsLocked())
        return RESULT_DONE;
    TemporaryBlockReader reader;
    if (reader.Block() == nullptr)
        return RESULT_DONE;
    ForEachLiveEntity(reader.Block(), [&](AcDbObjectId entityId) {
        AcDbObjectPointer<AcDbEntity> entity(entityId, AcDb::kForRead);
        if (entity.openStatus() == Acad::eOk &&
            IsTakenByClassFilter(entity.object(), entityClass, exclude))
            ids.push_back(entityId);
        return true;
    });
    return RESULT_DONE;
}

bool IsTemporaryBlockEmpty()
{
    if (!IsTemporaryBlockKnown())
        return true;
    DocumentLockScope lock(g_TemporaryBlockId.database());
    if (!lock.IsLocked())
        return true;
    TemporaryBlockReader reader;
    if (reader.Block() == nullptr)
        return true;
    bool empty = true;
    ForEachLiveEntity(reader.Block(), [&](AcDbObjectId) { return empty = false; });
    return empty;
}

AcDbObjectId FindTemporaryBlockEntity(AcRxClass* entityClass)
{
    AcDbObjectId found;
    if (!IsTemporaryBlockKnown())
        return found;
    DocumentLockScope lock(g_TemporaryBlockId.database());
    if (!lock.IsLocked())
        return found;
    TemporaryBlockReader reader;
    if (reader.Block() == nullptr)
        return found;
    ForEachLiveEntity(reader.Block(), [&](AcDbObjectId entityId) {
        AcDbObjectPointer<AcDbEntity> entity(entityId, AcDb::kForRead);
        if (entity.openStatus() == Acad::eOk && entity->isA() == entityClass)
            found = entityId;
        return found.isNull();
    });
    return found;
}
