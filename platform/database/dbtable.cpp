/*
 * Holds a drawing table as a grid of cells with row heights, column widths and merged ranges, and
 * draws it as lines and multiline text in a block the table refers to. Setters call changed(),
 * which marks that block stale; subClose() or recomputeTableBlock() then lets rebuildBlock()
 * refill it from layoutPieces(). A cell's appearance is worked out when asked for: look() gathers
 * the values by row kind, and helpers such as textHeightIn() put the cell's own overrides before
 * them. Reading DXF keeps the raw groups beside the parsed grid, and writing sends those groups
 * back until an edit clears them.
 */
#include "database/dbtable.h"

#include "database/dbdatabase.h"
#include "database/dbline.h"
#include "database/dbsetfield.h"
#include "database/dbtablestyle.h"
#include "database/dbtext.h"
#include "database/dxf/dxffiler.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

ACRX_DXF_DEFINE_MEMBERS(AcDbTable, AcDbBlockReference, L"ACAD_TABLE");

namespace {

// Same order as slot(): 0 is data, 1 is title, 2 is header. cellStyle() indexes this array with
// slot(), so the two must change together.
const ACHAR* const kCellStyleNames[3] = {L"_DATA", L"_TITLE", L"_HEADER"};
// A cell text longer than this is written in chunks, as drawing files hold their strings.
constexpr size_t kTextChunk = 250;

// Slot of a row type in the arrays by kind: data, title, header.
int slot(AcDb::RowType type)
{
    // Kinds other than title and header, kUnknownRow included, land in slot 0, so a row outside
    // the grid gets the data look instead of an index out of range.
    return type == AcDb::kTitleRow ? 1 : type == AcDb::kHeaderRow ? 2 : 0;
}

// The fallback serves an empty name alone. A name that is set but matches neither title nor header
// counts as data, so a custom style name on a title row gives that row the data look.
AcDb::RowType typeOfStyleName(const std::wstring& name, AcDb::RowType fallback)
{
    if (name.empty())
        return fallback;
    if (acdbNamesEqual(name, kCellStyleNames[1]))
        return AcDb::kTitleRow;
    if (acdbNamesEqual(name, kCellStyleNames[2]))
        return AcDb::kHeaderRow;
    return AcDb::kDataRow;
}

// Rejects zero, negative numbers and infinity, and also NaN, since NaN > 0.0 is false.
bool validLength(double v)
{
    return v > 0.0 && std::isfinite(v);
}

// Gives a null id when there is no database, the name is empty or the style table can't be opened,
// so callers test the id and go on to their next choice.
AcDbObjectId textStyleNamed(AcDbDatabase* db, const std::wstring& name)
{
    AcDbObjectId id;
    AcDbTextStyleTable* table = nullptr;
    if (!db || name.empty() || db->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk)
        return id;
    table->getAt(name.c_str(), id);
    table->close();
    return id;
}

// Yields an empty string when the record can't be opened, a null id being one such case.
std::wstring recordNameOf(const AcDbObjectId& id)
{
    std::wstring name;
    AcDbSymbolTableRecord* rec = nullptr;
    if (acdbOpenObject(rec, id, AcDb::kForRead) == Acad::eOk) {
        rec->getName(name);
        rec->close();
    }
    return name;
}

}  // namespace

// The style is taken through tableStyle() and not from the member, so a style known so far by its
// DXF handle is resolved against the source's database. The copy starts with m_ownsBlock false: it
// still refers to the source's block, and its first rebuild must make a new block instead of
// erasing the source's drawing.
AcDbTable::AcDbTable(const AcDbTable& other)
    : AcDbBlockReference(other), m_rows(other.m_rows), m_columns(other.m_columns),
      m_rowHeights(other.m_rowHeights), m_columnWidths(other.m_columnWidths),
      m_cells(other.m_cells), m_rowCellStyles(other.m_rowCellStyles), m_merges(other.m_merges),
      m_mergeAllRows(other.m_mergeAllRows), m_mergeAllColumns(other.m_mergeAllColumns),
      m_tableStyle(other.tableStyle()), m_textStyle(other.m_textStyle),
      m_tableGroups(other.m_tableGroups), m_layoutDirty(other.m_layoutDirty), m_ownsBlock(false)
{
    std::copy(std::begin(other.m_rowTypeHeights), std::end(other.m_rowTypeHeights),
              std::begin(m_rowTypeHeights));
}

// Turns a row and column into an index in the row-by-row cell array, or null outside the grid.
// With 3 columns, row 1 and column 2 give 1 * 3 + 2 = 5. The pointer lasts until m_cells is
// replaced, as setSize() does.
AcDbTable::Cell* AcDbTable::cellAt(int row, int column)
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return nullptr;
    return &m_cells[static_cast<size_t>(row * m_columns + column)];
}

const AcDbTable::Cell* AcDbTable::cellAt(int row, int column) const
{
    return const_cast<AcDbTable*>(this)->cellAt(row, column);
}

// Marks the drawn block as stale and switches DXF output from the kept groups to the members. A
// new setter has to call this too: without it the block would keep its old drawing, and a table
// read from DXF would be written back without the edit.
Acad::ErrorStatus AcDbTable::changed()
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    m_layoutDirty = true;
    // The file's table groups no longer describe the table.
    m_tableGroups.clear();
    return Acad::eOk;
}

