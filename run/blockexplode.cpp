/*
 * Turns block references into loose curves, filed under the id of the entity they came from.
 * CollectBlockReferences sends an ordinary reference through ExplodeBlockReference, which clones
 * it into the shared temporary block, takes it apart there and clones the plain entities out. An
 * external reference is walked through its definition instead, and its curves are moved by the
 * reference's transform. New entities in the temporary block are recognised by position, as those
 * behind a length measured earlier, so that length must be taken right before the step that
 * appends. The block is cleared for each explosion, so one must finish before the next starts.
 */
#include "run/blockexplode.h"

#include "run/collection.h"
#include "run/doclockscope.h"
#include "run/expansionbudget.h"
#include "run/tempblock.h"

#include "database/acdb.h"
#include "database/dbassocarray.h"
#include "database/dbblockref.h"
#include "engine/debugoutput.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Owns the entities of a list until they are handed on, so that a cancel frees them.
class EntityListGuard {
public:
    // The list is held by reference and must be declared before its guard. Code that hands the
    // entities on clears the list afterwards, which leaves the destructor nothing to delete.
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

// Scales of 2, 2, 2 pass and 2, 2, 1 do not. Only external references are held to this test;
// ordinary ones are exploded whatever their scale.
bool IsUniformlyScaled(const AcDbBlockReference* reference)
{
    return reference->scaleFactors().isProportional(AcGeContext::gTol);
}

// Block references of the exact classes that are taken apart: plain inserts and inserts with
// rows and columns.
bool IsExpandedReference(const AcDbObject* object)
{
    // isA() compares the exact class, so a class derived from AcDbBlockReference, such as a table,
    // is not matched and is treated as a plain entity. A match also makes the callers' casts to
    // AcDbBlockReference valid.
    return object->isA() == AcDbBlockReference::desc() || object->isA() == AcDbMInsertBlock::desc();
}

// Gives an empty string when the block cannot be opened, so messages can still be put together.
std::wstring BlockName(AcDbObjectId blockId)
{
    std::wstring name;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, blockId, AcDb::kForRead) == Acad::eOk && block) {
        name = block->name();
        block->close();
    }
    return name;
}

// The chain of blocks that a reference of the temporary block stands in, innermost last; a
// reference to a block of its own chain would repeat that chain without end.
struct BlockPath {
    AcDbObjectId block;
    // Entities that come out of the same reference share one chain. Its steps are const once
    // linked, so no branch can alter the path of another.
    std::shared_ptr<const BlockPath> outer;
    int depth = 0;
};
typedef std::shared_ptr<const BlockPath> BlockPathPtr;

// The given path is left as it is and becomes the outer part of a new step. An empty path gives
// depth 1, and a block inside that one depth 2.
BlockPathPtr Extend(const BlockPathPtr& path, AcDbObjectId block)
{
    auto step = std::make_shared<BlockPath>();
    step->block = block;
    step->outer = path;
    step->depth = path ? path->depth + 1 : 1;
    return step;
}

// An empty path holds nothing. The walk goes from the innermost block outwards and is short, since
// Take limits the depth.
bool PathHolds(const BlockPathPtr& path, AcDbObjectId block)
{
    for (const BlockPath* step = path.get(); step; step = step->outer.get())
        if (step->block == block)
            return true;
    return false;
}

// "A" > "B" > "A": the blocks of the path, outermost first, and the block that repeats.
std::wstring DescribeCycle(const BlockPathPtr& path, AcDbObjectId repeated)
{
    // The walk runs outwards and stops at the earlier occurrence, so blocks outside the loop are
    // left out. For the path X > A > B with A repeated, it gathers A, B, A and never reaches X;
    // the reversed output reads "A" > "B" > "A".
    std::vector<AcDbObjectId> blocks{repeated};
    for (const BlockPath* step = path.get(); step; step = step->outer.get()) {
        blocks.push_back(step->block);
        if (step->block == repeated)
            break;
    }
    std::wstring text;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        text += (text.empty() ? L"\"" : L" > \"") + BlockName(*it) + L"\"";
    return text;
}

