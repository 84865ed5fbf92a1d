#include "run/blockexplode.h"

#include "run/collection.h"
#include "run/doclockscope.h"
#include "run/tempblock.h"

#include "database/acdb.h"
#include "database/dbassocarray.h"
#include "database/dbblockref.h"
#include "engine/debugoutput.h"
#include "shell/mrvexception.h"

#include <map>
#include <memory>
#include <set>

namespace {

// Owns the entities of a list until they are handed on, so that a cancel frees them.
class EntityListGuard {
public:
    explicit EntityListGuard(std::list<AcDbEntity*>& entities) : m_Entities(entities) {}
    ~EntityListGuard()
    {
        for (AcDbEntity* entity : m_Entities)
            delete entity;
        m_Entities.clear();
    }
    EntityListGuard(const EntityListGuard&) = delete;
    EntityListGuard& operator=(const EntityListGuard&) = delete;

private:
    std::list<AcDbEntity*>& m_Entities;
};

std::set<AcDbObjectId> TemporaryBlockContent()
{
    std::deque<AcDbObjectId> ids;
    CollectTemporaryBlockIds(nullptr, ids, false);
    return std::set<AcDbObjectId>(ids.begin(), ids.end());
}

bool IsUniformlyScaled(const AcDbBlockReference* reference)
{
    return reference->scaleFactors().isProportional(AcGeContext::gTol);
}

void SetDepth(const std::deque<AcDbObjectId>& ids, int depth, std::map<AcDbObjectId, int>& depths)
{
    for (const AcDbObjectId& id : ids)
        depths[id] = depth;
}

// Replaces the first block reference of the temporary block by its contents, one level. The
// references that its explosion leaves behind are one level deeper; a reference nested deeper
// than the limit is erased without being exploded, and the answer is false.
bool ExplodeFirstReference(std::map<AcDbObjectId, int>& depths)
{
    const AcDbObjectId referenceId = FindTemporaryBlockEntity(AcDbBlockReference::desc());
    if (referenceId.isNull())
        return true;
    bool withinLimit = true;
    const int depth = depths.count(referenceId) ? depths[referenceId] : 1;

    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, referenceId, AcDb::kForRead) == Acad::eOk && reference) {
        const bool isArray = AcDbAssocArrayActionBody::isAssociativeArray(reference);
        reference->close();
        withinLimit = depth <= MAX_BLOCK_NESTING;
        if (isArray && withinLimit) {
            std::deque<AcDbObjectId> arrays{referenceId};
            ExplodeAssociativeArrays(arrays);
            // The items stand one level deeper than their array, so that a block that holds
            // itself through an array still meets the limit.
            depths.erase(referenceId);
            SetDepth(arrays, depth + 1, depths);
            return true;
        }
        if (!isArray && withinLimit) {
            std::deque<AcDbObjectId> nestedArrays;
            CloneNestedArrays(referenceId, nestedArrays);
            if (!nestedArrays.empty() &&
                acdbOpenObject(reference, referenceId, AcDb::kForRead) == Acad::eOk && reference) {
                AcGeMatrix3d transform;
                GetBlockTransform(reference, transform);
                reference->close();
                ExplodeAssociativeArrays(nestedArrays);
                TransformEntities(nestedArrays, transform);
                SetDepth(nestedArrays, depth + 1, depths);
            }
            const std::set<AcDbObjectId> before = TemporaryBlockContent();
            if (acdbOpenObject(reference, referenceId, AcDb::kForRead) == Acad::eOk && reference) {
                reference->explodeToOwnerSpace();
                reference->close();
            }
            for (const AcDbObjectId& id : TemporaryBlockContent())
                if (!before.count(id))
                    depths[id] = depth + 1;
            EraseTemporaryArrays();
        }
    }
    EraseObject(referenceId);
    depths.erase(referenceId);
    return withinLimit;
}

// Clones every entity of the temporary block that is not a block reference out to collected
// and erases it there.
void TakeOutPlainEntities(std::list<AcDbEntity*>& collected)
{
    std::deque<AcDbObjectId> plain;
    CollectTemporaryBlockIds(AcDbBlockReference::desc(), plain, true);
    CloneEntities(plain, collected);
    for (const AcDbObjectId& id : plain)
        EraseObject(id);
}

