// Symbol tables (blocks, layers, text styles and the other named tables of a drawing) and
// their records. Record names are unique per table, compared without regard to letter case.
#pragma once

#include "database/dbentity.h"

#include <vector>

class AcDbSymbolTableRecord;
class AcDbSymbolTableIterator;

// An ordered list of record ids under one table name. Derived tables set the name in their
// constructor and override recordClass(); lookup, adding and DXF output are shared from here.
class AcDbSymbolTable : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbSymbolTable)
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable);
    AcDbSymbolTable() = default;

    // Sets recordId to null when nothing is found. An erased record is returned only on request
    // and only if no live one has the name.
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbObjectId& recordId,
                            bool getErasedRecord = false) const;
    // Opens the record found; the pointer is null when the lookup fails.
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbSymbolTableRecord*& record,
                            AcDb::OpenMode openMode, bool openErasedRec = false) const;
    // Both forms of has() ignore erased records, even though their ids stay in the table.
    bool has(const ACHAR* name) const;
    bool has(AcDbObjectId id) const;
    // Adds a new record (outside any database) and leaves it open for write.
    Acad::ErrorStatus add(AcDbSymbolTableRecord* record);
    // Also returns the id given to the record. The table must be in a database and open for write,
    // and the record must already carry a valid name that no live record uses.
    Acad::ErrorStatus add(AcDbObjectId& recordId, AcDbSymbolTableRecord* record);
    // The caller deletes the iterator and must do without it once the table is gone.
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    // The records in table order, erased ones included.
    const std::vector<AcDbObjectId>& recordIds() const { return m_records; }
    // The table's name in drawing files ("LAYER", "BLOCK_RECORD", ...).
    const std::string& tableName() const { return m_tableName; }
    // Has to be set before records are added, because add() copies it into each record as its DXF
    // record name.
    void setTableName(const std::string& name) { m_tableName = name; }
    // The class a record of this table must have.
    virtual AcRxClass* recordClass() const;
    // In a DXF file each table opens with the record TABLE, whichever table it is; tableName()
    // tells them apart.
    const char* dxfRecordName() const override { return "TABLE"; }
    void dxfOutFields(DxfOutFiler& filer) const override;

    // Database bookkeeping.
    void appendRecordId(AcDbObjectId id) { m_records.push_back(id); }

protected:
    // Protected, so that code outside the class family cannot copy a table by value.
    AcDbSymbolTable(const AcDbSymbolTable&) = default;

private:
    // Erasing a record does not remove its id, so code that counts or lists records has to test
    // isErased(). Iterators hold a pointer to this vector.
    std::vector<AcDbObjectId> m_records;
    std::string m_tableName;
};

// Holds what records share: name, flags and the groups no class models. A derived record normally
// overrides dxfInRecordGroup(), dxfOutRecordFields() and recordSubclass(), and leaves the reading
// loop and the output order to this class.
class AcDbSymbolTableRecord : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbSymbolTableRecord)
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);
    AcDbSymbolTableRecord() = default;

    // A copy the caller frees with free().
    Acad::ErrorStatus getName(ACHAR*& name) const;
    // Points into the record; it does not outlast a change of name or the record itself.
    Acad::ErrorStatus getName(const ACHAR*& name) const;
    Acad::ErrorStatus getName(std::wstring& name) const;
    const std::wstring& name() const { return m_name; }
    // Rejects empty names, names with < > / \ " : ; ? * | = ` and names taken by another record.
    Acad::ErrorStatus setName(const ACHAR* name);
    // In DXF, bit 16 of group 70 marks a record that depends on an external reference, and bit 32
    // one whose reference was resolved.
    bool isDependent() const { return (m_flags & 16) != 0; }
    bool isResolved() const { return (m_flags & 32) != 0; }
    bool isRenamable() const { return true; }

    // Static so that add() and setName() apply one rule. It looks at length and characters alone;
    // whether the name is taken is checked by those callers.
    static bool isValidName(const std::wstring& name);

    const char* dxfRecordName() const override;
    void setDxfRecordName(const std::string& name) { m_recordName = name; }
    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;