// The cycles met while the selected references are taken apart, each told once at the end.
thread_local std::vector<std::wstring> t_Cycles;

// Duplicates are found by comparing the whole text. As DescribeCycle drops the blocks outside the
// loop, the same loop met under different outer blocks is told once.
void NoteCycle(const BlockPathPtr& path, AcDbObjectId repeated)
{
    std::wstring text = L"Block \"" + BlockName(repeated) + L"\" inserts itself (" +
                        DescribeCycle(path, repeated) +
                        L"); the insert that repeats it is left out.";
    if (std::find(t_Cycles.begin(), t_Cycles.end(), text) == t_Cycles.end())
        t_Cycles.push_back(std::move(text));
}

// The entities appended to the temporary block since it held `before` entries.
std::deque<AcDbObjectId> AppendedSince(size_t before)
{
    // With `before` at 5 and 8 entries in the block, the entries at 5, 6 and 7 are looked at, and
    // the erased ones among them are passed over. The result is empty when the block cannot be
    // opened.
    std::deque<AcDbObjectId> appended;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, g_TemporaryBlockId, AcDb::kForRead) != Acad::eOk || !block)
        return appended;
    const std::vector<AcDbObjectId>& ids = block->entityIds();
    for (size_t i = before; i < ids.size(); ++i)
        if (!ids[i].isErased())
            appended.push_back(ids[i]);
    block->close();
    return appended;
}

// Measures the same raw list that AppendedSince indexes, before any filtering of erased entries,
// so the two agree on positions.
size_t TemporaryBlockLength()
{
    size_t length = 0;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, g_TemporaryBlockId, AcDb::kForRead) == Acad::eOk && block) {
        length = block->entityIds().size();
        block->close();
    }
    return length;
}

// An entity that cannot be opened counts as no array.
bool IsAssociativeArray(AcDbObjectId id)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity)
        return false;
    const bool isArray = AcDbAssocArrayActionBody::isAssociativeArray(entity);
    entity->close();
    return isArray;
}

// An entity of the temporary block waiting to be taken apart or cloned out, with the blocks it
// stands in.
struct Pending {
    AcDbObjectId id;
    // Empty for the clone of the selected reference itself, which stands in no other block yet.
    BlockPathPtr path;
};

// Takes the temporary block's entities apart one at a time, in the order they appear: a block
// reference is replaced by its contents (an associative array by its items), which join the
// queue, and every other entity is cloned out to `collected` and erased. Each entity is met
// once, so the work grows with what the reference holds, not with its square.
class TemporaryBlockExpansion {
public:
    explicit TemporaryBlockExpansion(std::list<AcDbEntity*>& collected) : m_Collected(collected) {}

    void Add(const std::deque<AcDbObjectId>& ids, const BlockPathPtr& path)
    {
        for (const AcDbObjectId& id : ids)
            m_Queue.push_back({id, path});
    }

    // Take adds the contents of a reference to the back of the queue, so the loop ends when no
    // entity yields further ones. Cycles and excessive depth are cut in Take, which keeps the
    // queue finite.
    void Run()
    {
        while (!m_Queue.empty()) {
            ThrowIfCancelled();
            // Copied before the pop, which destroys the front element.
            const Pending next = m_Queue.front();
            m_Queue.pop_front();
            Take(next);
        }
    }