// One reference of an external reference's definition: its curves moved by the external
// reference's transform.
void CollectExternalEntity(AcDbObjectId entityId, const AcGeMatrix3d& transform,
                           CollectedCurveMap& curves)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, entityId, AcDb::kForRead) != Acad::eOk || !entity)
        return;
    std::list<AcDbEntity*> pieces;
    EntityListGuard guard(pieces);
    if (entity->isA() == AcDbBlockReference::desc()) {
        entity->close();
        ExplodeBlockReference(entityId, pieces);
    } else {
        ExplodeToCurves(entity, pieces);
        for (AcDbEntity*& piece : pieces)
            if (piece && !piece->blockId().isNull())
                piece = AcDbEntity::cast(piece->clone());
        entity->close();
    }
    for (AcDbEntity* piece : pieces) {
        if (!piece)
            continue;
        piece->transformBy(transform);
        curves.insert(CollectedCurveMap::value_type(entityId, piece));
    }
    pieces.clear();
}

void CollectExternalReference(const AcDbBlockReference* reference,
                              const AcDbBlockTableRecord* record, CollectedCurveMap& curves)
{
    if (!IsUniformlyScaled(reference))
        return;
    const AcGeMatrix3d transform = reference->blockTransform();
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (record->newIterator(iterator, true, true) != Acad::eOk || !iterator)
        return;
    std::unique_ptr<AcDbBlockTableRecordIterator> owned(iterator);
    for (; !iterator->done(); iterator->step(true, true)) {
        AcDbObjectId entityId;
        if (iterator->getEntityId(entityId) == Acad::eOk)
            CollectExternalEntity(entityId, transform, curves);
    }
}

void CollectOneReference(AcDbObjectId referenceId, CollectedCurveMap& curves)
{
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, referenceId, AcDb::kForRead) != Acad::eOk || !reference)
        return;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk ||
        !record) {
        reference->close();
        return;
    }
    if (!record->isFromExternalReference()) {
        record->close();
        reference->close();
        std::list<AcDbEntity*> pieces;
        EntityListGuard guard(pieces);
        ExplodeBlockReference(referenceId, pieces);
        for (AcDbEntity* piece : pieces)
            curves.insert(CollectedCurveMap::value_type(referenceId, piece));
        pieces.clear();
        return;
    }
    try {
        CollectExternalReference(reference, record, curves);
    } catch (...) {
        record->close();
        reference->close();
        throw;
    }
    record->close();
    reference->close();
}

}  // namespace

void CollectBlockReferences(const std::deque<AcDbObjectId>& references, CollectedCurveMap& curves)
{
    for (const AcDbObjectId& id : references) {
        CollectOneReference(id, curves);
        ThrowIfCancelled();
    }
}

void ExplodeBlockReference(AcDbObjectId referenceId, std::list<AcDbEntity*>& output)
{
    DocumentLockScope lock(referenceId.database());
    if (!lock.IsLocked())
        return;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, referenceId, AcDb::kForRead) != Acad::eOk || !object)
        return;
    const bool isReference = object->isA() == AcDbBlockReference::desc();
    object->close();
    if (!isReference || !g_TemporaryBlockId.isValid())
        return;

    EraseTemporaryBlock(false);
    AcDbObjectIdArray ids;
    ids.append(referenceId);
    AcDbIdMapping mapping;
    std::list<AcDbEntity*> collected;
    EntityListGuard guard(collected);
    AcDbDatabase* database = g_TemporaryBlockId.database();
    if (database &&
        database->deepCloneObjects(ids, g_TemporaryBlockId, mapping, false) == Acad::eOk) {
        std::map<AcDbObjectId, int> depths;
        std::set<AcDbObjectId> content = TemporaryBlockContent();
        bool cutOff = false;
        while (!content.empty()) {
            ThrowIfCancelled();
            if (!ExplodeFirstReference(depths) && !cutOff) {
                cutOff = true;
                WriteDebugOutput(
                    L"\nBlock reference %ls: blocks nested deeper than %d levels (a block that "
                    L"holds "
                    L"itself, directly or through an external reference) are left out.",
                    referenceId.handle().asString().c_str(), MAX_BLOCK_NESTING);
            }
            TakeOutPlainEntities(collected);
            std::set<AcDbObjectId> next = TemporaryBlockContent();
            if (next == content)
                break;
            content.swap(next);
        }
    }
    for (AcDbEntity* entity : collected) {
        std::list<AcDbEntity*> pieces;
        ExplodeToCurves(entity, pieces);
        output.splice(output.end(), pieces);
    }
    collected.clear();
}

