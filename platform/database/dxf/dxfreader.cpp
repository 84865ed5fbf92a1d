// Reading a drawing file: the text is split into groups and checked first, so that every
// fault is reported with its line before anything is built; then the sections are read into
// a fresh database that replaces the old contents only when all of it was read.
#include "database/dbdatabase.h"
#include "database/dbdict.h"
#include "database/dbunknown.h"
#include "database/dxf/dxffactory.h"
#include "database/dxf/dxffiler.h"
#include "database/dxf/dxfmarkers.h"
#include "runtime/largepages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

// Far more than any drawing's value needs (names are at most a few hundred characters, texts
// are split into groups of 250); a longer value only makes every copy of it costly.
const size_t kMaxValueBytes = 1 << 20;
// The largest drawing file read: its groups take several times its size in memory.
const std::uintmax_t kMaxDrawingBytes = std::uintmax_t(512) << 20;

// A group of the file as the reader scans it: its value lies in the file's text, or for a value
// that had to be decoded, in the decoded values of the file.
// Held in 16 bytes, as there is one for every group of the file: no value is longer than
// kMaxValueBytes.
struct DxfToken {
    const char* text;
    std::uint32_t size;
    int code;

    std::string_view value() const { return std::string_view(text, size); }
    void setValue(std::string_view v)
    {
        text = v.data();
        size = static_cast<std::uint32_t>(v.size());
    }
};

typedef std::vector<DxfToken, LargeBlockAllocator<DxfToken>> TokenList;

// Every group takes two lines, so a group's place in the list gives its line.
struct Tokenized {
    TokenList groups;
    std::deque<std::string> decoded;  // never moves a value, so the tokens may point into it
    std::vector<std::string> notes;
};

// Drawings of R10 to R14 are read; the writer writes version 2000.
const char* const kOldestVersion = "AC1006";
const char* const kWrittenVersion = "AC1015";

std::string versionName(const std::string& code)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"AC1006", "R10"}, {"AC1009", "R11/R12"}, {"AC1012", "R13"}, {"AC1014", "R14"}};
    for (const auto& entry : kNames)
        if (code == entry.first)
            return std::string(entry.second) + " (" + code + ")";
    return code;
}

// The groups of one entity record as the objects read them: the file's own, or for a record of
// an older version a copy with the subclass markers that version leaves out.
class EntityGroups {
public:
    EntityGroups(const std::string& name, const DxfGroupList& file, size_t begin, size_t end)
        : m_file(file), m_markerless(dxfLacksSubclassMarkers(file, begin, end)),
          m_first(m_markerless ? 0 : begin), m_last(end)
    {
        if (m_markerless) {
            m_marked = dxfEntityWithMarkers(name, file, begin, end);
            m_last = m_marked.size();
        }
    }
    EntityGroups(const EntityGroups&) = delete;
    EntityGroups& operator=(const EntityGroups&) = delete;

    const DxfGroupList& groups() const { return m_markerless ? m_marked : m_file; }
    size_t first() const { return m_first; }
    size_t last() const { return m_last; }

private:
    const DxfGroupList& m_file;
    const bool m_markerless;
    DxfGroupList m_marked;
    size_t m_first;
    size_t m_last;
};

// Where each section of the file lies: its name, its first group after the name and its 0 ENDSEC.
struct SectionSpan {
    std::string name;
    size_t body;
    size_t end;
};

// Sections are read in this order whatever their order in the file, so that the entities always
// find the tables and blocks they refer to.
int sectionRank(const std::string& name)
{
    static const char* const kOrder[] = {"HEADER", "CLASSES",  "TABLES",
                                         "BLOCKS", "ENTITIES", "OBJECTS"};
    for (int k = 0; k < 6; ++k)
        if (name == kOrder[k])
            return k;
    return 6;
}

class ReadError {
public:
    ReadError(int line, std::string message) : line(line), message(std::move(message)) {}
    int line;
    std::string message;
};

}  // namespace

class DxfReader {
public:
    DxfReader(AcDbDatabase& db, Tokenized& tokens) : m_db(db), m_t(tokens), m_g(tokens.groups) {}

    void read();

private:
    const DxfToken& at(size_t i) const { return m_g[i]; }
    DxfGroup group(size_t i) const { return {m_g[i].code, std::string(m_g[i].value())}; }
    // The groups [begin, end) as the objects read them. The list is reused for the next record,
    // so that its values keep their storage from one record to the next.
    const DxfGroupList& record(size_t begin, size_t end);
    int intOf(size_t i) const
    {
        long long v = 0;
        dxf::parseInt(m_g[i].value(), v);
        return static_cast<int>(v);
    }
    // The line of group i's code; past the last group, the line after the file's end.
    int lineOf(size_t i) const { return static_cast<int>(2 * std::min(i, m_g.size()) + 1); }
    bool isZero(size_t i, const char* value) const
    {
        return i < m_g.size() && m_g[i].code == 0 && m_g[i].value() == value;
    }
    // The end of the record that starts at i: the next group with code 0.
    size_t recordEnd(size_t i) const
    {
        size_t j = i + 1;
        while (j < m_g.size() && m_g[j].code != 0)
            ++j;
        return j;
    }
    [[noreturn]] void fail(size_t i, const std::string& message) const
    {
        throw ReadError(lineOf(i), message);
    }
    void expectMore(size_t i, const char* what) const
    {
        if (i >= m_g.size())
            fail(i, std::string("the file ends inside ") + what + " (the file is truncated)");
    }

