// The base of every database object: identity, ownership, the open/close protocol, erasure,
// copying, and the groups of its drawing-file record that no class here interprets.
#pragma once

#include "database/dbid.h"
#include "database/dbobjectpool.h"
#include "database/dxf/dxfgroup.h"
#include "database/gidrawable.h"

#include <cstddef>
#include <map>
#include <memory>

class DxfInFiler;
class DxfOutFiler;
class AcDbIdMapping;
class DbObjectArena;

class AcDbObject : public AcGiDrawable {
public:
    ACRX_DECLARE_MEMBERS(AcDbObject);

    AcDbObject();
    ~AcDbObject() override;

    // Objects made with new take their memory from the thread's open DbObjectPoolScope, if
    // any (see there); delete gives it back to wherever it came from.
    static void* operator new(std::size_t bytes) { return dbpool::allocateObject(bytes); }
    static void operator delete(void* object) noexcept { dbpool::freeObject(object); }

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const { return m_ownerId; }
    virtual Acad::ErrorStatus setOwnerId(AcDbObjectId ownerId);
    Acad::ErrorStatus getAcDbHandle(AcDbHandle& handle) const;
    AcDbHandle handle() const;
    AcDbDatabase* database() const;

    bool isErased() const;
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const;
    bool isNewObject() const { return m_stub == nullptr; }
    bool isDatabaseResident() const { return m_stub != nullptr; }
    AcDb::OpenMode openMode() const { return m_openMode; }

    // Marks the object erased (or brings it back). Needs the object open for write.
    Acad::ErrorStatus erase(bool erasing = true);
    // Ends this opening. An object outside any database cannot be closed: the caller deletes it.
    Acad::ErrorStatus close();
    Acad::ErrorStatus cancel() { return close(); }
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    Acad::ErrorStatus upgradeFromNotify(bool& wasWritable);
    Acad::ErrorStatus downgradeToNotify(bool wasWritable);

    Acad::ErrorStatus assertReadEnabled() const;
    // Setters call this; it also marks the object changed, so that it is written from its data.
    Acad::ErrorStatus assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    Acad::ErrorStatus assertNotifyEnabled() const { return Acad::eOk; }

    // A copy outside any database with the same data (and the same layer, colour, ...).
    AcRxObject* clone() const override;
    Acad::ErrorStatus copyFrom(const AcRxObject* other) override;
    // A copy appended to the owner (a block for entities) and recorded in the id mapping.
    virtual Acad::ErrorStatus deepClone(AcDbObject* owner, AcDbObject*& clone, AcDbIdMapping& idMap,
                                        bool isPrimary = true) const;

    // Drawing-file data.
    // The record name of the file ("LINE", "LAYER", ...).
    virtual const char* dxfRecordName() const;
    // The groups the object keeps as read go to the arena when one is given (that of the
    // database the object belongs to), else to memory of the object's own.
    void dxfIn(const DxfGroupList& groups, size_t begin, size_t end,
               DbObjectArena* arena = nullptr);
    void dxfOut(DxfOutFiler& filer) const;
    virtual Acad::ErrorStatus dxfInFields(DxfInFiler& filer);
    virtual void dxfOutFields(DxfOutFiler& filer) const;
    // The handle this object had in the file it came from, before the database assigned it one.
    Adesk::UInt64 fileOwnerHandle() const { return m_fileOwnerHandle; }
    // True once the object has been opened for write since it was read from a file.
    bool isModifiedSinceRead() const { return m_modified; }
    bool hasFileData() const { return m_hasRawBody; }
    const DxfGroupList& xData() const { return m_dxfXData; }
    // The groups of the record after its head, as the file had them.
    DxfGroupList fileBody() const { return m_dxfBody.groups(); }
    const DxfGroupList& fileHead() const { return m_dxfHead; }

    // Database bookkeeping (used by the database, not by applications).
    void attachStub(AcDbStub* stub) { m_stub = stub; }
    AcDbStub* stub() const { return m_stub; }
    void setOpenMode(AcDb::OpenMode mode) { m_openMode = mode; }
    void setOwnerIdDirect(AcDbObjectId id) { m_ownerId = id; }
    void setFileOwnerHandle(Adesk::UInt64 h) { m_fileOwnerHandle = h; }
    void clearModified() { m_modified = false; }
    void markModified() { m_modified = true; }

protected:
    AcDbObject(const AcDbObject& other);
    AcDbObject& operator=(const AcDbObject&) = delete;
    // A heap copy of the most-derived object; each class adds it with ACDB_DECLARE_COPY.
    virtual AcDbObject* makeCopy() const = 0;
    // Whether a copy keeps the raw body of the file (only for classes that have nothing else).
    virtual bool copyKeepsFileBody() const { return false; }
    // Whether the record as read still describes the object, so that it is written unchanged.
    virtual bool fileBodyIsCurrent() const { return !m_modified && m_hasRawBody; }
    // Called when the object, open for write, is closed: what depends on its data follows it.
    virtual void subClose() {}

private:
    friend class AcDbDatabase;
    friend class DbObjectArena;
    AcDbStub* m_stub = nullptr;
    AcDbObjectId m_ownerId;
    AcDb::OpenMode m_openMode = AcDb::kForWrite;
    bool m_modified = true;
    bool m_hasRawBody = false;
    bool m_inArena = false;  // made in its database's arena, which holds its memory
    Adesk::UInt64 m_fileOwnerHandle = 0;
    DxfGroupList
        m_dxfHead;  // reactors, extension dictionary and the like, before the first subclass
    DxfGroupStore m_dxfBody;  // the subclass groups as the file had them
    DxfGroupList m_dxfXData;  // extended data of other applications
};

