// Associative arrays: a block reference to an anonymous block that holds one reference per
// item to the source block, driven by an array action body that keeps the array's parameters
// and its deleted items. The body is found from the array's block, so a copy of the array's
// reference (a deep clone into another block) is an associative array as well.
#pragma once

#include "database/dbentity.h"
#include "geometry/gematrix.h"

#include <memory>
#include <set>
#include <vector>

// Where an item stands: its column, row and level.
class AcDbItemLocator {
public:
    AcDbItemLocator(int itemIndex = 0, int rowIndex = 0, int levelIndex = 0)
        : m_indices{itemIndex, rowIndex, levelIndex}
    {}
    int operator[](int i) const { return m_indices[i]; }
    bool operator<(const AcDbItemLocator& other) const;
    bool operator==(const AcDbItemLocator& other) const;

private:
    int m_indices[3];
};

// One item: its place in the array and the transform that takes the source block's contents
// (relative to the source's base point) to the item, in the array block's coordinates.
class AcDbAssocArrayItem {
public:
    AcDbAssocArrayItem(const AcDbItemLocator& locator, const AcGeMatrix3d& transform,
                       bool erased = false)
        : m_locator(locator), m_transform(transform), m_erased(erased)
    {}
    const AcDbItemLocator& locator() const { return m_locator; }
    Acad::ErrorStatus getTransform(AcGeMatrix3d& transform, bool compounded = true) const;
    bool isErased() const { return m_erased; }

private:
    AcDbItemLocator m_locator;
    AcGeMatrix3d m_transform;
    bool m_erased = false;
};

// How the items of an array are laid out, in the array block's coordinates.
class AcDbAssocArrayParameters {
public:
    virtual ~AcDbAssocArrayParameters() = default;
    virtual AcDbAssocArrayParameters* clone() const = 0;
    virtual bool isValid() const = 0;
    virtual std::vector<AcDbAssocArrayItem> items() const = 0;
    // The groups that the body writes for the layout after its kind (group 280).
    virtual int fileKind() const = 0;
    virtual void dxfOut(DxfOutFiler& filer) const = 0;
    // A layout of the kind from its groups; null when the kind is not known.
    static AcDbAssocArrayParameters* fromFile(int kind, const DxfGroupList& groups);
};

// Columns along the array's x axis, rows along its y axis, levels along its z axis.
class AcDbAssocArrayRectangularParameters : public AcDbAssocArrayParameters {
public:
    AcDbAssocArrayRectangularParameters(double columnSpacing = 1.0, double rowSpacing = 1.0,
                                        double levelSpacing = 1.0, int columnCount = 1,
                                        int rowCount = 1, int levelCount = 1);
    int columnCount() const { return m_columnCount; }
    int rowCount() const { return m_rowCount; }
    int levelCount() const { return m_levelCount; }
    double columnSpacing() const { return m_columnSpacing; }
    double rowSpacing() const { return m_rowSpacing; }
    double levelSpacing() const { return m_levelSpacing; }
    AcDbAssocArrayParameters* clone() const override
    {
        return new AcDbAssocArrayRectangularParameters(*this);
    }
    bool isValid() const override;
    // Every item, level by level, row by row, column by column.
    std::vector<AcDbAssocArrayItem> items() const override;
    int fileKind() const override { return 0; }
    void dxfOut(DxfOutFiler& filer) const override;

private:
    double m_columnSpacing, m_rowSpacing, m_levelSpacing;
    int m_columnCount, m_rowCount, m_levelCount;
};

// Items turned about the array's origin (the centre) by equal angles, counterclockwise about
// its z axis, each item turned with its place.
class AcDbAssocArrayPolarParameters : public AcDbAssocArrayParameters {
public:
    // The angle in radians.
    AcDbAssocArrayPolarParameters(double angleBetweenItems = 1.0471975511965976, int itemCount = 6);
    double angleBetweenItems() const { return m_angle; }
    int itemCount() const { return m_itemCount; }
    AcDbAssocArrayParameters* clone() const override
    {
        return new AcDbAssocArrayPolarParameters(*this);
    }
    bool isValid() const override;
    std::vector<AcDbAssocArrayItem> items() const override;
    int fileKind() const override { return 1; }
    void dxfOut(DxfOutFiler& filer) const override;

private:
    double m_angle;
    int m_itemCount;
};

class AcDbAssocArrayActionBody : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbAssocArrayActionBody)
public:
    ACRX_DECLARE_MEMBERS(AcDbAssocArrayActionBody);
    AcDbAssocArrayActionBody() = default;

    // Whether the entity is the block reference of an associative array.
    static bool isAssociativeArray(const AcDbEntity* entity);
    // The body that drives the array the entity is the reference of; null for anything else.
    static AcDbObjectId getControllingActionBody(const AcDbEntity* entity);
    // Appends one block reference per item that is not deleted to the block that owns the
    // array's reference, placed where the reference shows it, and gives their ids. The array
    // itself is left as it is. eInvalidInput for an entity that is not an associative array.
    static Acad::ErrorStatus explode(AcDbEntity* entity, AcDbObjectIdArray& newIds);
    // Makes an array of the entities (all in one block): they move into a new anonymous source
    // block whose base point is the given point, the array block gets its items and a reference
    // to it at the base point joins the entities' block.
    static Acad::ErrorStatus createInstance(const AcDbObjectIdArray& sourceEntities,
                                            const AcGePoint3d& basePoint,
                                            const AcDbAssocArrayParameters& parameters,
                                            AcDbObjectId& arrayId, AcDbObjectId& actionBodyId);

    AcDbObjectId arrayBlockId() const;
    AcDbObjectId sourceBlockId() const;
    // Null for a body read from a drawing in a form this stand-in does not know.
    const AcDbAssocArrayParameters* parameters() const { return m_parameters.get(); }
    // The items, deleted ones included unless skipErased.
    std::vector<AcDbAssocArrayItem> getItems(bool skipErased = true) const;
    // Deletes an item (or brings it back) and rebuilds the array block.
    Acad::ErrorStatus deleteItem(const AcDbItemLocator& locator, bool erase = true);

    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;

protected:
    AcDbAssocArrayActionBody(const AcDbAssocArrayActionBody& other);

private:
    // The array block holds one reference to the source block per item that is not deleted.
    Acad::ErrorStatus rebuildArrayBlock() const;
    AcDbObjectId resolved(const AcDbObjectId& id, Adesk::UInt64 fileHandle) const;

    AcDbObjectId m_arrayBlock, m_sourceBlock;
    Adesk::UInt64 m_arrayBlockHandle = 0, m_sourceBlockHandle = 0;  // as read, until resolved
    std::unique_ptr<AcDbAssocArrayParameters> m_parameters;
    std::set<AcDbItemLocator> m_deleted;
};
