// Associative arrays: a block reference to an anonymous block that holds one reference per
// item to the source block, driven by an array action body that keeps the array's parameters
// and its deleted items. The body is found from the array's block, so a copy of the array's
// reference (a deep clone into another block) is an associative array as well.
#pragma once

#include "database/dbentity.h"
#include "geometry/gematrix.h"

#include <set>
#include <vector>

// Where an item stands: its column, row and level.
class AcDbItemLocator {
public:
    AcDbItemLocator(int itemIndex = 0, int rowIndex = 0, int levelIndex = 0) : m_indices{itemIndex, rowIndex, levelIndex} {}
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
    AcDbAssocArrayItem(const AcDbItemLocator& locator, const AcGeMatrix3d& transform, bool erased = false)
        : m_locator(locator), m_transform(transform), m_erased(erased) {}
    const AcDbItemLocator& locator() const { return m_locator; }
    Acad::ErrorStatus getTransform(AcGeMatrix3d& transform, bool compounded = true) const;
    bool isErased() const { return m_erased; }

private:
    AcDbItemLocator m_locator;
    AcGeMatrix3d m_transform;
    bool m_erased = false;
};

// Columns along the array's x axis, rows along its y axis, levels along its z axis.
class AcDbAssocArrayRectangularParameters {
public:
    AcDbAssocArrayRectangularParameters(double columnSpacing = 1.0, double rowSpacing = 1.0, double levelSpacing = 1.0,
                                        int columnCount = 1, int rowCount = 1, int levelCount = 1);
    int columnCount() const { return m_columnCount; }
    int rowCount() const { return m_rowCount; }
    int levelCount() const { return m_levelCount; }
    double columnSpacing() const { return m_columnSpacing; }
    double rowSpacing() const { return m_rowSpacing; }
    double levelSpacing() const { return m_levelSpacing; }
    bool isValid() const;
    // Every item, level by level, row by row, column by column.
    std::vector<AcDbAssocArrayItem> items() const;

private:
    double m_columnSpacing, m_rowSpacing, m_levelSpacing;
    int m_columnCount, m_rowCount, m_levelCount;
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
    static Acad::ErrorStatus createInstance(const AcDbObjectIdArray& sourceEntities, const AcGePoint3d& basePoint,
                                            const AcDbAssocArrayRectangularParameters& parameters,
                                            AcDbObjectId& arrayId, AcDbObjectId& actionBodyId);

    AcDbObjectId arrayBlockId() const;
    AcDbObjectId sourceBlockId() const;
    const AcDbAssocArrayRectangularParameters& parameters() const { return m_parameters; }
    // The items, deleted ones included unless skipErased.
    std::vector<AcDbAssocArrayItem> getItems(bool skipErased = true) const;
    // Deletes an item (or brings it back) and rebuilds the array block.
    Acad::ErrorStatus deleteItem(const AcDbItemLocator& locator, bool erase = true);

    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;

protected:
    AcDbAssocArrayActionBody(const AcDbAssocArrayActionBody&) = default;

private:
    // The array block holds one reference to the source block per item that is not deleted.
    Acad::ErrorStatus rebuildArrayBlock() const;
    AcDbObjectId resolved(const AcDbObjectId& id, Adesk::UInt64 fileHandle) const;

    AcDbObjectId m_arrayBlock, m_sourceBlock;
    Adesk::UInt64 m_arrayBlockHandle = 0, m_sourceBlockHandle = 0;  // as read, until resolved
    AcDbAssocArrayRectangularParameters m_parameters;
    std::set<AcDbItemLocator> m_deleted;
};