    // True once at least one reference was dropped for its depth. ExplodeBlockReference reads it
    // after Run to write a single debug line.
    bool CutOff() const { return m_CutOff; }

private:
    // Handles one entity in one of five ways: a plain entity is cloned out, a repeating or too
    // deeply nested reference is dropped, an array is replaced by its items, and another reference
    // by its contents. The order of the tests matters, as the later ones rely on the earlier.
    void Take(const Pending& pending)
    {
        AcDbBlockReference* reference = nullptr;
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, pending.id, AcDb::kForRead) != Acad::eOk || !entity)
            return;
        if (!IsExpandedReference(entity)) {
            entity->close();
            std::deque<AcDbObjectId> plain{pending.id};
            CloneEntities(plain, m_Collected);
            EraseObject(pending.id);
            return;
        }
        reference = static_cast<AcDbBlockReference*>(entity);
        const AcDbObjectId block = reference->blockTableRecord();
        const bool isArray = AcDbAssocArrayActionBody::isAssociativeArray(reference);
        // Closed here because the steps below open the same id again, some of them to erase it.
        reference->close();
        // Tested before the depth, so that a block inserting itself is reported as a cycle and not
        // cut off silently at the nesting limit. With the path A > B, a reference to A stops here.
        if (PathHolds(pending.path, block)) {
            NoteCycle(pending.path, block);
            EraseObject(pending.id);
            return;
        }
        // A path already at the limit would put this reference one level beyond it, so it goes
        // with everything inside it.
        if (pending.path && pending.path->depth >= MAX_BLOCK_NESTING) {
            m_CutOff = true;
            EraseObject(pending.id);
            return;
        }
        const BlockPathPtr inner = Extend(pending.path, block);
        if (isArray) {
            std::deque<AcDbObjectId> arrays{pending.id};
            // The list is rewritten in place: the array's id goes in and the ids of its items come
            // out, ready to be queued.
            ExplodeAssociativeArrays(arrays);
            Add(arrays, inner);
            return;
        }
        // Also for a reference scaled unevenly: the arrays follow it as its other contents do.
        ExpandNestedArrays(pending.id, inner);
        // Measured after ExpandNestedArrays, whose clones are appended to the same block and are
        // already queued. An earlier measurement would queue them a second time.
        const size_t before = TemporaryBlockLength();
        if (acdbOpenObject(reference, pending.id, AcDb::kForRead) == Acad::eOk && reference) {
            // The reference stands in the temporary block, so its owner space is that block and
            // the contents are appended there, already placed.
            reference->explodeToOwnerSpace();
            reference->close();
        }
        // The arrays of the definition came through their clones above; their copies that
        // the explosion made are dropped.
        std::deque<AcDbObjectId> contents;
        for (const AcDbObjectId& id : AppendedSince(before)) {
            if (IsAssociativeArray(id))
                EraseObject(id);
            else
                contents.push_back(id);
        }
        // Erased only now, since both the array expansion and the explosion above read from the
        // reference.
        EraseObject(pending.id);
        Add(contents, inner);
    }

    // The associative arrays of the reference's definition, cloned, exploded into items and
    // placed by the reference's block transform.
    void ExpandNestedArrays(AcDbObjectId referenceId, const BlockPathPtr& inner)
    {
        std::deque<AcDbObjectId> nestedArrays;
        CloneNestedArrays(referenceId, nestedArrays);
        AcDbBlockReference* reference = nullptr;
        if (nestedArrays.empty() ||
            acdbOpenObject(reference, referenceId, AcDb::kForRead) != Acad::eOk || !reference)
            return;
        AcGeMatrix3d transform;
        GetBlockTransform(reference, transform);
        reference->close();
        // The clones still stand in the definition's own coordinates. They are exploded first, and
        // the transform is then applied to the resulting items, which brings them to where the
        // reference shows them.
        ExplodeAssociativeArrays(nestedArrays);
        TransformEntities(nestedArrays, transform);
        Add(nestedArrays, inner);
    }

    std::list<AcDbEntity*>& m_Collected;
    std::deque<Pending> m_Queue;
    bool m_CutOff = false;
};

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
    if (IsExpandedReference(entity)) {
        // Closed before the call, because ExplodeBlockReference opens the same id itself.
        entity->close();
        ExplodeBlockReference(entityId, pieces);
    } else {
        ExplodeToCurves(entity, pieces);
        // A piece with a block id belongs to a drawing's block. It is swapped for a clone, since
        // the guard would otherwise delete it and the transform below would move the original. A
        // failed clone leaves a null, which the loop below skips.
        for (AcDbEntity*& piece : pieces)
            if (piece && !piece->blockId().isNull())
                piece = AcDbEntity::cast(piece->clone());
        entity->close();
    }
    for (AcDbEntity* piece : pieces) {
        if (!piece)
            continue;
        piece->transformBy(transform);
        // Filed under the entity inside the external definition, whereas the pieces of an ordinary
        // reference are filed under the reference itself.
        curves.insert(CollectedCurveMap::value_type(entityId, piece));
    }
    pieces.clear();
}

