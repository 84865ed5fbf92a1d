/*
 * Builds the results table as an object in memory and hands its ownership to the caller. The table
 * is sized first, because the look and the text style are read from one of its own rows. The texts
 * are then written row by row, the columns are sized by measuring an MText with the same text
 * style and height, and the title row is merged and the layout generated last. Row 0 is the title,
 * so row i of the results lands in table row i + 1.
 */
#include "dialogs/resultstable.h"

#include "dialogs/labels.h"
#include "shell/appdata.h"
#include "shell/settingsdata.h"

#include "database/dbdatabase.h"
#include "database/dbtable.h"
#include "database/dbtext.h"

#include <string>

namespace {

const int kTitleTextId = 12000;
const int kStyleHeightMode = 10;
const int kCustomHeightMode = 11;

// The text height and cell style the table's cells are given.
struct TableLook {
    double height = 0.0;
    std::wstring cellStyle;
    bool overrideCells = false;
};

// Takes the look from row 2 when the table has more than two rows, otherwise from row 1; a
// five-row table uses row 2. In style height mode the height serves for measuring only and the
// cells keep what their style gives them.
TableLook ChooseLook(const AcDbTable& table, const CSettingsData& settings)
{
    // A data row of the table style gives the values when the table has one.
    const int reference = table.numRows() > 2 ? 2 : 1;
    TableLook look;
    if (settings.m_TableHeightMode == kStyleHeightMode) {
        look.height = table.textHeight(reference, 0);
    } else if (settings.m_TableHeightMode == kCustomHeightMode) {
        look.height = settings.m_TableHeight;
        look.cellStyle = table.cellStyle(reference, -1);
        look.overrideCells = true;
    }
    return look;
}

// Escapes each text so that a backslash or brace in it shows as typed. The `texts` array must hold
// at least `columns` entries; the title row passes one.
void SetRow(AcDbTable& table, int row, const std::wstring* texts, int columns,
            const TableLook& look)
{
    for (int column = 0; column < columns; ++column)
        table.setTextString(row, column, EscapeMTextCodes(texts[column]).c_str());
    if (!look.overrideCells)
        return;
    // Column -1 addresses the whole row; height and alignment then go on cell by cell.
    table.setCellStyle(row, -1, look.cellStyle.c_str());
    for (int column = 0; column < columns; ++column) {
        table.setTextHeight(row, column, look.height);
        table.setAlignment(row, column, AcDb::kMiddleCenter);
    }
}

}  // namespace

std::unique_ptr<AcDbTable> BuildResultsTable(const RowTable& rows, const CSettingsData& settings,
                                             AcDbDatabase* database, const AcDbObjectId& layerId)
{
    std::unique_ptr<AcDbTable> table(new AcDbTable());
    if (database)
        table->setTableStyle(database->tablestyle());
    const int dataRows = static_cast<int>(rows.m_Rows.size());
    table->setSize(dataRows + 1, kResultColumns);
    // The same row choice as in ChooseLook, so that the measured text style and height belong to
    // the same row.
    const int reference = table->numRows() > 2 ? 2 : 1;
    const AcDbObjectId textStyle = table->textStyle(reference, 0);
    const TableLook look = ChooseLook(*table, settings);

    const std::wstring title = g_AppData ? g_AppData->GetText(kTitleTextId) : std::wstring();
    SetRow(*table, 0, &title, 1, look);
    for (int row = 0; row < dataRows; ++row) {
        const ResultRow& r = rows.m_Rows[row];
        const std::wstring texts[kResultColumns] = {r.m_IndexText, r.m_AreaText, r.m_PerimeterText};
        SetRow(*table, row + 1, texts, kResultColumns, look);
    }

    // Each column as wide as an MText of its longest text needs, with room to spare; the
    // title does not count.
    AcDbMText measure;
    measure.setTextStyle(textStyle);
    measure.setTextHeight(look.height);
    double firstColumnHeight = 0.0;
    for (int column = 0; column < kResultColumns; ++column) {
        // Measures the escaped text, as the cells hold it; unescaped codes would change its width.
        measure.setContents(EscapeMTextCodes(rows.WidestText(column)).c_str());
        AcDbExtents box;
        measure.getGeomExtents(box);
        const double width = box.maxPoint().x - box.minPoint().x;
        if (column == 0)
            firstColumnHeight = box.maxPoint().y - box.minPoint().y;
        // A text 10 units wide gives a column 17 units wide.
        table->setColumnWidth(column, width * kTableCellGrowth);
    }
    if (look.overrideCells)
        table->setRowHeight(firstColumnHeight * kTableCellGrowth);

    table->enableMergeAll(0, -1, true);
    table->recomputeTableBlock(true);
    table->generateLayout();
    table->setLayer(layerId, true, false);
    return table;
}