int ExplodeAssociativeArrays(std::deque<AcDbObjectId>& ids)
{
    std::list<AcDbObjectId> walk(ids.begin(), ids.end());
    for (auto it = walk.begin(); it != walk.end();) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, *it, AcDb::kForRead) != Acad::eOk || !entity) {
            ++it;
            continue;
        }
        const bool isArray = entity->isKindOf(AcDbBlockReference::desc()) &&
                             AcDbAssocArrayActionBody::isAssociativeArray(entity);
        if (!isArray) {
            entity->close();
            ++it;
            continue;
        }
        AcDbObjectIdArray items;
        if (AcDbAssocArrayActionBody::explode(entity, items) == Acad::eOk)
            for (const AcDbObjectId& item : items)
                walk.push_back(item);
        if (entity->upgradeOpen() == Acad::eOk && !entity->isErased()) {
            entity->recordGraphicsModified(false);
            entity->erase(true);
            entity->close();
            it = walk.erase(it);
            continue;
        }
        entity->close();
        ++it;
    }
    ids.assign(walk.begin(), walk.end());
    return RESULT_DONE;
}

int CloneNestedArrays(AcDbObjectId referenceId, std::deque<AcDbObjectId>& output)
{
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, referenceId, AcDb::kForRead) != Acad::eOk || !reference)
        return RESULT_DONE;
    AcDbObjectIdArray arrays;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) == Acad::eOk &&
        record) {
        for (const AcDbObjectId& id : record->entityIds()) {
            AcDbEntity* entity = nullptr;
            if (id.isErased() || acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity)
                continue;
            if (entity->isA() == AcDbBlockReference::desc() &&
                AcDbAssocArrayActionBody::isAssociativeArray(entity))
                arrays.append(id);
            entity->close();
        }
        record->close();
    }
    reference->close();
    if (arrays.isEmpty())
        return RESULT_DONE;
    const std::set<AcDbObjectId> before = TemporaryBlockContent();
    AcDbIdMapping mapping;
    AcDbDatabase* database = g_TemporaryBlockId.database();
    if (database &&
        database->deepCloneObjects(arrays, g_TemporaryBlockId, mapping, false) == Acad::eOk) {
        std::deque<AcDbObjectId> now;
        CollectTemporaryBlockIds(nullptr, now, false);
        for (const AcDbObjectId& id : now)
            if (!before.count(id))
                output.push_back(id);
    }
    return RESULT_DONE;
}

int GetBlockTransform(const AcDbBlockReference* reference, AcGeMatrix3d& transform)
{
    if (!reference || !reference->isKindOf(AcDbBlockReference::desc()))
        return RESULT_DONE;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk ||
        !record)
        return RESULT_DONE;
    // The block transform already carries the base point to the insertion point.
    transform = reference->blockTransform();
    record->close();
    return RESULT_DONE;
}

int TransformEntities(const std::deque<AcDbObjectId>& ids, const AcGeMatrix3d& transform)
{
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity)
            continue;
        if (entity->upgradeOpen() == Acad::eOk)
            entity->transformBy(transform);
        entity->close();
    }
    return RESULT_DONE;
}

int EraseTemporaryArrays()
{
    std::deque<AcDbObjectId> references;
    CollectTemporaryBlockIds(AcDbBlockReference::desc(), references, false);
    std::deque<AcDbObjectId> arrays;
    for (const AcDbObjectId& id : references) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity)
            continue;
        if (AcDbAssocArrayActionBody::isAssociativeArray(entity))
            arrays.push_back(id);
        entity->close();
    }
    for (const AcDbObjectId& id : arrays)
        EraseObject(id);
    return RESULT_DONE;
}

int CloneEntities(const std::deque<AcDbObjectId>& ids, std::list<AcDbEntity*>& output)
{
    for (const AcDbObjectId& id : ids) {
        if (!id.isValid())
            continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity)
            continue;
        AcDbEntity* copy = AcDbEntity::cast(entity->clone());
        if (copy)
            output.push_back(copy);
        entity->close();
    }
    return RESULT_DONE;
}
