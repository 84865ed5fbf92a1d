/*
 * Keeps the objects of one drawing and answers questions about them by id, handle, table or name.
 * An object enters through registerObject, which gives it a stub and a handle and leaves it open
 * for write until its creator closes it. Ids point at stubs, so the stubs must stay where they are
 * while ids are in use. Symbol tables and the root dictionary are reached through stored ids,
 * while the current layer, text style and table style are stored as names and looked up on
 * request. A new database either starts empty or is filled by buildDefaults.
 */
#include "database/dbdatabase.h"

#include "database/dbdict.h"
#include "database/dbunknown.h"
#include "database/dxf/dxffiler.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDatabase, AcRxObject);

namespace {

// Borrowed, not owned; null selects the built-in default services.
AcDbHostApplicationServices* g_services = nullptr;

// Reads the object straight from its stub without opening it, so no reader is counted and the
// result must not be closed. It does not look at the erased flag; callers that care test it
// themselves. A null id or a stub without an object gives null.
AcDbObject* residentObject(const AcDbObjectId& id)
{
    return (id.stub() && id.stub()->object) ? id.stub()->object.get() : nullptr;
}

}  // namespace

AcDbHostApplicationServices* acdbHostApplicationServices()
{
    // Built on first use. The working database is stored in the services object, so after a switch
    // of services the one set earlier is no longer the one seen.
    static AcDbHostApplicationServices s_default;
    return g_services ? g_services : &s_default;
}

// Only the pointer is kept, so the services object must outlive its use here or be replaced first.
// Passing null brings back the default.
Acad::ErrorStatus acdbSetHostApplicationServices(AcDbHostApplicationServices* services)
{
    g_services = services;
    return Acad::eOk;
}

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool)
{
    if (buildDefaultDrawing)
        buildDefaults();
}

AcDbDatabase::~AcDbDatabase()
{
    // Clears the working database while this one still exists, so that the services are not left
    // with a pointer to a destroyed database.
    if (acdbHostApplicationServices()->workingDatabase() == this)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    clearAll();
}

void AcDbDatabase::clearAll()
{
    // Objects go first, each while its stub still names this database; the containers holding stub
    // pointers and ids are emptied afterwards.
    for (AcDbStub& stub : m_stubs) {
        stub.object.reset();
        stub.database = nullptr;
    }
    m_stubs.clear();
    m_byHandle.clear();
    m_tableIds.clear();
    m_objectIds.clear();
    m_header.clear();
    m_rawSections.clear();
}

// Takes ownership of obj and makes it resident. The lock covers the stub list, the handle map and
// both counters, which have to change together.
AcDbObjectId AcDbDatabase::registerObject(AcDbObject* obj, AcDbObjectId owner, Adesk::UInt64 handle)
{
    std::lock_guard<std::mutex> lock(m_openMutex);
    // A deque does not move its elements when it grows at the end, so the addresses held by ids
    // and by m_byHandle stay valid.
    m_stubs.emplace_back();
    AcDbStub& stub = m_stubs.back();
    stub.database = this;
    stub.serial = m_nextSerial++;
    // A requested handle is kept if it is free; zero or a handle already in use takes the next
    // one. With m_nextHandle at 10, asking for 20 gives 20 and moves the counter to 21; asking for
    // 20 again gives 21 and moves it to 22. A free handle of 5 would be kept and leave the counter
    // alone.
    if (handle == 0 || m_byHandle.count(handle))
        handle = m_nextHandle;
    if (handle >= m_nextHandle)
        m_nextHandle = handle + 1;
    stub.handle = AcDbHandle(handle);
    m_byHandle[handle] = &stub;
    stub.object.reset(obj);
    // Marks the object as open for write without going through acdbOpenObject, so whoever
    // registers it has to close it before others can open it.
    stub.writer = true;
    obj->attachStub(&stub);
    obj->setOwnerIdDirect(owner);
    obj->setOpenMode(AcDb::kForWrite);
    return AcDbObjectId(&stub);
}

