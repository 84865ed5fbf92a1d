/*
 * Reads the bytes into one database, writes that database out as text and reads the text into a
 * second one. Entity counts taken from both databases are then compared. The first step that fails
 * returns its own message.
 */
#include "tests/fuzz/dxfroundtrip.h"

#include "database/dbdatabase.h"
#include "database/dbsymtb.h"
#include "database/dxf/dxfgroup.h"

namespace {

// Sums over the block table's records, so entities inside block definitions count too. A record
// that does not open adds nothing, and no block table gives 0.
size_t CountEntities(AcDbDatabase& db)
{
    size_t count = 0;
    AcDbBlockTable* table = nullptr;
    if (db.getBlockTable(table, AcDb::kForRead) != Acad::eOk || !table)
        return 0;
    for (const AcDbObjectId& recordId : table->recordIds()) {
        AcDbBlockTableRecord* record = nullptr;
        if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk || !record)
            continue;
        for (const AcDbObjectId& id : record->entityIds())
            if (!id.isErased())
                ++count;
        record->close();
    }
    table->close();
    return count;
}

}  // namespace

std::string CheckDxfRoundTrip(const std::string& bytes)
{
    AcDbDatabase db(false);
    if (db.readDxfString(bytes, L"input.dxf") != Acad::eOk)
        return std::string();
    const size_t read = CountEntities(db);
    std::string saved;
    if (db.writeDxfString(saved) != Acad::eOk)
        return "the writer refused a drawing the reader accepted: " +
               dxf::toUtf8(db.lastDxfError());
    AcDbDatabase again(false);
    if (again.readDxfString(saved, L"saved.dxf") != Acad::eOk)
        return "the saved drawing does not read back: " + dxf::toUtf8(again.lastDxfError());
    const size_t reread = CountEntities(again);
    // Only a loss is a fault: 5 entities read and 4 reread fails, 5 and 6 passes.
    if (reread < read)
        return "the saved drawing holds " + std::to_string(reread) + " entities, the input " +
               std::to_string(read);
    return std::string();
}
