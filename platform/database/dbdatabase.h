// The drawing database: every object of one drawing, its tables, its header variables, and
// the reading and writing of drawing files.
#pragma once

#include "database/dbarena.h"
#include "database/dbsymtb.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The database's record of one object: its id points here for as long as the database lives.
struct AcDbStub {
    AcDbDatabase* database = nullptr;
    Adesk::UInt64 serial = 0;
    AcDbHandle handle;
    std::unique_ptr<AcDbObject, DbObjectDisposer> object;
    bool erased = false;
    int readers = 0;
    bool writer = false;
};

class AcDbDatabase : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbDatabase);

    // With buildDefaultDrawing the database holds what every drawing needs (model and paper
    // space, layer "0", the standard text style, ...); without it, it is empty until a read.
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // Drawing files (DXF, ASCII, R10 and later; older versions are saved as 2000). A failed read leaves the database as it
    // was and describes the fault, with its line number, in lastDxfError().
    Acad::ErrorStatus readDxfFile(const ACHAR* fileName);
    // Writes through a temporary file that replaces the target only when all went well.
    Acad::ErrorStatus dxfOut(const ACHAR* fileName, int precision = 16, int dwgVersion = 0,
                             bool saveThumbnailImage = false);
    const ACHAR* lastDxfError() const { return m_lastError.c_str(); }
    // Reads a drawing from text in memory (for tests and tools), with the same checks.
    Acad::ErrorStatus readDxfString(const std::string& text,
                                    const std::wstring& sourceName = L"<memory>");
    // The drawing as file text.
    Acad::ErrorStatus writeDxfString(std::string& text);
    const ACHAR* filename() const { return m_fileName.c_str(); }
    // External references: after a file is read, every block that names another drawing gets
    // that drawing's model-space entities. A drawing that is missing, unreadable or that
    // refers back to one being loaded leaves its block empty and a message here.
    const std::vector<std::wstring>& xrefMessages() const { return m_xrefMessages; }
    // What the last read changed or left out without refusing the drawing (an older version
    // read and to be saved as the version this writer writes, references that name nothing),
    // one line each, for the program to show once.
    const std::vector<std::wstring>& readNotes() const { return m_readNotes; }

    // Tables.
    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table,
                                        AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table,
                                       AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getViewTable(AcDbViewTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode = AcDb::kForRead)
    {
        return getBlockTable(table, mode);
    }
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode = AcDb::kForRead)
    {
        return getLayerTable(table, mode);
    }
    Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& table,
                                     AcDb::OpenMode mode = AcDb::kForRead)
    {
        return getTextStyleTable(table, mode);
    }
    AcDbObjectId blockTableId() const { return m_blockTableId; }
    AcDbObjectId layerTableId() const { return m_layerTableId; }
    AcDbObjectId textStyleTableId() const { return m_textStyleTableId; }
    AcDbObjectId modelSpaceId() const;
    AcDbObjectId paperSpaceId() const;
    Acad::ErrorStatus getNamedObjectsDictionary(class AcDbDictionary*& dict,
                                                AcDb::OpenMode mode = AcDb::kForRead);
    // The dictionary of groups (ACAD_GROUP in the named objects), made when the drawing lacks it.
    Acad::ErrorStatus getGroupDictionary(class AcDbDictionary*& dict,
                                         AcDb::OpenMode mode = AcDb::kForRead);
    // The first object of the objects section, the dictionary every other object hangs from.
    AcDbObjectId namedObjectsDictionaryId() const { return m_rootDictionaryId; }

    // Header variables.
    Adesk::Int16 insunits() const { return m_insunits; }
    Acad::ErrorStatus setInsunits(Adesk::Int16 units);
    AcDbObjectId clayer() const;
    Acad::ErrorStatus setClayer(AcDbObjectId layerId);
    AcDbObjectId textstyle() const;
    Acad::ErrorStatus setTextstyle(AcDbObjectId styleId);
    double textsize() const { return m_textsize; }
    Acad::ErrorStatus setTextsize(double size);
    AcCmColor cecolor() const { return m_cecolor; }
    Acad::ErrorStatus setCecolor(const AcCmColor& color);
    // The current table style; null while the drawing has no table styles.
    AcDbObjectId tablestyle() const;
    bool fillmode() const { return m_fillmode; }
    Acad::ErrorStatus setFillmode(bool on);
    // The version of the file that was read ("AC1015", ...), the one written back.
    const std::string& dxfVersion() const { return m_version; }

    // Objects.
    // Adds an object outside any database; it stays open for write until closed.
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& objId, AcDbObject* obj);
    Acad::ErrorStatus addAcDbObject(AcDbObject* obj);
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& retId, bool createIfNotFound,
                                      const AcDbHandle& objHandle, Adesk::UInt32 xRefId = 0);
    // The next handle to hand out; the file's $HANDSEED.
    AcDbHandle handseed() const;
    // Copies the objects with their contents (a block reference's own data, not its block)
    // into the owner; the id mapping tells which copy belongs to which original.
    Acad::ErrorStatus deepCloneObjects(const AcDbObjectIdArray& objectIds,
                                       const AcDbObjectId& owner, AcDbIdMapping& idMap,
                                       bool deferXlation = false);
    // The objects of the objects section in file order.
    const std::vector<AcDbObjectId>& objectSectionIds() const { return m_objectIds; }
    // Number of objects (erased included).
    size_t numberOfObjects() const { return m_stubs.size(); }

    // Bookkeeping for objects and ids.
    AcDbObjectId idOfStub(AcDbStub* stub) const { return AcDbObjectId(stub); }
    AcDbObjectId lookUpHandle(Adesk::UInt64 handle) const;
    std::mutex& openMutex() const { return m_openMutex; }
    // Takes a handle out of circulation for records that are no objects of their own.
    void reserveHandle(Adesk::UInt64 handle)
    {
        if (handle >= m_nextHandle)
            m_nextHandle = handle + 1;
    }
    Adesk::UInt64 reserveNextHandle() { return m_nextHandle++; }
    // Makes a resident object of an outside one, with the given owner and (when not 0) handle.
    AcDbObjectId registerObject(AcDbObject* obj, AcDbObjectId owner, Adesk::UInt64 handle);