// An unknown handle gives a null id.
AcDbObjectId AcDbDatabase::lookUpHandle(Adesk::UInt64 handle) const
{
    auto it = m_byHandle.find(handle);
    return it == m_byHandle.end() ? AcDbObjectId() : AcDbObjectId(it->second);
}

// On an error return the object has not been taken over and still belongs to the caller.
Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& objId, AcDbObject* obj)
{
    objId.setNull();
    if (!obj)
        return Acad::eNullObjectPointer;
    if (obj->isDatabaseResident())
        return Acad::eAlreadyInDb;
    objId = registerObject(obj, AcDbObjectId(), 0);
    // Entities, symbol tables and table records are left out of m_objectIds; what remains is the
    // content of the objects section, in the order of adding.
    if (!AcDbEntity::cast(obj) && !AcDbSymbolTableRecord::cast(obj) && !AcDbSymbolTable::cast(obj))
        m_objectIds.push_back(objId);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* obj)
{
    AcDbObjectId id;
    return addAcDbObject(id, obj);
}

// Finds registered handles only. An unknown one gives eKeyNotFound, or eInvalidInput when creation
// is requested for a handle that is not null.
Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& retId, bool createIfNotFound,
                                                const AcDbHandle& objHandle, Adesk::UInt32)
{
    retId = lookUpHandle(objHandle.value());
    if (!retId.isNull())
        return Acad::eOk;
    if (!createIfNotFound || objHandle.isNull())
        return Acad::eKeyNotFound;
    return Acad::eInvalidInput;
}

AcDbHandle AcDbDatabase::handseed() const
{
    return AcDbHandle(m_nextHandle);
}

// Clones within this database only, so the mapping names it as both origin and destination. The
// loop stops at the first failure and returns its status; copies made before that are not taken
// back here, so a caller can see a partial result.
Acad::ErrorStatus AcDbDatabase::deepCloneObjects(const AcDbObjectIdArray& objectIds,
                                                 const AcDbObjectId& owner, AcDbIdMapping& idMap,
                                                 bool)
{
    if (owner.database() != this)
        return Acad::eWrongDatabase;
    idMap.setOrigDb(this);
    idMap.setDestDb(this);
    AcDbObject* ownerObj = nullptr;
    // The owner stays open for write during the whole loop because each clone is added to it. If
    // it cannot be opened, nothing is copied.
    Acad::ErrorStatus es = acdbOpenObject(ownerObj, owner, AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    Acad::ErrorStatus result = Acad::eOk;
    for (const AcDbObjectId& id : objectIds) {
        if (id.database() != this) {
            result = Acad::eWrongDatabase;
            break;
        }
        AcDbObject* src = nullptr;
        es = acdbOpenObject(src, id, AcDb::kForRead);
        if (es != Acad::eOk) {
            result = es;
            break;
        }
        AcDbObject* copy = nullptr;
        es = src->deepClone(ownerObj, copy, idMap, true);
        src->close();
        if (es != Acad::eOk) {
            result = es;
            break;
        }
        // The clone comes back open, so it is closed here before the next source is handled.
        copy->close();
    }
    ownerObj->close();
    return result;
}

AcDbObjectId AcDbDatabase::modelSpaceId() const
{
    return findRecord(m_blockTableId, L"*Model_Space");
}

AcDbObjectId AcDbDatabase::paperSpaceId() const
{
    return findRecord(m_blockTableId, L"*Paper_Space");
}

// The id starts out null, and a missing table also gives a null id; clayer and textstyle test for
// that to choose their fallback.
AcDbObjectId AcDbDatabase::findRecord(AcDbObjectId tableId, const std::wstring& name) const
{
    auto* table = AcDbSymbolTable::cast(residentObject(tableId));
    if (!table)
        return AcDbObjectId();
    AcDbObjectId id;
    table->getAt(name.c_str(), id);
    return id;
}

// An id that is not a table record gives an empty name.
std::wstring AcDbDatabase::recordName(AcDbObjectId id) const
{
    auto* rec = AcDbSymbolTableRecord::cast(residentObject(id));
    return rec ? rec->name() : std::wstring();
}

namespace {

// Clears the output pointer first, then reports a null table id as eNullObjectId. That is the case
// in a database made without defaults, until something fills in its tables.
template <class T>
Acad::ErrorStatus openTable(AcDbObjectId id, T*& table, AcDb::OpenMode mode)
{
    table = nullptr;
    if (id.isNull())
        return Acad::eNullObjectId;
    return acdbOpenObject(table, id, mode);
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode)
{
    return openTable(m_blockTableId, table, mode);
}

Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode)
{
    return openTable(m_layerTableId, table, mode);
}

Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode)
{
    return openTable(m_textStyleTableId, table, mode);
}

Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode)
{
    return openTable(m_linetypeTableId, table, mode);
}

