// Dictionaries (named objects) and groups of entities.
#pragma once

#include "database/dbobject.h"

#include <string>
#include <vector>

class AcDbDictionaryIterator;

class AcDbDictionary : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbDictionary)
public:
    ACRX_DECLARE_MEMBERS(AcDbDictionary);
    AcDbDictionary() = default;

    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObject*& entryObj,
                            AcDb::OpenMode mode) const;
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObjectId& entryId) const;
    Acad::ErrorStatus nameAt(AcDbObjectId objId, std::wstring& name) const;
    bool has(const ACHAR* entryName) const;
    bool has(AcDbObjectId objId) const;
    Adesk::UInt32 numEntries() const;
    // Adds (or replaces) the entry; an object outside the database joins it, owned by the
    // dictionary, and stays open for write until closed.
    Acad::ErrorStatus setAt(const ACHAR* srchKey, AcDbObject* newValue, AcDbObjectId& retObjId);
    Acad::ErrorStatus remove(const ACHAR* key);
    Acad::ErrorStatus remove(const ACHAR* key, AcDbObjectId& returnId);
    bool setName(const ACHAR* oldName, const ACHAR* newName);
    AcDbDictionaryIterator* newIterator() const;
    // A name "*A<n>" no entry has yet.
    std::wstring uniqueAnonymousName() const;

    const char* dxfRecordName() const override { return "DICTIONARY"; }
    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;

    struct Entry {
        std::wstring name;
        AcDbObjectId id;
        Adesk::UInt64 fileHandle = 0;
        bool hardOwner = false;
    };
    // Entries whose objects were read by handle are bound to ids once all objects exist.
    void bindEntries(AcDbDatabase* db);
    const std::vector<Entry>& entries() const { return m_entries; }

protected:
    AcDbDictionary(const AcDbDictionary& other);
    bool fileBodyIsCurrent() const override;

private:
    std::vector<Entry> m_entries;
    Adesk::Int16 m_hardOwnerFlag = -1;  // group 280, -1 when absent
    Adesk::Int16 m_cloning = 1;
};

class AcDbDictionaryIterator {
public:
    explicit AcDbDictionaryIterator(const AcDbDictionary* dict);
    bool done() const;
    bool next();
    const ACHAR* name() const;
    AcDbObjectId objectId() const;
    Acad::ErrorStatus getObject(AcDbObject*& obj, AcDb::OpenMode mode) const;

private:
    void skipErased();
    const AcDbDictionary* m_dict;
    size_t m_index = 0;
};

class AcDbGroup : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbGroup)
public:
    ACRX_DECLARE_MEMBERS(AcDbGroup);
    AcDbGroup() = default;
    explicit AcDbGroup(const ACHAR* description, bool selectable = true)
        : m_description(description ? description : L""), m_selectable(selectable)
    {}

    // The key under which the group dictionary holds the group.
    std::wstring name() const;
    const ACHAR* description() const { return m_description.c_str(); }
    Acad::ErrorStatus setDescription(const ACHAR* text);
    bool isSelectable() const { return m_selectable; }
    Acad::ErrorStatus setSelectable(bool on);
    bool isAnonymous() const { return m_anonymous; }
    // Gives the group a generated name "*A<n>" in its dictionary (once it is in one).
    Acad::ErrorStatus setAnonymous();
    Acad::ErrorStatus append(AcDbObjectId id);
    Acad::ErrorStatus remove(AcDbObjectId id);
    bool has(const AcDbObjectId& id) const;
    Adesk::UInt32 numEntities() const;
    Adesk::UInt32 allEntityIds(AcDbObjectIdArray& ids) const;

    const char* dxfRecordName() const override { return "GROUP"; }
    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;
    void bindEntries(AcDbDatabase* db);

protected:
    AcDbGroup(const AcDbGroup&) = default;
    bool fileBodyIsCurrent() const override;

private:
    std::wstring m_description;
    bool m_selectable = true;
    bool m_anonymous = false;
    std::vector<AcDbObjectId> m_ids;
    std::vector<Adesk::UInt64> m_fileHandles;
};
