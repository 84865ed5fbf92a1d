/*
 * Takes an object through opening, closing, erasing, cloning, and reading and writing its
 * drawing-file record. The stub holds the reader count and the writer and erased flags, and
 * opening, closing, upgrading and downgrading change the counts under the database's open mutex.
 * Reading splits a record into head, body and extended data; writing puts them back in that order,
 * by default with the body as read until the object is marked modified.
 */
#include "database/dbobject.h"

#include "database/dbdatabase.h"
#include "database/dxf/dxffiler.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcGiDrawable, AcRxObject);
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbObject, AcGiDrawable);

AcDbObject::AcDbObject() = default;

// The copy starts outside any database: stub, owner and head groups are not taken over. It counts
// as modified, so by default it is written from its fields.
AcDbObject::AcDbObject(const AcDbObject& other)
    : AcGiDrawable(other), m_modified(true), m_dxfXData(other.m_dxfXData)
{
    // A class that has only the raw groups would lose its data without them, so the body and its
    // flags travel together.
    if (other.copyKeepsFileBody()) {
        m_dxfBody = other.m_dxfBody;
        m_hasRawBody = other.m_hasRawBody;
        m_modified = other.m_modified;
    }
}

AcDbObject::~AcDbObject() = default;

AcDbObjectId AcDbObject::objectId() const
{
    return AcDbObjectId(m_stub);
}

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId ownerId)
{
    assertWriteEnabled();
    m_ownerId = ownerId;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::getAcDbHandle(AcDbHandle& handle) const
{
    handle = this->handle();
    return Acad::eOk;
}

AcDbHandle AcDbObject::handle() const
{
    return m_stub ? m_stub->handle : AcDbHandle();
}

AcDbDatabase* AcDbObject::database() const
{
    return m_stub ? m_stub->database : nullptr;
}

bool AcDbObject::isErased() const
{
    return m_stub && m_stub->erased;
}

bool AcDbObject::isReadEnabled() const
{
    return !m_stub || m_openMode != AcDb::kNotOpen;
}

bool AcDbObject::isWriteEnabled() const
{
    return !m_stub || m_openMode == AcDb::kForWrite;
}

bool AcDbObject::isNotifyEnabled() const
{
    return m_stub && m_openMode == AcDb::kForNotify;
}

Acad::ErrorStatus AcDbObject::assertReadEnabled() const
{
    return isReadEnabled() ? Acad::eOk : Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::assertWriteEnabled(bool, bool recordModified)
{
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (recordModified)
        m_modified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing)
{
    if (!m_stub)
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (m_stub->erased == erasing)
        return erasing ? Acad::eWasErased : Acad::eWasNotErased;
    // Only the flag changes; the object stays in its stub, so erase(false) can bring it back.
    m_stub->erased = erasing;
    m_modified = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close()
{
    if (!m_stub)
        return Acad::eNotInDatabase;
    // Runs before the mutex is taken: std::mutex is not recursive, and an override that opens
    // objects of the same database would lock it again.
    if (m_openMode == AcDb::kForWrite && m_stub->writer)
        subClose();
    std::lock_guard<std::mutex> lock(m_stub->database->openMutex());
    if (m_stub->writer) {
        m_stub->writer = false;
    } else if (m_stub->readers > 0) {
        --m_stub->readers;
    } else {
        return Acad::eNotOpenForRead;
    }
    // All openings share one mode, so it follows what remains: of two readers, one close leaves
    // the object open for read, the next leaves it not open.
    if (m_stub->writer)
        m_openMode = AcDb::kForWrite;
    else if (m_stub->readers > 0)
        m_openMode = AcDb::kForRead;
    else
        m_openMode = AcDb::kNotOpen;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeOpen()
{
    if (!m_stub)
        return Acad::eOk;
    std::lock_guard<std::mutex> lock(m_stub->database->openMutex());
    if (m_stub->writer)
        return Acad::eWasOpenForWrite;
    // The caller must be the sole reader; with two, the other would see the data change while
    // reading.
    if (m_stub->readers != 1)
        return m_stub->readers == 0 ? Acad::eNotOpenForRead : Acad::eWasOpenForRead;
    m_stub->readers = 0;
    m_stub->writer = true;
    m_openMode = AcDb::kForWrite;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen()
{
    if (!m_stub)
        return Acad::eOk;
    std::lock_guard<std::mutex> lock(m_stub->database->openMutex());
    if (!m_stub->writer)
        return Acad::eWasOpenForRead;
    m_stub->writer = false;
    m_stub->readers = 1;
    m_openMode = AcDb::kForRead;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeFromNotify(bool& wasWritable)
{
    wasWritable = isWriteEnabled();
    return wasWritable ? Acad::eOk : upgradeOpen();
}

// Takes the flag that upgradeFromNotify set, so an object that was writable beforehand stays
// writable.
Acad::ErrorStatus AcDbObject::downgradeToNotify(bool wasWritable)
{
    return wasWritable ? Acad::eOk : downgradeOpen();
}

AcRxObject* AcDbObject::clone() const
{
    return makeCopy();
}

Acad::ErrorStatus AcDbObject::copyFrom(const AcRxObject* /*other*/)
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbObject::deepClone(AcDbObject* owner, AcDbObject*& cloneOut,
                                        AcDbIdMapping& idMap, bool isPrimary) const
{
    cloneOut = nullptr;
    if (!owner || !owner->database())
        return Acad::eNoDatabase;
    AcDbObject* copy = makeCopy();
    AcDbObjectId newId;
    Acad::ErrorStatus es;
    // A block accepts only entities and appends them itself; for another owner the copy joins the
    // database first and gets its owner id afterwards.
    if (auto* btr = AcDbBlockTableRecord::cast(owner)) {
        auto* ent = AcDbEntity::cast(copy);
        if (!ent) {
            delete copy;
            return Acad::eNotAnEntity;
        }
        es = btr->appendAcDbEntity(newId, ent);
    } else {
        es = owner->database()->addAcDbObject(newId, copy);
        if (es == Acad::eOk)
            copy->setOwnerIdDirect(owner->objectId());
    }
    // On failure the copy is deleted here, cloneOut stays null and the mapping gets no pair.
    if (es != Acad::eOk) {
        delete copy;
        return es;
    }
    idMap.assign(AcDbIdPair(objectId(), newId, true, isPrimary));
    cloneOut = copy;
    return Acad::eOk;
}

// The pointer leads into a per-thread buffer that the next call on the same thread overwrites.
const char* AcDbObject::dxfRecordName() const
{
    const ACHAR* name = isA()->dxfName();
    static thread_local std::string buffer;
    buffer = dxf::toUtf8(name ? name : L"");
    return buffer.c_str();
}

void AcDbObject::dxfIn(const DxfGroupList& groups, size_t begin, size_t end, DbObjectArena* arena)
{
    size_t bodyStart = end;
    size_t xdataStart = end;
    // The body starts at the first 100, the extended data at the first 1001. For codes 5, 330,
    // 100, 10, 1001, 1000 the head is the first two groups, the body the next two and the extended
    // data the last two.
    for (size_t i = begin; i < end; ++i) {
        if (groups[i].code == 100 && bodyStart == end)
            bodyStart = i;
        if (groups[i].code >= 1000 && groups[i].code < 1072 && groups[i].code == 1001) {
            xdataStart = i;
            break;
        }
    }
    // Without a 100 the body is empty, and this cut keeps the extended data out of the head.
    if (bodyStart > xdataStart)
        bodyStart = xdataStart;
    m_dxfHead.clear();
    bool inBrace = false;
    for (size_t i = begin; i < bodyStart; ++i) {
        const DxfGroup& g = groups[i];
        // A 102 starting with a brace opens a list and any other 102 ends it. Handles inside stay
        // in the head; the object's own 5, 105 and 330 are left out because dxfOut writes them
        // from current values.
        if (g.code == 102)
            inBrace = !g.value.empty() && g.value[0] == '{';
        if (!inBrace && (g.code == 5 || g.code == 105))
            continue;
        if (!inBrace && g.code == 330) {
            dxf::parseHandle(g.value, m_fileOwnerHandle);
            continue;
        }
        m_dxfHead.push_back(g);
    }
    m_dxfBody = DxfGroupStore(groups, bodyStart, xdataStart, arena);
    m_dxfXData.assign(groups.begin() + static_cast<long>(xdataStart),
                      groups.begin() + static_cast<long>(end));
    m_hasRawBody = true;
    DxfInFiler filer(groups, bodyStart, xdataStart);
    dxfInFields(filer);
    // Cleared last, so that marks set while reading the fields do not count as a change.
    m_modified = false;
}

void AcDbObject::dxfOut(DxfOutFiler& filer) const
{
    filer.writeUtf8(0, dxfRecordName());
    filer.writeHandle(std::string(dxfRecordName()) == "DIMSTYLE" ? 105 : 5, handle());
    filer.writeRaw(m_dxfHead);
    AcDbObjectId owner = m_ownerId;
    filer.writeHandle(330, owner.isNull() ? AcDbHandle() : owner.handle());
    if (fileBodyIsCurrent())
        filer.writeRaw(m_dxfBody);
    else
        dxfOutFields(filer);
    filer.writeRaw(m_dxfXData);
}

Acad::ErrorStatus AcDbObject::dxfInFields(DxfInFiler&)
{
    return Acad::eOk;
}

// A class that does not override this keeps its body even when modified.
void AcDbObject::dxfOutFields(DxfOutFiler& filer) const
{
    filer.writeRaw(m_dxfBody);
}

Acad::ErrorStatus AcDbIdMapping::assign(const AcDbIdPair& pair)
{
    m_pairs[pair.key()] = pair;
    return Acad::eOk;
}

// Only the key of the given pair is used; a hit overwrites the whole pair, flags included, and a
// miss leaves it unchanged.
bool AcDbIdMapping::compute(AcDbIdPair& pair) const
{
    auto it = m_pairs.find(pair.key());
    if (it == m_pairs.end())
        return false;
    pair = it->second;
    return true;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcRxClass* requiredClass,
                                 AcDb::OpenMode mode, bool openErased)
{
    obj = nullptr;
    AcDbStub* stub = id.stub();
    if (!stub)
        return Acad::eNullObjectId;
    if (!stub->database)
        return Acad::eNoDatabase;
    std::lock_guard<std::mutex> lock(stub->database->openMutex());
    if (!stub->object)
        return Acad::ePermanentlyErased;
    if (stub->erased && !openErased)
        return Acad::eWasErased;
    if (requiredClass && !stub->object->isKindOf(requiredClass))
        return Acad::eNotThatKindOfClass;
    if (mode == AcDb::kForWrite) {
        if (stub->writer)
            return Acad::eWasOpenForWrite;
        if (stub->readers > 0)
            return Acad::eWasOpenForRead;
        stub->writer = true;
        stub->object->setOpenMode(AcDb::kForWrite);
    } else {
        // Opening for notification counts as a reader too, so it also keeps a writer out. With 255
        // readers one more gets in; with 256 the call fails.
        if (stub->writer)
            return Acad::eWasOpenForWrite;
        if (stub->readers >= 256)
            return Acad::eAtMaxReaders;
        ++stub->readers;
        stub->object->setOpenMode(mode == AcDb::kForNotify ? AcDb::kForNotify : AcDb::kForRead);
    }
    obj = stub->object.get();
    return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased)
{
    return acdbOpenObject(obj, id, static_cast<AcRxClass*>(nullptr), mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased)
{
    return acdbOpenObject(obj, id, static_cast<AcRxClass*>(nullptr), mode, openErased);
}
