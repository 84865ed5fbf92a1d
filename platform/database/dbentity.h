// Entities: the objects that blocks hold and that the drawing shows.
#pragma once

#include "database/dbcolor.h"
#include "database/dbobject.h"

class AcGeMatrix3d;
class AcGePlane;

// An axis-aligned box in world coordinates; empty until the first point is added.
class AcDbExtents {
public:
    AcDbExtents();
    AcDbExtents(const AcGePoint3d& minPt, const AcGePoint3d& maxPt) : m_min(minPt), m_max(maxPt) {}
    const AcGePoint3d& minPoint() const { return m_min; }
    const AcGePoint3d& maxPoint() const { return m_max; }
    Acad::ErrorStatus set(const AcGePoint3d& minPt, const AcGePoint3d& maxPt);
    void addPoint(const AcGePoint3d& pt);
    void addExt(const AcDbExtents& ext);
    bool isEmpty() const { return m_min.x > m_max.x; }
    void expandBy(const AcGeVector3d& vec);
    void transformBy(const AcGeMatrix3d& mat);

private:
    AcGePoint3d m_min, m_max;
};

class AcDbEntity : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbEntity);
    ~AcDbEntity() override = default;

    // The block table record that holds the entity (its owner).
    AcDbObjectId blockId() const { return ownerId(); }

    // Layer: by name the layer is looked up in the entity's database, or in the working
    // database for an entity outside any.
    ACHAR* layer() const;  // a copy the caller frees with free()
    std::wstring layerName() const;
    AcDbObjectId layerId() const { return m_layerId; }
    Acad::ErrorStatus setLayer(const ACHAR* newVal, bool doSubents = true,
                               bool allowHiddenLayer = false);
    Acad::ErrorStatus setLayer(AcDbObjectId newVal, bool doSubents = true,
                               bool allowHiddenLayer = false);

    AcCmColor color() const { return m_color; }
    Adesk::UInt16 colorIndex() const { return m_color.colorIndex(); }
    Acad::ErrorStatus setColor(const AcCmColor& color, bool doSubents = true);
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 color, bool doSubents = true);
    AcCmTransparency transparency() const { return m_transparency; }
    Acad::ErrorStatus setTransparency(const AcCmTransparency& trans, bool doSubents = true);
    AcDb::Visibility visibility() const { return m_visibility; }
    Acad::ErrorStatus setVisibility(AcDb::Visibility newVal, bool doSubents = true);
    AcDb::LineWeight lineWeight() const { return m_lineWeight; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight w, bool doSubents = true);
    std::wstring linetypeName() const;
    Acad::ErrorStatus setLinetype(const ACHAR* name, bool doSubents = true);
    double linetypeScale() const { return m_linetypeScale; }
    Acad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
    // Layer, colour, transparency, visibility, line weight and linetype of another entity.
    Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* other, bool doSubents = true);
    // Asks the display to redraw the entity; the stand-in has no display of its own.
    void recordGraphicsModified(bool setModified = true);

    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
    virtual Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& ent) const;
    // The pieces of a compound entity, new and outside any database, appended to the array.
    virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    // The plane of a flat entity; kNonPlanar when it has none.
    virtual Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const;
    virtual bool isPlanar() const { return false; }

    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;
    // The groups after the entity's common ones.
    virtual Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer);
    virtual void dxfOutClassFields(DxfOutFiler& filer) const;
    // Records that follow the entity in the file (vertices, attributes, the closing SEQEND);
    // records without a handle get a new one from the database.
    virtual void dxfOutSubRecords(DxfOutFiler& /*filer*/, AcDbDatabase* /*db*/) const {}
    // Takes one record that followed the entity in the file; false when the entity has none.
    virtual bool dxfInSubRecord(const DxfSubRecord& /*record*/) { return false; }
    // Whether records follow this entity in the file (vertices, attributes).
    virtual bool dxfHasSubRecords() const { return false; }

protected:
    AcDbEntity() = default;
    AcDbEntity(const AcDbEntity& other) = default;
    // Resolves the stored layer name against a database when the entity joins it.
    void bindLayer(AcDbDatabase* db);
    void storeLinetype(std::wstring name);
    friend class AcDbBlockTableRecord;
    friend class AcDbDatabase;
    friend class DxfReader;

private:
    AcDbObjectId m_layerId;
    std::wstring m_layerName = L"0";
    AcCmColor m_color;
    AcCmTransparency m_transparency;
    AcDb::Visibility m_visibility = AcDb::kVisible;
    AcDb::LineWeight m_lineWeight = AcDb::kLnWtByLayer;
    // "ByLayer", the linetype of nearly every entity, is kept as a flag: the name is too long to
    // be kept without a heap block of its own.
    bool m_linetypeByLayer = true;
    std::wstring m_linetype;  // when not by layer
    double m_linetypeScale = 1.0;
    DxfGroupList m_commonKept;  // common groups not modelled here (material, plot style, ...)
};

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);
