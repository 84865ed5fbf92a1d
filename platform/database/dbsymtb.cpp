/*
 * Keeps the named records of a drawing in id lists, finds them by name, walks them with iterators,
 * and carries them to and from DXF groups. A record enters a table through add(), which checks it,
 * registers it in the database under the table and appends its id; lookups and iterators then
 * yield ids that openFoundRecord() opens as the type asked for. On reading, the base record takes
 * the name and flags, offers the remaining groups to its subclass and keeps what that declines;
 * writing runs in the same order and ends with the kept groups. Block records also hold entity ids
 * and the BLOCK and ENDBLK frame, replayed as read until something in it changes. A table must be
 * in a database and open for write before add(), and so must a block record before entities are
 * appended.
 */
#include "database/dbsymtb.h"

#include "database/dbdatabase.h"
#include "database/dxf/dxffiler.h"
#include "runtime/wformat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject);
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject);
ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable);
ACRX_DXF_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, L"BLOCK_RECORD");
ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable);
ACRX_DXF_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, L"LAYER");
ACRX_CONS_DEFINE_MEMBERS(AcDbTextStyleTable, AcDbSymbolTable);
ACRX_DXF_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, L"STYLE");
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbAbstractViewTableRecord, AcDbSymbolTableRecord);

// Defines the runtime classes of a table and its record together with the table's constructor.
// TABLENAME has to be a narrow string literal, because it is used twice: widened as the record's
// DXF name and as it stands for setTableName().
#define ACDB_DEFINE_PLAIN_TABLE(TABLE, RECORD, BASE, TABLENAME)                                    \
    ACRX_CONS_DEFINE_MEMBERS(TABLE, AcDbSymbolTable);                                              \
    ACRX_DXF_DEFINE_MEMBERS(RECORD, BASE, ACRX_WIDEN(TABLENAME));                                  \
    TABLE::TABLE()                                                                                 \
    {                                                                                              \
        setTableName(TABLENAME);                                                                   \
    }

// The names given here turn up again in recordSubclass(): add() copies the table name to the
// record, and "VIEW" there leads to the marker "AcDbViewTableRecord". A name changed here must be
// changed there too.
ACDB_DEFINE_PLAIN_TABLE(AcDbViewTable, AcDbViewTableRecord, AcDbAbstractViewTableRecord, "VIEW")
ACDB_DEFINE_PLAIN_TABLE(AcDbViewportTable, AcDbViewportTableRecord, AcDbAbstractViewTableRecord,
                        "VPORT")
ACDB_DEFINE_PLAIN_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbSymbolTableRecord, "LTYPE")
ACDB_DEFINE_PLAIN_TABLE(AcDbUCSTable, AcDbUCSTableRecord, AcDbSymbolTableRecord, "UCS")
ACDB_DEFINE_PLAIN_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbSymbolTableRecord, "APPID")
ACDB_DEFINE_PLAIN_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord, AcDbSymbolTableRecord,
                        "DIMSTYLE")

namespace {

// Opens, typed as the caller asks, the record that an id lookup found; a failed lookup passes
// through. The id is taken by reference so it is read after the lookup has filled it.
template <class Record>
Acad::ErrorStatus openFoundRecord(Acad::ErrorStatus lookup, const AcDbObjectId& id, Record*& record,
                                  AcDb::OpenMode openMode, bool openErasedRec)
{
    // Cleared before the lookup result is looked at, so a caller whose lookup failed gets a null
    // pointer and not whatever the variable held.
    record = nullptr;
    if (lookup != Acad::eOk)
        return lookup;
    return acdbOpenObject(record, id, openMode, openErasedRec);
}

}  // namespace

// The lengths are compared first, so the loop can index both strings by one counter. Upper-casing
// is done just for characters that differ: in "Layer1" and "LAYER1" the first pair matches
// directly, while 'a' and 'A' meet as 'A'.
bool acdbNamesEqual(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && PlvToUpper(a[i]) != PlvToUpper(b[i]))
            return false;
    return true;
}

namespace {

// Reaches the object through the id's stub without opening it, so a scan over many records changes
// no open state. The result is null for an id without a stub or a stub without an object, and the
// pointer stays owned by the stub.
AcDbObject* residentObject(const AcDbObjectId& id)
{
    return (id.stub() && id.stub()->object) ? id.stub()->object.get() : nullptr;
}

}  // namespace

// ---- AcDbSymbolTable ---------------------------------------------------------------------------