// Keeps the cells in the overlap of the old and new grids and fills the rest with default cells.
// New rows and columns copy the size of the last existing one; a first column starts at 5.0 and a
// first row at 0.0, which layoutHeights() then raises to fit the text.
Acad::ErrorStatus AcDbTable::setSize(int rows, int columns)
{
    if (rows < 1 || columns < 1)
        return Acad::eInvalidInput;
    changed();
    std::vector<Cell> cells(static_cast<size_t>(rows * columns));
    // Cells move one by one because the index depends on the column count: going from 3 to 2
    // columns, row 1 column 1 moves from index 4 to 3. cellAt() reads with the old m_columns here,
    // so the new sizes may be stored only after this copy.
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(columns, m_columns); ++c)
            cells[static_cast<size_t>(r * columns + c)] = *cellAt(r, c);
    m_cells = std::move(cells);
    m_rowHeights.resize(static_cast<size_t>(rows),
                        m_rowHeights.empty() ? 0.0 : m_rowHeights.back());
    m_columnWidths.resize(static_cast<size_t>(columns),
                          m_columnWidths.empty() ? 5.0 : m_columnWidths.back());
    m_rowCellStyles.resize(static_cast<size_t>(rows));
    m_rows = rows;
    m_columns = columns;
    // A merge reaching past the new edge is dropped whole, not trimmed. Its cells become single
    // cells again.
    m_merges.erase(
        std::remove_if(m_merges.begin(), m_merges.end(),
                       [&](const Merge& m) { return m.maxRow >= rows || m.maxCol >= columns; }),
        m_merges.end());
    return Acad::eOk;
}

// Goes through the overload for one column, so an invalid width is refused at column 0, before
// anything has changed.
Acad::ErrorStatus AcDbTable::setColumnWidth(double width)
{
    for (int c = 0; c < m_columns; ++c)
        if (Acad::ErrorStatus es = setColumnWidth(c, width); es != Acad::eOk)
            return es;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setColumnWidth(int column, double width)
{
    if (column < 0 || column >= m_columns || !validLength(width))
        return Acad::eInvalidInput;
    changed();
    m_columnWidths[static_cast<size_t>(column)] = width;
    return Acad::eOk;
}

double AcDbTable::columnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_columnWidths[static_cast<size_t>(column)] : 0.0;
}

Acad::ErrorStatus AcDbTable::setRowHeight(double height)
{
    for (int r = 0; r < m_rows; ++r)
        if (Acad::ErrorStatus es = setRowHeight(r, height); es != Acad::eOk)
            return es;
    return Acad::eOk;
}

// Sets a lower bound, not the final height. layoutHeights() makes the row taller when its text
// needs more room, so rowHeight() can return more than was set here.
Acad::ErrorStatus AcDbTable::setRowHeight(int row, double height)
{
    if (row < 0 || row >= m_rows || !validLength(height))
        return Acad::eInvalidInput;
    changed();
    m_rowHeights[static_cast<size_t>(row)] = height;
    return Acad::eOk;
}

double AcDbTable::rowHeight(int row) const
{
    // An index outside the grid gives 0.0; a valid one gets the laid-out height, for which the
    // text of the whole table is measured. Callers that need many rows do better with one
    // layoutHeights() result.
    if (row < 0 || row >= m_rows)
        return 0.0;
    return layoutHeights(look())[static_cast<size_t>(row)];
}

Acad::ErrorStatus AcDbTable::setTextString(int row, int column, const ACHAR* text)
{
    Cell* cell = cellAt(row, column);
    if (!cell)
        return Acad::eInvalidIndex;
    changed();
    // A null pointer clears the text, since a std::wstring can't be assigned from null.
    cell->text = text ? text : L"";
    return Acad::eOk;
}

std::wstring AcDbTable::textString(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    return cell ? cell->text : std::wstring();
}

// Collects the values by row kind once, so that a pass over all cells opens the table style a
// single time and hands the result around. The arrays follow the slot() order.
AcDbTable::Look AcDbTable::look() const
{
    // A default table style stands in when the table has no style or it can't be opened, so the
    // code below needs no special case.
    AcDbTableStyle standard;
    const AcDbTableStyle* style = &standard;
    AcDbTableStyle* opened = nullptr;
    if (acdbOpenObject(opened, tableStyle(), AcDb::kForRead) == Acad::eOk)
        style = opened;
    Look l;
    const AcDb::RowType types[3] = {AcDb::kDataRow, AcDb::kTitleRow, AcDb::kHeaderRow};
    for (int i = 0; i < 3; ++i) {
        // A negative entry means that no height was set on the table for this row kind, and the
        // style's height applies.
        l.textHeight[i] =
            m_rowTypeHeights[i] >= 0.0 ? m_rowTypeHeights[i] : style->textHeight(types[i]);
        l.alignment[i] = style->alignment(types[i]);
        l.textStyle[i] = style->textStyle(types[i]);
    }
    l.horzMargin = style->horzCellMargin();
    l.vertMargin = style->vertCellMargin();
    l.titleSuppressed = style->isTitleSuppressed();
    l.headerSuppressed = style->isHeaderSuppressed();
    // The values have been copied into the Look by now, so the style can be closed. The local
    // default was not opened and must not be closed.
    if (opened)
        opened->close();
    return l;
}

