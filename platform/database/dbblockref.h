// Block references (inserts) and their rectangular multiple form.
#pragma once

#include "database/dbentity.h"
#include "geometry/gematrix.h"

class AcDbBlockReference : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbBlockReference)
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockReference);
    AcDbBlockReference() = default;
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);

    AcDbObjectId blockTableRecord() const;
    Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
    const std::wstring& blockName() const { return m_blockName; }
    // In world coordinates.
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGeScale3d scaleFactors() const { return m_scale; }
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
    // About the normal, from the object x axis.
    double rotation() const { return m_rotation; }
    Acad::ErrorStatus setRotation(double angle);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    // Scale, rotation about the normal and the normal's coordinate system, with the origin of
    // the block's coordinates going to the position. As on the host platform, the block's base
    // point is not in it: a point of the definition lands at blockTransform() applied to its
    // offset from the base point (definitionTransform()).
    AcGeMatrix3d blockTransform() const;
    // Maps the block's definition into world coordinates: the base point goes to the position.
    AcGeMatrix3d definitionTransform() const;
    Acad::ErrorStatus setBlockTransform(const AcGeMatrix3d& xform);
    // Appends the exploded pieces to the block that owns the reference.
    Acad::ErrorStatus explodeToOwnerSpace() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Copies of the block's entities, moved by the block transform (one level: nested
    // references stay references).
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;
    bool dxfInSubRecord(const DxfSubRecord& record) override;
    bool dxfHasSubRecords() const override { return m_hasAttributes; }
    void dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const override;
    void setHasAttributes(bool on) { m_hasAttributes = on; }

protected:
    AcDbBlockReference(const AcDbBlockReference& other);
    // Groups of the multiple form, written after the block reference's own.
    virtual void dxfOutArrayFields(DxfOutFiler& /*filer*/) const {}
    virtual bool dxfInArrayGroup(const DxfGroup& /*g*/) { return false; }

private:
    AcDbObjectId m_block;
    std::wstring m_blockName;
    AcGePoint3d m_position;
    AcGeScale3d m_scale;
    double m_rotation = 0.0;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    bool m_hasAttributes = false;
    mutable DxfSubRecordList m_attributes;  // ATTRIB records and the closing SEQEND, as read
};

class AcDbMInsertBlock : public AcDbBlockReference {
    ACDB_DECLARE_COPY(AcDbMInsertBlock)
public:
    ACRX_DECLARE_MEMBERS(AcDbMInsertBlock);
    AcDbMInsertBlock() = default;
    Adesk::UInt16 columns() const { return m_columns; }
    Adesk::UInt16 rows() const { return m_rows; }
    double columnSpacing() const { return m_columnSpacing; }
    double rowSpacing() const { return m_rowSpacing; }
    Acad::ErrorStatus setColumns(Adesk::UInt16 n);
    Acad::ErrorStatus setRows(Adesk::UInt16 n);
    Acad::ErrorStatus setColumnSpacing(double d);
    Acad::ErrorStatus setRowSpacing(double d);
    // Every instance, row by row and column by column, the first one last.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    // Where an instance stands from the first: rows and columns run along the reference's
    // rotated axes, unscaled.
    AcGeVector3d instanceOffset(int row, int column) const;

protected:
    AcDbMInsertBlock(const AcDbMInsertBlock&) = default;
    void dxfOutArrayFields(DxfOutFiler& filer) const override;
    bool dxfInArrayGroup(const DxfGroup& g) override;

private:
    Adesk::UInt16 m_columns = 1, m_rows = 1;
    double m_columnSpacing = 0.0, m_rowSpacing = 0.0;
};

// How many entities other than block references the block holds, its nested blocks counted as
// often as they are inserted (every row and column of a multiple insert); an insert of a block
// that is being counted (a block that holds itself) counts nothing. Linear in the number of
// blocks, however often they nest; saturates at kPlvCountSaturated.
const unsigned long long kPlvCountSaturated = 1ULL << 60;
unsigned long long PlvExpandedEntityCount(AcDbObjectId block);