AcRxClass* AcDbSymbolTable::recordClass() const
{
    // The base answer lets add() take symbol table records of whatever class; derived tables
    // narrow it to their own record class.
    return AcDbSymbolTableRecord::desc();
}

// Scans the ids in table order and compares names without regard to case. A live match ends the
// search at once, even if an erased record of the same name came earlier; an erased one is used
// only when getErased is set and no live one turns up. Ids whose object is not resident are passed
// over.
Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* entryName, AcDbObjectId& recordId,
                                         bool getErased) const
{
    // A failed lookup thus leaves a null id, never an earlier value of the caller's variable.
    recordId.setNull();
    if (!entryName)
        return Acad::eInvalidInput;
    AcDbObjectId erasedMatch;
    for (const AcDbObjectId& id : m_records) {
        auto* rec = AcDbSymbolTableRecord::cast(residentObject(id));
        if (!rec || !acdbNamesEqual(rec->name(), entryName))
            continue;
        if (!id.isErased()) {
            recordId = id;
            return Acad::eOk;
        }
        // Later erased matches overwrite earlier ones, so of two erased records named "A" the one
        // added last is returned.
        if (getErased)
            erasedMatch = id;
    }
    if (!erasedMatch.isNull()) {
        recordId = erasedMatch;
        return Acad::eOk;
    }
    return Acad::eKeyNotFound;
}

// openErasedRec serves both steps: it lets the lookup settle for an erased record and then lets
// that record be opened.
Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* entryName, AcDbSymbolTableRecord*& record,
                                         AcDb::OpenMode openMode, bool openErasedRec) const
{
    AcDbObjectId id;
    return openFoundRecord(getAt(entryName, id, openErasedRec), id, record, openMode,
                           openErasedRec);
}

// Erased records do not count, since getAt() is called with its default. That is what lets add()
// reuse the name of an erased record.
bool AcDbSymbolTable::has(const ACHAR* name) const
{
    AcDbObjectId id;
    return getAt(name, id) == Acad::eOk;
}

// An erased id is refused before the scan, although it is still in m_records.
bool AcDbSymbolTable::has(AcDbObjectId id) const
{
    if (id.isErased())
        return false;
    for (const AcDbObjectId& r : m_records)
        if (r == id)
            return true;
    return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record)
{
    AcDbObjectId id;
    return add(id, record);
}

// The checks come before the first change, so a refused record is neither registered nor listed.
// The record needs its name before this call: an unnamed one is refused with eInvalidInput.
Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& recordId, AcDbSymbolTableRecord* record)
{
    if (!record)
        return Acad::eNullObjectPointer;
    if (!database())
        return Acad::eNoDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (record->isDatabaseResident())
        return Acad::eAlreadyInDb;
    // recordClass() is virtual, so a layer table turns away a block record here even though the
    // parameter type admits it.
    if (!record->isKindOf(recordClass()))
        return Acad::eNotThatKindOfClass;
    if (record->name().empty() || !AcDbSymbolTableRecord::isValidName(record->name()))
        return Acad::eInvalidInput;
    if (has(record->name().c_str()))
        return Acad::eDuplicateKey;
    // Registering with this table's id as owner is what later lets setName() find the table
    // through ownerId() and look for duplicates.
    recordId = database()->registerObject(record, objectId(), 0);
    // The record takes over the table's name, such as "LTYPE", and recordSubclass() picks the
    // marker of the plain records by it.
    record->setDxfRecordName(tableName());
    m_records.push_back(recordId);
    assertWriteEnabled();
    return Acad::eOk;
}

// The caller owns the iterator and deletes it. It points into this table's id list, so the table
// has to outlive it.
Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const
{
    iterator = new AcDbSymbolTableIterator(this, atBeginning, skipDeleted);
    return Acad::eOk;
}

void AcDbSymbolTable::dxfOutFields(DxfOutFiler& filer) const
{
    // The record count follows the records the database will write.
    long long count = 0;
    // Erased ids stay in m_records, so its size would be too high. With five ids of which two are
    // erased, 3 is written.
    for (const AcDbObjectId& id : m_records)
        if (!id.isErased())
            ++count;
    const DxfGroupList& raw = fileBody();
    // Without groups from a file the table writes just its marker and the count.
    if (raw.empty()) {
        filer.writeSubclass("AcDbSymbolTable");
        filer.writeInt(70, count);
        return;
    }
    bool countWritten = false;
    for (const DxfGroup& g : raw) {
        // A table read from a file is replayed group by group, with the first group 70 replaced by
        // the current count. A later 70 passes through unchanged, which is why countWritten is
        // needed.
        if (g.code == 70 && !countWritten) {
            filer.writeInt(70, count);
            countWritten = true;
        } else {
            filer.writeRaw(g);
        }
    }
}

