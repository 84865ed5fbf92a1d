/*
 * Builds, edits, explodes and files associative arrays, in which a source block holds the original
 * entities and an array block holds one reference to it per visible item. The action body, kept in
 * a dictionary under the named objects, ties the two blocks to the layout parameters and to the
 * set of deleted items. The parameters compute the items afresh on request, getItems applies the
 * deletions, and rebuildArrayBlock turns the result into references. From an entity the way back
 * to its body is a search for the body whose array block the entity refers to.
 */
#include "database/dbassocarray.h"

#include "database/dbblockref.h"
#include "database/dbdatabase.h"
#include "database/dbdict.h"
#include "database/dbsymtb.h"
#include "database/dxf/dxffiler.h"

#include <cmath>
#include <map>
#include <memory>

ACRX_DXF_DEFINE_MEMBERS(AcDbAssocArrayActionBody, AcDbObject, L"ACDBASSOCARRAYACTIONBODY");

namespace {

// The entry of the named objects that holds the array bodies of a drawing.
const ACHAR* const kArrayBodies = L"ASSOC_ARRAY_ACTIONS";
const int kFileFormat = 1;

// Returns a null id when there is no database or no such entry. With create set, the named objects
// are opened for writing and a missing entry is added.
AcDbObjectId arrayBodiesDictionary(AcDbDatabase* db, bool create)
{
    AcDbObjectId id;
    AcDbDictionary* named = nullptr;
    if (!db || db->getNamedObjectsDictionary(named, create ? AcDb::kForWrite : AcDb::kForRead) !=
                   Acad::eOk)
        return id;
    if (named->getAt(kArrayBodies, id) != Acad::eOk && create) {
        auto* bodies = new AcDbDictionary;
        // Once setAt succeeds the dictionary owns the new object, which is then only closed; after
        // a failure it is still ours to delete.
        if (named->setAt(kArrayBodies, bodies, id) == Acad::eOk)
            bodies->close();
        else
            delete bodies;
    }
    named->close();
    return id;
}

// A new anonymous block of the drawing.
Acad::ErrorStatus addAnonymousBlock(AcDbDatabase* db, const AcGePoint3d& origin,
                                    AcDbObjectId& blockId)
{
    AcDbBlockTable* table = nullptr;
    Acad::ErrorStatus es = db->getBlockTable(table, AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    std::wstring name;
    // Takes the first free name: with *U1 and *U2 in the table the new block becomes *U3. The
    // empty name makes the loop run at least once.
    for (unsigned n = 1; name.empty() || table->has(name.c_str()); ++n)
        name = L"*U" + std::to_wstring(n);
    auto* block = new AcDbBlockTableRecord;
    block->setName(name.c_str());
    block->setOrigin(origin);
    block->setBlockFlags(1);
    es = table->add(blockId, block);
    if (es == Acad::eOk)
        block->close();
    else
        delete block;
    table->close();
    return es;
}

// A reference to the source block that shows its contents through the transform (which takes
// them relative to the source's base point).
AcDbBlockReference* itemReference(AcDbObjectId sourceBlock, const AcGeMatrix3d& transform)
{
    // The caller owns the result, which is not yet in a database. Null means that the transform
    // was not accepted as a block reference's placement.
    auto reference = std::make_unique<AcDbBlockReference>(AcGePoint3d::kOrigin, sourceBlock);
    if (reference->setBlockTransform(transform) != Acad::eOk)
        return nullptr;
    return reference.release();
}

}  // namespace

// Orders by level, then row, then column, the order in which the rectangular layout makes its
// items: (5, 0, 0) comes before (0, 1, 0). The set of deleted items relies on this being a strict
// order over all three indices.
bool AcDbItemLocator::operator<(const AcDbItemLocator& other) const
{
    for (int i = 2; i >= 0; --i)
        if (m_indices[i] != other.m_indices[i])
            return m_indices[i] < other.m_indices[i];
    return false;
}

bool AcDbItemLocator::operator==(const AcDbItemLocator& other) const
{
    // Equality follows from the order, so the two cannot disagree about what one item is.
    return !(*this < other) && !(other < *this);
}

Acad::ErrorStatus AcDbAssocArrayItem::getTransform(AcGeMatrix3d& transform, bool) const
{
    transform = m_transform;
    return Acad::eOk;
}

AcDbAssocArrayRectangularParameters::AcDbAssocArrayRectangularParameters(
    double columnSpacing, double rowSpacing, double levelSpacing, int columnCount, int rowCount,
    int levelCount)
    : m_columnSpacing(columnSpacing), m_rowSpacing(rowSpacing), m_levelSpacing(levelSpacing),
      m_columnCount(columnCount), m_rowCount(rowCount), m_levelCount(levelCount)
{}

// Counts must be at least 1. Spacings may be zero or negative, which stacks the items or runs them
// the other way, but not infinite or NaN.
bool AcDbAssocArrayRectangularParameters::isValid() const
{
    return m_columnCount > 0 && m_rowCount > 0 && m_levelCount > 0 &&
           std::isfinite(m_columnSpacing) && std::isfinite(m_rowSpacing) &&
           std::isfinite(m_levelSpacing);
}

std::vector<AcDbAssocArrayItem> AcDbAssocArrayRectangularParameters::items() const
{
    std::vector<AcDbAssocArrayItem> result;
    if (!isValid())
        return result;
    for (int level = 0; level < m_levelCount; ++level)
        for (int row = 0; row < m_rowCount; ++row)
            for (int column = 0; column < m_columnCount; ++column) {
                // Item (0, 0, 0) has no offset and so stays in place. With a column spacing of 5
                // and a row spacing of 3, item (2, 1, 0) is moved by (10, 3, 0).
                const AcGeVector3d offset(column * m_columnSpacing, row * m_rowSpacing,
                                          level * m_levelSpacing);
                result.emplace_back(AcDbItemLocator(column, row, level),
                                    AcGeMatrix3d::translation(offset));
            }
    return result;
}

void AcDbAssocArrayRectangularParameters::dxfOut(DxfOutFiler& filer) const
{
    // These six codes are the exact set that fromFile asks for under kind 0; a change here needs
    // the same change there.
    filer.writeInt(70, m_columnCount);
    filer.writeInt(71, m_rowCount);
    filer.writeInt(72, m_levelCount);
    filer.writeDouble(40, m_columnSpacing);
    filer.writeDouble(41, m_rowSpacing);
    filer.writeDouble(42, m_levelSpacing);
}

AcDbAssocArrayPolarParameters::AcDbAssocArrayPolarParameters(double angleBetweenItems,
                                                             int itemCount)
    : m_angle(angleBetweenItems), m_itemCount(itemCount)
{}

bool AcDbAssocArrayPolarParameters::isValid() const
{
    return m_itemCount > 0 && std::isfinite(m_angle);
}

std::vector<AcDbAssocArrayItem> AcDbAssocArrayPolarParameters::items() const
{
    std::vector<AcDbAssocArrayItem> result;
    if (!isValid())
        return result;
    // Turns about the z axis through the origin of the array block, item 0 not at all. The angle
    // is a step in radians and not the total: with pi/2, item 3 is turned by 3pi/2. Only the first
    // index of the locator is used.
    for (int i = 0; i < m_itemCount; ++i)
        result.emplace_back(AcDbItemLocator(i, 0, 0),
                            AcGeMatrix3d::rotation(i * m_angle, AcGeVector3d::kZAxis));
    return result;
}

void AcDbAssocArrayPolarParameters::dxfOut(DxfOutFiler& filer) const
{
    filer.writeInt(70, m_itemCount);
    filer.writeDouble(40, m_angle);
}

// Builds the parameters from the groups that dxfInFields did not recognize. The caller owns the
// result; null stands for an unknown kind, a missing, repeated or extra code, or values that
// isValid refuses.
AcDbAssocArrayParameters* AcDbAssocArrayParameters::fromFile(int kind, const DxfGroupList& groups)
{
    // Each value must be there exactly once.
    std::map<int, double> values;
    // Numbers of both types go through a double, which holds a 32-bit count exactly; the counts
    // are cast back below.
    for (const DxfGroup& g : groups) {
        if (values.count(g.code))
            return nullptr;
        values[g.code] = DxfInFiler::asDouble(g);
    }
    // True when the codes read are exactly those listed: all of them must be present, and the
    // equal sizes then rule out any others.
    auto has = [&](std::initializer_list<int> codes) {
        for (int code : codes)
            if (!values.count(code))
                return false;
        return values.size() == codes.size();
    };
    std::unique_ptr<AcDbAssocArrayParameters> parameters;
    if (kind == 0 && has({70, 71, 72, 40, 41, 42}))
        parameters.reset(new AcDbAssocArrayRectangularParameters(
            values[40], values[41], values[42], static_cast<int>(values[70]),
            static_cast<int>(values[71]), static_cast<int>(values[72])));
    else if (kind == 1 && has({70, 40}))
        parameters.reset(
            new AcDbAssocArrayPolarParameters(values[40], static_cast<int>(values[70])));
    if (!parameters || !parameters->isValid())
        return nullptr;
    return parameters.release();
}

// The parameters are cloned, so that the copy owns its own. Both blocks are shared: the copy
// refers to the same array block and source block as the original.
AcDbAssocArrayActionBody::AcDbAssocArrayActionBody(const AcDbAssocArrayActionBody& other)
    : AcDbObject(other), m_arrayBlock(other.m_arrayBlock), m_sourceBlock(other.m_sourceBlock),
      m_arrayBlockHandle(other.m_arrayBlockHandle), m_sourceBlockHandle(other.m_sourceBlockHandle),
      m_parameters(other.m_parameters ? other.m_parameters->clone() : nullptr),
      m_deleted(other.m_deleted)
{}

AcDbObjectId AcDbAssocArrayActionBody::resolved(const AcDbObjectId& id,
                                                Adesk::UInt64 fileHandle) const
{
    // A body made in memory has its ids set, while one read from a file has only handles. These
    // are looked up on request and not during reading, when the block they name may not be there
    // yet.
    if (!id.isNull() || fileHandle == 0 || !database())
        return id;
    return database()->lookUpHandle(fileHandle);
}

AcDbObjectId AcDbAssocArrayActionBody::arrayBlockId() const
{
    return resolved(m_arrayBlock, m_arrayBlockHandle);
}

AcDbObjectId AcDbAssocArrayActionBody::sourceBlockId() const
{
    return resolved(m_sourceBlock, m_sourceBlockHandle);
}

std::vector<AcDbAssocArrayItem> AcDbAssocArrayActionBody::getItems(bool skipErased) const
{
    std::vector<AcDbAssocArrayItem> result;
    if (!m_parameters)
        return result;
    // The layout knows nothing of deletions, so the items are made again here with their erased
    // mark. With skipErased false the deleted ones are returned too, marked as such.
    for (const AcDbAssocArrayItem& item : m_parameters->items()) {
        const bool erased = m_deleted.count(item.locator()) != 0;
        if (erased && skipErased)
            continue;
        AcGeMatrix3d transform;
        item.getTransform(transform);
        result.emplace_back(item.locator(), transform, erased);
    }
    return result;
}

// Deletes an item, or with erase false brings it back. Only the set of locators changes; the
// parameters stay, so the other items keep their indices and places.
Acad::ErrorStatus AcDbAssocArrayActionBody::deleteItem(const AcDbItemLocator& locator, bool erase)
{
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (erase)
        m_deleted.insert(locator);
    else
        m_deleted.erase(locator);
    return rebuildArrayBlock();
}

// Replaces the whole contents of the array block and leaves the body itself unchanged, hence
// const. It reports an error only when the array block cannot be opened.
Acad::ErrorStatus AcDbAssocArrayActionBody::rebuildArrayBlock() const
{
    AcDbBlockTableRecord* block = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(block, arrayBlockId(), AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    // The old references go first, otherwise they would remain beneath the new ones.
    for (const AcDbObjectId& id : block->entityIds()) {
        AcDbEntity* old = nullptr;
        if (!id.isErased() && acdbOpenObject(old, id, AcDb::kForWrite) == Acad::eOk) {
            old->erase();
            old->close();
        }
    }
    const AcDbObjectId source = sourceBlockId();
    for (const AcDbAssocArrayItem& item : getItems()) {
        AcGeMatrix3d transform;
        item.getTransform(transform);
        AcDbBlockReference* reference = itemReference(source, transform);
        // After a successful append the block owns the reference, which is then only closed.
        // Otherwise it is deleted here, which does no harm when it is null.
        if (reference && block->appendAcDbEntity(reference) == Acad::eOk)
            reference->close();
        else
            delete reference;
    }
    block->close();
    return Acad::eOk;
}

// Gives a null id for an entity that is not a block reference or whose block belongs to no array.
// Bodies are opened one after another until one matches, so the cost grows with the number of
// arrays in the drawing.
AcDbObjectId AcDbAssocArrayActionBody::getControllingActionBody(const AcDbEntity* entity)
{
    const AcDbBlockReference* reference = AcDbBlockReference::cast(entity);
    if (!reference)
        return AcDbObjectId();
    const AcDbObjectId block = reference->blockTableRecord();
    // Asks without creating, so that a mere query never adds the dictionary to a drawing.
    const AcDbObjectId bodiesId = arrayBodiesDictionary(block.database(), false);
    AcDbDictionary* bodies = nullptr;
    if (block.isNull() || bodiesId.isNull() ||
        acdbOpenObject(bodies, bodiesId, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId();
    AcDbObjectId found;
    std::unique_ptr<AcDbDictionaryIterator> it(bodies->newIterator());
    for (; found.isNull() && !it->done(); it->next()) {
        AcDbAssocArrayActionBody* body = nullptr;
        if (acdbOpenObject(body, it->objectId(), AcDb::kForRead) != Acad::eOk)
            continue;
        if (body->arrayBlockId() == block)
            found = it->objectId();
        body->close();
    }
    bodies->close();
    return found;
}

bool AcDbAssocArrayActionBody::isAssociativeArray(const AcDbEntity* entity)
{
    return !getControllingActionBody(entity).isNull();
}

// Puts a separate reference to the source block into the array's owner for each item still shown,
// and appends the new ids to newIds. The array's own reference is not erased here.
Acad::ErrorStatus AcDbAssocArrayActionBody::explode(AcDbEntity* entity, AcDbObjectIdArray& newIds)
{
    const AcDbObjectId bodyId = getControllingActionBody(entity);
    if (bodyId.isNull())
        return Acad::eInvalidInput;
    const auto* array = AcDbBlockReference::cast(entity);
    AcDbAssocArrayActionBody* body = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(body, bodyId, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    // The items are copied out, so the body can be closed before the owner is opened for writing.
    const std::vector<AcDbAssocArrayItem> items = body->getItems();
    const AcDbObjectId source = body->sourceBlockId();
    body->close();
    AcDbBlockTableRecord* owner = nullptr;
    es = acdbOpenObject(owner, array->ownerId(), AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    // The item's transform applies first, inside the array block, and the placement of the array
    // after it. For an array placed by a plain move of (10, 0, 0), an item offset by (5, 0, 0)
    // ends at (15, 0, 0).
    const AcGeMatrix3d placement = array->definitionTransform();
    for (const AcDbAssocArrayItem& item : items) {
        AcGeMatrix3d transform;
        item.getTransform(transform);
        // An item that the array's placement would shear cannot be a block reference; it is left out.
        AcDbBlockReference* reference = itemReference(source, placement * transform);
        if (!reference)
            continue;
        reference->setPropertiesFrom(array);
        AcDbObjectId id;
        if (owner->appendAcDbEntity(id, reference) == Acad::eOk) {
            reference->close();
            newIds.append(id);
        } else {
            delete reference;
        }
    }
    owner->close();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocArrayActionBody::createInstance(
    const AcDbObjectIdArray& sourceEntities, const AcGePoint3d& basePoint,
    const AcDbAssocArrayParameters& parameters, AcDbObjectId& arrayId, AcDbObjectId& actionBodyId)
{
    // Both ids are cleared first, so that a refused call does not hand back ids from an earlier
    // one.
    arrayId.setNull();
    actionBodyId.setNull();
    if (sourceEntities.isEmpty() || !parameters.isValid())
        return Acad::eInvalidInput;
    AcDbDatabase* db = sourceEntities[0].database();
    AcDbObjectId ownerId;
    // The entities must share one database and one owner, because the array's single reference
    // later takes their place in that owner. This is checked for all of them before anything is
    // changed.
    for (const AcDbObjectId& id : sourceEntities) {
        AcDbEntity* entity = nullptr;
        if (id.database() != db || acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
            return Acad::eInvalidInput;
        const AcDbObjectId owner = entity->ownerId();
        entity->close();
        if (!ownerId.isNull() && owner != ownerId)
            return Acad::eInvalidInput;
        ownerId = owner;
    }
    AcDbObjectId sourceBlock, arrayBlock;
    // The source block has its origin at the base point and the array block at the world origin.
    // The reference is later inserted at the base point, so the untransformed first item falls
    // where the entities were: with base (2, 3, 0) and a column spacing of 5, the second column
    // lands on (7, 3, 0).
    Acad::ErrorStatus es = addAnonymousBlock(db, basePoint, sourceBlock);
    if (es == Acad::eOk)
        es = addAnonymousBlock(db, AcGePoint3d::kOrigin, arrayBlock);
    if (es != Acad::eOk)
        return es;

    // The entities move into the source block.
    AcDbBlockTableRecord* source = nullptr;
    if ((es = acdbOpenObject(source, sourceBlock, AcDb::kForWrite)) != Acad::eOk)
        return es;
    for (const AcDbObjectId& id : sourceEntities) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk)
            continue;
        // The entity is copied and the original erased only once the copy is in the source block.
        // One that cannot be opened or copied stays where it was.
        auto* copy = static_cast<AcDbEntity*>(entity->clone());
        if (copy && source->appendAcDbEntity(copy) == Acad::eOk) {
            copy->close();
            entity->erase();
        } else {
            delete copy;
        }
        entity->close();
    }
    source->close();

    auto* body = new AcDbAssocArrayActionBody;
    body->m_arrayBlock = arrayBlock;
    body->m_sourceBlock = sourceBlock;
    // A clone, because the caller keeps its own parameters.
    body->m_parameters.reset(parameters.clone());
    AcDbDictionary* bodies = nullptr;
    if ((es = acdbOpenObject(bodies, arrayBodiesDictionary(db, true), AcDb::kForWrite)) !=
        Acad::eOk) {
        delete body;
        return es;
    }
    // Ownership passes to the dictionary here: before this succeeds a failure deletes the body,
    // afterwards it is closed.
    es = bodies->setAt(bodies->uniqueAnonymousName().c_str(), body, actionBodyId);
    bodies->close();
    if (es != Acad::eOk) {
        delete body;
        return es;
    }
    // Fills the array block, still empty until now, by the same path that deleteItem uses.
    body->rebuildArrayBlock();
    body->close();

    AcDbBlockTableRecord* owner = nullptr;
    if ((es = acdbOpenObject(owner, ownerId, AcDb::kForWrite)) != Acad::eOk)
        return es;
    auto* reference = new AcDbBlockReference(basePoint, arrayBlock);
    es = owner->appendAcDbEntity(arrayId, reference);
    if (es == Acad::eOk)
        reference->close();
    else
        delete reference;
    owner->close();
    return es;
}

Acad::ErrorStatus AcDbAssocArrayActionBody::dxfInFields(DxfInFiler& filer)
{
    // Only the body this stand-in writes is understood; any other stays as read and drives nothing.
    int format = 0, kind = 0;
    std::vector<Adesk::UInt64> handles;
    DxfGroupList layout;
    std::set<AcDbItemLocator> deleted;
    // A deleted item is spread over groups 91, 92 and 93. The last one completes it, so 93 has to
    // come after the other two.
    int locator[3] = {0, 0, 0};
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 100:
            break;
        case 90:
            format = DxfInFiler::asInt(g);
            break;
        case 280:
            kind = DxfInFiler::asInt(g);
            break;
        case 340:
            // Both blocks use code 340, and only their order tells them apart: the array block
            // first, then the source block.
            handles.push_back(DxfInFiler::asHandle(g));
            break;
        case 91:
            locator[0] = DxfInFiler::asInt(g);
            break;
        case 92:
            locator[1] = DxfInFiler::asInt(g);
            break;
        case 93:
            locator[2] = DxfInFiler::asInt(g);
            deleted.insert(AcDbItemLocator(locator[0], locator[1], locator[2]));
            break;
        default:
            // Whatever has no meaning here is taken as part of the layout, so a single unexpected
            // group makes fromFile refuse the whole body.
            layout.push_back(g);
            break;
        }
    }
    std::unique_ptr<AcDbAssocArrayParameters> parameters(
        AcDbAssocArrayParameters::fromFile(kind, layout));
    // Everything was gathered in locals up to here, so a body that is not accepted leaves the
    // members unchanged and still counts as a successful read.
    if (format != kFileFormat || handles.size() != 2 || !parameters)
        return Acad::eOk;
    m_arrayBlockHandle = handles[0];
    m_sourceBlockHandle = handles[1];
    m_parameters = std::move(parameters);
    m_deleted = deleted;
    return Acad::eOk;
}

void AcDbAssocArrayActionBody::dxfOutFields(DxfOutFiler& filer) const
{
    // Without parameters there is nothing of this format to write, so the base class does the
    // writing.
    if (!m_parameters) {
        AcDbObject::dxfOutFields(filer);
        return;
    }
    filer.writeSubclass("AcDbAssocArrayActionBody");
    filer.writeInt(90, kFileFormat);
    // The ids are resolved through the handles if need be, and written in the order that
    // dxfInFields counts on.
    filer.writeObjectId(340, arrayBlockId());
    filer.writeObjectId(340, sourceBlockId());
    filer.writeInt(280, m_parameters->fileKind());
    // The layout uses codes 70 to 72 and 40 to 42, apart from those written here, which is how the
    // reader can separate the two.
    m_parameters->dxfOut(filer);
    // The set is sorted, so the same deletions are written in the same sequence however they were
    // made.
    for (const AcDbItemLocator& locator : m_deleted) {
        filer.writeInt(91, locator[0]);
        filer.writeInt(92, locator[1]);
        filer.writeInt(93, locator[2]);
    }
}
