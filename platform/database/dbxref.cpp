// Loading the drawings that external-reference blocks name into those blocks.
#include "database/dbblockref.h"
#include "database/dbdatabase.h"
#include "database/dbsymtb.h"
#include "database/dxf/dxfgroup.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The drawings being loaded on this thread, outermost first: a reference to one of them
// would load it again without end.
thread_local std::vector<fs::path> t_loading;

// The drawings read while the outermost drawing loads its references, by resolved path: a
// drawing referenced many times along a chain is read once (reading it once per reference
// doubles the work with every level of a chain whose levels reference the next twice).
struct LoadedDrawing {
    std::unique_ptr<AcDbDatabase> database;  // null when it could not be read
    std::wstring error;
};
thread_local std::map<fs::path, std::shared_ptr<LoadedDrawing>>* t_loaded = nullptr;

fs::path normalised(const fs::path& p)
{
    std::error_code ec;
    fs::path n = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : n;
}

// A relative path is taken from the referring drawing's folder; a path that does not exist
// there is tried by its file name beside the referring drawing, as the host searches.
fs::path locate(const std::wstring& refPath, const fs::path& referrer)
{
    fs::path p(refPath);
    const fs::path folder = referrer.parent_path();
    if (p.is_relative())
        p = folder / p;
    std::error_code ec;
    if (!fs::exists(p, ec) && !fs::path(refPath).filename().empty()) {
        fs::path beside = folder / fs::path(refPath).filename();
        if (fs::exists(beside, ec))
            return beside;
    }
    return p;
}

struct LoadingScope {
    explicit LoadingScope(const fs::path& p) { t_loading.push_back(p); }
    ~LoadingScope() { t_loading.pop_back(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

// The blocks that the referenced drawing's entities refer to, copied into the referring
// drawing outside its block table: the loaded references point at these copies, which live as
// long as the referring drawing, are read like any block and are never written.
class DependentBlocks {
public:
    explicit DependentBlocks(AcDbDatabase& host) : m_host(host) {}

    // Appends copies of the block's entities to the record (open for write), their block
    // references pointed at the copies of their blocks; with markLoaded they are marked as
    // brought in by the external reference.
    void copyEntities(AcDbObjectId sourceBlock, AcDbBlockTableRecord* record, bool markLoaded)
    {
        AcDbBlockTableRecord* source = nullptr;
        if (acdbOpenObject(source, sourceBlock, AcDb::kForRead) != Acad::eOk)
            return;
        const std::vector<AcDbObjectId> ids = source->entityIds();
        source->close();
        for (const AcDbObjectId& id : ids) {
            AcDbEntity* entity = nullptr;
            if (id.isErased() || acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
                continue;
            AcDbEntity* copy = copyEntity(*entity);
            entity->close();
            AcDbObjectId copyId;
            if (copy && record->appendAcDbEntity(copyId, copy) == Acad::eOk) {
                if (markLoaded)
                    record->markLoadedFromXref(copyId);
                copy->close();
            } else {
                delete copy;
            }
        }
    }

private:
    AcDbEntity* copyEntity(const AcDbEntity& entity)
    {
        auto* copy = static_cast<AcDbEntity*>(entity.clone());
        auto* reference = AcDbBlockReference::cast(copy);
        if (reference) {
            const AcDbObjectId block = copyOf(reference->blockTableRecord());
            if (block.isNull() || reference->setBlockTableRecord(block) != Acad::eOk) {
                delete copy;
                return nullptr;
            }
        }
        return copy;
    }

    AcDbObjectId copyOf(AcDbObjectId referencedBlock)
    {
        if (referencedBlock.isNull())
            return AcDbObjectId();
        auto known = m_copies.find(referencedBlock);
        if (known != m_copies.end())
            return known->second;
        AcDbBlockTableRecord* source = nullptr;
        if (acdbOpenObject(source, referencedBlock, AcDb::kForRead) != Acad::eOk)
            return AcDbObjectId();
        auto* record = new AcDbBlockTableRecord;
        record->setName(source->name().c_str());
        record->setOrigin(source->origin());
        record->setBlockFlags(static_cast<Adesk::Int16>(source->blockFlags() & (1 | 4 | 8)));
        if (!source->xrefPath().empty())
            record->setPathName(source->xrefPath().c_str());
        source->close();
        AcDbObjectId copyId;
        if (m_host.addAcDbObject(copyId, record) != Acad::eOk) {
            delete record;
            return AcDbObjectId();
        }
        // Known before its entities are copied, so that a block that holds itself ends here.
        m_copies[referencedBlock] = copyId;
        copyEntities(referencedBlock, record, false);
        record->close();
        return copyId;
    }

    AcDbDatabase& m_host;
    std::map<AcDbObjectId, AcDbObjectId> m_copies;
};

}  // namespace

void AcDbDatabase::loadExternalReferences()
{
    m_xrefMessages.clear();
    AcDbBlockTable* table = nullptr;
    if (getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return;
    std::vector<AcDbObjectId> xrefs;
    for (const AcDbObjectId& id : table->recordIds()) {
        AcDbBlockTableRecord* rec = nullptr;
        if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk)
            continue;
        if (rec->isFromExternalReference())
            xrefs.push_back(id);
        rec->close();
    }
    table->close();
    if (xrefs.empty())
        return;

    const fs::path self = normalised(fs::path(m_fileName));
    LoadingScope scope(self);
    // The outermost load owns the drawings read for the whole chain.
    std::map<fs::path, std::shared_ptr<LoadedDrawing>> loaded;
    const bool outermost = t_loaded == nullptr;
    if (outermost)
        t_loaded = &loaded;
    struct ClearLoaded {
        bool outermost;
        ~ClearLoaded()
        {
            if (outermost)
                t_loaded = nullptr;
        }
    } clearLoaded{outermost};
    // One set of copies for every reference of this drawing: a block that the referenced
    // drawings share is copied once.
    DependentBlocks dependents(*this);
    for (const AcDbObjectId& id : xrefs) {
        AcDbBlockTableRecord* rec = nullptr;
        if (acdbOpenObject(rec, id, AcDb::kForWrite) != Acad::eOk)
            continue;
        const std::wstring name = rec->name();
        const std::wstring refPath = rec->xrefPath();
        auto say = [&](const std::wstring& why) {
            m_xrefMessages.push_back(L"External reference \"" + name + L"\" (" + refPath + L"): " +
                                     why + L"; its block stays empty.");
        };
        if (refPath.empty()) {
            say(L"no drawing is named");
            rec->close();
            continue;
        }
        const fs::path target = normalised(locate(refPath, self));
        bool cycle = false;
        for (const fs::path& p : t_loading)
            cycle = cycle || p == target;
        if (cycle) {
            say(L"it refers back to a drawing that is being loaded");
            rec->close();
            continue;
        }
        std::shared_ptr<LoadedDrawing>& drawing = (*t_loaded)[target];
        const bool firstRead = !drawing;
        if (firstRead) {
            drawing = std::make_shared<LoadedDrawing>();
            drawing->database = std::make_unique<AcDbDatabase>(false);
            if (drawing->database->readDxfFile(target.wstring().c_str()) != Acad::eOk) {
                drawing->error = drawing->database->lastDxfError();
                drawing->database.reset();
            }
        }
        if (!drawing->database) {
            say(drawing->error);
            rec->close();
            continue;
        }
        // A drawing read before has told its own messages already.
        if (firstRead)
            for (const std::wstring& nested : drawing->database->xrefMessages())
                m_xrefMessages.push_back(nested);
        dependents.copyEntities(drawing->database->modelSpaceId(), rec, true);
        rec->close();
    }
}