// ---- AcDbSymbolTableIterator -------------------------------------------------------------------

AcDbSymbolTableIterator::AcDbSymbolTableIterator(const AcDbSymbolTable* table, bool atBeginning,
                                                 bool skipDeleted)
    : m_ids(&table->recordIds())
{
    start(atBeginning, skipDeleted);
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted)
{
    // The size is cast before 1 is subtracted. An empty list then gives -1, which done()
    // recognises, where unsigned arithmetic would wrap to a huge number.
    m_index = atBeginning ? 0 : static_cast<long>(m_ids->size()) - 1;
    if (skipDeleted)
        skipErased(atBeginning);
}

// Both ends count as finished, because a backward walk leaves the list at -1 and a forward walk at
// its size. The size is read afresh, so records added during a forward walk are still reached.
bool AcDbSymbolTableIterator::done() const
{
    return m_index < 0 || m_index >= static_cast<long>(m_ids->size());
}

// done() is tested before the element is read, so a run of erased ids at either end stops at the
// boundary. Going forward over live, erased, erased, live from index 1 lands on 3.
void AcDbSymbolTableIterator::skipErased(bool forward)
{
    while (!done() && (*m_ids)[static_cast<size_t>(m_index)].isErased())
        m_index += forward ? 1 : -1;
}

void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted)
{
    // A finished iterator does not move, so stepping the other way does not bring it back into the
    // list; that takes start() or seek().
    if (done())
        return;
    m_index += forward ? 1 : -1;
    if (skipDeleted)
        skipErased(forward);
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const
{
    if (done())
        return Acad::eInvalidIndex;
    id = (*m_ids)[static_cast<size_t>(m_index)];
    return Acad::eOk;
}

// Past the end the status is eInvalidIndex and record is set to null.
Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record,
                                                     AcDb::OpenMode openMode,
                                                     bool openErasedRec) const
{
    AcDbObjectId id;
    return openFoundRecord(getRecordId(id), id, record, openMode, openErasedRec);
}