// Judges by position alone. With title and header both shown, row 0 is the title, row 1 the header
// and row 2 onward data; with the title suppressed, the header moves up to row 0. Style names come
// in later, in cellStyleType().
AcDb::RowType AcDbTable::rowTypeOf(int row, const Look& l) const
{
    if (row < 0 || row >= m_rows)
        return AcDb::kUnknownRow;
    int first = 0;
    if (!l.titleSuppressed) {
        if (row == 0)
            return AcDb::kTitleRow;
        first = 1;
    }
    if (!l.headerSuppressed && row == first)
        return AcDb::kHeaderRow;
    return AcDb::kDataRow;
}

AcDb::RowType AcDbTable::rowType(int row) const
{
    return rowTypeOf(row, look());
}

bool AcDbTable::isTitleSuppressed() const
{
    return look().titleSuppressed;
}

bool AcDbTable::isHeaderSuppressed() const
{
    return look().headerSuppressed;
}

// Three layers, strongest first: the cell's style name, the row's style name, the row's position.
// An empty name at one layer falls through to the next.
AcDb::RowType AcDbTable::cellStyleType(int row, int column, const Look& l) const
{
    const AcDb::RowType byRow = typeOfStyleName(
        row >= 0 && row < m_rows ? m_rowCellStyles[static_cast<size_t>(row)] : std::wstring(),
        rowTypeOf(row, l));
    const Cell* cell = cellAt(row, column);
    return cell ? typeOfStyleName(cell->cellStyle, byRow) : byRow;
}

// Returns either a literal or a pointer into this table's own strings. The latter goes stale once
// the style name is changed or the table is resized or destroyed, so callers should copy it to
// keep it.
const ACHAR* AcDbTable::cellStyle(int row, int column) const
{
    if (row < 0 || row >= m_rows)
        return L"";
    if (const Cell* cell = cellAt(row, column); cell && !cell->cellStyle.empty())
        return cell->cellStyle.c_str();
    const std::wstring& ofRow = m_rowCellStyles[static_cast<size_t>(row)];
    if (!ofRow.empty())
        return ofRow.c_str();
    return kCellStyleNames[slot(rowTypeOf(row, look()))];
}

// Column -1 addresses the whole row. A null or empty name removes the setting, and the lookup
// falls back to the next layer.
Acad::ErrorStatus AcDbTable::setCellStyle(int row, int column, const ACHAR* name)
{
    if (row < 0 || row >= m_rows || column < -1 || column >= m_columns)
        return Acad::eInvalidIndex;
    changed();
    const std::wstring value = name ? name : L"";
    if (column < 0) {
        m_rowCellStyles[static_cast<size_t>(row)] = value;
        // A cell's name outranks the row's, so names left in the cells would hide the style just
        // given to the row.
        for (int c = 0; c < m_columns; ++c)
            cellAt(row, c)->cellStyle.clear();
    } else {
        cellAt(row, column)->cellStyle = value;
    }
    return Acad::eOk;
}

