/*
 * Appends entities to a drawing block, keeps their ids per area, and later either erases the
 * recorded objects or ties those of an area into an anonymous group. Registration fills the map
 * that both later steps consume: erasing empties the lists it handles, grouping clears the whole
 * map. Erase failures are gathered and shown in one warning box, while a grouping that fails
 * passes without a message.
 */
#include "dialogs/insertedobjects.h"

#include "engine/debugoutput.h"
#include "run/doclockscope.h"
#include "run/tempblock.h"
#include "run/workingdatabase.h"
#include "shell/messageboxes.h"

#include "database/dbdatabase.h"
#include "database/dbdict.h"
#include "database/dbentity.h"
#include "database/dbsymtb.h"

#include <algorithm>
#include <string>

namespace {

// The key under which a new group enters the group dictionary before it is made anonymous.
const wchar_t* const kTemporaryGroupKey = L"TmpGroupName";
// How many numbered variants of that key are tried when the drawing holds groups of those names.
const int kMaxGroupKeyAttempts = 1000;

const EraseFailureTexts kInsertedEraseTexts = {L"Error 702-26", L"Error 701-01", L"Error 700-0014"};

// The list ends up empty even when an erase fails, so a failed id is not tried again. Equal texts
// are kept once: ten entities failing alike add one line.
void EraseAll(std::deque<AcDbObjectId>& ids, std::vector<std::wstring>& failures)
{
    for (const AcDbObjectId& id : ids) {
        const std::wstring failure = EraseEntity(id);
        if (!failure.empty() &&
            std::find(failures.begin(), failures.end(), failure) == failures.end())
            failures.push_back(failure);
    }
    ids.clear();
}

// A key the dictionary does not hold yet: the temporary key, or a numbered variant of it, so
// that a group of the user's that happens to have that name is never replaced. Empty when
// every variant is taken.
std::wstring FreeGroupKey(const AcDbDictionary& groups)
{
    if (!groups.has(kTemporaryGroupKey))
        return kTemporaryGroupKey;
    // Counting starts at 2, the plain key being the first, so the last name tried is
    // TmpGroupName1000.
    for (int number = 2; number <= kMaxGroupKeyAttempts; ++number) {
        const std::wstring key = kTemporaryGroupKey + std::to_wstring(number);
        if (!groups.has(key.c_str()))
            return key;
    }
    return std::wstring();
}

bool IsLiveObject(const AcDbObjectId& id)
{
    return !id.isNull() && id.isValid() && !id.isErased();
}

}  // namespace

void RegisterInsertedObject(InsertedObjectsMap& objects, int areaId, const AcDbObjectId& id,
                            InsertKind kind)
{
    if (id.isNull())
        return;
    // The lookup creates the area's entry on first use, so a null id must be turned away before it
    // or an empty entry would stay behind.
    InsertedEntry& entry = objects[areaId];
    (kind == INSERTED_LABEL ? entry.m_LabelIds : entry.m_BoundaryIds).push_back(id);
}

void RemoveInsertedObjects(InsertedObjectsMap& objects, std::deque<AcDbObjectId>& tableIds,
                           bool all)
{
    std::vector<std::wstring> failures;
    for (auto entry = objects.begin(); entry != objects.end();) {
        EraseAll(entry->second.m_LabelIds, failures);
        if (all)
            EraseAll(entry->second.m_BoundaryIds, failures);
        // With the labels gone, an entry lives on only for its boundaries. Erasing returns the
        // next iterator, which keeps the loop valid while the map shrinks.
        entry = entry->second.m_BoundaryIds.empty() ? objects.erase(entry) : std::next(entry);
    }
    if (all)
        EraseAll(tableIds, failures);
    if (failures.empty())
        return;
    std::wstring text;
    for (const std::wstring& failure : failures)
        text += (text.empty() ? L"" : L"\n") + failure;
    ShowWarningBox(text);
}

void GroupInsertedObjects(InsertedObjectsMap& objects)
{
    for (const auto& entry : objects) {
        std::vector<AcDbObjectId> ids;
        for (const auto* kind : {&entry.second.m_LabelIds, &entry.second.m_BoundaryIds})
            for (const AcDbObjectId& id : *kind)
                if (IsLiveObject(id))
                    ids.push_back(id);
        // One label whose boundary has since been erased counts as 1 and stays ungrouped.
        if (ids.size() > 1)
            GroupObjects(ids);
    }
    // Once cleared, a later RemoveInsertedObjects no longer finds these objects through the map,
    // grouped or not.
    objects.clear();
}

// Returns a null id on failure; the entity is then still owned by the pointer and deleted with it.
AcDbObjectId AppendEntityToBlock(const AcDbObjectId& blockId, std::unique_ptr<AcDbEntity> entity)
{
    AcDbObjectId id;
    if (!entity)
        return id;
    try {
        DocumentLockScope lock(WorkingDatabase());
        if (!lock.IsLocked())
            return id;
        AcDbBlockTableRecord* block = nullptr;
        if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk) {
            ShowWarningBox(L"Error 402-36");
            return id;
        }
        if (block->isWriteEnabled() || block->upgradeOpen() == Acad::eOk) {
            const Acad::ErrorStatus status = block->appendAcDbEntity(id, entity.get());
            if (status == Acad::eOk) {
                // The database owns the entity after a successful append, so it is released and
                // closed, not deleted.
                entity.release()->close();
            } else {
                id.setNull();
                WriteDebugOutput(L"\nErrorStatus: %d ", static_cast<int>(status));
                ShowWarningBox(L"Error 400-0011");
            }
        } else {
            ShowWarningBox(L"Error 401-02");
        }
        block->close();
    } catch (...) {
        id.setNull();
        ShowWarningBox(L"Error 105");
    }
    return id;
}

std::wstring EraseEntity(const AcDbObjectId& id)
{
    return TryEraseObject(id, kInsertedEraseTexts);
}

bool GroupObjects(const std::vector<AcDbObjectId>& ids)
{
    AcDbDatabase* database = WorkingDatabase();
    AcDbDictionary* groups = nullptr;
    if (!database || database->getGroupDictionary(groups, AcDb::kForWrite) != Acad::eOk)
        return false;
    const std::wstring key = FreeGroupKey(*groups);
    std::unique_ptr<AcDbGroup> made(new AcDbGroup());
    AcDbObjectId groupId;
    // The empty key is tested first, so setAt is not called with it. On failure `made` still owns
    // the group and deletes it.
    if (key.empty() || groups->setAt(key.c_str(), made.get(), groupId) != Acad::eOk) {
        groups->close();
        return false;
    }
    AcDbGroup* group = made.release();
    group->setAnonymous();
    bool joined = true;
    // After the first failed append the short circuit skips the remaining ids.
    for (const AcDbObjectId& id : ids)
        joined = joined && group->append(id) == Acad::eOk;
    if (!joined) {
        // Half a group is no group: take it out of the drawing again.
        std::wstring name = group->name();
        // The name was read back from the group because setAnonymous replaces the key it was added
        // under.
        groups->remove(name.c_str());
        group->erase(true);
    }
    group->close();
    groups->close();
    return joined;
}