    std::vector<SectionSpan> scanSections() const;
    size_t readHeader(size_t i);
    size_t readRawSection(size_t i, const std::string& name);
    size_t readTables(size_t i);
    size_t readBlocks(size_t i);
    size_t readEntities(size_t i, AcDbObjectId owner, const char* endMarker);
    size_t readEntity(size_t i, AcDbObjectId owner);
    size_t readObjects(size_t i);
    void finish();
    AcDbObjectId recordForBlock(const std::wstring& name);
    void noteHandle(Adesk::UInt64 h)
    {
        if (h >= m_maxHandle)
            m_maxHandle = h;
    }
    Adesk::UInt64 handleOf(size_t begin, size_t end) const;
    void closeObject(AcDbObjectId id)
    {
        AcDbStub* s = id.stub();
        s->writer = false;
        s->readers = 0;
        s->object->setOpenMode(AcDb::kNotOpen);
    }

    AcDbDatabase& m_db;
    Tokenized& m_t;
    const TokenList& m_g;
    DxfGroupList m_record;
    std::string m_oldVersion;  // the version of a file older than the one written, else empty
    Adesk::UInt64 m_maxHandle = 0;
    Adesk::UInt64 m_handseed = 0;
    std::vector<AcDbObjectId> m_entities;
};

const DxfGroupList& DxfReader::record(size_t begin, size_t end)
{
    m_record.resize(end - begin);
    for (size_t k = begin; k < end; ++k) {
        DxfGroup& g = m_record[k - begin];
        g.code = m_g[k].code;
        g.value.assign(m_g[k].value().data(), m_g[k].value().size());
    }
    return m_record;
}

Adesk::UInt64 DxfReader::handleOf(size_t begin, size_t end) const
{
    for (size_t i = begin; i < end; ++i) {
        if (m_g[i].code == 5 || m_g[i].code == 105) {
            Adesk::UInt64 h = 0;
            dxf::parseHandle(m_g[i].value(), h);
            return h;
        }
        if (m_g[i].code == 100)
            break;
    }
    return 0;
}

std::vector<SectionSpan> DxfReader::scanSections() const
{
    std::vector<SectionSpan> sections;
    size_t i = 0;
    while (true) {
        while (i < m_g.size() && at(i).code == 999)
            ++i;
        if (i >= m_g.size())
            fail(m_g.size(),
                 "the file ends without the end-of-file marker 0 EOF (the file is truncated)");
        if (isZero(i, "EOF"))
            return sections;
        if (!isZero(i, "SECTION"))
            fail(i, "expected the start of a section (0 SECTION), found group " +
                        std::to_string(at(i).code) + " " + dxf::quoteForMessage(at(i).value()));
        expectMore(i + 1, "a section header");
        if (at(i + 1).code != 2)
            fail(i + 1, "a section must be named by group 2");
        SectionSpan span{std::string(at(i + 1).value()), i + 2, i + 2};
        const std::string shown = dxf::quoteForMessage(span.name);
        while (true) {
            if (span.end >= m_g.size())
                fail(span.end, "the file ends inside section " + shown +
                                   ", which is not closed by 0 ENDSEC (the file is truncated)");
            const DxfToken& g = at(span.end);
            if (g.code == 0 && g.value() == "ENDSEC")
                break;
            // A section that runs into the next one was cut short: reading on would take the
            // next section's records for its own.
            if (g.code == 0 && (g.value() == "SECTION" || g.value() == "EOF"))
                fail(span.end, "section " + shown + " (line " + std::to_string(lineOf(i)) +
                                   ") is not closed by 0 ENDSEC before this " +
                                   std::string(g.value()));
            ++span.end;
        }
        i = span.end + 1;
        sections.push_back(std::move(span));
    }
}