Acad::ErrorStatus AcDbDatabase::getViewTable(AcDbViewTable*& table, AcDb::OpenMode mode)
{
    return openTable(m_viewTableId, table, mode);
}

Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode)
{
    return openTable(m_regAppTableId, table, mode);
}

Acad::ErrorStatus AcDbDatabase::setInsunits(Adesk::Int16 units)
{
    // Both ends are allowed: 0 and kUnitsMax pass, a negative value does not.
    if (units < 0 || units > AcDb::kUnitsMax)
        return Acad::eOutOfRange;
    m_insunits = units;
    return Acad::eOk;
}

// Looks the stored name up afresh on each call, and falls back to layer "0" when the table has no
// such record.
AcDbObjectId AcDbDatabase::clayer() const
{
    AcDbObjectId id = findRecord(m_layerTableId, m_clayer);
    return id.isNull() ? findRecord(m_layerTableId, L"0") : id;
}

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layerId)
{
    // Only the name is stored, so the id must belong to this database: a layer of another drawing
    // could otherwise select a layer here that merely shares its name. Erasure is tested
    // separately because residentObject also returns erased objects. A frozen layer cannot become
    // current.
    auto* rec = AcDbLayerTableRecord::cast(residentObject(layerId));
    if (!rec || layerId.database() != this || layerId.isErased())
        return Acad::eInvalidInput;
    if (rec->isFrozen())
        return Acad::eInvalidInput;
    m_clayer = rec->name();
    return Acad::eOk;
}

