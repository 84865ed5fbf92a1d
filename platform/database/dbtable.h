// Tables: a grid of cells drawn through an anonymous block ("*T..."). Rows are title, header or
// data rows by their place (as the table style suppresses none, some or both), and cells take
// their text style, height and alignment from the cell style of their row unless the cell
// overrides them; cells can be merged into one.
//
// The table's block follows the table: when a table in a database is closed after a change (or
// recomputeTableBlock is called while it is open for write), its block is built again — grid
// lines that skip the inside of merged cells and one MText per filled cell, with the margins of
// the table style, rows at least as high as their text needs. A table that joins a drawing
// without a table style takes the drawing's current one (a "Standard" style is made in a drawing
// without any). Read from a drawing, the table keeps the block and the table groups of the file
// until it changes; built in code before it is in a database, it explodes into the same grid
// lines and cell texts as its block would hold.
#pragma once

#include "database/dbblockref.h"

#include <string>
#include <vector>

namespace AcDb {
enum CellAlignment {
    kTopLeft = 1,
    kTopCenter,
    kTopRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
};
enum RowType { kUnknownRow = 0, kDataRow = 1, kTitleRow = 2, kHeaderRow = 4 };
enum { kAllRows = kDataRow | kTitleRow | kHeaderRow };
enum FlowDirection { kTtoB = 0, kBtoT = 1 };
}  // namespace AcDb

class AcDbTable : public AcDbBlockReference {
    ACDB_DECLARE_COPY(AcDbTable)
public:
    ACRX_DECLARE_MEMBERS(AcDbTable);
    AcDbTable() = default;

    Acad::ErrorStatus setSize(int rows, int columns);
    int numRows() const { return m_rows; }
    int numColumns() const { return m_columns; }
    Acad::ErrorStatus setColumnWidth(double width);
    Acad::ErrorStatus setColumnWidth(int column, double width);
    double columnWidth(int column) const;
    // The height a row is given at least; it grows with its text when the layout is made.
    Acad::ErrorStatus setRowHeight(double height);
    Acad::ErrorStatus setRowHeight(int row, double height);
    // The height the layout gives the row.
    double rowHeight(int row) const;
    Acad::ErrorStatus setTextString(int row, int column, const ACHAR* text);
    std::wstring textString(int row, int column) const;

    AcDb::RowType rowType(int row) const;
    bool isTitleSuppressed() const;
    bool isHeaderSuppressed() const;
    // The cell style of a cell (column -1: of the row): "_TITLE", "_HEADER", "_DATA" by the
    // row's kind unless set.
    const ACHAR* cellStyle(int row, int column) const;
    Acad::ErrorStatus setCellStyle(int row, int column, const ACHAR* name);
    // Text height for the cells of the row types given (a table-wide override).
    Acad::ErrorStatus setTextHeight(double height, int rowTypes = AcDb::kAllRows);
    Acad::ErrorStatus setTextHeight(int row, int column, double height);
    double textHeight(int row, int column) const;
    Acad::ErrorStatus setAlignment(int row, int column, AcDb::CellAlignment align);
    AcDb::CellAlignment alignment(int row, int column) const;
    Acad::ErrorStatus setTextStyle(int row, int column, const AcDbObjectId& id);
    AcDbObjectId textStyle(int row, int column) const;
    // The table-wide text style override.
    Acad::ErrorStatus setTextStyle(const AcDbObjectId& id);
    AcDbObjectId textStyle() const { return m_textStyle; }

    Acad::ErrorStatus setTableStyle(const AcDbObjectId& id);
    AcDbObjectId tableStyle() const;

    // Merges the cells of the range into one (the top left one holds the content); ranges may
    // not overlap.
    Acad::ErrorStatus mergeCells(int minRow, int maxRow, int minCol, int maxCol);
    Acad::ErrorStatus unmergeCells(int minRow, int maxRow, int minCol, int maxCol);
    bool isMergedCell(int row, int column, int* minRow = nullptr, int* maxRow = nullptr,
                      int* minCol = nullptr, int* maxCol = nullptr) const;
    // Merge-all on a row (column -1) or a column (row -1): its cells form one cell.
    Acad::ErrorStatus enableMergeAll(int row, int column, bool enable);
    bool isMergeAllEnabled(int row, int column) const;

    double width() const;
    double height() const;
    // Lays the rows out (their heights follow their text).
    Acad::ErrorStatus generateLayout();
    // Builds the table's block again when the table is in a database and open for write;
    // outside a database only the layout is made.
    Acad::ErrorStatus recomputeTableBlock(bool forceUpdate = true);

    // The lines and texts of the table's block moved to the table; without a block, the same
    // lines and texts of its own layout.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    const char* dxfRecordName() const override { return "ACAD_TABLE"; }
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbTable(const AcDbTable& other);
    void subClose() override;

private:
    struct Cell {
        std::wstring text;
        double textHeight = -1.0;  // below 0: the cell style's
        int alignment = 0;         // 0: the cell style's
        AcDbObjectId textStyle;    // null: the cell style's
        std::wstring textStyleName;
        std::wstring cellStyle;  // empty: the row's
    };
    struct Merge {
        int minRow, maxRow, minCol, maxCol;
    };
    // The values a row kind takes from the table style.
    struct Look {
        double textHeight[3];
        int alignment[3];
        AcDbObjectId textStyle[3];
        double horzMargin, vertMargin;
        bool titleSuppressed, headerSuppressed;
    };
    Cell* cellAt(int row, int column);
    const Cell* cellAt(int row, int column) const;
    Look look() const;
    AcDb::RowType rowTypeOf(int row, const Look& l) const;
    AcDb::RowType cellStyleType(int row, int column, const Look& l) const;
    double textHeightIn(int row, int column, const Look& l) const;
    int alignmentIn(int row, int column, const Look& l) const;
    AcDbObjectId textStyleIn(int row, int column, const Look& l) const;
    const Merge* mergeAt(int row, int column) const;
    std::vector<double> layoutHeights(const Look& l) const;
    // The grid lines and cell texts in the table's own coordinates (top left at the origin).
    void layoutPieces(AcDbVoidPtrArray& pieces) const;
    // Something the table's block shows changed.
    Acad::ErrorStatus changed();
    Acad::ErrorStatus rebuildBlock();
    bool parseCells(const DxfGroupList& groups, size_t begin);

    int m_rows = 0, m_columns = 0;
    std::vector<double> m_rowHeights, m_columnWidths;
    std::vector<Cell> m_cells;
    std::vector<std::wstring> m_rowCellStyles;
    std::vector<Merge> m_merges;
    std::vector<int> m_mergeAllRows, m_mergeAllColumns;
    double m_rowTypeHeights[3] = {-1.0, -1.0, -1.0};
    AcDbObjectId m_tableStyle, m_textStyle;
    Adesk::UInt64 m_tableStyleHandle = 0;
    DxfGroupList m_tableGroups;  // the table's own groups as the file had them
    bool m_layoutDirty = false;
    // Whether the block is this table's own to rebuild (a copy shares its original's).
    bool m_ownsBlock = false;
};
