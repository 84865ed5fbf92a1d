// Entities of other applications (civil, mechanical) and zombie entities whose application is
// missing. Each belongs to a class registered by name at run time, so that the class tests of
// callers see that name; such an entity explodes into the curves it was given. Read from a
// drawing, it keeps its record whole and explodes into nothing, as the host does without the
// other application.
#pragma once

#include "database/dbunknown.h"

#include <memory>
#include <vector>

class AcDbForeignEntity : public AcDbUnknownEntity {
    ACDB_DECLARE_COPY(AcDbForeignEntity)
public:
    ACRX_DECLARE_MEMBERS(AcDbForeignEntity);
    // An entity of a class that registerClass made; null gives this class itself.
    explicit AcDbForeignEntity(AcRxClass* cls = nullptr);
    ~AcDbForeignEntity() override;

    // Registers a class of this name derived from AcDbForeignEntity (or answers the one
    // registered already); records of the drawing with its record name are read as its entities.
    // The record name defaults to the class name in capitals; registering again adds a name.
    static AcRxClass* registerClass(const ACHAR* name, const ACHAR* dxfName = nullptr);
    // An entity for a record name whose class was registered; null for any other name.
    static AcDbForeignEntity* createForRecord(const std::string& recordName);

    // Takes ownership of a curve (or any entity) that explode hands out copies of.
    Acad::ErrorStatus addExplodeEntity(AcDbEntity* entity);
    int numExplodeEntities() const { return static_cast<int>(m_pieces.size()); }
    // The status explode answers; eOk unless a test asks for another.
    void setExplodeStatus(Acad::ErrorStatus es) { m_explodeStatus = es; }

    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

protected:
    AcDbForeignEntity(const AcDbForeignEntity& other);

private:
    AcRxClass* m_class = nullptr;
    std::vector<std::unique_ptr<AcDbEntity>> m_pieces;
    Acad::ErrorStatus m_explodeStatus = Acad::eOk;
};
