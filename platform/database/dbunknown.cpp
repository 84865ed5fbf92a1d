#include "database/dbunknown.h"

#include "database/dxf/dxffiler.h"

ACRX_CONS_DEFINE_MEMBERS(AcDbUnknownEntity, AcDbEntity);
ACRX_CONS_DEFINE_MEMBERS(AcDbUnknownObject, AcDbObject);

AcDbUnknownEntity::AcDbUnknownEntity(const AcDbUnknownEntity& other)
    : AcDbEntity(other), m_recordName(other.m_recordName), m_classBody(other.m_classBody),
      m_followers(other.m_followers), m_hasFollowers(other.m_hasFollowers)
{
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

void AcDbUnknownEntity::dxfOutClassFields(DxfOutFiler& filer) const { filer.writeRaw(m_classBody); }

void AcDbUnknownEntity::dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const
{
    dxfWriteSubRecords(filer, db, m_followers, handle());
}
