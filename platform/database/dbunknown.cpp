/*
 * Keeps DXF data of unmodelled classes as raw groups and plays it back on writing. An entity
 * stores its class groups and the records that follow it, while an object relies on the file body
 * held by its base class. The exception to plain playback is a draw-order table, from which
 * entries for erased entities are left out.
 */
#include "database/dbunknown.h"

#include "database/dbdatabase.h"
#include "database/dxf/dxffiler.h"

ACRX_CONS_DEFINE_MEMBERS(AcDbUnknownEntity, AcDbEntity);
ACRX_CONS_DEFINE_MEMBERS(AcDbUnknownObject, AcDbObject);

AcDbUnknownEntity::AcDbUnknownEntity(const AcDbUnknownEntity& other)
    : AcDbEntity(other), m_recordName(other.m_recordName), m_classBody(other.m_classBody),
      m_followers(other.m_followers), m_hasFollowers(other.m_hasFollowers)
{
    // A copy must not claim the handles of the original's follower records.
    for (DxfSubRecord& r : m_followers)
        r.handle = 0;
}

Acad::ErrorStatus AcDbUnknownEntity::dxfInClassFields(DxfInFiler& filer)
{
    m_classBody.clear();
    while (!filer.atEnd())
        m_classBody.push_back(filer.next());
    return Acad::eOk;
}

void AcDbUnknownEntity::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeRaw(m_classBody);
}

void AcDbUnknownEntity::dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const
{
    dxfWriteSubRecords(filer, db, m_followers, handle());
}

// A handle the database does not know counts as erased too. Without a database nothing can be
// looked up, so no entry is dropped.
bool AcDbUnknownObject::namesErasedEntity(const DxfGroup& g) const
{
    if (g.code != 331 || !database())
        return false;
    const AcDbObjectId id = database()->lookUpHandle(DxfInFiler::asHandle(g));
    return id.isNull() || id.isErased();
}

bool AcDbUnknownObject::fileBodyIsCurrent() const
{
    if (m_recordName == "SORTENTSTABLE")
        for (const DxfGroup& g : fileBody())
            if (namesErasedEntity(g))
                return false;
    return AcDbObject::fileBodyIsCurrent();
}

void AcDbUnknownObject::dxfOutFields(DxfOutFiler& filer) const
{
    const DxfGroupList& body = fileBody();
    for (size_t i = 0; i < body.size(); ++i) {
        // Entries of a draw-order table are pairs: the entity (331) and its sort handle (5).
        if (m_recordName == "SORTENTSTABLE" && namesErasedEntity(body[i])) {
            // Drops the sort handle with its entity, so the remaining pairs stay aligned: 331 A, 5
            // x, 331 B, 5 y with A erased leaves 331 B, 5 y.
            if (i + 1 < body.size() && body[i + 1].code == 5)
                ++i;
            continue;
        }
        filer.writeRaw(body[i]);
    }
}