// rowTypes is a bit mask, so one call can set several kinds, for instance kTitleRow | kHeaderRow.
// The heights are kept on the table and outrank the table style's in look(), while a height on a
// single cell still wins over them.
Acad::ErrorStatus AcDbTable::setTextHeight(double height, int rowTypes)
{
    if (!validLength(height))
        return Acad::eInvalidInput;
    changed();
    const AcDb::RowType types[3] = {AcDb::kDataRow, AcDb::kTitleRow, AcDb::kHeaderRow};
    for (int i = 0; i < 3; ++i)
        if (rowTypes & types[i])
            m_rowTypeHeights[i] = height;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setTextHeight(int row, int column, double height)
{
    Cell* cell = cellAt(row, column);
    if (!cell)
        return Acad::eInvalidIndex;
    if (!validLength(height))
        return Acad::eInvalidInput;
    changed();
    cell->textHeight = height;
    return Acad::eOk;
}

double AcDbTable::textHeightIn(int row, int column, const Look& l) const
{
    const Cell* cell = cellAt(row, column);
    // Zero or less stands for no height on the cell itself; the row kind's height then applies, as
    // chosen through cellStyleType().
    if (cell && cell->textHeight > 0.0)
        return cell->textHeight;
    return l.textHeight[slot(cellStyleType(row, column, l))];
}

double AcDbTable::textHeight(int row, int column) const
{
    return textHeightIn(row, column, look());
}

Acad::ErrorStatus AcDbTable::setAlignment(int row, int column, AcDb::CellAlignment align)
{
    Cell* cell = cellAt(row, column);
    if (!cell)
        return Acad::eInvalidIndex;
    if (align < AcDb::kTopLeft || align > AcDb::kBottomRight)
        return Acad::eInvalidInput;
    changed();
    cell->alignment = align;
    return Acad::eOk;
}

int AcDbTable::alignmentIn(int row, int column, const Look& l) const
{
    const Cell* cell = cellAt(row, column);
    // 0 means that the cell has no alignment of its own. Real alignments run from 1 to 9, which is
    // why setAlignment() refuses values outside kTopLeft to kBottomRight.
    if (cell && cell->alignment != 0)
        return cell->alignment;
    return l.alignment[slot(cellStyleType(row, column, l))];
}

AcDb::CellAlignment AcDbTable::alignment(int row, int column) const
{
    return static_cast<AcDb::CellAlignment>(alignmentIn(row, column, look()));
}

Acad::ErrorStatus AcDbTable::setTextStyle(int row, int column, const AcDbObjectId& id)
{
    Cell* cell = cellAt(row, column);
    if (!cell)
        return Acad::eInvalidIndex;
    changed();
    cell->textStyle = id;
    // The name is kept beside the id because textStyleIn() looks it up when the id is null.
    // Setting both together also replaces a name read earlier from DXF, which would otherwise come
    // back when a null id is set.
    cell->textStyleName = recordNameOf(id);
    return Acad::eOk;
}

// Tries in turn the cell's id, the cell's style name, the table's own text style, the style for
// the row kind and last the record named Standard. The result can still be null when the database
// has no such record, so callers check it.
AcDbObjectId AcDbTable::textStyleIn(int row, int column, const Look& l) const
{
    const Cell* cell = cellAt(row, column);
    if (cell && !cell->textStyle.isNull())
        return cell->textStyle;
    // Cells read from DXF carry a name and no id, as parseCells() stores just the name. It is
    // resolved here on each call; a name the database doesn't know falls through to the next
    // choice.
    if (cell && !cell->textStyleName.empty()) {
        AcDbDatabase* db =
            database() ? database() : acdbHostApplicationServices()->workingDatabase();
        const AcDbObjectId named = textStyleNamed(db, cell->textStyleName);
        if (!named.isNull())
            return named;
    }
    if (!m_textStyle.isNull())
        return m_textStyle;
    const AcDbObjectId fromStyle = l.textStyle[slot(cellStyleType(row, column, l))];
    if (!fromStyle.isNull())
        return fromStyle;
    AcDbDatabase* db = database() ? database() : acdbHostApplicationServices()->workingDatabase();
    return textStyleNamed(db, L"Standard");
}

AcDbObjectId AcDbTable::textStyle(int row, int column) const
{
    if (!cellAt(row, column))
        return AcDbObjectId();
    return textStyleIn(row, column, look());
}

Acad::ErrorStatus AcDbTable::setTextStyle(const AcDbObjectId& id)
{
    changed();
    m_textStyle = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setTableStyle(const AcDbObjectId& id)
{
    changed();
    m_tableStyle = id;
    // The handle from DXF must go too. If it stayed, setting a null style would let tableStyle()
    // bring back the style that was read.
    m_tableStyleHandle = 0;
    return Acad::eOk;
}

// Resolves the handle read from DXF when asked, as parseCells() stores it without a lookup. An id
// that was set outranks it, and without a database the null id is returned.
AcDbObjectId AcDbTable::tableStyle() const
{
    if (!m_tableStyle.isNull() || m_tableStyleHandle == 0 || !database())
        return m_tableStyle;
    return database()->lookUpHandle(m_tableStyleHandle);
}

// Returns the first range that covers the cell, or null. The pointer refers into m_merges, so it
// must not be used after a merge is added or removed. Within one pass, equal pointers mean the
// same range, which layoutPieces() relies on.
const AcDbTable::Merge* AcDbTable::mergeAt(int row, int column) const
{
    for (const Merge& m : m_merges)
        if (row >= m.minRow && row <= m.maxRow && column >= m.minCol && column <= m.maxCol)
            return &m;
    return nullptr;
}

// All four bounds are inclusive. A range of one cell is refused, and so is one that shares a cell
// with an existing range: rows 0-1 by columns 0-1 clashes with rows 1-2 by columns 1-2 at cell (1,
// 1).
Acad::ErrorStatus AcDbTable::mergeCells(int minRow, int maxRow, int minCol, int maxCol)
{
    if (minRow < 0 || minCol < 0 || maxRow >= m_rows || maxCol >= m_columns || minRow > maxRow ||
        minCol > maxCol)
        return Acad::eInvalidIndex;
    if (minRow == maxRow && minCol == maxCol)
        return Acad::eInvalidInput;
    // Two ranges overlap when each starts no later than the other ends, in rows and in columns
    // alike.
    for (const Merge& m : m_merges)
        if (m.minRow <= maxRow && minRow <= m.maxRow && m.minCol <= maxCol && minCol <= m.maxCol)
            return Acad::eInvalidInput;
    changed();
    m_merges.push_back({minRow, maxRow, minCol, maxCol});
    return Acad::eOk;
}

// Needs the exact bounds of an existing range. Part of a range, or a larger area around it, is
// refused and nothing changes.
Acad::ErrorStatus AcDbTable::unmergeCells(int minRow, int maxRow, int minCol, int maxCol)
{
    auto it = std::find_if(m_merges.begin(), m_merges.end(), [&](const Merge& m) {
        return m.minRow == minRow && m.maxRow == maxRow && m.minCol == minCol && m.maxCol == maxCol;
    });
    if (it == m_merges.end())
        return Acad::eInvalidInput;
    changed();
    m_merges.erase(it);
    return Acad::eOk;
}

// Each output pointer may be null when the caller has no use for that bound. For an unmerged cell
// the outputs are left as they were.
bool AcDbTable::isMergedCell(int row, int column, int* minRow, int* maxRow, int* minCol,
                             int* maxCol) const
{
    const Merge* m = mergeAt(row, column);
    if (!m)
        return false;
    if (minRow)
        *minRow = m->minRow;
    if (maxRow)
        *maxRow = m->maxRow;
    if (minCol)
        *minCol = m->minCol;
    if (maxCol)
        *maxCol = m->maxCol;
    return true;
}

// A negative column selects the whole row and a negative row the whole column; two indexes of zero
// or more, or two negative ones, are refused. The index list remembers the setting, and the range
// itself is an ordinary entry in m_merges.
Acad::ErrorStatus AcDbTable::enableMergeAll(int row, int column, bool enable)
{
    const bool wholeRow = column < 0;
    if ((wholeRow && (row < 0 || row >= m_rows)) ||
        (!wholeRow && (row >= 0 || column >= m_columns)))
        return Acad::eInvalidIndex;
    std::vector<int>& enabled = wholeRow ? m_mergeAllRows : m_mergeAllColumns;
    const int index = wholeRow ? row : column;
    const bool on = std::find(enabled.begin(), enabled.end(), index) != enabled.end();
    if (on == enable)
        return Acad::eOk;
    const int minRow = wholeRow ? row : 0, maxRow = wholeRow ? row : m_rows - 1;
    const int minCol = wholeRow ? 0 : column, maxCol = wholeRow ? m_columns - 1 : column;
    if (enable) {
        // In a table one column wide, a whole row is a single cell, which mergeCells() refuses.
        // The setting is then recorded without a range. If the merge fails for another reason, the
        // setting stays off.
        if (minRow != maxRow || minCol != maxCol)
            if (Acad::ErrorStatus es = mergeCells(minRow, maxRow, minCol, maxCol); es != Acad::eOk)
                return es;
        changed();
        enabled.push_back(index);
    } else {
        // The result is ignored because there may be no such range, as for the single cell above.
        // The setting is removed either way.
        unmergeCells(minRow, maxRow, minCol, maxCol);
        changed();
        enabled.erase(std::find(enabled.begin(), enabled.end(), index));
    }
    return Acad::eOk;
}

bool AcDbTable::isMergeAllEnabled(int row, int column) const
{
    const std::vector<int>& enabled = column < 0 ? m_mergeAllRows : m_mergeAllColumns;
    return std::find(enabled.begin(), enabled.end(), column < 0 ? row : column) != enabled.end();
}

// Starts from the set heights and raises each row to its tallest cell text plus the margin above
// and below. For text 4.0 high with margins of 1.5, the row needs 7.0: a set height of 5.0 becomes
// 7.0, and one of 9.0 stays.
std::vector<double> AcDbTable::layoutHeights(const Look& l) const
{
    std::vector<double> heights(m_rowHeights);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const Merge* m = mergeAt(r, c);
            // A cell merged over several rows leaves its height to them.
            if (m && (m->minRow != r || m->minCol != c || m->maxRow != m->minRow))
                continue;
            AcDbMText probe;
            probe.setTextHeight(textHeightIn(r, c, l));
            // An empty cell is measured with one letter, so a row without text still gets the
            // height of one line.
            probe.setContents(cellAt(r, c)->text.empty() ? L"X" : cellAt(r, c)->text.c_str());
            const double needed = probe.actualHeight() + 2.0 * l.vertMargin;
            heights[static_cast<size_t>(r)] = std::max(heights[static_cast<size_t>(r)], needed);
        }
    }
    return heights;
}