void CollectExternalReference(const AcDbBlockReference* reference,
                              const AcDbBlockTableRecord* record, CollectedCurveMap& curves)
{
    // An unevenly scaled external reference contributes no curves, and no message is given.
    if (!IsUniformlyScaled(reference))
        return;
    AcGeMatrix3d transform;
    GetBlockTransform(reference, transform);
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (record->newIterator(iterator, true, true) != Acad::eOk || !iterator)
        return;
    // newIterator hands the iterator over to the caller; the owner frees it even when an explosion
    // inside the loop throws.
    std::unique_ptr<AcDbBlockTableRecordIterator> owned(iterator);
    for (; !iterator->done(); iterator->step(true, true)) {
        AcDbObjectId entityId;
        if (iterator->getEntityId(entityId) == Acad::eOk)
            CollectExternalEntity(entityId, transform, curves);
    }
}

// Chooses the path by the kind of block. A reference or definition that cannot be opened adds
// nothing, and the remaining references still get their turn.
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
    // Both objects are closed first, as ExplodeBlockReference opens the reference and its
    // definition again.
    if (!record->isFromExternalReference()) {
        record->close();
        reference->close();
        std::list<AcDbEntity*> pieces;
        EntityListGuard guard(pieces);
        ExplodeBlockReference(referenceId, pieces);
        for (AcDbEntity* piece : pieces)
            curves.insert(CollectedCurveMap::value_type(referenceId, piece));
        // The map holds the pieces from here on; clearing the list keeps the guard from deleting
        // them.
        pieces.clear();
        return;
    }
    // Cancelling or an oversized nested reference throws out of the walk. The opened objects are
    // raw pointers, so they are closed by hand before the exception goes on.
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
    // An exception in an earlier run skips the clearing at the end, so cycles of that run could
    // still be here.
    t_Cycles.clear();
    for (const AcDbObjectId& id : references) {
        CollectOneReference(id, curves);
        ThrowIfCancelled();
    }
    if (t_Cycles.empty())
        return;
    std::wstring text;
    for (const std::wstring& cycle : t_Cycles)
        text += (text.empty() ? L"" : L"\n") + cycle;
    t_Cycles.clear();
    ShowWarningBox(text);
}

