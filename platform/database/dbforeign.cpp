/*
 * Provides entities whose class is known only by a name registered at run time, and builds them
 * when a drawing record bears a registered record name. registerClass fills a map from record
 * names to classes, and createForRecord looks names up in it; both hold the same mutex, so they
 * can be called from several threads. Each entity owns a list of pieces that stand for its
 * geometry, and exploding, transforming and measuring it all work on that list.
 */
#include "database/dbforeign.h"

#include "geometry/gematrix.h"

#include <cwctype>
#include <map>
#include <mutex>

namespace {

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Record names of the drawing file to the registered classes.
std::map<std::string, AcRxClass*>& registry()
{
    static std::map<std::string, AcRxClass*> r;
    return r;
}

}  // namespace

AcRxClass* AcDbForeignEntity::desc()
{
    static AcRxClass* s_desc =
        new AcRxClass(L"AcDbForeignEntity", AcDbUnknownEntity::desc(), nullptr, nullptr);
    return s_desc;
}

AcRxClass* AcDbForeignEntity::isA() const
{
    // Answers the run-time class, so class tests see the registered name; an entity made without
    // one answers this class.
    return m_class ? m_class : desc();
}

static const AcRxClass* const s_register_AcDbForeignEntity = AcDbForeignEntity::desc();

AcDbForeignEntity::AcDbForeignEntity(AcRxClass* cls) : m_class(cls)
{
    std::wstring record = cls ? std::wstring(cls->dxfName()) : std::wstring(L"ACDBFOREIGNENTITY");
    // Narrows character by character, which keeps a record name intact only if it is plain ASCII.
    setDxfRecordName(std::string(record.begin(), record.end()));
}

AcDbForeignEntity::~AcDbForeignEntity() = default;

AcDbForeignEntity::AcDbForeignEntity(const AcDbForeignEntity& other)
    : AcDbUnknownEntity(other), m_class(other.m_class), m_explodeStatus(other.m_explodeStatus)
{
    // Each entity owns its pieces alone, so a copy needs clones of them.
    for (const auto& piece : other.m_pieces)
        m_pieces.emplace_back(static_cast<AcDbEntity*>(piece->clone()));
}

AcRxClass* AcDbForeignEntity::registerClass(const ACHAR* name, const ACHAR* dxfName)
{
    if (!name || !*name)
        return nullptr;
    std::wstring record = dxfName && *dxfName ? std::wstring(dxfName) : std::wstring(name);
    // Without a record name the class name is capitalised: "MyDbPipe" is found under "MYDBPIPE".
    if (!dxfName || !*dxfName)
        for (wchar_t& c : record)
            c = static_cast<wchar_t>(std::towupper(c));
    std::lock_guard<std::mutex> lock(registryMutex());
    AcRxClass* cls = acrxRegisterClassByName(name, L"AcDbForeignEntity", nullptr, record.c_str());
    // A name already held by a class of other ancestry is still returned, but not entered in the
    // map, so createForRecord does not build entities of it.
    if (cls && cls->isDerivedFrom(desc())) {
        // A class registered before under another record name answers to both.
        const std::wstring registered = cls->dxfName();
        registry()[std::string(registered.begin(), registered.end())] = cls;
        registry()[std::string(record.begin(), record.end())] = cls;
    }
    return cls;
}

AcDbForeignEntity* AcDbForeignEntity::createForRecord(const std::string& recordName)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(recordName);
    if (it == registry().end())
        return nullptr;
    auto* ent = new AcDbForeignEntity(it->second);
    ent->setDxfRecordName(recordName);  // written back under the name it was read with
    return ent;
}

Acad::ErrorStatus AcDbForeignEntity::addExplodeEntity(AcDbEntity* entity)
{
    // On refusal ownership stays with the caller. On success the entity must not be deleted or
    // added elsewhere.
    if (!entity || entity->isDatabaseResident())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_pieces.emplace_back(entity);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbForeignEntity::explode(AcDbVoidPtrArray& entitySet) const
{
    // A status set for the test is answered before anything is appended, so the array stays
    // untouched.
    if (m_explodeStatus != Acad::eOk)
        return m_explodeStatus;
    for (const auto& piece : m_pieces)
        entitySet.append(piece->clone());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbForeignEntity::transformBy(const AcGeMatrix3d& xform)
{
    // The record read from a file cannot be moved: its data is not understood here.
    if (hasFileData() && m_pieces.empty())
        return Acad::eNotApplicable;
    assertWriteEnabled();
    for (const auto& piece : m_pieces)
        if (Acad::ErrorStatus es = piece->transformBy(xform); es != Acad::eOk)
            return es;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbForeignEntity::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    for (const auto& piece : m_pieces) {
        AcDbExtents e;
        // Pieces without extents are passed over; the call fails only when no piece gives any.
        if (piece->getGeomExtents(e) == Acad::eOk)
            extents.addExt(e);
    }
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}