private:
    friend class DxfReader;
    friend class DxfWriter;
    void clearAll();
    void buildDefaults();
    Acad::ErrorStatus readDxfText(std::string_view text, const std::wstring& sourceName);
    void swapContents(AcDbDatabase& other);
    AcDbObjectId tableIdOf(AcRxClass* tableClass) const;
    AcDbObjectId findRecord(AcDbObjectId tableId, const std::wstring& name) const;
    std::wstring recordName(AcDbObjectId id) const;

    mutable std::mutex m_openMutex;
    // Before the stubs, so that it outlives the objects made in it.
    std::unique_ptr<DbObjectArena> m_arena{new DbObjectArena};
    std::deque<AcDbStub> m_stubs;
    std::unordered_map<Adesk::UInt64, AcDbStub*> m_byHandle;
    Adesk::UInt64 m_nextHandle = 1;
    Adesk::UInt64 m_nextSerial = 1;

    std::wstring m_fileName;
    std::wstring m_lastError;
    std::vector<std::wstring> m_xrefMessages;
    std::vector<std::wstring> m_readNotes;
    void loadExternalReferences();
    std::string m_version = "AC1015";

    // Tables in file order, and the ones the database reaches by kind.
    std::vector<AcDbObjectId> m_tableIds;
    AcDbObjectId m_blockTableId, m_layerTableId, m_textStyleTableId, m_linetypeTableId,
        m_viewTableId, m_viewportTableId, m_ucsTableId, m_regAppTableId, m_dimStyleTableId;
    AcDbObjectId m_rootDictionaryId;
    std::vector<AcDbObjectId> m_objectIds;

    // Header: variables the database models; every other variable is kept as read.
    struct HeaderVariable {
        std::string name;
        DxfGroupList groups;
    };
    std::vector<HeaderVariable> m_header;
    Adesk::Int16 m_insunits = 0;
    std::wstring m_clayer = L"0";
    std::wstring m_textstyleName = L"Standard";
    std::wstring m_tablestyleName = L"Standard";
    double m_textsize = 2.5;
    AcCmColor m_cecolor;
    bool m_fillmode = true;

    // Sections written back as read: classes, thumbnail and any other.
    struct RawSection {
        std::string name;
        DxfGroupList groups;
    };
    std::vector<RawSection> m_rawSections;
};

class AcDbHostApplicationServices {
public:
    virtual ~AcDbHostApplicationServices() = default;
    AcDbDatabase* workingDatabase() const { return m_working; }
    void setWorkingDatabase(AcDbDatabase* db) { m_working = db; }

private:
    AcDbDatabase* m_working = nullptr;
};

AcDbHostApplicationServices* acdbHostApplicationServices();
Acad::ErrorStatus acdbSetHostApplicationServices(AcDbHostApplicationServices* services);

// How many drawing files readDxfFile has opened in this process (the stand-in's own count, for
// tests of how often referenced drawings are read).
unsigned long PlvDrawingFilesRead();