protected:
    AcDbSymbolTableRecord(const AcDbSymbolTableRecord&) = default;
    bool copyKeepsFileBody() const override { return true; }
    // Reads the groups of the record's own subclass; the name and flags are read already.
    // Answers false for a group the class does not model; it is kept as the file had it.
    virtual bool dxfInRecordGroup(const DxfGroup& /*g*/) { return false; }
    // Writes the record's own subclass groups after the name and flags.
    virtual void dxfOutRecordFields(DxfOutFiler& /*filer*/) const {}
    // The subclass marker of the record ("AcDbLayerTableRecord", ...), empty for none.
    virtual const char* recordSubclass() const;
    // The groups of the file's record that this class does not model, in file order.
    DxfGroupList m_keptGroups;
    // Group 70 as read. Derived classes give the low bits their own meaning: 1 and 4 are frozen
    // and locked on a layer, but shape file and vertical on a text style.
    Adesk::Int16 m_flags = 0;

private:
    // Private so that derived classes have to go through setName() and its checks; reading from a
    // file fills it directly.
    std::wstring m_name;
    // Empty until the record gets a table's name; dxfRecordName() then stops using the class's
    // name.
    std::string m_recordName;
    // Filled from the file only when the record name leads to no known marker, so that the unknown
    // marker can be written back.
    std::string m_fileSubclass;
};

// Walks a table by index, typically with start(), then done() and step() in a loop. The direction
// is given anew to each step, so a backward walk needs start(false) as well as step(false).
class AcDbSymbolTableIterator {
public:
    AcDbSymbolTableIterator(const AcDbSymbolTable* table, bool atBeginning, bool skipDeleted);
    virtual ~AcDbSymbolTableIterator() = default;
    // With atBeginning false the walk begins at the last record, and erased ones are then skipped
    // towards the front.
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& record,
                                AcDb::OpenMode openMode = AcDb::kForRead,
                                bool openErasedRec = false) const;
    // Goes to the given record, erased or not; on eKeyNotFound the iterator has not moved.
    Acad::ErrorStatus seek(AcDbObjectId id);

protected:
    void skipErased(bool forward);
    // The table's own vector and not a copy: the table must outlive the iterator, and records
    // added meanwhile become visible.
    const std::vector<AcDbObjectId>* m_ids;
    // Signed, because a backward walk ends at -1.
    long m_index = 0;
};

// ---- Blocks -------------------------------------------------------------------------------

class AcDbBlockTableRecord;
class AcDbBlockTableRecordIterator;

class AcDbBlockTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    // Declaring this overload would hide the base version; the using line above keeps both
    // callable.
    Acad::ErrorStatus getRecord(AcDbBlockTableRecord*& record,
                                AcDb::OpenMode openMode = AcDb::kForRead,
                                bool openErasedRec = false) const;
};

class AcDbBlockTable : public AcDbSymbolTable {
    ACDB_DECLARE_COPY(AcDbBlockTable)
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTable);
    AcDbBlockTable() { setTableName("BLOCK_RECORD"); }
    using AcDbSymbolTable::getAt;
    using AcDbSymbolTable::newIterator;
    // Spares callers a cast by opening the record as a block record.
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbBlockTableRecord*& record,
                            AcDb::OpenMode openMode, bool openErasedRec = false) const;
    Acad::ErrorStatus newIterator(AcDbBlockTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    // Makes add() refuse records of other classes.
    AcRxClass* recordClass() const override;
};

