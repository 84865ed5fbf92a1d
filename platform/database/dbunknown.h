// Entities and objects of classes the stand-in does not model. They keep their file records
// whole and are written back unchanged; they take part in ownership, layers and erasure.
#pragma once

#include "database/dbentity.h"

// Holds an entity as its record name, its raw class groups and its follower records. The name is
// data rather than a fixed class property, so one class serves many record types.
class AcDbUnknownEntity : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbUnknownEntity)
public:
    ACRX_DECLARE_MEMBERS(AcDbUnknownEntity);
    AcDbUnknownEntity() = default;
    explicit AcDbUnknownEntity(const std::string& recordName) : m_recordName(recordName) {}

    const char* dxfRecordName() const override { return m_recordName.c_str(); }
    void setDxfRecordName(const std::string& name) { m_recordName = name; }
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;
    void dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const override;
    // Accepts every record without looking at its type, in file order, and returns true.
    bool dxfInSubRecord(const DxfSubRecord& record) override
    {
        m_followers.push_back(record);
        return true;
    }
    bool dxfHasSubRecords() const override { return m_hasFollowers; }
    // Set from outside, since the class cannot tell from its raw groups whether records follow;
    // adding a follower does not switch it on.
    void setHasSubRecords(bool on) { m_hasFollowers = on; }
    DxfSubRecordList& followers() { return m_followers; }
    const DxfSubRecordList& followers() const { return m_followers; }

protected:
    AcDbUnknownEntity(const AcDbUnknownEntity& other);
    bool copyKeepsFileBody() const override { return true; }

private:
    std::string m_recordName;
    DxfGroupList m_classBody;
    // Mutable because the const dxfOutSubRecords passes the list to dxfWriteSubRecords, which may
    // need to change it. The copy constructor zeroes the handles in it.
    mutable DxfSubRecordList m_followers;
    bool m_hasFollowers = false;
};

// Adds only a record name to the base class, whose stored file body supplies the groups to write.
// The name also selects the draw-order handling, which applies to SORTENTSTABLE alone.
class AcDbUnknownObject : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbUnknownObject)
public:
    ACRX_DECLARE_MEMBERS(AcDbUnknownObject);
    AcDbUnknownObject() = default;
    explicit AcDbUnknownObject(const std::string& recordName) : m_recordName(recordName) {}
    const char* dxfRecordName() const override { return m_recordName.c_str(); }
    void dxfOutFields(DxfOutFiler& filer) const override;

protected:
    AcDbUnknownObject(const AcDbUnknownObject&) = default;
    bool copyKeepsFileBody() const override { return true; }
    // A draw-order table that names erased entities is written without them.
    bool fileBodyIsCurrent() const override;
    bool namesErasedEntity(const DxfGroup& g) const;

private:
    std::string m_recordName;
};