// Finds erased records as well, whatever skipping was asked of start(). When the id is not in the
// list, the position stays where it was.
Acad::ErrorStatus AcDbSymbolTableIterator::seek(AcDbObjectId id)
{
    for (size_t i = 0; i < m_ids->size(); ++i) {
        if ((*m_ids)[i] == id) {
            m_index = static_cast<long>(i);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// ---- AcDbSymbolTableRecord ---------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTableRecord::getName(ACHAR*& name) const
{
    // Allocated with malloc because callers release it with free(). The extra element holds the
    // terminator: a name of five characters takes six ACHARs, and the copy below moves all six.
    name = static_cast<ACHAR*>(std::malloc((m_name.size() + 1) * sizeof(ACHAR)));
    if (!name)
        return Acad::eOutOfMemory;
    std::wmemcpy(name, m_name.c_str(), m_name.size() + 1);
    return Acad::eOk;
}

// Hands out the record's own buffer, so the pointer holds only until the name changes or the
// record goes away.
Acad::ErrorStatus AcDbSymbolTableRecord::getName(const ACHAR*& name) const
{
    name = m_name.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(std::wstring& name) const
{
    name = m_name;
    return Acad::eOk;
}

bool AcDbSymbolTableRecord::isValidName(const std::wstring& name)
{
    if (name.empty() || name.size() > 255)
        return false;
    // A leading '*' marks the names the drawing itself gives (layouts, anonymous blocks).
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        // The exception covers the first position alone: "*Model_Space" is accepted and "A*B" is
        // refused.
        if (c == L'*' && i == 0)
            continue;
        // The second test rejects control characters. An embedded null character is refused too,
        // as wcschr() also finds the terminator of its search string.
        if (std::wcschr(L"<>/\\\":;?*|=`", c) || c < 32)
            return false;
    }
    return true;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const ACHAR* name)
{
    if (!name || !isValidName(name))
        return Acad::eInvalidInput;
    // A record outside a database has no table to ask; its name is checked for duplicates when
    // add() takes it.
    if (isDatabaseResident()) {
        if (auto* table = AcDbSymbolTable::cast(residentObject(ownerId()))) {
            AcDbObjectId other;
            // Finding the record itself is no conflict, so "walls" can become "WALLS" although the
            // two names compare equal.
            if (table->getAt(name, other) == Acad::eOk && other != objectId())
                return Acad::eDuplicateKey;
        }
    }
    if (assertWriteEnabled() != Acad::eOk)
        return Acad::eNotOpenForWrite;
    m_name = name;
    return Acad::eOk;
}

// Picks the subclass marker in three steps: the one found in the file, then the one that belongs
// to the DXF record name, then an empty string. It never returns null, and callers rely on that
// when they test the first character.
const char* AcDbSymbolTableRecord::recordSubclass() const
{
    if (!m_fileSubclass.empty())
        return m_fileSubclass.c_str();
    static const struct {
        const char* record;
        const char* subclass;
    } kSubclasses[] = {
        {"VPORT", "AcDbViewportTableRecord"}, {"LTYPE", "AcDbLinetypeTableRecord"},
        {"VIEW", "AcDbViewTableRecord"},      {"UCS", "AcDbUCSTableRecord"},
        {"APPID", "AcDbRegAppTableRecord"},   {"DIMSTYLE", "AcDbDimStyleTableRecord"}};
    // Copied into a std::string so that the comparison below is by content and not by pointer.
    const std::string name = dxfRecordName();
    for (const auto& k : kSubclasses)
        if (name == k.record)
            return k.subclass;
    return "";
}

// The name taken over from the table goes first; a record not yet added falls back to the name of
// its class.
const char* AcDbSymbolTableRecord::dxfRecordName() const
{
    if (!m_recordName.empty())
        return m_recordName.c_str();
    return AcDbObject::dxfRecordName();
}

// Sorts the groups of one record. Markers, the first group 2 and group 70 are handled here and
// never reach dxfInRecordGroup(); what the subclass declines goes to m_keptGroups in file order,
// and dxfOutFields() writes it back.
Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(DxfInFiler& filer)
{
    // Reading again would otherwise append a second set of kept groups to the first.
    m_keptGroups.clear();
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        if (g.code == 100) {
            // The base marker is dropped, since dxfOutFields() writes it anyway. The first other
            // marker becomes the record's own if no marker is known for it yet; further markers
            // that differ from it are kept with the groups around them.
            if (g.value != "AcDbSymbolTableRecord" && m_fileSubclass.empty() &&
                *recordSubclass() == 0)
                m_fileSubclass = g.value;
            else if (g.value != "AcDbSymbolTableRecord" && g.value != recordSubclass())
                m_keptGroups.push_back(g);
            continue;
        }
        // A second group 2 falls through to the subclass instead of replacing the name.
        if (g.code == 2 && m_name.empty()) {
            m_name = DxfInFiler::asString(g);
            continue;
        }
        if (g.code == 70) {
            m_flags = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            continue;
        }
        if (!dxfInRecordGroup(g))
            m_keptGroups.push_back(g);
    }
    return Acad::eOk;
}

// The order matters to readers of the file: both markers, then name and flags, then the subclass's
// fields, and the kept groups last.
void AcDbSymbolTableRecord::dxfOutFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbSymbolTableRecord");
    if (*recordSubclass())
        filer.writeSubclass(recordSubclass());
    filer.writeString(2, m_name);
    filer.writeInt(70, m_flags);
    dxfOutRecordFields(filer);
    // No kept groups means that the linetype brought no pattern from a file. In DXF, 73 counts the
    // dash elements and 40 is the pattern length, so zeros in both describe an unbroken line.
    if (m_keptGroups.empty() && std::string(dxfRecordName()) == "LTYPE") {
        // A linetype made here is a continuous one.
        filer.writeUtf8(3, "");
        filer.writeInt(72, 65);
        filer.writeInt(73, 0);
        filer.writeDouble(40, 0.0);
    }
    filer.writeRaw(m_keptGroups);
}

// ---- Blocks ------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbBlockTableIterator::getRecord(AcDbBlockTableRecord*& record,
                                                    AcDb::OpenMode openMode,
                                                    bool openErasedRec) const
{
    AcDbObjectId id;
    return openFoundRecord(getRecordId(id), id, record, openMode, openErasedRec);
}

Acad::ErrorStatus AcDbBlockTable::getAt(const ACHAR* entryName, AcDbBlockTableRecord*& record,
                                        AcDb::OpenMode openMode, bool openErasedRec) const
{
    AcDbObjectId id;
    return openFoundRecord(AcDbSymbolTable::getAt(entryName, id, openErasedRec), id, record,
                           openMode, openErasedRec);
}

