// Writing a drawing file: sections in the standard order, objects the database does not model
// as they were read, erased objects left out, and the next free handle in $HANDSEED.
#include "database/dbdatabase.h"
#include "database/dxf/dxffiler.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

// Turns a drawing into DXF text and saves it under a file name. The database's dxfOut() gets the
// text from writeDxfString(), which runs one DxfWriter over the database, and then puts it on disk
// through a temporary file. The writer gathers group code and value pairs in a filer, section by
// section, and render() turns them into text at the very end. Building the body can reserve new
// handles in the database, so writing a drawing may change it, and the header has to be built
// last.
void dxfWriteSubRecords(DxfOutFiler& filer, AcDbDatabase* db, DxfSubRecordList& records,
                        const AcDbHandle& owner)
{
    for (DxfSubRecord& rec : records) {
        // Handle 0 means the record has none yet. The new one is stored in the record itself, so a
        // later write uses it again. Without a database the 0 is written as it is.
        if (rec.handle == 0 && db) {
            // Hand out a handle by registering nothing: the seed moves past it.
            rec.handle = db->handseed().value();
            db->reserveHandle(rec.handle);
        }
        filer.writeUtf8(0, rec.name);
        filer.writeHandle(5, AcDbHandle(rec.handle));
        size_t i = 0;
        // Reactors come before the owner, as in the file they came from.
        if (!rec.groups.empty() && rec.groups[0].code == 102) {
            // Each pass copies one 102 block: the opening 102, its contents and the closing 102.
            // With codes 102, 330, 102, 100, 10 the first three go out here, then the owner, then
            // 100 and 10. The bounds checks end the copy if a block has no closing group.
            while (i < rec.groups.size() && rec.groups[i].code == 102) {
                filer.writeRaw(rec.groups[i]);
                ++i;
                while (i < rec.groups.size() && rec.groups[i].code != 102)
                    filer.writeRaw(rec.groups[i++]);
                if (i < rec.groups.size())
                    filer.writeRaw(rec.groups[i++]);
            }
        }
        filer.writeHandle(330, owner);
        for (; i < rec.groups.size(); ++i)
            filer.writeRaw(rec.groups[i]);
    }
}

// Serves one write. The section methods append to m_out, and what they write depends on the order
// write() calls them in. It keeps a reference to the database, which must outlive it and must be
// writable because handles are reserved on the way.
class DxfWriter {
public:
    explicit DxfWriter(AcDbDatabase& db) : m_db(db) {}
    std::string write();

private:
    void header();
    void tables();
    void blocks();
    void entitiesOf(const AcDbBlockTableRecord* btr);
    void entities();
    void objects();
    void classes();
    void rawSection(const std::string& name);
    std::string render(bool utf8) const;
    // Gives null for an id without a stub, for an object that is not loaded and for an erased one,
    // so callers have to test the result. The pointer is borrowed; the stub keeps the object.
    static AcDbObject* objectOf(const AcDbObjectId& id)
    {
        return (id.stub() && id.stub()->object && !id.stub()->erased) ? id.stub()->object.get()
                                                                      : nullptr;
    }

    AcDbDatabase& m_db;
    DxfOutFiler m_out;
    int m_codePage = 1252;
};