// A block: a named record that lists its entities by id. Its DXF data lies in two places, the
// BLOCK_RECORD entry of the table, handled by the base class, and the BLOCK and ENDBLK pair around
// the entities, handled by the dxfInBlock and dxfOutBlock methods.
class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
    ACDB_DECLARE_COPY(AcDbBlockTableRecord)
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);
    AcDbBlockTableRecord() = default;

    // Appends an entity outside any database; it joins the record's database and stays open
    // for write until the caller closes it.
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
    // Needs the block in a database and open for write. An entity whose layer this drawing lacks
    // is put on layer "0".
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& entityId, AcDbEntity* entity);
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    AcGePoint3d origin() const { return m_origin; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
    bool isAnonymous() const
    {
        // Either the flag or the name decides. "*U12" is anonymous without the flag, while
        // "*Model_Space" also starts with '*' but is excluded as a layout.
        return (m_blockFlags & 1) != 0 || (!name().empty() && name()[0] == L'*' && !isLayout());
    }
    bool hasAttributeDefinitions() const { return (m_blockFlags & 2) != 0; }
    bool isFromExternalReference() const { return (m_blockFlags & 4) != 0; }
    bool isFromOverlayReference() const { return (m_blockFlags & 8) != 0; }
    // Model space and the paper spaces.
    bool isLayout() const;
    bool isModelSpace() const;
    bool isPaperSpace() const;
    // The pointer refers to the block's own string and ends with the next setPathName().
    Acad::ErrorStatus pathName(const ACHAR*& path) const
    {
        path = m_pathName.c_str();
        return Acad::eOk;
    }
    const std::wstring& xrefPath() const { return m_pathName; }
    Acad::ErrorStatus setPathName(const ACHAR* path);
    const std::wstring& comments() const { return m_comments; }
    Acad::ErrorStatus setComments(const ACHAR* text);
    // Block flags of the file: 1 anonymous, 2 attributes, 4 external reference, 8 overlay.
    Adesk::Int16 blockFlags() const { return m_blockFlags; }
    Acad::ErrorStatus setBlockFlags(Adesk::Int16 flags);

    // The entities in drawing order, erased ones included.
    const std::vector<AcDbObjectId>& entityIds() const { return m_entities; }
    // Appends the id and nothing more: no registration, no layer binding and no check for
    // duplicates. The entity must already be in the database; others go through
    // appendAcDbEntity().
    void appendEntityIdDirect(AcDbObjectId id) { m_entities.push_back(id); }
    // Entities that an external reference's drawing brought in: shown and read, never written.
    void markLoadedFromXref(AcDbObjectId id) { m_xrefLoaded.push_back(id); }
    bool isLoadedFromXref(AcDbObjectId id) const;

    // Fixed for blocks, so the name that add() hands over has no effect here.
    const char* dxfRecordName() const override { return "BLOCK_RECORD"; }
    // The BLOCK and ENDBLK records of the blocks section that frame the entities.
    void dxfInBlockBegin(const DxfGroupList& groups, size_t begin, size_t end);
    void dxfInBlockEnd(const DxfGroupList& groups, size_t begin, size_t end);
    void dxfOutBlockBegin(DxfOutFiler& filer) const;
    void dxfOutBlockEnd(DxfOutFiler& filer) const;
    Adesk::UInt64 blockBeginHandle() const { return m_beginHandle; }
    Adesk::UInt64 blockEndHandle() const { return m_endHandle; }
    // Gives both frame records their handles, for a block that did not get them from a file; they
    // are zero until then.
    void setFrameHandles(Adesk::UInt64 begin, Adesk::UInt64 end)
    {
        m_beginHandle = begin;
        m_endHandle = end;
    }

protected:
    // Written out because a copy must not take over the entity ids or the frame of its source.
    AcDbBlockTableRecord(const AcDbBlockTableRecord& other);
    const char* recordSubclass() const override { return "AcDbBlockTableRecord"; }
    bool dxfInRecordGroup(const DxfGroup& g) override;
    void dxfOutRecordFields(DxfOutFiler& filer) const override;

private:
    // Position is drawing order. Ids of erased entities remain, so readers have to test for them.
    std::vector<AcDbObjectId> m_entities;
    Adesk::Int16 m_blockFlags = 0;
    AcGePoint3d m_origin;
    std::wstring m_pathName;
    std::wstring m_comments;
    // Handles of the BLOCK and ENDBLK records, which are separate from the handle of this block
    // record.
    Adesk::UInt64 m_beginHandle = 0;
    Adesk::UInt64 m_endHandle = 0;
    std::vector<AcDbObjectId> m_xrefLoaded;
    DxfGroupList m_beginRaw;  // the BLOCK record as read, for writing it back unchanged
    DxfGroupList m_endRaw;
    // True from the start, since a new block has no groups to replay. Reading the BLOCK record
    // clears it, and the setters for origin, path, comments and flags set it again.
    bool m_frameModified = true;
};