void DxfReader::read()
{
    std::vector<SectionSpan> sections = scanSections();
    // Objects the file gives no handle (the block records of R12, the records this reader adds)
    // take handles above every handle of the file, so that no object of the file loses its own.
    size_t handles = 0, records = 0;
    for (const DxfToken& g : m_g) {
        Adesk::UInt64 h = 0;
        if ((g.code == 5 || g.code == 105) && dxf::parseHandle(g.value(), h)) {
            ++handles;
            if (h >= m_db.m_nextHandle)
                m_db.m_nextHandle = h + 1;
        }
        records += g.code == 0;
    }
    // Sized once for all the objects of the file instead of regrown along the way.
    m_db.m_byHandle.reserve(handles + 16);
    m_entities.reserve(records);
    std::stable_sort(sections.begin(), sections.end(),
                     [](const SectionSpan& a, const SectionSpan& b) {
                         return sectionRank(a.name) < sectionRank(b.name);
                     });
    for (const SectionSpan& span : sections) {
        const std::string& name = span.name;
        size_t i = span.body;
        if (name == "HEADER")
            i = readHeader(i);
        else if (name == "TABLES")
            i = readTables(i);
        else if (name == "BLOCKS")
            i = readBlocks(i);
        else if (name == "ENTITIES")
            i = readEntities(i, m_db.modelSpaceId(), "ENDSEC");
        else if (name == "OBJECTS")
            i = readObjects(i);
        else
            i = readRawSection(i, name);
        if (i != span.end)
            fail(i, "section " + name + " is not closed by 0 ENDSEC");
    }
    finish();
}

size_t DxfReader::readHeader(size_t i)
{
    m_db.m_header.clear();
    while (true) {
        expectMore(i, "the HEADER section");
        if (at(i).code == 0)
            return i;
        if (at(i).code != 9)
            fail(i,
                 "expected a header variable (group 9), found group " + std::to_string(at(i).code));
        AcDbDatabase::HeaderVariable var;
        var.name = std::string(at(i).value());
        ++i;
        while (i < m_g.size() && at(i).code != 9 && at(i).code != 0)
            var.groups.push_back(group(i++));
        const DxfGroup* first = var.groups.empty() ? nullptr : &var.groups.front();
        if (first) {
            if (var.name == "$ACADVER") {
                m_db.m_version = first->value;
                if (first->value < kOldestVersion)
                    fail(i - var.groups.size(),
                         "drawing version " + dxf::quoteForMessage(first->value) +
                             " is older than R10 (AC1006); save the drawing as DXF of version "
                             "R12 or later");
                // Older versions are read by their own conventions and written as the version
                // this writer knows.
                if (first->value < kWrittenVersion) {
                    m_oldVersion = first->value;
                    m_db.m_version = kWrittenVersion;
                }
            } else if (var.name == "$HANDSEED")
                dxf::parseHandle(first->value, m_handseed);
            else if (var.name == "$INSUNITS")
                m_db.m_insunits = static_cast<Adesk::Int16>(DxfInFiler::asInt(*first));
            else if (var.name == "$CLAYER")
                m_db.m_clayer = DxfInFiler::asString(*first);
            else if (var.name == "$TEXTSTYLE")
                m_db.m_textstyleName = DxfInFiler::asString(*first);
            else if (var.name == "$CTABLESTYLE")
                m_db.m_tablestyleName = DxfInFiler::asString(*first);
            else if (var.name == "$TEXTSIZE")
                m_db.m_textsize = DxfInFiler::asDouble(*first);
            else if (var.name == "$FILLMODE")
                m_db.m_fillmode = DxfInFiler::asInt(*first) != 0;
            else if (var.name == "$CECOLOR") {
                for (const DxfGroup& g : var.groups) {
                    if (g.code == 62)
                        m_db.m_cecolor.setColorIndex(
                            static_cast<Adesk::UInt16>(DxfInFiler::asInt(g)));
                    else if (g.code == 420) {
                        Adesk::UInt32 v = static_cast<Adesk::UInt32>(DxfInFiler::asInt(g));
                        m_db.m_cecolor.setRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                    }
                }
            }
        }
        m_db.m_header.push_back(std::move(var));
    }
}

size_t DxfReader::readRawSection(size_t i, const std::string& name)
{
    AcDbDatabase::RawSection section;
    section.name = name;
    while (true) {
        expectMore(i, ("section " + name).c_str());
        if (isZero(i, "ENDSEC"))
            break;
        if (isZero(i, "EOF"))
            fail(i, "section " + name + " is not closed by 0 ENDSEC");
        section.groups.push_back(group(i++));
    }
    m_db.m_rawSections.push_back(std::move(section));
    return i;
}

namespace {

AcDbSymbolTable* makeTable(const std::string& name)
{
    if (name == "BLOCK_RECORD")
        return new AcDbBlockTable;
    if (name == "LAYER")
        return new AcDbLayerTable;
    if (name == "STYLE")
        return new AcDbTextStyleTable;
    if (name == "LTYPE")
        return new AcDbLinetypeTable;
    if (name == "VIEW")
        return new AcDbViewTable;
    if (name == "VPORT")
        return new AcDbViewportTable;
    if (name == "UCS")
        return new AcDbUCSTable;
    if (name == "APPID")
        return new AcDbRegAppTable;
    if (name == "DIMSTYLE")
        return new AcDbDimStyleTable;
    return nullptr;
}

}  // namespace