Acad::ErrorStatus AcDbBlockTable::newIterator(AcDbBlockTableIterator*& iterator, bool atBeginning,
                                              bool skipDeleted) const
{
    iterator = new AcDbBlockTableIterator(this, atBeginning, skipDeleted);
    return Acad::eOk;
}

AcRxClass* AcDbBlockTable::recordClass() const
{
    return AcDbBlockTableRecord::desc();
}

// Copies the block's description but not its entity list, xref list, frame handles or raw frame
// groups, which belong to the source block. The base part brings the name along, so the copy needs
// another one before it can join the same table.
AcDbBlockTableRecord::AcDbBlockTableRecord(const AcDbBlockTableRecord& other)
    : AcDbSymbolTableRecord(other), m_blockFlags(other.m_blockFlags), m_origin(other.m_origin),
      m_pathName(other.m_pathName), m_comments(other.m_comments)
{
    markModified();
}

bool AcDbBlockTableRecord::isLoadedFromXref(AcDbObjectId id) const
{
    return std::find(m_xrefLoaded.begin(), m_xrefLoaded.end(), id) != m_xrefLoaded.end();
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity)
{
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

// Adds the entity to the database with this block as owner and puts its id at the end of the
// drawing order. The checks come first, so a refused entity is left as it was and entityId is
// null.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& entityId, AcDbEntity* entity)
{
    entityId.setNull();
    if (!entity)
        return Acad::eNullEntityPointer;
    if (!database())
        return Acad::eNoDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (entity->isDatabaseResident())
        return Acad::eAlreadyInDb;
    // A layer id from another database means nothing here, so the entity is bound to a layer of
    // this drawing before it is registered.
    if (entity->layerId().isNull() || entity->layerId().database() != database())
        entity->bindLayer(database());
    if (entity->layerId().isNull()) {
        // An entity whose layer this drawing lacks goes to layer "0", as pasting does.
        entity->m_layerName = L"0";
        entity->bindLayer(database());
    }
    entityId = database()->registerObject(entity, objectId(), 0);
    m_entities.push_back(entityId);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator,
                                                    bool atBeginning, bool skipDeleted) const
{
    iterator = new AcDbBlockTableRecordIterator(this, atBeginning, skipDeleted);
    return Acad::eOk;
}

// Setting m_frameModified makes dxfOutBlockBegin() build the BLOCK record from the fields; the raw
// groups still carry the old origin.
Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin)
{
    assertWriteEnabled();
    m_origin = origin;
    m_frameModified = true;
    return Acad::eOk;
}