// The counterpart of AcDbSymbolTableIterator for the entities of a block, with the same rules for
// direction, erased ids and the end of the walk.
class AcDbBlockTableRecordIterator {
public:
    AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* record, bool atBeginning,
                                 bool skipDeleted);
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& entityId) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode openMode = AcDb::kForRead,
                                bool openErasedEntity = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id);
    const AcDbBlockTableRecord* blockTableRecord() const { return m_record; }

private:
    void skipErased(bool forward);
    // Not owned. The list is fetched through it on each access, so the block must outlive the
    // iterator.
    const AcDbBlockTableRecord* m_record;
    long m_index = 0;
};

// ---- Layers -------------------------------------------------------------------------------

class AcDbLayerTableRecord;

class AcDbLayerTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    Acad::ErrorStatus getRecord(AcDbLayerTableRecord*& record,
                                AcDb::OpenMode openMode = AcDb::kForRead,
                                bool openErasedRec = false) const;
};

class AcDbLayerTable : public AcDbSymbolTable {
    ACDB_DECLARE_COPY(AcDbLayerTable)
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTable);
    AcDbLayerTable() { setTableName("LAYER"); }
    using AcDbSymbolTable::getAt;
    using AcDbSymbolTable::newIterator;
    Acad::ErrorStatus getAt(const ACHAR* entryName, AcDbLayerTableRecord*& record,
                            AcDb::OpenMode openMode, bool openErasedRec = false) const;
    Acad::ErrorStatus newIterator(AcDbLayerTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    AcRxClass* recordClass() const override;
};

// Frozen and locked are bits in the shared flags, while off, plottable, colour, linetype and line
// weight are fields with DXF groups of their own.
class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    ACDB_DECLARE_COPY(AcDbLayerTableRecord)
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);
    AcDbLayerTableRecord() = default;

    bool isFrozen() const { return (m_flags & 1) != 0; }
    // Fails with eInvalidInput when asked to freeze the drawing's current layer.
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isOff() const { return m_off; }
    void setIsOff(bool off);
    bool isLocked() const { return (m_flags & 4) != 0; }
    void setIsLocked(bool locked);
    // Hidden layers do not show in the layer lists of the user interface.
    bool isHidden() const { return m_hidden; }
    Acad::ErrorStatus setIsHidden(bool hidden);
    bool isPlottable() const { return m_plottable; }
    Acad::ErrorStatus setIsPlottable(bool plot);
    AcCmColor color() const { return m_color; }
    void setColor(const AcCmColor& color);
    AcDb::LineWeight lineWeight() const { return m_lineWeight; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);
    std::wstring linetypeName() const { return m_linetype; }

protected:
    AcDbLayerTableRecord(const AcDbLayerTableRecord&) = default;
    const char* recordSubclass() const override { return "AcDbLayerTableRecord"; }
    bool dxfInRecordGroup(const DxfGroup& g) override;
    void dxfOutRecordFields(DxfOutFiler& filer) const override;