// Follows the same scheme as clayer, with "Standard" as the fallback.
AcDbObjectId AcDbDatabase::textstyle() const
{
    AcDbObjectId id = findRecord(m_textStyleTableId, m_textstyleName);
    return id.isNull() ? findRecord(m_textStyleTableId, L"Standard") : id;
}

Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId styleId)
{
    auto* rec = AcDbTextStyleTableRecord::cast(residentObject(styleId));
    if (!rec || styleId.database() != this || styleId.isErased())
        return Acad::eInvalidInput;
    m_textstyleName = rec->name();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setTextsize(double size)
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0.0))
        return Acad::eInvalidInput;
    m_textsize = size;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setCecolor(const AcCmColor& color)
{
    m_cecolor = color;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::setFillmode(bool on)
{
    m_fillmode = on;
    return Acad::eOk;
}

namespace {

// A null or unsuitable dictionary id yields a null id, so lookups can be chained without a check
// at every level.
AcDbObjectId dictionaryEntry(AcDbObjectId dictId, const std::wstring& key)
{
    auto* dict = AcDbDictionary::cast(residentObject(dictId));
    AcDbObjectId id;
    if (dict)
        dict->getAt(key.c_str(), id);
    return id;
}

}  // namespace

AcDbObjectId AcDbDatabase::tablestyle() const
{
    // Two lookups: the root dictionary leads to the dictionary of styles, which is then searched
    // for the current name and after that for "Standard".
    AcDbObjectId styles = dictionaryEntry(m_rootDictionaryId, L"ACAD_TABLESTYLE");
    if (styles.isNull())
        return AcDbObjectId();
    AcDbObjectId id = dictionaryEntry(styles, m_tablestyleName);
    return id.isNull() ? dictionaryEntry(styles, L"Standard") : id;
}

// Exchanges the whole drawing state of two databases without copying objects. The mutex and the
// last error text stay with their own database. A new member that belongs to the drawing has to be
// added here, or it would stay behind with the wrong contents.
void AcDbDatabase::swapContents(AcDbDatabase& other)
{
    // The arena travels with the stubs because the objects made in it must not outlive it.
    // Swapping the deques leaves the stubs at their addresses, so ids and handle map entries
    // remain valid.
    std::swap(m_arena, other.m_arena);
    std::swap(m_stubs, other.m_stubs);
    std::swap(m_byHandle, other.m_byHandle);
    std::swap(m_nextHandle, other.m_nextHandle);
    std::swap(m_nextSerial, other.m_nextSerial);
    std::swap(m_fileName, other.m_fileName);
    std::swap(m_xrefMessages, other.m_xrefMessages);
    std::swap(m_readNotes, other.m_readNotes);
    std::swap(m_version, other.m_version);
    std::swap(m_tableIds, other.m_tableIds);
    std::swap(m_blockTableId, other.m_blockTableId);
    std::swap(m_layerTableId, other.m_layerTableId);
    std::swap(m_textStyleTableId, other.m_textStyleTableId);
    std::swap(m_linetypeTableId, other.m_linetypeTableId);
    std::swap(m_viewTableId, other.m_viewTableId);
    std::swap(m_viewportTableId, other.m_viewportTableId);
    std::swap(m_ucsTableId, other.m_ucsTableId);
    std::swap(m_regAppTableId, other.m_regAppTableId);
    std::swap(m_dimStyleTableId, other.m_dimStyleTableId);
    std::swap(m_rootDictionaryId, other.m_rootDictionaryId);
    std::swap(m_objectIds, other.m_objectIds);
    std::swap(m_header, other.m_header);
    std::swap(m_insunits, other.m_insunits);
    std::swap(m_clayer, other.m_clayer);
    std::swap(m_textstyleName, other.m_textstyleName);
    std::swap(m_tablestyleName, other.m_tablestyleName);
    std::swap(m_textsize, other.m_textsize);
    std::swap(m_cecolor, other.m_cecolor);
    std::swap(m_fillmode, other.m_fillmode);
    std::swap(m_rawSections, other.m_rawSections);
    // Ids name their database through the stubs, which just changed hands.
    for (AcDbStub& s : m_stubs)
        s.database = this;
    for (AcDbStub& s : other.m_stubs)
        s.database = &other;
}

Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dict,
                                                          AcDb::OpenMode mode)
{
    dict = nullptr;
    // Creates the root dictionary on first demand, so even a call that asks for read access can
    // add an object to the database.
    if (m_rootDictionaryId.isNull()) {
        auto* root = new AcDbDictionary;
        AcDbObjectId id;
        Acad::ErrorStatus es = addAcDbObject(id, root);
        if (es != Acad::eOk) {
            delete root;
            return es;
        }
        // The root dictionary is the first object of the objects section.
        m_objectIds.pop_back();
        // addAcDbObject appended the id at the end of the list; it goes back in at the front to
        // keep the root first.
        m_objectIds.insert(m_objectIds.begin(), id);
        m_rootDictionaryId = id;
        // Registration left the new dictionary open for write; closing it lets the open below
        // apply the requested mode.
        root->close();
    }
    return acdbOpenObject(dict, m_rootDictionaryId, mode);
}