// A null path is stored as an empty one, and the raw BLOCK groups are no longer replayed.
Acad::ErrorStatus AcDbBlockTableRecord::setPathName(const ACHAR* path)
{
    assertWriteEnabled();
    m_pathName = path ? path : L"";
    m_frameModified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setComments(const ACHAR* text)
{
    assertWriteEnabled();
    m_comments = text ? text : L"";
    m_frameModified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setBlockFlags(Adesk::Int16 flags)
{
    assertWriteEnabled();
    m_blockFlags = flags;
    m_frameModified = true;
    return Acad::eOk;
}

bool AcDbBlockTableRecord::isModelSpace() const
{
    return acdbNamesEqual(name(), L"*Model_Space");
}

// Matches the one exact name; "*Paper_Space0" is a layout but not paper space in this sense.
bool AcDbBlockTableRecord::isPaperSpace() const
{
    return acdbNamesEqual(name(), L"*Paper_Space");
}

bool AcDbBlockTableRecord::isLayout() const
{
    const std::wstring& n = name();
    if (isModelSpace())
        return true;
    // The prefix "*Paper_Space" has 12 characters, so "*Paper_Space" and "*Paper_Space0" both
    // pass.
    return n.size() >= 12 && acdbNamesEqual(n.substr(0, 12), L"*Paper_Space");
}

// Declining every group sends them to m_keptGroups, so the BLOCK_RECORD is written back as the
// file had it. The block's own fields come from the BLOCK record in dxfInBlockBegin().
bool AcDbBlockTableRecord::dxfInRecordGroup(const DxfGroup& /*g*/)
{
    return false;
}

// Empty because the base class already writes the kept groups.
void AcDbBlockTableRecord::dxfOutRecordFields(DxfOutFiler&) const {}

// Reads groups[begin] up to, but not including, groups[end]. The whole range is kept raw for
// replay, and the groups the class models are also taken into fields. Codes not listed in the
// switch live on in the raw copy alone.
void AcDbBlockTableRecord::dxfInBlockBegin(const DxfGroupList& groups, size_t begin, size_t end)
{
    m_beginRaw.assign(groups.begin() + static_cast<long>(begin),
                      groups.begin() + static_cast<long>(end));
    for (size_t i = begin; i < end; ++i) {
        const DxfGroup& g = groups[i];
        switch (g.code) {
        case 5:
            m_beginHandle = DxfInFiler::asHandle(g);
            break;
        case 70: {
            // The block record carries units in its own 70; the block flags live here.
            Adesk::Int16 f = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            m_blockFlags = f;
            break;
        }
        case 10:
            m_origin.x = DxfInFiler::asDouble(g);
            break;
        case 20:
            m_origin.y = DxfInFiler::asDouble(g);
            break;
        case 30:
            m_origin.z = DxfInFiler::asDouble(g);
            break;
        case 1:
            m_pathName = DxfInFiler::asString(g);
            break;
        case 4:
            m_comments = DxfInFiler::asString(g);
            break;
        default:
            break;
        }
    }
    // Fields and raw copy agree at this point, so the frame can be replayed until a setter changes
    // it.
    m_frameModified = false;
}

void AcDbBlockTableRecord::dxfInBlockEnd(const DxfGroupList& groups, size_t begin, size_t end)
{
    m_endRaw.assign(groups.begin() + static_cast<long>(begin),
                    groups.begin() + static_cast<long>(end));
    for (size_t i = begin; i < end; ++i)
        if (groups[i].code == 5)
            m_endHandle = DxfInFiler::asHandle(groups[i]);
}

namespace {

// Replays a BLOCK or ENDBLK record with its current handle and owner. It writes the opening 0
// group itself, so raw must not contain one.
void writeFrameRaw(DxfOutFiler& filer, const char* record, const DxfGroupList& raw,
                   Adesk::UInt64 handle, const AcDbHandle& owner)
{
    filer.writeUtf8(0, record);
    filer.writeHandle(5, AcDbHandle(handle));
    bool ownerWritten = false;
    bool inBrace = false;
    for (const DxfGroup& g : raw) {
        // A 102 group whose value starts with '{' opens an application's section and the next 102
        // closes it. Handles inside belong to that section, so 5 and 330 are passed on unchanged
        // there.
        if (g.code == 102)
            inBrace = !g.value.empty() && g.value[0] == '{';
        if (g.code == 5 && !inBrace)
            continue;
        // The first 330 outside braces names the owner. If the file had 1F and the block's handle
        // is now 2A, 2A is written.
        if (g.code == 330 && !inBrace && !ownerWritten) {
            filer.writeHandle(330, owner);
            ownerWritten = true;
            continue;
        }
        filer.writeRaw(g);
    }
}

}  // namespace

void AcDbBlockTableRecord::dxfOutBlockBegin(DxfOutFiler& filer) const
{
    // Replay needs all three: no setter used, no modification since reading, and groups to replay.
    // Otherwise the record is built from the fields below.
    if (!m_frameModified && !isModifiedSinceRead() && !m_beginRaw.empty()) {
        writeFrameRaw(filer, "BLOCK", m_beginRaw, m_beginHandle, handle());
        return;
    }
    filer.writeUtf8(0, "BLOCK");
    filer.writeHandle(5, AcDbHandle(m_beginHandle));
    filer.writeHandle(330, handle());
    filer.writeSubclass("AcDbEntity");
    // In DXF, group 67 with value 1 places an entity in paper space.
    if (isPaperSpace())
        filer.writeInt(67, 1);
    filer.writeUtf8(8, "0");
    filer.writeSubclass("AcDbBlockBegin");
    filer.writeString(2, name());
    filer.writeInt(70, m_blockFlags);
    filer.writePoint3d(10, m_origin);
    filer.writeString(3, name());
    filer.writeString(1, m_pathName);
    if (!m_comments.empty())
        filer.writeString(4, m_comments);
}

void AcDbBlockTableRecord::dxfOutBlockEnd(DxfOutFiler& filer) const
{
    // ENDBLK has no field that a setter could change, so its raw groups are replayed even when the
    // BLOCK record has to be rebuilt.
    if (!m_endRaw.empty()) {
        writeFrameRaw(filer, "ENDBLK", m_endRaw, m_endHandle, handle());
        return;
    }
    filer.writeUtf8(0, "ENDBLK");
    filer.writeHandle(5, AcDbHandle(m_endHandle));
    filer.writeHandle(330, handle());
    filer.writeSubclass("AcDbEntity");
    if (isPaperSpace())
        filer.writeInt(67, 1);
    filer.writeUtf8(8, "0");
    filer.writeSubclass("AcDbBlockEnd");
}

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* record,
                                                           bool atBeginning, bool skipDeleted)
    : m_record(record)
{
    start(atBeginning, skipDeleted);
}

// On an empty block, both directions start out finished: index 0 equals the size, and a start from
// the end gives -1.
void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted)
{
    m_index = atBeginning ? 0 : static_cast<long>(m_record->entityIds().size()) - 1;
    if (skipDeleted)
        skipErased(atBeginning);
}

