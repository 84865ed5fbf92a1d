/*
 * Keeps the look of table rows in three slots (data, title, header), reads and writes it as DXF
 * groups, and files styles in a dictionary under the drawing's named objects. The row setters
 * check their value and then go through setRows, which picks the slots a mask names; the getters
 * read one slot. A style built in code belongs to its creator until postTableStyleToDb succeeds,
 * which also closes it. PlvTableStyleForNewTables uses that path to give a drawing without a
 * current style one.
 */
#include "database/dbtablestyle.h"

#include "database/dbdatabase.h"
#include "database/dbdict.h"
#include "database/dbsetfield.h"
#include "database/dxf/dxffiler.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbTableStyle, AcDbObject, L"TABLESTYLE");

namespace {

const ACHAR* const kStyleDictionary = L"ACAD_TABLESTYLE";
// Row kinds in the order the file repeats their groups.
const AcDb::RowType kRowOrder[3] = {AcDb::kDataRow, AcDb::kTitleRow, AcDb::kHeaderRow};

// The dictionary of table styles, made when the drawing has none; open for write.
Acad::ErrorStatus openStyleDictionary(AcDbDatabase* db, AcDbDictionary*& styles)
{
    // On eOk the caller gets the dictionary open for write and must close it; on failure styles is
    // null and nothing stays open.
    styles = nullptr;
    AcDbDictionary* root = nullptr;
    Acad::ErrorStatus es = db->getNamedObjectsDictionary(root, AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    AcDbObject* entry = nullptr;
    if (root->getAt(kStyleDictionary, entry, AcDb::kForWrite) == Acad::eOk) {
        styles = AcDbDictionary::cast(entry);
        // The cast gave null, so entry is the last pointer to the opened object and has to be
        // closed through it.
        if (!styles)
            entry->close();
        root->close();
        return styles ? Acad::eOk : Acad::eNotThatKindOfClass;
    }
    auto* made = new AcDbDictionary;
    AcDbObjectId id;
    es = root->setAt(kStyleDictionary, made, id);
    root->close();
    // A dictionary that was not accepted has no owner but this function, so it is deleted here.
    if (es != Acad::eOk) {
        delete made;
        return es;
    }
    styles = made;
    return Acad::eOk;
}

}  // namespace

AcDbTableStyle::AcDbTableStyle()
{
    // Slot 1 is the title and slot 2 the header. Slot 0, the data rows, keeps the defaults of
    // RowLook, and so does the header's text height.
    m_rows[1].textHeight = 0.25;
    m_rows[1].alignment = AcDb::kMiddleCenter;
    m_rows[2].alignment = AcDb::kMiddleCenter;
}

// Expects a single row type. Whatever is not exactly title or header lands in the data slot, even
// a mask such as kTitleRow | kHeaderRow (6), which is why setRows tests the types one by one.
int AcDbTableStyle::slotOf(AcDb::RowType rowType)
{
    return rowType == AcDb::kTitleRow ? 1 : rowType == AcDb::kHeaderRow ? 2 : 0;
}

// Applies fn to the slot of each row type in the mask: 6 changes slots 1 and 2 and leaves the data
// rows alone. A mask without a known bit, such as 8, is refused before the object is marked as
// changed.
template <class Fn>
Acad::ErrorStatus AcDbTableStyle::setRows(int rowTypes, Fn fn)
{
    if ((rowTypes & AcDb::kAllRows) == 0)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    for (AcDb::RowType type : kRowOrder)
        if (rowTypes & type)
            fn(m_rows[slotOf(type)]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTableStyle::setDescription(const ACHAR* text)
{
    return acdbSetField(*this, m_description, std::wstring(text ? text : L""));
}

Acad::ErrorStatus AcDbTableStyle::setFlowDirection(AcDb::FlowDirection flow)
{
    return acdbSetField(*this, m_flow, flow, flow == AcDb::kTtoB || flow == AcDb::kBtoT);
}

Acad::ErrorStatus AcDbTableStyle::setHorzCellMargin(double margin)
{
    // Zero is a valid margin; negative values, infinity and NaN fail the condition.
    return acdbSetField(*this, m_horzMargin, margin, margin >= 0.0 && std::isfinite(margin));
}

Acad::ErrorStatus AcDbTableStyle::setVertCellMargin(double margin)
{
    return acdbSetField(*this, m_vertMargin, margin, margin >= 0.0 && std::isfinite(margin));
}

Acad::ErrorStatus AcDbTableStyle::suppressTitleRow(bool suppress)
{
    return acdbSetField(*this, m_titleSuppressed, suppress);
}

Acad::ErrorStatus AcDbTableStyle::suppressHeaderRow(bool suppress)
{
    return acdbSetField(*this, m_headerSuppressed, suppress);
}

// Gives the stored id if there is one. Otherwise, as after reading a DXF file, the style is looked
// up by name on each call, in the style's own database or, for one not yet in a database, in the
// working database. The id is null if there is no database or its text style table can't be
// opened.
AcDbObjectId AcDbTableStyle::textStyle(AcDb::RowType rowType) const
{
    const RowLook& row = m_rows[slotOf(rowType)];
    if (!row.textStyle.isNull())
        return row.textStyle;
    AcDbDatabase* db = database() ? database() : acdbHostApplicationServices()->workingDatabase();
    AcDbTextStyleTable* table = nullptr;
    AcDbObjectId id;
    if (db && db->getTextStyleTable(table, AcDb::kForRead) == Acad::eOk) {
        table->getAt(row.textStyleName.c_str(), id);
        table->close();
    }
    return id;
}

Acad::ErrorStatus AcDbTableStyle::setTextStyle(const AcDbObjectId& id, int rowTypes)
{
    std::wstring name;
    AcDbTextStyleTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk)
        return Acad::eInvalidInput;
    // The name is kept beside the id because dxfOutFields writes the name.
    rec->getName(name);
    rec->close();
    return setRows(rowTypes, [&](RowLook& row) {
        row.textStyle = id;
        row.textStyleName = name;
    });
}

double AcDbTableStyle::textHeight(AcDb::RowType rowType) const
{
    return m_rows[slotOf(rowType)].textHeight;
}

Acad::ErrorStatus AcDbTableStyle::setTextHeight(double height, int rowTypes)
{
    // Written as a negated comparison so that NaN is refused as well as zero and negative heights.
    if (!(height > 0.0) || !std::isfinite(height))
        return Acad::eInvalidInput;
    return setRows(rowTypes, [&](RowLook& row) { row.textHeight = height; });
}

AcDb::CellAlignment AcDbTableStyle::alignment(AcDb::RowType rowType) const
{
    return m_rows[slotOf(rowType)].alignment;
}

Acad::ErrorStatus AcDbTableStyle::setAlignment(AcDb::CellAlignment alignment, int rowTypes)
{
    if (alignment < AcDb::kTopLeft || alignment > AcDb::kBottomRight)
        return Acad::eInvalidInput;
    return setRows(rowTypes, [&](RowLook& row) { row.alignment = alignment; });
}

AcCmColor AcDbTableStyle::color(AcDb::RowType rowType) const
{
    return m_rows[slotOf(rowType)].color;
}

Acad::ErrorStatus AcDbTableStyle::setColor(const AcCmColor& color, int rowTypes)
{
    return setRows(rowTypes, [&](RowLook& row) { row.color = color; });
}

Acad::ErrorStatus AcDbTableStyle::postTableStyleToDb(AcDbDatabase* pDb, const ACHAR* styleName,
                                                     AcDbObjectId& tableStyleId)
{
    if (!pDb || !styleName || !*styleName)
        return Acad::eInvalidInput;
    if (isDatabaseResident())
        return Acad::eAlreadyInDb;
    AcDbDictionary* styles = nullptr;
    Acad::ErrorStatus es = openStyleDictionary(pDb, styles);
    if (es != Acad::eOk)
        return es;
    // Checked first because setAt on a dictionary would replace an entry of the same name.
    if (styles->has(styleName)) {
        styles->close();
        return Acad::eDuplicateKey;
    }
    es = styles->setAt(styleName, this, tableStyleId);
    styles->close();
    // After success the caller must reopen the style through tableStyleId to use it; after a
    // failure it is still the caller's to delete.
    if (es == Acad::eOk)
        close();
    return es;
}

Acad::ErrorStatus AcDbTableStyle::dxfInFields(DxfInFiler& filer)
{
    // Stays -1 while the groups of the whole style are read, then counts the row slots 0 to 2. The
    // same code can mean different things on either side of that point, so order matters.
    int row = -1;
    bool flowSeen = false;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        if (g.code == 7) {
            // Each row kind's groups start with its text style.
            if (++row > 2)
                break;
            m_rows[row].textStyleName = DxfInFiler::asString(g);
            // Clearing the id makes textStyle() resolve the name just read.
            m_rows[row].textStyle = AcDbObjectId();
            continue;
        }
        if (row >= 0) {
            RowLook& look = m_rows[row];
            if (g.code == 140)
                look.textHeight = DxfInFiler::asDouble(g);
            else if (g.code == 170)
                look.alignment =
                    static_cast<AcDb::CellAlignment>(std::clamp(DxfInFiler::asInt(g), 1, 9));
            else if (g.code == 62)
                look.color.setColorIndex(static_cast<Adesk::UInt16>(DxfInFiler::asInt(g)));
            continue;
        }
        switch (g.code) {
        case 3:
            m_description = DxfInFiler::asString(g);
            break;
        case 70:
            m_flow = DxfInFiler::asInt(g) == 1 ? AcDb::kBtoT : AcDb::kTtoB;
            flowSeen = true;
            break;
        case 40:
            m_horzMargin = DxfInFiler::asDouble(g);
            break;
        case 41:
            m_vertMargin = DxfInFiler::asDouble(g);
            break;
        case 280:
            // Before the flow direction it is the version of the record.
            if (flowSeen)
                m_titleSuppressed = DxfInFiler::asInt(g) != 0;
            break;
        case 281:
            m_headerSuppressed = DxfInFiler::asInt(g) != 0;
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

void AcDbTableStyle::dxfOutFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbTableStyle");
    // Has to precede group 70: dxfInFields takes a 280 as the title flag only once the flow
    // direction has been read.
    filer.writeInt(280, 0);
    filer.writeString(3, m_description);
    filer.writeInt(70, m_flow);
    filer.writeInt(71, 0);
    filer.writeDouble(40, m_horzMargin);
    filer.writeDouble(41, m_vertMargin);
    filer.writeBool(280, m_titleSuppressed);
    filer.writeBool(281, m_headerSuppressed);
    // Slot order is file order, and group 7 must lead each row since the reader moves to the next
    // slot on it.
    for (const RowLook& row : m_rows) {
        filer.writeString(7, row.textStyleName);
        filer.writeDouble(140, row.textHeight);
        filer.writeInt(170, row.alignment);
        filer.writeInt(62, row.color.isByColor() ? 256 : row.color.colorIndex());
        // From here to the end of the row the values are the same for every style, and dxfInFields
        // skips these codes.
        filer.writeInt(63, 257);
        filer.writeInt(283, 0);
        filer.writeInt(90, 512);
        filer.writeInt(91, 0);
        for (int border = 274; border <= 279; ++border)
            filer.writeInt(border, -2);
        for (int border = 284; border <= 289; ++border)
            filer.writeInt(border, 1);
        for (int border = 64; border <= 69; ++border)
            filer.writeInt(border, 0);
    }
}

AcDbObjectId PlvTableStyleForNewTables(AcDbDatabase* db)
{
    if (!db)
        return AcDbObjectId();
    AcDbObjectId id = db->tablestyle();
    if (!id.isNull())
        return id;
    auto* standard = new AcDbTableStyle;
    // On success the style is already closed and owned by the database, so the pointer must not be
    // touched again; only a failed post leaves it to be deleted here, and the caller then gets a
    // null id.
    if (standard->postTableStyleToDb(db, L"Standard", id) != Acad::eOk) {
        delete standard;
        return AcDbObjectId();
    }
    return id;
}