void DxfWriter::header()
{
    m_out.writeUtf8(0, "SECTION");
    m_out.writeUtf8(2, "HEADER");
    std::vector<std::pair<std::string, DxfGroupList>> modelled;
    auto one = [](int code, const std::string& v) { return DxfGroupList{{code, v}}; };
    modelled.emplace_back("$ACADVER", one(1, m_db.m_version));
    modelled.emplace_back("$HANDSEED", one(5, dxf::formatHandle(m_db.m_nextHandle)));
    modelled.emplace_back("$INSUNITS", one(70, dxf::formatInt(m_db.m_insunits)));
    // An empty name for the current layer falls back to layer 0, so the variable is not written
    // blank.
    modelled.emplace_back("$CLAYER", one(8, dxf::toUtf8(m_db.recordName(m_db.clayer()).empty()
                                                            ? L"0"
                                                            : m_db.recordName(m_db.clayer()))));
    modelled.emplace_back("$TEXTSTYLE", one(7, dxf::toUtf8(m_db.m_textstyleName)));
    modelled.emplace_back("$TEXTSIZE", one(40, dxf::formatDouble(m_db.m_textsize)));
    modelled.emplace_back("$FILLMODE", one(70, m_db.m_fillmode ? "1" : "0"));
    {
        // The index is capped at 256, so 257 is written as 256 and 7 stays 7. A true colour adds
        // group 420 after the index.
        DxfGroupList c{
            {62, dxf::formatInt(m_db.m_cecolor.colorIndex() > 256 ? 256
                                                                  : m_db.m_cecolor.colorIndex())}};
        if (m_db.m_cecolor.isByColor())
            c.push_back({420, dxf::formatInt(m_db.m_cecolor.rgb())});
        modelled.emplace_back("$CECOLOR", c);
    }
    // Runs parallel to modelled by index, so that a variable already written is not added again by
    // the last loop.
    std::vector<bool> written(modelled.size(), false);
    auto writeVar = [this](const std::string& name, const DxfGroupList& groups) {
        m_out.writeUtf8(9, name);
        m_out.writeRaw(groups);
    };
    // With no header read, $ACADVER goes first, followed by the code page. Index 0 relies on
    // $ACADVER being the first entry of modelled. ANSI_1252 agrees with the default of m_codePage,
    // which stays in force when there are no header variables.
    if (m_db.m_header.empty()) {
        writeVar("$ACADVER", modelled[0].second);
        written[0] = true;
        writeVar("$DWGCODEPAGE", {{3, "ANSI_1252"}});
    }
    // Variables keep the order in which they were read. Those the database models get their
    // current value, and the others are copied unchanged.
    for (const auto& var : m_db.m_header) {
        bool replaced = false;
        for (size_t k = 0; k < modelled.size(); ++k) {
            if (modelled[k].first == var.name) {
                // $CECOLOR of the file may carry more than the colour the database models.
                writeVar(var.name, modelled[k].second);
                written[k] = true;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            writeVar(var.name, var.groups);
    }
    // Modelled variables the header lacked are added at the end, in the order of modelled.
    for (size_t k = 0; k < modelled.size(); ++k)
        if (!written[k])
            writeVar(modelled[k].first, modelled[k].second);
    m_out.writeUtf8(0, "ENDSEC");
}

void DxfWriter::rawSection(const std::string& name)
{
    for (const auto& section : m_db.m_rawSections) {
        if (section.name != name)
            continue;
        m_out.writeUtf8(0, "SECTION");
        m_out.writeUtf8(2, section.name);
        m_out.writeRaw(section.groups);
        m_out.writeUtf8(0, "ENDSEC");
    }
}

// The classes section as read, with the class records that objects of the drawing need and the
// file lacks: a reader that does not know a record's class skips the record.
void DxfWriter::classes()
{
    struct Needed {
        const char* record;
        const char* cppName;
        int flags;
        bool entity;
        long long instances;
    };
    Needed needed[] = {{"ACAD_TABLE", "AcDbTable", 1025, true, 0},
                       {"TABLESTYLE", "AcDbTableStyle", 4095, false, 0}};
    // Only classes with at least one live object count as needed. The total also becomes the
    // instance count in group 91.
    for (const AcDbStub& stub : m_db.m_stubs)
        if (stub.object && !stub.erased)
            for (Needed& n : needed)
                if (std::string(stub.object->dxfRecordName()) == n.record)
                    ++n.instances;
    const DxfGroupList* read = nullptr;
    for (const auto& section : m_db.m_rawSections)
        if (section.name == "CLASSES")
            read = &section.groups;
    std::vector<const Needed*> missing;
    for (const Needed& n : needed) {
        bool present = false;
        // A class is present when a 0 CLASS group is directly followed by group 1 with the record
        // name. Testing i + 1 against the size keeps the look-ahead in range, even for an empty
        // section. With no section read the loop does not run and the class counts as absent.
        for (size_t i = 0; read && i + 1 < read->size(); ++i)
            present = present || ((*read)[i].code == 0 && (*read)[i].value == "CLASS" &&
                                  (*read)[i + 1].code == 1 && (*read)[i + 1].value == n.record);
        if (n.instances > 0 && !present)
            missing.push_back(&n);
    }
    // With nothing read and nothing to add, the section is left out altogether.
    if (!read && missing.empty())
        return;
    m_out.writeUtf8(0, "SECTION");
    m_out.writeUtf8(2, "CLASSES");
    if (read)
        m_out.writeRaw(*read);
    for (const Needed* n : missing) {
        m_out.writeUtf8(0, "CLASS");
        m_out.writeUtf8(1, n->record);
        m_out.writeUtf8(2, n->cppName);
        m_out.writeUtf8(3, "ObjectDBX Classes");
        m_out.writeInt(90, n->flags);
        // Comparing versions as text works because the names have equal length: AC1015 sorts
        // before AC1018 and so gets no instance count.
        if (m_db.m_version >= "AC1018")
            m_out.writeInt(91, n->instances);
        m_out.writeInt(280, 0);
        m_out.writeInt(281, n->entity ? 1 : 0);
    }
    m_out.writeUtf8(0, "ENDSEC");
}

void DxfWriter::tables()
{
    m_out.writeUtf8(0, "SECTION");
    m_out.writeUtf8(2, "TABLES");
    for (const AcDbObjectId& tableId : m_db.m_tableIds) {
        auto* table = AcDbSymbolTable::cast(objectOf(tableId));
        if (!table)
            continue;
        m_out.writeUtf8(0, "TABLE");
        m_out.writeUtf8(2, table->tableName());
        m_out.writeHandle(5, table->handle());
        // Group 2 is left out because the table name has just been written; a second one would
        // repeat it.
        for (const DxfGroup& g : table->fileHead())
            if (g.code != 2)
                m_out.writeRaw(g);
        m_out.writeHandle(330, AcDbHandle());
        table->dxfOutFields(m_out);
        for (const AcDbObjectId& recId : table->recordIds()) {
            AcDbObject* rec = objectOf(recId);
            if (!rec)
                continue;
            rec->dxfOut(m_out);
        }
        m_out.writeUtf8(0, "ENDTAB");
    }
    m_out.writeUtf8(0, "ENDSEC");
}

void DxfWriter::entitiesOf(const AcDbBlockTableRecord* btr)
{
    for (const AcDbObjectId& id : btr->entityIds()) {
        auto* ent = AcDbEntity::cast(objectOf(id));
        // Entities the block reports as loaded from an xref are skipped, so they are not saved as
        // part of this drawing.
        if (!ent || btr->isLoadedFromXref(id))
            continue;
        ent->dxfOut(m_out);
        ent->dxfOutSubRecords(m_out, &m_db);
    }
}

void DxfWriter::blocks()
{
    m_out.writeUtf8(0, "SECTION");
    m_out.writeUtf8(2, "BLOCKS");
    auto* table = AcDbBlockTable::cast(objectOf(m_db.m_blockTableId));
    if (table) {
        for (const AcDbObjectId& recId : table->recordIds()) {
            auto* btr = AcDbBlockTableRecord::cast(objectOf(recId));
            if (!btr)
                continue;
            // Only a missing frame handle is reserved. If the begin handle is 1F and the end
            // handle is 0, 1F is kept and one new handle is taken. Both must be set before the
            // block begin is written.
            if (btr->blockBeginHandle() == 0 || btr->blockEndHandle() == 0) {
                Adesk::UInt64 b =
                    btr->blockBeginHandle() ? btr->blockBeginHandle() : m_db.reserveNextHandle();
                Adesk::UInt64 e =
                    btr->blockEndHandle() ? btr->blockEndHandle() : m_db.reserveNextHandle();
                btr->setFrameHandles(b, e);
            }
            btr->dxfOutBlockBegin(m_out);
            // The blocks of model and paper space are written as an empty frame here, since
            // entities() writes the contents of the current two. Writing them in both places would
            // give the same handles twice.
            if (!btr->isModelSpace() && !btr->isPaperSpace())
                entitiesOf(btr);
            btr->dxfOutBlockEnd(m_out);
        }
    }
    m_out.writeUtf8(0, "ENDSEC");
}

void DxfWriter::entities()
{
    m_out.writeUtf8(0, "SECTION");
    m_out.writeUtf8(2, "ENTITIES");
    // Model space comes before paper space, and a space that cannot be resolved is passed over.
    for (AcDbObjectId spaceId : {m_db.modelSpaceId(), m_db.paperSpaceId()})
        if (auto* btr = AcDbBlockTableRecord::cast(objectOf(spaceId)))
            entitiesOf(btr);
    m_out.writeUtf8(0, "ENDSEC");
}

void DxfWriter::objects()
{
    m_out.writeUtf8(0, "SECTION");
    m_out.writeUtf8(2, "OBJECTS");
    if (m_db.m_objectIds.empty()) {
        // A drawing that never had objects still needs the root dictionary and the group one.
        const Adesk::UInt64 root = m_db.reserveNextHandle();
        const Adesk::UInt64 groups = m_db.reserveNextHandle();
        m_out.writeUtf8(0, "DICTIONARY");
        m_out.writeHandle(5, AcDbHandle(root));
        m_out.writeHandle(330, AcDbHandle());
        m_out.writeSubclass("AcDbDictionary");
        m_out.writeInt(281, 1);
        m_out.writeUtf8(3, "ACAD_GROUP");
        m_out.writeHandle(350, AcDbHandle(groups));
        m_out.writeUtf8(0, "DICTIONARY");
        m_out.writeHandle(5, AcDbHandle(groups));
        m_out.writeHandle(330, AcDbHandle(root));
        m_out.writeSubclass("AcDbDictionary");
        m_out.writeInt(281, 1);
    }
    for (const AcDbObjectId& id : m_db.m_objectIds)
        if (AcDbObject* obj = objectOf(id))
            obj->dxfOut(m_out);
    m_out.writeUtf8(0, "ENDSEC");
}

std::string DxfWriter::write()
{
    // Handles for frames and sub-records are handed out while the body is built; the header,
    // which carries the seed, is therefore put in front afterwards.
    DxfOutFiler body;
    // The sections append to m_out, so the body is built there and then swapped out. That leaves
    // m_out empty for the header, after which the body groups are appended.
    std::swap(m_out, body);
    classes();
    tables();
    blocks();
    entities();
    objects();
    for (const auto& section : m_db.m_rawSections)
        if (section.name != "CLASSES")
            rawSection(section.name);
    m_out.writeUtf8(0, "EOF");
    std::swap(m_out, body);
    // The code page must be settled before render(), which encodes with it when the text is not
    // UTF-8.
    for (const auto& var : m_db.m_header)
        if (var.name == "$DWGCODEPAGE" && !var.groups.empty() &&
            var.groups.front().value == "ANSI_1251")
            m_codePage = 1251;
    header();
    m_out.writeRaw(body.groups());
    // DXF files are UTF-8 from AC1021 on. An AC1018 drawing is therefore encoded in the code page.
    return render(m_db.m_version >= "AC1021");
}

std::string DxfWriter::render(bool utf8) const
{
    std::string text;
    // Sixteen bytes per group is only an estimate that saves reallocations; the text can grow past
    // it.
    text.reserve(m_out.groups().size() * 16);
    char codeBuf[16];
    for (const DxfGroup& g : m_out.groups()) {
        // The code is padded to three places: 0 becomes two spaces and a 0, while 1071 takes four
        // digits. The buffer has room for any int.
        std::snprintf(codeBuf, sizeof codeBuf, "%3d\n", g.code);
        text += codeBuf;
        std::string value = utf8 ? g.value : dxf::encodeCodePage(g.value, m_codePage);
        // Each value must fill exactly one line. A line break inside it would shift every later
        // code and value pair, so breaks become spaces.
        for (char& c : value)
            if (c == '\n' || c == '\r')
                c = ' ';
        text += value;
        text += '\n';
    }
    return text;
}

// Keeps exceptions derived from std::exception from reaching the caller and turns them into an
// error code and a message. The caller's text is assigned only after write() has returned. Handles
// reserved before a failure are not given back.
Acad::ErrorStatus AcDbDatabase::writeDxfString(std::string& text)
{
    try {
        DxfWriter writer(*this);
        text = writer.write();
    } catch (const std::exception& e) {
        m_lastError = dxf::toWide(e.what());
        return Acad::eFilerError;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::dxfOut(const ACHAR* fileName, int, int, bool)
{
    m_lastError.clear();
    if (!fileName || !*fileName) {
        m_lastError = L"no file name given";
        return Acad::eInvalidInput;
    }
    std::string text;
    Acad::ErrorStatus es = writeDxfString(text);
    if (es != Acad::eOk)
        return es;
    const std::string target = dxf::toUtf8(fileName);
    std::random_device rd;
    // The temporary file lies beside the target, as in plan.dxf.tmp812-4711, so the rename stays
    // in one directory. The process id and the random number make a clash between two writers
    // unlikely.
    const std::string temp =
        target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 100000);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            m_lastError = std::wstring(fileName) + L": the file cannot be created";
            return Acad::eFileAccessErr;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing before the test brings out errors that buffered output would otherwise show
        // only on closing. The enclosing block also closes the stream before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            m_lastError = std::wstring(fileName) + L": the file cannot be written (disk full?)";
            return Acad::eFileAccessErr;
        }
    }
    // The rename replaces an existing target in one step. Until it succeeds the old file is
    // untouched, and on failure only the temporary file is removed.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        m_lastError = std::wstring(fileName) + L": the file cannot be replaced";
        return Acad::eFileAccessErr;
    }
    // The drawing takes the new name only after the file is in place, so a failed save leaves the
    // old name.
    m_fileName = fileName;
    return Acad::eOk;
}