double AcDbTable::width() const
{
    double w = 0.0;
    for (double x : m_columnWidths)
        w += x;
    return w;
}

double AcDbTable::height() const
{
    double h = 0.0;
    for (double x : layoutHeights(look()))
        h += x;
    return h;
}

// Builds the drawing in the table's own coordinates, with the top left corner at the origin and y
// falling. The new entities belong to the caller, who must add them to a block, pass them on or
// delete them.
void AcDbTable::layoutPieces(AcDbVoidPtrArray& pieces) const
{
    const Look l = look();
    const std::vector<double> heights = layoutHeights(l);
    // Positions of the grid lines, one more than there are columns or rows. Widths 10 and 20 give
    // x at 0, 10 and 30; heights 4 and 6 give y at 0, -4 and -10.
    std::vector<double> xs(1, 0.0), ys(1, 0.0);
    for (double w : m_columnWidths)
        xs.push_back(xs.back() + w);
    for (double h : heights)
        ys.push_back(ys.back() - h);
    auto add = [&](AcDbEntity* piece) {
        AcCmColor byBlock;
        // With the colour set by block, the pieces in the block take the colour of the table that
        // refers to it.
        byBlock.setByBlock();
        piece->setColor(byBlock);
        pieces.append(piece);
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
        add(new AcDbLine(AcGePoint3d(x0, y0, 0.0), AcGePoint3d(x1, y1, 0.0)));
    };
    // A border between two cells of one merged range is not drawn.
    auto splits = [&](int r0, int c0, int r1, int c1) {
        const Merge* a = mergeAt(r0, c0);
        // Two unmerged cells both give null, so equal pointers alone don't prove a shared range;
        // the first test catches that case.
        return !a || a != mergeAt(r1, c1);
    };
    // Along one border line, each run of cells whose border is drawn becomes one line.
    auto runs = [](int cells, const std::function<bool(int)>& drawn,
                   const std::function<void(size_t, size_t)>& emit) {
        int start = -1;
        // The loop goes one step past the last cell, where nothing is drawn, to close a run that
        // reaches the edge. For four cells drawn yes, yes, no, yes it emits 0 to 2 and 3 to 4,
        // which are indexes into the line positions.
        for (int i = 0; i <= cells; ++i) {
            const bool on = i < cells && drawn(i);
            if (on && start < 0)
                start = i;
            if (!on && start >= 0) {
                emit(static_cast<size_t>(start), static_cast<size_t>(i));
                start = -1;
            }
        }
    };
    for (int r = 0; r <= m_rows; ++r) {
        const size_t y = static_cast<size_t>(r);
        // The outer edges are drawn over their full length. An inner line is left out where the
        // cells above and below it share a range.
        runs(
            m_columns, [&](int c) { return r == 0 || r == m_rows || splits(r - 1, c, r, c); },
            [&](size_t from, size_t to) { line(xs[from], ys[y], xs[to], ys[y]); });
    }
    for (int c = 0; c <= m_columns; ++c) {
        const size_t x = static_cast<size_t>(c);
        runs(
            m_rows, [&](int r) { return c == 0 || c == m_columns || splits(r, c - 1, r, c); },
            [&](size_t from, size_t to) { line(xs[x], ys[from], xs[x], ys[to]); });
    }
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const Merge* m = mergeAt(r, c);
            // A merged range shows the text of its top left cell. Text stored in the covered cells
            // stays in m_cells and shows again once the range is unmerged.
            if ((m && (m->minRow != r || m->minCol != c)) || cellAt(r, c)->text.empty())
                continue;
            // One past the last row and column, which are the indexes of the closing grid lines.
            // For an unmerged cell these are simply the next lines.
            const int r1 = m ? m->maxRow + 1 : r + 1, c1 = m ? m->maxCol + 1 : c + 1;
            const double left = xs[static_cast<size_t>(c)], right = xs[static_cast<size_t>(c1)];
            const double top = ys[static_cast<size_t>(r)], bottom = ys[static_cast<size_t>(r1)];
            const int align = alignmentIn(r, c, l);
            // Alignments count from 1 along each row of a 3 by 3 grid. Alignment 6 gives col 5 % 3
            // = 2 and band 5 / 3 = 1, so the text sits at the right margin, halfway down.
            const int col = (align - 1) % 3, band = (align - 1) / 3;
            const double x = col == 0   ? left + l.horzMargin
                             : col == 1 ? (left + right) / 2.0
                                        : right - l.horzMargin;
            const double y = band == 0   ? top - l.vertMargin
                             : band == 1 ? (top + bottom) / 2.0
                                         : bottom + l.vertMargin;
            auto* text = new AcDbMText;
            text->setContents(cellAt(r, c)->text.c_str());
            text->setTextHeight(textHeightIn(r, c, l));
            // The cast relies on cell alignments and text attachment points numbering the nine
            // positions alike, so that the text grows away from the point computed above.
            text->setAttachment(static_cast<AcDbMText::AttachmentPoint>(align));
            text->setLocation(AcGePoint3d(x, y, 0.0));
            // In a column 10 wide with margins of 1.5 the text gets 7. In a column narrower than
            // its two margins the difference is negative, and the width is held at 0.
            text->setWidth(std::max(right - left - 2.0 * l.horzMargin, 0.0));
            const AcDbObjectId style = textStyleIn(r, c, l);
            if (!style.isNull())
                text->setTextStyle(style);
            add(text);
        }
    }
}