size_t DxfReader::readTables(size_t i)
{
    while (true) {
        expectMore(i, "the TABLES section");
        if (isZero(i, "ENDSEC"))
            return i;
        if (!isZero(i, "TABLE"))
            fail(i, "expected 0 TABLE in the TABLES section, found " +
                        dxf::quoteForMessage(at(i).value()));
        size_t end = recordEnd(i);
        std::string tableName;
        for (size_t k = i + 1; k < end; ++k)
            if (at(k).code == 2) {
                tableName = std::string(at(k).value());
                break;
            }
        AcDbSymbolTable* table = makeTable(tableName);
        if (!table)
            fail(i, "unknown table " + dxf::quoteForMessage(tableName));
        Adesk::UInt64 h = handleOf(i + 1, end);
        noteHandle(h);
        AcDbObjectId tableId = m_db.registerObject(table, AcDbObjectId(), h);
        const DxfGroupList& tableGroups = record(i + 1, end);
        if (dxfLacksSubclassMarkers(tableGroups, 0, tableGroups.size())) {
            // The table's own fields follow its marker, after its name and handle.
            DxfGroupList head;
            for (const DxfGroup& g : tableGroups)
                if (g.code == 2 || g.code == 5)
                    head.push_back(g);
            head.push_back({100, "AcDbSymbolTable"});
            for (const DxfGroup& g : tableGroups)
                if (g.code != 2 && g.code != 5)
                    head.push_back(g);
            table->dxfIn(head, 0, head.size());
        } else {
            table->dxfIn(tableGroups, 0, tableGroups.size());
        }
        table->setTableName(tableName);
        closeObject(tableId);
        m_db.m_tableIds.push_back(tableId);
        AcDbObjectId* slot = nullptr;
        if (tableName == "BLOCK_RECORD")
            slot = &m_db.m_blockTableId;
        else if (tableName == "LAYER")
            slot = &m_db.m_layerTableId;
        else if (tableName == "STYLE")
            slot = &m_db.m_textStyleTableId;
        else if (tableName == "LTYPE")
            slot = &m_db.m_linetypeTableId;
        else if (tableName == "VIEW")
            slot = &m_db.m_viewTableId;
        else if (tableName == "VPORT")
            slot = &m_db.m_viewportTableId;
        else if (tableName == "UCS")
            slot = &m_db.m_ucsTableId;
        else if (tableName == "APPID")
            slot = &m_db.m_regAppTableId;
        else if (tableName == "DIMSTYLE")
            slot = &m_db.m_dimStyleTableId;
        if (slot)
            *slot = tableId;
        i = end;
        while (true) {
            expectMore(i, ("table " + tableName).c_str());
            if (isZero(i, "ENDTAB"))
                break;
            if (at(i).code != 0)
                fail(i, "expected a record of table " + tableName);
            if (at(i).value() == "ENDSEC" || at(i).value() == "EOF" || at(i).value() == "TABLE")
                fail(i, "table " + tableName + " is not closed by 0 ENDTAB");
            size_t recEnd = recordEnd(i);
            // A record of another kind, or one without a name, cannot be written back as a
            // record of this table.
            if (at(i).value() != tableName)
                fail(i, "table " + tableName + " holds a record of another kind, " +
                            dxf::quoteForMessage(at(i).value()));
            bool named = false;
            for (size_t k = i + 1; k < recEnd && !named; ++k)
                named = at(k).code == 2 && !at(k).value().empty();
            if (!named)
                fail(i, "a record of table " + tableName + " has no name (group 2)");
            auto* rec = static_cast<AcDbSymbolTableRecord*>(table->recordClass()->create());
            if (!rec)
                rec = new AcDbLinetypeTableRecord;
            rec->setDxfRecordName(std::string(at(i).value()));
            Adesk::UInt64 rh = handleOf(i + 1, recEnd);
            noteHandle(rh);
            AcDbObjectId recId = m_db.registerObject(rec, tableId, rh);
            const DxfGroupList& recGroups = record(i + 1, recEnd);
            if (dxfLacksSubclassMarkers(recGroups, 0, recGroups.size())) {
                const DxfGroupList marked =
                    dxfTableRecordWithMarkers(tableName, recGroups, 0, recGroups.size());
                rec->dxfIn(marked, 0, marked.size());
            } else {
                rec->dxfIn(recGroups, 0, recGroups.size());
            }
            closeObject(recId);
            table->appendRecordId(recId);
            i = recEnd;
        }
        i = recordEnd(i);  // past ENDTAB and its groups
    }
}