private:
    bool m_off = false;
    bool m_hidden = false;
    bool m_plottable = true;
    // Built by a lambda run at construction, because the index has to be set by a call after the
    // colour exists.
    AcCmColor m_color = [] {
        AcCmColor c;
        c.setColorIndex(7);
        return c;
    }();
    AcDb::LineWeight m_lineWeight = AcDb::kLnWtByLwDefault;
    std::wstring m_linetype = L"Continuous";
};

// ---- Text styles ----------------------------------------------------------------------------

class AcDbTextStyleTableRecord;

class AcDbTextStyleTable : public AcDbSymbolTable {
    ACDB_DECLARE_COPY(AcDbTextStyleTable)
public:
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTable);
    AcDbTextStyleTable() { setTableName("STYLE"); }
    AcRxClass* recordClass() const override;
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
    ACDB_DECLARE_COPY(AcDbTextStyleTableRecord)
public:
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord);
    AcDbTextStyleTableRecord() = default;

    // The fixed height of the style; 0 when texts choose their own.
    double textSize() const { return m_textSize; }
    // Refuses negative sizes and NaN and leaves the old size in place.
    Acad::ErrorStatus setTextSize(double size);
    double xScale() const { return m_xScale; }
    // The scale must be greater than zero.
    Acad::ErrorStatus setXScale(double scale);
    double obliquingAngle() const { return m_oblique; }
    double priorSize() const { return m_priorSize; }
    Acad::ErrorStatus setPriorSize(double size);
    Acad::ErrorStatus fileName(const ACHAR*& name) const
    {
        // Valid until the file name is next set; the caller does not free it.
        name = m_fileName.c_str();
        return Acad::eOk;
    }
    Acad::ErrorStatus setFileName(const ACHAR* name);
    bool isShapeFile() const { return (m_flags & 1) != 0; }
    bool isVertical() const { return (m_flags & 4) != 0; }

protected:
    AcDbTextStyleTableRecord(const AcDbTextStyleTableRecord&) = default;
    const char* recordSubclass() const override { return "AcDbTextStyleTableRecord"; }
    bool dxfInRecordGroup(const DxfGroup& g) override;
    void dxfOutRecordFields(DxfOutFiler& filer) const override;

private:
    double m_textSize = 0.0;
    double m_xScale = 1.0;
    double m_oblique = 0.0;
    double m_priorSize = 2.5;
    // Read from group 71 and written back there, apart from m_flags, which holds group 70.
    Adesk::Int16 m_genFlags = 0;
    std::wstring m_fileName = L"txt";
    std::wstring m_bigFontFileName;
};

// ---- Views ------------------------------------------------------------------------------------

class AcDbAbstractViewTableRecord : public AcDbSymbolTableRecord {
    // View settings shared by the records of the view and viewport tables. Each setter calls
    // assertWriteEnabled() before it stores the value, and a new setter should keep that order.
    ACDB_DECLARE_COPY(AcDbAbstractViewTableRecord)
public:
    ACRX_DECLARE_MEMBERS(AcDbAbstractViewTableRecord);
    AcDbAbstractViewTableRecord() = default;