bool AcDbBlockTableRecordIterator::done() const
{
    // The list is asked for its size on each call, so entities appended during a forward walk are
    // visited too.
    return m_index < 0 || m_index >= static_cast<long>(m_record->entityIds().size());
}

void AcDbBlockTableRecordIterator::skipErased(bool forward)
{
    while (!done() && m_record->entityIds()[static_cast<size_t>(m_index)].isErased())
        m_index += forward ? 1 : -1;
}

// Once finished, the iterator stays put; start() or seek() sets it going again.
void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted)
{
    if (done())
        return;
    m_index += forward ? 1 : -1;
    if (skipDeleted)
        skipErased(forward);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& entityId) const
{
    if (done())
        return Acad::eInvalidIndex;
    entityId = m_record->entityIds()[static_cast<size_t>(m_index)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity,
                                                          AcDb::OpenMode openMode,
                                                          bool openErasedEntity) const
{
    // Cleared first, so a finished iterator leaves a null pointer along with eInvalidIndex.
    entity = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getEntityId(id);
    if (es != Acad::eOk)
        return es;
    return acdbOpenObject(entity, id, openMode, openErasedEntity);
}

// Erased entities are found as well, and an unknown id leaves the position unchanged.
Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id)
{
    const auto& ids = m_record->entityIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id) {
            m_index = static_cast<long>(i);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// ---- Layers ------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbLayerTableIterator::getRecord(AcDbLayerTableRecord*& record,
                                                    AcDb::OpenMode openMode,
                                                    bool openErasedRec) const
{
    AcDbObjectId id;
    return openFoundRecord(getRecordId(id), id, record, openMode, openErasedRec);
}

Acad::ErrorStatus AcDbLayerTable::getAt(const ACHAR* entryName, AcDbLayerTableRecord*& record,
                                        AcDb::OpenMode openMode, bool openErasedRec) const
{
    AcDbObjectId id;
    return openFoundRecord(AcDbSymbolTable::getAt(entryName, id, openErasedRec), id, record,
                           openMode, openErasedRec);
}

Acad::ErrorStatus AcDbLayerTable::newIterator(AcDbLayerTableIterator*& iterator, bool atBeginning,
                                              bool skipDeleted) const
{
    iterator = new AcDbLayerTableIterator(this, atBeginning, skipDeleted);
    return Acad::eOk;
}

AcRxClass* AcDbLayerTable::recordClass() const
{
    return AcDbLayerTableRecord::desc();
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen)
{
    // The current layer cannot be frozen. Thawing is not held up by this test, nor is a layer
    // outside a database.
    if (frozen && isDatabaseResident() && database() && database()->clayer() == objectId())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    // Only bit 1 changes: a frozen and locked layer has flags 5 and keeps 4 when thawed. The cast
    // is there because the bit operations yield int.
    m_flags = static_cast<Adesk::Int16>(frozen ? (m_flags | 1) : (m_flags & ~1));
    return Acad::eOk;
}

// The off state is not a flag bit; it is written as the sign of the colour number in group 62.
void AcDbLayerTableRecord::setIsOff(bool off)
{
    assertWriteEnabled();
    m_off = off;
}