AcDbObjectId DxfReader::recordForBlock(const std::wstring& name)
{
    AcDbObjectId id;
    auto* table = AcDbBlockTable::cast(
        m_db.m_blockTableId.stub() ? m_db.m_blockTableId.stub()->object.get() : nullptr);
    if (!table) {
        table = new AcDbBlockTable;
        m_db.m_blockTableId = m_db.registerObject(table, AcDbObjectId(), 0);
        closeObject(m_db.m_blockTableId);
        m_db.m_tableIds.push_back(m_db.m_blockTableId);
    }
    if (table->getAt(name.c_str(), id) == Acad::eOk)
        return id;
    // Named as a record read from the file is, so that a name this program would not give a
    // new block (other programs write such names) is kept as it was read.
    auto* rec = new AcDbBlockTableRecord;
    const DxfGroupList named{
        {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"}, {2, dxf::toUtf8(name)}};
    rec->dxfIn(named, 0, named.size());
    rec->setDxfRecordName("BLOCK_RECORD");
    id = m_db.registerObject(rec, m_db.m_blockTableId, 0);
    // Written from its fields, as a record made here.
    rec->markModified();
    closeObject(id);
    table->appendRecordId(id);
    return id;
}

size_t DxfReader::readBlocks(size_t i)
{
    while (true) {
        expectMore(i, "the BLOCKS section");
        if (isZero(i, "ENDSEC"))
            return i;
        if (!isZero(i, "BLOCK"))
            fail(i, "expected 0 BLOCK in the BLOCKS section, found " +
                        dxf::quoteForMessage(at(i).value()));
        size_t end = recordEnd(i);
        DxfGroupList begin = record(i + 1, end);
        if (dxfLacksSubclassMarkers(begin, 0, begin.size()))
            begin = dxfBlockFrameWithMarkers(true, begin, 0, begin.size());
        std::wstring name;
        for (DxfGroup& g : begin) {
            // Files of R12 name the two spaces $MODEL_SPACE and $PAPER_SPACE.
            if ((g.code == 2 || g.code == 3) && m_oldVersion.size()) {
                if (g.value == "$MODEL_SPACE" || g.value == "$Model_Space")
                    g.value = "*Model_Space";
                else if (g.value == "$PAPER_SPACE" || g.value == "$Paper_Space")
                    g.value = "*Paper_Space";
            }
            if (g.code == 2 && name.empty())
                name = DxfInFiler::asString(g);
        }
        if (name.empty())
            fail(i, "a block has no name (group 2)");
        AcDbObjectId recId = recordForBlock(name);
        auto* rec = static_cast<AcDbBlockTableRecord*>(recId.stub()->object.get());
        rec->dxfInBlockBegin(begin, 0, begin.size());
        noteHandle(rec->blockBeginHandle());
        i = readEntities(end, recId, "ENDBLK");
        size_t endEnd = recordEnd(i);
        const DxfGroupList& endGroups = record(i + 1, endEnd);
        if (dxfLacksSubclassMarkers(endGroups, 0, endGroups.size())) {
            const DxfGroupList frame =
                dxfBlockFrameWithMarkers(false, endGroups, 0, endGroups.size());
            rec->dxfInBlockEnd(frame, 0, frame.size());
        } else {
            rec->dxfInBlockEnd(endGroups, 0, endGroups.size());
        }
        noteHandle(rec->blockEndHandle());
        i = endEnd;
    }
}

size_t DxfReader::readEntities(size_t i, AcDbObjectId owner, const char* endMarker)
{
    const bool inEntitiesSection = std::string(endMarker) == "ENDSEC";
    while (true) {
        expectMore(i, inEntitiesSection ? "the ENTITIES section" : "a block");
        if (isZero(i, endMarker))
            return i;
        if (at(i).code != 0)
            fail(i, "expected an entity (group 0)");
        if (isZero(i, "ENDSEC") || isZero(i, "EOF") || isZero(i, "BLOCK") || isZero(i, "SECTION"))
            fail(i, inEntitiesSection ? "section ENTITIES is not closed by 0 ENDSEC"
                                      : "a block is not closed by 0 ENDBLK");
        AcDbObjectId target = owner;
        if (inEntitiesSection) {
            bool paper = false;
            size_t end = recordEnd(i);
            for (size_t k = i + 1; k < end; ++k)
                if (at(k).code == 67 && intOf(k) == 1)
                    paper = true;
            if (paper)
                target = recordForBlock(L"*Paper_Space");
            else if (target.isNull())
                target = recordForBlock(L"*Model_Space");
        }
        i = readEntity(i, target);
    }
}

size_t DxfReader::readEntity(size_t i, AcDbObjectId owner)
{
    const std::string name(at(i).value());
    const size_t end = recordEnd(i);
    const DxfGroupList& fileGroups = record(i + 1, end);
    const EntityGroups entityGroups(name, fileGroups, 0, fileGroups.size());
    const DxfGroupList& groups = entityGroups.groups();
    const size_t first = entityGroups.first(), last = entityGroups.last();
    // Made in the database's arena: the entity joins the database at once and lives with it.
    AcDbEntity* ent = dxfCreateEntity(name, groups, first, last, m_db.m_arena.get());
    Adesk::UInt64 h = handleOf(i + 1, end);
    noteHandle(h);
    AcDbObjectId id = m_db.registerObject(ent, owner, h);
    ent->dxfIn(groups, first, last, m_db.m_arena.get());
    if (owner.isNull())
        owner = m_db.modelSpaceId();
    ent->setOwnerIdDirect(owner);
    if (auto* btr = AcDbBlockTableRecord::cast(owner.stub() ? owner.stub()->object.get() : nullptr))
        btr->appendEntityIdDirect(id);
    closeObject(id);
    m_entities.push_back(id);
    size_t next = end;
    if (ent->dxfHasSubRecords()) {
        while (true) {
            expectMore(next, ("the records that follow a " + name).c_str());
            if (at(next).code != 0)
                fail(next, "expected a record (group 0)");
            const std::string sub(at(next).value());
            if (sub != "VERTEX" && sub != "ATTRIB" && sub != "SEQEND")
                fail(next, "the " + name + " that starts at line " + std::to_string(lineOf(i)) +
                               " is not closed by 0 SEQEND");
            size_t subEnd = recordEnd(next);
            const DxfGroupList& subGroups = record(next + 1, subEnd);
            const EntityGroups subRecord(sub, subGroups, 0, subGroups.size());
            DxfSubRecord rec;
            rec.name = sub;
            bool inBrace = false;
            for (size_t k = subRecord.first(); k < subRecord.last(); ++k) {
                const DxfGroup& g = subRecord.groups()[k];
                if (g.code == 102)
                    inBrace = !g.value.empty() && g.value[0] == '{';
                if (!inBrace && g.code == 5) {
                    dxf::parseHandle(g.value, rec.handle);
                    continue;
                }
                if (!inBrace && g.code == 330)
                    continue;
                rec.groups.push_back(g);
            }
            noteHandle(rec.handle);
            ent->dxfInSubRecord(rec);
            next = subEnd;
            if (sub == "SEQEND")
                break;
        }
    }
    return next;
}

size_t DxfReader::readObjects(size_t i)
{
    bool first = true;
    while (true) {
        expectMore(i, "the OBJECTS section");
        if (isZero(i, "ENDSEC"))
            return i;
        if (at(i).code != 0)
            fail(i, "expected an object (group 0)");
        if (isZero(i, "EOF") || isZero(i, "SECTION"))
            fail(i, "section OBJECTS is not closed by 0 ENDSEC");
        size_t end = recordEnd(i);
        AcDbObject* obj = dxfCreateObject(std::string(at(i).value()));
        Adesk::UInt64 h = handleOf(i + 1, end);
        noteHandle(h);
        AcDbObjectId id = m_db.registerObject(obj, AcDbObjectId(), h);
        const DxfGroupList& groups = record(i + 1, end);
        obj->dxfIn(groups, 0, groups.size());
        closeObject(id);
        m_db.m_objectIds.push_back(id);
        if (first)
            m_db.m_rootDictionaryId = id;
        first = false;
        i = end;
    }
}

void DxfReader::finish()
{
    // Every drawing needs model and paper space, layer 0 and a standard text style.
    recordForBlock(L"*Model_Space");
    recordForBlock(L"*Paper_Space");
    auto ensureTable = [this](AcDbObjectId& slot, AcDbSymbolTable* fresh) {
        if (!slot.isNull()) {
            delete fresh;
            return;
        }
        slot = m_db.registerObject(fresh, AcDbObjectId(), 0);
        closeObject(slot);
        m_db.m_tableIds.push_back(slot);
    };
    ensureTable(m_db.m_layerTableId, new AcDbLayerTable);
    ensureTable(m_db.m_textStyleTableId, new AcDbTextStyleTable);
    auto ensureRecord = [this](AcDbObjectId tableId, AcDbSymbolTableRecord* rec,
                               const wchar_t* name) {
        auto* table = static_cast<AcDbSymbolTable*>(tableId.stub()->object.get());
        AcDbObjectId existing;
        if (table->getAt(name, existing) == Acad::eOk) {
            delete rec;
            return;
        }
        rec->setName(name);
        rec->setDxfRecordName(table->tableName());
        AcDbObjectId id = m_db.registerObject(rec, tableId, 0);
        closeObject(id);
        table->appendRecordId(id);
    };
    ensureRecord(m_db.m_layerTableId, new AcDbLayerTableRecord, L"0");
    ensureRecord(m_db.m_textStyleTableId, new AcDbTextStyleTableRecord, L"Standard");

    // Owners named by handle: table records and entities know theirs already.
    for (AcDbStub& stub : m_db.m_stubs) {
        AcDbObject* obj = stub.object.get();
        if (!obj || !obj->ownerId().isNull() || obj->fileOwnerHandle() == 0)
            continue;
        AcDbObjectId owner = m_db.lookUpHandle(obj->fileOwnerHandle());
        if (!owner.isNull() && owner != AcDbObjectId(&stub))
            obj->setOwnerIdDirect(owner);
    }
    for (const AcDbObjectId& id : m_entities)
        static_cast<AcDbEntity*>(id.stub()->object.get())->bindLayer(&m_db);
    for (const AcDbObjectId& id : m_db.m_objectIds) {
        if (auto* dict = AcDbDictionary::cast(id.stub()->object.get()))
            dict->bindEntries(&m_db);
        else if (auto* group = AcDbGroup::cast(id.stub()->object.get()))
            group->bindEntries(&m_db);
    }

    if (!m_oldVersion.empty())
        m_t.notes.push_back("the drawing is DXF of version " + versionName(m_oldVersion) +
                            "; it is saved as DXF of version 2000 (" + kWrittenVersion + ")");

    Adesk::UInt64 next = std::max(m_handseed, m_maxHandle + 1);
    if (next > m_db.m_nextHandle)
        m_db.m_nextHandle = next;
}

namespace {

// The lines of the file's text one after another: a line ends at \n, \r\n or a lone \r.
class LineCursor {
public:
    LineCursor(std::string_view text, size_t pos) : m_text(text), m_pos(pos) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next line without its end; only when not at the end.
    std::string_view next()
    {
        const char* const begin = m_text.data() + m_pos;
        const char* const end = m_text.data() + m_text.size();
        const char* p = begin;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        m_pos = static_cast<size_t>(p - m_text.data());
        if (p < end) {
            ++m_pos;
            if (*p == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n')
                ++m_pos;
        }
        return std::string_view(begin, static_cast<size_t>(p - begin));
    }

private:
    std::string_view m_text;
    size_t m_pos;
};

std::string_view trimBlanks(std::string_view s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return std::string_view();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool isAscii(std::string_view s)
{
    unsigned char any = 0;
    for (char c : s)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

Tokenized tokenize(std::string_view bytes)
{
    Tokenized out;
    if (bytes.compare(0, 18, "AutoCAD Binary DXF") == 0)
        throw ReadError(1, "binary drawing files are not supported; save the drawing as ASCII DXF");
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ||
        (bytes.size() >= 4 && (bytes[1] == '\0' || bytes[0] == '\0') &&
         (bytes[3] == '\0' || bytes[2] == '\0')))
        throw ReadError(1, "the file is UTF-16 text; save the drawing as DXF in ASCII or UTF-8");
    // No text drawing holds a NUL byte: the file is something else with a drawing's name.
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        throw ReadError(1 + static_cast<int>(std::count(
                                bytes.begin(), bytes.begin() + static_cast<long>(nul), '\n')),
                        "the file holds binary data, not the text of a DXF drawing");
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;

    // Which text encoding: UTF-8 from version AC1021 on, else the drawing's code page. Both
    // variables stand near the start of the header.
    std::string_view version, codepage;
    {
        std::vector<std::string_view> head;
        for (LineCursor lines(bytes, start); !lines.atEnd() && head.size() < 4004;)
            head.push_back(lines.next());
        for (size_t k = 0; k + 3 < head.size() && k < 4000; k += 2) {
            if (head[k + 1] == "$ACADVER")
                version = head[k + 3];
            else if (head[k + 1] == "$DWGCODEPAGE")
                codepage = head[k + 3];
            else if (head[k + 1] == "ENDSEC")
                break;
        }
    }
    const bool utf8File = trimBlanks(version) >= "AC1021";
    const bool cyrillic = trimBlanks(codepage) == "ANSI_1251";

    // Most groups take two short lines; the estimate spares the list most of its regrowth.
    out.groups.reserve(bytes.size() / 12);
    int badReferences = 0;
    LineCursor lines(bytes, start);
    while (!lines.atEnd()) {
        const int lineNo = static_cast<int>(2 * out.groups.size() + 1);
        const std::string_view codeLine = lines.next();
        // A trailing empty line after the last value is not a group.
        if (codeLine.empty() && lines.atEnd())
            break;
        if (codeLine.size() > kMaxValueBytes)
            throw ReadError(lineNo, "a line of " + std::to_string(codeLine.size()) +
                                        " bytes is no group code");
        long long code = 0;
        if (!dxf::parseInt(codeLine, code) || code < 0 || code > 1071)
            throw ReadError(lineNo, dxf::quoteForMessage(codeLine) + " is not a group code");
        if (lines.atEnd())
            throw ReadError(lineNo,
                            "group code " + std::to_string(code) +
                                " has no value: the file ends here (the file is truncated)");
        std::string_view value = lines.next();
        if (value.size() > kMaxValueBytes)
            throw ReadError(lineNo + 1, "the value of group code " + std::to_string(code) + " is " +
                                            std::to_string(value.size()) +
                                            " bytes long; no value of a drawing is longer than " +
                                            std::to_string(kMaxValueBytes) + " bytes");
        bool multibyte = false;
        if (!isAscii(value) && !dxf::isValidUtf8(value, multibyte)) {
            out.decoded.push_back(dxf::decodeCodePage(value, cyrillic && !utf8File ? 1251 : 1252));
            value = out.decoded.back();
        }
        out.groups.push_back({nullptr, 0, static_cast<int>(code)});
        DxfToken& group = out.groups.back();
        const dxf::ValueKind kind = dxf::kindOfCode(group.code);
        if (kind == dxf::ValueKind::String) {
            if (code == 0 || code == 100 || code == 102) {
                group.setValue(trimBlanks(value));
            } else if (value.find('\\') != std::string_view::npos) {
                out.decoded.push_back(dxf::decodeUnicodeEscapes(value));
                group.setValue(out.decoded.back());
            } else {
                group.setValue(value);
            }
            continue;
        }
        const std::string_view t = trimBlanks(value);
        bool ok = true;
        if (kind == dxf::ValueKind::Double) {
            double d;
            ok = dxf::parseDouble(t, d);
        } else if (kind == dxf::ValueKind::Int || kind == dxf::ValueKind::Bool) {
            long long v;
            ok = dxf::parseInt(t, v);
        } else if (kind == dxf::ValueKind::Handle) {
            // A reference carries no geometry: one that names nothing (some programs put a
            // style's name where its handle belongs) is read as no reference and written
            // back as it was read.
            Adesk::UInt64 h;
            if (!t.empty() && !dxf::parseHandle(t, h) && badReferences++ == 0)
                out.notes.push_back("line " + std::to_string(lineNo + 1) + ": " +
                                    dxf::quoteForMessage(t) + " is not a reference (group " +
                                    std::to_string(code) +
                                    "); it is read as no reference and kept as it is");
        }
        if (!ok)
            throw ReadError(lineNo + 1, dxf::quoteForMessage(t) +
                                            " is not a valid value for group code " +
                                            std::to_string(code));
        group.setValue(t);
    }
    if (badReferences > 1)
        out.notes.back() += " (and " + std::to_string(badReferences - 1) + " more such values)";
    return out;
}

std::atomic<unsigned long> g_drawingFilesRead{0};

}  // namespace

unsigned long PlvDrawingFilesRead()
{
    return g_drawingFilesRead.load();
}

Acad::ErrorStatus AcDbDatabase::readDxfString(const std::string& text,
                                              const std::wstring& sourceName)
{
    return readDxfText(text, sourceName);
}

Acad::ErrorStatus AcDbDatabase::readDxfText(std::string_view text, const std::wstring& sourceName)
{
    m_lastError.clear();
    AcDbDatabase fresh(false);
    try {
        Tokenized tokens = tokenize(text);
        if (tokens.groups.empty())
            throw ReadError(1, "the file is empty");
        DxfReader reader(fresh, tokens);
        reader.read();
        for (const std::string& note : tokens.notes)
            fresh.m_readNotes.push_back(sourceName + L": " + dxf::toWide(note));
    } catch (const ReadError& e) {
        m_lastError =
            sourceName + L": line " + std::to_wstring(e.line) + L": " + dxf::toWide(e.message);
        return Acad::eBadDxfSequence;
    } catch (const std::exception& e) {
        m_lastError = sourceName + L": " + dxf::toWide(e.what());
        return Acad::eFilerError;
    }
    fresh.m_fileName = sourceName;
    swapContents(fresh);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::readDxfFile(const ACHAR* fileName)
{
    m_lastError.clear();
    if (!fileName || !*fileName) {
        m_lastError = L"no file name given";
        return Acad::eInvalidInput;
    }
    // Only a regular file is read: a device or a pipe named as a drawing could be read without
    // end, and a folder has no text.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(dxf::toUtf8(fileName));
    const fs::file_status status = fs::status(path, ec);
    if (!ec && fs::is_directory(status)) {
        m_lastError = std::wstring(fileName) + L": this is a folder, not a drawing file";
        return Acad::eFileAccessErr;
    }
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        m_lastError = std::wstring(fileName) + L": this is not a regular file (a device or a "
                                               L"pipe), so it is not read as a drawing";
        return Acad::eFileAccessErr;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxDrawingBytes) {
        m_lastError = std::wstring(fileName) + L": the file holds " + std::to_wstring(size >> 20) +
                      L" MB; drawings of more than " + std::to_wstring(kMaxDrawingBytes >> 20) +
                      L" MB are not read";
        return Acad::eFileAccessErr;
    }
    ++g_drawingFilesRead;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_lastError = std::wstring(fileName) + L": the file cannot be opened";
        return Acad::eFileAccessErr;
    }
    // One block of the size the file has; a file that grows meanwhile is read to its end.
    std::vector<char, LargeBlockAllocator<char>> text(ec ? 0 : static_cast<size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (!in.eof() && !in.bad()) {
        char chunk[1 << 16];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            text.insert(text.end(), chunk, chunk + in.gcount());
    }
    if (in.bad()) {
        m_lastError = std::wstring(fileName) + L": the file cannot be read";
        return Acad::eFileAccessErr;
    }
    const Acad::ErrorStatus es = readDxfText(std::string_view(text.data(), text.size()), fileName);
    if (es == Acad::eOk)
        loadExternalReferences();
    return es;
}