// Draws nothing: it reports whether there is a grid to lay out. The pieces are made when the block
// is rebuilt or the table exploded.
Acad::ErrorStatus AcDbTable::generateLayout()
{
    return m_rows > 0 && m_columns > 0 ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbTable::recomputeTableBlock(bool)
{
    // A table outside a database has no block table to put its drawing in, so just the grid is
    // checked.
    if (!isDatabaseResident())
        return generateLayout();
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    return rebuildBlock();
}

// Rebuilding on close lets a run of edits share one rebuild instead of redrawing after each
// setter.
void AcDbTable::subClose()
{
    if (m_layoutDirty)
        rebuildBlock();
}

// Refills the table's own block or makes a new one, then points the reference at it. It returns
// early, with the table still marked stale, when there is no database, the grid is empty or the
// block can't be made.
Acad::ErrorStatus AcDbTable::rebuildBlock()
{
    AcDbDatabase* db = database();
    if (!db || m_rows == 0 || m_columns == 0)
        return Acad::eNotApplicable;
    // The style must be settled before layoutPieces() runs, because look() reads the margins,
    // heights and alignments from it.
    if (tableStyle().isNull())
        m_tableStyle = PlvTableStyleForNewTables(db);
    // A block that the table doesn't own, as after a copy, is left alone. The null id sends the
    // code to the branch that makes a new one.
    AcDbObjectId blockId = m_ownsBlock ? blockTableRecord() : AcDbObjectId();
    AcDbBlockTableRecord* block = nullptr;
    if (!blockId.isNull() && acdbOpenObject(block, blockId, AcDb::kForWrite) == Acad::eOk) {
        for (const AcDbObjectId& id : block->entityIds()) {
            AcDbEntity* old = nullptr;
            if (acdbOpenObject(old, id, AcDb::kForWrite) == Acad::eOk) {
                old->erase();
                old->close();
            }
        }
    } else {
        AcDbBlockTable* blocks = nullptr;
        if (db->getBlockTable(blocks, AcDb::kForWrite) != Acad::eOk)
            return Acad::eNoDatabase;
        int n = 1;
        // Takes the lowest free number: with *T1 and *T2 present, the new block becomes *T3.
        while (blocks->has((L"*T" + std::to_wstring(n)).c_str()))
            ++n;
        block = new AcDbBlockTableRecord;
        block->setName((L"*T" + std::to_wstring(n)).c_str());
        block->setBlockFlags(1);
        const Acad::ErrorStatus es = blocks->add(blockId, block);
        blocks->close();
        if (es != Acad::eOk) {
            // A record that wasn't added still belongs to this method, so it is deleted here.
            // After a successful add it belongs to the database and is closed instead.
            delete block;
            return es;
        }
    }
    AcDbVoidPtrArray pieces;
    layoutPieces(pieces);
    for (int i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<AcDbEntity*>(pieces[i]);
        piece->setLayer(L"0");
        // An appended piece belongs to the database and has to be closed; a refused one is still
        // owned here and must be deleted.
        if (block->appendAcDbEntity(piece) == Acad::eOk)
            piece->close();
        else
            delete piece;
    }
    block->close();
    m_layoutDirty = false;
    m_ownsBlock = true;
    return setBlockTableRecord(blockId);
}

// An up-to-date block is exploded as a plain block reference, which keeps the drawing that came
// with a DXF file. Without a block, or after edits, fresh pieces are laid out instead. The caller
// owns the entities added to entitySet.
Acad::ErrorStatus AcDbTable::explode(AcDbVoidPtrArray& entitySet) const
{
    if (!blockTableRecord().isNull() && !m_layoutDirty)
        return AcDbBlockReference::explode(entitySet);
    if (m_rows == 0 || m_columns == 0)
        return Acad::eOk;
    // The table hangs down and to the right of its position, as the host draws it.
    const AcGeMatrix3d xform = blockTransform();
    AcDbVoidPtrArray pieces;
    layoutPieces(pieces);
    for (int i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<AcDbEntity*>(pieces[i]);
        // Outside a block, a colour by block has no table to take its value from, so the pieces
        // get the table's own properties.
        piece->setPropertiesFrom(this);
        piece->transformBy(xform);
        entitySet.append(piece);
    }
    return Acad::eOk;
}

// Reads the grid from DXF groups, starting at begin. Values gather in locals first, so a return
// from inside the loop leaves the table unchanged. If the sizes are valid but the number of cells
// doesn't match, the grid is kept with blank cells and no merges, and the result is false.
bool AcDbTable::parseCells(const DxfGroupList& groups, size_t begin)
{
    int rows = 0, columns = 0;
    std::vector<double> heights, widths;
    std::vector<Cell> cells;
    std::vector<std::pair<int, int>> spans;
    std::wstring chunks;
    Adesk::UInt64 styleHandle = 0;
    for (size_t i = begin; i < groups.size(); ++i) {
        const DxfGroup& g = groups[i];
        // Group 171 opens a cell, and the groups after it belong to that cell. More cells than
        // rows times columns, or a cell before both sizes are known, ends the reading.
        if (g.code == 171) {
            if (rows <= 0 || columns <= 0 || cells.size() >= static_cast<size_t>(rows * columns))
                return false;
            cells.emplace_back();
            spans.emplace_back(1, 1);
            chunks.clear();
            continue;
        }
        // Before the first cell the groups describe the table as a whole. The split matters
        // because codes recur: 91 is the row count here, while inside a cell it is skipped.
        if (cells.empty()) {
            switch (g.code) {
            case 91:
                rows = DxfInFiler::asInt(g);
                break;
            case 92:
                columns = DxfInFiler::asInt(g);
                break;
            case 141:
                heights.push_back(DxfInFiler::asDouble(g));
                break;
            case 142:
                widths.push_back(DxfInFiler::asDouble(g));
                break;
            case 342:
                styleHandle = DxfInFiler::asHandle(g);
                break;
            default:
                break;
            }
            if (rows < 0 || columns < 0 || rows > 100000 || columns > 100000)
                return false;
            continue;
        }
        Cell& cell = cells.back();
        switch (g.code) {
        case 2:
            // Long text arrives as pieces in group 2 and ends with group 1. A text of 600
            // characters comes as 250 and 250 in group 2, then 100 in group 1.
            chunks += DxfInFiler::asString(g);
            break;
        case 1:
            cell.text = chunks + DxfInFiler::asString(g);
            chunks.clear();
            break;
        case 7:
            cell.textStyleName = DxfInFiler::asString(g);
            break;
        case 140:
            cell.textHeight = DxfInFiler::asDouble(g);
            break;
        case 170:
            // 0 stays allowed and means no alignment of its own. The upper limit keeps the value
            // within the nine positions that layoutPieces() can place.
            cell.alignment = std::clamp(DxfInFiler::asInt(g), 0, 9);
            break;
        case 175:
            // Spans are stored as rows first, columns second: group 175 gives the width in
            // columns, group 176 the height in rows.
            spans.back().second = DxfInFiler::asInt(g);
            break;
        case 176:
            spans.back().first = DxfInFiler::asInt(g);
            break;
        default:
            break;
        }
    }
    if (rows <= 0 || columns <= 0)
        return false;
    m_rows = rows;
    m_columns = columns;
    // A short list is filled up with its last value and a long one is cut, so that each row and
    // column has an entry.
    heights.resize(static_cast<size_t>(rows), heights.empty() ? 0.0 : heights.back());
    widths.resize(static_cast<size_t>(columns), widths.empty() ? 5.0 : widths.back());
    m_rowHeights = heights;
    m_columnWidths = widths;
    m_rowCellStyles.assign(static_cast<size_t>(rows), std::wstring());
    m_tableStyleHandle = styleHandle;
    const bool complete = cells.size() == static_cast<size_t>(rows * columns);
    m_cells = complete ? cells : std::vector<Cell>(static_cast<size_t>(rows * columns));
    m_merges.clear();
    for (size_t i = 0; complete && i < spans.size(); ++i) {
        // Cells come row by row, so the position follows from the index: with 3 columns, cell 5 is
        // row 1, column 2.
        const int r = static_cast<int>(i) / columns, c = static_cast<int>(i) % columns;
        const int rowSpan = spans[i].first, colSpan = spans[i].second;
        // Covered cells are written with spans of 0 and single cells with 1, so neither starts a
        // range. A span past the edge of the grid, or one that starts inside a range already
        // taken, is ignored.
        if ((rowSpan > 1 || colSpan > 1) && r + rowSpan <= rows && c + colSpan <= columns &&
            !mergeAt(r, c))
            m_merges.push_back({r, r + rowSpan - 1, c, c + colSpan - 1});
    }
    // A range of one row over the full width is noted as a whole-row merge, so that
    // enableMergeAll() can switch it off later.
    for (const Merge& m : m_merges)
        if (m.minRow == m.maxRow && m.minCol == 0 && m.maxCol == columns - 1)
            m_mergeAllRows.push_back(m.minRow);
    return complete;
}

// Splits the input at the AcDbTable subclass marker. What comes before it goes to the base class
// through a filer of its own; the marker and the rest are kept for output and parsed for the grid.
Acad::ErrorStatus AcDbTable::dxfInClassFields(DxfInFiler& filer)
{
    DxfGroupList reference;
    while (!filer.atEnd() && !(filer.peek().code == 100 && filer.peek().value == "AcDbTable"))
        reference.push_back(filer.next());
    DxfInFiler referenceFiler(reference, 0, reference.size());
    AcDbBlockReference::dxfInClassFields(referenceFiler);
    m_tableGroups.clear();
    while (!filer.atEnd())
        m_tableGroups.push_back(filer.next());
    // The grid and the cells come from the groups; the groups themselves are written back
    // while the table stays as read.
    parseCells(m_tableGroups, 0);
    // The block named in the file is taken as the current drawing, so closing the table doesn't
    // redraw it. Marking it as owned lets a rebuild after an edit refill that block instead of
    // adding another.
    m_layoutDirty = false;
    m_ownsBlock = true;
    return Acad::eOk;
}

void AcDbTable::dxfOutClassFields(DxfOutFiler& filer) const
{
    AcDbBlockReference::dxfOutClassFields(filer);
    // The kept groups include the subclass marker, so they replace everything below. changed()
    // empties them, and from then on the output is built from the members.
    if (!m_tableGroups.empty()) {
        filer.writeRaw(m_tableGroups);
        return;
    }
    const Look l = look();
    // Writes the laid-out heights, not the set ones, so the rows in the file are tall enough for
    // their text.
    const std::vector<double> heights = layoutHeights(l);
    filer.writeSubclass("AcDbTable");
    filer.writeInt(280, 0);
    if (!tableStyle().isNull())
        filer.writeObjectId(342, tableStyle());
    if (!blockTableRecord().isNull())
        filer.writeObjectId(343, blockTableRecord());
    filer.writeVector3d(11, AcGeVector3d::kXAxis);
    filer.writeInt(90, 22);
    // The row and column counts must come before the first group 171, as parseCells() refuses a
    // cell while either is unknown.
    filer.writeInt(91, m_rows);
    filer.writeInt(92, m_columns);
    filer.writeInt(93, 0);
    filer.writeInt(94, 0);
    filer.writeInt(95, 0);
    filer.writeInt(96, 0);
    for (double h : heights)
        filer.writeDouble(141, h);
    for (double w : m_columnWidths)
        filer.writeDouble(142, w);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const Cell& cell = *cellAt(r, c);
            const Merge* m = mergeAt(r, c);
            const bool topLeft = m && m->minRow == r && m->minCol == c;
            filer.writeInt(171, 1);
            filer.writeInt(172, 0);
            filer.writeInt(173, m ? 1 : 0);
            filer.writeInt(174, 0);
            // The top left cell of a range carries its size, the covered cells carry 0 and a
            // single cell 1. A range over columns 1 to 3 writes 3 here. parseCells() rebuilds the
            // ranges from these two groups.
            filer.writeInt(175, topLeft ? m->maxCol - m->minCol + 1 : (m ? 0 : 1));
            filer.writeInt(176, topLeft ? m->maxRow - m->minRow + 1 : (m ? 0 : 1));
            filer.writeInt(91, 0);
            filer.writeInt(178, 0);
            filer.writeDouble(145, 0.0);
            std::wstring text = cell.text;
            // Text of exactly 250 characters still goes out in one piece. The last piece, which
            // may be empty, is written as group 1, and that group completes the text on reading.
            while (text.size() > kTextChunk) {
                filer.writeString(2, text.substr(0, kTextChunk));
                text.erase(0, kTextChunk);
            }
            filer.writeString(1, text);
            // What the cell shows beyond its row kind's look, as overrides.
            const AcDb::RowType kind = rowTypeOf(r, l);
            const AcDbObjectId style = textStyleIn(r, c, l);
            if (style != l.textStyle[slot(kind)] && !style.isNull())
                filer.writeString(7, recordNameOf(style));
            if (textHeightIn(r, c, l) != l.textHeight[slot(kind)])
                filer.writeDouble(140, textHeightIn(r, c, l));
            if (alignmentIn(r, c, l) != l.alignment[slot(kind)])
                filer.writeInt(170, alignmentIn(r, c, l));
        }
    }
}