void AcDbLayerTableRecord::setIsLocked(bool locked)
{
    assertWriteEnabled();
    // Lock is bit 4 of the same flags, so a frozen layer goes from 1 to 5 and stays frozen.
    m_flags = static_cast<Adesk::Int16>(locked ? (m_flags | 4) : (m_flags & ~4));
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsHidden(bool hidden)
{
    assertWriteEnabled();
    m_hidden = hidden;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plot)
{
    assertWriteEnabled();
    m_plottable = plot;
    return Acad::eOk;
}

void AcDbLayerTableRecord::setColor(const AcCmColor& color)
{
    assertWriteEnabled();
    m_color = color;
}

Acad::ErrorStatus AcDbLayerTableRecord::setLineWeight(AcDb::LineWeight weight)
{
    assertWriteEnabled();
    m_lineWeight = weight;
    return Acad::eOk;
}

bool AcDbLayerTableRecord::dxfInRecordGroup(const DxfGroup& g)
{
    switch (g.code) {
    case 62: {
        int idx = DxfInFiler::asInt(g);
        // The sign carries the off state and the magnitude the colour: -3 is an off layer of
        // colour 3. A zero is replaced by 7.
        m_off = idx < 0;
        // A true colour from an earlier 420 is not overwritten by the index, so the two groups may
        // come in either order.
        if (!m_color.isByColor())
            m_color.setColorIndex(
                static_cast<Adesk::UInt16>(idx < 0 ? -idx : (idx == 0 ? 7 : idx)));
        return true;
    }
    case 420: {
        Adesk::UInt32 v = static_cast<Adesk::UInt32>(DxfInFiler::asInt(g));
        // The value packs red, green and blue into eight bits each: 16744448 is hexadecimal FF8000
        // and gives 255, 128 and 0.
        m_color.setRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        return true;
    }
    case 6:
        m_linetype = DxfInFiler::asString(g);
        return true;
    case 290:
        m_plottable = DxfInFiler::asInt(g) != 0;
        return true;
    case 370:
        m_lineWeight = static_cast<AcDb::LineWeight>(DxfInFiler::asInt(g));
        return true;
    default:
        return false;
    }
}

void AcDbLayerTableRecord::dxfOutRecordFields(DxfOutFiler& filer) const
{
    int idx = m_color.colorIndex();
    // Group 62 needs a number from 1 to 255, because its sign has to carry the off state and zero
    // has none. Other values are written as 7.
    if (idx <= 0 || idx > 255)
        idx = 7;
    filer.writeInt(62, m_off ? -idx : idx);
    if (m_color.isByColor())
        filer.writeInt(420, static_cast<long long>(m_color.rgb()));
    filer.writeString(6, m_linetype);
    // Written only for a layer that does not plot, as a record read without this group keeps the
    // default of true.
    if (!m_plottable)
        filer.writeInt(290, 0);
    filer.writeInt(370, m_lineWeight);
}

// ---- Text styles ---------------------------------------------------------------------------------

AcRxClass* AcDbTextStyleTable::recordClass() const
{
    return AcDbTextStyleTableRecord::desc();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setTextSize(double size)
{
    // Written as a negated comparison so that NaN is refused as well; size < 0.0 would let it
    // through. Zero is allowed and means that texts choose their own height.
    if (!(size >= 0.0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_textSize = size;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setXScale(double scale)
{
    // Zero is refused here, unlike for the text size, and so is NaN.
    if (!(scale > 0.0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_xScale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setPriorSize(double size)
{
    assertWriteEnabled();
    m_priorSize = size;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const ACHAR* name)
{
    assertWriteEnabled();
    m_fileName = name ? name : L"";
    return Acad::eOk;
}

// The codes match those in dxfOutRecordFields(). One added here must be written there too, since
// an accepted group no longer reaches m_keptGroups.
bool AcDbTextStyleTableRecord::dxfInRecordGroup(const DxfGroup& g)
{
    switch (g.code) {
    case 40:
        m_textSize = DxfInFiler::asDouble(g);
        return true;
    case 41:
        m_xScale = DxfInFiler::asDouble(g);
        return true;
    case 50:
        m_oblique = DxfInFiler::asDouble(g);
        return true;
    case 71:
        m_genFlags = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
        return true;
    case 42:
        m_priorSize = DxfInFiler::asDouble(g);
        return true;
    case 3:
        m_fileName = DxfInFiler::asString(g);
        return true;
    case 4:
        m_bigFontFileName = DxfInFiler::asString(g);
        return true;
    default:
        return false;
    }
}

void AcDbTextStyleTableRecord::dxfOutRecordFields(DxfOutFiler& filer) const
{
    filer.writeDouble(40, m_textSize);
    filer.writeDouble(41, m_xScale);
    filer.writeDouble(50, m_oblique);
    filer.writeInt(71, m_genFlags);
    filer.writeDouble(42, m_priorSize);
    filer.writeString(3, m_fileName);
    filer.writeString(4, m_bigFontFileName);
}