// Opens the root for read and upgrades to write only when the group dictionary has to be added.
// Each way out after that opening closes the root.
Acad::ErrorStatus AcDbDatabase::getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode)
{
    dict = nullptr;
    AcDbDictionary* root = nullptr;
    Acad::ErrorStatus es = getNamedObjectsDictionary(root, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    AcDbObjectId groupsId;
    if (root->getAt(L"ACAD_GROUP", groupsId) != Acad::eOk) {
        es = root->upgradeOpen();
        if (es != Acad::eOk) {
            root->close();
            return es;
        }
        auto* groups = new AcDbDictionary;
        // When setAt fails the new dictionary has not been taken over, so it is deleted here.
        es = root->setAt(L"ACAD_GROUP", groups, groupsId);
        if (es != Acad::eOk) {
            delete groups;
            root->close();
            return es;
        }
        groups->close();
    }
    root->close();
    return acdbOpenObject(dict, groupsId, mode);
}

AcDbObjectId AcDbDatabase::tableIdOf(AcRxClass* tableClass) const
{
    // Compares the exact class, so a table of a derived class does not match. The first match in
    // table order wins, and no match gives a null id.
    for (const AcDbObjectId& id : m_tableIds)
        if (AcDbObject* t = residentObject(id); t && t->isA() == tableClass)
            return id;
    return AcDbObjectId();
}

void AcDbDatabase::buildDefaults()
{
    // Tables are registered without an owner and closed at once so that addRecord can open them
    // again. The order of the calls below becomes the order of m_tableIds and of the handles,
    // starting with 1 for the viewport table.
    auto addTable = [this](AcDbSymbolTable* table, AcDbObjectId& slot) {
        slot = registerObject(table, AcDbObjectId(), 0);
        table->close();
        m_tableIds.push_back(slot);
    };
    addTable(new AcDbViewportTable, m_viewportTableId);
    addTable(new AcDbLinetypeTable, m_linetypeTableId);
    addTable(new AcDbLayerTable, m_layerTableId);
    addTable(new AcDbTextStyleTable, m_textStyleTableId);
    addTable(new AcDbViewTable, m_viewTableId);
    addTable(new AcDbUCSTable, m_ucsTableId);
    addTable(new AcDbRegAppTable, m_regAppTableId);
    addTable(new AcDbDimStyleTable, m_dimStyleTableId);
    addTable(new AcDbBlockTable, m_blockTableId);

    // Names the record before adding it, so the table receives it under its final name. The record
    // is still owned here until add succeeds, so both failure paths delete it.
    auto addRecord = [](AcDbObjectId tableId, AcDbSymbolTableRecord* rec, const wchar_t* name) {
        rec->setName(name);
        AcDbSymbolTable* table = nullptr;
        if (acdbOpenObject(table, tableId, AcDb::kForWrite) != Acad::eOk) {
            delete rec;
            return;
        }
        if (table->add(rec) == Acad::eOk)
            rec->close();
        else
            delete rec;
        table->close();
    };
    addRecord(m_viewportTableId, new AcDbViewportTableRecord, L"*Active");
    addRecord(m_linetypeTableId, new AcDbLinetypeTableRecord, L"ByBlock");
    addRecord(m_linetypeTableId, new AcDbLinetypeTableRecord, L"ByLayer");
    addRecord(m_linetypeTableId, new AcDbLinetypeTableRecord, L"Continuous");
    // Layer "0", like the text style "Standard" below, is the record that the current-setting
    // lookups fall back on.
    addRecord(m_layerTableId, new AcDbLayerTableRecord, L"0");
    addRecord(m_textStyleTableId, new AcDbTextStyleTableRecord, L"Standard");
    addRecord(m_regAppTableId, new AcDbRegAppTableRecord, L"ACAD");
    addRecord(m_dimStyleTableId, new AcDbDimStyleTableRecord, L"Standard");
    // modelSpaceId and paperSpaceId find these two blocks by exactly these names.
    addRecord(m_blockTableId, new AcDbBlockTableRecord, L"*Model_Space");
    addRecord(m_blockTableId, new AcDbBlockTableRecord, L"*Paper_Space");
    // Opened only for its side effect: the call creates the root dictionary and the group
    // dictionary inside it.
    AcDbDictionary* groups = nullptr;
    if (getGroupDictionary(groups, AcDb::kForRead) == Acad::eOk)
        groups->close();
}