    AcGePoint2d centerPoint() const { return m_center; }
    void setCenterPoint(const AcGePoint2d& pt)
    {
        assertWriteEnabled();
        m_center = pt;
    }
    double height() const { return m_height; }
    void setHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    double width() const { return m_width; }
    void setWidth(double w)
    {
        assertWriteEnabled();
        m_width = w;
    }
    AcGePoint3d target() const { return m_target; }
    void setTarget(const AcGePoint3d& pt)
    {
        assertWriteEnabled();
        m_target = pt;
    }
    AcGeVector3d viewDirection() const { return m_direction; }
    void setViewDirection(const AcGeVector3d& v)
    {
        assertWriteEnabled();
        m_direction = v;
    }
    double viewTwist() const { return m_twist; }
    void setViewTwist(double angle)
    {
        assertWriteEnabled();
        m_twist = angle;
    }
    double lensLength() const { return m_lensLength; }
    void setLensLength(double length)
    {
        assertWriteEnabled();
        m_lensLength = length;
    }
    double frontClipDistance() const { return m_frontClip; }
    void setFrontClipDistance(double d)
    {
        assertWriteEnabled();
        m_frontClip = d;
    }
    double backClipDistance() const { return m_backClip; }
    void setBackClipDistance(double d)
    {
        assertWriteEnabled();
        m_backClip = d;
    }
    bool perspectiveEnabled() const { return m_perspective; }
    void setPerspectiveEnabled(bool on)
    {
        assertWriteEnabled();
        m_perspective = on;
    }
    bool frontClipEnabled() const { return m_frontClipOn; }
    void setFrontClipEnabled(bool on)
    {
        assertWriteEnabled();
        m_frontClipOn = on;
    }
    bool backClipEnabled() const { return m_backClipOn; }
    void setBackClipEnabled(bool on)
    {
        assertWriteEnabled();
        m_backClipOn = on;
    }
    // Whether the front clipping plane passes through the camera rather than lying at the
    // front clip distance from the target.
    bool frontClipAtEye() const { return m_frontClipAtEye; }
    void setFrontClipAtEye(bool atEye)
    {
        assertWriteEnabled();
        m_frontClipAtEye = atEye;
    }

protected:
    AcDbAbstractViewTableRecord(const AcDbAbstractViewTableRecord&) = default;

private:
    AcGePoint2d m_center;
    double m_height = 1.0, m_width = 1.0;
    AcGePoint3d m_target;
    // Points from the target towards the viewer, so the default along +Z looks straight down on
    // the XY plane.
    AcGeVector3d m_direction{0.0, 0.0, 1.0};
    double m_twist = 0.0, m_lensLength = 50.0, m_frontClip = 0.0, m_backClip = 0.0;
    bool m_perspective = false;
    bool m_frontClipOn = false, m_backClipOn = false, m_frontClipAtEye = true;
};

// The remaining named tables of a drawing; the stand-in keeps their records as the file has them.
#define ACDB_DECLARE_PLAIN_TABLE(TABLE, RECORD, BASE)                                              \
    class RECORD : public BASE {                                                                   \
        ACDB_DECLARE_COPY(RECORD)                                                                  \
    public:                                                                                        \
        ACRX_DECLARE_MEMBERS(RECORD);                                                              \
        RECORD() = default;                                                                        \
                                                                                                   \
    protected:                                                                                     \
        RECORD(const RECORD&) = default;                                                           \
    };                                                                                             \
    class TABLE : public AcDbSymbolTable {                                                         \
        ACDB_DECLARE_COPY(TABLE)                                                                   \
    public:                                                                                        \
        ACRX_DECLARE_MEMBERS(TABLE);                                                               \
        TABLE();                                                                                   \
        AcRxClass* recordClass() const override { return RECORD::desc(); }                         \
                                                                                                   \
    protected:                                                                                     \
        TABLE(const TABLE&) = default;                                                             \
    }

// The macro ends without a semicolon, so each use supplies it. Every pair declared here needs a
// matching ACDB_DEFINE_PLAIN_TABLE in the source file, which defines the constructor and gives the
// table its name.
ACDB_DECLARE_PLAIN_TABLE(AcDbViewTable, AcDbViewTableRecord, AcDbAbstractViewTableRecord);
ACDB_DECLARE_PLAIN_TABLE(AcDbViewportTable, AcDbViewportTableRecord, AcDbAbstractViewTableRecord);
ACDB_DECLARE_PLAIN_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbSymbolTableRecord);
ACDB_DECLARE_PLAIN_TABLE(AcDbUCSTable, AcDbUCSTableRecord, AcDbSymbolTableRecord);
ACDB_DECLARE_PLAIN_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbSymbolTableRecord);
ACDB_DECLARE_PLAIN_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord, AcDbSymbolTableRecord);

// Compares names as the drawing does: same length, equal after upper-casing.
bool acdbNamesEqual(const std::wstring& a, const std::wstring& b);
