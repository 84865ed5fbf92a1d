/*
 * Implements a name-to-object table and an ordered entity list, both kept as plain vectors and
 * searched linearly. Objects erased elsewhere stay in the vectors; lookups by name, counts,
 * iteration and output filter them through the id each time. Reading happens in two phases:
 * dxfInFields records raw handles, and bindEntries must run after the referenced objects exist to
 * turn them into ids. Until then a dictionary entry has a null id and is reported as not found,
 * and a group has no members. A group does not store its own name but asks the dictionary that
 * owns it.
 */
#include "database/dbdict.h"

#include "database/dbdatabase.h"
#include "database/dxf/dxffiler.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbDictionary, AcDbObject, L"DICTIONARY");
ACRX_DXF_DEFINE_MEMBERS(AcDbGroup, AcDbObject, L"GROUP");

namespace {

// Reaches the object behind an id without opening it, so no open mode is checked or changed. Gives
// null when the id has no stub or the stub holds no object in memory; the stub keeps ownership.
AcDbObject* residentObject(const AcDbObjectId& id)
{
    return (id.stub() && id.stub()->object) ? id.stub()->object.get() : nullptr;
}

}  // namespace

// Copies the two flags but not the entries, so a copy starts empty and the two dictionaries do not
// list the same objects.
AcDbDictionary::AcDbDictionary(const AcDbDictionary& other)
    : AcDbObject(other), m_hardOwnerFlag(other.m_hardOwnerFlag), m_cloning(other.m_cloning)
{}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* entryName, AcDbObjectId& entryId) const
{
    entryId.setNull();
    if (!entryName)
        return Acad::eInvalidInput;
    // An erased entry does not end the search, because setAt may have appended a live entry of the
    // same name behind it. A match whose id is still null, meaning not yet bound, counts as not
    // found.
    for (const Entry& e : m_entries)
        if (!e.id.isErased() && acdbNamesEqual(e.name, entryName)) {
            entryId = e.id;
            return e.id.isNull() ? Acad::eKeyNotFound : Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* entryName, AcDbObject*& entryObj,
                                        AcDb::OpenMode mode) const
{
    entryObj = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(entryName, id);
    if (es != Acad::eOk)
        return es;
    return acdbOpenObject(entryObj, id, mode);
}

// Reverse lookup by id, returning the first match. On failure the caller's string is left as it
// was, which AcDbGroup::name relies on to return an empty name.
Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId objId, std::wstring& name) const
{
    for (const Entry& e : m_entries)
        if (e.id == objId) {
            name = e.name;
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

bool AcDbDictionary::has(const ACHAR* entryName) const
{
    AcDbObjectId id;
    return getAt(entryName, id) == Acad::eOk;
}

bool AcDbDictionary::has(AcDbObjectId objId) const
{
    for (const Entry& e : m_entries)
        if (e.id == objId && !objId.isErased())
            return true;
    return false;
}

Adesk::UInt32 AcDbDictionary::numEntries() const
{
    Adesk::UInt32 n = 0;
    for (const Entry& e : m_entries)
        if (!e.id.isNull() && !e.id.isErased())
            ++n;
    return n;
}

// Checks everything before touching the new object, so a refused call neither adds it to the
// database nor changes its owner. retObjId stays null unless the entry was stored.
Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* srchKey, AcDbObject* newValue,
                                        AcDbObjectId& retObjId)
{
    retObjId.setNull();
    if (!srchKey || !*srchKey || !newValue)
        return Acad::eInvalidInput;
    if (!database())
        return Acad::eNoDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    AcDbObjectId id = newValue->objectId();
    // An object already in a database keeps its id; otherwise addAcDbObject supplies the id that
    // the entry will hold.
    if (!newValue->isDatabaseResident()) {
        Acad::ErrorStatus es = database()->addAcDbObject(id, newValue);
        if (es != Acad::eOk)
            return es;
    }
    newValue->setOwnerIdDirect(objectId());
    assertWriteEnabled();
    // Replacing swaps just the id, so the entry keeps its position, spelling and ownership kind.
    // An erased entry is not reused: a new one goes to the end, marked as hard owner, which
    // dxfOutFields writes as group 360.
    for (Entry& e : m_entries)
        if (acdbNamesEqual(e.name, srchKey) && !e.id.isErased()) {
            e.id = id;
            retObjId = id;
            return Acad::eOk;
        }
    m_entries.push_back(Entry{srchKey, id, 0, true});
    retObjId = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key)
{
    AcDbObjectId id;
    return remove(key, id);
}

// Drops the entry but does not erase the object it names. The id is copied out first because the
// entry is gone after the erase; if nothing matches, returnId is left unchanged.
Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key, AcDbObjectId& returnId)
{
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (acdbNamesEqual(m_entries[i].name, key)) {
            returnId = m_entries[i].id;
            assertWriteEnabled();
            m_entries.erase(m_entries.begin() + static_cast<long>(i));
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

bool AcDbDictionary::setName(const ACHAR* oldName, const ACHAR* newName)
{
    // Refuses a name held by a live entry, which also rejects renaming an entry to its own current
    // name.
    if (!newName || !*newName || has(newName))
        return false;
    for (Entry& e : m_entries)
        if (acdbNamesEqual(e.name, oldName)) {
            assertWriteEnabled();
            e.name = newName;
            return true;
        }
    return false;
}

// Counts up from 1 and takes the first free number: with *A1 and *A3 present the result is *A2.
// Erased entries still block their names here, unlike in has. The loop ends because the entries
// are finite.
std::wstring AcDbDictionary::uniqueAnonymousName() const
{
    for (unsigned n = 1;; ++n) {
        std::wstring name = L"*A" + std::to_wstring(n);
        bool taken = false;
        for (const Entry& e : m_entries)
            taken = taken || acdbNamesEqual(e.name, name);
        if (!taken)
            return name;
    }
}

// The caller owns the iterator. It keeps a plain pointer to this dictionary, so it must not
// outlive it.
AcDbDictionaryIterator* AcDbDictionary::newIterator() const
{
    return new AcDbDictionaryIterator(this);
}

// Second phase of reading. Entries that already have an id, or never had a file handle, are
// skipped, so running it again does not disturb bound entries or those added by setAt.
void AcDbDictionary::bindEntries(AcDbDatabase* db)
{
    for (Entry& e : m_entries)
        if (e.id.isNull() && e.fileHandle)
            e.id = db->lookUpHandle(e.fileHandle);
}

// Collects name and handle pairs: group 3 with "A" followed by group 360 with handle 2F becomes an
// entry named A, null id, file handle 0x2F, hard owner. The ids stay null until bindEntries.
Acad::ErrorStatus AcDbDictionary::dxfInFields(DxfInFiler& filer)
{
    m_entries.clear();
    std::wstring pendingName;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 280:
            m_hardOwnerFlag = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            break;
        case 281:
            m_cloning = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            break;
        case 3:
            pendingName = DxfInFiler::asString(g);
            break;
        case 350:
        case 360:
            m_entries.push_back(
                Entry{pendingName, AcDbObjectId(), DxfInFiler::asHandle(g), g.code == 360});
            // Cleared so that a handle arriving without its own group 3 does not inherit the
            // previous entry's name.
            pendingName.clear();
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

void AcDbDictionary::dxfOutFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbDictionary");
    // A negative flag means the group was never read, so it is left out again rather than written
    // with an invented value.
    if (m_hardOwnerFlag >= 0)
        filer.writeInt(280, m_hardOwnerFlag);
    filer.writeInt(281, m_cloning);
    for (const Entry& e : m_entries) {
        if (e.id.isNull() || e.id.isErased())
            continue;
        filer.writeString(3, e.name);
        // The handle comes from the bound id, not from fileHandle, so an entry that never got an
        // id is not written.
        filer.writeHandle(e.hardOwner ? 360 : 350, e.id.handle());
    }
}

bool AcDbDictionary::fileBodyIsCurrent() const
{
    // Entries whose objects were erased since the read must not be written.
    for (const Entry& e : m_entries)
        if (e.id.isErased())
            return false;
    return AcDbObject::fileBodyIsCurrent();
}

// Skipping at once places a new iterator on the first live entry, or makes it done if there is
// none. A loop therefore tests done before its first use of name or objectId.
AcDbDictionaryIterator::AcDbDictionaryIterator(const AcDbDictionary* dict) : m_dict(dict)
{
    skipErased();
}

void AcDbDictionaryIterator::skipErased()
{
    const auto& entries = m_dict->entries();
    while (m_index < entries.size() &&
           (entries[m_index].id.isNull() || entries[m_index].id.isErased()))
        ++m_index;
}

bool AcDbDictionaryIterator::done() const
{
    return m_index >= m_dict->entries().size();
}

// Returns whether there is a current entry after the move, so stepping off the last live entry
// gives false.
bool AcDbDictionaryIterator::next()
{
    if (done())
        return false;
    ++m_index;
    skipErased();
    return !done();
}

// The pointer refers to the string inside the dictionary's entry, so it must not be used after
// that entry is renamed or removed.
const ACHAR* AcDbDictionaryIterator::name() const
{
    return done() ? L"" : m_dict->entries()[m_index].name.c_str();
}

AcDbObjectId AcDbDictionaryIterator::objectId() const
{
    return done() ? AcDbObjectId() : m_dict->entries()[m_index].id;
}

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& obj, AcDb::OpenMode mode) const
{
    return acdbOpenObject(obj, objectId(), mode);
}

// ---- Groups ---------------------------------------------------------------------------------------

std::wstring AcDbGroup::name() const
{
    std::wstring n;
    if (auto* dict = AcDbDictionary::cast(residentObject(ownerId())))
        dict->nameAt(objectId(), n);
    return n;
}

Acad::ErrorStatus AcDbGroup::setDescription(const ACHAR* text)
{
    assertWriteEnabled();
    m_description = text ? text : L"";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setSelectable(bool on)
{
    assertWriteEnabled();
    m_selectable = on;
    return Acad::eOk;
}

// Sets the flag even when no owning dictionary is in memory; the renaming happens just when there
// is one that lists this group.
Acad::ErrorStatus AcDbGroup::setAnonymous()
{
    assertWriteEnabled();
    m_anonymous = true;
    auto* dict = AcDbDictionary::cast(residentObject(ownerId()));
    if (!dict)
        return Acad::eOk;
    std::wstring current;
    // A name that already begins with an asterisk is kept, so a second call does not hand out
    // another number.
    if (dict->nameAt(objectId(), current) != Acad::eOk || (!current.empty() && current[0] == L'*'))
        return Acad::eOk;
    // The dictionary may be closed already: rename its entry directly, as the database does.
    const AcDb::OpenMode mode = dict->openMode();
    // setName asserts write access, so the mode is raised for the rename and the saved mode put
    // back right after. There must be no early return between the two calls.
    dict->setOpenMode(AcDb::kForWrite);
    dict->setName(current.c_str(), dict->uniqueAnonymousName().c_str());
    dict->setOpenMode(mode);
    return Acad::eOk;
}

// Refuses null ids and duplicates. The database check applies once the group itself is in a
// database; before that, ids from elsewhere cannot be told apart.
Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id)
{
    if (id.isNull())
        return Acad::eNullObjectId;
    if (database() && id.database() != database())
        return Acad::eWrongDatabase;
    if (has(id))
        return Acad::eAlreadyInDb;
    assertWriteEnabled();
    m_ids.push_back(id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id)
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id) {
            assertWriteEnabled();
            m_ids.erase(m_ids.begin() + static_cast<long>(i));
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

// Counts erased members too, so an erased entity still in the list cannot be appended a second
// time.
bool AcDbGroup::has(const AcDbObjectId& id) const
{
    for (const AcDbObjectId& x : m_ids)
        if (x == id)
            return true;
    return false;
}

Adesk::UInt32 AcDbGroup::numEntities() const
{
    Adesk::UInt32 n = 0;
    for (const AcDbObjectId& id : m_ids)
        if (!id.isNull() && !id.isErased())
            ++n;
    return n;
}

// Replaces the caller's array and returns its new length. Erased members are left out but remain
// in m_ids, so the result can be shorter than the stored list.
Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const
{
    ids.removeAll();
    for (const AcDbObjectId& id : m_ids)
        if (!id.isNull() && !id.isErased())
            ids.append(id);
    return static_cast<Adesk::UInt32>(ids.length());
}

bool AcDbGroup::fileBodyIsCurrent() const
{
    for (const AcDbObjectId& id : m_ids)
        if (id.isErased())
            return false;
    return AcDbObject::fileBodyIsCurrent();
}

// Turns the handles from the file into members in file order, dropping those the database cannot
// find. Clearing the list afterwards keeps a second call from adding the members twice.
void AcDbGroup::bindEntries(AcDbDatabase* db)
{
    for (Adesk::UInt64 h : m_fileHandles) {
        AcDbObjectId id = db->lookUpHandle(h);
        if (!id.isNull())
            m_ids.push_back(id);
    }
    m_fileHandles.clear();
}

// Member handles from group 340 are parked in m_fileHandles, since the entities may not exist yet;
// the group looks empty until bindEntries runs.
Acad::ErrorStatus AcDbGroup::dxfInFields(DxfInFiler& filer)
{
    m_ids.clear();
    m_fileHandles.clear();
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 300:
            m_description = DxfInFiler::asString(g);
            break;
        case 70:
            m_anonymous = DxfInFiler::asInt(g) != 0;
            break;
        case 71:
            m_selectable = DxfInFiler::asInt(g) != 0;
            break;
        case 340:
            m_fileHandles.push_back(DxfInFiler::asHandle(g));
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

void AcDbGroup::dxfOutFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbGroup");
    filer.writeString(300, m_description);
    filer.writeInt(70, m_anonymous ? 1 : 0);
    filer.writeInt(71, m_selectable ? 1 : 0);
    for (const AcDbObjectId& id : m_ids)
        if (!id.isNull() && !id.isErased())
            filer.writeHandle(340, id.handle());
}