#define ACDB_DECLARE_COPY(CLASS_NAME)                                                              \
protected:                                                                                         \
    AcDbObject* makeCopy() const override                                                          \
    {                                                                                              \
        return new CLASS_NAME(*this);                                                              \
    }                                                                                              \
                                                                                                   \
public:

// The pairs of original and copied ids that a deep clone made.
class AcDbIdPair {
public:
    AcDbIdPair() = default;
    AcDbIdPair(AcDbObjectId key, AcDbObjectId value, bool isCloned, bool isPrimary = false)
        : m_key(key), m_value(value), m_isCloned(isCloned), m_isPrimary(isPrimary)
    {}
    AcDbObjectId key() const { return m_key; }
    AcDbObjectId value() const { return m_value; }
    bool isCloned() const { return m_isCloned; }
    bool isPrimary() const { return m_isPrimary; }
    void setKey(AcDbObjectId id) { m_key = id; }
    void setValue(AcDbObjectId id) { m_value = id; }

private:
    AcDbObjectId m_key, m_value;
    bool m_isCloned = false;
    bool m_isPrimary = false;
};

class AcDbIdMapping {
public:
    Acad::ErrorStatus assign(const AcDbIdPair& pair);
    // Fills the value of the pair whose key is given; false when the key was not cloned.
    bool compute(AcDbIdPair& pair) const;
    bool change(const AcDbIdPair& pair) { return assign(pair) == Acad::eOk; }
    AcDbDatabase* destDb() const { return m_destDb; }
    void setDestDb(AcDbDatabase* db) { m_destDb = db; }
    AcDbDatabase* origDb() const { return m_origDb; }
    void setOrigDb(AcDbDatabase* db) { m_origDb = db; }
    int length() const { return static_cast<int>(m_pairs.size()); }
    const std::map<AcDbObjectId, AcDbIdPair>& pairs() const { return m_pairs; }

private:
    std::map<AcDbObjectId, AcDbIdPair> m_pairs;
    AcDbDatabase* m_destDb = nullptr;
    AcDbDatabase* m_origDb = nullptr;
};

// Opening objects by id. An erased object opens only when openErased is true.
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);
Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false);
// Opens the object only when it is of the given class or derived from it.
Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcRxClass* requiredClass,
                                 AcDb::OpenMode mode, bool openErased = false);

template <class T>
Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead,
                                 bool openErased = false)
{
    obj = nullptr;
    AcDbObject* raw = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(raw, id, T::desc(), mode, openErased);
    if (es == Acad::eOk)
        obj = static_cast<T*>(raw);
    return es;
}

// Opens, and closes when it goes out of scope.
template <class T>
class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead,
                      bool openErased = false)
    {
        open(id, mode, openErased);
    }
    ~AcDbObjectPointer() { close(); }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;

    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead,
                           bool openErased = false)
    {
        close();
        m_status = acdbOpenObject(m_obj, id, mode, openErased);
        return m_status;
    }
    Acad::ErrorStatus openStatus() const { return m_status; }
    T* object() const { return m_obj; }
    T* operator->() const { return m_obj; }
    operator T*() const { return m_obj; }
    // Hands over an object outside the database; the pointer deletes it unless it joined one.
    Acad::ErrorStatus acquire(T*& obj)
    {
        close();
        m_obj = obj;
        obj = nullptr;
        m_status = m_obj ? Acad::eOk : Acad::eNullObjectPointer;
        return m_status;
    }
    Acad::ErrorStatus release(T*& obj)
    {
        obj = m_obj;
        m_obj = nullptr;
        m_status = Acad::eNullObjectPointer;
        return Acad::eOk;
    }
    Acad::ErrorStatus create()
    {
        close();
        m_obj = new T();
        m_status = Acad::eOk;
        return m_status;
    }
    Acad::ErrorStatus close()
    {
        if (!m_obj)
            return Acad::eOk;
        Acad::ErrorStatus es = Acad::eOk;
        if (m_obj->isDatabaseResident())
            es = m_obj->close();
        else
            delete m_obj;
        m_obj = nullptr;
        m_status = Acad::eNullObjectPointer;
        return es;
    }

private:
    T* m_obj = nullptr;
    Acad::ErrorStatus m_status = Acad::eNullObjectPointer;
};