void ExplodeBlockReference(AcDbObjectId referenceId, std::list<AcDbEntity*>& output)
{
    // The lock is held until the function returns, as the work below changes the temporary block.
    DocumentLockScope lock(referenceId.database());
    if (!lock.IsLocked())
        return;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, referenceId, AcDb::kForRead) != Acad::eOk || !object)
        return;
    const bool isReference = IsExpandedReference(object);
    // Read while the object is still open; the name of this block is needed later for the budget
    // message.
    const AcDbObjectId block =
        isReference ? static_cast<AcDbBlockReference*>(object)->blockTableRecord() : AcDbObjectId();
    object->close();
    if (!isReference || !g_TemporaryBlockId.isValid())
        return;
    // Counted before anything is cloned, so that a reference over the budget leaves nothing
    // behind in the temporary block.
    const unsigned long long expected = CountExpandedEntities(referenceId);
    // A count equal to the limit is still accepted.
    if (expected > MAX_EXPANDED_CURVES)
        throw ExpansionTooLarge(BlockName(block), expected);

    EraseTemporaryBlock(false);
    AcDbObjectIdArray ids;
    ids.append(referenceId);
    AcDbIdMapping mapping;
    std::list<AcDbEntity*> collected;
    EntityListGuard guard(collected);
    AcDbDatabase* database = g_TemporaryBlockId.database();
    // Measured after the clearing and before the clone, so that the entities appended since are
    // what the clone brought in.
    const size_t before = TemporaryBlockLength();
    if (database &&
        database->deepCloneObjects(ids, g_TemporaryBlockId, mapping, false) == Acad::eOk) {
        TemporaryBlockExpansion expansion(collected);
        expansion.Add(AppendedSince(before), nullptr);
        expansion.Run();
        if (expansion.CutOff())
            WriteDebugOutput(L"\nBlock reference %ls: blocks nested deeper than %d levels are "
                             L"left out.",
                             referenceId.handle().asString().c_str(), MAX_BLOCK_NESTING);
    }
    // The results keep the order in which the queue reached the entities. splice moves the list
    // nodes, so each curve then has a single holder, `output`.
    for (AcDbEntity* entity : collected) {
        std::list<AcDbEntity*> pieces;
        ExplodeToCurves(entity, pieces);
        output.splice(output.end(), pieces);
    }
    collected.clear();
}

// Replaces the arrays in `ids` by their items. Items join the end of the walk and are visited too,
// so an array among them is exploded as well. From {array, line} with items i1 and i2, the walk
// becomes array, line, i1, i2 and the result line, i1, i2.
int ExplodeAssociativeArrays(std::deque<AcDbObjectId>& ids)
{
    // A std::list, because items are appended during the walk and `it` must stay valid.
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
        // The entity was opened for reading; erasing it needs write access.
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

// Looks at the direct entities of the definition alone. Arrays in deeper blocks are found when the
// references to those blocks are taken in turn. Clones are added behind what `output` already
// holds.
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
    // The clones are appended behind what the block held.
    const size_t before = TemporaryBlockLength();
    AcDbIdMapping mapping;
    AcDbDatabase* database = g_TemporaryBlockId.database();
    if (database &&
        database->deepCloneObjects(arrays, g_TemporaryBlockId, mapping, false) == Acad::eOk) {
        const std::deque<AcDbObjectId> clones = AppendedSince(before);
        output.insert(output.end(), clones.begin(), clones.end());
    }
    return RESULT_DONE;
}

// Leaves `transform` untouched when there is no reference or its definition cannot be opened, so
// callers pass in a matrix that already has a usable value.
int GetBlockTransform(const AcDbBlockReference* reference, AcGeMatrix3d& transform)
{
    if (!reference || !reference->isKindOf(AcDbBlockReference::desc()))
        return RESULT_DONE;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk ||
        !record)
        return RESULT_DONE;
    transform = reference->blockTransform();
    // The block transform leaves the base point out: the definition's points are taken
    // relative to it.
    const AcGePoint3d origin = record->origin();
    if (!origin.isEqualTo(AcGePoint3d::kOrigin, AcGeContext::gTol)) {
        // A vector takes the scale and rotation but not the translation. With base point (10, 0,
        // 0), scale 2 and insertion at (100, 50, 0), the base becomes (20, 0, 0) and the
        // translation (80, 50, 0), so the base point lands at 20 + 80 = 100, 50, the insertion
        // point.
        AcGeVector3d base(origin.x, origin.y, origin.z);
        base.transformBy(transform);
        transform.setTranslation(transform.translation() - base);
    }
    record->close();
    return RESULT_DONE;
}

// Changes the entities in place. One that cannot be opened or upgraded for writing is passed over
// and keeps its position.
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

// The ids are gathered first and erased in a second pass, when the entities read here are closed
// again.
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

// The copies belong to no database, so whoever holds `output` has to delete them or hand them on.
// Ids that are invalid or cannot be opened are skipped, so there may be fewer copies than ids.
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
